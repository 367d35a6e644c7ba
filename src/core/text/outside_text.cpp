#include "core/text/outside_text.h"

#include <type_traits>

#include "core/ascii.h"

namespace quorvel::text {

namespace {

template <typename Unit>
bool IsAscii(Unit unit) {
    return static_cast<std::make_unsigned_t<Unit>>(unit) < 0x80;
}

// A character beyond CR and LF that the rule replaces, found at in[i]: how many units it
// takes (0 where there is none) and what it becomes.
struct Special {
    std::size_t length = 0;
    bool isLineBreak = false;  // otherwise a no-break space, which becomes a space
};

Special SpecialAt(std::u16string_view in, std::size_t i) {
    switch (in[i]) {
        case u'\u2028':
        case u'\u2029': return {1, true};
        case u'\u00A0': return {1, false};
        default: return {};
    }
}

Special SpecialAt(std::string_view in, std::size_t i) {
    // U+00A0 is C2 A0, U+2028 and U+2029 are E2 80 A8 and E2 80 A9. C2 and E2 only ever
    // start a character, so a match lies on a character boundary.
    if (in[i] == '\xC2' && i + 1 < in.size() && in[i + 1] == '\xA0') return {2, false};
    if (in[i] == '\xE2' && i + 2 < in.size() && in[i + 1] == '\x80' &&
        (in[i + 2] == '\xA8' || in[i + 2] == '\xA9'))
        return {3, true};
    return {};
}

// How many units the result needs at most: every LF and lone CR grows into two units, and
// so does a one-unit separator of UTF-16; nothing else grows. Counted first so that a
// million pasted lines are written once into memory of their size, not into a string that
// doubles its way there.
template <typename Unit>
std::size_t GrownSize(std::basic_string_view<Unit> in) {
    std::size_t grown = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Unit unit = in[i];
        if (unit == Unit('\n') ||
            (unit == Unit('\r') && (i + 1 == in.size() || in[i + 1] != Unit('\n')))) {
            ++grown;
        } else if (!IsAscii(unit)) {
            const Special special = SpecialAt(in, i);
            if (special.isLineBreak && special.length < 2) grown += 2 - special.length;
        }
    }
    return in.size() + grown;
}

constexpr std::u16string_view kUtf16ByteOrderMark = u"\uFEFF";

// The whole rule, or only its line breaks (the byte-order mark and the no-break space stay).
enum class Rule { Whole, LineBreaksOnly };

template <typename Unit>
std::basic_string<Unit> InputText(std::basic_string_view<Unit> in,
                                  std::basic_string_view<Unit> byteOrderMark, Rule rule) {
    if (rule == Rule::Whole && in.substr(0, byteOrderMark.size()) == byteOrderMark)
        in.remove_prefix(byteOrderMark.size());

    std::basic_string<Unit> out(GrownSize(in), Unit());
    Unit* o = out.data();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Unit unit = in[i];
        if (unit == Unit('\r') || unit == Unit('\n')) {
            *o++ = Unit('\r');
            *o++ = Unit('\n');
            if (unit == Unit('\r') && i + 1 < in.size() && in[i + 1] == Unit('\n')) ++i;
            continue;
        }
        if (unit == Unit('\0') && rule == Rule::Whole) {
            *o++ = Unit('?');
            continue;
        }
        // Every other special character starts with a unit of 0x80 or more.
        const Special special = IsAscii(unit) ? Special{} : SpecialAt(in, i);
        if (special.isLineBreak) {
            *o++ = Unit('\r');
            *o++ = Unit('\n');
            i += special.length - 1;
        } else if (special.length > 0 && rule == Rule::Whole) {
            *o++ = Unit(' ');
            i += special.length - 1;
        } else {
            *o++ = unit;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace

std::string InputTextFromUtf8(std::string_view utf8) {
    return InputText(utf8, kUtf8ByteOrderMark, Rule::Whole);
}

std::string WithCrLfLineBreaks(std::string_view utf8) {
    return InputText(utf8, kUtf8ByteOrderMark, Rule::LineBreaksOnly);
}

std::u16string InputTextFromUtf16(std::u16string_view utf16) {
    return InputText(utf16, kUtf16ByteOrderMark, Rule::Whole);
}

void ToLfLinesInPlace(std::string& utf8, PieceAt at) {
    if (at == PieceAt::Start &&
        std::string_view(utf8).substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        utf8.erase(0, kUtf8ByteOrderMark.size());
    const std::string_view in = utf8;
    // Text of ASCII lines ending in LF, the usual file, needs no change at all.
    const std::size_t first = ascii::FindByteOrNonAscii(in.data(), 0, in.size(), '\r', '\0');
    char* o = utf8.data() + first;
    for (std::size_t i = first; i < in.size(); ++i) {
        const char unit = in[i];
        if (unit == '\r') {
            *o++ = '\n';
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
            continue;
        }
        if (unit == '\0') {
            *o++ = '?';
            continue;
        }
        const Special special = IsAscii(unit) ? Special{} : SpecialAt(in, i);
        if (special.length == 0) {
            *o++ = unit;
        } else {
            *o++ = special.isLineBreak ? '\n' : ' ';
            i += special.length - 1;
        }
    }
    utf8.resize(static_cast<std::size_t>(o - utf8.data()));
}

}  // namespace quorvel::text
