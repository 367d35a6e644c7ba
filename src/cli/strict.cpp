/*
 * Finds the first LF-separated line that is not one plain decimal number once the blanks around it
 * are trimmed, numbering lines from 1.
 */
#include "cli/strict.h"

#include <cstring>

#include "cli/native_road/plain_number.h"

namespace quorvel::cli {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The native road's rule for a number (cli/native_road/plain_number.h): --strict and the choice of
// road agree on what a number is.
bool IsDecimalNumber(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    std::size_t end = line.size();
    while (end > start && IsBlank(line[end - 1])) --end;
    return IsPlainNumber(line.substr(start, end - start));
}

}  // namespace

std::optional<BadLine> FirstLineNotANumber(std::string_view lfLines) {
    // A final LF ends the last line instead of starting an empty one, so "1\n" has one line, while
    // an empty input still checks one empty line.
    if (!lfLines.empty() && lfLines.back() == '\n') lfLines.remove_suffix(1);
    std::size_t number = 1;
    std::size_t start = 0;
    for (;;) {
        const void* found = std::memchr(lfLines.data() + start, '\n', lfLines.size() - start);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - lfLines.data())
                  : lfLines.size();
        const std::string_view line = lfLines.substr(start, end - start);
        if (!IsDecimalNumber(line)) return BadLine{number, std::string(line)};
        // With no LF left, this was the last line and every line passed.
        if (!found) return std::nullopt;
        start = end + 1;
        ++number;
    }
}

}  // namespace quorvel::cli
