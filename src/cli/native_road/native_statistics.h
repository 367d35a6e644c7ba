// The calculation script's four fields computed natively from the numbers of plain lines:
// the same operations in the same order on the same doubles, so the same texts.
//
// It does not read text: the numbers come from the input reader (cli/input.h) or from the two
// passes over regular files (cli/native_road/regular_files.h), which send every input that is not
// plain numbers to the engine instead. Whichever way they come, the numbers are added one by one in
// input order (cli/native_road/ordered_sums.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "cli/native_road/number_store.h"
#include "cli/native_road/ordered_sums.h"

namespace quorvel::cli {

// The mean as the script shows it and uses it for the deviations: total / count, rounded to
// four decimals.
double NativeMean(std::size_t count, double total);
// The fields from the count, that mean and the sum of the squared deviations around it.
std::array<std::string, 4> NativeFieldsFrom(std::size_t count, double mean, double xm2);

// count, mean, standard deviation, coefficient of variation, as the script's result text
// holds them. `numbers` holds at least one number.
std::array<std::string, 4> NativeFields(const NumberStore& numbers);

}  // namespace quorvel::cli
