// The plain decimal number, the one form of a line that quorvel-cv computes without the
// script engine: an optional sign, digits with an optional decimal point (at least one
// digit), an optional exponent. No blanks: the caller trims them.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::cli {

bool IsPlainNumber(std::string_view token);

// The double that parseFloat reads from `token`, correctly rounded: beyond the largest
// double it is ±Infinity, below the smallest subnormal ±0. Nothing when `token` is not a
// plain number.
std::optional<double> ReadPlainNumber(std::string_view token);

// ReadPlainNumber for a token already known to be a plain number.
double ConvertPlainNumber(std::string_view token);

}  // namespace quorvel::cli
