// The input box's places: the editor's byte positions, and the text's offsets in UTF-16 code
// units, as Qt's strings and accessibility count them, found through QScintilla's line index
// instead of counting the text in front. The soft breaks and what an input method is
// composing are in the editor's bytes and not in the text.
#include <QWidget>
#include <algorithm>

#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

using input_box::CharacterClass;
using input_box::EditorOffset;
using input_box::EditorPosition;
using input_box::TextOffset;

// Gives an empty view when the range is empty or reversed. Otherwise the view reads the editor's
// bytes where they are kept, through SCI_GETRANGEPOINTER, so it is for use before the next edit.
// The length is the byte distance, and it includes any soft breaks and composing text in the
// range.
std::string_view InputBox::Bytes(EditorPosition from, EditorPosition to) const {
    if (to <= from) return {};
    const auto* bytes = reinterpret_cast<const char*>(
        Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from.value), to - from));
    return {bytes, static_cast<std::size_t>(to - from)};
}

// These are byte positions in the editor's buffer, and they count soft breaks and composing text
// like any other bytes.
EditorPosition InputBox::Length() const { return {Send(SCI_GETLENGTH)}; }
EditorPosition InputBox::Caret() const { return {Send(SCI_GETCURRENTPOS)}; }
EditorPosition InputBox::Anchor() const { return {Send(SCI_GETANCHOR)}; }
EditorPosition InputBox::SelectionStart() const { return {Send(SCI_GETSELECTIONSTART)}; }
EditorPosition InputBox::SelectionEnd() const { return {Send(SCI_GETSELECTIONEND)}; }

// Rows are the editor's own lines. A soft break therefore starts a new row even though the text
// has no line break there.
long InputBox::RowOf(EditorPosition position) const {
    return Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position.value));
}
EditorPosition InputBox::RowStart(long row) const {
    return {Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(row))};
}
EditorPosition InputBox::RowEnd(long row) const {
    return {Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(row))};
}

// The flag is mutable, so const readers such as OffsetOf can ask for the index lazily.
void InputBox::EnsureCharacterIndex() const {
    // QScintilla keeps where each line starts in UTF-16 once asked to, so that offsets are
    // found without counting the text in front of them. Asked for on the first use only.
    if (characterIndex_) return;
    Send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
    characterIndex_ = true;
}

// The offset is the UTF-16 index of the row's start plus the code units from there to the
// position. For example, a row starting at index 10 with "数" (3 bytes, 1 unit) before the position
// gives 11.
EditorOffset InputBox::EditorOffsetOf(EditorPosition position) const {
    EnsureCharacterIndex();
    const long row = RowOf(position);
    const EditorPosition rowStart = RowStart(row);
    return {Send(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(row),
                 SC_LINECHARACTERINDEX_UTF16) +
            Send(SCI_COUNTCODEUNITS, static_cast<unsigned long>(rowStart.value), position.value)};
}

EditorPosition InputBox::PositionOfEditorOffset(EditorOffset offset) const {
    EnsureCharacterIndex();
    // Offsets past the end are clamped to the whole buffer's UTF-16 length. Negative offsets are
    // clamped to 0.
    const long clamped = std::clamp<long>(offset.value, 0, EditorOffsetOf(Length()).value);
    const long row = Send(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(clamped),
                          SC_LINECHARACTERINDEX_UTF16);
    const EditorPosition rowStart = RowStart(row);
    const long rowOffset = Send(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(row),
                                SC_LINECHARACTERINDEX_UTF16);
    long position = Send(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(rowStart.value),
                         clamped - rowOffset);
    // A result of 0 is only right when the step is 0. With a nonzero step it means the move ran
    // off the buffer, so the row's end is taken instead.
    if (clamped > rowOffset && position == 0) position = RowEnd(row).value;
    // Never between the CR and the LF of a line break: the box holds them as one.
    if (position > 0 && Send(SCI_GETCHARAT, static_cast<unsigned long>(position - 1)) == '\r' &&
        Send(SCI_GETCHARAT, static_cast<unsigned long>(position)) == '\n') {
        // For example, a landing at byte 8 where byte 7 is '\r' and byte 8 is '\n' moves back to
        // 7.
        --position;
    }
    return {position};
}

// preeditFrom_ below 0 means nothing is being composed. Otherwise the composed units in front of
// the position are subtracted. With 2 units composed at editor offset 5, the end of the
// composition maps to offset 5, and a place inside it maps to its start.
TextOffset InputBox::OffsetOf(EditorPosition position) const {
    if (preeditFrom_ >= 0 && position.value > preeditFrom_) {
        // Within or behind what is being composed: counted without it.
        const EditorPosition from{preeditFrom_};
        const EditorPosition to = std::min(position, from + preeditLength_);
        const long composed = EditorOffsetOf(to) - EditorOffsetOf(from);
        return {softBreaks_.ToText(position, EditorOffsetOf(position)).value - composed};
    }
    return softBreaks_.ToText(position, EditorOffsetOf(position));
}

// This inverts OffsetOf. A text offset never lands inside the composing text: offsets up to its
// start go in front of it, and later ones get the composed units added back and are kept at or
// past its end.
EditorPosition InputBox::PositionOf(TextOffset offset) const {
    if (preeditFrom_ < 0) {
        return PositionOfEditorOffset(softBreaks_.ToEditor(
            offset, [this](EditorPosition position) { return EditorOffsetOf(position); }));
    }
    // The text in front of what is being composed, then behind it.
    const EditorPosition from{preeditFrom_};
    const EditorPosition to = from + preeditLength_;
    // An offset equal to the composition's start goes in front of it, where the caret sits while
    // composing.
    if (offset <= OffsetOf(from)) {
        const EditorPosition position = PositionOfEditorOffset(
            softBreaks_.ToEditor(offset, [this](EditorPosition at) { return EditorOffsetOf(at); }));
        if (position <= from) return position;
        return from;
    }
    const long composed = EditorOffsetOf(to) - EditorOffsetOf(from);
    const EditorPosition position = PositionOfEditorOffset(
        softBreaks_.ToEditor(TextOffset{offset.value + composed},
                             [this](EditorPosition at) { return EditorOffsetOf(at); }));
    return std::max(position, to);
}

