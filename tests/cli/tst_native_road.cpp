// The pieces of quorvel-cv's native road on their own: the one-pass scanner and its fast
// path for short decimals, the two passes over a regular file, the numbers kept for a pipe
// (spilled to a temporary file past their budget) and the parsing on several threads. Each
// must give exactly what the plain one-pass reading gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/input.h"
#include "cli/native_road/native_statistics.h"
#include "cli/native_road/plain_lines.h"
#include "cli/native_road/plain_number.h"
#include "cli/native_road/regular_files.h"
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

// Lines read eight bytes at a time, among many lines: each reads as from_chars reads it, or
// is not plain, exactly as when it is read byte by byte.
struct WordReadingAgreesRow {
    std::string row;
    Strings tokens;
};

namespace {

// Every count of whole and fraction digits around the eight a word holds, with either sign.
Strings EveryShortShape() {
    const std::string digits = "98765432109876543210";
    Strings tokens;
    for (std::size_t whole = 0; whole <= 9; ++whole) {
        for (int fraction = -1; fraction <= 9; ++fraction) {
            std::string token = digits.substr(0, whole);
            if (fraction >= 0) token += "." + digits.substr(whole, std::size_t(fraction));
            tokens.push_back(token);
            tokens.push_back("-" + token);
        }
    }
    return tokens;
}

}  // namespace

std::vector<WordReadingAgreesRow> WordReadingAgreesRows() {
    // clang-format off
    return {
        {"every length of whole and fraction", EveryShortShape()},
        {"zeros", {"0", "-0", "0.0", "-0.0", "0000000.0000000", "-.0", "0.", "00000001", "0.0000001"}},
        {"fourteen digits and fifteen", {"9999999.9999999", "-9999999.9999999", "1234567.12345678",
            "12345678.1234567", "0.1234567", "0.12345678", "1234567", "12345678"}},
        {"what only the byte reading takes", {"+5", "1e5", "1.5e-3", "-1E+2"}},
        {"not plain", {"", "-", ".", "-.", "--5", "5-", "5..", "5.5.5", "1234567a", "-a", ".x",
            "12345678x", "1.1234567x", "5:", "5/", "5\x80"}},
    };
    // clang-format on
}

class WordReadingAgreesTest : public ::testing::TestWithParam<WordReadingAgreesRow> {};

TEST_P(WordReadingAgreesTest, wordReadingAgrees) {
    // Enough lines after each token that it is read a word at a time.
    std::string after;
    for (int i = 0; i < 12; ++i) after += "7\n";
    for (const std::string& token : GetParam().tokens) {
        const std::string text = token + "\n" + after;
        std::vector<double> values;
        const quorvel::cli::PlainScan scan =
            quorvel::cli::ScanPlainLines(text, true, [&](double v) { values.push_back(v); });
        const std::optional<double> expected = quorvel::cli::ReadPlainNumber(token);
        if (!expected) {
            ASSERT_EQ(int(scan.stop), int(quorvel::cli::ScanStop::NotPlain)) << token;
            ASSERT_EQ(scan.lines, 0u) << token;
            continue;
        }
        ASSERT_EQ(int(scan.stop), int(quorvel::cli::ScanStop::End)) << token;
        ASSERT_EQ(values.size(), 13u) << token;
        ASSERT_EQ(Bits(values[0]), Bits(*expected)) << token;
        ASSERT_EQ(scan.consumed, text.size()) << token;
        ASSERT_EQ(scan.lineBytes, text.size()) << token;
        ASSERT_FALSE(scan.sawSpace) << token;
    }
}

INSTANTIATE_TEST_SUITE_P(NativeRoad, WordReadingAgreesTest,
                         ::testing::ValuesIn(WordReadingAgreesRows()), quorvel::testing::RowName());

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

// Two runs of lines read side by side give what each gives read alone: the numbers, where
// each stops and why, and the counts, whichever of the two meets a line of another kind
// first, and wherever in the runs it is.
struct SideBySideAsAloneRow {
    std::string row;
    std::string first;
    std::string second;
};

namespace {

std::string Repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

}  // namespace

