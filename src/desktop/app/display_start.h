// A start of the UI framework that cannot open a display ends as a terminal program should:
// one line on standard error naming the problem, exit code 1, no abort and no core dump.
#pragma once

#include <string_view>

namespace quorvel::app {

// Writes "quorvel: cannot open a display: <reason>" on standard error.
void ReportNoDisplay(std::string_view reason);

// While it lives, the window system's messages are held back; if the framework then gives
// up for want of a platform (Qt's fatal "no Qt platform plugin could be initialized"), the
// first held message becomes the reason of ReportNoDisplay and the process exits with 1.
// At its end the held messages go on to the previous message handler, in order.
class DisplayStartGuard {
public:
    DisplayStartGuard();
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

}  // namespace quorvel::app
