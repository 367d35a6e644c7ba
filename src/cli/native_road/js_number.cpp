#include "cli/native_road/js_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace quorvel::cli {

namespace {

// The shortest significant digits d1…dk of a positive finite x and the exponent n with
// x = 0.d1…dk × 10^n, the form in which ECMAScript states its conversion.
struct ShortestDigits {
    char digits[24];
    int count = 0;
    int exponent = 0;

    std::string_view Digits() const { return {digits, static_cast<std::size_t>(count)}; }
};

ShortestDigits DigitsOf(double x) {
    // to_chars without a precision gives the shortest digits that read back as x, and of
    // several such the one nearest to x, as ECMAScript asks: "d.ddde±XX".
    char text[40];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
    const std::string_view s(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t e = s.find('e');
    ShortestDigits result;
    for (std::size_t i = 0; i < e; ++i) {
        if (s[i] != '.') result.digits[result.count++] = s[i];
    }
    int exponent = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    result.exponent = exponent + 1;
    return result;
}

void AppendZeros(std::string& out, int count) { out.append(static_cast<std::size_t>(count), '0'); }

void AppendExponent(std::string& out, int exponent, bool plusSign) {
    out += 'e';
    if (exponent >= 0 && plusSign) out += '+';
    out += std::to_string(exponent);
}

}  // namespace

double JsRound(double x) {
    // NaN, the infinities and every double of magnitude 2^52 or more are whole already.
    if (!(std::fabs(x) < 4503599627370496.0) || x == 0) return x;
    if (x > 0 && x < 0.5) return 0.0;
    if (x < 0 && x >= -0.5) return -0.0;
    const double below = std::floor(x);
    // Below 2^52 the fraction x - floor(x) is exact, so the tie is seen exactly: no rounding
    // of x + 0.5 can carry 0.49999999999999994 up to 1.
    return x - below >= 0.5 ? below + 1 : below;
}

std::string JsNumberToString(double x) {
    if (std::isnan(x)) return "NaN";
    if (x == 0) return "0";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    std::string out;
    if (x < 0) out += '-';
    const ShortestDigits d = DigitsOf(std::fabs(x));
    const std::string_view digits = d.Digits();
    const int k = d.count;
    const int n = d.exponent;
    if (k <= n && n <= 21) {
        out += digits;
        AppendZeros(out, n - k);
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        AppendZeros(out, -n);
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        AppendExponent(out, n - 1, /*plusSign=*/true);
    }
    return out;
}

void AppendShortestReadBack(double x, std::string& out) {
    if (std::isnan(x)) {
        out += "NaN";
        return;
    }
    if (x == 0) {
        out += std::signbit(x) ? "-0" : "0";
        return;
    }
    if (std::isinf(x)) {
        out += x > 0 ? "1e999" : "-1e999";
        return;
    }
    if (x < 0) out += '-';
    const ShortestDigits d = DigitsOf(std::fabs(x));
    const std::string_view digits = d.Digits();
    const int k = d.count;
    const int n = d.exponent;

    std::string plain;
    if (n >= k) {
        plain = digits;
        AppendZeros(plain, n - k);
    } else if (n > 0) {
        plain = digits.substr(0, static_cast<std::size_t>(n));
        plain += '.';
        plain += digits.substr(static_cast<std::size_t>(n));
    } else {
        plain = ".";
        AppendZeros(plain, -n);
        plain += digits;
    }
    std::string best = std::move(plain);

    std::string whole(digits);
    AppendExponent(whole, n - k, /*plusSign=*/false);
    if (whole.size() < best.size()) best = std::move(whole);

    std::string pointed(1, digits[0]);
    if (k > 1) {
        pointed += '.';
        pointed += digits.substr(1);
    }
    AppendExponent(pointed, n - 1, /*plusSign=*/false);
    if (pointed.size() < best.size()) best = std::move(pointed);

    out += best;
}

}  // namespace quorvel::cli
