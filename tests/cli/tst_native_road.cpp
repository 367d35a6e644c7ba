// The pieces of quorvel-cv's native road on their own: the one-pass scanner and its fast
// path for short decimals, the two passes over a regular file, the numbers kept for a pipe
// (spilled to a temporary file past their budget) and the parsing on several threads. Each
// must give exactly what the plain one-pass reading gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli/plain_lines.h"
#include "cli/plain_number.h"
#include "tables.h"

using Strings = std::vector<std::string>;

namespace {

std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The one line `token`, read by the scanner, at the end of the input and before a line break.
std::vector<double> Scanned(const std::string& text, bool atEnd) {
    std::vector<double> values;
    quorvel::cli::ScanPlainLines(text, atEnd, [&](double v) { values.push_back(v); });
    return values;
}

}  // namespace

struct ShortDecimalsReadAsFromCharsRow {
    std::string row;
    Strings tokens;
};

std::vector<ShortDecimalsReadAsFromCharsRow> ShortDecimalsReadAsFromCharsRows() {
    // clang-format off
    return {
        {"whole numbers", {"0", "7", "-7", "+7", "007", "123456789"}},
        {"fractions", {".5", "5.", "-.5", "0.1", "0.3", "1.5", "-0.00005", "0.000000000000000000001"}},
        {"zeros of both signs", {"0", "-0", "-0.0", "+0", "0e999", "-0e-999", "0.000"}},
        {"19 significant digits and 20", {"1234567890123456789", "12345678901234567890",
            "0.1234567890123456789", "0.12345678901234567891", "1000000000000000000.5"}},
        {"around 2^53", {"9007199254740991", "9007199254740992", "9007199254740993",
            "9007199254740993e-5", "18014398509481985"}},
        {"powers of ten at the edge", {"1e22", "1e23", "1e-22", "1e-23", "3e22", "3e-22",
            "9007199254740991e22", "9007199254740991e-22", "4.5e22", "123.456e-20"}},
        {"leading zeros are not significant", {"0000000000000000000000001.5", "0.00000000000000000000000000012345"}},
        {"beyond the doubles", {"1e309", "-1e400", "1e-400", "2.4703282292062327e-324",
            "4.9406564584124654e-324", "1.7976931348623158e308"}},
        {"long exponents", {"1e0000000000000000000000000001", "1e-0000000000000000000000000005",
            "5e99999999999999999999"}},
    };
    // clang-format on
}

class ShortDecimalsReadAsFromCharsTest
    : public ::testing::TestWithParam<ShortDecimalsReadAsFromCharsRow> {};

TEST_P(ShortDecimalsReadAsFromCharsTest, shortDecimalsReadAsFromChars) {
    const Strings& tokens = GetParam().tokens;
    for (const std::string& token : tokens) {
        const std::uint64_t expected = Bits(*quorvel::cli::ReadPlainNumber(token));
        for (const std::string& line : {token, " " + token + "\t", token + "\n"}) {
            for (const bool atEnd : {true, false}) {
                const std::vector<double> values = Scanned(line + (atEnd ? "" : "\n"), atEnd);
                ASSERT_EQ(values.size(), 1u) << token;
                ASSERT_EQ(Bits(values[0]), expected) << token;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NativeRoad, ShortDecimalsReadAsFromCharsTest,
                         ::testing::ValuesIn(ShortDecimalsReadAsFromCharsRows()),
                         quorvel::testing::RowName());

// Where the scanner stops: a line that is not plain, and a line whose end is not yet known.
struct ScannerStopsWhereTheLineIsUndecidedRow {
    std::string row;
    std::string bytes;
    bool atEnd;
    std::size_t lines;
    std::size_t consumed;
    int stop;  // ScanStop
};

std::vector<ScannerStopsWhereTheLineIsUndecidedRow> ScannerStopsWhereTheLineIsUndecidedRows() {
    using quorvel::cli::ScanStop;
    // clang-format off
    return {
        {"every line", "1\n2\r\n3\r4\xE2\x80\xA8" "5\xE2\x80\xA9", false, 5, 15, int(ScanStop::End)},
        {"last line without a break at the end", "1\n2", true, 2, 3, int(ScanStop::End)},
        {"last line without a break, more to come", "1\n2", false, 1, 2, int(ScanStop::Incomplete)},
        {"CR last: a CR LF may follow", "1\r", false, 0, 0, int(ScanStop::Incomplete)},
        {"start of a line separator last", "1\xE2\x80", false, 0, 0, int(ScanStop::Incomplete)},
        {"start of a no-break space last", "1 \xC2", false, 0, 0, int(ScanStop::Incomplete)},
        {"exponent without digits yet", "1e", false, 0, 0, int(ScanStop::Incomplete)},
        {"exponent without digits at the end", "1e", true, 0, 0, int(ScanStop::NotPlain)},
        {"empty line", "1\n\n2\n", false, 1, 2, int(ScanStop::NotPlain)},
        {"a word", "1\nabc\n", false, 1, 2, int(ScanStop::NotPlain)},
        {"euro sign after a number", "1\n5\xE2\x82\xAC\n", false, 1, 2, int(ScanStop::NotPlain)},
        {"lone C2", "1\n5\xC2x\n", false, 1, 2, int(ScanStop::NotPlain)},
        {"two numbers", "1\n1 2\n", false, 1, 2, int(ScanStop::NotPlain)},
        {"nothing", "", true, 0, 0, int(ScanStop::End)},
    };
    // clang-format on
}

class ScannerStopsWhereTheLineIsUndecidedTest
    : public ::testing::TestWithParam<ScannerStopsWhereTheLineIsUndecidedRow> {};

TEST_P(ScannerStopsWhereTheLineIsUndecidedTest, scannerStopsWhereTheLineIsUndecided) {
    const auto& row = GetParam();
    const quorvel::cli::PlainScan scan =
        quorvel::cli::ScanPlainLines(row.bytes, row.atEnd, [](double) {});
    ASSERT_EQ(scan.lines, row.lines);
    ASSERT_EQ(scan.consumed, row.consumed);
    ASSERT_EQ(int(scan.stop), row.stop);
}

INSTANTIATE_TEST_SUITE_P(NativeRoad, ScannerStopsWhereTheLineIsUndecidedTest,
                         ::testing::ValuesIn(ScannerStopsWhereTheLineIsUndecidedRows()),
                         quorvel::testing::RowName());
