// The input box's keys and mouse: Qt's standard keys mapped to the editor's commands, typed
// text by the rule of Qt's own text boxes, and a click with Ctrl taken as a plain click.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "desktop/platform/window/input_box.h"

namespace quorvel::window {

namespace {

using Sci = QsciScintillaBase;

// Qt's standard keys and the editor command that does what Qt's text boxes do for them.
struct KeyCommand {
    QKeySequence::StandardKey key;
    unsigned int message;
};

constexpr KeyCommand kKeyCommands[] = {
    {QKeySequence::Undo, Sci::SCI_UNDO},
    {QKeySequence::Redo, Sci::SCI_REDO},
    {QKeySequence::Cut, Sci::SCI_CUT},
    {QKeySequence::Copy, Sci::SCI_COPY},
    {QKeySequence::Paste, Sci::SCI_PASTE},
    {QKeySequence::SelectAll, Sci::SCI_SELECTALL},
    {QKeySequence::Delete, Sci::SCI_CLEAR},
    {QKeySequence::DeleteStartOfWord, Sci::SCI_DELWORDLEFT},
    {QKeySequence::DeleteEndOfWord, Sci::SCI_DELWORDRIGHT},
    {QKeySequence::DeleteEndOfLine, Sci::SCI_DELLINERIGHT},
    {QKeySequence::DeleteCompleteLine, Sci::SCI_LINEDELETE},
    {QKeySequence::InsertParagraphSeparator, Sci::SCI_NEWLINE},
    {QKeySequence::InsertLineSeparator, Sci::SCI_NEWLINE},
    {QKeySequence::MoveToNextChar, Sci::SCI_CHARRIGHT},
    {QKeySequence::MoveToPreviousChar, Sci::SCI_CHARLEFT},
    {QKeySequence::MoveToNextWord, Sci::SCI_WORDRIGHT},
    {QKeySequence::MoveToPreviousWord, Sci::SCI_WORDLEFT},
    {QKeySequence::MoveToNextLine, Sci::SCI_LINEDOWN},
    {QKeySequence::MoveToPreviousLine, Sci::SCI_LINEUP},
    {QKeySequence::MoveToNextPage, Sci::SCI_PAGEDOWN},
    {QKeySequence::MoveToPreviousPage, Sci::SCI_PAGEUP},
    {QKeySequence::MoveToStartOfLine, Sci::SCI_HOMEDISPLAY},
    {QKeySequence::MoveToEndOfLine, Sci::SCI_LINEENDDISPLAY},
    {QKeySequence::MoveToStartOfBlock, Sci::SCI_HOME},
    {QKeySequence::MoveToEndOfBlock, Sci::SCI_LINEEND},
    {QKeySequence::MoveToStartOfDocument, Sci::SCI_DOCUMENTSTART},
    {QKeySequence::MoveToEndOfDocument, Sci::SCI_DOCUMENTEND},
    {QKeySequence::SelectNextChar, Sci::SCI_CHARRIGHTEXTEND},
    {QKeySequence::SelectPreviousChar, Sci::SCI_CHARLEFTEXTEND},
    {QKeySequence::SelectNextWord, Sci::SCI_WORDRIGHTEXTEND},
    {QKeySequence::SelectPreviousWord, Sci::SCI_WORDLEFTEXTEND},
    {QKeySequence::SelectNextLine, Sci::SCI_LINEDOWNEXTEND},
    {QKeySequence::SelectPreviousLine, Sci::SCI_LINEUPEXTEND},
    {QKeySequence::SelectNextPage, Sci::SCI_PAGEDOWNEXTEND},
    {QKeySequence::SelectPreviousPage, Sci::SCI_PAGEUPEXTEND},
    {QKeySequence::SelectStartOfLine, Sci::SCI_HOMEDISPLAYEXTEND},
    {QKeySequence::SelectEndOfLine, Sci::SCI_LINEENDDISPLAYEXTEND},
    {QKeySequence::SelectStartOfBlock, Sci::SCI_HOMEEXTEND},
    {QKeySequence::SelectEndOfBlock, Sci::SCI_LINEENDEXTEND},
    {QKeySequence::SelectStartOfDocument, Sci::SCI_DOCUMENTSTARTEXTEND},
    {QKeySequence::SelectEndOfDocument, Sci::SCI_DOCUMENTENDEXTEND},
};

// Whether a key press types its text, by the rule of Qt's own text boxes: Ctrl or Ctrl+Shift
// make a shortcut, not text (AltGr, which is Ctrl+Alt on some systems, does type); format
// characters such as the zero-width joiner type whatever the modifiers.
bool IsTypedText(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty()) return false;
    const QChar first = text.at(0);
    if (first.category() == QChar::Other_Format) return true;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

}  // namespace

void InputBox::keyPressEvent(QKeyEvent* event) {
    for (const KeyCommand& command : kKeyCommands) {
        if (event->matches(command.key)) {
            if (command.message == Sci::SCI_PASTE) {
                Paste();
            } else {
                RunEdit(command.message);
            }
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Deselect)) {
        Send(SCI_SETEMPTYSELECTION, Send(SCI_GETCURRENTPOS));
        event->accept();
        return;
    }
    // Backspace, with Shift too, as Qt's text boxes take it (the platform's standard key
    // for it is bound to other keys than Backspace itself).
    if (event->key() == Qt::Key_Backspace &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
        RunEdit(SCI_DELETEBACK);
        event->accept();
        return;
    }
    if (!IsTypedText(*event)) {
        event->ignore();  // left to the parent, as Qt's text boxes leave it
        return;
    }
    // Typing that makes a line with soft breaks too wide breaks it again, in the same step
    // of undo as the typing.
    const QByteArray utf8 = event->text().toUtf8();
    const bool overflows =
        !IsReadOnly() &&
        (SelectionCrossesSoftBreak() ||
         TypingOverflows({utf8.constData(), static_cast<std::size_t>(utf8.size())}));
    const long typedFrom = Send(SCI_GETSELECTIONSTART);
    if (overflows) Send(SCI_BEGINUNDOACTION);
    if (event->text().at(0).isPrint()) {
        // QScintilla types it: in overtype mode too, and merged with the typing around it
        // into one step of undo. With its key map empty, it runs no command for the key.
        QsciScintillaBase::keyPressEvent(event);
    } else {
        // Format characters, private use, characters beyond the BMP: QScintilla drops them.
        Send(SCI_REPLACESEL, 0, reinterpret_cast<long>(utf8.constData()));
        event->accept();
    }
    if (overflows) {
        KeepBrokenLineInWidth(typedFrom);
        Send(SCI_ENDUNDOACTION);
    }
}

void InputBox::mousePressEvent(QMouseEvent* event) {
    // The middle button pastes the selection, where the platform has one, at the click.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        setFocus(Qt::MouseFocusReason);
        const QPoint at = event->position().toPoint();
        Send(SCI_SETEMPTYSELECTION,
             Send(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), at.y()));
        PasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    // QScintilla starts a rectangular selection when Ctrl is held; a text box has none, and
    // takes a click with Ctrl as a plain click.
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        QsciScintillaBase::mousePressEvent(event);
        return;
    }
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers() & ~Qt::ControlModifier);
    QsciScintillaBase::mousePressEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

}  // namespace quorvel::window
