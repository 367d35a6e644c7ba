// The input box on QScintilla: the editor's settings, reading and writing the whole text, the
// edits a user makes through the box's own methods, focus and look. The rest of the box lives
// beside it, one concern a file: edits.cpp (the one way in, the edit scopes and QScintilla's
// notifications), offsets.cpp, keys.cpp, input_method.cpp, clipboard.cpp (pastes, drops and
// copies), context_menu.cpp and wrapping.cpp (see input_box.h).
#include "desktop/platform/window/input_box/input_box.h"

#include <QFocusEvent>
#include <algorithm>
#include <cmath>

#include "core/text/outside_text.h"
#include "core/text/text.h"
#include "desktop/platform/window/qt_text.h"

namespace quorvel::window {

InputBox::InputBox(QWidget* parent)
    : QsciScintillaBase(parent),
      softBreaks_([this](EditorPosition from, EditorPosition to) { return Bytes(from, to); }) {
    // A document without a style byte per character: nothing here is coloured by syntax.
    const long document = Send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
    Send(SCI_SETDOCPOINTER, 0, document);
    Send(SCI_RELEASEDOCUMENT, 0, document);
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    Send(SCI_SETEOLMODE, SC_EOL_CRLF);
    // Pastes and drops come in with CR LF line breaks already (PastedTextUtf8), and keep the
    // box's soft breaks, which QScintilla's conversion would turn into line breaks.
    Send(SCI_SETPASTECONVERTENDINGS, 0);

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
}

InputBox::~InputBox() = default;

// --- Reading and writing --------------------------------------------------------------

void InputBox::SetPasteLimits(std::size_t characters, const Text& tooLong,
                              const Text& tooLargeForMemory) {
    pasteLimit_ = characters;
    pasteTooLong_ = tooLong;
    pasteTooLargeForMemory_ = tooLargeForMemory;
}

Text InputBox::ReadText() const {
    const EditorPosition end = Length();
    if (!softBreaks_.Any() && preeditFrom_ < 0) {
        return detail::TextFromInputBoxUtf8(Bytes(EditorPosition{0}, end));
    }
    return detail::TextFromInputBoxUtf8(TextBetween(EditorPosition{0}, end));
}

void InputBox::WriteText(const Text& text) {
    EndRun();
    programWrite_ = true;
    Send(SCI_SETUNDOCOLLECTION, 0);
    Send(SCI_CLEARALL);
    preeditFrom_ = -1;
    PutIn(detail::InputBoxUtf8FromText(text), EditorPosition{0}, EditorPosition{0});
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
    return detail::QStringFromUtf8(input_box::CopiedText(TextBetween(EditorPosition{0}, Length())));
}

std::size_t InputBox::CountLines() const {
    // The soft breaks start rows, not lines of the text. Whether the text's last line is
    // empty is seen past the soft breaks at its end (an edit may leave some there).
    const long lines = Send(SCI_GETLINECOUNT) - static_cast<long>(softBreaks_.Positions().size());
    const EditorPosition end = softBreaks_.Before(Length());
    const bool lastLineEmpty = end.value == 0 || Send(SCI_GETCHARAT, end.value - 1) == '\n';
    return quorvel::text::CountPiecesOfLines(static_cast<std::size_t>(lines),
                                             lastLineEmpty ? 0 : 1);
}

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
    const QByteArray utf8 = text.toUtf8();
    const std::string inserted = quorvel::text::WithCrLfLineBreaks(
        {utf8.constData(), static_cast<std::size_t>(utf8.size())});
    const auto [start, end] = PutIn(inserted, PositionOf(TextOffset{std::min(from, to)}),
                                    PositionOf(TextOffset{std::max(from, to)}));
    PlaceCaret(end);
}

void InputBox::InsertLineBreak() {
    EditScope scope(*this);
    if (IsReadOnly()) return;
    const auto [start, end] = PutIn("\r\n", SelectionStart(), SelectionEnd(), Run::Typing);
    PlaceCaret(end);
}

void InputBox::Undo() {
    EditScope scope(*this);
    EndRun();
    Send(SCI_UNDO);
}

void InputBox::Redo() {
    EditScope scope(*this);
    EndRun();
    Send(SCI_REDO);
}

// --- Events ----------------------------------------------------------------------------------

bool InputBox::event(QEvent* event) {
    EditScope scope(*this);
    // A run of typing ends where the user turns to something else.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::Drop: EndRun(); break;
        default: break;
    }
    return QsciScintillaBase::event(event);
}

bool InputBox::viewportEvent(QEvent* event) {
    EditScope scope(*this);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Drop: EndRun(); break;
        default: break;
    }
    return QsciScintillaBase::viewportEvent(event);
}

void InputBox::focusInEvent(QFocusEvent* event) {
    selectionHidden_ = false;
    Send(SCI_HIDESELECTION, 0);
    QsciScintillaBase::focusInEvent(event);
}

void InputBox::focusOutEvent(QFocusEvent* event) {
    EndRun();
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
    MeasureFont(measured);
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

}  // namespace quorvel::window
