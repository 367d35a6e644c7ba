// Memory running out inside a handler: the window layer ends the program with one line on
// standard error, the same text in a message box, and exit code 1, never std::terminate.
// A paste the process has no memory for is refused before it is taken, the box keeping its
// text and the window alive. Each case runs in a child process (this test started again),
// since it ends the process or limits its memory.
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/platform/memory/memory_room.h"
#include "desktop/platform/window/window.h"

using namespace quorvel::window;

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handlerThatRunsOutOfMemory_data();
    void handlerThatRunsOutOfMemory();
};

namespace {

constexpr ControlId kWindow = 1;
constexpr ControlId kButton = 2;
constexpr ControlId kInput = 3;

// Answers every message box, writing out its text.
void AnswerMessageBoxes(QTimer& answer) {
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        std::printf("message: %s\n", box->text().toUtf8().constData());
        std::fflush(stdout);
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
}

// The child that pastes four million lines (taking them in needs some 66 MB) with its address
// space limited to 40 MB more than it has mapped: the paste is refused, and the box and the
// window are as they were.
int RunPasteChild(int& argc, char** argv) {
    QApplication application(argc, argv);
    const WindowDefinition definition{
        kWindow, "测试", 200,
        220,     16,     {{"编辑框", kInput, ControlKind::InputBox, 8, 8, 100, 150, ""}}};
    const auto window = BuildWindow(definition, {});
    window->LimitPastes(kInput, std::size_t{1} << 40, "too long", "no memory");
    window->WriteText(kInput, "7");
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n").repeated(4'000'000));
    QTimer answer;
    AnswerMessageBoxes(answer);
    QTimer::singleShot(0, [&window] {
        const rlimit limit{quorvel::memory::MappedBytes() + (std::uint64_t{40} << 20),
                           RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        QWidget* box = window->Control(kInput);
        box->setFocus();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(box, &paste);
        QTimer::singleShot(200, [&window] {
            std::printf("text: %s\n", window->ReadText(kInput).c_str());
            window->Close();
        });
    });
    return QApplication::exec();
}

// The child: a window with one button whose handler fails as `how` says; the button is
// clicked once the window is shown, and every message box is answered and written out.
int RunChild(int& argc, char** argv, const char* how) {
    if (std::strcmp(how, "paste") == 0) return RunPasteChild(argc, argv);
    QApplication application(argc, argv);
    const WindowDefinition definition{
        kWindow, "测试", 200,
        120,     16,     {{"按钮", kButton, ControlKind::PushButton, 8, 8, 80, 30, "按"}}};
    const bool allocation = std::strcmp(how, "bad_alloc") == 0;
    std::vector<Binding> bindings = {{kButton, Event::Clicked, [allocation] {
                                          if (allocation) throw std::bad_alloc();
                                          std::puts("handler ran");
                                      }}};
    const auto window = BuildWindow(definition, std::move(bindings));
    QTimer answer;
    AnswerMessageBoxes(answer);
    QTimer::singleShot(0, [&window] {
        qobject_cast<QPushButton*>(window->Control(kButton))->click();
        window->Close();
    });
    return QApplication::exec();
}

}  // namespace

void OutOfMemoryTest::handlerThatRunsOutOfMemory_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");  // a line standard error holds

    QTest::newRow("handler that returns") << "returns" << 0 << "handler ran\n" << QString();
    QTest::newRow("std::bad_alloc from a handler")
        << "bad_alloc" << 1 << QStringLiteral("message: 内存不足，无法继续\n")
        << QStringLiteral("tst_out_of_memory: 内存不足，无法继续\n");
    QTest::newRow("a paste with no memory for it")
        << "paste" << 0 << QStringLiteral("message: no memory\ntext: 7\n") << QString();
}

void OutOfMemoryTest::handlerThatRunsOutOfMemory() {
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
#if defined(__SANITIZE_ADDRESS__)
    if (how == "paste")
        QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--child", how});
    QVERIFY2(child.waitForFinished(60000), "the child did not end");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);  // no abort
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
    const QString standardError = QString::fromUtf8(child.readAllStandardError());
    // Qt's offscreen platform adds lines of its own.
    if (error.isEmpty())
        QVERIFY2(!standardError.contains(QStringLiteral("内存不足")), qPrintable(standardError));
    else
        QVERIFY2(standardError.contains(error), qPrintable(standardError));
    QCOMPARE(child.exitCode(), exitCode);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv, argv[2]);
    QCoreApplication application(argc, argv);
    OutOfMemoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_out_of_memory.moc"
