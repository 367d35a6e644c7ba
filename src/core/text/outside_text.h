// Text from outside the program (a paste, a drop, a file, standard input) as the input box
// holds it, so that the window and the command line read the same text the same way.
//
// Every line break becomes CR LF, the box's only line break: LF (how Linux programs end
// lines), a lone CR, CR LF, and the Unicode line and paragraph separators U+2028 and
// U+2029. A byte-order mark at the very start is dropped, a no-break space (U+00A0)
// becomes a space, and a NUL becomes '?'. Nothing else changes: bytes that are not valid
// UTF-8 pass through.
//
// A NUL is a character the program's texts cannot hold (they end at the first one), and the
// input box's editor cuts a paste at it: '?' is what a text shows for a character it cannot
// hold, and the calculation reads it as it reads a NUL, as no part of a number and no space.
// Both are one unit in every encoding, so the rule never grows the text for it.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::text {

// The byte-order mark that the rule drops at the very start of a text, in UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string InputTextFromUtf8(std::string_view utf8);
std::u16string InputTextFromUtf16(std::u16string_view utf16);

// Only the line breaks of the rule, for text that comes from inside the desktop into the
// box (typed, composed by an input method, set through accessibility, written by the
// program) and may land anywhere in it: every line break becomes CR LF, nothing else changes.
std::string WithCrLfLineBreaks(std::string_view utf8);

// Where a piece of a text stands: at its start, where a byte-order mark is dropped, or
// further on (a later piece of a text read as it streams in), where it is a character.
enum class PieceAt { Start, AfterStart };

// The same rule with LF for the line break, applied where the text lies (no change makes
// the text longer): the command line's input is megabytes, read once and never copied for
// it. The result is InputTextFromUtf8(utf8) with every CR LF as LF. Pieces cut at
// whole characters, never between a CR and what follows it, give, one after another, what
// the whole text gives.
void ToLfLinesInPlace(std::string& utf8, PieceAt at = PieceAt::Start);

}  // namespace quorvel::text
