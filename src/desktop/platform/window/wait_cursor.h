// The wait cursor over all of the program's windows while a long task runs on the UI thread,
// which can then neither repaint nor answer: the pointer says so instead of the window.
//
// It does not decide what is long (its user does, before the task starts), does not process
// events, and does not show anything else. Guards may nest; the cursor each one found comes
// back when it ends, on every path out of the task.
#pragma once

namespace quorvel::window {

class WaitCursor {
public:
    // Shows the wait cursor at once when `shown`; otherwise the guard does nothing.
    explicit WaitCursor(bool shown = true);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_;
};

}  // namespace quorvel::window
