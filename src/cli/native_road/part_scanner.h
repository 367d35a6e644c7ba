// The plain-line scanner (cli/native_road/plain_lines.h) on several threads: a block of bytes is
// cut after line breaks into two parts per thread, which that thread reads side by side (its
// processor then works on two lines at once), the parts are scanned at the same time, each
// into numbers of its own, and the numbers are then handed on part by part in input order,
// so that whoever adds them up adds them in the order of a single left-to-right scan. The
// result is the one that scan would give.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "cli/native_road/plain_lines.h"
#include "cli/native_road/window_parts.h"
#include "cli/native_road/worker_pool.h"

namespace quorvel::cli {

class PartScanner {
public:
    explicit PartScanner(WorkerPool& pool);

    // As ScanPlainLines(bytes, atEnd, ...), calling consume(numbers, count) for each part's
    // numbers in input order. Throws std::bad_alloc on the calling thread when a part's numbers
    // find no room.
    template <class Consume>
    PlainScan Scan(std::string_view bytes, bool atEnd, Consume&& consume) {
        ScanParts(bytes, atEnd);
        PlainScan whole;
        for (std::size_t t = 0; t < parts_.size(); ++t) {
            const PlainScan& scan = parts_[t].scan;
            consume(parts_[t].numbers.data(), parts_[t].count);
            whole.lines += scan.lines;
            whole.lineBytes += scan.lineBytes;
            whole.sawSpace = whole.sawSpace || scan.sawSpace;
            whole.consumed = bounds_[t] + scan.consumed;
            if (scan.stop != ScanStop::End) {
                whole.stop = scan.stop;
                break;
            }
        }
        return whole;
    }

private:
    void ScanParts(std::string_view bytes, bool atEnd);

    // What one thread writes, a cache line of its own: were two threads' counts on one line,
    // every number one of them wrote would take the line from the other.
    struct alignas(64) Part {
        NumberRoom numbers;
        std::size_t count = 0;  // the numbers of this part
        PlainScan scan;
    };

    WorkerPool& pool_;
    std::vector<Part> parts_;
    std::vector<std::size_t> bounds_;
};

}  // namespace quorvel::cli
