// The input box's one way in and its notifications. PutIn puts every edit's bytes in, with
// the soft breaks its lines need, in one step of undo; every change inside the outermost edit
// scope is announced once as TextEdited when the scope ends; insertions, removals and caret
// moves are told to a screen reader; the wrapping is checked over what changed; and after a
// large change the memory its copies took is handed back.
#include <QAccessible>
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/input_box/rows.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

using input_box::EditorPosition;

namespace {

// After a change of this many bytes, the memory its copies took is handed back.
constexpr long kReleaseMemoryAfterBytes = 1024 * 1024;

constexpr std::string_view kLineBreak = "\r\n";

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether a replacement may begin or end at `at` of `bytes`: not inside a character, nor
// between the CR and the LF of a line break.
bool IsCharacterBoundary(std::string_view bytes, std::size_t at) {
    if (at == 0 || at >= bytes.size()) return true;
    return !IsContinuationByte(bytes[at]) && !(bytes[at - 1] == '\r' && bytes[at] == '\n');
}

}  // namespace

std::pair<EditorPosition, EditorPosition> InputBox::PutIn(std::string_view text,
                                                          EditorPosition from, EditorPosition to,
                                                          Run run) {
    // A run goes on where the edit before it left the caret; anything else is a step of its
    // own. QScintilla would merge typing, but not the soft breaks typing needs with it.
    if (run == Run::None || run != run_ || Caret() != runCaret_) {
        EndRun();
        Send(SCI_BEGINUNDOACTION);
        run_ = run;
    }

    WidenOverSoftBreaks(text, from, to);
    // The rows the edit touches are put in whole, planned again where they belong to a line
    // that is or becomes too long: rows of a broken line in front of or behind them stay.
    const long firstRow = RowOf(from);
    const long lastRow = RowOf(to);
    const EditorPosition rowsFrom = RowStart(firstRow);
    const EditorPosition rowsTo = RowEnd(lastRow);
    const std::string_view before = Bytes(rowsFrom, from);
    const std::string_view after = Bytes(to, rowsTo);
    const bool continuesBrokenLine = softBreaks_.IsAt(rowsFrom - 1);
    const bool goesOnIntoBrokenLine = softBreaks_.IsAt(rowsTo);
    std::string joined;
    std::vector<std::size_t> breaks;
    if (input_box::MayNeedSoftBreaks(before.size(), text, after.size(), kSoftBreakLineBytes) ||
        continuesBrokenLine || goesOnIntoBrokenLine) {
        // The rows as they will be: the text alone where it fills them, as a paste into an
        // empty box does, and not copied then.
        if (!before.empty() || !after.empty()) {
            joined.reserve(before.size() + text.size() + after.size());
            joined.append(before).append(text).append(after);
        }
        breaks = input_box::PlanSoftBreaks(
            {joined.empty() ? text : joined, continuesBrokenLine, goesOnIntoBrokenLine},
            kSoftBreakLineBytes, AvailableWidth(),
            [this](std::string_view bytes, std::size_t& i, double width) {
                return AdvanceAt(bytes, i, width);
            });
    }

    EditorPosition start = from;
    EditorPosition end = from + static_cast<long>(text.size());
    if (breaks.empty()) {
        Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(from.value), to.value);
        // QScintilla takes no null pointer, which an empty view may hold.
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()),
                      text.empty() ? "" : text.data());
    } else {
        // Only what differs from the rows as they stand is replaced: typing into a row that
        // still fits puts in the typed character alone.
        const std::string planned =
            input_box::WithSoftBreaks(joined.empty() ? text : joined, breaks);
        const std::string_view old = Bytes(rowsFrom, rowsTo);
        std::size_t same = 0;
        const std::size_t shorter = std::min(old.size(), planned.size());
        while (same < shorter && old[same] == planned[same]) ++same;
        while (same > 0 && !IsCharacterBoundary(planned, same)) --same;
        std::size_t sameEnd = 0;
        while (sameEnd < shorter - same &&
               old[old.size() - 1 - sameEnd] == planned[planned.size() - 1 - sameEnd]) {
            ++sameEnd;
        }
        while (sameEnd > 0 && !IsCharacterBoundary(planned, planned.size() - sameEnd)) --sameEnd;
        const std::string_view put =
            std::string_view(planned).substr(same, planned.size() - same - sameEnd);
        Send(SCI_SETTARGETRANGE,
             static_cast<unsigned long>(rowsFrom.value + static_cast<long>(same)),
             rowsTo.value - static_cast<long>(sameEnd));
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(put.size()),
                      put.empty() ? "" : put.data());
        start = rowsFrom + static_cast<long>(input_box::IndexWithSoftBreaks(before.size(), breaks));
        end = rowsFrom + static_cast<long>(
                             input_box::IndexWithSoftBreaks(before.size() + text.size(), breaks));
    }

    if (run == Run::None) {
        Send(SCI_ENDUNDOACTION);
        run_ = Run::None;
    }
    runCaret_ = run == Run::Typing ? end : start;
    return {start, end};
}