std::vector<SideBySideAsAloneRow> SideBySideAsAloneRows() {
    const std::string shortLines = Repeated("12.5\n-0.25\n1234567.1234567\n7\n", 20);
    // clang-format off
    return {
        {"both short to the end", shortLines, shortLines + "3"},
        {"the first longer", shortLines + shortLines, shortLines},
        {"the second longer", "1\n", shortLines},
        {"a long line in the first", shortLines + "1.234567890123\n" + shortLines, shortLines},
        {"blanks in the second", shortLines, shortLines + " 5\n" + shortLines},
        {"other line breaks in both", shortLines + "5\r\n6\r" + shortLines,
            shortLines + "1e3\r\n" + shortLines},
        {"the first not plain", shortLines + "abc\n" + shortLines, shortLines},
        {"the second not plain", shortLines, Repeated("4\n", 30) + "x\n" + shortLines},
        {"both not plain", "abc\n" + shortLines, shortLines + "-\n"},
        {"the second unfinished", shortLines, shortLines + "12"},
        {"empty runs", "", ""},
    };
    // clang-format on
}

class SideBySideAsAloneTest : public ::testing::TestWithParam<SideBySideAsAloneRow> {};

TEST_P(SideBySideAsAloneTest, sideBySideAsAlone) {
    const auto& row = GetParam();
    for (const bool secondAtEnd : {false, true}) {
        std::vector<double> first;
        std::vector<double> second;
        quorvel::cli::PlainScan firstScan;
        quorvel::cli::PlainScan secondScan;
        quorvel::cli::ScanPlainLinesSideBySide(
            row.first, false, [&](double v) { first.push_back(v); }, firstScan, row.second,
            secondAtEnd, [&](double v) { second.push_back(v); }, secondScan);
        const struct {
            const std::string& text;
            bool atEnd;
            const std::vector<double>& values;
            const quorvel::cli::PlainScan& scan;
        } runs[] = {{row.first, false, first, firstScan},
                    {row.second, secondAtEnd, second, secondScan}};
        for (const auto& run : runs) {
            std::vector<double> alone;
            const quorvel::cli::PlainScan scan = quorvel::cli::ScanPlainLines(
                run.text, run.atEnd, [&](double v) { alone.push_back(v); });
            ASSERT_EQ(run.values.size(), alone.size());
            for (std::size_t i = 0; i < alone.size(); ++i)
                ASSERT_EQ(Bits(run.values[i]), Bits(alone[i])) << i;
            ASSERT_EQ(run.scan.lines, scan.lines);
            ASSERT_EQ(run.scan.consumed, scan.consumed);
            ASSERT_EQ(run.scan.lineBytes, scan.lineBytes);
            ASSERT_EQ(run.scan.sawSpace, scan.sawSpace);
            ASSERT_EQ(int(run.scan.stop), int(scan.stop));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NativeRoad, SideBySideAsAloneTest,
                         ::testing::ValuesIn(SideBySideAsAloneRows()), quorvel::testing::RowName());

namespace {

// What the reader of a pipe makes of `bytes`, fed in pieces of `piece` bytes: the fields of
// the native road, or the road it took instead.
std::string ReaderResult(const std::string& bytes, std::size_t piece, std::size_t budget,
                         std::size_t block, unsigned threads = 1) {
    quorvel::cli::ReaderSettings settings{false, false, std::size_t{1} << 30};
    settings.numberBudget = budget;
    settings.numberBlock = block;
    settings.threads = threads;
    settings.smallestSharedBlock = 1;
    quorvel::cli::InputReader reader(settings);
    for (std::size_t i = 0; i < bytes.size(); i += piece)
        reader.Feed(std::string_view(bytes).substr(i, piece));
    quorvel::cli::ReadOutcome outcome = reader.Finish();
    switch (outcome.road) {
        case quorvel::cli::Road::Native: {
            const auto f = quorvel::cli::NativeFields(outcome.numbers);
            if (outcome.numbers.failed()) return "failed: " + outcome.numbers.error();
            return f[0] + "|" + f[1] + "|" + f[2] + "|" + f[3];
        }
        case quorvel::cli::Road::Empty: return "empty";
        case quorvel::cli::Road::Failed: return "failed: " + outcome.error;
        default: return "not plain";
    }
}

std::string TwoPassResult(const std::string& bytes, unsigned threads, std::size_t blockBytes,
                          std::size_t keptNumbers) {
    const quorvel::cli::BytesInput input(bytes);
    const auto result = quorvel::cli::ComputeTwoPasses(input, {threads, blockBytes, keptNumbers});
    switch (result.status) {
        case quorvel::cli::TwoPassStatus::Computed: {
            const auto& f = result.fields;
            return f[0] + "|" + f[1] + "|" + f[2] + "|" + f[3];
        }
        case quorvel::cli::TwoPassStatus::Empty: return "empty";
        case quorvel::cli::TwoPassStatus::NotPlain: return "not plain";
        case quorvel::cli::TwoPassStatus::Failed: return "failed: " + result.error;
    }
    return "?";
}

// Numbers whose sum depends on the order of the additions: large and small values of both
// signs, and many short lines.
std::string OrderSensitiveLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
            case 0: lines += "1e16\n"; break;
            case 1: lines += "1.5\n"; break;
            case 2: lines += "-1e16\n"; break;
            case 3: lines += "0.1\r\n"; break;
            default: lines += " 3.333333333333333333\n"; break;
        }
    }
    return lines;
}

}  // namespace

