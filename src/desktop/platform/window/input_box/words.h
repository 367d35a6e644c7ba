// Where the input box's word and line commands go, found in the editor's bytes as if its
// soft breaks were not there, so that a line broken into rows behaves as the same line
// unbroken: Ctrl+Right, Ctrl+Backspace, a double click, Ctrl+K and the like.
//
// Words follow the editor's own rule: a character is a space, a line break, part of a word
// or punctuation, and a word command passes a run of one class and then the spaces after it.
#pragma once

#include <utility>

#include "desktop/platform/window/input_box/soft_breaks.h"

namespace quorvel::window::input_box {

enum class CharacterClass { Space, LineBreak, Word, Punctuation };

// The class of a character beyond ASCII (ASCII's are fixed): the box asks Qt for it.
using ClassOfCharacter = std::function<CharacterClass(char32_t)>;

class TextWalk {
public:
    TextWalk(const SoftBreaks& breaks, SoftBreaks::ReadBytes read, EditorPosition end,
             ClassOfCharacter classOf)
        : breaks_(breaks), read_(std::move(read)), end_(end), classOf_(std::move(classOf)) {}

    // Where Ctrl+Right and Ctrl+Left go from a position: the start of the next word, or of
    // this or the one before.
    EditorPosition NextWordStart(EditorPosition from) const;
    EditorPosition PreviousWordStart(EditorPosition from) const;
    // The run of characters of one class around a position, as a double click selects it.
    std::pair<EditorPosition, EditorPosition> WordAround(EditorPosition at) const;
    // The start and end of the line of the text a position is on (its line break left out),
    // and the start of the next line (the end of the text on the last).
    EditorPosition LineStart(EditorPosition at) const;
    EditorPosition LineEnd(EditorPosition at) const;
    EditorPosition NextLineStart(EditorPosition at) const;
    // One character on or back, a line break one character, the soft breaks passed over.
    EditorPosition NextCharacter(EditorPosition from) const;
    EditorPosition PreviousCharacter(EditorPosition from) const;

private:
    struct Character {
        char32_t code = 0;
        EditorPosition start;
        EditorPosition end;
    };
    // The character after a position, or before it, past soft breaks; none at the ends.
    bool After(EditorPosition at, Character& character) const;
    bool Before(EditorPosition at, Character& character) const;
    CharacterClass ClassOf(char32_t code) const;
    std::string_view Bytes(EditorPosition from, EditorPosition to) const;

    const SoftBreaks& breaks_;
    SoftBreaks::ReadBytes read_;
    EditorPosition end_;
    ClassOfCharacter classOf_;
};

}  // namespace quorvel::window::input_box
