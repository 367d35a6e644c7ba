// The input box: a multi-line plain-text box that holds a spreadsheet column of a million
// lines and stays quick, built on QScintilla's editor. Its text is UTF-8 with CR LF line
// breaks (every way text comes in is turned that way), so that an all-ASCII text already is
// what the program reads.
//
// It behaves as the platform's multi-line edit box: Qt's standard keys for moving, selecting,
// editing, undo and redo; input methods; long lines wrapped at the box's width with no
// horizontal scrolling; pastes and drops through PastedTextUtf8; the selection hidden
// while the box has no focus; a context menu of Qt's own wording (so Qt's translations apply);
// its text readable and writable through accessibility (input_box_accessible.h, which the
// form installs).
//
// It does not: handle Tab, Enter or Escape on its own (the form's key filter decides them, and
// calls InsertLineBreak for Enter); raise the program's events (the form connects TextEdited);
// know anything of the calculator.
//
// Wrapping: QScintilla wraps by measuring every line of the document, which costs seconds at a
// million lines, and forces all of it at once on some caret moves. Lines short enough never
// wrap, so the box tells QScintilla to wrap only while some line may be too long for its width
// (no line does in a column of numbers); what is shown is the same either way. A text whose
// lines do wrap still pays that price: a million of them keep QScintilla wrapping for seconds.
//
// Soft breaks: QScintilla also lays out a line whole at every keystroke in it, two seconds
// a megabyte. A line longer than kSoftBreakLineBytes that comes in whole (a paste, a drop,
// an edit through accessibility, a program's write) is broken at the box's width with lone
// LFs, which the box alone knows of: its text, its count, its offsets, its copies and what a
// screen reader hears pass over them. Typing that makes such a line too wide breaks it once
// more, in the same step of undo; other edits across a soft break leave the line to
// QScintilla's wrapping. Both sides of a soft break are the same place in the text.
#pragma once

#include <QClipboard>
#include <QFont>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QString>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/platform/window/qsci.h"
#include "desktop/platform/window/window.h"

class QMenu;
class QMimeData;

namespace quorvel::window {

class InputBox final : public QsciScintillaBase {
    Q_OBJECT

public:
    explicit InputBox(QWidget* parent = nullptr);
    ~InputBox() override;
    InputBox(const InputBox&) = delete;
    InputBox& operator=(const InputBox&) = delete;

    // The longest line that a paste, a drop or an edit through accessibility leaves to
    // QScintilla to wrap. QScintilla lays out a line whole to draw it or move in it, some
    // two seconds a megabyte at every keystroke; a longer line gets soft breaks instead
    // (input_box_soft_breaks.cpp).
    static constexpr std::size_t kSoftBreakLineBytes = 4096;

    // The whole text as the program reads it: GBK, every line break CR LF.
    Text ReadText() const;
    // How many pieces ReadText() gives at CR LF, from QScintilla's index of the lines, at the
    // same small cost for any size of text: the box holds no line break but CR LF, so its
    // lines are the pieces, less an empty last line.
    std::size_t CountLines() const;
    // Replaces the whole text as a program does: raises no TextEdited, clears the undo
    // history and puts the caret at the start.
    void WriteText(const Text& text);

    // Edits as a user makes them, each one change: TextEdited follows once when the text
    // changed. Offsets count UTF-16 code units, as Qt's strings and accessibility do.
    void InsertText(const QString& text);  // at the caret, in place of the selection
    void ReplaceRange(int from, int to, const QString& text);
    void InsertLineBreak();
    void Undo();
    void Redo();

    // The text with '\n' line breaks, as Qt's own text boxes give it.
    QString PlainText() const;
    QString TextRange(int from, int to) const;
    int CharacterCount() const;
    bool IsReadOnly() const;
    bool CanUndo() const;
    bool CanRedo() const;

    int CaretOffset() const;
    void SetCaretOffset(int offset);
    bool HasSelection() const;
    std::pair<int, int> SelectionOffsets() const;
    void Select(int from, int to);
    void SelectAll();
    // Whether the selection is drawn: only while the box has the focus.
    bool SelectionShown() const;

    // The screen rectangle of the character at offset, the offset at a screen point (or -1),
    // and scrolling a range into view: what a screen reader asks for.
    QRect CharacterRect(int offset) const;
    int OffsetAt(const QPoint& screenPoint) const;
    void ScrollToRange(int from, int to);

    // How many lines on screen the line of the text takes, once laid out at the box's width.
    int DisplayLinesOf(int line);
    // Whether every line that is too long for the box's width is wrapped: checks the text.
    bool LongLinesWrap() const;

    // The context menu of the box: Undo, Redo, Cut, Copy, Paste, Delete, Select All, in
    // Qt's own words; the caller owns it.
    QMenu* CreateContextMenu();

Q_SIGNALS:
    // A change of the user's is in place: once per change, also for a paste.
    void TextEdited();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

private:
    // Everything a user does runs inside an edit scope (the box's events, its own edit
    // methods); when the outermost one ends, a change made inside it is announced once.
    class EditScope {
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

