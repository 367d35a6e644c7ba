// Conversions between GBK (code page 936) and UTF-16 or UTF-8.
//
// The expected GBK bytes are written as escapes. A few facts of glibc's CP936 table that
// the rows rely on: 0x80 is the euro sign, a single byte; A1A4 is U+00B7 and A1AA U+2014;
// the user-defined areas (AAA1-AFFE, F8A1-FEFE, A140-A7A0) and four-byte sequences are not
// part of it, and neither U+00A5 nor U+30FB can be encoded.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/platform/codepage/codepage.h"
#include "tables.h"
#include "utf.h"

using namespace quorvel::codepage;
using quorvel::testing::Utf8FromUtf16;

namespace {

template <class String>
String Repeated(const String& text, int times) {
    String repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

std::string AllAscii() {
    std::string all;
    for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
    return all;
}

std::u16string AllAsciiUnits() {
    std::u16string all;
    for (int c = 1; c < 0x80; ++c) all += static_cast<char16_t>(c);
    return all;
}

const std::u16string kReplacement(1, u'\uFFFD');
const std::u16string kEmoji = u"\U0001F600";  // a surrogate pair

}  // namespace

// Texts GBK can hold: the same in both directions, through UTF-16 and through UTF-8.
struct RoundTripRow {
    std::string row;
    std::u16string text;
    std::string gbk;
};

std::vector<RoundTripRow> RoundTripRows() {
    // clang-format off
    return {
        {"empty", u"", ""},
        {"ASCII only", u"3,4,5\r\n0.25|x", "3,4,5\r\n0.25|x"},
        {"every ASCII value", AllAsciiUnits(), AllAscii()},
        {"Chinese", u"中文", "\xD6\xD0\xCE\xC4"},
        {"counter caption", u"当前待计算数有：0 个", "\xB5\xB1\xC7\xB0\xB4\xFD\xBC\xC6\xCB\xE3\xCA\xFD\xD3\xD0\xA3\xBA" "0 \xB8\xF6"},
        {"message with ASCII comma and full-width exclamation mark", u"计算脚本加载失败,请重试！", "\xBC\xC6\xCB\xE3\xBD\xC5\xB1\xBE\xBC\xD3\xD4\xD8\xCA\xA7\xB0\xDC," "\xC7\xEB\xD6\xD8\xCA\xD4\xA3\xA1"},
        {"full-width punctuation", u"：，！（）", "\xA3\xBA\xA3\xAC\xA3\xA1\xA3\xA8\xA3\xA9"},
        {"ideographic space", u"\u3000", "\xA1\xA1"},
        {"middle dot and em dash", u"\u00B7\u2014", "\xA1\xA4\xA1\xAA"},
        {"Latin letter with accent", u"\u00E9", "\xA8\xA6"},
        {"mixed runs", u"a中b文c", (std::string("a\xD6\xD0") + "b\xCE\xC4" + "c")},
        {"line breaks between Chinese lines", u"中\r\n文\r\n", "\xD6\xD0\r\n\xCE\xC4\r\n"},
        {"ASCII-valued second byte", u"丂", "\x81\x40"},
        {"ASCII-valued second byte then ASCII", u"丂A1", (std::string("\x81\x40") + "A1")},
        {"euro sign", u"€", "\x80"},
        {"euro sign between digits", u"5€3", (std::string("5\x80") + "3")},
        {"euro sign before a character with an ASCII-valued second byte", u"€丂", "\x80\x81\x40"},
        {"euro sign before a character", u"€中", "\x80\xD6\xD0"},
        {"many euro signs", Repeated<std::u16string>(u"€", 300), std::string(300, '\x80')},
        {"long mixed text", Repeated<std::u16string>(u"计算12345678,€丂\r\n", 200), Repeated<std::string>("\xBC\xC6\xCB\xE3" "12345678,\x80\x81\x40\r\n", 200)},
    };
    // clang-format on
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripRow> {};

TEST_P(RoundTripTest, roundTrip) {
    const std::u16string& text = GetParam().text;
    const std::string& gbk = GetParam().gbk;

    ASSERT_EQ(GbkFromUtf16(text), gbk);
    ASSERT_EQ(Utf16FromGbk(gbk), text);
    ASSERT_EQ(GbkFromUtf8(Utf8FromUtf16(text)), gbk);
    ASSERT_EQ(Utf8FromGbk(gbk), Utf8FromUtf16(text));
}

INSTANTIATE_TEST_SUITE_P(CodepageTest, RoundTripTest, ::testing::ValuesIn(RoundTripRows()),
                         quorvel::testing::RowName());

// A character GBK cannot hold becomes exactly one '?'.
struct GbkFromUtf16Row {
    std::string row;
    std::u16string text;
    std::string gbk;
};

std::vector<GbkFromUtf16Row> GbkFromUtf16Rows() {
    // clang-format off
    return {
        {"emoji", kEmoji, "?"},
        {"emoji between characters", u"a中" + kEmoji + u"b", "a\xD6\xD0?b"},
        {"two emoji", kEmoji + kEmoji, "??"},
        {"emoji before a line break", kEmoji + u"\r\n", "?\r\n"},
        {"Hangul syllable", u"한", "?"},
        {"katakana middle dot", std::u16string(1, u'\u30FB'), "?"},
        {"yen sign", std::u16string(1, u'\u00A5'), "?"},
        {"private use character", std::u16string(1, u'\uE000'), "?"},
        {"replacement character", kReplacement, "?"},
        {"lone high surrogate before ASCII", std::u16string(1, u'\xD83D') + u"A", "?A"},
        {"lone high surrogate before a character", std::u16string(1, u'\xD83D') + u"中", "?\xD6\xD0"},
        {"lone high surrogate at the end", u"x" + std::u16string(1, u'\xD83D'), "x?"},
        {"lone low surrogate", std::u16string(1, u'\xDE00') + u"A", "?A"},
    };
    // clang-format on
}

class GbkFromUtf16Test : public ::testing::TestWithParam<GbkFromUtf16Row> {};

TEST_P(GbkFromUtf16Test, gbkFromUtf16) {
    const std::u16string& text = GetParam().text;
    const std::string& gbk = GetParam().gbk;

    ASSERT_EQ(GbkFromUtf16(text), gbk);
}

INSTANTIATE_TEST_SUITE_P(CodepageTest, GbkFromUtf16Test, ::testing::ValuesIn(GbkFromUtf16Rows()),
                         quorvel::testing::RowName());

// UTF-8 input, including bytes that are not UTF-8: each becomes '?' and the ASCII after it
// is kept.
struct GbkFromUtf8Row {
    std::string row;
    std::string utf8;
    std::string gbk;
};

std::vector<GbkFromUtf8Row> GbkFromUtf8Rows() {
    // clang-format off
    return {
        {"emoji", "\xF0\x9F\x98\x80", "?"},
        {"emoji between characters", (std::string("a\xE4\xB8\xAD\xF0\x9F\x98\x80") + "b"), "a\xD6\xD0?b"},
        {"Hangul syllable", "\xED\x95\x9C", "?"},
        {"byte 0xFF", (std::string("\xFF") + "A"), "?A"},
        {"stray continuation byte", (std::string("\x80") + "A"), "?A"},
        {"two-byte lead before ASCII", (std::string("\xC3") + "A"), "?A"},
        {"three-byte lead before a line break", "\xE4\r\n", "?\r\n"},
        {"lead byte at the end", "x\xE4", "x?"},
    };
    // clang-format on
}

class GbkFromUtf8Test : public ::testing::TestWithParam<GbkFromUtf8Row> {};

TEST_P(GbkFromUtf8Test, gbkFromUtf8) {
    const std::string& utf8 = GetParam().utf8;
    const std::string& gbk = GetParam().gbk;

    ASSERT_EQ(GbkFromUtf8(utf8), gbk);
}

INSTANTIATE_TEST_SUITE_P(CodepageTest, GbkFromUtf8Test, ::testing::ValuesIn(GbkFromUtf8Rows()),
                         quorvel::testing::RowName());

// Bytes that are not GBK become U+FFFD. A lead byte followed by an ASCII byte, which the
// table does not pair with it, is replaced alone and the ASCII byte is kept; a lead byte
// and a non-ASCII byte that make no character are one character position, one U+FFFD.
struct FromGbkRow {
    std::string row;
    std::string gbk;
    std::u16string text;
};

std::vector<FromGbkRow> FromGbkRows() {
    const std::u16string x = kReplacement;

    // clang-format off
    return {
        {"lone lead byte", "\x81", x},
        {"lone lead byte at the end", "A\xD6", u"A" + x},
        {"lone lead byte after a character", "\xD6\xD0\xD6", u"中" + x},
        {"lead byte before a digit", (std::string("\x81") + "1"), x + u"1"},
        {"lead byte before digits and a comma", (std::string("\x81") + "12,3"), x + u"12,3"},
        {"lead byte before a line break", "\xD6\r\n\xCE\xC4", x + u"\r\n" + u"文"},
        {"lead byte before DEL", "\xA1\x7F", x + u"\x7F"},
        {"byte 0xFF before ASCII", (std::string("\xFF") + "A"), x + u"A"},
        {"byte 0xFF before a character", "\xFF\xD6\xD0", x + u"中"},
        {"user-defined code before a character", "\xAA\xA1\xD6\xD0", x + u"中"},
        {"undefined code before a character", "\xA6\xD9\xD6\xD0", x + u"中"},
        {"undefined code with an ASCII-valued second byte", (std::string("\xA1\x40") + "A"), x + u"@A"},
        {"lead byte before byte 0xFF", (std::string("\x81\xFF") + "A"), x + u"A"},
        {"four-byte sequence", "\x81\x30\x81\x30", x + u"0" + x + u"0"},
        {"many invalid bytes", std::string(300, '\xFF'), std::u16string(300, u'\uFFFD')},
        {"invalid bytes among valid text", (std::string("1\xFF") + "2\xD6\xD0\x81" + "3\r\n\xAA\xA1" + "4"), u"1" + x + u"2" + u"中" + x + u"3\r\n" + x + u"4"},
    };
    // clang-format on
}

class FromGbkTest : public ::testing::TestWithParam<FromGbkRow> {};

TEST_P(FromGbkTest, fromGbk) {
    const std::string& gbk = GetParam().gbk;
    const std::u16string& text = GetParam().text;

    ASSERT_EQ(Utf16FromGbk(gbk), text);
    ASSERT_EQ(Utf8FromGbk(gbk), Utf8FromUtf16(text));
}

INSTANTIATE_TEST_SUITE_P(CodepageTest, FromGbkTest, ::testing::ValuesIn(FromGbkRows()),
                         quorvel::testing::RowName());

TEST(CodepageTest, converterIsCheckedByName) {
    ASSERT_TRUE(quorvel::codepage::ConverterAvailable());
    ASSERT_TRUE(!quorvel::codepage::ConverterAvailable("NO-SUCH-CODE-PAGE"));
}
