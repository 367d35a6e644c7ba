// The shared text routines: SplitText, CountPieces, IsCharacterStart, IntToText, ReplaceText,
// ReplaceInPlace and BatchReplace, on GBK byte strings.
//
// GBK characters are written as escapes: "\xD6\xD0" is 中, "\xCE\xC4" is 文, "\xA3\xAC" is
// the full-width comma. "\x81\x7C" and "\x81\x41" are GBK characters whose second byte has
// the value of an ASCII character ('|' and 'A'); the routines must step over such a pair
// as one character.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/batch_replace.h"
#include "core/text/text.h"
#include "plain_text.h"
#include "tables.h"

using quorvel::text::BatchReplace;
using quorvel::text::CountPieces;
using quorvel::text::CountPiecesOfLines;
using quorvel::text::IntToText;
using quorvel::text::IsCharacterStart;
using quorvel::text::ReplaceInPlace;
using quorvel::text::ReplaceText;
using quorvel::text::SplitText;

namespace plain = quorvel::testing::plain;
using OptionalInt = std::optional<int>;
using OptionalBool = std::optional<bool>;
using Strings = std::vector<std::string>;

namespace {

// Empty optionals, the value of an argument that is not given. They differ from 0 and false in the
// BatchReplace rows.
const OptionalInt kNoInt;
const OptionalBool kNoBool;

// A text's bytes as escapes where they are not printable ASCII, for a message.
std::string Escaped(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        // Five bytes hold "\x", two hex digits and the terminating NUL; 0xD6 becomes "\xd6".
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        // Bytes 0x20 to 0x7E stay as they are, a backslash included. Every other byte is written
        // as an escape.
        out += (c >= 0x20 && c < 0x7F) ? std::string(1, static_cast<char>(c)) : escape;
    }
    return out;
}

}  // namespace

struct SplitTextRow {
    std::string row;
    std::string text;
    std::string delimiter;
    Strings pieces;
};

// Empty text gives no pieces, and an empty delimiter gives the whole text. A trailing delimiter
// adds no empty piece, but a leading one gives an empty first piece. Matches do not overlap. A
// match starts only where a character starts, so a lead byte such as 0x81 or 0xD6 takes the byte
// after it, even a CR or '|'. 0x80 and 0xFF stand as single bytes.
std::vector<SplitTextRow> SplitTextRows() {
    // clang-format off
    return {
        {"empty text gives no pieces", "", "|", Strings{}},
        {"empty text and empty delimiter", "", "", Strings{}},
        {"empty delimiter gives the whole text", "a\r\nb", "", Strings{"a\r\nb"}},
        {"delimiter absent gives the whole text", "abc", "|", Strings{"abc"}},
        {"script answer in four fields", "3|4|1|0.25", "|", Strings{"3", "4", "1", "0.25"}},
        {"empty answer fields are pieces", "||x|", "|", Strings{"", "", "x"}},
        {"three lines", "3\r\n4\r\n5", "\r\n", Strings{"3", "4", "5"}},
        {"empty line in the middle", "a\r\n\r\nb", "\r\n", Strings{"a", "", "b"}},
        {"trailing line break gives no empty last piece", "a\r\nb\r\n", "\r\n", Strings{"a", "b"}},
        {"one bare line break", "\r\n", "\r\n", Strings{""}},
        {"two bare line breaks", "\r\n\r\n", "\r\n", Strings{"", ""}},
        {"leading line break gives an empty first piece", "\r\na", "\r\n", Strings{"", "a"}},
        {"lone CR and lone LF are not line breaks", "a\rb\nc", "\r\n", Strings{"a\rb\nc"}},
        {"LF CR is not a line break", "a\n\rb", "\r\n", Strings{"a\n\rb"}},
        {"CR just before a line break stays in the piece", "a\r\r\nb", "\r\n", Strings{"a\r", "b"}},
        {"text shorter than the delimiter", "\r", "\r\n", Strings{"\r"}},
        {"matches do not overlap", "aaa", "aa", Strings{"", "a"}},
        {"comparison is exact, case included", "aXb", "x", Strings{"aXb"}},
        {"Chinese lines", "\xD6\xD0\r\n\xCE\xC4", "\r\n", Strings{"\xD6\xD0", "\xCE\xC4"}},
        {"second byte of a double-byte character is not a delimiter", "x\x81|y|z", "|", Strings{"x\x81|y", "z"}},
        {"double-byte delimiter", (std::string("3\xA3\xAC") + "4"), "\xA3\xAC", Strings{"3", "4"}},
        {"double-byte delimiter across two characters does not match", "\xD6\xD0\xD0\xC4", "\xD0\xD0", Strings{"\xD6\xD0\xD0\xC4"}},
        {"lone lead byte at the end stays in the last piece", "a|b\xD6", "|", Strings{"a", "b\xD6"}},
        {"lone lead byte alone after the last delimiter", "a|\xD6", "|", Strings{"a", "\xD6"}},
        {"lead byte takes the CR of a line break as its second byte", "a\x81\r\nb", "\r\n", Strings{"a\x81\r\nb"}},
        {"euro sign, the one byte 0x80, ends its line", "3\x80\r\n4\r\n5", "\r\n", Strings{"3\x80", "4", "5"}},
        {"0xFF is a byte of its own", "3\xFF|4", "|", Strings{"3\xFF", "4"}},
        {"long lines", "12345678901\r\n2.5\r\n12345678901234567", "\r\n", Strings{"12345678901", "2.5", "12345678901234567"}},
        {"second byte after a long ASCII run", "abcdefghij\x81|k|l", "|", Strings{"abcdefghij\x81|k", "l"}},
    };
    // clang-format on
}