void InputBox::EndRun() {
    if (run_ == Run::None) return;
    run_ = Run::None;
    Send(SCI_ENDUNDOACTION);
}

void InputBox::WidenOverSoftBreaks(std::string_view text, EditorPosition& from,
                                   EditorPosition& to) const {
    if (text.substr(0, 2) == kLineBreak && from.value > 0 && softBreaks_.IsAt(from - 1)) {
        from = from - 1;
    }
    if (text.size() >= 2 && text.substr(text.size() - 2) == kLineBreak && softBreaks_.IsAt(to)) {
        to = to + 1;
    }
}

void InputBox::PlaceCaret(EditorPosition at) {
    Send(SCI_GOTOPOS, static_cast<unsigned long>(at.value));
    Send(SCI_CHOOSECARETX);  // Up and Down go on from here
    if (run_ != Run::None) runCaret_ = at;
}

// --- QScintilla's notifications ----------------------------------------------------------

void InputBox::OnModified(int position, int type, int length) {
    // The insertion announced last is complete now: a new notice comes only after it.
    FlushPendingInsertion();
    const bool insertion = (type & SC_MOD_BEFOREINSERT) != 0;
    const EditorPosition at{position};
    if (insertion) {
        softBreaks_.NoteInsertion(at, length);
    } else {
        softBreaks_.NoteRemoval(at, length);
    }
    // What an input method composes comes and goes without being part of the text; the
    // box's edits elsewhere move it.
    if (composing_) {
        if (insertion) {
            if (preeditFrom_ < 0) preeditFrom_ = position;
            preeditLength_ += length;
        } else {
            preeditLength_ -= length;
        }
        if (preeditLength_ <= 0) preeditFrom_ = -1, preeditLength_ = 0;
        return;
    }
    if (preeditFrom_ >= 0) {
        if (position <= preeditFrom_) {
            preeditFrom_ += insertion ? length : -std::min<long>(length, preeditFrom_ - position);
        } else if (position < preeditFrom_ + preeditLength_) {
            preeditFrom_ = -1;  // an edit within it: QScintilla's record of it is no more either
            preeditLength_ = 0;
        }
    }

    changedBytes_ += length;
    const long end = insertion ? long{position} + length : long{position};
    if (changedFrom_ < 0) {
        changedFrom_ = position;
        changedTo_ = end;
    } else {
        // Text inserted in front of the changed bytes moves them on.
        if (insertion && position <= changedTo_) changedTo_ += length;
        changedFrom_ = std::min<long>(changedFrom_, position);
        changedTo_ = std::max(changedTo_, end);
    }

    if (QAccessible::isActive()) {
        if (insertion) {
            pendingInsertAt_ = position;
            pendingInsertLength_ = length;
        } else {
            QAccessibleTextRemoveEvent removed(
                this, static_cast<int>(OffsetOf(at).value),
                detail::QStringFromUtf8(TextBetween(at, at + length)));
            QAccessible::updateAccessibility(&removed);
        }
    }

    if (programWrite_) return;
    edited_ = true;
    if (editDepth_ == 0) {
        // A change that came from outside every event of the box: announced as soon as the
        // caller has returned to the event loop, once it is surely in place.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (editDepth_ == 0) FinishEdit();
            },
            Qt::QueuedConnection);
    }
}

void InputBox::FlushPendingInsertion() {
    if (pendingInsertAt_ < 0) return;
    const EditorPosition at{pendingInsertAt_};
    const long length = pendingInsertLength_;
    pendingInsertAt_ = -1;
    if (!QAccessible::isActive()) return;
    QAccessibleTextInsertEvent inserted(this, static_cast<int>(OffsetOf(at).value),
                                        detail::QStringFromUtf8(TextBetween(at, at + length)));
    QAccessible::updateAccessibility(&inserted);
}

void InputBox::OnUpdateUi(int updated) {
    if ((updated & SC_UPDATE_SELECTION) == 0 || !QAccessible::isActive()) return;
    QAccessibleTextCursorEvent moved(this, CaretOffset());
    QAccessible::updateAccessibility(&moved);
}

void InputBox::FinishEdit() {
    FlushPendingInsertion();
    UpdateWrapping(/*wholeText=*/false);
    if (!edited_) {
        ReleaseFreedMemory();
        return;
    }
    edited_ = false;
    Q_EMIT TextEdited();
    ReleaseFreedMemory();
}

void InputBox::ReleaseFreedMemory() {
    // A large change passes through several copies of its text on the way in (the pasted
    // string, its UTF-8, QScintilla's own), some twenty megabytes each for a million lines.
    // glibc keeps freed memory of that size for later instead of handing it back, which
    // left the window holding a spreadsheet column at twice its size.
    if (changedBytes_ < kReleaseMemoryAfterBytes) {
        changedBytes_ = 0;
        return;
    }
    changedBytes_ = 0;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace quorvel::window
