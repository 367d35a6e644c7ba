#include "cli/native_road/native_statistics.h"

#include <cmath>

#include "cli/native_road/js_number.h"

namespace quorvel::cli {

namespace {

// mean and sd are shown at four decimals: Math.round(v * 10000) / 10000.
double RoundToFourDecimals(double v) { return JsRound(v * 10000) / 10000; }

}  // namespace

double NativeMean(std::size_t count, double total) {
    // The script's array length is an integer, and every count that fits in memory or on a
    // disk is exact as a double.
    return RoundToFourDecimals(total / static_cast<double>(count));
}

std::array<std::string, 4> NativeFieldsFrom(std::size_t count, double mean, double xm2) {
    const double length = static_cast<double>(count);
    double sd = std::sqrt(xm2 / (length - 1));
    const double cv = sd / mean;
    sd = RoundToFourDecimals(sd);
    return {std::to_string(count), JsNumberToString(mean), JsNumberToString(sd),
            JsNumberToString(cv)};
}

std::array<std::string, 4> NativeFields(const NumberStore& numbers) {
    const double mean = NativeMean(numbers.size(), numbers.Total());
    double xm2 = 0;
    numbers.ForEachBlock([&](const double* xs, std::size_t n) {
        xm2 = AddSquaredDeviationsInOrder(xm2, mean, xs, n);
    });
    return NativeFieldsFrom(numbers.size(), mean, xm2);
}

}  // namespace quorvel::cli
