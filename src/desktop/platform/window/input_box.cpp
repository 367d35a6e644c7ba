// The input box on QScintilla: the editor's settings, the keys, the edit scopes that turn
// QScintilla's notifications into one TextEdited per change, pastes and drops, the input
// method, the context menu, and the switching of wrapping (see input_box.h).
#include "desktop/platform/window/input_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>
#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/script/calculation.h"
#include "core/text/outside_text.h"
#include "desktop/platform/window/input_box_accessible.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

namespace {

using Sci = QsciScintillaBase;

// The room left and right of the text, as Qt's own text boxes leave it.
constexpr long kTextMarginPixels = 4;
// How far short of the box's width a line is measured to end before it surely fits: the
// caret after its last character, and the rounding of the widths that QScintilla adds up.
constexpr double kFitSlackPixels = 3.0;
// While wrapping, texts up to this size are checked whole after each change, so that
// wrapping stops again once the last long line is gone.
constexpr long kRecheckWholeTextBytes = 256 * 1024;
// QScintilla's tab stops: every eight spaces, and at least two pixels on.
constexpr double kTabStopSpaces = 8.0;
constexpr double kTabMinimumPixels = 2.0;
// After a change of this many bytes, the memory its copies took is handed back.
constexpr long kReleaseMemoryAfterBytes = 1024 * 1024;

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

// What Qt's own context menus append to an entry: its shortcut, where the desktop shows them.
QString WithShortcut(const QString& text, QKeySequence::StandardKey key) {
    if (!QGuiApplication::styleHints()->showShortcutsInContextMenus()) return text;
    return text + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
}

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

// Everything a user can do to the box runs inside one (its events, its edit methods); the
// changes made inside are announced once, when the outermost scope ends.
class InputBox::EditScope {
public:
    explicit EditScope(InputBox& box) : box_(box) { ++box_.editDepth_; }
    ~EditScope() {
        if (--box_.editDepth_ == 0) box_.FinishEdit();
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    InputBox& box_;
};

InputBox::InputBox(QWidget* parent) : QsciScintillaBase(parent) {
    // A document without a style byte per character: nothing here is coloured by syntax.
    const long document = Send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
    Send(SCI_SETDOCPOINTER, 0, document);
    Send(SCI_RELEASEDOCUMENT, 0, document);
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    Send(SCI_SETEOLMODE, SC_EOL_CRLF);
    Send(SCI_SETPASTECONVERTENDINGS, 1);

    // Only the notices before a change are asked for. For a notice after one, QScintilla
    // makes a Qt string of the changed text and counts the characters in front of it for
    // accessibility, work that grows with the whole text: 50 ms a keystroke at a million
    // lines. Its change command events would come once per notice, not once per change.
    Send(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    Send(SCI_SETCOMMANDEVENTS, 0);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                OnModified(position, type, length);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this,
            [this](int updated) { OnUpdateUi(updated); });

    // The keys are the box's own (keyPressEvent); QScintilla's key map would add its own
    // commands (line transposing, case changes, zoom ...), which a text box does not have.
    Send(SCI_CLEARALLCMDKEYS);
    Send(SCI_USEPOPUP, SC_POPUP_NEVER);
    Send(SCI_SETMOUSEDOWNCAPTURES, 0);
    Send(SCI_SETMULTIPLESELECTION, 0);

    for (unsigned long margin = 0; margin < 5; ++margin) Send(SCI_SETMARGINWIDTHN, margin, 0);
    Send(SCI_SETMARGINLEFT, 0, kTextMarginPixels);
    Send(SCI_SETMARGINRIGHT, 0, kTextMarginPixels);
    Send(SCI_SETHSCROLLBAR, 0);
    Send(SCI_SETVSCROLLBAR, 0);
    Send(SCI_SETSCROLLWIDTHTRACKING, 0);
    Send(SCI_SETSCROLLWIDTH, 1);
    Send(SCI_SETXCARETPOLICY, 0, 0);  // keep the caret in view, scroll no further
    Send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    Send(SCI_SETWRAPMODE, SC_WRAP_NONE);
    Send(SCI_HIDESELECTION, 1);  // no focus yet
    // As Qt's multi-line text box: one key, one change (QScintilla merges queued keys), and
    // no hints that would turn an input method's prediction or capitals off.
    setAttribute(Qt::WA_KeyCompression, false);
    setInputMethodHints(Qt::ImhMultiLine);

    ApplyFont();
    ApplyLook();
    detail::InstallInputBoxAccessibility();
}

InputBox::~InputBox() = default;

// --- Reading and writing --------------------------------------------------------------

std::string_view InputBox::Bytes(long from, long to) const {
    if (to <= from) return {};
    const auto* bytes = reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, from, to - from));
    return {bytes, static_cast<std::size_t>(to - from)};
}

