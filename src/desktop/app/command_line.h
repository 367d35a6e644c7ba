// What the command line asks for before any window exists: help, the version, a wrong
// option, or a start without a display. Runs before the UI framework, so that none of these
// needs a display and none of them ends in the framework's abort.
#pragma once

#include <optional>

namespace quorvel::app {

// Answers --help and --version on standard output (exit code 0, or 1 with "write error: ..."
// on standard error when they could not be written), a wrong argument with a
// usage line on standard error (exit code 2), and a start with no display to open with one
// line on standard error (exit code 1). Returns nothing when the program is to start; Qt's
// own options (-style NAME, -platform NAME, -session ID ...) are left for the UI framework.
std::optional<int> HandleCommandLine(int argc, const char* const* argv);

}  // namespace quorvel::app
