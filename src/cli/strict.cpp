#include "cli/strict.h"

#include <cstring>

namespace quorvel::cli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipDigits(std::string_view s, std::size_t i) {
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i;
}

bool IsDecimalNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    const std::size_t integerStart = i;
    i = SkipDigits(line, i);
    std::size_t digits = i - integerStart;
    if (i < line.size() && line[i] == '.') {
        const std::size_t fractionStart = ++i;
        i = SkipDigits(line, i);
        digits += i - fractionStart;
    }
    if (digits == 0) return false;
    if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
        ++i;
        if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        i = SkipDigits(line, i);
        if (i == exponentStart) return false;
    }
    while (i < line.size() && IsBlank(line[i])) ++i;
    return i == line.size();
}

}  // namespace

std::optional<BadLine> FirstLineNotANumber(std::string_view lfLines) {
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
        if (!found) return std::nullopt;
        start = end + 1;
        ++number;
    }
}

}  // namespace quorvel::cli
