// The read-out: a single-line, read-only edit box that only the program writes, on Qt's line
// edit. It behaves as the platform's read-only edit box: its text can be selected and
// copied, a caret shows where a Shift+arrow selection starts while it has the focus, and
// the selection is hidden while the box does not have the focus (the window inactive
// included) and shown again when the focus comes back, as in the input box.
#pragma once

#include <QBasicTimer>
#include <QLineEdit>
#include <QString>

namespace quorvel::window::detail {

class ReadOutBox : public QLineEdit {
public:
    explicit ReadOutBox(QWidget* parent);

    // The program's write: shown from its beginning, without a signal, with no selection.
    void SetValue(const QString& value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The caret is shown at once after each move, then blinks at the platform's rate.
    void RestartCaret();
    void StopCaret();

    QString value_;
    // The selection kept while it is hidden: its anchor and the caret, in characters.
    int keptAnchor_ = -1;
    int keptCaret_ = -1;
    bool caretShown_ = false;
    QBasicTimer caretBlink_;
};

}  // namespace quorvel::window::detail
