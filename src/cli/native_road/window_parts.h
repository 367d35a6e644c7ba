// What the threads that read one window share: where the window is cut among them, and the
// room each part's numbers take.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvel::cli {

// Cuts `bytes` into bounds.size() - 1 parts of about the same size: bounds[t] to
// bounds[t + 1] is part t. Each part but the last ends after a LF, which ends a line (and,
// outside quotes, a record) whatever came before it; a part finds none, the parts after it
// are empty.
void CutAfterLineFeeds(std::string_view bytes, std::vector<std::size_t>& bounds);

// Room for a part's numbers, grown when a part needs more and kept for the next window.
// Left uninitialised: the pages never written are never taken.
class NumberRoom {
public:
    // Room for `count` numbers, from the start (what it held before is gone). Throws
    // std::bad_alloc, holding no room then.
    double* AtLeast(std::size_t count);
    const double* data() const { return numbers_.get(); }

private:
    std::unique_ptr<double[]> numbers_;
    std::size_t capacity_ = 0;
};

}  // namespace quorvel::cli
