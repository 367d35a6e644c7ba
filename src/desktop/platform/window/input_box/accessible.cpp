// The input box's accessible: Qt's text and editable-text interfaces, answered by the box's
// own offset-based methods (UTF-16 offsets, as Qt's text boxes count them). An edit through
// here is a user's change: the box announces it once.
#include "desktop/platform/window/input_box/accessible.h"

#include <QAccessibleWidget>
#include <mutex>
#include <tuple>

#include "desktop/platform/window/input_box/input_box.h"

namespace quorvel::window::detail {

namespace {

// Answers Qt's text queries by passing them on to the box's own offset methods, UTF-16 offsets as
// given; it keeps no state of its own and reaches the box through widget().
class InputBoxAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit InputBoxAccessible(InputBox* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    // Each interface is handed out as this object cast to that base, so Qt gets the right address
    // within the multiply inherited object; any other type goes to QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only is asked of the box at each call, and editable is always its opposite.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.readOnly = Box()->IsReadOnly();
        state.editable = !state.readOnly;
        return state;
    }

    // The value is the whole text: CharacterCount() is the end offset in the same UTF-16 count
    // that TextRange takes.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Box()->TextRange(0, Box()->CharacterCount());
        return QAccessibleWidget::text(kind);
    }

    // Setting the value replaces the whole text as one user edit through ReplaceRange, so
    // TextEdited follows once; any other kind goes to QAccessibleWidget.
    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        Box()->ReplaceRange(0, Box()->CharacterCount(), text);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // There is only selection 0; any other index, or no selection, leaves both offsets at 0.
        if (selectionIndex != 0 || !Box()->HasSelection()) return;
        std::tie(*startOffset, *endOffset) = Box()->SelectionOffsets();
    }
    int selectionCount() const override { return Box()->HasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    // Putting the caret where it already stands collapses the selection without moving the caret.
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) Box()->SetCaretOffset(Box()->CaretOffset());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) Box()->Select(startOffset, endOffset);
    }
    int cursorPosition() const override { return Box()->CaretOffset(); }
    void setCursorPosition(int position) override { Box()->SetCaretOffset(position); }
    QString text(int startOffset, int endOffset) const override {
        return Box()->TextRange(startOffset, endOffset);
    }
    int characterCount() const override { return Box()->CharacterCount(); }
    QRect characterRect(int offset) const override { return Box()->CharacterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return Box()->OffsetAt(point); }
    // Scrolls the range into view through the box, which works in the same UTF-16 offsets as every
    // other call here.
    void scrollToSubstring(int startIndex, int endIndex) override {
        Box()->ScrollToRange(startIndex, endIndex);
    }
    // Returns an empty range at the offset with no attributes, e.g. offset 5 gives 5..5.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;  // plain text: no attributes of its own
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override {
        // Deleting is replacing with nothing, and inserting replaces an empty range: insertText(3,
        // "x") replaces 3..3.
        Box()->ReplaceRange(startOffset, endOffset, {});
    }
    void insertText(int offset, const QString& text) override {
        Box()->ReplaceRange(offset, offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        Box()->ReplaceRange(startOffset, endOffset, text);
    }

private:
    // The static_cast holds because the factory makes this object only for an InputBox.
    InputBox* Box() const { return static_cast<InputBox*>(widget()); }
};

// Returns nullptr for any other object, so that Qt goes on to its other factories.
QAccessibleInterface* InputBoxAccessibleFactory(const QString& className, QObject* object) {
    // Qt asks with the most derived class name first, so this answers before QScintilla's
    // own factory, which knows its base class only.
    if (object && object->isWidgetType() &&
        className == QLatin1String(InputBox::staticMetaObject.className())) {
        return new InputBoxAccessible(static_cast<InputBox*>(object));
    }
    return nullptr;
}

}  // namespace

// The once flag turns every call after the first into no-op, even when calls come from several
// threads.
void InstallInputBoxAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(InputBoxAccessibleFactory); });
}

}  // namespace quorvel::window::detail
