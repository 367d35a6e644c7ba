/*
 * Every sum is threaded through its starting value, so calling these block by block gives exactly
 * the rounding of one call over all the numbers.
 */
#include "cli/native_road/ordered_sums.h"

namespace quorvel::cli {

double AddInOrder(double total, const double* xs, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) total = total + xs[i];
    return total;
}

double AddSquaredDeviationsInOrder(double xm2, double mean, const double* xs, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // Math.pow(d, 2) is d * d.
        const double deviation = xs[i] - mean;
        xm2 = xm2 + deviation * deviation;
    }
    return xm2;
}

}  // namespace quorvel::cli
