// The native road over input that can be read again: regular files (standard input too, when
// it is one), in the two passes of cli/native_road/two_passes.h. The input is read a window at a
// time, and each window's lines are parsed on several threads, each thread parts that end at a line
// break, while the numbers are added to the one running sum in input order (per-part sums
// added afterwards would round otherwise).
//
// A line that is not one plain number, or a line longer than the native road takes, ends the
// passes: the caller then reads the input again from its start by the reader of cli/input.h,
// which sends it to the engine (or names the line, with --strict) exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/native_road/two_passes.h"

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

TwoPassResult ComputeTwoPasses(const RereadableInput& input, const TwoPassSettings& settings);

}  // namespace quorvel::cli
