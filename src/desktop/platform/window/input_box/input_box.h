// The input box: a multi-line plain-text box that holds a spreadsheet column of a million
// lines and stays quick, built on QScintilla's editor. Its text is UTF-8 with CR LF line
// breaks (every way text comes in is turned that way), so that an all-ASCII text already is
// what the program reads.
//
// It behaves as the platform's multi-line edit box: Qt's standard keys for moving, selecting,
// editing, undo and redo; input methods; long lines wrapped at the box's width with no
// horizontal scrolling; pastes and drops by the rule for text from outside; the selection
// hidden while the box has no focus; a context menu of Qt's own wording (so Qt's translations
// apply); its text readable and writable through accessibility (accessible.h, which the form
// installs).
//
// It does not: handle Tab, Enter or Escape on its own (the form's key filter decides them, and
// calls InsertLineBreak for Enter); raise the program's events (the form connects TextEdited);
// know anything of the calculator (the longest text it takes and the refusal of a longer one
// are handed to it).
//
// One way in: every edit that puts bytes in or takes them out (typing, an input method's
// commit, Enter, the delete keys, a cut, a paste, a drop, a drag within the box, an edit
// through accessibility, a program's write) goes through PutIn (edits.cpp), which keeps long
// lines in soft-broken rows (soft_breaks.h, rows.h) in the same step of undo. Undo and redo
// alone are QScintilla's: they bring back bytes that PutIn once put there.
//
// Wrapping: QScintilla wraps by measuring every line of the document, which costs seconds at a
// million lines, and forces all of it at once on some caret moves. Lines short enough never
// wrap, so the box tells QScintilla to wrap only while some line may be too long for its width
// (no line does in a column of numbers); what is shown is the same either way. Lines longer
// than kSoftBreakLineBytes never reach QScintilla's wrapping: they are soft-broken.
#pragma once

