// The read-out box. Qt's line edit removes its selection when it loses the focus by Tab
// (and draws it on in an inactive window), and draws no caret at all when it is read-only;
// the box keeps the selection aside while it is unfocused and puts it back on return, and
// draws its own caret.
//
// An assistive tool may set a line edit's text through accessibility even when it is
// read-only; the box puts back the program's value at once, so a read-out never shows a
// figure the calculation did not give.
#include "desktop/platform/window/read_out_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimerEvent>
#include <algorithm>

namespace quorvel::window::detail {

ReadOutBox::ReadOutBox(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != value_) SetValue(value_);
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (hasFocus()) RestartCaret();
    });
}

void ReadOutBox::SetValue(const QString& value) {
    value_ = value;
    keptAnchor_ = keptCaret_ = -1;
    const QSignalBlocker quiet(this);
    setText(value);
    setCursorPosition(0);  // a long value shows its beginning
}

void ReadOutBox::focusInEvent(QFocusEvent* event) {
    if (keptAnchor_ >= 0) {
        // Back before the line edit sees the focus, which then keeps it instead of
        // selecting everything as it does for a Tab into a box without a selection.
        const QSignalBlocker quiet(this);
        setSelection(keptAnchor_, keptCaret_ - keptAnchor_);
    }
    keptAnchor_ = keptCaret_ = -1;
    QLineEdit::focusInEvent(event);
    RestartCaret();
}

void ReadOutBox::focusOutEvent(QFocusEvent* event) {
    StopCaret();
    // A context menu opening over the box keeps the selection shown.
    if (event->reason() != Qt::PopupFocusReason && hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + selectionLength();
        keptCaret_ = cursorPosition();
        keptAnchor_ = keptCaret_ == start ? end : start;
        const QSignalBlocker quiet(this);
        deselect();
    }
    QLineEdit::focusOutEvent(event);
}

void ReadOutBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!caretShown_ || !hasFocus()) return;
    // Qt's caret rectangle is wider than the caret, for repainting: the caret itself is the
    // style's caret width, centred on it as Qt's line edit places its own.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int width = std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this));
    const QRect around = cursorRect();
    const int x = around.center().x() + 1 - width / 2;
    QPainter painter(this);
    painter.fillRect(QRect(x, around.top(), width, around.height() - 1),
                     palette().color(QPalette::Text));
}

void ReadOutBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() != caretBlink_.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    update(cursorRect());
}

void ReadOutBox::RestartCaret() {
    caretShown_ = true;
    // A flash time of zero or less means a caret that does not blink.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0) {
        caretBlink_.start(flash / 2, this);
    } else {
        caretBlink_.stop();
    }
    update();
}

void ReadOutBox::StopCaret() {
    caretBlink_.stop();
    caretShown_ = false;
    update();
}

}  // namespace quorvel::window::detail
