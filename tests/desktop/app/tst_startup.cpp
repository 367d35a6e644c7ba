// Start-up and the two orderly ends of the program, each in a process of its own; and the
// program started from a terminal: its options, a start with no display to open, and starts
// with a standard stream closed or full.
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lifecycle_data();
    void lifecycle();
    void fromTheTerminal_data();
    void fromTheTerminal();
    void withAStandardStreamClosedOrFull_data();
    void withAStandardStreamClosedOrFull();
    void windowHoldsDevNullForClosedStreams();
};

void TestStartup::lifecycle_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<int>("exitCode");

    // Start-up puts Qt's own texts in Chinese when Qt's translation is installed, and carries
    // on in English when it is not.
    const bool chineseInstalled =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm");
    const QString okButton = chineseInstalled ? QStringLiteral("确定") : QStringLiteral("OK");
    const QStringList failedLoad = {
        "OleInitialize", "CoInitialize",
        QStringLiteral("message: 信息： 计算脚本加载失败,请重试！ [%1]").arg(okButton),
        "CoUninitialize",  // OnProgramExit released the script host
        "OleUninitialize"};
    QTest::newRow("engine not installed") << "no-engine" << failedLoad << 1;
    QTest::newRow("engine refuses the script") << "refusing-engine" << failedLoad << 1;
    // The engine reserves over 4 GiB as it starts; the window says what it needs instead.
    QTest::newRow("address space too small for the engine")
        << "small-address-space"
        << QStringList{"OleInitialize",
                       QStringLiteral("message: 信息： 计算引擎无法启动：地址空间不足，地址空间的"
                                      "限制（ulimit -v）至少要 N KB [%1]")
                           .arg(okButton),
                       "OleUninitialize"}
        << 1;
    QTest::newRow("normal close") << "real-engine"
                                  << QStringList{"OleInitialize",  "CoInitialize",
                                                 "shown: Quorvel", "message loop ended",
                                                 "CoUninitialize", "OleUninitialize"}
                                  << 0;
}

void TestStartup::lifecycle() {
    QFETCH(QString, mode);
    QFETCH(QStringList, trace);
    QFETCH(int, exitCode);
#if defined(__SANITIZE_ADDRESS__)
    if (mode == "small-address-space")
        QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(environment);
    probe.start(QUORVEL_APP_PROBE, {mode});
    QVERIFY2(probe.waitForFinished(60000), "the program did not end");
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    const QStringList actual =
        QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(actual, trace);
    QCOMPARE(probe.exitCode(), exitCode);
}

