#include "cli/native_road/part_scanner.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace quorvel::cli {

PartScanner::PartScanner(WorkerPool& pool)
    : pool_(pool), parts_(2 * pool.size()), bounds_(2 * pool.size() + 1) {}

void PartScanner::ScanParts(std::string_view bytes, bool atEnd) {
    const std::size_t parts = parts_.size();
    const std::size_t n = bytes.size();
    const char* const data = bytes.data();
    // Each part but the last ends after a LF, which ends a line whatever came before it.
    bounds_[0] = 0;
    for (std::size_t t = 1; t < parts; ++t) {
        const std::size_t from = std::max(bounds_[t - 1], n / parts * t);
        const void* lf = std::memchr(data + from, '\n', n - from);
        bounds_[t] = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1 : n;
    }
    bounds_[parts] = n;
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
                if (part.capacity < most) {
                    part.numbers.reset();
                    part.capacity = 0;
                    part.numbers.reset(new double[most]);
                    part.capacity = most;
                }
            } catch (const std::bad_alloc&) {
                // No exception may leave a thread: the calling thread throws it again below.
                const std::lock_guard<std::mutex> lock(failure);
                outOfMemory = true;
                return;
            }
            cursors[t - 2 * thread] = part.numbers.get();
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
        parts_[t].count = static_cast<std::size_t>(first - parts_[t].numbers.get());
        parts_[t + 1].count = static_cast<std::size_t>(second - parts_[t + 1].numbers.get());
    });
    if (outOfMemory) throw std::bad_alloc();
}

}  // namespace quorvel::cli