    // The room left and right of the text, as Qt's own text boxes leave it.
    static constexpr long kTextMarginPixels = 4;

    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return SendScintilla(message, wParam, lParam);
    }
    std::string_view Bytes(long from, long to) const;
    // Offsets count the text as it is read, without the soft breaks; raw offsets count them.
    long PositionOf(int offset) const;
    int OffsetOf(long position) const;
    long PositionOfRaw(long rawOffset) const;
    long RawOffsetOf(long position) const;
    void EnsureCharacterIndex() const;

    // Hands the text an input method is composing to QScintilla (an empty one withdraws it).
    void Compose(const QString& preedit, const QList<QInputMethodEvent::Attribute>& attributes);

    void CutSelection();
    void CopySelection();
    void Paste();
    void PasteFrom(QClipboard::Mode mode);
    // Puts text from outside in place of the bytes from `from` to `to`; where it went, or
    // -1 for none.
    std::pair<long, long> PutInFromOutside(const QMimeData& source, long from, long to);
    void DeleteSelection();

    // The soft breaks: lone LFs that break a long line at the box's width on screen, and
    // are no part of the text (input_box_soft_breaks.cpp).
    const std::vector<long>& SoftBreaks() const;  // where they stand, in order
    bool IsSoftBreak(long position) const;
    long SoftBreaksBefore(long position) const;
    void NoteInsertion(long position, long length);
    void NoteRemoval(long position, long length);
    // The bytes from `from` to `to` without the soft breaks among them.
    std::string WithoutSoftBreaks(long from, long to) const;
    // Puts `text` (CR LF line breaks) in place of the bytes from `from` to `to`, with the
    // soft breaks it needs, and over a soft break that a line break of it takes the place
    // of (WidenOverSoftBreaks); where it went.
    std::pair<long, long> ReplaceBytes(std::string_view text, long from, long to);
    // Whether `text` (CR LF line breaks), put in place of the bytes from `from` to `to`,
    // makes a line that is to be broken; if so, `broken` is the text with its soft breaks.
    bool AddSoftBreaks(std::string_view text, long from, long to, std::string& broken) const;
    // Widens the range that `text` is to replace over a soft break beside it where the text
    // begins or ends with a line break, which takes the soft break's place: the two would
    // show an empty row that is no line of the text.
    void WidenOverSoftBreaks(std::string_view text, long& from, long& to) const;
    // Whether the caret's line is part of a line with soft breaks; whether typing there
    // makes it wider than the box; breaking it again after typing from `typedFrom`.
    bool OnBrokenLine(long position) const;
    bool TypingOverflows(std::string_view typed) const;
    void KeepBrokenLineInWidth(long typedFrom);
    bool SelectionCrossesSoftBreak() const;
    // Runs one of QScintilla's commands for a key or a menu entry, minding the soft breaks.
    void RunEdit(unsigned int message);
    // Moves the caret over the soft breaks next to it, before a key moves or deletes.
    void StepOverSoftBreaks(unsigned int message);

    void OnModified(int position, int type, int length);
    void OnUpdateUi(int updated);
    void FlushPendingInsertion();
    void FinishEdit();
    void ReleaseFreedMemory();

    void ApplyLook();
    void ApplyFont();
    // The widths of the characters in the font QScintilla draws with, for the wrapping.
    void MeasureFont(const QFont& font);
    void UpdateWrapping(bool wholeText);
    bool MayWrap(long from, long to) const;
    double AdvanceOf(char32_t character) const;
    // The width of the line up to the character at `i` and the character, which `i` is moved
    // past; below 0 where the character's width is not known (markAdvance_ is more than it).
    double AdvanceAt(std::string_view bytes, std::size_t& i, double width) const;
    double WidthOf(std::string_view bytes) const;
    double AvailableWidth() const;

    int editDepth_ = 0;
    bool edited_ = false;  // a user's change since the outermost scope began
    bool programWrite_ = false;
    bool composing_ = false;  // an input method's uncommitted text is coming and going
    bool selectionHidden_ = true;
    bool wrapping_ = false;  // QScintilla is asked to wrap
    long changedFrom_ = -1;  // the bytes changed since the wrapping was last checked
    long changedTo_ = -1;
    long changedBytes_ = 0;      // since memory was last handed back
    long pendingInsertAt_ = -1;  // an insertion still to be told to a screen reader
    long pendingInsertLength_ = 0;
    mutable bool characterIndex_ = false;
    mutable std::vector<long> softBreaks_;  // see SoftBreaks()
    mutable long unscannedFrom_ = -1;       // an insertion not yet looked at for them
    mutable long unscannedLength_ = 0;
    // The widths QScintilla gives the characters, in pixels; below 0 for one that it draws
    // as a wide blob (control characters, invalid bytes) or that is not measured.
    QFontMetricsF metrics_{QFont()};
    std::array<double, 128> asciiAdvance_{};
    mutable std::unordered_map<char32_t, double> advance_;
    double tabPixels_ = 0.0;
    double markAdvance_ = 0.0;  // at least the width of a character drawn as a marked name
};

}  // namespace quorvel::window