Text InputBox::ReadText() const {
    return detail::TextFromInputBoxUtf8(Bytes(0, Send(SCI_GETLENGTH)));
}

void InputBox::WriteText(const Text& text) {
    const std::string utf8 = detail::InputBoxUtf8FromText(text);
    programWrite_ = true;
    Send(SCI_SETUNDOCOLLECTION, 0);
    Send(SCI_CLEARALL);
    if (!utf8.empty()) SendScintilla(SCI_ADDTEXT, utf8.size(), utf8.data());
    Send(SCI_EMPTYUNDOBUFFER);
    Send(SCI_SETUNDOCOLLECTION, 1);
    // The caret to the start without asking for it to be shown: that would make QScintilla
    // wrap the whole text at once when it wraps.
    Send(SCI_SETEMPTYSELECTION, 0);
    Send(SCI_SETFIRSTVISIBLELINE, 0);
    programWrite_ = false;
    FlushPendingInsertion();
    UpdateWrapping(/*wholeText=*/true);
}

QString InputBox::PlainText() const {
    QString text = detail::QStringFromUtf8(Bytes(0, Send(SCI_GETLENGTH)));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

int InputBox::LineCount() const { return static_cast<int>(Send(SCI_GETLINECOUNT)); }
bool InputBox::IsReadOnly() const { return Send(SCI_GETREADONLY) != 0; }
bool InputBox::CanUndo() const { return Send(SCI_CANUNDO) != 0; }
bool InputBox::CanRedo() const { return Send(SCI_CANREDO) != 0; }

// --- Edits as a user makes them -------------------------------------------------------------

void InputBox::InsertText(const QString& text) {
    const auto [from, to] = SelectionOffsets();
    ReplaceRange(from, to, text);
}

void InputBox::ReplaceRange(int from, int to, const QString& text) {
    EditScope scope(*this);
    if (IsReadOnly()) return;
    const long start = PositionOf(std::min(from, to));
    const long end = PositionOf(std::max(from, to));
    const QByteArray utf8 = text.toUtf8();
    const std::string inserted = quorvel::text::WithCrLfLineBreaks(
        {utf8.constData(), static_cast<std::size_t>(utf8.size())});
    Send(SCI_BEGINUNDOACTION);
    Send(SCI_SETTARGETRANGE, start, end);
    SendScintilla(SCI_REPLACETARGET, inserted.size(), inserted.data());
    Send(SCI_ENDUNDOACTION);
    Send(SCI_GOTOPOS, start + static_cast<long>(inserted.size()));
}

void InputBox::InsertLineBreak() {
    EditScope scope(*this);
    Send(SCI_NEWLINE);
}

void InputBox::Undo() {
    EditScope scope(*this);
    Send(SCI_UNDO);
}

void InputBox::Redo() {
    EditScope scope(*this);
    Send(SCI_REDO);
}

// --- Offsets in UTF-16 code units -----------------------------------------------------------

void InputBox::EnsureCharacterIndex() const {
    // QScintilla keeps where each line starts in UTF-16 once asked to, so that offsets are
    // found without counting the text in front of them. Asked for on the first use only.
    if (characterIndex_) return;
    Send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
    characterIndex_ = true;
}

long InputBox::PositionOf(int offset) const {
    EnsureCharacterIndex();
    const long clamped = std::clamp<long>(offset, 0, CharacterCount());
    const long line = Send(SCI_LINEFROMINDEXPOSITION, clamped, SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = Send(SCI_POSITIONFROMLINE, line);
    const long lineOffset = Send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
    long position = Send(SCI_POSITIONRELATIVECODEUNITS, lineStart, clamped - lineOffset);
    if (clamped > lineOffset && position == 0) position = Send(SCI_GETLINEENDPOSITION, line);
    // Never between the CR and the LF of a line break: the box holds them as one.
    if (position > 0 && Send(SCI_GETCHARAT, position - 1) == '\r' &&
        Send(SCI_GETCHARAT, position) == '\n') {
        --position;
    }
    return position;
}

int InputBox::OffsetOf(long position) const {
    EnsureCharacterIndex();
    const long line = Send(SCI_LINEFROMPOSITION, position);
    const long lineStart = Send(SCI_POSITIONFROMLINE, line);
    return static_cast<int>(Send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16) +
                            Send(SCI_COUNTCODEUNITS, lineStart, position));
}

int InputBox::CharacterCount() const { return OffsetOf(Send(SCI_GETLENGTH)); }

QString InputBox::TextRange(int from, int to) const {
    return detail::QStringFromUtf8(Bytes(PositionOf(from), PositionOf(to)));
}

int InputBox::CaretOffset() const { return OffsetOf(Send(SCI_GETCURRENTPOS)); }

void InputBox::SetCaretOffset(int offset) { Send(SCI_GOTOPOS, PositionOf(offset)); }

bool InputBox::HasSelection() const { return Send(SCI_GETSELECTIONEMPTY) == 0; }

std::pair<int, int> InputBox::SelectionOffsets() const {
    return {OffsetOf(Send(SCI_GETSELECTIONSTART)), OffsetOf(Send(SCI_GETSELECTIONEND))};
}

void InputBox::Select(int from, int to) { Send(SCI_SETSEL, PositionOf(from), PositionOf(to)); }

void InputBox::SelectAll() { Send(SCI_SELECTALL); }

bool InputBox::SelectionShown() const { return !selectionHidden_; }

QRect InputBox::CharacterRect(int offset) const {
    const long position = PositionOf(offset);
    const long x = Send(SCI_POINTXFROMPOSITION, 0, position);
    const long y = Send(SCI_POINTYFROMPOSITION, 0, position);
    const long next = Send(SCI_POSITIONAFTER, position);
    const long width = next > position ? Send(SCI_POINTXFROMPOSITION, 0, next) - x : 0;
    const long height = Send(SCI_TEXTHEIGHT, Send(SCI_LINEFROMPOSITION, position));
    const QPoint topLeft =
        viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
    return {topLeft, QSize(static_cast<int>(std::max(width, 1L)), static_cast<int>(height))};
}

int InputBox::OffsetAt(const QPoint& screenPoint) const {
    const QPoint point = viewport()->mapFromGlobal(screenPoint);
    const long position = Send(SCI_POSITIONFROMPOINTCLOSE, point.x(), point.y());
    return position < 0 ? -1 : OffsetOf(position);
}

void InputBox::ScrollToRange(int from, int to) {
    Send(SCI_SCROLLRANGE, PositionOf(to), PositionOf(from));
}

// --- Notifications -------------------------------------------------------------------------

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
                detail::QStringFromUtf8(Bytes(position, position + length)));
            QAccessible::updateAccessibility(&removed);
        }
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
    QAccessibleTextInsertEvent inserted(this, OffsetOf(at),
                                        detail::QStringFromUtf8(Bytes(at, at + length)));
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

