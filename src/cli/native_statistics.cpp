#include "cli/native_statistics.h"

#include <cmath>

#include "cli/js_number.h"

namespace quorvel::cli {

namespace {

// mean and sd are shown at four decimals: Math.round(v * 10000) / 10000.
double RoundToFourDecimals(double v) { return JsRound(v * 10000) / 10000; }

}  // namespace

std::array<std::string, 4> NativeFields(const NumberStore& numbers) {
    // The script's own steps. Its array length is an integer, and every count that fits in
    // memory is exact as a double.
    const double length = static_cast<double>(numbers.size());
    double total = 0;
    numbers.ForEach([&](double x) { total = total + x; });
    const double mean = RoundToFourDecimals(total / length);
    double xm2 = 0;
    numbers.ForEach([&](double x) {
        // Math.pow(d, 2) is d * d.
        const double deviation = x - mean;
        xm2 = xm2 + deviation * deviation;
    });
    double sd = std::sqrt(xm2 / (length - 1));
    const double cv = sd / mean;
    sd = RoundToFourDecimals(sd);
    return {std::to_string(numbers.size()), JsNumberToString(mean), JsNumberToString(sd),
            JsNumberToString(cv)};
}

}  // namespace quorvel::cli
