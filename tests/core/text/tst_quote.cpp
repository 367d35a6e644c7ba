// Quoting for messages: what a message repeats from outside reads back as the same bytes,
// is never longer than a short prefix, and carries no control character to the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/quote.h"
#include "tables.h"

using quorvel::text::EscapeControlCharacters;
using quorvel::text::QuoteLine;
using quorvel::text::QuoteName;

namespace {

// Concatenates text times times, giving empty text when times is 0 or less. The Chinese rows use
// it to build lines of multibyte characters.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

}  // namespace

struct QuotesALineRow {
    std::string row;
    std::string line;
    std::string quoted;
};

// QuoteLine wraps text in single quotes and writes each quote inside as '\''. Control bytes, bytes
// that are not valid UTF-8, and bidirectional controls leave the quotes as $'...' with one octal
// escape per byte, or with a name such as \t, \r, \n or \a. Neighbouring escaped bytes share one
// $'...', and a line that starts with an escape begins with an empty ''. Past 60 characters, "…"
// follows the closing quote.
std::vector<QuotesALineRow> QuotesALineRows() {
    // clang-format off
    return {
        {"plain", "4abc", "'4abc'"},
        {"empty", "", "''"},
        {"space kept", "1 2", "'1 2'"},
        {"single quote", "it's", "'it'\\''s'"},
        {"colour sequence", "\x1b[31mx", "''$'\\033''[31mx'"},
        {"title and colour sequences", "\x1b]0;PWNED\a\x1b[31mred", "''$'\\033'']0;PWNED'$'\\a\\033''[31mred'"},
        {"NUL at the end", std::string("3\0", 2), "'3'$'\\000'"},
        {"tab, CR and LF by name", "a\tb\r\n", "'a'$'\\t''b'$'\\r\\n'"},
        {"DEL", "\x7f", "''$'\\177'"},
        {"C1 control sequence introducer", "\xc2\x9b" "31m", "''$'\\302\\233''31m'"},
        {"byte that is not UTF-8", "1\xff", "'1'$'\\377'"},
        {"character cut short", "\xe5\x9b", "''$'\\345\\233'"},
        {"overlong slash", "\xc0\xaf", "''$'\\300\\257'"},
        {"surrogate", "\xed\xa0\x80", "''$'\\355\\240\\200'"},
        {"right-to-left override", "1\u202e2", "'1'$'\\342\\200\\256''2'"},
        {"left-to-right embedding", "\u202a", "''$'\\342\\200\\252'"},
        {"pop directional formatting", "\u202c", "''$'\\342\\200\\254'"},
        {"left-to-right isolate", "\u2066", "''$'\\342\\201\\246'"},
        {"pop directional isolate", "\u2069", "''$'\\342\\201\\251'"},
        {"left-to-right mark", "\u200e", "''$'\\342\\200\\216'"},
        {"right-to-left mark", "\u200f", "''$'\\342\\200\\217'"},
        {"Arabic letter mark", "\u061c", "''$'\\330\\234'"},
        {"neighbours of the controls pass", "\u200d\u2029\u202f\u2065\u206a\u061b", "'\u200d\u2029\u202f\u2065\u206a\u061b'"},
        {"Chinese passes", "四", "'四'"},
        {"no-break space passes", "1\xc2\xa0", "'1\xc2\xa0'"},
        {"sixty characters whole", std::string(60, 'a'), "'" + std::string(60, 'a') + "'"},
        {"long line cut with an ellipsis", std::string(200000, '7'), "'" + std::string(60, '7') + "'…"},
        {"long Chinese line cut at a character", Repeated("四", 100), "'" + Repeated("四", 60) + "'…"},
        {"escapes count as characters", std::string(59, '1') + "\x1b\x1b", "'" + std::string(59, '1') + "'$'\\033'…"},
    };
    // clang-format on
}

class QuotesALineTest : public ::testing::TestWithParam<QuotesALineRow> {};

TEST_P(QuotesALineTest, quotesALine) {
    const std::string& line = GetParam().line;
    const std::string& quoted = GetParam().quoted;
    ASSERT_EQ(QuoteLine(line), quoted);
}

INSTANTIATE_TEST_SUITE_P(QuoteTest, QuotesALineTest, ::testing::ValuesIn(QuotesALineRows()),
                         quorvel::testing::RowName());

struct QuotesANameRow {
    std::string row;
    std::string name;
    std::string quoted;
};