// --- Events ----------------------------------------------------------------------------------

bool InputBox::event(QEvent* event) {
    EditScope scope(*this);
    return QsciScintillaBase::event(event);
}

bool InputBox::viewportEvent(QEvent* event) {
    EditScope scope(*this);
    return QsciScintillaBase::viewportEvent(event);
}

void InputBox::keyPressEvent(QKeyEvent* event) {
    for (const KeyCommand& command : kKeyCommands) {
        if (event->matches(command.key)) {
            Send(command.message);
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
        Send(SCI_DELETEBACK);
        event->accept();
        return;
    }
    if (!IsTypedText(*event)) {
        event->ignore();  // left to the parent, as Qt's text boxes leave it
        return;
    }
    if (event->text().at(0).isPrint()) {
        // QScintilla types it: in overtype mode too, and merged with the typing around it
        // into one step of undo. With its key map empty, it runs no command for the key.
        QsciScintillaBase::keyPressEvent(event);
        return;
    }
    // Format characters, private use, characters beyond the BMP: QScintilla drops them.
    const QByteArray utf8 = event->text().toUtf8();
    Send(SCI_REPLACESEL, 0, reinterpret_cast<long>(utf8.constData()));
    event->accept();
}

void InputBox::mousePressEvent(QMouseEvent* event) {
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

void InputBox::focusInEvent(QFocusEvent* event) {
    selectionHidden_ = false;
    Send(SCI_HIDESELECTION, 0);
    QsciScintillaBase::focusInEvent(event);
}

void InputBox::focusOutEvent(QFocusEvent* event) {
    // The selection shows only where the typing goes, as in the read-out boxes; a context
    // menu opening over the box keeps it shown.
    if (event->reason() != Qt::PopupFocusReason) {
        selectionHidden_ = true;
        Send(SCI_HIDESELECTION, 1);
    }
    QsciScintillaBase::focusOutEvent(event);
}

void InputBox::changeEvent(QEvent* event) {
    QsciScintillaBase::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ApplyFont();
        UpdateWrapping(/*wholeText=*/true);
    } else if (event->type() == QEvent::PaletteChange) {
        ApplyLook();
    }
}

void InputBox::resizeEvent(QResizeEvent* event) {
    QsciScintillaBase::resizeEvent(event);
    UpdateWrapping(/*wholeText=*/true);
}

// --- Context menu ----------------------------------------------------------------------------

void InputBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu* InputBox::CreateContextMenu() {
    // Qt's own words in Qt's own contexts, so that Qt's translations (qtbase_xx.qm) give
    // the menu in the user's language, as they do for Qt's text boxes.
    auto* menu = new QMenu(this);
    const bool editable = !IsReadOnly();
    const bool selected = HasSelection();
    const auto add = [this, menu](const char* text, const char* icon, bool enabled,
                                  void (InputBox::*edit)()) {
        QAction* action = menu->addAction(QCoreApplication::translate("QWidgetTextControl", text));
        action->setObjectName(QString::fromLatin1(icon));
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, edit] { (this->*edit)(); });
        return action;
    };
    const auto shortcut = [](QAction* action, QKeySequence::StandardKey key) {
        action->setText(WithShortcut(action->text(), key));
    };
    shortcut(add("&Undo", "edit-undo", editable && CanUndo(), &InputBox::Undo), QKeySequence::Undo);
    shortcut(add("&Redo", "edit-redo", editable && CanRedo(), &InputBox::Redo), QKeySequence::Redo);
    menu->addSeparator();
    shortcut(add("Cu&t", "edit-cut", editable && selected, &InputBox::CutSelection),
             QKeySequence::Cut);
    shortcut(add("&Copy", "edit-copy", selected, &InputBox::CopySelection), QKeySequence::Copy);
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    shortcut(add("&Paste", "edit-paste", editable && clipboard && canInsertFromMimeData(clipboard),
                 &InputBox::Paste),
             QKeySequence::Paste);
    add("Delete", "edit-delete", editable && selected, &InputBox::DeleteSelection);
    menu->addSeparator();
    shortcut(add("Select All", "select-all", Send(SCI_GETLENGTH) > 0, &InputBox::SelectAll),
             QKeySequence::SelectAll);
    return menu;
}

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
    return detail::PastedTextUtf8(text);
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

