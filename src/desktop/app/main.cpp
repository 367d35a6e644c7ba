// Quorvel, the coefficient-of-variation calculator.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "core/messages.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/platform/streams/standard_streams.h"
#include "desktop/app/command_line.h"
#include "desktop/app/program.h"
#include "desktop/platform/window/window.h"

int main(int argc, char** argv) {
    // Before Qt opens anything: a closed standard error must not become the display connection.
    if (!quorvel::streams::OpenClosedStandardDescriptors()) {
        std::fprintf(stderr, "quorvel: cannot open /dev/null: %s\n", std::strerror(errno));
        return 1;
    }
    if (const auto answered = quorvel::app::HandleCommandLine(argc, argv)) return *answered;
    // Without the code page every character beyond ASCII would silently become '?'.
    if (!quorvel::codepage::ConverterAvailable()) {
        const std::string_view message = quorvel::messages::kNoCodePageConverter;
        std::fprintf(stderr, "quorvel: %.*s\n", static_cast<int>(message.size()), message.data());
        return 1;
    }
    int exitCode = 1;
    try {
        exitCode = quorvel::app::RunProgram(argc, argv, quorvel::scriptcontrol::StandardRegistry());
    } catch (const std::bad_alloc&) {
        // Thrown outside any handler, from inside the toolkit: nothing of it can be trusted.
        quorvel::window::EndOutOfMemory();
    }
    quorvel::app::EndProgram(exitCode);
}