// The same input through the reader of a pipe and through the two passes of a regular file,
// with blocks as small as a byte and up to four threads, tiny budgets that send the numbers
// to a temporary file: always the same fields, or the same decision that a line is not plain.
struct EveryNativePathGivesTheSameFieldsRow {
    std::string row;
    std::string input;
    std::string fields;  // "not plain": the input takes the reader's road to the engine
};

std::vector<EveryNativePathGivesTheSameFieldsRow> EveryNativePathGivesTheSameFieldsRows() {
    // clang-format off
    return {
        {"three lines", "3\n4\n5\n", "3|4|1|0.25"},
        {"no final line break", "1\n2\n3\n4", "4|2.5|1.291|0.5163977794943222"},
        {"every line break", "\xC2\xA0" "1\r\n2\r3\xE2\x80\xA8" "4\n", "4|2.5|1.291|0.5163977794943222"},
        {"byte-order mark", "\xEF\xBB\xBF" "1\n2\n3\n", "3|2|1|0.5"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "empty"},
        {"nothing", "", "empty"},
        {"tie at the fourth decimal", "0.3125\n0\n", "2|0.1563|0.221|1.4137612311868477"},
        {"the order of the additions counts", OrderSensitiveLines(5000), "5000|1.1999|6325187870753094|5271429178059083"},
        {"a word at the end", "1\n2\nabc\n", "not plain"},
        {"an empty line in the middle", "1\n\n2\n", "not plain"},
        {"a word after many lines", OrderSensitiveLines(3000) + "x\n", "not plain"},
        {"a CR at the very end", "1\n2\r", "2|1.5|0.7071|0.47140452079103173"},
    };
    // clang-format on
}

class EveryNativePathGivesTheSameFieldsTest
    : public ::testing::TestWithParam<EveryNativePathGivesTheSameFieldsRow> {};

TEST_P(EveryNativePathGivesTheSameFieldsTest, everyNativePathGivesTheSameFields) {
    const std::string& input = GetParam().input;
    const std::string& fields = GetParam().fields;
    ASSERT_EQ(ReaderResult(input, std::size_t{1} << 20, std::size_t{64} << 20, 1 << 16), fields);
    for (const std::size_t piece : {1, 3, 4096}) {
        ASSERT_EQ(ReaderResult(input, piece, 0, 3), fields) << piece;
        ASSERT_EQ(ReaderResult(input, piece, 64, 7), fields) << piece;
        for (const unsigned threads : {2u, 3u})
            ASSERT_EQ(ReaderResult(input, piece, 64, 7, threads), fields)
                << piece << " " << threads;
    }
    for (const unsigned threads : {1u, 2u, 3u, 4u}) {
        for (const std::size_t block : {1, 2, 5, 64, 1 << 20}) {
            for (const std::size_t kept : {0, 10, 1 << 20}) {
                ASSERT_EQ(TwoPassResult(input, threads, block, kept), fields)
                    << threads << " threads, " << block << "-byte blocks, " << kept << " kept";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NativeRoad, EveryNativePathGivesTheSameFieldsTest,
                         ::testing::ValuesIn(EveryNativePathGivesTheSameFieldsRows()),
                         quorvel::testing::RowName());