class SplitTextTest : public ::testing::TestWithParam<SplitTextRow> {};

TEST_P(SplitTextTest, splitText) {
    const std::string& text = GetParam().text;
    const std::string& delimiter = GetParam().delimiter;
    const Strings& pieces = GetParam().pieces;

    Strings actual;
    // Each piece is copied into a Strings, so the comparison is by value.
    for (const auto& piece : SplitText(text, delimiter)) actual.push_back(piece);
    ASSERT_EQ(actual, pieces);
}

INSTANTIATE_TEST_SUITE_P(TextTest, SplitTextTest, ::testing::ValuesIn(SplitTextRows()),
                         quorvel::testing::RowName());

// The count walks the text by the same rule as the split: every row of the split's table,
// a lead byte that takes the CR of a line break included, must give as many.
class CountPiecesTest : public ::testing::TestWithParam<SplitTextRow> {};

TEST_P(CountPiecesTest, countPieces) {
    const std::string& text = GetParam().text;
    const std::string& delimiter = GetParam().delimiter;
    const Strings& pieces = GetParam().pieces;

    ASSERT_EQ(CountPieces(text, delimiter), pieces.size());
    ASSERT_EQ(CountPieces(text, delimiter), SplitText(text, delimiter).size());
}

INSTANTIATE_TEST_SUITE_P(TextTest, CountPiecesTest, ::testing::ValuesIn(SplitTextRows()),
                         quorvel::testing::RowName());

// The count from an editor's line index: the text's lines (at CR LF; a text always has one,
// the last may be empty) and the length of the last give what CountPieces gives at CR LF.
struct CountPiecesOfLinesRow {
    std::string row;
    std::string text;
    int pieces;  // SplitText's, as the count label counts
};

