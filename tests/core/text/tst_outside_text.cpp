// Text from outside as the input box holds it: the same rule for UTF-8 (a file, standard
// input) and UTF-16 (a paste), so the window and the command line read one text alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/outside_text.h"
#include "tables.h"
#include "utf.h"

using namespace std::string_literals;
using quorvel::testing::Utf8FromUtf16;

using quorvel::text::InputTextFromUtf16;
using quorvel::text::InputTextFromUtf8;

struct InputTextRow {
    std::string row;
    std::u16string outside;
    std::u16string input;
};

std::vector<InputTextRow> InputTextRows() {
    // clang-format off
    return {
        {"empty", u"", u""},
        {"no line break", u"12.5", u"12.5"},
        {"LF lines", u"1\n2\n3\n", u"1\r\n2\r\n3\r\n"},
        {"CR LF lines stay", u"1\r\n2\r\n", u"1\r\n2\r\n"},
        {"lone CR lines", u"1\r2\r3\r", u"1\r\n2\r\n3\r\n"},
        {"mixed breaks, each one line", u"1\n2\r3\r\n4\n\r5", u"1\r\n2\r\n3\r\n4\r\n\r\n5"},
        {"empty lines kept", u"\n\n\r\r", u"\r\n\r\n\r\n\r\n"},
        {"CR at the very end", u"7\r", u"7\r\n"},
        {"line and paragraph separators", u"1\u20282\u20293", u"1\r\n2\r\n3"},
        {"byte-order mark at the start dropped", u"\uFEFF5\n6", u"5\r\n6"},
        {"byte-order mark elsewhere kept", u"5\n\uFEFF6", u"5\r\n\uFEFF6"},
        {"no-break space becomes a space", u"\u00A012\n3\u00A0", u" 12\r\n3 "},
        {"Chinese and the euro sign untouched", u"5€\n数据\n", u"5€\r\n数据\r\n"},
        // A NUL would end the text: it reads as '?', the character a text shows for one it
        // cannot hold, and every line after it stays.
        {"NUL inside a line", u"30\0 40\n50"s, u"30? 40\r\n50"},
        {"NUL lines and NULs at the end", u"\0\n1\r\0\0"s, u"?\r\n1\r\n??"},
        {"NUL before a byte-order mark keeps the mark", u"\0\uFEFF5"s, u"?\uFEFF5"},
        {"characters near the special ones untouched", u"\u00A1\u2027\u202A\u00C2", u"\u00A1\u2027\u202A\u00C2"},
    };
    // clang-format on
}

class InputTextTest : public ::testing::TestWithParam<InputTextRow> {};

TEST_P(InputTextTest, inputText) {
    const std::u16string& outside = GetParam().outside;
    const std::u16string& input = GetParam().input;

    const std::string utf8 = Utf8FromUtf16(outside);
    ASSERT_EQ(InputTextFromUtf8(utf8), Utf8FromUtf16(input));

    ASSERT_EQ(InputTextFromUtf16(outside), input);

    std::string lfLines = utf8;
    quorvel::text::ToLfLinesInPlace(lfLines);
    std::u16string lfInput;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input.compare(i, 2, u"\r\n") == 0) continue;  // the LF that follows stays
        lfInput += input[i];
    }
    ASSERT_EQ(lfLines, Utf8FromUtf16(lfInput));
}

INSTANTIATE_TEST_SUITE_P(OutsideTextTest, InputTextTest, ::testing::ValuesIn(InputTextRows()),
                         quorvel::testing::RowName());

TEST(OutsideTextTest, invalidUtf8PassesThrough) {
    // A file in another code page is not ours to mend: its bytes reach the code page as
    // they are, and only the line breaks change. A cut-off separator is no separator.
    const std::string bytes = "\xD6\xD0\n\xC2\n\xE2\x80";
    ASSERT_EQ(InputTextFromUtf8(bytes), std::string("\xD6\xD0\r\n\xC2\r\n\xE2\x80"));
}

struct LineBreaksOnlyRow {
    std::string row;
    std::u16string inside;
    std::u16string input;
};

std::vector<LineBreaksOnlyRow> LineBreaksOnlyRows() {
    // clang-format off
    return {
        {"every line break", u"1\n2\r3\r\n4\u20285\u20296", u"1\r\n2\r\n3\r\n4\r\n5\r\n6"},
        // Typed or set text may land anywhere in the box: a byte-order mark is no start of text
        // there, and a no-break space stays as typed (the program reads it as a space).
        {"byte-order mark and no-break space kept", u"\uFEFF1\u00A02\n", u"\uFEFF1\u00A02\r\n"},
    };
    // clang-format on
}

class LineBreaksOnlyTest : public ::testing::TestWithParam<LineBreaksOnlyRow> {};

TEST_P(LineBreaksOnlyTest, lineBreaksOnly) {
    const std::u16string& inside = GetParam().inside;
    const std::u16string& input = GetParam().input;
    ASSERT_EQ(quorvel::text::WithCrLfLineBreaks(Utf8FromUtf16(inside)), Utf8FromUtf16(input));
}

INSTANTIATE_TEST_SUITE_P(OutsideTextTest, LineBreaksOnlyTest,
                         ::testing::ValuesIn(LineBreaksOnlyRows()), quorvel::testing::RowName());