#include <QClipboard>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QPoint>
#include <QString>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "desktop/platform/window/input_box/soft_breaks.h"
#include "desktop/platform/window/input_box/words.h"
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

    // The longest line left to QScintilla to lay out: it lays out a line whole to draw it or
    // move in it, some two seconds a megabyte at every keystroke. A longer one is soft-broken.
    static constexpr std::size_t kSoftBreakLineBytes = 4096;

    // The most characters a paste or a drop may bring, and what is shown when one brings
    // more; what is shown when one would need more memory than the process can have
    // (paste_need.h). Either is refused whole, the box left as it was. No limit of
    // characters until one is set.
    void SetPasteLimits(std::size_t characters, const Text& tooLong, const Text& tooLargeForMemory);

    // The whole text as the program reads it: GBK, every line break CR LF. What an input
    // method is still composing is not part of it.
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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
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
    using EditorPosition = input_box::EditorPosition;
    using EditorOffset = input_box::EditorOffset;
    using TextOffset = input_box::TextOffset;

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

    // Edits that merge into one step of undo while they follow each other, as typing does
    // in every text box: characters typed on, Backspace pressed again, Delete again.
    enum class Run { None, Typing, Backspacing, Deleting };

    // The room left and right of the text, as Qt's own text boxes leave it.
    static constexpr long kTextMarginPixels = 4;

    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return SendScintilla(message, wParam, lParam);
    }

    // --- The editor's places (offsets.cpp) ---
    std::string_view Bytes(EditorPosition from, EditorPosition to) const;
    EditorPosition Length() const;
    EditorPosition Caret() const;
    EditorPosition Anchor() const;
    EditorPosition SelectionStart() const;
    EditorPosition SelectionEnd() const;
    // The row (QScintilla's line) a position is on, and where it starts and ends.
    long RowOf(EditorPosition position) const;
    EditorPosition RowStart(long row) const;
    EditorPosition RowEnd(long row) const;
    // Between the editor's places and the text's offsets, past the soft breaks and what an
    // input method is composing.
    EditorPosition PositionOf(TextOffset offset) const;
    TextOffset OffsetOf(EditorPosition position) const;
    EditorPosition PositionOfEditorOffset(EditorOffset offset) const;
    EditorOffset EditorOffsetOf(EditorPosition position) const;
    void EnsureCharacterIndex() const;
    // The bytes from `from` to `to` as text: no soft breaks, no composed text.
    std::string TextBetween(EditorPosition from, EditorPosition to) const;
    input_box::TextWalk Walk() const;

    // --- The one way in (edits.cpp) ---
    // Puts `text` (UTF-8, CR LF line breaks) in place of the bytes from `from` to `to` as one
    // step of undo, or as part of the run of edits `run` goes on, soft-breaking the lines
    // that need it; where the text went.
    std::pair<EditorPosition, EditorPosition> PutIn(std::string_view text, EditorPosition from,
                                                    EditorPosition to, Run run = Run::None);
    // Ends a run of typing or deleting: whatever comes next is a step of undo of its own.
    void EndRun();
    // Widens the range that `text` is to replace over a soft break beside it where the text
    // begins or ends with a line break, which takes the soft break's place: the two would
    // show an empty row that is no line of the text.
    void WidenOverSoftBreaks(std::string_view text, EditorPosition& from, EditorPosition& to) const;
    // Puts the caret after an edit, as typing leaves it.
    void PlaceCaret(EditorPosition at);

    // --- Keys, mouse and commands (keys.cpp) ---
    // Runs one of QScintilla's commands for a key or a menu entry: moves and selections are
    // QScintilla's where a soft break makes no difference, the rest the box's own.
    void RunCommand(unsigned int message);
    void TypeText(const QString& typed);
    void DeleteBack();
    void DeleteForward();
    void MoveTo(EditorPosition caret, bool extend);
    void Select(EditorPosition anchor, EditorPosition caret);

    // --- Input methods (input_method.cpp) ---
    // Hands the text an input method is composing to QScintilla (an empty one withdraws it).
    void Compose(const QString& preedit, const QList<QInputMethodEvent::Attribute>& attributes);

    // --- Clipboard and drops (clipboard.cpp) ---
    void CutSelection();
    void CopySelection();
    void Paste();
    void PasteFrom(QClipboard::Mode mode);
    // Shown once the paste or drop that is refused has returned.
    void Refuse(const Text& message) const;
    // Text from outside in place of the bytes from `from` to `to`, refused whole beyond the
    // paste limits; where it went, or nothing.
    bool PutInFromOutside(const QMimeData& source, EditorPosition from, EditorPosition to,
                          std::pair<EditorPosition, EditorPosition>& put);
    void DeleteSelection();

    // --- QScintilla's notifications (edits.cpp) ---
    void OnModified(int position, int type, int length);
    void OnUpdateUi(int updated);
    void FlushPendingInsertion();
    void FinishEdit();
    void ReleaseFreedMemory();

    // --- Look and wrapping (input_box.cpp, wrapping.cpp) ---
    void ApplyLook();
    void ApplyFont();
    // The widths of the characters in the font QScintilla draws with, for the wrapping.
    void MeasureFont(const QFont& font);
    void UpdateWrapping(bool wholeText);
    bool MayWrap(EditorPosition from, EditorPosition to) const;
    double AdvanceOf(char32_t character) const;
    // The width of a row up to the character at `i` and with it, which `i` is moved past.
    double AdvanceAt(std::string_view bytes, std::size_t& i, double width) const;
    double AvailableWidth() const;

    int editDepth_ = 0;
    bool edited_ = false;  // a user's change since the outermost scope began
    bool programWrite_ = false;
    bool composing_ = false;  // an input method's uncommitted text is coming and going
    bool selectionHidden_ = true;
    bool wrapping_ = false;  // QScintilla is asked to wrap
    Run run_ = Run::None;    // a step of undo is open for it
    EditorPosition runCaret_;
    long changedFrom_ = -1;  // the bytes changed since the wrapping was last checked
    long changedTo_ = -1;
    long changedBytes_ = 0;      // since memory was last handed back
    long pendingInsertAt_ = -1;  // an insertion still to be told to a screen reader
    long pendingInsertLength_ = 0;
    long preeditFrom_ = -1;  // what an input method is composing, in the editor's bytes
    long preeditLength_ = 0;
    mutable bool characterIndex_ = false;
    input_box::SoftBreaks softBreaks_;
    std::size_t pasteLimit_ = static_cast<std::size_t>(-1);
    Text pasteTooLong_;
    Text pasteTooLargeForMemory_ = "Out of memory";
    QElapsedTimer doubleClicked_;  // for a third click, which selects the line
    QPoint doubleClickedAt_;
    // The widths QScintilla gives the characters, in pixels; below 0 for one that it draws
    // as a marked name (control characters, invalid bytes) or that is not measured.
    QFontMetricsF metrics_{QFont()};
    std::array<double, 128> asciiAdvance_{};
    mutable std::unordered_map<char32_t, double> advance_;
    double tabPixels_ = 0.0;
    double markAdvance_ = 0.0;  // at least the width of a character drawn as a marked name
};

}  // namespace quorvel::window
