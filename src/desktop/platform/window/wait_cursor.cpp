// WaitCursor on Qt's override cursor. Qt hands a cursor change to the window system as it is
// made, so the wait cursor shows although the event loop does not run again until the task
// has ended.
#include "desktop/platform/window/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace quorvel::window {

WaitCursor::WaitCursor(bool shown) : shown_(shown) {
    if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    if (shown_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace quorvel::window
