// Quorvel, the coefficient-of-variation calculator.
#include <cstdio>
#include <string_view>

#include "core/messages.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "desktop/app/command_line.h"
#include "desktop/app/program.h"

int main(int argc, char** argv) {
    if (const auto answered = quorvel::app::HandleCommandLine(argc, argv)) return *answered;
    // Without the code page every character beyond ASCII would silently become '?'.
    if (!quorvel::codepage::ConverterAvailable()) {
        const std::string_view message = quorvel::messages::kNoCodePageConverter;
        std::fprintf(stderr, "quorvel: %.*s\n", static_cast<int>(message.size()), message.data());
        return 1;
    }
    const int exitCode =
        quorvel::app::RunProgram(argc, argv, quorvel::scriptcontrol::StandardRegistry());
    quorvel::app::EndProgram(exitCode);
}
