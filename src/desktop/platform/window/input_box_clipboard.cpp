// The input box's pastes, drops, cuts and copies: text from outside comes in by the rule
// for text from outside (PastedTextUtf8), a text too large to calculate is refused whole,
// a line too long to lay out at every keystroke comes in with soft breaks, and what leaves
// has LF line breaks and no soft breaks.
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include "core/script/calculation.h"
#include "desktop/platform/window/input_box.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

namespace {

// A copied selection without the box's soft breaks: its line breaks are all CR LF, and a
// selection never starts between a CR and its LF.
QByteArray WithoutLoneLineFeeds(const QByteArray& text) {
    QByteArray kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) continue;
        kept += text[i];
    }
    return kept;
}

}  // namespace

void InputBox::CutSelection() {
    EditScope scope(*this);
    RunEdit(SCI_CUT);
}

void InputBox::CopySelection() { Send(SCI_COPY); }

void InputBox::Paste() { PasteFrom(QClipboard::Clipboard); }

void InputBox::PasteFrom(QClipboard::Mode mode) {
    EditScope scope(*this);
    const QMimeData* source = QGuiApplication::clipboard()->mimeData(mode);
    if (IsReadOnly() || !source || !canInsertFromMimeData(source)) return;
    const auto [start, end] =
        PutInFromOutside(*source, Send(SCI_GETSELECTIONSTART), Send(SCI_GETSELECTIONEND));
    if (start >= 0) Send(SCI_GOTOPOS, end);
}

std::pair<long, long> InputBox::PutInFromOutside(const QMimeData& source, long from, long to) {
    // The box puts text from outside in itself, as one step of undo, with the soft breaks
    // a long line needs: QScintilla's own paste and drop would turn them into line breaks.
    bool rectangular = false;
    const QByteArray text = fromMimeData(&source, rectangular);
    if (text.isEmpty()) return {-1, -1};
    Send(SCI_BEGINUNDOACTION);
    const auto put =
        ReplaceBytes({text.constData(), static_cast<std::size_t>(text.size())}, from, to);
    Send(SCI_ENDUNDOACTION);
    return put;
}

void InputBox::DeleteSelection() {
    EditScope scope(*this);
    if (HasSelection()) RunEdit(SCI_CLEAR);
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
    return detail::PastedTextUtf8(text);
}

QMimeData* InputBox::toMimeData(const QByteArray& text, bool) const {
    // What is copied leaves with LF line breaks, as every Linux program copies lines.
    auto* mime = new QMimeData;
    QString plain = QString::fromUtf8(WithoutLoneLineFeeds(text));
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
    // A drop from outside the box is put in by the box itself (PutInFromOutside), selected
    // where it landed. A drag within the box (a move or a copy of its own text) stays
    // QScintilla's, and its text comes in without soft breaks.
    const bool fromOutside = event->source() != this && event->source() != viewport();
    if (!fromOutside) {
        QsciScintillaBase::dropEvent(event);
        return;
    }
    EditScope scope(*this);
    QDragLeaveEvent leave;
    QsciScintillaBase::dragLeaveEvent(&leave);  // takes the drop caret away
    QMimeData text;                             // a list of files drops as its text, as any text
    text.setText(event->mimeData()->text());
    const QPoint at = event->position().toPoint();
    const long position = Send(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), at.y());
    if (IsReadOnly() || !canInsertFromMimeData(&text)) {
        event->ignore();
        return;
    }
    const auto [start, end] = PutInFromOutside(text, position, position);
    if (start < 0) {
        event->ignore();
        return;
    }
    Send(SCI_SETSEL, end, start);
    event->acceptProposedAction();
}

}  // namespace quorvel::window
