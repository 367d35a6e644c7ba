// The calculation script's arithmetic on numbers, done natively: Math.round and the
// conversion of a number to a string, as an ECMAScript engine does them, and a short text of a
// number that parseFloat reads back as the same number.
//
// The native road prints these texts in place of the engine's, so they must agree byte for
// byte with what the engine gives; fuzz/fuzz_native_road.cpp holds them to it.
#pragma once

#include <string>

namespace quorvel::cli {

// Math.round: the integer nearest to x, of two equally near the one toward plus infinity;
// -0 for x in [-0.5, -0], and x itself when it is NaN, infinite or already whole.
double JsRound(double x);

// Number-to-String: NaN, Infinity, -Infinity, "0" for both zeros, otherwise the shortest
// digits that read back as x, in plain notation from 1e-6 up to below 1e21 and in the
// exponent form (1e+21, 9.999999999177334e-7) outside it.
std::string JsNumberToString(double x);

// Appends a text that parseFloat reads as exactly x, as short as it can be made: the shortest
// round-trip digits placed in the shortest of plain notation (".5"), integer digits with an
// exponent ("15e-301") or one digit before the point with an exponent; "-0" keeps the sign of
// zero, ±1e999 stands for the infinities and NaN for NaN. Fewer digits, in the best of these
// places, are never longer than the decimal text the number was read from
// (fuzz/fuzz_native_road.cpp checks it), which keeps lines written back from their numbers
// within the engine's limit wherever the original lines were.
void AppendShortestReadBack(double x, std::string& out);

}  // namespace quorvel::cli
