// The numbers read so far, 8 bytes each, in blocks: a hundred million of them take 800 MB
// and never a moment of twice that, as a doubling vector would while it moves.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quorvel::cli {

class NumberStore {
public:
    void Add(double value) {
        if (used_ == kBlock) {
            blocks_.push_back(std::make_unique<double[]>(kBlock));
            used_ = 0;
        }
        blocks_.back()[used_++] = value;
        ++size_;
    }

    std::size_t size() const { return size_; }

    // Calls f with every number, in the order they were added.
    template <class F>
    void ForEach(F&& f) const {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t n = b + 1 == blocks_.size() ? used_ : kBlock;
            const double* block = blocks_[b].get();
            for (std::size_t i = 0; i < n; ++i) f(block[i]);
        }
    }

    void Clear() {
        blocks_.clear();
        used_ = kBlock;
        size_ = 0;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 16;
    std::vector<std::unique_ptr<double[]>> blocks_;
    std::size_t used_ = kBlock;  // in the last block; a full "last block" when there is none
    std::size_t size_ = 0;
};

}  // namespace quorvel::cli
