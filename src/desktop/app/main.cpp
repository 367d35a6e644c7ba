// Quorvel, the coefficient-of-variation calculator.
#include "core/platform/scriptcontrol/script_control.h"
#include "desktop/app/command_line.h"
#include "desktop/app/program.h"

int main(int argc, char** argv) {
    if (const auto answered = quorvel::app::HandleCommandLine(argc, argv)) return *answered;
    const int exitCode =
        quorvel::app::RunProgram(argc, argv, quorvel::scriptcontrol::StandardRegistry());
    quorvel::app::EndProgram(exitCode);
}
