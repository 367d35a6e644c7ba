// The input box's soft breaks, with no Qt and no editor in sight: what a soft break is, the
// record of where they stand, and the mapping between the editor's places and the text's.
//
// QScintilla lays out a line whole to draw it or move in it, some two seconds a megabyte at
// every keystroke, so the box breaks a long line into rows of its width itself, with lone
// LFs: every line break of the box's own is CR LF, so an LF without a CR in front is never
// the user's. The soft breaks are no part of the text: reading, counting, offsets, copies and
// what a screen reader hears pass over them, and both sides of one are the same place.
//
// Three ways of counting meet here, each its own type so that they cannot be mixed:
//   EditorPosition  a byte of the editor's document, soft breaks included;
//   EditorOffset    a UTF-16 code unit of the editor's document, soft breaks included
//                   (what QScintilla's character index counts);
//   TextOffset      a UTF-16 code unit of the text, soft breaks left out (what Qt's strings
//                   and accessibility count).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::window::input_box {

// A count of one kind, ordered and shifted only by plain distances of its own kind.
template <typename Tag>
struct Place {
    long value = 0;

    constexpr Place operator+(long distance) const { return {value + distance}; }
    constexpr Place operator-(long distance) const { return {value - distance}; }
    constexpr long operator-(Place other) const { return value - other.value; }
    constexpr bool operator==(Place other) const { return value == other.value; }
    constexpr bool operator!=(Place other) const { return value != other.value; }
    constexpr bool operator<(Place other) const { return value < other.value; }
    constexpr bool operator<=(Place other) const { return value <= other.value; }
    constexpr bool operator>(Place other) const { return value > other.value; }
    constexpr bool operator>=(Place other) const { return value >= other.value; }
};

using EditorPosition = Place<struct EditorPositionTag>;
using EditorOffset = Place<struct EditorOffsetTag>;
using TextOffset = Place<struct TextOffsetTag>;

// The one rule: a soft break is an LF with no CR in front of it. `before` is the byte in
// front of `bytes` ('\0' at the start of the document).
bool IsSoftBreakAt(std::string_view bytes, std::size_t i, char before = '\0');
// The bytes without their soft breaks.
std::string WithoutSoftBreaks(std::string_view bytes, char before = '\0');
// What a copy of the bytes carries: no soft breaks, and LF line breaks, as every Linux
// program copies lines. One pass, whatever the size.
std::string CopiedText(std::string_view bytes, char before = '\0');

// Where the soft breaks of the editor's document stand, kept in step with its changes.
class SoftBreaks {
public:
    // The editor's bytes from one position to another, and its length.
    using ReadBytes = std::function<std::string_view(EditorPosition from, EditorPosition to)>;

    explicit SoftBreaks(ReadBytes read) : read_(std::move(read)) {}

    // The editor tells of an insertion before it is made, without its bytes: the soft breaks
    // it brings are looked for on the first look after it.
    void NoteInsertion(EditorPosition at, long length);
    void NoteRemoval(EditorPosition at, long length);
    void Clear();

    bool Any() const { return !Positions().empty(); }
    bool IsAt(EditorPosition position) const;
    long CountBefore(EditorPosition position) const;
    // Past the soft breaks right after, or right before, a position.
    EditorPosition After(EditorPosition position) const;
    EditorPosition Before(EditorPosition position) const;
    // The bytes from `from` to `to` without the soft breaks among them.
    std::string TextBetween(EditorPosition from, EditorPosition to) const;

    // The text's offset of an editor's place, given the editor's offset of it.
    TextOffset ToText(EditorPosition position, EditorOffset offset) const {
        return {offset.value - CountBefore(position)};
    }
    // The editor's offset of a text's offset; `offsetOf` gives the editor's offset of a
    // position. At a soft break, the offset after it is taken: the start of the next row.
    EditorOffset ToEditor(TextOffset offset,
                          const std::function<EditorOffset(EditorPosition)>& offsetOf) const;

    const std::vector<EditorPosition>& Positions() const;

private:
    ReadBytes read_;
    mutable std::vector<EditorPosition> breaks_;  // in order
    mutable long unscannedFrom_ = -1;             // an insertion not yet looked at
    mutable long unscannedLength_ = 0;
};

}  // namespace quorvel::window::input_box