// --- Look ------------------------------------------------------------------------------------

void InputBox::ApplyFont() {
    // The widget's font for all text, as QScintilla builds its fonts: family, points,
    // weight (Qt 6's scale is QScintilla's) and slant.
    const QFont font = this->font();
    double points = font.pointSizeF();
    if (points <= 0) points = font.pixelSize() * 72.0 / std::max(1, logicalDpiY());
    const long hundredths = std::lround(points * SC_FONT_SIZE_MULTIPLIER);
    const QByteArray family = font.family().toUtf8();
    SendScintilla(SCI_STYLESETFONT, static_cast<uintptr_t>(STYLE_DEFAULT), family.constData());
    Send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, hundredths);
    Send(SCI_STYLESETWEIGHT, STYLE_DEFAULT, font.weight());
    Send(SCI_STYLESETITALIC, STYLE_DEFAULT, font.italic() ? 1 : 0);
    Send(SCI_STYLECLEARALL);

    QFont measured;
    measured.setFamily(font.family());
    measured.setPointSizeF(static_cast<double>(hundredths) / SC_FONT_SIZE_MULTIPLIER);
    measured.setWeight(font.weight());
    measured.setItalic(font.italic());
    metrics_ = QFontMetricsF(measured, viewport());
    advance_.clear();
    for (std::size_t c = 0; c < asciiAdvance_.size(); ++c) {
        const bool printable = c >= 0x20 && c < 0x7F;  // controls are drawn as wide blobs
        asciiAdvance_[c] =
            printable ? metrics_.horizontalAdvance(QChar(static_cast<char16_t>(c))) : -1.0;
    }
    tabPixels_ = kTabStopSpaces * asciiAdvance_[' '];
}