void TestStartup::fromTheTerminal_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");  // NAME=value, on top of no display at all
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput");  // patterns of the whole stream
    QTest::addColumn<QString>("standardError");

    const QString noDisplay = QStringLiteral(
        "quorvel: cannot open a display: set DISPLAY or WAYLAND_DISPLAY, or run from a desktop "
        "session\n");
    const QString cannotOpen = QStringLiteral("quorvel: cannot open a display: [^\n]*%1[^\n]*\n");
    const QString help = QStringLiteral("Usage: quorvel \\[--help\\] \\[--version\\].*\n");
    const QString usage = QStringLiteral("Usage: quorvel \\[--help\\] \\[--version\\][^\n]*\n");

    QTest::newRow("no display") << QStringList{} << QStringList{} << 1 << QString()
                                << QRegularExpression::escape(noDisplay);
    QTest::newRow("empty display variables")
        << QStringList{} << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="} << 1
        << QString() << QRegularExpression::escape(noDisplay);
    // Past the check, Qt itself fails to open a display: still one line, no abort.
    QTest::newRow("display that does not answer") << QStringList{} << QStringList{"DISPLAY=:9753"}
                                                  << 1 << QString() << cannotOpen.arg(":9753");
    QTest::newRow("X11 chosen without a display")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << 1 << QString()
        << cannotOpen.arg("display");
    QTest::newRow("platform that does not exist")
        << QStringList{"-platform", "nosuch"} << QStringList{} << 1 << QString()
        << cannotOpen.arg("\"nosuch\"");
    QTest::newRow("platform named with a control sequence, escaped")
        << QStringList{"-platform", "\x1b[31mx"} << QStringList{} << 1 << QString()
        << cannotOpen.arg(QRegularExpression::escape("\"\\033[31mx\""));
    QTest::newRow("display named with a control sequence, escaped")
        << QStringList{} << QStringList{"DISPLAY=\x1b]0;PWNED\a"} << 1 << QString()
        << cannotOpen.arg(QRegularExpression::escape("\\033]0;PWNED\\007"));

    QTest::newRow("--help") << QStringList{"--help"} << QStringList{} << 0 << help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << QStringList{} << 0 << help << QString();
    // The GNU form: name (package) version, copyright, licence and warranty lines.
    const QString version =
        QRegularExpression::escape(QStringLiteral(
            "quorvel (Quorvel) " QUORVEL_VERSION "\n"
            "Copyright (C) 2026 The Quorvel developers\n"
            "License GPLv3: GNU GPL version 3 <https://gnu.org/licenses/gpl.html>, as it links\n"
            "QScintilla; Quorvel's own source is under the MIT licence.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n"));
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{} << 0 << version
                               << QString();
    QTest::newRow("Qt's options pass")
        << QStringList{"-style", "fusion", "--reverse", "-stylesheet=a.qss", "--version"}
        << QStringList{} << 0 << version << QString();

    // Its own options are read as quorvel-cv's are, by getopt_long: abbreviated long options,
    // "--" at the end of the options, Qt's options among them.
    QTest::newRow("abbreviated --version")
        << QStringList{"--vers"} << QStringList{} << 0 << version << QString();
    QTest::newRow("abbreviated --help among Qt's options")
        << QStringList{"-style", "fusion", "--he", "-reverse"} << QStringList{} << 0 << help
        << QString();
    QTest::newRow("-- ends the options, then starts")
        << QStringList{"--version", "--"} << QStringList{} << 0 << version << QString();
    QTest::newRow("-- alone starts") << QStringList{"--"} << QStringList{} << 1 << QString()
                                     << QRegularExpression::escape(noDisplay);
    QTest::newRow("after --, an option is an argument")
        << QStringList{"--", "--help"} << QStringList{} << 2 << QString()
        << "quorvel: unexpected argument '--help'\n" + usage;
    QTest::newRow("value given to an option without one")
        << QStringList{"--help=yes"} << QStringList{} << 2 << QString()
        << "quorvel: option '--help' takes no value\n" + usage;
    QTest::newRow("unknown short option in a cluster")
        << QStringList{"-hx"} << QStringList{} << 2 << QString()
        << "quorvel: unknown option '-x'\n" + usage;
    QTest::newRow("unknown option") << QStringList{"--bogus", "--help"} << QStringList{} << 2
                                    << QString() << "quorvel: unknown option '--bogus'\n" + usage;
    QTest::newRow("unexpected argument")
        << QStringList{"numbers.txt"} << QStringList{} << 2 << QString()
        << "quorvel: unexpected argument 'numbers.txt'\n" + usage;
    QTest::newRow("Qt's option without its value")
        << QStringList{"-style"} << QStringList{} << 2 << QString()
        << "quorvel: option '-style' needs a value\n" + usage;
    QTest::newRow("argument with a control sequence, quoted and escaped")
        << QStringList{"\x1b[31mx"} << QStringList{} << 2 << QString()
        << QRegularExpression::escape("quorvel: unexpected argument ''$'\\033''[31mx'\n") + usage;
    QTest::newRow("option with a right-to-left override, quoted")
        << QStringList{"--txt\u202eexe"} << QStringList{} << 2 << QString()
        << QRegularExpression::escape("quorvel: unknown option '--txt'$'\\342\\200\\256''exe'\n") +
               usage;
}

void TestStartup::fromTheTerminal() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        variables.remove(name);
    for (const QString& setting : environment)
        variables.insert(setting.section('=', 0, 0), setting.section('=', 1));
    program.setProcessEnvironment(variables);
    program.start(QUORVEL_PROGRAM, arguments);
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // an abort is a crash
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    const QString error = QString::fromUtf8(program.readAllStandardError());
    const auto whole = [](const QString& pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    QVERIFY2(whole(standardOutput).match(output).hasMatch(), qPrintable(output));
    QVERIFY2(whole(standardError).match(error).hasMatch(), qPrintable(error));
    QCOMPARE(program.exitCode(), exitCode);
}

