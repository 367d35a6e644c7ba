// The arithmetic of two passes over input that can be read again, whatever reads it (plain
// lines, cli/native_road/regular_files.h; a column of a table, cli/native_road/column_passes.h):
// the first pass adds the numbers up for the mean, the second adds the squared deviations around
// the rounded mean, each number in input order through cli/native_road/native_statistics.h. A few
// megabytes of numbers are kept from the first pass, so that a small input is read once; beyond
// them no number is kept, and the memory taken is the same at any size of input.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace quorvel::cli {

struct TwoPassSettings {
    unsigned threads = 1;
    std::size_t blockBytes = std::size_t{1} << 20;  // read for each thread at a time
    // Up to this many numbers (8 MB) are kept from the first pass, so that a small input is
    // read once: the second pass then adds up the kept numbers instead of reading again.
    std::size_t keptNumbers = std::size_t{1} << 20;
};

// The bytes read at a time by `threads` threads: blocks of blockBytes keep the window at
// some MiB; on many cores they are smaller, so that the memory stays near the same.
std::size_t WindowBytes(const TwoPassSettings& settings, unsigned threads);

enum class TwoPassStatus {
    Computed,  // `fields` hold the four fields
    Empty,     // no line at all
    NotPlain,  // a line is not plain: the input must take the reader's road
    Failed,    // `error` says why
};

struct TwoPassResult {
    TwoPassStatus status = TwoPassStatus::Failed;
    std::array<std::string, 4> fields;
    std::string error;
};

enum class PassStatus { Done, NotPlain, Failed };

// Numbers in input order, some at a time.
using NumberSink = std::function<void(const double* numbers, std::size_t count)>;
// One pass over the whole input: every number to the sink, in input order; `count` is how many
// there were, `error` why the pass failed.
using Pass =
    std::function<PassStatus(const NumberSink& sink, std::size_t& count, std::string& error)>;

// The four fields from two runs of `pass` (one, when the numbers fit in `keptNumbers`).
TwoPassResult AddUpInTwoPasses(const Pass& pass, std::size_t keptNumbers);

}  // namespace quorvel::cli
