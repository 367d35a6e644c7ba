// The input box's edit scopes and QScintilla's notifications: every change inside the
// outermost scope is announced once as TextEdited when the scope ends, insertions and
// removals and caret moves are told to a screen reader, the wrapping is checked over what
// changed, and after a large change the memory its copies took is handed back.
#include <QAccessible>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "desktop/platform/window/input_box.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

namespace {

// After a change of this many bytes, the memory its copies took is handed back.
constexpr long kReleaseMemoryAfterBytes = 1024 * 1024;

}  // namespace

void InputBox::OnModified(int position, int type, int length) {
    // The insertion announced last is complete now: a new notice comes only after it.
    FlushPendingInsertion();
    changedBytes_ += length;
    const bool insertion = (type & SC_MOD_BEFOREINSERT) != 0;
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
                this, OffsetOf(position),
                detail::QStringFromUtf8(WithoutSoftBreaks(position, position + length)));
            QAccessible::updateAccessibility(&removed);
        }
    }
    if (insertion) {
        NoteInsertion(position, length);
    } else {
        NoteRemoval(position, length);
    }

    if (programWrite_ || composing_) return;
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
    const long at = pendingInsertAt_;
    const long length = pendingInsertLength_;
    pendingInsertAt_ = -1;
    if (!QAccessible::isActive()) return;
    QAccessibleTextInsertEvent inserted(
        this, OffsetOf(at), detail::QStringFromUtf8(WithoutSoftBreaks(at, at + length)));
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
