#include "cli/native_road/part_scanner.h"

#include <mutex>
#include <new>

namespace quorvel::cli {

PartScanner::PartScanner(WorkerPool& pool)
    : pool_(pool), parts_(2 * pool.size()), bounds_(2 * pool.size() + 1) {}

void PartScanner::ScanParts(std::string_view bytes, bool atEnd) {
    const std::size_t n = bytes.size();
    const char* const data = bytes.data();
    CutAfterLineFeeds(bytes, bounds_);
    std::mutex failure;
    bool outOfMemory = false;
    // Each thread reads two parts side by side.
    pool_.Run([&](unsigned thread) {
        double* cursors[2];
        for (std::size_t t = 2 * thread; t < 2 * thread + 2; ++t) {
            Part& part = parts_[t];
            part.count = 0;
            part.scan = PlainScan{};
            // A line takes two bytes at least, its break included, or one at the very end.
            const std::size_t most = (bounds_[t + 1] - bounds_[t]) / 2 + 1;
            try {
                cursors[t - 2 * thread] = part.numbers.AtLeast(most);
            } catch (const std::bad_alloc&) {
                // No exception may leave a thread: the calling thread throws it again below.
                const std::lock_guard<std::mutex> lock(failure);
                outOfMemory = true;
                return;
            }
        }
        // Through cursors of this thread's own, which the compiler keeps in registers.
        double* first = cursors[0];
        double* second = cursors[1];
        const std::size_t t = 2 * thread;
        ScanPlainLinesSideBySide(
            std::string_view(data + bounds_[t], bounds_[t + 1] - bounds_[t]),
            atEnd && bounds_[t + 1] == n, [&first](double value) { *first++ = value; },
            parts_[t].scan,
            std::string_view(data + bounds_[t + 1], bounds_[t + 2] - bounds_[t + 1]),
            atEnd && bounds_[t + 2] == n, [&second](double value) { *second++ = value; },
            parts_[t + 1].scan);
        parts_[t].count = static_cast<std::size_t>(first - parts_[t].numbers.data());
        parts_[t + 1].count = static_cast<std::size_t>(second - parts_[t + 1].numbers.data());
    });
    if (outOfMemory) throw std::bad_alloc();
}

}  // namespace quorvel::cli
