#include "cli/part_scanner.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace quorvel::cli {

PartScanner::PartScanner(WorkerPool& pool)
    : pool_(pool), numbers_(pool.size()), scans_(pool.size()), bounds_(pool.size() + 1) {}

void PartScanner::ScanParts(std::string_view bytes, bool atEnd) {
    const std::size_t parts = scans_.size();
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
    pool_.Run([&](unsigned t) {
        std::vector<double>& out = numbers_[t];
        out.clear();
        const std::size_t length = bounds_[t + 1] - bounds_[t];
        try {
            out.reserve(length / 2 + 1);
        } catch (const std::bad_alloc&) {
            // No exception may leave a thread: the calling thread throws it again below.
            const std::lock_guard<std::mutex> lock(failure);
            outOfMemory = true;
            scans_[t] = PlainScan{};
            return;
        }
        // A line takes two bytes at least, its break included, or one at the very end: the
        // numbers fit in what was reserved.
        scans_[t] = ScanPlainLines(std::string_view(data + bounds_[t], length),
                                   atEnd && bounds_[t + 1] == n,
                                   [&out](double value) { out.push_back(value); });
    });
    if (outOfMemory) throw std::bad_alloc();
}

}  // namespace quorvel::cli
