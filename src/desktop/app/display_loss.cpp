// Ending the program in one line when its display goes away under it (display_loss.h).
#include "desktop/app/display_loss.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorvel::app {
namespace {

QtMessageHandler g_previousHandler = nullptr;
std::atomic<bool> g_guarded{false};

// Qt's platforms say it this way: "The X11 connection broke (error 1). Did the X11 server
// die?", and "The Wayland connection broke. Did the Wayland compositor die?".
bool IsBrokenConnection(QtMsgType type, const QString& text) {
    return type != QtDebugMsg && type != QtInfoMsg &&
           text.contains(QLatin1String("connection broke"));
}

[[noreturn]] void EndForLostDisplay(std::string_view reason) {
    ReportLostDisplay(reason);
    std::fflush(stdout);
    // Not exit(): its handlers would take the UI framework down under its running loop.
    std::_Exit(1);
}

void EndOnBrokenConnection(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_guarded && IsBrokenConnection(type, text))
        EndForLostDisplay(text.section(u'\n', 0, 0).trimmed().toStdString());
    if (g_previousHandler) g_previousHandler(type, context, text);
}

// Runs before the exit handlers registered earlier, the UI framework's destruction among
// them: an exit() while the window system runs, which no code of the program makes.
void EndOnExitWhileGuarded() {
    if (g_guarded) EndForLostDisplay("the window system ended the program");
}

}  // namespace

void ReportLostDisplay(std::string_view reason) {
    std::string line = "quorvel: lost the connection to the display: ";
    line.append(reason);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

DisplayLossGuard::DisplayLossGuard() {
    static const bool registered = std::atexit(EndOnExitWhileGuarded) == 0;
    static_cast<void>(registered);
    g_previousHandler = qInstallMessageHandler(EndOnBrokenConnection);
    g_guarded = true;
}

DisplayLossGuard::~DisplayLossGuard() {
    g_guarded = false;
    qInstallMessageHandler(g_previousHandler);
}

}  // namespace quorvel::app
