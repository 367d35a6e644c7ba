// Quoting what a message repeats from outside (a line of input, a file name, an argument),
// so that the reader sees exactly what was there and the terminal receives no control
// character from it.
//
// The style is the one GNU coreutils uses for names: POSIX shell quoting that a shell reads
// back as the same bytes. Printable text stands between single quotes ('it'\''s' for a quote
// inside); control characters (C0, DEL and C1, and the bidirectional controls U+061C,
// U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069) and bytes that are not valid UTF-8
// are written as $'...' escapes between the quoted pieces: "\e[31mx" is ''$'\033''[31mx'.
// A long text is cut to a prefix of whole characters, and an ellipsis after the closing
// quote says so.
// Nothing here knows the messages themselves.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace quorvel::text {

// How much of a line a message shows: enough to find it, never megabytes.
inline constexpr std::size_t kQuotedLineCharacters = 60;

enum class Quoting {
    Always,      // '4abc': a quoted piece of input, even when it is plain
    WhenNeeded,  // numbers.txt as it is, 'my numbers.txt' and '' quoted
};

// `bytes` as a message shows it: at most `maxCharacters` characters of it (an escaped byte
// counts as one), quoted as `quoting` says. Valid UTF-8 characters other than control
// characters pass unchanged.
std::string QuoteForMessage(std::string_view bytes, Quoting quoting,
                            std::size_t maxCharacters = std::numeric_limits<std::size_t>::max());

// A line of input in a message: always quoted, at most kQuotedLineCharacters characters.
inline std::string QuoteLine(std::string_view bytes) {
    return QuoteForMessage(bytes, Quoting::Always, kQuotedLineCharacters);
}

// A file name or an argument in a message: whole, quoted only when a shell would need it
// (an empty name, a space, a quote, a control character).
inline std::string QuoteName(std::string_view bytes) {
    return QuoteForMessage(bytes, Quoting::WhenNeeded);
}

// How many bytes the character at the start of `bytes` takes: all of a valid UTF-8
// character's (a control character's too), 1 for a byte that starts none, 0 for no bytes.
std::size_t CharacterLength(std::string_view bytes);

// A whole message made safe for a terminal, the last guard before a line is written: every
// control character and every byte that is not valid UTF-8 becomes a backslash and three
// octal digits (\033); everything else is left as it is.
std::string EscapeControlCharacters(std::string_view message);

}  // namespace quorvel::text