void InputBox::ApplyLook() {
    const QPalette colours = palette();
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, colours.color(QPalette::Active, QPalette::Text));
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, colours.color(QPalette::Active, QPalette::Base));
    Send(SCI_STYLECLEARALL);
    SendScintilla(SCI_SETSELFORE, 1, colours.color(QPalette::Active, QPalette::HighlightedText));
    SendScintilla(SCI_SETSELBACK, 1, colours.color(QPalette::Active, QPalette::Highlight));
    SendScintilla(SCI_SETCARETFORE, colours.color(QPalette::Active, QPalette::Text));
}

// --- Wrapping --------------------------------------------------------------------------------

double InputBox::AvailableWidth() const {
    return contentsRect().width() - 2.0 * kTextMarginPixels - kFitSlackPixels;
}

double InputBox::AdvanceOf(char32_t character) const {
    const auto [known, added] = advance_.try_emplace(character, -1.0);
    if (added) {
        const QChar::Category category = QChar::category(character);
        const bool drawnAsText = character >= 0xA0 && category != QChar::Other_Control &&
                                 category != QChar::Other_Surrogate &&
                                 category != QChar::Other_NotAssigned;
        if (drawnAsText)
            known->second = metrics_.horizontalAdvance(QString::fromUcs4(&character, 1));
    }
    return known->second;
}

bool InputBox::MayWrap(long from, long to) const {
    // Each line is measured as the sum of its characters' widths, with QScintilla's tab
    // stops: a line that needs shaping across characters is a little off, which the slack
    // of the available width takes up.
    const long length = Send(SCI_GETLENGTH);
    from = std::clamp(from, 0L, length);
    to = std::clamp(to, from, length);
    const long start = Send(SCI_POSITIONFROMLINE, Send(SCI_LINEFROMPOSITION, from));
    const long end = Send(SCI_GETLINEENDPOSITION, Send(SCI_LINEFROMPOSITION, to));
    const std::string_view bytes = Bytes(start, end);
    const double available = AvailableWidth();
    double width = 0.0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        double advance = -1.0;
        if (lead == '\r' || lead == '\n') {
            width = 0.0;
            ++i;
            continue;
        }
        if (lead == '\t') {
            width = (std::floor((width + kTabMinimumPixels) / tabPixels_) + 1.0) * tabPixels_;
            advance = 0.0;
            ++i;
        } else if (lead < 0x80) {
            advance = asciiAdvance_[lead];
            ++i;
        } else {
            const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
            if (size == 0 || lead > 0xF4 || i + size > bytes.size()) return true;  // not UTF-8
            char32_t character = lead & (0x7F >> size);
            for (std::size_t k = 1; k < size; ++k) {
                const auto next = static_cast<unsigned char>(bytes[i + k]);
                if ((next & 0xC0) != 0x80) return true;
                character = (character << 6) | (next & 0x3F);
            }
            advance = AdvanceOf(character);
            i += size;
        }
        if (advance < 0.0) return true;
        width += advance;
        if (width > available) return true;
    }
    return false;
}

void InputBox::UpdateWrapping(bool wholeText) {
    if (!wholeText && changedFrom_ < 0) return;
    const long length = Send(SCI_GETLENGTH);
    bool wrap = wrapping_;
    if (wholeText || (wrapping_ && length <= kRecheckWholeTextBytes)) {
        wrap = MayWrap(0, length);
    } else if (!wrapping_) {
        wrap = MayWrap(changedFrom_, changedTo_);
    }
    changedFrom_ = changedTo_ = -1;
    if (wrap == wrapping_) return;
    wrapping_ = wrap;
    Send(SCI_SETWRAPMODE, wrap ? SC_WRAP_WORD : SC_WRAP_NONE);
}

int InputBox::DisplayLinesOf(int line) {
    Send(SCI_ENSUREVISIBLE, line);  // wraps the text as far as the line
    return static_cast<int>(Send(SCI_WRAPCOUNT, line));
}

bool InputBox::LongLinesWrap() const {
    if (Send(SCI_GETWRAPMODE) != SC_WRAP_NONE) return true;
    // Every line measured as QScintilla measures it for drawing.
    const double width = contentsRect().width() - 2.0 * kTextMarginPixels;
    for (long line = 0; line < Send(SCI_GETLINECOUNT); ++line) {
        const std::string_view bytes =
            Bytes(Send(SCI_POSITIONFROMLINE, line), Send(SCI_GETLINEENDPOSITION, line));
        const std::string text(bytes);
        if (SendScintilla(SCI_TEXTWIDTH, static_cast<uintptr_t>(STYLE_DEFAULT), text.c_str()) >
            width) {
            return false;
        }
    }
    return true;
}

}  // namespace quorvel::window
