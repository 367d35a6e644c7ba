#include "desktop/app/program.h"

#include <cstdio>
#include <cstdlib>

#include "core/platform/automation/apartment.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/scriptcontrol/engine_start.h"
#include "core/script/calculation.h"
#include "desktop/app/display_loss.h"
#include "desktop/app/display_start.h"
#include "desktop/app/exit_routines.h"
#include "desktop/platform/window/application.h"
#include "desktop/platform/window/window.h"
#include "desktop/ui/main_window.h"

namespace quorvel::app {

std::unique_ptr<script::ScriptHost> g_scriptHost;

namespace {

// The UI framework of the UI thread and the program's one window, released by the exit
// processing before OLE is uninitialised; while the framework lives, a display that goes
// away ends the program in one line.
std::unique_ptr<window::Application> g_uiFramework;
std::unique_ptr<DisplayLossGuard> g_displayLossGuard;
std::unique_ptr<ui::MainWindow> g_mainWindow;

void RunExitProcessing() {
    RunExitRoutines();
    g_mainWindow.reset();
    g_uiFramework.reset();
    g_displayLossGuard.reset();
    automation::OleUninitialize();
}

}  // namespace

int RunProgram(int& argc, char** argv, const automation::ObjectRegistry& registry) {
    automation::OleInitialize();
    {
        const DisplayStartGuard guard;
        g_uiFramework = std::make_unique<window::Application>(argc, argv);
    }
    g_displayLossGuard = std::make_unique<DisplayLossGuard>();

    // An engine that cannot start ends the process with a signal: say why before it tries.
    if (!scriptcontrol::EngineCanStart()) {
        const std::string message = scriptcontrol::EngineCannotStartMessage();
        std::fprintf(stderr, "quorvel: %s\n", message.c_str());
        window::ShowMessage(codepage::GbkFromUtf8(message));
        EndProgram(1);
    }
    g_scriptHost = std::make_unique<script::ScriptHost>(registry);
    AddExitRoutine(OnProgramExit);

    g_mainWindow = ui::MainWindow::Show(*g_scriptHost, OnWindowCreated);
    if (!g_mainWindow || !g_mainWindow->window()) {
        std::fputs("quorvel: the main window could not be created\n", stderr);
        ClearExitRoutines();
        g_displayLossGuard.reset();
        std::exit(-1);
    }
    if (!g_mainWindow->window()->IsOpen()) return 0;
    return g_uiFramework->RunMessageLoop();
}

void OnWindowCreated() {
    if (g_scriptHost->ExecuteStatement(script::CalcScript())) return;
    window::ShowMessage(script::ScriptLoadFailedMessage());
    // A start that could not load its script has failed, and says so to whoever started it.
    EndProgram(1);
}

void OnProgramExit() { g_scriptHost.reset(); }

void EndProgram(int exitCode) {
    RunExitProcessing();
    std::exit(exitCode);
}

}  // namespace quorvel::app
