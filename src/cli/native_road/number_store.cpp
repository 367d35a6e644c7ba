/*
 * Keeps doubles in fixed-size blocks in memory and, once another block would pass the budget,
 * writes every full block to a nameless temporary file and reuses a single in-memory block from
 * then on. Add fills the last block, and NextBlock, called when it is full, first folds that block
 * into fullBlocksTotal_, so Total never reads the file. ForEachBlock replays the spilled blocks by
 * pread in write order, then the blocks still in memory. A failed open, write or read sets error_;
 * after that, numbers are still counted and summed but not kept.
 */
#include "cli/native_road/number_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/language.h"
#include "cli/native_road/ordered_sums.h"
#include "core/text/quote.h"

namespace quorvel::cli {

namespace {

// A TMPDIR that is set but empty falls back to /tmp as well.
std::string TemporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// A file of our own in `directory` that no name reaches: O_TMPFILE where the file system has
// it, otherwise a name removed at once.
int OpenNamelessFile(const std::string& directory) {
#ifdef O_TMPFILE
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors mean O_TMPFILE is not supported there, so the named fallback is tried;
    // any other failure returns -1 with errno left for the caller's message.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
    std::string name = directory + "/quorvel-cv-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // The open descriptor keeps the unlinked file alive until it is closed.
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

}  // namespace

// used_ starts as a full block, so the first Add calls NextBlock to allocate the first block; a
// block size of 0 becomes 1.
NumberStore::NumberStore(std::size_t budgetBytes, std::size_t blockNumbers)
    : budget_(budgetBytes), block_(blockNumbers > 0 ? blockNumbers : 1), used_(block_) {}

NumberStore::~NumberStore() { CloseSpill(); }

// The source is left as an empty store whose destructor has no descriptor to close.
NumberStore::NumberStore(NumberStore&& other) noexcept
    : budget_(other.budget_),
      block_(other.block_),
      blocks_(std::move(other.blocks_)),
      used_(std::exchange(other.used_, other.block_)),
      size_(std::exchange(other.size_, 0)),
      fullBlocksTotal_(std::exchange(other.fullBlocksTotal_, 0)),
      spillFd_(std::exchange(other.spillFd_, -1)),
      spilledBlocks_(std::exchange(other.spilledBlocks_, 0)),
      error_(std::move(other.error_)) {}

NumberStore& NumberStore::operator=(NumberStore&& other) noexcept {
    if (this != &other) {
        CloseSpill();
        budget_ = other.budget_;
        block_ = other.block_;
        blocks_ = std::move(other.blocks_);
        used_ = std::exchange(other.used_, other.block_);
        size_ = std::exchange(other.size_, 0);
        fullBlocksTotal_ = std::exchange(other.fullBlocksTotal_, 0);
        spillFd_ = std::exchange(other.spillFd_, -1);
        spilledBlocks_ = std::exchange(other.spilledBlocks_, 0);
        error_ = std::move(other.error_);
    }
    return *this;
}

// The last block is never in fullBlocksTotal_, so it is added last; with blocks of 2, adding 1, 2,
// 3 gives fullBlocksTotal_ 3 and Total 3 + 3 = 6.
double NumberStore::Total() const {
    return blocks_.empty() ? fullBlocksTotal_
                           : AddInOrder(fullBlocksTotal_, blocks_.back().get(), used_);
}

void NumberStore::NextBlock() {
    if (!blocks_.empty())
        fullBlocksTotal_ = AddInOrder(fullBlocksTotal_, blocks_.back().get(), used_);
    // With the default 512 KiB blocks and 64 MiB budget, 128 blocks stay in memory; the next full
    // block spills all of them, and every later one spills at once.
    if (!failed() && (spilled() || (blocks_.size() + 1) * BlockBytes() > budget_) &&
        !blocks_.empty()) {
        // Over the budget: the full blocks go to the file and one block is used again.
        for (const auto& block : blocks_) {
            if (!Spill(block.get())) break;
        }
        blocks_.resize(1);
        used_ = 0;
        return;
    }
    if (failed()) {
        // The numbers are lost already: keep taking them without keeping them.
        if (blocks_.empty()) blocks_.push_back(std::make_unique<double[]>(block_));
        blocks_.resize(1);
        used_ = 0;
        return;
    }
    blocks_.push_back(std::make_unique<double[]>(block_));
    used_ = 0;
}

bool NumberStore::Spill(const double* block) {
    const std::string directory = TemporaryDirectory();
    if (spillFd_ < 0) {
        spillFd_ = OpenNamelessFile(directory);
        if (spillFd_ < 0) {
            error_ = Fill(Tr("cannot make a temporary file in %s: %s"),
                          {text::QuoteName(directory), std::strerror(errno)});
            return false;
        }
    }
    const char* bytes = reinterpret_cast<const char*>(block);
    // Short writes continue from where they stopped, and EINTR is retried; a write of zero bytes
    // is reported as ENOSPC.
    std::size_t left = BlockBytes();
    while (left > 0) {
        const ssize_t n = ::write(spillFd_, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = Fill(Tr("cannot write a temporary file in %s: %s"),
                          {text::QuoteName(directory), std::strerror(n < 0 ? errno : ENOSPC)});
            CloseSpill();
            return false;
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    // Only whole blocks are written, so block b starts at b * BlockBytes() in the file.
    ++spilledBlocks_;
    return true;
}

bool NumberStore::ReadSpilledBlock(std::uint64_t index, double* block) const {
    char* bytes = reinterpret_cast<char*>(block);
    std::size_t done = 0;
    while (done < BlockBytes()) {
        // pread leaves the file offset alone, so reading back does not move where the next Spill
        // writes.
        const ssize_t n = ::pread(spillFd_, bytes + done, BlockBytes() - done,
                                  static_cast<off_t>(index * BlockBytes() + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = Fill(Tr("cannot read back a temporary file: %s"),
                          {n < 0 ? std::strerror(errno) : Tr("it ended early")});
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void NumberStore::CloseSpill() {
    if (spillFd_ >= 0) ::close(spillFd_);
    spillFd_ = -1;
    spilledBlocks_ = 0;
}

// error_ is kept, so a store that has failed still reports failed() after Clear.
void NumberStore::Clear() {
    CloseSpill();
    blocks_.clear();
    used_ = block_;
    size_ = 0;
    fullBlocksTotal_ = 0;
}

}  // namespace quorvel::cli
