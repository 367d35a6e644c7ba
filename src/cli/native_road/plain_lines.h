// The native road's scanner: one pass over the bytes finds each line's end, checks that the
// line is one plain decimal number with blanks around it (cli/native_road/plain_number.h) and reads
// the number, looking at every byte once. Nothing is copied or allocated per line. The common short
// line (a few digits, a point, a few more) is read eight bytes at a time.
//
// A short decimal (at most 19 significant digits, below 2^53, times a power of ten up to 22)
// is read with one multiplication or division of two exact doubles, which rounds once and so
// is the correctly rounded value; every other number is read by ReadPlainNumber's
// std::from_chars. Both give the same double (fuzz/fuzz_native_road.cpp compares them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/native_road/plain_number.h"

namespace quorvel::cli {

// The powers of ten that are exact doubles.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a short decimal ±mantissa × 10^exponent10 when one rounding makes it exact:
// mantissa below 2^53 and |exponent10| at most 22 (or a zero mantissa). False otherwise.
inline bool ExactShortDecimal(bool negative, std::uint64_t mantissa, long exponent10,
                              double& value) {
    double v;
    if (mantissa == 0) {
        v = 0;
    } else {
        if (mantissa >= (std::uint64_t{1} << 53) || exponent10 > 22 || exponent10 < -22)
            return false;
        const double m = static_cast<double>(mantissa);
        v = exponent10 >= 0 ? m * kExactPowersOfTen[exponent10]
                            : m / kExactPowersOfTen[-exponent10];
    }
    value = negative ? -v : v;
    return true;
}

// A line longer than this goes to the engine even if it is a plain number: the native road
// never holds more of the text than one line of this size.
constexpr std::size_t kLongestPlainLine = std::size_t{1} << 20;

enum class ScanStop {
    End,         // every line was taken (at the end of the input: nothing is left)
    Incomplete,  // the last line is not yet whole: more bytes are needed to judge it
    NotPlain,    // the line at `consumed` is not one plain number
};

struct PlainScan {
    std::size_t consumed = 0;   // the bytes of the lines taken, their line breaks included
    std::size_t lines = 0;      // the lines taken
    std::size_t lineBytes = 0;  // their bytes after the rule (a no-break space is one), 1 a break
    bool sawSpace = false;      // a space or a no-break space in one of them
    ScanStop stop = ScanStop::End;
};

namespace plain_lines_detail {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

enum class LineResult { Plain, Incomplete, NotPlain };

// The common line read eight bytes at a time: an optional minus, at most seven digits, and
// optionally a point and at most seven more, then a LF. Every other line (blanks, a plus, an
// exponent, more digits, another line break) is left to the byte-at-a-time reading below,
// which alone decides what is plain; this only reads sooner what it would read the same.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

// The bytes a short line is read from: the caller makes sure they are there.
constexpr std::ptrdiff_t kShortLineReach = 1 + 8 + 8;

inline std::uint64_t LoadEight(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// How many of the word's bytes, from its first, are ASCII digits (8 when all are).
inline int LeadingDigits(std::uint64_t word) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
    // A byte of `other` is not zero where the byte is not 0x30 to 0x39: its high half is
    // not 3, or its low half plus 6 carries into the high half.
    const std::uint64_t other = ((word ^ 0x3030303030303030u) & kHigh) |
                                (((word & 0x0F0F0F0F0F0F0F0Fu) + 0x0606060606060606u) & kHigh);
    return other == 0 ? 8 : __builtin_ctzll(other) / 8;
}

// The value of the word's first `digits` bytes (0 to 7), which are digits.
inline std::uint64_t DigitsValue(std::uint64_t word, int digits) {
    if (digits == 0) return 0;
    // The digits to the high bytes, the first one lowest, zeros in front of them.
    word = (word << (8 * (8 - digits))) & 0x0F0F0F0F0F0F0F0Fu;
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
    return (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
}

// Reads such a line from `p`, which has kShortLineReach bytes after it: its number, and the
// start of the next line. False when the line is of another kind.
__attribute__((always_inline)) inline bool ScanShortLine(const char* p, double& value,
                                                         const char*& next) {
    static constexpr std::uint64_t kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const bool negative = *p == '-';
    p += negative;
    const std::uint64_t whole = LoadEight(p);
    const int wholeDigits = LeadingDigits(whole);
    if (wholeDigits == 8) return false;
    const char* end = p + wholeDigits;
    int fractionDigits = 0;
    std::uint64_t fraction = 0;
    if (*end == '.') {
        const std::uint64_t word = LoadEight(end + 1);
        fractionDigits = LeadingDigits(word);
        if (fractionDigits == 8) return false;
        fraction = DigitsValue(word, fractionDigits);
        end += 1 + fractionDigits;
    }
    if (*end != '\n' || wholeDigits + fractionDigits == 0) return false;
    // At most 14 digits: the mantissa is exact, and so is one division by a power of ten
    // up to 10^7 (the value is then correctly rounded, as from_chars gives it).
    const std::uint64_t mantissa =
        DigitsValue(whole, wholeDigits) * kScales[fractionDigits] + fraction;
    const double v = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
    value = negative ? -v : v;
    next = end + 1;
    return true;
}

#else

constexpr std::ptrdiff_t kShortLineReach = PTRDIFF_MAX;
inline bool ScanShortLine(const char*, double&, const char*&) { return false; }

#endif

// One line from `p`, inlined into the loop that calls it (a call a line costs a tenth of the
// time): on Plain, `value` is its number, `next` the start of the next line, and
// `ruleBytes`/`hasSpace` what the line adds to a PlainScan.
__attribute__((always_inline)) inline LineResult ScanLine(const char* p, const char* e, bool atEnd,
                                                          double& value, const char*& next,
                                                          std::size_t& ruleBytes, bool& hasSpace) {
    if (e - p >= kShortLineReach && ScanShortLine(p, value, next)) {
        ruleBytes = static_cast<std::size_t>(next - p);
        hasSpace = false;
        return LineResult::Plain;
    }
    const char* const start = p;
    std::size_t noBreakSpaces = 0;
    bool space = false;
    // Blanks: spaces, tabs, no-break spaces. -1: the bytes ran out inside one.
    const auto skipBlanks = [&]() -> int {
        for (;;) {
            if (p == e) return 0;
            if (*p == ' ' || *p == '\t') {
                space = space || *p == ' ';
                ++p;
            } else if (*p == '\xC2') {
                if (p + 1 == e) return atEnd ? 0 : -1;
                if (p[1] != '\xA0') return 0;
                space = true;
                ++noBreakSpaces;
                p += 2;
            } else {
                return 0;
            }
        }
    };
    if (skipBlanks() < 0) return LineResult::Incomplete;
    const char* const token = p;
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0;
    int significant = 0;  // digits from the first that is not zero
    int digits = 0;
    long exponent = 0;  // of the last significant digit taken
    while (p < e && IsDigit(*p)) {
        const int d = *p - '0';
        if (significant > 0 || d != 0) {
            if (significant < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(d);
            ++significant;
        }
        ++digits;
        ++p;
    }
    if (p < e && *p == '.') {
        ++p;
        while (p < e && IsDigit(*p)) {
            const int d = *p - '0';
            if (significant > 0 || d != 0) {
                if (significant < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(d);
                ++significant;
            }
            --exponent;
            ++digits;
            ++p;
        }
    }
    if (p == e && !atEnd) return LineResult::Incomplete;
    if (digits == 0) return LineResult::NotPlain;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < e && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        const char* const exponentStart = p;
        long written = 0;
        while (p < e && IsDigit(*p)) {
            if (written < 100000000) written = written * 10 + (*p - '0');
            ++p;
        }
        if (p == e && !atEnd) return LineResult::Incomplete;
        if (p == exponentStart) return LineResult::NotPlain;
        exponent += negativeExponent ? -written : written;
    }
    const char* const tokenEnd = p;
    if (skipBlanks() < 0) return LineResult::Incomplete;
    // The line break: LF, CR, CR LF, U+2028, U+2029, or the end of the input.
    std::size_t breakLength;
    if (p == e) {
        if (!atEnd) return LineResult::Incomplete;
        breakLength = 0;
    } else if (*p == '\n') {
        breakLength = 1;
    } else if (*p == '\r') {
        if (p + 1 == e && !atEnd) return LineResult::Incomplete;
        breakLength = p + 1 < e && p[1] == '\n' ? 2 : 1;
    } else if (*p == '\xE2') {
        if (p + 2 >= e) {
            if (atEnd) return LineResult::NotPlain;
            if (p + 1 < e && p[1] != '\x80') return LineResult::NotPlain;
            return LineResult::Incomplete;
        }
        if (p[1] != '\x80' || (p[2] != '\xA8' && p[2] != '\xA9')) return LineResult::NotPlain;
        breakLength = 3;
    } else {
        return LineResult::NotPlain;
    }
    if (significant > 19 || !ExactShortDecimal(negative, mantissa, exponent, value)) {
        // More digits than the fast path holds, or a power of ten beyond it.
        value =
            ConvertPlainNumber(std::string_view(token, static_cast<std::size_t>(tokenEnd - token)));
    }
    next = p + breakLength;
    ruleBytes = static_cast<std::size_t>(p - start) - noBreakSpaces + 1;
    hasSpace = space;
    return LineResult::Plain;
}

}  // namespace plain_lines_detail

// Takes the lines of `bytes` from its start while they are plain, calling sink(value) for
// each in order. `atEnd`: nothing follows these bytes, so the last line needs no line break.
template <class Sink>
PlainScan ScanPlainLines(std::string_view bytes, bool atEnd, Sink&& sink) {
    using namespace plain_lines_detail;
    PlainScan scan;
    const char* p = bytes.data();
    const char* const e = p + bytes.size();
    while (p != e) {
        double value = 0;
        const char* next = nullptr;
        std::size_t ruleBytes = 0;
        bool hasSpace = false;
        const LineResult line = ScanLine(p, e, atEnd, value, next, ruleBytes, hasSpace);
        if (line != LineResult::Plain) {
            scan.stop = line == LineResult::Incomplete ? ScanStop::Incomplete : ScanStop::NotPlain;
            break;
        }
        sink(value);
        ++scan.lines;
        scan.lineBytes += ruleBytes;
        scan.sawSpace = scan.sawSpace || hasSpace;
        p = next;
    }
    scan.consumed = static_cast<std::size_t>(p - bytes.data());
    return scan;
}

// ScanPlainLines on two runs of lines at once, `first` before `second`, each with its own
// sink: the same two results as two calls. The short lines of the two are read in turn
// while both have them; each run's reading waits on its own lines only, so the processor
// reads the two side by side.
template <class FirstSink, class SecondSink>
void ScanPlainLinesSideBySide(std::string_view first, bool firstAtEnd, FirstSink&& firstSink,
                              PlainScan& firstScan, std::string_view second, bool secondAtEnd,
                              SecondSink&& secondSink, PlainScan& secondScan) {
    using namespace plain_lines_detail;
    const char* a = first.data();
    const char* const aEnd = a + first.size();
    const char* b = second.data();
    const char* const bEnd = b + second.size();
    std::size_t aLines = 0;
    std::size_t bLines = 0;
    while (aEnd - a >= kShortLineReach && bEnd - b >= kShortLineReach) {
        double aValue;
        double bValue;
        const char* aNext;
        const char* bNext;
        const bool aShort = ScanShortLine(a, aValue, aNext);
        const bool bShort = ScanShortLine(b, bValue, bNext);
        if (aShort) {
            firstSink(aValue);
            ++aLines;
            a = aNext;
        }
        if (bShort) {
            secondSink(bValue);
            ++bLines;
            b = bNext;
        }
        if (!aShort || !bShort) break;
    }
    // The rest of each run as one call reads it; a short line's bytes after the rule are its
    // own and its LF.
    const auto finish = [](std::string_view run, const char* at, bool atEnd, std::size_t lines,
                           auto& sink, PlainScan& scan) {
        const std::size_t taken = static_cast<std::size_t>(at - run.data());
        scan = ScanPlainLines(run.substr(taken), atEnd, sink);
        scan.lines += lines;
        scan.lineBytes += taken;
        scan.consumed += taken;
    };
    finish(first, a, firstAtEnd, aLines, firstSink, firstScan);
    finish(second, b, secondAtEnd, bLines, secondSink, secondScan);
}

}  // namespace quorvel::cli
