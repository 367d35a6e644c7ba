// The one order in which the native road adds numbers up: one by one, left to right, in
// input order, as the calculation script's loops do. Floating-point addition is not
// associative: sums of parts added afterwards, or any other order, round otherwise, and the
// fields would differ from the engine's. Every sum of the native road goes through these.
#pragma once

#include <cstddef>

namespace quorvel::cli {

// total + xs[0] + xs[1] + ..., left to right.
double AddInOrder(double total, const double* xs, std::size_t n);
// xm2 + (xs[0] - mean)² + (xs[1] - mean)² + ..., left to right.
double AddSquaredDeviationsInOrder(double xm2, double mean, const double* xs, std::size_t n);

}  // namespace quorvel::cli
