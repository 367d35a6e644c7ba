// Times the calculator window as a person uses it, on the real widgets and the real
// handlers, at 100,000, 1,000,000 and 10,000,000 lines:
//  - a paste of all lines (LF line breaks, as a Linux clipboard holds them) with Ctrl+V into
//    the empty box: until the key press has returned with the new count in the label, and
//    until the repaint after it; then the resident memory of the process holding the lines
//    (VmRSS, the clipboard emptied again), beside that of the window holding nothing;
//  - the same values joined by commas into one line, pasted the same way, against the paste
//    of the lines, and one keystroke at the end of that line with its repaint (up to a
//    million values; the keystroke as often as the paste);
//  - one keystroke at the end of an input box that already holds the lines (a digit that
//    starts a new last line, or the Backspace that takes it away again): the key press with
//    the text-changed handler it runs, then with the repaint that follows;
//  - that handler alone (count the lines, write the count label), and the read and count of
//    the whole text that it no longer needs, for comparison;
//  - a click of the compute button until the read-outs are filled, against the calculation
//    alone on the same text as the box gives it; the resident memory just before the first
//    click, the peak during it (VmHWM, reset just before it) and the resident memory after
//    it, when the benchmark itself holds no copy of the lines;
//  - a click of the clear button with the lines in the box, with its repaint;
//  - select all (Ctrl+A) with the lines in the box, with its repaint (on X11 this also
//    claims the primary selection), and a copy (Ctrl+C) with the text a paste elsewhere
//    takes from it.
// Every timed action is checked (count label, read-out count), so none can be a no-op.
//
// Run: build/bench/bench_window [repetitions [lines...]]
// on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise. Repetitions are those
// of a click, 9 by default; keystrokes run four times as often, the pastes and the clear
// click about a third as often. Lines are 100000, 1000000 and 10000000 unless given (give
// 30000000 or 100000000 to go further; the targets name the sizes they are set for).
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_input.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/script/calculation.h"
#include "core/script/script_host.h"
#include "core/text/text.h"
#include "desktop/platform/window/application.h"
#include "desktop/ui/handlers.h"
#include "desktop/ui/main_window.h"

