// The input box's keys and mouse: Qt's standard keys mapped to the editor's commands, typed
// text by the rule of Qt's own text boxes, clicks. Commands whose ends a soft break would
// change (characters, words, lines of the text, every deletion) are the box's own, found in
// the text as if it had no soft breaks (words.h); the rest are QScintilla's.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/text/outside_text.h"
#include "desktop/platform/window/input_box/input_box.h"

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
            RunCommand(command.message);
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Deselect)) {
        MoveTo(Caret(), /*extend=*/false);
        event->accept();
        return;
    }
    // Backspace, with Shift too, as Qt's text boxes take it (the platform's standard key
    // for it is bound to other keys than Backspace itself).
    if (event->key() == Qt::Key_Backspace &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
        RunCommand(SCI_DELETEBACK);
        event->accept();
        return;
    }
    if (!IsTypedText(*event)) {
        event->ignore();  // left to the parent, as Qt's text boxes leave it
        return;
    }
    TypeText(event->text());
    event->accept();
}

void InputBox::TypeText(const QString& typed) {
    EditScope scope(*this);
    if (IsReadOnly()) return;
    // A typed line or paragraph separator is a line break, as in text from outside.
    const QByteArray utf8 = typed.toUtf8();
    const std::string text = quorvel::text::WithCrLfLineBreaks(
        {utf8.constData(), static_cast<std::size_t>(utf8.size())});
    const auto [start, end] = PutIn(text, SelectionStart(), SelectionEnd(), Run::Typing);
    PlaceCaret(end);
}

void InputBox::RunCommand(unsigned int message) {
    EditScope scope(*this);
    const input_box::TextWalk walk = Walk();
    const EditorPosition caret = Caret();
    const bool selected = HasSelection();
    const bool editable = !IsReadOnly();
    // Deletes from `from` to `to`, or the selection where there is one.
    const auto remove = [&](EditorPosition from, EditorPosition to, Run run = Run::None) {
        if (!editable) return;
        if (selected) {
            from = SelectionStart();
            to = SelectionEnd();
            run = Run::None;
        }
        if (from == to) return;
        PlaceCaret(PutIn({}, from, to, run).first);
    };
    switch (message) {
        case SCI_CHARLEFT:
            MoveTo(selected ? SelectionStart() : walk.PreviousCharacter(caret), false);
            break;
        case SCI_CHARRIGHT:
            MoveTo(selected ? SelectionEnd() : walk.NextCharacter(caret), false);
            break;
        case SCI_CHARLEFTEXTEND: MoveTo(walk.PreviousCharacter(caret), true); break;
        case SCI_CHARRIGHTEXTEND: MoveTo(walk.NextCharacter(caret), true); break;
        case SCI_WORDLEFT: MoveTo(walk.PreviousWordStart(caret), false); break;
        case SCI_WORDRIGHT: MoveTo(walk.NextWordStart(caret), false); break;
        case SCI_WORDLEFTEXTEND: MoveTo(walk.PreviousWordStart(caret), true); break;
        case SCI_WORDRIGHTEXTEND: MoveTo(walk.NextWordStart(caret), true); break;
        case SCI_HOME: MoveTo(walk.LineStart(caret), false); break;
        case SCI_LINEEND: MoveTo(walk.LineEnd(caret), false); break;
        case SCI_HOMEEXTEND: MoveTo(walk.LineStart(caret), true); break;
        case SCI_LINEENDEXTEND: MoveTo(walk.LineEnd(caret), true); break;
        case SCI_DELETEBACK: remove(walk.PreviousCharacter(caret), caret, Run::Backspacing); break;
        case SCI_CLEAR: remove(caret, walk.NextCharacter(caret), Run::Deleting); break;
        case SCI_DELWORDLEFT: remove(walk.PreviousWordStart(caret), caret); break;
        case SCI_DELWORDRIGHT: remove(caret, walk.NextWordStart(caret)); break;
        case SCI_DELLINERIGHT: remove(caret, walk.LineEnd(caret)); break;
        case SCI_LINEDELETE:
            if (editable) {
                const EditorPosition from = walk.LineStart(caret);
                PlaceCaret(PutIn({}, from, walk.NextLineStart(caret)).first);
            }
            break;
        case SCI_CUT: CutSelection(); break;
        case SCI_COPY: CopySelection(); break;
        case SCI_PASTE: Paste(); break;
        case SCI_UNDO: Undo(); break;
        case SCI_REDO: Redo(); break;
        case SCI_NEWLINE: InsertLineBreak(); break;
        default:
            // Up, Down, pages, rows and the whole text: the soft breaks make no difference.
            EndRun();
            Send(message);
            break;
    }
}

void InputBox::MoveTo(EditorPosition caret, bool extend) {
    EndRun();
    if (extend) {
        Select(Anchor(), caret);
    } else {
        Send(SCI_GOTOPOS, static_cast<unsigned long>(caret.value));
    }
    Send(SCI_CHOOSECARETX);
}

void InputBox::Select(EditorPosition anchor, EditorPosition caret) {
    EndRun();
    Send(SCI_SETSEL, static_cast<unsigned long>(anchor.value), caret.value);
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
    // A third click selects the line of the text, which may be many rows.
    const bool thirdClick =
        event->button() == Qt::LeftButton && doubleClicked_.isValid() &&
        doubleClicked_.elapsed() < QApplication::doubleClickInterval() &&
        (event->globalPosition().toPoint() - doubleClickedAt_).manhattanLength() <
            QApplication::startDragDistance();
    doubleClicked_.invalidate();
    // QScintilla starts a rectangular selection when Ctrl is held; a text box has none, and
    // takes a click with Ctrl as a plain click.
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers() & ~Qt::ControlModifier);
    QsciScintillaBase::mousePressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    if (thirdClick) {
        const input_box::TextWalk walk = Walk();
        const EditorPosition caret = Caret();
        Select(walk.LineStart(caret), walk.NextLineStart(caret));
    }
}

void InputBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QsciScintillaBase::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    doubleClicked_.start();
    doubleClickedAt_ = event->globalPosition().toPoint();
    // The word across the soft breaks that end QScintilla's at a row.
    const auto [from, to] = Walk().WordAround(SelectionStart());
    if (from < SelectionStart() || to > SelectionEnd()) Select(from, to);
}

}  // namespace quorvel::window
