// Pastes one long line into the real calculator window and times how long the window takes
// to answer again: values as people paste them, joined by commas into one line of at least
// the given number of bytes, put on the clipboard, then Ctrl+V into the input box until the
// key press has returned with the count shown, and until the repaint after it has run and
// the event loop is idle again. Then one keystroke at the end of the line, the same way.
//
// Run: build/bench/bench_long_line [bytes]
// 100,000,000 bytes unless given; on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise (QT_QPA_PLATFORM=xcb on a virtual X display for the window as the user has it).
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_input.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/script/calculation.h"
#include "core/script/script_host.h"
#include "desktop/platform/window/application.h"
#include "desktop/ui/main_window.h"

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_long_line: %s\n", what);
    std::exit(1);
}

void DropSizeHintWarning(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The time until the event loop, given back control, has nothing left to do.
double UntilIdleMs(Clock::time_point start) {
    QApplication::processEvents();
    return Ms(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropSizeHintWarning);
    const double wanted = argc > 1 ? std::atof(argv[1]) : 1e8;
    int qtArgc = 1;
    window::Application application(qtArgc, argv);

    script::ScriptHost host(scriptcontrol::StandardRegistry());
    if (!host.ExecuteStatement(script::CalcScript())) Fail("the calculation script did not load");
    const std::unique_ptr<ui::MainWindow> main = ui::MainWindow::Show(host, {});
    if (!main || !main->window()) Fail("no main window");
    window::Window& window = *main->window();
    if (!QTest::qWaitForWindowExposed(window.Widget())) Fail("window not shown");
    QWidget* const input = window.Control(ui::id::kInputBox);
    auto* const label = qobject_cast<QLabel*>(window.Control(ui::id::kCountLabel));

    // About 7.5 bytes a value with its comma.
    std::string line = bench::MakeLines(static_cast<int>(wanted / 7.5) + 1, ",", false);
    const size_t bytes = line.size();
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    std::string().swap(line);
    input->setFocus();
    QApplication::processEvents();

    // A paste longer than the calculation could ever take is refused with a message box: it
    // is answered as a person would, and the time until it showed is the time the window
    // took to answer.
    double messageShown = -1;
    QTimer answerer;
    answerer.setInterval(1);
    const auto start = Clock::now();
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        messageShown = Ms(Clock::now() - start);
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    const double pressed = Ms(Clock::now() - start);
    const double answering = UntilIdleMs(start);
    QGuiApplication::clipboard()->clear();
    std::printf("one line of %zu bytes on Qt's %s platform\n", bytes,
                qPrintable(QGuiApplication::platformName()));
    if (messageShown >= 0) {
        if (label->text() != QStringLiteral("当前待计算数有：0 个"))
            Fail("a refused paste went in");
        std::printf(
            "paste refused: its message shown after     %12.1f ms   target <= 10,000 ms "
            "at 100,000,000 bytes\n",
            messageShown);
        return 0;
    }
    if (label->text() != QStringLiteral("当前待计算数有：1 个")) Fail("the count is not 1");

    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const auto keyStart = Clock::now();
    QTest::keyClick(input, Qt::Key_7);
    const double keystroke = UntilIdleMs(keyStart);

    std::printf("paste with Ctrl+V: key press, count shown   %12.1f ms\n", pressed);
    std::printf(
        "paste: until the window answers again     %12.1f ms   target <= 10,000 ms "
        "at 100,000,000 bytes\n",
        answering);
    std::printf("keystroke at the end of the line          %12.1f ms   target <= 50 ms\n",
                keystroke);
    return 0;
}
