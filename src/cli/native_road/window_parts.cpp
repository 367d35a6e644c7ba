/*
 * Cuts a window into per-thread parts that end after a LF, and keeps a grow-only buffer of doubles
 * for each part.
 */
#include "cli/native_road/window_parts.h"

#include <algorithm>
#include <cstring>

namespace quorvel::cli {

void CutAfterLineFeeds(std::string_view bytes, std::vector<std::size_t>& bounds) {
    const std::size_t parts = bounds.size() - 1;
    const std::size_t n = bytes.size();
    const char* const data = bytes.data();
    bounds[0] = 0;
    for (std::size_t t = 1; t < parts; ++t) {
        // Searching from the previous bound keeps the bounds ascending; for example, n = 10 and
        // parts = 3 search from 3 and then from 6.
        const std::size_t from = std::max(bounds[t - 1], n / parts * t);
        const void* lf = std::memchr(data + from, '\n', n - from);
        bounds[t] = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1 : n;
    }
    bounds[parts] = n;
}

double* NumberRoom::AtLeast(std::size_t count) {
    if (capacity_ < count) {
        // The old room is freed first, so old and new never coexist; if new throws, capacity_
        // stays 0.
        numbers_.reset();
        capacity_ = 0;
        numbers_.reset(new double[count]);
        capacity_ = count;
    }
    return numbers_.get();
}

}  // namespace quorvel::cli