// QuoteName returns a name bare when nothing in it needs quoting, such as letters, '/', '.', '-'
// and Chinese. Empty text gives ''. A space or a shell character such as ';' causes quoting with
// the same escapes as QuoteLine. Names are never shortened, so 300 bytes stay whole.
std::vector<QuotesANameRow> QuotesANameRows() {
    // clang-format off
    return {
        {"plain path", "/tmp/numbers-1.txt", "/tmp/numbers-1.txt"},
        {"Chinese name", "数据.txt", "数据.txt"},
        {"empty name", "", "''"},
        {"space", "my numbers", "'my numbers'"},
        {"shell character", "a;b", "'a;b'"},
        {"colour sequence", "\x1b[31mx", "''$'\\033''[31mx'"},
        {"line break", "a\nb", "'a'$'\\n''b'"},
        {"right-to-left override", "txt.\u202eexe", "'txt.'$'\\342\\200\\256''exe'"},
        {"long name kept whole", std::string(300, 'n'), std::string(300, 'n')},
    };
    // clang-format on
}

class QuotesANameTest : public ::testing::TestWithParam<QuotesANameRow> {};

TEST_P(QuotesANameTest, quotesAName) {
    const std::string& name = GetParam().name;
    const std::string& quoted = GetParam().quoted;
    ASSERT_EQ(QuoteName(name), quoted);
}

INSTANTIATE_TEST_SUITE_P(QuoteTest, QuotesANameTest, ::testing::ValuesIn(QuotesANameRows()),
                         quorvel::testing::RowName());

struct EscapesAMessageRow {
    std::string row;
    std::string message;
    std::string escaped;
};

// EscapeControlCharacters adds no quotes and writes only octal escapes for the bytes that
// QuoteLine would escape. Here the bell becomes \007, not \a.
std::vector<EscapesAMessageRow> EscapesAMessageRows() {
    // clang-format off
    return {
        {"plain", "x: No such file or directory", "x: No such file or directory"},
        {"Chinese", "请输入要计算的数据", "请输入要计算的数据"},
        {"colour sequence", "\x1b[31mx: gone", "\\033[31mx: gone"},
        {"bell and invalid byte", "a\a\xff", "a\\007\\377"},
        {"C1 control", "\xc2\x9b", "\\302\\233"},
        {"right-to-left override", "a\u202eb", "a\\342\\200\\256b"},
        {"first strong isolate", "\u2068", "\\342\\201\\250"},
    };
    // clang-format on
}

class EscapesAMessageTest : public ::testing::TestWithParam<EscapesAMessageRow> {};

TEST_P(EscapesAMessageTest, escapesAMessage) {
    const std::string& message = GetParam().message;
    const std::string& escaped = GetParam().escaped;
    ASSERT_EQ(EscapeControlCharacters(message), escaped);
}

INSTANTIATE_TEST_SUITE_P(QuoteTest, EscapesAMessageTest, ::testing::ValuesIn(EscapesAMessageRows()),
                         quorvel::testing::RowName());

struct MeasuresACharacterRow {
    std::string row;
    std::string bytes;
    std::size_t length;
};

// CharacterLength gives the byte length of the first character and 0 for empty text. Malformed
// bytes, such as a lone continuation byte, a cut-short sequence or an overlong form, count as one
// byte, so a walk always moves forward.
std::vector<MeasuresACharacterRow> MeasuresACharacterRows() {
    // clang-format off
    return {
        {"nothing", "", 0},
        {"ASCII", "ab", 1},
        {"two bytes", "\xc3\xa9x", 2},
        {"Chinese", "四x", 3},
        {"four bytes", "\xf0\x9f\x98\x80", 4},
        {"C1 control whole", "\xc2\x9b", 2},
        {"bidirectional control whole", "\u202e", 3},
        {"lone continuation byte", "\x9b", 1},
        {"character cut short", "\xe5\x9b", 1},
        {"overlong", "\xc0\xaf", 1},
    };
    // clang-format on
}

class MeasuresACharacterTest : public ::testing::TestWithParam<MeasuresACharacterRow> {};

TEST_P(MeasuresACharacterTest, measuresACharacter) {
    const std::string& bytes = GetParam().bytes;
    const std::size_t& length = GetParam().length;
    ASSERT_EQ(quorvel::text::CharacterLength(bytes), length);
}

INSTANTIATE_TEST_SUITE_P(QuoteTest, MeasuresACharacterTest,
                         ::testing::ValuesIn(MeasuresACharacterRows()),
                         quorvel::testing::RowName());
