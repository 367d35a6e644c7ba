// --strict: whether every line of the input is one decimal number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cli {

struct BadLine {
    std::size_t number;  // counted from 1
    std::string text;
};

// The first line of `lfLines` (lines separated by LF; one LF at the very end ends the last
// line) that is not one decimal number: optional spaces or tabs, an optional sign, digits
// with an optional decimal point (at least one digit), an optional exponent, optional spaces
// or tabs. The calculation reads "4abc" as 4 and "0x10" as 0; a user checking data wants to
// hear about such lines instead.
std::optional<BadLine> FirstLineNotANumber(std::string_view lfLines);

}  // namespace quorvel::cli
