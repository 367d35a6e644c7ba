// The calculation script's four fields computed natively from the numbers of plain lines:
// the same operations in the same order on the same doubles, so the same texts.
//
// It does not read text: the numbers come from the input reader (cli/input.h), which sends
// every input that is not plain numbers to the engine instead.
#pragma once

#include <array>
#include <string>

#include "cli/number_store.h"

namespace quorvel::cli {

// count, mean, standard deviation, coefficient of variation, as the script's result text
// holds them. `numbers` holds at least one number.
std::array<std::string, 4> NativeFields(const NumberStore& numbers);

}  // namespace quorvel::cli
