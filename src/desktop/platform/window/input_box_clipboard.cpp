// The input box's pastes, drops, cuts and copies: text from outside comes in by the rule
// for text from outside (PastedTextUtf8), a text too large to calculate is refused whole,
// and what leaves has LF line breaks.
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

#include "core/messages.h"
#include "core/platform/codepage/codepage.h"
#include "core/script/calculation.h"
#include "desktop/platform/window/input_box.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

void InputBox::CutSelection() {
    EditScope scope(*this);
    Send(SCI_CUT);
}

void InputBox::CopySelection() { Send(SCI_COPY); }

void InputBox::Paste() {
    EditScope scope(*this);
    Send(SCI_PASTE);
}

void InputBox::DeleteSelection() {
    EditScope scope(*this);
    if (HasSelection()) Send(SCI_CLEAR);
}

// --- Pastes and drops ------------------------------------------------------------------------

bool InputBox::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() && !source->text().isEmpty();
}

QByteArray InputBox::fromMimeData(const QMimeData* source, bool& rectangular) const {
    rectangular = false;  // a plain text box knows no rectangular selections
    const QString text = source->text();
    // Every character is at least one byte of the calculation's argument: a text longer than
    // the engine's strings could never be calculated, and would take minutes and gigabytes
    // to take in. It is refused whole, with the message the compute button would give;
    // the message waits until the paste or drop has returned.
    if (static_cast<std::size_t>(text.size()) > script::kEngineStringLengthLimit) {
        QTimer::singleShot(0, [] { ShowMessage(script::InputTooLargeMessage()); });
        return {};
    }
    QByteArray pasted = detail::PastedTextUtf8(text);
    // QScintilla lays out a line whole, wrapped or not, on every paint and keystroke: a line
    // of megabytes would hold the window for minutes. Such a paste is refused whole, with a
    // message; lines joined by commas up to this length still paste.
    if (LongestLineOf(pasted) + CaretLineBytes() > kLongestLineBytes) {
        QTimer::singleShot(0, [] { ShowMessage(codepage::GbkFromUtf8(messages::kLineTooLong)); });
        return {};
    }
    return pasted;
}

std::size_t InputBox::LongestLineOf(const QByteArray& utf8) {
    std::size_t longest = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = utf8.indexOf('\n', start);
        const qsizetype lineEnd = end < 0 ? utf8.size() : end;
        longest = std::max(longest, static_cast<std::size_t>(lineEnd - start));
        if (end < 0) return longest;
        start = end + 1;
    }
}

// The line the caret stands on, which the first and the last line of a paste join.
std::size_t InputBox::CaretLineBytes() const {
    const long line =
        Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS)));
    return static_cast<std::size_t>(Send(SCI_LINELENGTH, static_cast<unsigned long>(line)));
}

QMimeData* InputBox::toMimeData(const QByteArray& text, bool) const {
    // What is copied leaves with LF line breaks, as every Linux program copies lines.
    auto* mime = new QMimeData;
    QString plain = QString::fromUtf8(text);
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mime->setText(plain);
    return mime;
}

// QScintilla takes a drag that carries URLs for a list of files and inserts nothing; a
// text box inserts their text, as it does any text.
void InputBox::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void InputBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        QsciScintillaBase::dragMoveEvent(event);
        return;
    }
    QMimeData text;
    text.setText(event->mimeData()->text());
    QDragMoveEvent asText(event->position().toPoint(), event->possibleActions(), &text,
                          event->buttons(), event->modifiers());
    QsciScintillaBase::dragMoveEvent(&asText);
    event->setDropAction(asText.dropAction());
    event->setAccepted(asText.isAccepted());
}

void InputBox::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        QsciScintillaBase::dropEvent(event);
        return;
    }
    QMimeData text;
    text.setText(event->mimeData()->text());
    QDropEvent asText(event->position(), event->possibleActions(), &text, event->buttons(),
                      event->modifiers());
    asText.setDropAction(event->dropAction());
    QsciScintillaBase::dropEvent(&asText);
    event->setDropAction(asText.dropAction());
    event->setAccepted(asText.isAccepted());
}

}  // namespace quorvel::window
