// The input box's pastes, drops, cuts and copies: text from outside comes in by the rule for
// text from outside (PastedTextUtf8), refused whole beyond the paste limit; a drag within the
// box moves its text through PutIn as any edit; and what leaves has LF line breaks and no soft
// breaks, made only when another program asks for it.
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <cstdint>
#include <new>

#include "core/platform/memory/memory_room.h"
#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/input_box/paste_need.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

using input_box::EditorPosition;
using input_box::TextOffset;

namespace {

// The box's bytes as they leave it, turned into plain text when the text is asked for: the
// X primary selection is claimed at every change of the selection, ten million lines with a
// select-all, and is most often never pasted anywhere.
class CopiedBytes final : public QMimeData {
public:
    explicit CopiedBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == QLatin1String("text/plain");
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != QLatin1String("text/plain")) return {};
        if (!converted_) {
            const std::string text = input_box::CopiedText(
                {bytes_.constData(), static_cast<std::size_t>(bytes_.size())});
            text_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            bytes_ = QByteArray();
            converted_ = true;
        }
        if (type.id() == QMetaType::QByteArray) return text_.toUtf8();
        return text_;
    }

private:
    mutable QByteArray bytes_;
    mutable QString text_;
    mutable bool converted_ = false;
};

}  // namespace

void InputBox::CutSelection() {
    EditScope scope(*this);
    if (IsReadOnly() || !HasSelection()) return;
    CopySelection();
    PlaceCaret(PutIn({}, SelectionStart(), SelectionEnd()).first);
}

void InputBox::CopySelection() {
    if (!HasSelection()) return;
    const std::string_view bytes = Bytes(SelectionStart(), SelectionEnd());
    QGuiApplication::clipboard()->setMimeData(
        new CopiedBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
}

void InputBox::Paste() { PasteFrom(QClipboard::Clipboard); }

void InputBox::PasteFrom(QClipboard::Mode mode) {
    EditScope scope(*this);
    const QMimeData* source = QGuiApplication::clipboard()->mimeData(mode);
    if (IsReadOnly() || !source || !canInsertFromMimeData(source)) return;
    std::pair<EditorPosition, EditorPosition> put;
    if (PutInFromOutside(*source, SelectionStart(), SelectionEnd(), put)) PlaceCaret(put.second);
}

bool InputBox::PutInFromOutside(const QMimeData& source, EditorPosition from, EditorPosition to,
                                std::pair<EditorPosition, EditorPosition>& put) {
    bool rectangular = false;
    const QByteArray text = fromMimeData(&source, rectangular);
    if (text.isEmpty()) return false;
    try {
        put = PutIn({text.constData(), static_cast<std::size_t>(text.size())}, from, to);
    } catch (const std::bad_alloc&) {
        // Past the reckoning: the editor refused to grow. Its undo group is closed again.
        Send(SCI_ENDUNDOACTION);
        Refuse(pasteTooLargeForMemory_);
        return false;
    }
    return true;
}

void InputBox::DeleteSelection() {
    EditScope scope(*this);
    if (IsReadOnly() || !HasSelection()) return;
    PlaceCaret(PutIn({}, SelectionStart(), SelectionEnd()).first);
}

// --- Pastes and drops ------------------------------------------------------------------------

bool InputBox::canInsertFromMimeData(const QMimeData* source) const {
    // Qt reads text from "text/plain;charset=utf-8" too, which some programs offer alone,
    // but says it has text only for "text/plain" or URLs.
    return (source->hasText() || source->hasFormat(QStringLiteral("text/plain;charset=utf-8"))) &&
           !source->text().isEmpty();
}

void InputBox::Refuse(const Text& message) const {
    QTimer::singleShot(0, [message] { ShowMessage(message); });
}

QByteArray InputBox::fromMimeData(const QMimeData* source, bool& rectangular) const {
    rectangular = false;  // a plain text box knows no rectangular selections
    // Memory may run out at any copy of a large text, Qt's own included: the paste is then
    // refused like one reckoned too large, and the box keeps its text.
    try {
        const QString text = source->text();
        if (static_cast<std::size_t>(text.size()) > pasteLimit_) {
            Refuse(pasteTooLong_);
            return {};
        }
        // Its size in UTF-8 with CR LF line breaks, and its lines, without making it.
        std::uint64_t bytes = 0;
        std::uint64_t lines = 1;
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            const bool lineBreak = unit == u'\n' || unit == u'\r' || c == QChar::LineSeparator ||
                                   c == QChar::ParagraphSeparator;
            lines += lineBreak ? 1 : 0;
            bytes += lineBreak ? 2 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
        }
        const std::uint64_t need =
            input_box::PasteMemoryNeed(bytes, lines, static_cast<std::uint64_t>(Length().value));
        const memory::MemoryRoom room = memory::AvailableRoom();
        if (need > room.addressSpace || need > room.memory) {
            Refuse(pasteTooLargeForMemory_);
            return {};
        }
        return detail::PastedTextUtf8(text);
    } catch (const std::bad_alloc&) {
        Refuse(pasteTooLargeForMemory_);
        return {};
    }
}

QMimeData* InputBox::toMimeData(const QByteArray& text, bool) const {
    return new CopiedBytes(text);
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
    // Every drop is put in by the box itself and selected where it landed: from outside as a
    // paste, and a drag within the box as a move (or, with Ctrl, a copy) of the selection.
    EditScope scope(*this);
    QDragLeaveEvent leave;
    QsciScintillaBase::dragLeaveEvent(&leave);  // takes the drop caret away
    QMimeData text;                             // a list of files drops as its text, as any text
    text.setText(event->mimeData()->text());
    const QPoint point = event->position().toPoint();
    const EditorPosition at{
        Send(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()), point.y())};
    if (IsReadOnly() || !canInsertFromMimeData(&text)) {
        event->ignore();
        return;
    }
    const bool withinBox = event->source() == this || event->source() == viewport();
    const bool moves = withinBox && event->dropAction() == Qt::MoveAction;
    if (moves && at >= SelectionStart() && at <= SelectionEnd()) {
        event->acceptProposedAction();  // onto itself: nothing moves
        return;
    }
    // A move takes its text away first: counted in the text, the place it goes to stays
    // where it was, whatever rows the taking away joins.
    TextOffset target = OffsetOf(at);
    Send(SCI_BEGINUNDOACTION);
    if (moves) {
        const TextOffset from = OffsetOf(SelectionStart());
        const TextOffset to = OffsetOf(SelectionEnd());
        PutIn({}, SelectionStart(), SelectionEnd());
        if (target > to) target = target - (to - from);
    }
    const EditorPosition position = PositionOf(target);
    std::pair<EditorPosition, EditorPosition> put;
    const bool putIn = PutInFromOutside(text, position, position, put);
    Send(SCI_ENDUNDOACTION);
    if (!putIn) {
        event->ignore();
        return;
    }
    Select(put.second, put.first);
    event->setDropAction(moves ? Qt::MoveAction : event->proposedAction());
    event->accept();
}

}  // namespace quorvel::window
