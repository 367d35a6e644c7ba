// A display that goes away under the running program (its X server ends, or its connection is
// killed, as xkill does) ends the program as a terminal program should: one line on standard
// error naming the problem, exit code 1, no crash and no core dump.
//
// Qt's X11 platform reports the broken connection and then calls exit(1) from inside its event
// loop. The exit handlers would destroy the UI framework while that loop still runs on the
// stack, and the program died of a segmentation fault. What the guard does not do: end the
// program orderly (no exit routine runs, since the UI framework cannot be taken down from
// inside its own loop); the system takes back what the process held.
#pragma once

#include <string_view>

namespace quorvel::app {

// Writes "quorvel: lost the connection to the display: <reason>" on standard error.
void ReportLostDisplay(std::string_view reason);

// While it lives, the window system's report of a broken connection ends the process at once
// with ReportLostDisplay and exit code 1; so does an exit() from anywhere else (which no code
// of the program calls while a guard lives), without running the exit handlers. Messages of
// any other kind go on to the previous message handler.
class DisplayLossGuard {
public:
    DisplayLossGuard();
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
};

}  // namespace quorvel::app
