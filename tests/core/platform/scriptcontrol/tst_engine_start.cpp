// Starting the engine under an address-space limit, each start in a child process of its
// own (this test started again with the limit it names): the check before the start, and
// the engine dying while it starts, both end in one line that says what the engine needs.
#include <sys/resource.h>

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/platform/memory/memory_room.h"
#include "core/platform/scriptcontrol/engine_start.h"
#include "core/platform/scriptcontrol/js_engine.h"

using namespace quorvel;

class EngineStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void underALimit_data();
    void underALimit();
};

namespace {

// The child: sets an address-space limit `roomMiB` above what it has mapped, then checks
// ("check") or starts the engine without checking ("start"), and says what happened.
int RunChild(const char* what, const char* roomMiB) {
    const rlim_t limit = memory::MappedBytes() + (static_cast<rlim_t>(std::atoll(roomMiB)) << 20);
    const struct rlimit small = {limit, limit};
    if (setrlimit(RLIMIT_AS, &small) != 0) return 3;
    if (std::strcmp(what, "check") == 0) {
        if (scriptcontrol::EngineCanStart()) {
            std::puts("can start");
            return 0;
        }
        std::fprintf(stderr, "%s\n", scriptcontrol::EngineCannotStartMessage().c_str());
        return 1;
    }
    const scriptcontrol::JsEngine engine;
    std::puts("started");
    return 0;
}

}  // namespace

void EngineStartTest::underALimit_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("roomMiB");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");  // a pattern for the whole of standard error

    const QString cannot = QStringLiteral(
        "计算引擎无法启动：地址空间不足，地址空间的限制（ulimit -v）至少要 ([0-9]+) KB\n");
    QTest::newRow("check: room enough") << "check" << 6144 << 0 << "can start\n" << QString();
    QTest::newRow("check: 2 GiB is too little") << "check" << 2048 << 1 << QString() << cannot;
    QTest::newRow("start: room enough") << "start" << 6144 << 0 << "started\n" << QString();
    // The engine asks for less than its default 1 GiB of executable memory.
    QTest::newRow("check: 4.5 GiB is enough") << "check" << 4608 << 0 << "can start\n" << QString();
    QTest::newRow("start: 4.5 GiB is enough") << "start" << 4608 << 0 << "started\n" << QString();
    QTest::newRow("start: dies at 2 GiB, and says so")
        << "start" << 2048 << 1 << QString() << "tst_engine_start: " + cannot;
    QTest::newRow("start: dies at 100 MiB, and says so")
        << "start" << 100 << 1 << QString() << "tst_engine_start: " + cannot;
}

void EngineStartTest::underALimit() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
    QFETCH(QString, what);
    QFETCH(int, roomMiB);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--child", what, QString::number(roomMiB)});
    QVERIFY2(child.waitForFinished(60000), "the child did not end");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);  // no signal
    const QString standardError = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::anchoredPattern(error)).match(standardError);
    QVERIFY2(match.hasMatch(), qPrintable(standardError));
    if (!error.isEmpty()) {
        // The limit named is one at which the engine starts: above what it reserves.
        QVERIFY2(match.captured(1).toULongLong() * 1024 > scriptcontrol::kEngineStartAddressSpace,
                 qPrintable(match.captured(1)));
    }
    QCOMPARE(child.exitCode(), exitCode);
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);
    QCoreApplication application(argc, argv);
    EngineStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_start.moc"
