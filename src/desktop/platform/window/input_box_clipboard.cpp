// The input box's pastes, drops, cuts and copies: text from outside comes in by the rule
// for text from outside (PastedTextUtf8), a text too large to calculate is refused whole,
// a line too long to lay out at every keystroke comes in with soft breaks, and what leaves
// has LF line breaks and no soft breaks.
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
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
    Send(SCI_CUT);
}

void InputBox::CopySelection() { Send(SCI_COPY); }

void InputBox::Paste() { PasteFrom(QClipboard::Clipboard); }

void InputBox::PasteFrom(QClipboard::Mode mode) {
    // The box puts a paste in itself, as one step of undo in place of the selection:
    // QScintilla's own paste would turn the soft breaks of fromMimeData into line breaks.
    EditScope scope(*this);
    const QMimeData* source = QGuiApplication::clipboard()->mimeData(mode);
    if (IsReadOnly() || !source || !canInsertFromMimeData(source)) return;
    bool rectangular = false;
    const QByteArray text = fromMimeData(source, rectangular);
    if (text.isEmpty()) return;
    const long start = Send(SCI_GETSELECTIONSTART);
    Send(SCI_BEGINUNDOACTION);
    Send(SCI_SETTARGETRANGE, start, Send(SCI_GETSELECTIONEND));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
    Send(SCI_ENDUNDOACTION);
    Send(SCI_GOTOPOS, start + static_cast<long>(text.size()));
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
    // A line too long for QScintilla to lay out at every keystroke comes in broken at the
    // box's width; a drop lands where the drag shows, a paste in place of the selection.
    const long from = dropPosition_ >= 0 ? dropPosition_ : Send(SCI_GETSELECTIONSTART);
    const long to = dropPosition_ >= 0 ? dropPosition_ : Send(SCI_GETSELECTIONEND);
    std::string broken;
    if (AddSoftBreaks({pasted.constData(), static_cast<std::size_t>(pasted.size())}, from, to,
                      broken)) {
        pasted = QByteArray::fromStdString(broken);
    }
    return pasted;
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
    // A drop from outside the box is put in by the box itself, as one step of undo, selected
    // where it landed: QScintilla's own drop would turn the soft breaks of fromMimeData into
    // line breaks. A drag within the box (a move or a copy of its own text) stays
    // QScintilla's.
    const bool fromOutside = event->source() != this && event->source() != viewport();
    if (fromOutside && !IsReadOnly() && canInsertFromMimeData(event->mimeData())) {
        EditScope scope(*this);
        const QPoint at = event->position().toPoint();
        dropPosition_ = Send(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), at.y());
        const auto noDrop = qScopeGuard([this] { dropPosition_ = -1; });
        QMimeData asText;
        asText.setText(event->mimeData()->text());
        bool rectangular = false;
        const QByteArray text = fromMimeData(&asText, rectangular);
        QDragLeaveEvent leave;
        QsciScintillaBase::dragLeaveEvent(&leave);  // takes the drop caret away
        if (text.isEmpty()) {
            event->ignore();
            return;
        }
        Send(SCI_BEGINUNDOACTION);
        Send(SCI_SETTARGETRANGE, dropPosition_, dropPosition_);
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
        Send(SCI_ENDUNDOACTION);
        Send(SCI_SETSEL, dropPosition_ + static_cast<long>(text.size()), dropPosition_);
        event->acceptProposedAction();
        return;
    }
    QsciScintillaBase::dropEvent(event);
}

}  // namespace quorvel::window