// The count is lines minus one when the last line is empty, and lines otherwise. "12\r\n" has 2
// lines with an empty last line, so it gives 1. "" has 1 line with an empty last line, so it gives
// 0.
std::vector<CountPiecesOfLinesRow> CountPiecesOfLinesRows() {
    // clang-format off
    return {
        {"empty text", "", 0},
        {"one line", "12", 1},
        {"two lines", "12\r\n13", 2},
        {"empty line between", "12\r\n\r\n13", 3},
        {"final line break adds nothing", "12\r\n", 1},
        {"two final line breaks", "12\r\n\r\n", 2},
        {"one bare line break", "\r\n", 1},
        {"two bare line breaks", "\r\n\r\n", 2},
        {"spaces only", "   ", 1},
        {"double-byte last line", "1\r\n\xD6\xD0", 2},
        {"ASCII-valued second byte at the end", "1\r\n\x81|", 2},
    };
    // clang-format on
}

class CountPiecesOfLinesTest : public ::testing::TestWithParam<CountPiecesOfLinesRow> {};

TEST_P(CountPiecesOfLinesTest, countPiecesOfLines) {
    const std::string& text = GetParam().text;
    const int& pieces = GetParam().pieces;

    // The line index as an editor keeps it: a line more than there are line breaks.
    const std::string_view bytes = text;
    // Starts at 1 because a text with no CR LF is still one line.
    size_t lines = 1;
    // Searching again from at + 2 steps past the whole CR LF, so "\r\n\r\n" finds 2 breaks and
    // gives 3 lines.
    for (size_t at = bytes.find("\r\n"); at != std::string_view::npos;
         at = bytes.find("\r\n", at + 2)) {
        ++lines;
    }
    const size_t lastBreak = bytes.rfind("\r\n");
    // The bytes after the last CR LF, or the whole text when there is none. "1\r\n\x81|" gives 2.
    const size_t lastLineBytes =
        lastBreak == std::string_view::npos ? bytes.size() : bytes.size() - lastBreak - 2;
    ASSERT_EQ(CountPiecesOfLines(lines, lastLineBytes), static_cast<size_t>(pieces));
    // The editor-based count must agree with CountPieces at CR LF as well as with the table.
    ASSERT_EQ(CountPiecesOfLines(lines, lastLineBytes), CountPieces(bytes, "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(TextTest, CountPiecesOfLinesTest,
                         ::testing::ValuesIn(CountPiecesOfLinesRows()),
                         quorvel::testing::RowName());

struct IsCharacterStartRow {
    std::string row;
    std::string text;
    int position;
    bool start;
};

// A position equal to the text's size counts as a start only when the text ends on a whole
// character, so "a\xD6" at 2 is false. A lone lead byte takes a following CR as its second byte,
// so that CR is no start.
std::vector<IsCharacterStartRow> IsCharacterStartRows() {
    // clang-format off
    return {
        {"start of an empty text", "", 0, true},
        {"ASCII byte", "ab", 1, true},
        {"lead byte", "a\xD6\xD0", 1, true},
        {"second byte", "a\xD6\xD0", 2, false},
        {"after a double-byte character", (std::string("\xD6\xD0") + "a"), 2, true},
        {"ASCII-valued second byte", "a\x81|", 2, false},
        {"second character of a run", "\xD6\xD0\xCE\xC4", 2, true},
        {"second byte of the second character", "\xD6\xD0\xCE\xC4", 3, false},
        {"after an ASCII-valued second byte", "\x81\x41\xD6\xD0", 2, true},
        {"line break after a character", "\xD6\xD0\r\n", 2, true},
        {"CR taken by a lone lead byte", "\xD6\r\n", 1, false},
        {"end of text after a lone lead byte", "a\xD6", 2, false},
        {"end of text after a whole character", "\xD6\xD0", 2, true},
        {"line break after the euro sign", "3\x80\r\n", 2, true},
        {"lead byte after the euro sign", "\x80\xD6\xD0", 1, true},
        {"second byte after the euro sign", "\x80\xD6\xD0", 2, false},
        {"line break after 0xFF", "\xFF\r\n", 1, true},
    };
    // clang-format on
}

class IsCharacterStartTest : public ::testing::TestWithParam<IsCharacterStartRow> {};

TEST_P(IsCharacterStartTest, isCharacterStart) {
    const std::string& text = GetParam().text;
    const int& position = GetParam().position;
    const bool& start = GetParam().start;

    ASSERT_EQ(IsCharacterStart(text, static_cast<size_t>(position)), start);
}

INSTANTIATE_TEST_SUITE_P(TextTest, IsCharacterStartTest,
                         ::testing::ValuesIn(IsCharacterStartRows()), quorvel::testing::RowName());

struct IntToTextRow {
    std::string row;
    long long value;
    std::string text;
};

// Plain decimal with a leading minus and no digit grouping. LLONG_MIN is included because its
// magnitude does not fit in a long long.
std::vector<IntToTextRow> IntToTextRows() {
    // clang-format off
    return {
        {"zero", 0LL, "0"},
        {"one digit", 7LL, "7"},
        {"negative", -1LL, "-1"},
        {"no grouping", 1000000LL, "1000000"},
        {"largest int", static_cast<long long>(INT_MAX), "2147483647"},
        {"smallest long long", static_cast<long long>(LLONG_MIN), "-9223372036854775808"},
    };
    // clang-format on
}

class IntToTextTest : public ::testing::TestWithParam<IntToTextRow> {};

TEST_P(IntToTextTest, intToText) {
    const long long& value = GetParam().value;
    const std::string& text = GetParam().text;

    ASSERT_EQ(IntToText(value), text);
}

INSTANTIATE_TEST_SUITE_P(TextTest, IntToTextTest, ::testing::ValuesIn(IntToTextRows()),
                         quorvel::testing::RowName());

struct ReplaceTextRow {
    std::string row;
    std::string text;
    std::string find;
    std::string replacement;
    int start;
    OptionalInt count;
    bool caseSensitive;
    std::string expected;
};

// Starting at 3 on "a,b,c" scans from "b,c", so only the second comma changes. Starting at 5 lands
// on 'c' and matches nothing. Without caseSensitive, only the ASCII letters A to Z and a to z
// fold; bytes 0x80 and above never do.
std::vector<ReplaceTextRow> ReplaceTextRows() {
    const std::string abc("a,b,c");
    // Case: without caseSensitive only ASCII letters fold, byte by byte.
    const std::string cases("AB Ab aB ab");

    // clang-format off
    return {
        {"every match", abc, ",", ";", 1, kNoInt, false, "a;b;c"},
        {"line breaks to commas", "3\r\n4\r\n5", "\r\n", ",", 1, kNoInt, false, "3,4,5"},
        {"empty replacement deletes", abc, ",", "", 1, kNoInt, false, "abc"},
        {"matches do not overlap", "aaaa", "aa", "a", 1, kNoInt, false, "aa"},
        {"odd run leaves the last byte", "aaaaa", "aa", "b", 1, kNoInt, false, "bba"},
        {"replacement is not scanned again", "aXa", "a", "aa", 1, kNoInt, false, "aaXaa"},
        {"matches past a run of eight ASCII bytes", "abcdefgh,ijklmnopq,r", ",", ";", 1, kNoInt, false, "abcdefgh;ijklmnopq;r"},
        {"find text cut off by the end of a long text", "abcdefghijklmnopq\r", "\r\n", ",", 1, kNoInt, false, "abcdefghijklmnopq\r"},
        {"find longer than text", "ab", "abc", "x", 1, kNoInt, false, "ab"},
        // Start position: 1-based; the bytes before it are copied unchanged.
        // Start position, passed to every pass.
        {"start 3", abc, ",", ";", 3, kNoInt, false, "a,b;c"},
        {"start on the match", abc, ",", ";", 4, kNoInt, false, "a,b;c"},
        {"start on the last byte", abc, ",", ";", 5, kNoInt, false, abc},
        {"start just past the end", abc, ",", ";", 6, kNoInt, false, abc},
        {"start far past the end", abc, ",", ";", 1000, kNoInt, false, abc},
        {"start 0 acts as 1", abc, ",", ";", 0, kNoInt, false, "a;b;c"},
        {"negative start acts as 1", abc, ",", ";", -7, kNoInt, false, "a;b;c"},
        {"smallest int start acts as 1", abc, ",", ";", INT_MIN, kNoInt, false, "a;b;c"},
        // Count: positive limits, 0 replaces nothing, negative or missing has no limit.
        {"count 1", abc, ",", ";", 1, OptionalInt(1), false, "a;b,c"},
        {"count equal to the matches", abc, ",", ";", 1, OptionalInt(2), false, "a;b;c"},
        {"count above the matches", abc, ",", ";", 1, OptionalInt(9), false, "a;b;c"},
        {"count 0", abc, ",", ";", 1, OptionalInt(0), false, abc},
        {"count -5", abc, ",", ";", 1, OptionalInt(-5), false, "a;b;c"},
        {"count counted from the start position", "a,b,c,d", ",", ";", 3, OptionalInt(1), false, "a,b;c,d"},
        // Unchanged copies.
        {"empty text", "", ",", ";", 1, kNoInt, false, ""},
        {"empty find", abc, "", ";", 1, kNoInt, false, abc},
        {"no match", abc, "x", ";", 1, kNoInt, false, abc},
        {"ignoring case matches every spelling", cases, "ab", "x", 1, kNoInt, false, "x x x x"},
        {"ignoring case with a capital find text", cases, "AB", "x", 1, kNoInt, false, "x x x x"},
        {"case-sensitive matches the exact spelling only", cases, "ab", "x", 1, kNoInt, true, "AB Ab aB x"},
        {"capital spelling past a run of eight ASCII bytes", "xxxxxxxxxxxxxxAB", "ab", "#", 1, kNoInt, false, "xxxxxxxxxxxxxx#"},
        {"replacement keeps its own case", "Ab", "ab", "Cd", 1, kNoInt, false, "Cd"},
        {"brackets are not letters", "[{", "{", "x", 1, kNoInt, false, "[x"},
        {"at sign and backquote are not letters", "@`", "`", "x", 1, kNoInt, false, "@x"},
        {"ASCII-capital second byte folds without caseSensitive", (std::string("x\x81") + "Ay"), (std::string("\x81") + "a"), "#", 1, kNoInt, false, "x#y"},
        {"ASCII-capital second byte is exact with caseSensitive", (std::string("x\x81") + "Ay"), (std::string("\x81") + "a"), "#", 1, kNoInt, true, (std::string("x\x81") + "Ay")},
        {"high bytes never fold", "\xC1\xA1", "\xE1\xA1", "#", 1, kNoInt, false, "\xC1\xA1"},
        // Double-byte characters are stepped over whole.
        {"second byte of a character is not a match start", "x\x81|y|", "|", ";", 1, kNoInt, false, "x\x81|y;"},
        {"ASCII-letter second byte is not a match start, any case", (std::string("\x81") + "A"), "a", "#", 1, kNoInt, false, (std::string("\x81") + "A")},
        {"second byte after a long ASCII run", "abcdefghij\x81|k|", "|", ";", 1, kNoInt, false, "abcdefghij\x81|k;"},
        {"double-byte find", (std::string("3\xA3\xAC") + "4"), "\xA3\xAC", ",", 1, kNoInt, false, "3,4"},
        {"double-byte find across two characters does not match", "\xD6\xD0\xD0\xC4", "\xD0\xD0", "#", 1, kNoInt, false, "\xD6\xD0\xD0\xC4"},
        {"Chinese around the matches", "\xD6\xD0\r\n\xCE\xC4", "\r\n", ",", 1, kNoInt, false, "\xD6\xD0,\xCE\xC4"},
        // A lone byte of 0x80 or more at the end is kept, matched or not.
        {"lone high byte at the end after a match", "a,b\xD6", ",", ";", 1, kNoInt, false, "a;b\xD6"},
        {"lone high byte at the end, no match", "ab\xB0", ",", ";", 1, kNoInt, false, "ab\xB0"},
        {"lone high byte as the whole text", "\xB0", ",", ";", 1, kNoInt, false, "\xB0"},
        {"lone high byte after a character", "\xD6\xD0\xB0", "x", ";", 1, kNoInt, false, "\xD6\xD0\xB0"},
    };
    // clang-format on
}

class ReplaceTextTest : public ::testing::TestWithParam<ReplaceTextRow> {};

TEST_P(ReplaceTextTest, replaceText) {
    const std::string& text = GetParam().text;
    const std::string& find = GetParam().find;
    const std::string& replacement = GetParam().replacement;
    const int& start = GetParam().start;
    const OptionalInt& count = GetParam().count;
    const bool& caseSensitive = GetParam().caseSensitive;
    const std::string& expected = GetParam().expected;

    // The copying form and the in-place form must give the same result for every row.
    ASSERT_EQ(ReplaceText(text, find, replacement, start, count, caseSensitive), expected);

    // The same pass inside the text's own buffer, which moves every piece towards the front.
    std::string own = text;
    ReplaceInPlace(own, find, replacement, start, count, caseSensitive);
    ASSERT_EQ(own, expected);
}

INSTANTIATE_TEST_SUITE_P(TextTest, ReplaceTextTest, ::testing::ValuesIn(ReplaceTextRows()),
                         quorvel::testing::RowName());

struct BatchReplaceRow {
    std::string row;
    std::string text;
    OptionalInt replaceCount;
    OptionalInt startPosition;
    OptionalBool caseSensitive;
    Strings pairs;
    std::string expected;
};

// Each pass starts from the same position and counts its limit afresh. A later pair sees what
// earlier pairs inserted, so in "a to b, then b to c" the single a ends as c.
std::vector<BatchReplaceRow> BatchReplaceRows() {
    // find1, replacement1, then the pairs given after it, alternating.
    const Strings crlfToComma{"\r\n", ","};
    const std::string cases("AB Ab aB ab");
    const Strings abToX{"ab", "x"};
    const std::string abc("a,b,c");
    const Strings commaToSemicolon{",", ";"};

    // clang-format off
    return {
        {"three lines", "3\r\n4\r\n5", kNoInt, kNoInt, kNoBool, crlfToComma, "3,4,5"},
        {"empty line", "a\r\n\r\nb", kNoInt, kNoInt, kNoBool, crlfToComma, "a,,b"},
        {"trailing line break", "a\r\nb\r\n", kNoInt, kNoInt, kNoBool, crlfToComma, "a,b,"},
        {"two bare line breaks", "\r\n\r\n", kNoInt, kNoInt, kNoBool, crlfToComma, ",,"},
        {"lone CR and lone LF stay", "1\r2\n3\r\n4", kNoInt, kNoInt, kNoBool, crlfToComma, "1\r2\n3,4"},
        {"Chinese lines", "\xD6\xD0\r\n\xCE\xC4", kNoInt, kNoInt, kNoBool, crlfToComma, "\xD6\xD0,\xCE\xC4"},
        {"lone high byte at the end is kept", "3\r\n4\xB0", kNoInt, kNoInt, kNoBool, crlfToComma, "3,4\xB0"},
        {"empty text", "", kNoInt, kNoInt, kNoBool, crlfToComma, ""},
        {"empty find", "a,b", kNoInt, kNoInt, kNoBool, Strings{"", ";"}, "a,b"},
        {"aaaa with aa to a", "aaaa", kNoInt, kNoInt, kNoBool, Strings{"aa", "a"}, "aa"},
        // Passes run in order, each on the result of the one before.
        {"a to b, then b to c", "a", kNoInt, kNoInt, kNoBool, Strings{"a", "b", "b", "c"}, "c"},
        {"b to c, then a to b", "ab", kNoInt, kNoInt, kNoBool, Strings{"b", "c", "a", "b"}, "bc"},
        {"all five pairs", "1", kNoInt, kNoInt, kNoBool, Strings{"1", "2", "2", "3", "3", "4", "4", "5", "5", "6"}, "6"},
        {"fifth pair alone after empty ones", "a,b", kNoInt, kNoInt, kNoBool, Strings{",", ";", "", "", "", "", "", "", ";", "-"}, "a-b"},
        {"later pair deletes what an earlier one put in", "a\r\nb", kNoInt, kNoInt, kNoBool, Strings{"\r\n", ",", ",", ""}, "ab"},
        // Case: ignored unless caseSensitive is given as true.
        {"caseSensitive missing", cases, kNoInt, kNoInt, kNoBool, abToX, "x x x x"},
        {"caseSensitive false", cases, kNoInt, kNoInt, OptionalBool(false), abToX, "x x x x"},
        {"caseSensitive true", cases, kNoInt, kNoInt, OptionalBool(true), abToX, "AB Ab aB x"},
        // Start position, passed to every pass.
        {"start 3", abc, kNoInt, OptionalInt(3), kNoBool, commaToSemicolon, "a,b;c"},
        {"start 6", abc, kNoInt, OptionalInt(6), kNoBool, commaToSemicolon, abc},
        {"start 7", abc, kNoInt, OptionalInt(7), kNoBool, commaToSemicolon, abc},
        {"start 0", abc, kNoInt, OptionalInt(0), kNoBool, commaToSemicolon, "a;b;c"},
        {"start -2", abc, kNoInt, OptionalInt(-2), kNoBool, commaToSemicolon, "a;b;c"},
        {"start missing", abc, kNoInt, kNoInt, kNoBool, commaToSemicolon, "a;b;c"},
        {"start applies to the second pass too", abc, kNoInt, OptionalInt(3), kNoBool, Strings{",", ";", "a", "x"}, "a,b;c"},
        {"second pass starts on the text the first made", abc, kNoInt, OptionalInt(3), kNoBool, Strings{",", ",,", ",", ";"}, "a,b;;c"},
        // Count: 0 given is not the same as missing; counted afresh in every pass.
        {"count 1", abc, OptionalInt(1), kNoInt, kNoBool, commaToSemicolon, "a;b,c"},
        {"count 0", abc, OptionalInt(0), kNoInt, kNoBool, commaToSemicolon, abc},
        {"count -5", abc, OptionalInt(-5), kNoInt, kNoBool, commaToSemicolon, "a;b;c"},
        {"count missing", abc, kNoInt, kNoInt, kNoBool, commaToSemicolon, "a;b;c"},
        {"count 0 holds for every pass", abc, OptionalInt(0), kNoInt, kNoBool, Strings{",", ";", "a", "x"}, abc},
        {"count 1 afresh in each pass", abc, OptionalInt(1), kNoInt, kNoBool, Strings{",", ";", ",", ":"}, "a;b:c"},
        {"count and start together", "a,b,c,d", OptionalInt(1), OptionalInt(3), kNoBool, commaToSemicolon, "a,b;c,d"},
    };
    // clang-format on
}

class BatchReplaceTest : public ::testing::TestWithParam<BatchReplaceRow> {};

TEST_P(BatchReplaceTest, batchReplace) {
    const std::string& text = GetParam().text;
    const OptionalInt& replaceCount = GetParam().replaceCount;
    const OptionalInt& startPosition = GetParam().startPosition;
    const OptionalBool& caseSensitive = GetParam().caseSensitive;
    const Strings& pairs = GetParam().pairs;
    const std::string& expected = GetParam().expected;

    // One to five pairs: an even number of strings between 2 and 10.
    ASSERT_TRUE(pairs.size() >= 2 && pairs.size() <= 10 && pairs.size() % 2 == 0);
    // Slots past the given pairs stay empty, which means the pair is absent. The first find and
    // replacement are dereferenced because BatchReplace takes them as plain views and the rest as
    // optionals.
    std::optional<std::string_view> given[10];
    // The views point into pairs, which outlives the BatchReplace call.
    for (size_t i = 0; i < pairs.size(); ++i) given[i] = pairs[i];
    const std::string result = BatchReplace(text, replaceCount, startPosition, caseSensitive,
                                            *given[0], *given[1], given[2], given[3], given[4],
                                            given[5], given[6], given[7], given[8], given[9]);
    ASSERT_EQ(result, expected);
}

INSTANTIATE_TEST_SUITE_P(TextTest, BatchReplaceTest, ::testing::ValuesIn(BatchReplaceRows()),
                         quorvel::testing::RowName());

// Over 20000 rounds, random texts are checked against the plain walks in plain_text.h for replace,
// in-place replace, split and count.
TEST(TextTest, scanAgreesWithPlainWalk) {
    // Letters of both cases, the line-break bytes, a comma and high bytes, in texts long
    // enough for the word-at-a-time skipping, with the find text drawn from the same bytes.
    static const char kAlphabet[] = {'a', 'A', 'b', 'B',    ',',    '\r',   '\n',
                                     'x', 'y', 'z', '\x81', '\xD6', '\xD0', '\xC1'};
    // The fixed seed draws the same texts on every run, so a failure repeats.
    std::mt19937 random(20240611);
    // Both bounds are inclusive: draw(0, 2) gives 0, 1 or 2.
    const auto draw = [&](int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(random);
    };
    const auto makeText = [&](int maxLength) {
        std::string text(static_cast<size_t>(draw(0, maxLength)), ' ');
        for (char& c : text) {
            // Mostly filler, so that runs of eight bytes without a candidate occur.
            c = draw(0, 2) == 0 ? kAlphabet[draw(0, sizeof kAlphabet - 1)] : 'x';
        }
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string text = makeText(40);
        std::string find = makeText(3);
        // An empty find only copies the text (see the "empty find" row), so it is swapped for ','
        // to exercise a real search.
        if (find.empty()) find = ",";
        const std::string replacement = makeText(2);
        // Ranges from -1 to size + 2, which covers starts that act as 1 and starts past the end.
        const int start = draw(-1, static_cast<int>(text.size()) + 2);
        const std::optional<int> count =
            draw(0, 3) == 0 ? std::nullopt : std::optional<int>(draw(-1, 3));
        const bool caseSensitive = draw(0, 1) == 1;
        // Lists every input with its bytes escaped, so a failing round can be rebuilt by hand.
        const std::string inputs = "text \"" + Escaped(text) + "\" find \"" + Escaped(find) +
                                   "\" replacement \"" + Escaped(replacement) + "\" start " +
                                   std::to_string(start) + " count " +
                                   (count ? std::to_string(*count) : "none") + " caseSensitive " +
                                   std::to_string(caseSensitive);

        const std::string replaced =
            ReplaceText(text, find, replacement, start, count, caseSensitive);
        const std::string expected =
            plain::Replace(text, find, replacement, start, count, caseSensitive);
        // Uses ASSERT_TRUE with == so that the message shows escaped bytes instead of raw ones.
        ASSERT_TRUE(replaced == expected) << inputs << ": got \"" << Escaped(replaced)
                                          << "\", expected \"" << Escaped(expected) << "\"";
        std::string inPlace = text;
        ReplaceInPlace(inPlace, find, replacement, start, count, caseSensitive);
        ASSERT_TRUE(inPlace == expected) << inputs << ": in place got \"" << Escaped(inPlace)
                                         << "\", expected \"" << Escaped(expected) << "\"";
        // Split and count use the same random find text, which checks the character-start rule
        // against the plain walk.
        ASSERT_TRUE(SplitText(text, find) == plain::Split(text, find)) << inputs;
        ASSERT_TRUE(CountPieces(text, find) == plain::Split(text, find).size()) << inputs;
    }
}
