// The numbers read from an input that cannot be read twice (a pipe, a terminal), 8 bytes
// each, in blocks. Up to a budget they stay in memory; past it every full block is written
// to a temporary file in $TMPDIR (or /tmp) that has no name from the start, so that nothing
// is left behind however the program ends, and the memory stays at the budget whatever the
// size of the input. A file that cannot be made or written (a full disk) is an error the
// caller reports; the numbers are then lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::cli {

class NumberStore {
public:
    // How many bytes of numbers stay in memory before they go to the temporary file.
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

    static constexpr std::size_t kBlock = std::size_t{1} << 16;

    // `blockNumbers` numbers are written to the file at a time (small ones are for tests).
    explicit NumberStore(std::size_t budgetBytes = kDefaultBudget,
                         std::size_t blockNumbers = kBlock);
    ~NumberStore();
    NumberStore(NumberStore&& other) noexcept;
    NumberStore& operator=(NumberStore&& other) noexcept;
    NumberStore(const NumberStore&) = delete;
    NumberStore& operator=(const NumberStore&) = delete;

    void Add(double value) {
        if (used_ == block_) NextBlock();
        blocks_.back()[used_++] = value;
        ++size_;
    }

    std::size_t size() const { return size_; }
    // The numbers added up in the order they were added, as AddInOrder adds them: each
    // block is added once it is full, while it is still in memory, so that the sum needs no
    // reading back.
    double Total() const;
    // Whether numbers went to the temporary file.
    bool spilled() const { return spillFd_ >= 0; }
    // The temporary file could not be made, written or read back: `error()` says why.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Calls f(numbers, count) for every block, in the order the numbers were added. A block
    // that cannot be read back ends the walk and sets the error.
    template <class F>
    void ForEachBlock(F&& f) const {
        if (spilled()) {
            std::vector<double> block(block_);
            for (std::uint64_t b = 0; b < spilledBlocks_; ++b) {
                if (!ReadSpilledBlock(b, block.data())) return;
                f(static_cast<const double*>(block.data()), block_);
            }
        }
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t n = b + 1 == blocks_.size() ? used_ : block_;
            f(static_cast<const double*>(blocks_[b].get()), n);
        }
    }

    // Calls f with every number, in the order they were added.
    template <class F>
    void ForEach(F&& f) const {
        ForEachBlock([&](const double* xs, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) f(xs[i]);
        });
    }

    void Clear();

private:
    std::size_t BlockBytes() const { return block_ * sizeof(double); }
    void NextBlock();
    bool Spill(const double* block);
    bool ReadSpilledBlock(std::uint64_t index, double* block) const;
    void CloseSpill();

    std::size_t budget_;
    std::size_t block_;
    std::vector<std::unique_ptr<double[]>> blocks_;
    std::size_t used_;  // in the last block; a full "last block" when there is none
    std::size_t size_ = 0;
    double fullBlocksTotal_ = 0;
    int spillFd_ = -1;
    std::uint64_t spilledBlocks_ = 0;
    mutable std::string error_;
};

}  // namespace quorvel::cli
