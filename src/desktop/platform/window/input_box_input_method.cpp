// The input box and input methods: the text an input method composes and commits, and what
// it is told of the text around the caret.
#include <QInputMethodEvent>
#include <algorithm>

#include "core/text/outside_text.h"
#include "desktop/platform/window/input_box.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

namespace {

bool HasLineBreak(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

QString WithCrLfLineBreaks(const QString& text) {
    if (!HasLineBreak(text)) return text;
    const QByteArray utf8 = text.toUtf8();
    return detail::QStringFromUtf8(quorvel::text::WithCrLfLineBreaks(
        {utf8.constData(), static_cast<std::size_t>(utf8.size())}));
}

}  // namespace

void InputBox::inputMethodEvent(QInputMethodEvent* event) {
    // An event may commit text, replace text around the caret with it, and start the next
    // composition, all at once; QScintilla takes only one of these per event (a commit or a
    // preedit, never a replacement), so the box hands them on one by one.
    const QString commit = WithCrLfLineBreaks(event->commitString());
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
    Send(SCI_BEGINUNDOACTION);
    long typedFrom = Send(SCI_GETSELECTIONSTART);
    if (replaces) {
        const int caret = CaretOffset();
        const int count = CharacterCount();
        const int from = std::clamp(caret + event->replacementStart(), 0, count);
        const int to = std::clamp(from + std::max(0, event->replacementLength()), from, count);
        const QByteArray utf8 = commit.toUtf8();
        typedFrom = PositionOf(from);
        Send(SCI_SETSEL, typedFrom, PositionOf(to));
        SendScintilla(SCI_REPLACESEL, 0UL, utf8.constData());
        // As in Qt's text boxes, a caret outside the range stays by its own text.
        const int inserted = static_cast<int>(commit.size());
        if (caret < from) SetCaretOffset(caret);
        if (caret > to) SetCaretOffset(caret - (to - from) + inserted);
    } else {
        QInputMethodEvent committed;
        committed.setCommitString(commit);
        QsciScintillaBase::inputMethodEvent(&committed);
    }
    KeepBrokenLineInWidth(typedFrom);
    Send(SCI_ENDUNDOACTION);
    if (!event->preeditString().isEmpty()) {
        Compose(event->preeditString(), event->attributes());
    }
}

void InputBox::Compose(const QString& preedit,
                       const QList<QInputMethodEvent::Attribute>& attributes) {
    // Text that an input method is still composing sits in QScintilla's document until it
    // is committed or withdrawn, and is no change of the user's.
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
            const long caret = Send(SCI_GETCURRENTPOS);
            const long line = Send(SCI_LINEFROMPOSITION, caret);
            const long start = Send(SCI_POSITIONFROMLINE, line);
            const long end = Send(SCI_GETLINEENDPOSITION, line);
            if (query == Qt::ImSurroundingText) return detail::QStringFromUtf8(Bytes(start, end));
            const long at = query == Qt::ImCursorPosition ? caret : Send(SCI_GETANCHOR);
            return static_cast<int>(
                detail::QStringFromUtf8(Bytes(start, std::clamp(at, start, end))).size());
        }
        default: return QsciScintillaBase::inputMethodQuery(query);
    }
}

}  // namespace quorvel::window
