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
    // Text that an input method is still composing sits in QScintilla's document until it is
    // committed or withdrawn; only a commit is a change of the user's.
    const QString commit = event->commitString();
    composing_ = commit.isEmpty();
    const QString normalized = WithCrLfLineBreaks(commit);
    if (normalized == commit) {
        QsciScintillaBase::inputMethodEvent(event);
    } else {
        QInputMethodEvent lineBreaksAsCrLf(event->preeditString(), event->attributes());
        lineBreaksAsCrLf.setCommitString(normalized, event->replacementStart(),
                                         event->replacementLength());
        QsciScintillaBase::inputMethodEvent(&lineBreaksAsCrLf);
    }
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
