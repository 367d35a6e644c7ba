// The native road over input that can be read again: regular files (standard input too, when
// it is one). Two passes, as the calculation script makes them: the first adds the numbers up
// for the mean, the second adds the squared deviations around the rounded mean. Beyond a
// few megabytes of them no number is kept between the passes; the input is read a window at a time,
// and each window's lines are parsed on several threads, each thread a part that ends at a line
// break, while the numbers are added to the one running sum in input order (per-part sums added
// afterwards would round otherwise). So the memory taken is the same at any size of input.
//
// A line that is not one plain number, or a line longer than the native road takes, ends the
// passes: the caller then reads the input again from its start by the reader of cli/input.h,
// which sends it to the engine (or names the line, with --strict) exactly as before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

// Bytes that can be read at any place, as often as needed.
class RereadableInput {
public:
    virtual ~RereadableInput() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `n` bytes at `offset` (offset + n <= size()); on failure says why in
    // `error`, which names the file.
    virtual bool ReadAt(std::uint64_t offset, char* out, std::size_t n,
                        std::string& error) const = 0;
};

// Bytes in memory, for tests.
class BytesInput : public RereadableInput {
public:
    explicit BytesInput(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, char* out, std::size_t n, std::string&) const override;

private:
    std::string_view bytes_;
};

// The files named ("-" standard input, none at all standard input), as cat joins them, when
// every one is a regular file that can be opened. Nothing otherwise: a pipe, a terminal, a
// device, "-" twice, or a file that cannot be opened (the reader then names it as before).
std::unique_ptr<RereadableInput> OpenRegularFiles(const std::vector<std::string>& files);

struct TwoPassSettings {
    unsigned threads = 1;
    std::size_t blockBytes = std::size_t{1} << 20;  // read for each thread at a time
    // Up to this many numbers (8 MB) are kept from the first pass, so that a small input is
    // read once: the second pass then adds up the kept numbers instead of reading again.
    std::size_t keptNumbers = std::size_t{1} << 20;
};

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

TwoPassResult ComputeTwoPasses(const RereadableInput& input, const TwoPassSettings& settings);

}  // namespace quorvel::cli