std::string InputBox::TextBetween(EditorPosition from, EditorPosition to) const {
    // The composing range is cut out by joining the text before it and the text after it. For a
    // range within the composition, neither part has bytes of the composition.
    if (preeditFrom_ < 0) return softBreaks_.TextBetween(from, to);
    const EditorPosition composedFrom{preeditFrom_};
    const EditorPosition composedTo = composedFrom + preeditLength_;
    std::string text = softBreaks_.TextBetween(from, std::min(to, composedFrom));
    text += softBreaks_.TextBetween(std::max(from, composedTo), to);
    return text;
}

// The walk reads bytes on demand through Bytes, so each move looks only at the text near the
// caret.
input_box::TextWalk InputBox::Walk() const {
    return input_box::TextWalk(
        softBreaks_, [this](EditorPosition from, EditorPosition to) { return Bytes(from, to); },
        Length(),
        [](char32_t code) {
            // As the editor classes characters beyond ASCII: by their Unicode category.
            switch (QChar::category(code)) {
                case QChar::Separator_Space: return CharacterClass::Space;
                case QChar::Separator_Line:
                case QChar::Separator_Paragraph: return CharacterClass::LineBreak;
                case QChar::Letter_Uppercase:
                case QChar::Letter_Lowercase:
                case QChar::Letter_Titlecase:
                case QChar::Letter_Modifier:
                case QChar::Letter_Other:
                case QChar::Number_DecimalDigit:
                case QChar::Number_Letter:
                case QChar::Number_Other:
                case QChar::Mark_NonSpacing:
                case QChar::Mark_SpacingCombining:
                case QChar::Mark_Enclosing: return CharacterClass::Word;
                // Every category not listed, symbols and control characters among them, is classed
                // as Punctuation.
                default: return CharacterClass::Punctuation;
            }
        });
}

// The count is in UTF-16 units, without soft breaks or composing text. It is the largest offset
// the other int methods take.
int InputBox::CharacterCount() const { return static_cast<int>(OffsetOf(Length()).value); }

QString InputBox::TextRange(int from, int to) const {
    return detail::QStringFromUtf8(
        TextBetween(PositionOf(TextOffset{from}), PositionOf(TextOffset{to})));
}

int InputBox::CaretOffset() const { return static_cast<int>(OffsetOf(Caret()).value); }

// Ending the run first keeps the next typing from joining the run before the move. SCI_GOTOPOS
// also drops any selection.
void InputBox::SetCaretOffset(int offset) {
    EndRun();
    Send(SCI_GOTOPOS, static_cast<unsigned long>(PositionOf(TextOffset{offset}).value));
}

// SCI_GETSELECTIONEMPTY gives 1 for an empty selection, so any other value means text is selected.
bool InputBox::HasSelection() const { return Send(SCI_GETSELECTIONEMPTY) == 0; }

// The pair is in text order, whichever end holds the caret.
std::pair<int, int> InputBox::SelectionOffsets() const {
    return {static_cast<int>(OffsetOf(SelectionStart()).value),
            static_cast<int>(OffsetOf(SelectionEnd()).value)};
}

// The anchor goes at from and the caret at to, so from greater than to selects backwards.
void InputBox::Select(int from, int to) {
    Select(PositionOf(TextOffset{from}), PositionOf(TextOffset{to}));
}

void InputBox::SelectAll() { Send(SCI_SELECTALL); }

bool InputBox::SelectionShown() const { return !selectionHidden_; }

// The width runs to the next character's x. At the text's end there is no next character, so the
// width is 0 and is then raised to 1 pixel, so the rectangle is never empty. The height is the
// height of that row.
QRect InputBox::CharacterRect(int offset) const {
    const EditorPosition position = PositionOf(TextOffset{offset});
    const auto at = static_cast<long>(position.value);
    const long x = Send(SCI_POINTXFROMPOSITION, 0, at);
    const long y = Send(SCI_POINTYFROMPOSITION, 0, at);
    const long next = Send(SCI_POSITIONAFTER, static_cast<unsigned long>(at));
    const long width = next > at ? Send(SCI_POINTXFROMPOSITION, 0, next) - x : 0;
    const long height = Send(SCI_TEXTHEIGHT, static_cast<unsigned long>(RowOf(position)));
    const QPoint topLeft =
        viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
    return {topLeft, QSize(static_cast<int>(std::max(width, 1L)), static_cast<int>(height))};
}

// SCI_POSITIONFROMPOINTCLOSE gives -1 for a point not near any text, and that is passed on as -1.
int InputBox::OffsetAt(const QPoint& screenPoint) const {
    const QPoint point = viewport()->mapFromGlobal(screenPoint);
    const long position =
        Send(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(point.x()), point.y());
    return position < 0 ? -1 : static_cast<int>(OffsetOf(EditorPosition{position}).value);
}

// from is passed as the primary end, the one kept in view when both ends cannot fit.
void InputBox::ScrollToRange(int from, int to) {
    Send(SCI_SCROLLRANGE, static_cast<unsigned long>(PositionOf(TextOffset{to}).value),
         PositionOf(TextOffset{from}).value);
}

}  // namespace quorvel::window
