// The walk over the input box's words and lines (words.h): its characters read a few bytes
// at a time on either side of a place, past the soft breaks.
#include "desktop/platform/window/input_box/words.h"

#include <algorithm>

namespace quorvel::window::input_box {

namespace {

constexpr char32_t kCrLf = 0x0D0A;  // a CR LF, which is one character to every command

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character that starts bytes[0]; its length in bytes. A byte that starts no UTF-8
// character is a character of its own.
char32_t Decode(std::string_view bytes, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (lead < 0x80 || length > bytes.size() || lead > 0xF4) {
        length = 1;
        return lead;
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if (!IsContinuationByte(next)) {
            length = 1;
            return lead;
        }
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

}  // namespace

std::string_view TextWalk::Bytes(EditorPosition from, EditorPosition to) const {
    from = std::max(from, EditorPosition{0});
    to = std::min(to, end_);
    return to > from ? read_(from, to) : std::string_view();
}

bool TextWalk::After(EditorPosition at, Character& character) const {
    at = breaks_.After(at);
    if (at >= end_) return false;
    const std::string_view bytes = Bytes(at, at + 4);
    std::size_t length = 1;
    character.code = Decode(bytes, length);
    if (bytes.substr(0, 2) == "\r\n") {
        character.code = kCrLf;
        length = 2;
    }
    character.start = at;
    character.end = at + static_cast<long>(length);
    return true;
}

bool TextWalk::Before(EditorPosition at, Character& character) const {
    at = breaks_.Before(at);
    if (at.value <= 0) return false;
    const std::string_view bytes = Bytes(at - 4, at);
    std::size_t start = bytes.size() - 1;
    while (start > 0 && bytes.size() - start < 4 &&
           IsContinuationByte(static_cast<unsigned char>(bytes[start]))) {
        --start;
    }
    std::size_t length = 1;
    character.code = Decode(bytes.substr(start), length);
    if (start + length != bytes.size()) {  // not a whole character: the last byte alone
        start = bytes.size() - 1;
        character.code = static_cast<unsigned char>(bytes[start]);
    }
    if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n") {
        character.code = kCrLf;
        start = bytes.size() - 2;
    }
    character.start = at - static_cast<long>(bytes.size() - start);
    character.end = at;
    return true;
}

CharacterClass TextWalk::ClassOf(char32_t code) const {
    if (code == kCrLf || code == '\r' || code == '\n') return CharacterClass::LineBreak;
    if (code < 0x20 || code == ' ') return CharacterClass::Space;
    if (code < 0x80) {
        const bool word = (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
                          (code >= 'A' && code <= 'Z') || code == '_';
        return word ? CharacterClass::Word : CharacterClass::Punctuation;
    }
    return classOf_(code);
}

EditorPosition TextWalk::NextWordStart(EditorPosition from) const {
    Character c;
    if (!After(from, c)) return breaks_.Before(std::min(from, end_));
    const CharacterClass start = ClassOf(c.code);
    EditorPosition at = from;
    while (After(at, c) && ClassOf(c.code) == start) at = c.end;
    while (After(at, c) && ClassOf(c.code) == CharacterClass::Space) at = c.end;
    return at;
}

EditorPosition TextWalk::PreviousWordStart(EditorPosition from) const {
    Character c;
    EditorPosition at = from;
    while (Before(at, c) && ClassOf(c.code) == CharacterClass::Space) at = c.start;
    if (!Before(at, c)) return breaks_.Before(at);
    const CharacterClass start = ClassOf(c.code);
    while (Before(at, c) && ClassOf(c.code) == start) at = c.start;
    return at;
}

std::pair<EditorPosition, EditorPosition> TextWalk::WordAround(EditorPosition at) const {
    Character c;
    // On the character after the position, or before it at the end of a line or the text.
    bool found = After(at, c) && ClassOf(c.code) != CharacterClass::LineBreak;
    if (!found) found = Before(at, c);
    if (!found) return {at, at};
    const CharacterClass word = ClassOf(c.code);
    EditorPosition from = c.start;
    EditorPosition to = c.end;
    while (Before(from, c) && ClassOf(c.code) == word) from = c.start;
    while (After(to, c) && ClassOf(c.code) == word) to = c.end;
    return {from, to};
}

EditorPosition TextWalk::LineStart(EditorPosition at) const {
    // Back to the LF of a CR LF, a chunk at a time: a broken line may be long.
    constexpr long kChunk = 64 * 1024;
    EditorPosition to = std::min(at, end_);
    while (to.value > 0) {
        const EditorPosition from = std::max(to - kChunk, EditorPosition{0});
        const std::string_view bytes = Bytes(from, to);
        for (std::size_t i = bytes.size(); i-- > 0;) {
            if (bytes[i] != '\n') continue;
            const EditorPosition lf = from + static_cast<long>(i);
            if (!breaks_.IsAt(lf)) return lf + 1;
        }
        to = from;
    }
    return {0};
}

EditorPosition TextWalk::LineEnd(EditorPosition at) const {
    constexpr long kChunk = 64 * 1024;
    for (EditorPosition from = std::min(at, end_); from < end_; from = from + kChunk) {
        const std::string_view bytes = Bytes(from, from + kChunk + 1);  // a CR's LF with it
        for (std::size_t i = 0; i < bytes.size() && i < static_cast<std::size_t>(kChunk); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                return from + static_cast<long>(i);
            }
        }
    }
    return end_;
}

EditorPosition TextWalk::NextLineStart(EditorPosition at) const {
    const EditorPosition end = LineEnd(at);
    return end < end_ ? end + 2 : end_;
}

EditorPosition TextWalk::NextCharacter(EditorPosition from) const {
    Character c;
    return After(from, c) ? c.end : breaks_.Before(std::min(from, end_));
}

EditorPosition TextWalk::PreviousCharacter(EditorPosition from) const {
    Character c;
    return Before(from, c) ? c.start : EditorPosition{0};
}

}  // namespace quorvel::window::input_box
