// The input box and input methods: the text an input method composes and commits, and what
// it is told of the text around the caret.
#include <QInputMethodEvent>
#include <algorithm>

#include "core/text/outside_text.h"
#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

using input_box::EditorPosition;
using input_box::TextOffset;

void InputBox::inputMethodEvent(QInputMethodEvent* event) {
    // An event may commit text, replace text around the caret with it, and start the next
    // composition, all at once; QScintilla takes only one of these per event (a commit or a
    // preedit, never a replacement), and puts a commit in a character at a time, so the box
    // hands it the composing alone and puts the rest in itself.
    EditScope scope(*this);
    const QByteArray commit = event->commitString().toUtf8();
    const bool replaces = event->replacementStart() != 0 || event->replacementLength() != 0;
    if (IsReadOnly()) {
        QsciScintillaBase::inputMethodEvent(event);  // which refuses it
        return;
    }
    if (commit.isEmpty() && !replaces) {
        Compose(event->preeditString(), event->attributes());
        return;
    }
    // The text being composed goes first: a replacement's range is counted from the caret
    // without it. A commit is one step of undo of its own, as in Qt's text boxes, not merged
    // with the typing before it.
    Compose({}, {});
    const std::string text = quorvel::text::WithCrLfLineBreaks(
        {commit.constData(), static_cast<std::size_t>(commit.size())});
    if (replaces) {
        const int caret = CaretOffset();
        const int count = CharacterCount();
        const int from = std::clamp(caret + event->replacementStart(), 0, count);
        const int to = std::clamp(from + std::max(0, event->replacementLength()), from, count);
        const auto [start, end] =
            PutIn(text, PositionOf(TextOffset{from}), PositionOf(TextOffset{to}));
        // As in Qt's text boxes, a caret outside the range stays by its own text.
        const int inserted = static_cast<int>(detail::QStringFromUtf8(text).size());
        if (caret < from) {
            SetCaretOffset(caret);
        } else if (caret > to) {
            SetCaretOffset(caret - (to - from) + inserted);
        } else {
            PlaceCaret(end);
        }
    } else {
        PlaceCaret(PutIn(text, SelectionStart(), SelectionEnd()).second);
    }
    if (!event->preeditString().isEmpty()) {
        Compose(event->preeditString(), event->attributes());
    }
}

void InputBox::Compose(const QString& preedit,
                       const QList<QInputMethodEvent::Attribute>& attributes) {
    // Text that an input method is still composing sits in QScintilla's document until it
    // is committed or withdrawn, and is no change of the user's nor part of the text
    // (OnModified keeps where it stands). A selection it comes in place of goes first, as
    // an edit of the user's.
    if (!preedit.isEmpty() && preeditFrom_ < 0 && HasSelection()) {
        PlaceCaret(PutIn({}, SelectionStart(), SelectionEnd()).first);
    }
    QInputMethodEvent composing(preedit, attributes);
    composing_ = true;
    QsciScintillaBase::inputMethodEvent(&composing);
    composing_ = false;
}

QVariant InputBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // QScintilla answers these with the whole paragraph around the caret, which in a column
    // of numbers with no empty line is the whole text; the caret's line is what is asked for.
    switch (query) {
        case Qt::ImSurroundingText:
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition: {
            const EditorPosition caret = Caret();
            const long row = RowOf(caret);
            const EditorPosition start = RowStart(row);
            const EditorPosition end = RowEnd(row);
            if (query == Qt::ImSurroundingText) return detail::QStringFromUtf8(Bytes(start, end));
            const EditorPosition at = query == Qt::ImCursorPosition ? caret : Anchor();
            return static_cast<int>(
                detail::QStringFromUtf8(Bytes(start, std::clamp(at, start, end))).size());
        }
        default: return QsciScintillaBase::inputMethodQuery(query);
    }
}

}  // namespace quorvel::window