void TestStartup::withAStandardStreamClosedOrFull_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("redirection");  // for the shell that starts it
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput");  // the probe's trace, for the probe
    QTest::addColumn<QString>("standardError");   // quorvel's

    const QString version = QStringLiteral("quorvel (Quorvel) " QUORVEL_VERSION "\n");
    QTest::newRow("--version, standard input closed")
        << QUORVEL_PROGRAM << QStringList{"--version"} << "<&-" << 0 << version << QString();
    QTest::newRow("--version, standard error closed")
        << QUORVEL_PROGRAM << QStringList{"--version"} << "2>&-" << 0 << version << QString();
    // What could not be written is a failure, said on standard error.
    QTest::newRow("--version, standard output closed")
        << QUORVEL_PROGRAM << QStringList{"--version"} << ">&-" << 1 << QString()
        << "quorvel: write error: Bad file descriptor\n";
    QTest::newRow("--help into a full disk")
        << QUORVEL_PROGRAM << QStringList{"--help"} << ">/dev/full" << 1 << QString()
        << "quorvel: write error: No space left on device\n";
    QTest::newRow("--version into a full disk")
        << QUORVEL_PROGRAM << QStringList{"--version"} << ">/dev/full" << 1 << QString()
        << "quorvel: write error: No space left on device\n";

    // A whole start that shows the window and closes it; the probe's trace goes to
    // descriptor 3, a copy of the shell's standard output made before the redirection.
    const auto window = [](int fd) {
        return QStringLiteral(
                   "OleInitialize\nCoInitialize\nshown: Quorvel (descriptor %1 is /dev/null)\n"
                   "message loop ended\nCoUninitialize\nOleUninitialize\n")
            .arg(fd);
    };
    QTest::newRow("window, standard input closed")
        << QUORVEL_APP_PROBE << QStringList{"real-engine"} << "3>&1 <&-" << 0 << window(0)
        << QString();
    QTest::newRow("window, standard output closed")
        << QUORVEL_APP_PROBE << QStringList{"real-engine"} << "3>&1 >&-" << 0 << window(1)
        << QString();
    QTest::newRow("window, standard error closed")
        << QUORVEL_APP_PROBE << QStringList{"real-engine"} << "3>&1 2>&-" << 0 << window(2)
        << QString();
}

void TestStartup::withAStandardStreamClosedOrFull() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, redirection);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    QProcess shell;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("QT_QPA_PLATFORM", "offscreen");
    variables.insert("QUORVEL_PROBE_TRACE_FD", "3");
    shell.setProcessEnvironment(variables);
    shell.start("sh", QStringList{"-c", "exec \"$0\" \"$@\" " + redirection, program} + arguments);
    QVERIFY2(shell.waitForFinished(60000), "the program did not end");
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(shell.readAllStandardOutput());
    if (program == QUORVEL_APP_PROBE) {
        // Qt's own warnings on standard error vary with the machine; the trace is the check.
        QCOMPARE(output, standardOutput);
    } else {
        QVERIFY2(output.startsWith(standardOutput), qPrintable(output));
        QCOMPARE(output.isEmpty(), standardOutput.isEmpty());
        QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), standardError);
    }
    QCOMPARE(shell.exitCode(), exitCode);
}

// quorvel itself, its window open with all three standard streams closed: each of them is
// /dev/null, and no file or connection of the window took its number.
void TestStartup::windowHoldsDevNullForClosedStreams() {
    const QString script = QStringLiteral(
        "\"$0\" -platform offscreen <&- >&- 2>&- & pid=$!\n"
        "for i in $(seq 100); do\n"
        "  sleep 0.1\n"
        // The window has begun: Qt's event loop holds an eventfd. (Descriptor 3 alone says
        // nothing: the test may hand the shell one of its own.)
        "  ls -l /proc/$pid/fd 2>/dev/null | grep -q eventfd || continue\n"
        "  readlink /proc/$pid/fd/0 /proc/$pid/fd/1 /proc/$pid/fd/2\n"
        "  kill $pid\n"
        "  exit 0\n"
        "done\n"
        "kill $pid\n");
    QProcess shell;
    shell.start("sh", {"-c", script, QUORVEL_PROGRAM});
    QVERIFY2(shell.waitForFinished(60000), "the shell did not end");
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
             QStringLiteral("/dev/null\n/dev/null\n/dev/null\n"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
