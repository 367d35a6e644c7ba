#include "cli/native_road/plain_number.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace quorvel::cli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view s, std::size_t i) {
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i;
}

}  // namespace

bool IsPlainNumber(std::string_view token) {
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    const std::size_t integerStart = i;
    i = SkipDigits(token, i);
    std::size_t digits = i - integerStart;
    if (i < token.size() && token[i] == '.') {
        const std::size_t fractionStart = ++i;
        i = SkipDigits(token, i);
        digits += i - fractionStart;
    }
    if (digits == 0) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        i = SkipDigits(token, i);
        if (i == exponentStart) return false;
    }
    return i == token.size();
}

std::optional<double> ReadPlainNumber(std::string_view token) {
    if (!IsPlainNumber(token)) return std::nullopt;
    return ConvertPlainNumber(token);
}

double ConvertPlainNumber(std::string_view token) {
    // from_chars takes no plus sign; the grammar has made sure that one sign at most comes
    // first.
    if (token[0] == '+') token.remove_prefix(1);
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(token.data(), token.data() + token.size(), value);
    if (read.ec == std::errc() && read.ptr == token.data() + token.size()) return value;
    // Out of range: from_chars leaves the value alone, while parseFloat gives ±Infinity or
    // ±0. strtod gives the same, correctly rounded; the program keeps the C locale, so its
    // decimal point is '.'.
    const std::string terminated(token);
    return std::strtod(terminated.c_str(), nullptr);
}

}  // namespace quorvel::cli
