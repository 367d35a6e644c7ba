// Starting programs: a stand-in "osk" and stand-in keyboards are shell scripts in a
// temporary folder that is the whole PATH, each writing its arguments into a marker file.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "core/platform/codepage/codepage.h"
#include "desktop/platform/process/process.h"

using quorvel::process::ShowMode;
using quorvel::process::StartProgram;
using quorvel::process::WaitMode;

// Registers WaitMode with Qt's type system so that QTest::addColumn<WaitMode> and QFETCH can carry
// it in the rows of startedProgramInheritsNoDescriptor.
Q_DECLARE_METATYPE(WaitMode)

class TestProcess : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // PATH as it was before initTestCase replaced it, put back by cleanupTestCase so that later
    // code in the process sees the real one.
    QByteArray savedPath_;

    // Each program's marker lies next to it in the folder, named after it: "osk" writes
    // "osk.marker".
    QString Marker(const QString& program) const { return dir_.filePath(program + ".marker"); }

    // A program that writes each argument on a line of its marker file, then exits. The
    // marker appears whole or not at all; PATH holds only our folder, hence /bin/mv.
    void Install(const QString& program) {
        QFile script(dir_.filePath(program));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // %1 is replaced by the marker's path inside single quotes, so the shell takes that path
        // literally. printf '%s\n' writes one argument per line, so an argument "a b" stays a
        // single line.
        const QString body =
            QStringLiteral(
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
                "/bin/mv '%1.tmp' '%1'\n")
                .arg(Marker(program));
        script.write(body.toUtf8());
        script.close();
        // The owner-only execute bit is what makes the script runnable through PATH;
        // notExecutableFileIsNotStarted takes exactly this bit away again.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    }

    // A missing marker reads as an empty list, which no row with arguments can match.
    static QStringList ReadMarker(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // The last printf leaves a trailing newline, and split turns it into an empty final
        // element. Dropping it makes "a\nb\n" read as {"a","b"} and an empty marker read as {},
        // which is what the "bare osk" row expects.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    // No child is left to reap: the start was detached (double fork), not a plain fork.
    static bool NoChildProcess() {
        // errno is cleared first so that a stale ECHILD from an earlier call cannot make the check
        // pass. With WNOHANG, waitpid returns 0 or a pid while any child, running or not yet
        // reaped, still exists.
        errno = 0;
        return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        savedPath_ = qgetenv("PATH");
        // With PATH holding only this folder, "osk" and the keyboards are found only when a test
        // has installed them. encodeName gives the path in the local 8-bit file-name encoding.
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }

    // Any warning at all fails the current test function. This is what makes "silent" a checked
    // property in every test, not only in the failure rows.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }  // silent

    void cleanupTestCase() { qputenv("PATH", savedPath_); }

    // Every script and marker is removed after each row, so a keyboard installed by one fallback
    // row cannot be found first in the next row, and "no keyboard at all" really has none.
    void cleanup() {
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) {
            QFile::remove(dir_.filePath(name));
        }
    }

    void startsWithoutShellOrWaiting_data() {
        QTest::addColumn<QByteArray>("commandLine");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("bare osk") << QByteArray("osk") << QStringList();
        QTest::newRow("words") << QByteArray("osk a  b") << QStringList{"a", "b"};
        QTest::newRow("quoted word") << QByteArray("osk \"a b\" c") << QStringList{"a b", "c"};
        // If a shell were involved it would expand $HOME and the backquotes, split at ";" and
        // redirect to "out". Getting each word back unchanged shows that no shell is involved.
        QTest::newRow("shell syntax stays literal")
            << QByteArray("osk $HOME ; echo `x` >out *")
            << QStringList{"$HOME", ";", "echo", "`x`", ">out", "*"};
        // The command line is given in GBK, while ReadMarker decodes the marker as UTF-8 and
        // expects "数据". The argument must therefore reach the program in UTF-8.
        QTest::newRow("GBK argument")
            << QByteArray::fromStdString(quorvel::codepage::GbkFromUtf8("osk 数据"))
            << QStringList{QStringLiteral("数据")};
    }

    void startsWithoutShellOrWaiting() {
        QFETCH(QByteArray, commandLine);
        QFETCH(QStringList, arguments);
        Install(QStringLiteral("osk"));
        QVERIFY(StartProgram(commandLine.toStdString(), WaitMode::DoNotWait, ShowMode::Normal));
        // Checked at once, before the marker exists: a detached start leaves nothing to reap even
        // while the program is still running. The marker is then polled for because DoNotWait
        // returns before the script has written it.
        QVERIFY(NoChildProcess());
        QTRY_VERIFY(QFile::exists(Marker(QStringLiteral("osk"))));
        QCOMPARE(ReadMarker(Marker(QStringLiteral("osk"))), arguments);
    }

    void oskFallsBackToAKeyboardOnPath_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started");
        // The keyboards are tried in the order onboard, matchbox-keyboard, xvkbd. Each row removes
        // the one the row before it started, and "osk" itself is installed in no row.
        QTest::newRow("onboard first")
            << QStringList{"onboard", "matchbox-keyboard", "xvkbd"} << QStringLiteral("onboard");
        QTest::newRow("then matchbox-keyboard")
            << QStringList{"matchbox-keyboard", "xvkbd"} << QStringLiteral("matchbox-keyboard");
        QTest::newRow("then xvkbd") << QStringList{"xvkbd"} << QStringLiteral("xvkbd");
    }

    void oskFallsBackToAKeyboardOnPath() {
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        for (const QString& program : installed) Install(program);
        QVERIFY(StartProgram("osk", WaitMode::DoNotWait, ShowMode::Normal));
        QTRY_VERIFY(QFile::exists(Marker(started)));
        QVERIFY(NoChildProcess());
        for (const QString& program : installed) {
            // Only the first keyboard found runs; every other installed one must have left no
            // marker.
            if (program != started) QVERIFY2(!QFile::exists(Marker(program)), qPrintable(program));
        }
    }

    void failureIsSilentAndFalse_data() {
        QTest::addColumn<QByteArray>("commandLine");
        // Nothing is installed here, because cleanup has emptied the folder that is the whole
        // PATH.
        QTest::newRow("no keyboard at all") << QByteArray("osk");
        QTest::newRow("unknown program") << QByteArray("quorvel-no-such-program --flag");
        QTest::newRow("empty command line") << QByteArray();
        QTest::newRow("only blanks") << QByteArray("   ");
        QTest::newRow("missing absolute path") << QByteArray("/nonexistent/osk");
    }

    void failureIsSilentAndFalse() {
        QFETCH(QByteArray, commandLine);
        QVERIFY(!StartProgram(commandLine.toStdString(), WaitMode::DoNotWait, ShowMode::Normal));
        // Both modes must fail alike. waitpid then proves that no started child was left behind by
        // either attempt.
        QVERIFY(!StartProgram(commandLine.toStdString(), WaitMode::WaitForExit, ShowMode::Normal));
        QVERIFY(NoChildProcess());
    }

    void notExecutableFileIsNotStarted() {
        Install(QStringLiteral("osk"));
        // The file is still on PATH and readable, but it lacks the execute bit.
        QVERIFY(QFile::setPermissions(dir_.filePath(QStringLiteral("osk")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!StartProgram("osk", WaitMode::DoNotWait, ShowMode::Normal));
    }

    // The started program gets standard input, output and error, on the null device, and
    // none of the descriptors of the program that starts it, such as the script engine's.
    void startedProgramInheritsNoDescriptor_data() {
        QTest::addColumn<WaitMode>("wait");
        QTest::newRow("detached") << WaitMode::DoNotWait;
        QTest::newRow("waited for") << WaitMode::WaitForExit;
    }

    void startedProgramInheritsNoDescriptor() {
        QFETCH(WaitMode, wait);
        // QUORVEL_OPEN_DESCRIPTORS is linked into the folder as "osk", so the ordinary lookup on
        // PATH starts the descriptor-listing program instead of a script.
        QVERIFY(QFile::link(QStringLiteral(QUORVEL_OPEN_DESCRIPTORS),
                            dir_.filePath(QStringLiteral("osk"))));
        // Descriptors opened as the script engine opens /dev/urandom: not closed on exec.
        const int file = ::open("/dev/null", O_RDONLY);
        QVERIFY(file >= 0);
        int pipeEnds[2];
        // The pipe gives two more descriptors without close-on-exec, one read end and one write
        // end.
        QVERIFY(::pipe(pipeEnds) == 0);
        const QString marker = Marker(QStringLiteral("osk"));
        // The marker's path is quoted in the command line so that a space in the temporary
        // folder's path still makes a single argument.
        const bool started =
            StartProgram("osk \"" + marker.toStdString() + "\"", wait, ShowMode::Normal);
        ::close(file);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // started is checked only after the three descriptors are closed: a failing QVERIFY
        // returns at once and would otherwise leave them open for later tests.
        QVERIFY(started);
        QTRY_VERIFY(QFile::exists(marker));
        // The listing program skips only its own listing descriptor. Any inherited file or pipe
        // end would add a line, and standard input, output or error not on the null device would
        // change a line.
        QCOMPARE(ReadMarker(marker), (QStringList{"0 /dev/null", "1 /dev/null", "2 /dev/null"}));
        QVERIFY(NoChildProcess());
    }

    void waitForExitReturnsAfterTheProgramEnded() {
        Install(QStringLiteral("osk"));
        QVERIFY(StartProgram("osk done", WaitMode::WaitForExit, ShowMode::Normal));
        // Waiting means the marker is already written when the call returns.
        QCOMPARE(ReadMarker(Marker(QStringLiteral("osk"))), QStringList{"done"});
        QVERIFY(NoChildProcess());
    }
};

// Runs the tests under a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
