// The input box's offsets in UTF-16 code units, as Qt's strings and accessibility count
// them, found through QScintilla's line index instead of counting the text in front: the
// caret, the selection, and the screen places of characters.
#include <QWidget>
#include <algorithm>

#include "desktop/platform/window/input_box.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

void InputBox::EnsureCharacterIndex() const {
    // QScintilla keeps where each line starts in UTF-16 once asked to, so that offsets are
    // found without counting the text in front of them. Asked for on the first use only.
    if (characterIndex_) return;
    Send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
    characterIndex_ = true;
}

long InputBox::PositionOf(int offset) const {
    const std::vector<long>& breaks = SoftBreaks();
    if (breaks.empty()) return PositionOfRaw(offset);
    // The k-th soft break (from 0) stands at the offset RawOffsetOf(it) - k of the text: an
    // offset at or past that lies behind it. At a soft break, the position after it is taken,
    // at the start of the next display line.
    std::size_t low = 0;
    std::size_t high = breaks.size();
    while (low < high) {
        const std::size_t k = low + (high - low) / 2;
        if (RawOffsetOf(breaks[k]) - static_cast<long>(k) <= offset) {
            low = k + 1;
        } else {
            high = k;
        }
    }
    return PositionOfRaw(long{offset} + static_cast<long>(low));
}

int InputBox::OffsetOf(long position) const {
    return static_cast<int>(RawOffsetOf(position) - SoftBreaksBefore(position));
}

long InputBox::PositionOfRaw(long rawOffset) const {
    EnsureCharacterIndex();
    const long clamped = std::clamp<long>(rawOffset, 0, RawOffsetOf(Send(SCI_GETLENGTH)));
    const long line = Send(SCI_LINEFROMINDEXPOSITION, clamped, SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = Send(SCI_POSITIONFROMLINE, line);
    const long lineOffset = Send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
    long position = Send(SCI_POSITIONRELATIVECODEUNITS, lineStart, clamped - lineOffset);
    if (clamped > lineOffset && position == 0) position = Send(SCI_GETLINEENDPOSITION, line);
    // Never between the CR and the LF of a line break: the box holds them as one.
    if (position > 0 && Send(SCI_GETCHARAT, position - 1) == '\r' &&
        Send(SCI_GETCHARAT, position) == '\n') {
        --position;
    }
    return position;
}

long InputBox::RawOffsetOf(long position) const {
    EnsureCharacterIndex();
    const long line = Send(SCI_LINEFROMPOSITION, position);
    const long lineStart = Send(SCI_POSITIONFROMLINE, line);
    return Send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16) +
           Send(SCI_COUNTCODEUNITS, lineStart, position);
}

int InputBox::CharacterCount() const { return OffsetOf(Send(SCI_GETLENGTH)); }

QString InputBox::TextRange(int from, int to) const {
    return detail::QStringFromUtf8(WithoutSoftBreaks(PositionOf(from), PositionOf(to)));
}

int InputBox::CaretOffset() const { return OffsetOf(Send(SCI_GETCURRENTPOS)); }

void InputBox::SetCaretOffset(int offset) { Send(SCI_GOTOPOS, PositionOf(offset)); }

bool InputBox::HasSelection() const { return Send(SCI_GETSELECTIONEMPTY) == 0; }

std::pair<int, int> InputBox::SelectionOffsets() const {
    return {OffsetOf(Send(SCI_GETSELECTIONSTART)), OffsetOf(Send(SCI_GETSELECTIONEND))};
}

void InputBox::Select(int from, int to) { Send(SCI_SETSEL, PositionOf(from), PositionOf(to)); }

void InputBox::SelectAll() { Send(SCI_SELECTALL); }

bool InputBox::SelectionShown() const { return !selectionHidden_; }

QRect InputBox::CharacterRect(int offset) const {
    const long position = PositionOf(offset);
    const long x = Send(SCI_POINTXFROMPOSITION, 0, position);
    const long y = Send(SCI_POINTYFROMPOSITION, 0, position);
    const long next = Send(SCI_POSITIONAFTER, position);
    const long width = next > position ? Send(SCI_POINTXFROMPOSITION, 0, next) - x : 0;
    const long height = Send(SCI_TEXTHEIGHT, Send(SCI_LINEFROMPOSITION, position));
    const QPoint topLeft =
        viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
    return {topLeft, QSize(static_cast<int>(std::max(width, 1L)), static_cast<int>(height))};
}

int InputBox::OffsetAt(const QPoint& screenPoint) const {
    const QPoint point = viewport()->mapFromGlobal(screenPoint);
    const long position = Send(SCI_POSITIONFROMPOINTCLOSE, point.x(), point.y());
    return position < 0 ? -1 : OffsetOf(position);
}

void InputBox::ScrollToRange(int from, int to) {
    Send(SCI_SCROLLRANGE, PositionOf(to), PositionOf(from));
}

}  // namespace quorvel::window
