#include "desktop/app/display_start.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/quote.h"

namespace quorvel::app {
namespace {

struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
std::vector<HeldMessage> g_heldMessages;

// The platform plugins speak in the categories qt.qpa.* ("could not connect to display").
bool IsWindowSystemMessage(const QMessageLogContext& context) {
    return context.category && std::string_view(context.category).substr(0, 6) == "qt.qpa";
}

QString FirstLine(const QString& text) { return text.section(u'\n', 0, 0).trimmed(); }

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        QString reason = QStringLiteral("no Qt platform plugin could be initialized");
        for (const HeldMessage& held : g_heldMessages) {
            if (held.type != QtDebugMsg && held.type != QtInfoMsg) {
                reason = FirstLine(held.text);
                break;
            }
        }
        ReportNoDisplay(reason.toStdString());
        std::fflush(stdout);
        // Qt aborts once a fatal message's handler returns; not returning is the one way
        // around it. Nothing of the program exists yet that needs an orderly end.
        std::_Exit(1);
    }
    if (IsWindowSystemMessage(context)) {
        g_heldMessages.push_back({type, context.file ? context.file : "",
                                  context.function ? context.function : "",
                                  context.category ? context.category : "", context.line, text});
        return;
    }
    if (g_previousHandler) g_previousHandler(type, context, text);
}

}  // namespace

void ReportNoDisplay(std::string_view reason) {
    std::string line = "quorvel: cannot open a display: ";
    // The reason quotes the display's name or the platform's, as the user gave them.
    line.append(text::EscapeControlCharacters(reason));
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

DisplayStartGuard::DisplayStartGuard() { g_previousHandler = qInstallMessageHandler(HoldOrEnd); }

DisplayStartGuard::~DisplayStartGuard() {
    qInstallMessageHandler(g_previousHandler);
    std::vector<HeldMessage> held;
    held.swap(g_heldMessages);
    if (!g_previousHandler) return;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.c_str(), message.line,
                                         message.function.c_str(), message.category.c_str());
        g_previousHandler(message.type, context, message.text);
    }
}

}  // namespace quorvel::app