namespace {

using namespace quorvel;
namespace id = ui::id;
using Clock = std::chrono::steady_clock;

// Each line ended by `lineBreak`, so the box's text ends in a line break and a digit typed
// at the end starts one more line.
std::string MakeLines(int lines, const char* lineBreak) {
    return bench::MakeLines(lines, lineBreak, true);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

template <typename Action>
double TimeMs(Action&& action) {
    const auto start = Clock::now();
    action();
    return Ms(Clock::now() - start);
}

// 1000000 as "1,000,000".
std::string Grouped(int value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

// The long line is pasted up to this many values.
constexpr int kLongLineValues = 1000000;

[[noreturn]] void Fail(const char* what, int lines) {
    std::fprintf(stderr, "bench_window: %s at %d lines\n", what, lines);
    std::exit(1);
}

// The resident memory of this process in MB, as the kernel counts it (VmRSS).
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0.0;
}

// The peak resident memory of this process in MB since it began or since the last reset
// (VmHWM), and its reset, which Linux has offered since 4.0.
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0.0;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Qt's offscreen platform warns each time a fixed-size window is shown; nothing else is
// dropped.
void DropSizeHintWarning(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class Bench {
public:
    explicit Bench(script::ScriptHost& host) {
        main_ = ui::MainWindow::Show(host, {});
        if (!main_ || !main_->window()) Fail("no main window", 0);
        if (!QTest::qWaitForWindowExposed(Window().Widget())) Fail("window not shown", 0);
    }

    window::Window& Window() const { return *main_->window(); }
    QWidget* Input() const { return Window().Control(id::kInputBox); }
    // The lines the box holds, counted as the count label counts them.
    size_t Lines() const { return text::CountPieces(Window().ReadText(id::kInputBox), "\r\n"); }
    QString Caption(window::ControlId control) const {
        QWidget* widget = Window().Control(control);
        if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
        return static_cast<QLineEdit*>(widget)->text();
    }
    bool CountShows(int lines) const {
        return Caption(id::kCountLabel) == QStringLiteral("当前待计算数有：%1 个").arg(lines);
    }

private:
    std::unique_ptr<ui::MainWindow> main_;
};

struct Row {
    const char* name;
    int runs;
    std::map<int, double> ms;  // by line count
    const char* target;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropSizeHintWarning);
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int keystrokes = 4 * clicks;
    const int pastes = std::max(1, clicks / 3) | 1;  // odd, for a true median
    const int longLineKeystrokes = pastes;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {100000, 1000000, 10000000};
    int qtArgc = 1;
    window::Application application(qtArgc, argv);  // the program's own, as it starts

    script::ScriptHost host(scriptcontrol::StandardRegistry());
    if (!host.ExecuteStatement(script::CalcScript())) {
        Fail("the calculation script did not load", 0);
    }
    Bench bench(host);
    window::Window& window = bench.Window();
    QWidget* const input = bench.Input();
    QWidget* const computeButton = window.Control(id::kComputeButton);
    QWidget* const clearButton = window.Control(id::kClearButton);
    QApplication::processEvents();
    const double emptyMb = ResidentMb();

    Row paste{"paste with Ctrl+V: key press, count shown", pastes, {}, ""};
    Row pasteRepaint{
        "paste with Ctrl+V: with the repaint after it", pastes, {}, "<= 1,000 ms at 1,000,000"};
    Row longPaste{"one line of the values (commas): paste, repaint", pastes, {}, ""};
    Row longKey{"one line: keystroke at its end, with repaint",
                longLineKeystrokes,
                {},
                "<= 50 ms at 1,000,000 values"};
    Row keyPress{"keystroke: key press with handler", keystrokes, {}, ""};
    Row keyRepaint{
        "keystroke: with the repaint after it", keystrokes, {}, "<= 16 ms at 10,000,000"};
    Row handler{"handler alone: count, caption", keystrokes, {}, ""};
    Row read{"  (read the whole box, CR LF, GBK)", keystrokes, {}, ""};
    Row count{"  (count the pieces at CR LF in it)", keystrokes, {}, ""};
    Row click{"compute click, read-outs filled", clicks, {}, ""};
    Row compute{"compute path alone (Calculate)", clicks, {}, ""};
    Row clear{"clear click, with the repaint after it", pastes, {}, "<= 100 ms at 10,000,000"};
    Row selectAll{
        "select all (Ctrl+A), with the repaint after it", pastes, {}, "<= 16 ms at 10,000,000"};
    Row copy{"copy (Ctrl+C) and the text a paste takes of it", pastes, {}, "<= the paste"};
    std::map<int, double> ratio, longRatio;
    std::map<int, double> residentMb, beforeComputeMb, afterComputeMb, peakMb;

    for (const int lines : sizes) {
        // 1. Paste: all lines on the clipboard, Ctrl+V in the emptied box. The first paste
        // into the fresh box is the one whose memory counts.
        const auto fillClipboard = [lines](const char* separator) {
            std::string clipboard = MakeLines(lines, separator);
            clipboard.pop_back();  // a copied block of lines ends with its last value
            QGuiApplication::clipboard()->setText(
                QString::fromLatin1(clipboard.data(), static_cast<qsizetype>(clipboard.size())));
        };
        const auto pasteInto = [&](int expectedCount, std::vector<double>& pressed,
                                   std::vector<double>& withRepaint) {
            window.WriteText(id::kInputBox, {});
            QApplication::processEvents();
            if (!bench.CountShows(0)) Fail("box not emptied", lines);
            input->setFocus();
            QApplication::processEvents();
            const auto start = Clock::now();
            QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
            const auto keyDone = Clock::now();
            QApplication::processEvents();
            const auto painted = Clock::now();
            if (!bench.CountShows(expectedCount)) Fail("paste gave a wrong count", lines);
            pressed.push_back(Ms(keyDone - start));
            withRepaint.push_back(Ms(painted - start));
        };
        fillClipboard("\n");
        std::vector<double> pressed, withRepaint;
        for (int r = 0; r < pastes; ++r) {
            pasteInto(lines, pressed, withRepaint);
            if (r == 0) {
                QGuiApplication::clipboard()->clear();
                QApplication::processEvents();
                residentMb[lines] = ResidentMb();
                fillClipboard("\n");
            }
        }
        if (bench.Lines() != static_cast<size_t>(lines)) Fail("paste left a wrong text", lines);
        paste.ms[lines] = Median(pressed);
        pasteRepaint.ms[lines] = Median(withRepaint);

        // The same bytes with commas for line breaks: one line, shown and answering. Up to
        // kLongLineValues values.
        if (lines <= kLongLineValues) {
            fillClipboard(",");
            std::vector<double> longPressed, longPainted;
            for (int r = 0; r < pastes; ++r) pasteInto(1, longPressed, longPainted);
            QGuiApplication::clipboard()->clear();
            longPaste.ms[lines] = Median(longPainted);
            longRatio[lines] = longPaste.ms[lines] / pasteRepaint.ms[lines];
            QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            std::vector<double> longKeys;
            for (int r = 0; r < longLineKeystrokes; ++r) {
                const auto start = Clock::now();
                QTest::keyClick(input, r % 2 == 0 ? Qt::Key_7 : Qt::Key_Backspace);
                QApplication::processEvents();
                longKeys.push_back(Ms(Clock::now() - start));
                if (!bench.CountShows(1)) Fail("count label wrong after a key in the line", lines);
            }
            longKey.ms[lines] = Median(longKeys);
        }

        // 2. Keystrokes: the lines as the program writes them, ending in a line break; a
        // digit starts line lines+1, Backspace takes it away.
        window.WriteText(id::kInputBox, MakeLines(lines, "\r\n"));
        if (!bench.CountShows(lines)) Fail("count label wrong after the write", lines);
        input->setFocus();
        QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        std::vector<double> press, repainted;
        for (int r = 0; r < keystrokes; ++r) {
            const bool digit = r % 2 == 0;
            const auto start = Clock::now();
            QTest::keyClick(input, digit ? Qt::Key_7 : Qt::Key_Backspace);
            const auto keyDone = Clock::now();
            QApplication::processEvents();
            const auto painted = Clock::now();
            if (!bench.CountShows(digit ? lines + 1 : lines)) {
                Fail("count label wrong after a key", lines);
            }
            press.push_back(Ms(keyDone - start));
            repainted.push_back(Ms(painted - start));
        }
        if (bench.Lines() != static_cast<size_t>(lines)) {
            Fail("keystrokes left the text changed", lines);
        }
        keyPress.ms[lines] = Median(press);
        keyRepaint.ms[lines] = Median(repainted);

        // Select all, and a copy of it as another program pastes it.
        std::vector<double> selecting, copying;
        for (int r = 0; r < pastes; ++r) {
            QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            auto start = Clock::now();
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
            QApplication::processEvents();
            selecting.push_back(Ms(Clock::now() - start));
            start = Clock::now();
            QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
            const QString copied = QGuiApplication::clipboard()->text();
            copying.push_back(Ms(Clock::now() - start));
            if (copied.size() != static_cast<qsizetype>(MakeLines(lines, "\n").size())) {
                Fail("the copy is not the text", lines);
            }
        }
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
        selectAll.ms[lines] = Median(selecting);
        copy.ms[lines] = Median(copying);

        // The handler alone, and the read and count of the whole text for comparison.
        std::vector<double> whole, reading, counting;
        for (int r = 0; r < keystrokes; ++r) {
            window.WriteText(id::kCountLabel, {});
            whole.push_back(TimeMs([&] { ui::OnInputChanged(window); }));
            if (!bench.CountShows(lines)) Fail("the handler wrote a wrong count", lines);
            text::Text text;
            reading.push_back(TimeMs([&] { text = window.ReadText(id::kInputBox); }));
            size_t pieces = 0;
            counting.push_back(TimeMs([&] { pieces = text::CountPieces(text, "\r\n"); }));
            if (pieces != static_cast<size_t>(lines)) Fail("wrong line count", lines);
        }
        handler.ms[lines] = Median(whole);
        read.ms[lines] = Median(reading);
        count.ms[lines] = Median(counting);

        // 3. The compute button: the first click alone for the memory, then clicks and the
        // calculation alone on the box's own text, taken in turns so that both meet the
        // engine and the heap in the same state.
        const QString expectedCount = QString::number(lines);
        std::vector<double> clicked, alone;
        window.WriteText(id::kCountBox, {});
        QApplication::processEvents();
        beforeComputeMb[lines] = ResidentMb();
        ResetPeakResident();
        clicked.push_back(TimeMs([&] { QTest::mouseClick(computeButton, Qt::LeftButton); }));
        if (bench.Caption(id::kCountBox) != expectedCount) {
            Fail("compute click showed no count", lines);
        }
        peakMb[lines] = PeakResidentMb();
        afterComputeMb[lines] = ResidentMb();
        const text::Text boxText = window.ReadText(id::kInputBox);
        for (int r = 0; r < clicks; ++r) {
            if (r > 0) {
                window.WriteText(id::kCountBox, {});
                clicked.push_back(
                    TimeMs([&] { QTest::mouseClick(computeButton, Qt::LeftButton); }));
                if (bench.Caption(id::kCountBox) != expectedCount) {
                    Fail("compute click showed no count", lines);
                }
            }
            script::Calculation calculation;
            text::Text input = boxText;  // the handler's own copy, read from the box
            alone.push_back(
                TimeMs([&] { calculation = script::Calculate(std::move(input), host); }));
            if (calculation.status != script::CalculationStatus::Computed ||
                calculation.fields[0] != std::to_string(lines)) {
                Fail("the calculation gave a wrong count", lines);
            }
        }
        click.ms[lines] = Median(clicked);
        compute.ms[lines] = Median(alone);
        ratio[lines] = click.ms[lines] / compute.ms[lines];

        // 4. The clear button with the lines in the box.
        std::vector<double> cleared;
        for (int r = 0; r < pastes; ++r) {
            if (r > 0) window.WriteText(id::kInputBox, MakeLines(lines, "\r\n"));
            QApplication::processEvents();
            const auto start = Clock::now();
            QTest::mouseClick(clearButton, Qt::LeftButton);
            QApplication::processEvents();
            cleared.push_back(Ms(Clock::now() - start));
            if (!bench.CountShows(0) || bench.Caption(id::kCountBox) != QString()) {
                Fail("clear click left something", lines);
            }
        }
        clear.ms[lines] = Median(cleared);
        QApplication::processEvents();
    }

    std::printf(
        "calculator window on Qt's %s platform, median ms (runs: pastes %d, keystrokes %d, clicks "
        "%d)\n",
        qPrintable(QGuiApplication::platformName()), pastes, keystrokes, clicks);
    std::printf("%-50s %5s", "lines:", "runs");
    for (const int lines : sizes) std::printf(" %12s", Grouped(lines).c_str());
    std::printf("   target\n");
    const auto print = [&sizes](const char* name, const char* runs,
                                const std::map<int, double>& values, const char* format,
                                const char* target) {
        std::printf("%-50s %5s", name, runs);
        for (const int lines : sizes) {
            const auto value = values.find(lines);
            if (value == values.end()) {
                std::printf(" %12s", "-");
            } else {
                std::printf(format, value->second);
            }
        }
        if (*target != '\0') std::printf("   %s", target);
        std::printf("\n");
    };
    for (const Row* row : {&paste, &pasteRepaint, &longPaste}) {
        print(row->name, std::to_string(row->runs).c_str(), row->ms, " %12.1f", row->target);
    }
    print("  one line / the lines, with repaint", "", longRatio, " %12.2f", "<= 2 at 1,000,000");
    for (const Row* row : {&longKey, &keyPress, &keyRepaint, &selectAll, &copy, &handler, &read,
                           &count, &click, &compute}) {
        print(row->name, std::to_string(row->runs).c_str(), row->ms, " %12.1f", row->target);
    }
    print("compute click / compute path alone", "", ratio, " %12.2f", "<= 1.2 at 1,000,000");
    print(clear.name, std::to_string(clear.runs).c_str(), clear.ms, " %12.1f", clear.target);
    print("resident memory holding the lines, MB", "", residentMb, " %12.1f",
          "<= 150 MB at 1,000,000");
    print("resident memory just before a compute click, MB", "", beforeComputeMb, " %12.1f", "");
    print("peak resident memory in a compute click, MB", "", peakMb, " %12.1f", "(reported)");
    print("resident memory after a compute click, MB", "", afterComputeMb, " %12.1f", "");
    std::map<int, double> afterRatio;
    for (const int lines : sizes) afterRatio[lines] = afterComputeMb[lines] / residentMb[lines];
    print("  after a compute / holding the lines", "", afterRatio, " %12.2f",
          "<= 1.5 at 10,000,000");
    std::printf("%-50s %5s %12.1f\n", "resident memory of the empty window, MB", "", emptyMb);
    return 0;
}
