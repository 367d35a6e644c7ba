// quorvel-cv as a user runs it: numbers from files or standard input, one line of fields on
// output, a message on standard error and an exit code for everything that goes wrong.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "cli/input.h"
#include "cli/options.h"
#include "cli/strict.h"

class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void calculates_data();
    void calculates();
    void refusesWhatItCannotDo_data();
    void refusesWhatItCannotDo();
    void helpSaysWhatItDoes();
    void readsFilesInOrderAsOneInput();
    void readAndWriteErrorsFail_data();
    void readAndWriteErrorsFail();
    void timeLimitIsNamed();
    void underAnAddressSpaceLimit_data();
    void underAnAddressSpaceLimit();
    void whatCannotFitInMemoryIsRefused();
    void runningOutOfMemoryIsAMessage();
    void strictNamesTheFirstLineThatIsNotANumber_data();
    void strictNamesTheFirstLineThatIsNotANumber();
    void parsesOptions_data();
    void parsesOptions();
    void bothRoadsGiveTheSameFields_data();
    void bothRoadsGiveTheSameFields();
    void engineRoadStopsReadingPastItsLimit_data();
    void engineRoadStopsReadingPastItsLimit();
};

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run Finish(QProcess& process) {
    if (!process.waitForFinished(60000)) return {-1, {}, "did not finish"};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

Run RunCv(const QByteArray& input, const QStringList& arguments = {}) {
    QProcess process;
    process.start(QUORVEL_CV_PATH, arguments);
    process.write(input);
    process.closeWriteChannel();
    return Finish(process);
}

QByteArray Lines(int count) {
    QByteArray lines;
    for (int i = 0; i < count; ++i) lines += QByteArray::number(1000 + i % 9000) + ".5\n";
    return lines;
}

}  // namespace

void TestCli::calculates_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("output");

    QTest::newRow("LF lines with final LF") << QByteArray("3\n4\n5\n") << "3\t4\t1\t0.25\n";
    QTest::newRow("no final line break")
        << QByteArray("1\n2\n3\n4") << "4\t2.5\t1.291\t0.5163977794943222\n";
    QTest::newRow("CR LF lines") << QByteArray("3\r\n4\r\n5\r\n") << "3\t4\t1\t0.25\n";
    QTest::newRow("empty last line counts") << QByteArray("3\n4\n5\n\n") << "4\tNaN\tNaN\tNaN\n";
    QTest::newRow("one value") << QByteArray("5\n") << "1\t5\tNaN\tNaN\n";
    QTest::newRow("Chinese text is no number") << QByteArray("3\n四\n5\n") << "3\tNaN\tNaN\tNaN\n";
    QTest::newRow("a line break only") << QByteArray("\n") << "1\tNaN\tNaN\tNaN\n";
    // Text from outside follows the same rule as a paste into the window.
    QTest::newRow("euro sign is one character") << QByteArray("5€\n3\n7\n") << "3\t5\t2\t0.4\n";
    QTest::newRow("lone CR lines") << QByteArray("1\r2\r3\r") << "3\t2\t1\t0.5\n";
    QTest::newRow("byte-order mark dropped") << QByteArray(
                                                    "\xEF\xBB\xBF"
                                                    "1\n2\n3\n")
                                             << "3\t2\t1\t0.5\n";
    QTest::newRow("no-break space before a number") << QByteArray(
                                                           "1\n\xC2\xA0"
                                                           "2\n3\n")
                                                    << "3\t2\t1\t0.5\n";
    QTest::newRow("line separator") << QByteArray(
                                           "1\xE2\x80\xA8"
                                           "2\n3")
                                    << "3\t2\t1\t0.5\n";
    QTest::newRow("read as far as a number")
        << QByteArray("4abc\n6\n") << "2\t5\t1.4142\t0.282842712474619\n";
}

void TestCli::calculates() {
    QFETCH(QByteArray, input);
    QFETCH(QString, output);
    const Run run = RunCv(input);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, output);
    QCOMPARE(run.exitCode, 0);
}

void TestCli::refusesWhatItCannotDo_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty input") << QByteArray() << QStringList{} << 1
                                 << QStringLiteral("quorvel-cv: 请输入要计算的数据\n");
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << QStringList{} << 1
                                            << QStringLiteral("quorvel-cv: 请输入要计算的数据\n");
    // glibc's getopt_long says what was wrong with the command line, in its own words.
    QTest::newRow("unknown option") << QByteArray("1\n") << QStringList{"--fast"} << 2
                                    << QStringLiteral(
                                           "quorvel-cv: unrecognized option '--fast'\n"
                                           "Try 'quorvel-cv --help' for more information.\n");
    QTest::newRow("time limit without a number")
        << QByteArray("1\n") << QStringList{"--timeout"} << 2
        << QStringLiteral("quorvel-cv: option '--timeout' requires an argument\n");
    QTest::newRow("argument to an option without one")
        << QByteArray("1\n") << QStringList{"--strict=yes"} << 2
        << QStringLiteral("quorvel-cv: option '--strict' doesn't allow an argument\n");
    QTest::newRow("time limit not a whole number")
        << QByteArray("1\n") << QStringList{"--timeout", "1.5"} << 2
        << QStringLiteral("quorvel-cv: invalid time limit '1.5'");
    QTest::newRow("missing file")
        << QByteArray("1\n") << QStringList{"/nonexistent/numbers.txt"} << 1
        << QStringLiteral("quorvel-cv: /nonexistent/numbers.txt: No such file or directory\n");
    QTest::newRow("a directory as a file")
        << QByteArray("1\n") << QStringList{"/"} << 1
        << QStringLiteral("quorvel-cv: read error on /: Is a directory\n");
    QTest::newRow("strict refuses a line")
        << QByteArray("3\n4abc\n5\n") << QStringList{"--strict"} << 1
        << QStringLiteral("quorvel-cv: line 2 is not a number: '4abc'\n");
    QTest::newRow("empty file name named visibly")
        << QByteArray("1\n") << QStringList{""} << 1
        << QStringLiteral("quorvel-cv: '': No such file or directory\n");
    QTest::newRow("file name with a space")
        << QByteArray("1\n") << QStringList{"/nonexistent/my numbers"} << 1
        << QStringLiteral("quorvel-cv: '/nonexistent/my numbers': No such file or directory\n");
    QTest::newRow("file name with a colour sequence")
        << QByteArray("1\n") << QStringList{"\x1b[31mx"} << 1
        << QStringLiteral("quorvel-cv: ''$'\\033''[31mx': No such file or directory\n");
    QTest::newRow("strict line with title and colour sequences")
        << QByteArray("\x1b]0;PWNED\a\x1b[31mred\n") << QStringList{"--strict"} << 1
        << QStringLiteral(
               "quorvel-cv: line 1 is not a number: "
               "''$'\\033'']0;PWNED'$'\\a\\033''[31mred'\n");
    // A NUL reads as '?', as in a paste into the window.
    QTest::newRow("strict line with a NUL, quoted to its end")
        << QByteArray("4\n3\0\n5", 6) << QStringList{"--strict"} << 1
        << QStringLiteral("quorvel-cv: line 2 is not a number: '3?'\n");
    QTest::newRow("strict shows a prefix of a long line")
        << QByteArray(200000, '7') + "x\n"
        << QStringList{"--strict"} << 1
        << "quorvel-cv: line 1 is not a number: '" + QString(60, '7') + "'…\n";
    QTest::newRow("unknown option with a control sequence")
        << QByteArray("1\n") << QStringList{"--\x1b[2J"} << 2
        << QStringLiteral(
               "quorvel-cv: unrecognized option '--\\033[2J'\n"
               "Try 'quorvel-cv --help' for more information.\n");
}

void TestCli::refusesWhatItCannotDo() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const Run run = RunCv(input, arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
}

void TestCli::helpSaysWhatItDoes() {
    for (const char* option : {"--help", "-h"}) {
        const Run run = RunCv({}, {option});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("coefficient of variation"));
        QVERIFY(run.out.contains("standard input"));
        QVERIFY(run.out.contains("Exit status"));
    }
    QVERIFY(RunCv({}, {"--help"}).out.contains("--engine"));
    // The GNU form: program (package) version, then copyright and licence.
    const Run version = RunCv({}, {"--version"});
    QCOMPARE(version.exitCode, 0);
    const QStringList lines = version.out.split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("quorvel-cv (Quorvel) " QUORVEL_VERSION));
    QVERIFY2(lines.value(1).startsWith("Copyright (C) "), qPrintable(version.out));
    QVERIFY2(version.out.contains("License MIT"), qPrintable(version.out));
    QVERIFY2(version.out.contains("NO WARRANTY"), qPrintable(version.out));
}

void TestCli::readsFilesInOrderAsOneInput() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("a", "1\n2\n");
    write("b", "3\n");
    write("no-final-break", "1\n2");
    QCOMPARE(RunCv({}, {dir.filePath("a"), dir.filePath("b")}).out, "3\t2\t1\t0.5\n");
    // "-" is standard input, read where it stands among the files.
    QCOMPARE(RunCv("9\n", {dir.filePath("a"), "-", dir.filePath("b")}).out,
             "4\t3.75\t3.594\t0.9583937179043478\n");
    // As cat joins them: a file without a final line break runs into the next one.
    QCOMPARE(RunCv({}, {dir.filePath("no-final-break"), dir.filePath("b")}).out,
             "2\t12\t15.5563\t1.296362432175337\n");
}

void TestCli::readAndWriteErrorsFail_data() {
    QTest::addColumn<QString>("inputFile");
    QTest::addColumn<QString>("outputFile");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("standard input is a directory")
        << "/" << QString() << QStringList{}
        << "quorvel-cv: read error on standard input: Is a directory\n";
    QTest::newRow("result into a full disk")
        << QString() << "/dev/full" << QStringList{}
        << "quorvel-cv: write error: No space left on device\n";
    QTest::newRow("help into a full disk") << QString() << "/dev/full" << QStringList{"--help"}
                                           << "quorvel-cv: write error: No space left on device\n";
}

void TestCli::readAndWriteErrorsFail() {
    QFETCH(QString, inputFile);
    QFETCH(QString, outputFile);
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QProcess process;
    if (!inputFile.isEmpty()) process.setStandardInputFile(inputFile);
    if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
    process.start(QUORVEL_CV_PATH, arguments);
    if (inputFile.isEmpty()) {
        process.write("3\n4\n");
        process.closeWriteChannel();
    }
    const Run run = Finish(process);
    QCOMPARE(run.err, error);
    QCOMPARE(run.exitCode, 1);
}

void TestCli::timeLimitIsNamed() {
    // Without a limit a large input is calculated; with one the engine stops and says why.
    const QByteArray lines = Lines(1000000);
    QCOMPARE(RunCv(lines, {"--engine"}).exitCode, 0);
    const Run limited = RunCv(lines, {"--engine", "--timeout", "1"});
    QCOMPARE(limited.out, QString());
    QCOMPARE(limited.err, QStringLiteral("quorvel-cv: 计算失败：已达到计算的时间限制\n"));
    QCOMPARE(limited.exitCode, 1);
}

void TestCli::underAnAddressSpaceLimit_data() {
    QTest::addColumn<int>("limitKib");  // ulimit -v
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");  // a pattern for the whole of standard error

    const QString cannot = QStringLiteral(
        "quorvel-cv: 计算引擎无法启动：地址空间不足，地址空间的限制（ulimit -v）至少要 "
        "[0-9]+ KB\n");
    const QStringList engine{"--engine"};
    QTest::newRow("4.8 GB is enough") << 4800000 << engine << 0 << "3\t4\t1\t0.25\n" << QString();
    QTest::newRow("2 GB is too little") << 2000000 << engine << 1 << QString() << cannot;
    QTest::newRow("300 MB is too little") << 300000 << engine << 1 << QString() << cannot;
    // Plain numbers take the native road, which needs no engine.
    QTest::newRow("plain numbers in 300 MB") << 300000 << QStringList() << 0 << "3\t4\t1\t0.25\n"
                                             << QString();
}

void TestCli::underAnAddressSpaceLimit() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
    QFETCH(int, limitKib);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QProcess process;
    process.start("sh", QStringList{"-c", "ulimit -v \"$1\" && shift && exec \"$0\" \"$@\"",
                                    QUORVEL_CV_PATH, QString::number(limitKib)} +
                            arguments);
    process.write("3\n4\n5\n");
    process.closeWriteChannel();
    const Run run = Finish(process);
    QVERIFY2(
        QRegularExpression(QRegularExpression::anchoredPattern(error)).match(run.err).hasMatch(),
        qPrintable(run.err));
    QCOMPARE(run.out, output);
    QCOMPARE(run.exitCode, exitCode);
}

void TestCli::whatCannotFitInMemoryIsRefused() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
    // Once the engine has started, a process under ulimit -v 5000000 has about 4 GB left:
    // 90 million lines are reckoned to need more, and are refused before the engine sees them.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath("ones.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray million = QByteArray("1\n").repeated(1000000);
        for (int i = 0; i < 90; ++i) QVERIFY(file.write(million) == million.size());
    }
    QProcess process;
    process.start(
        "sh", {"-c", "ulimit -v 5000000 && exec \"$0\" --engine \"$1\"", QUORVEL_CV_PATH, path});
    process.closeWriteChannel();
    const Run run = Finish(process);
    const QRegularExpression refused(QRegularExpression::anchoredPattern(QStringLiteral(
        "quorvel-cv: 内存不足，无法计算这么多数据（约需 [0-9]+ MB，可用 [0-9]+ MB）\n")));
    QVERIFY2(refused.match(run.err).hasMatch(), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(run.exitCode, 1);
}

void TestCli::runningOutOfMemoryIsAMessage() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
    // Reading an endless input under ulimit -v runs out of memory before any limit of the
    // program's own is reached.
    QProcess process;
    process.start("sh", {"-c", "ulimit -v 300000 && exec \"$0\" /dev/zero", QUORVEL_CV_PATH});
    process.closeWriteChannel();
    const Run run = Finish(process);
    QCOMPARE(run.err, QStringLiteral("quorvel-cv: 内存不足，无法继续\n"));
    QCOMPARE(run.out, QString());
    QCOMPARE(run.exitCode, 1);
}

void TestCli::strictNamesTheFirstLineThatIsNotANumber_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("badLine");  // 0: every line is a number
    QTest::addColumn<QByteArray>("badText");

    QTest::newRow("numbers") << QByteArray("3\n-4.5\n+.5\n1e3\n2.E-2\n") << 0 << QByteArray();
    QTest::newRow("blanks around a number") << QByteArray(" \t7 \n") << 0 << QByteArray();
    QTest::newRow("no final line break") << QByteArray("3\n4") << 0 << QByteArray();
    QTest::newRow("letters after a number") << QByteArray("3\n4abc\n") << 2 << QByteArray("4abc");
    QTest::newRow("decimal comma") << QByteArray("1,5\n") << 1 << QByteArray("1,5");
    QTest::newRow("hexadecimal") << QByteArray("1\n0x10\n") << 2 << QByteArray("0x10");
    QTest::newRow("empty line") << QByteArray("1\n\n2\n") << 2 << QByteArray();
    QTest::newRow("empty last line") << QByteArray("1\n\n") << 2 << QByteArray();
    QTest::newRow("sign alone") << QByteArray("-\n") << 1 << QByteArray("-");
    QTest::newRow("point alone") << QByteArray(".\n") << 1 << QByteArray(".");
    QTest::newRow("exponent without digits") << QByteArray("1e\n") << 1 << QByteArray("1e");
    QTest::newRow("Infinity is no decimal number")
        << QByteArray("Infinity\n") << 1 << QByteArray("Infinity");
    QTest::newRow("two numbers on a line") << QByteArray("1 2\n") << 1 << QByteArray("1 2");
}

void TestCli::strictNamesTheFirstLineThatIsNotANumber() {
    QFETCH(QByteArray, lines);
    QFETCH(int, badLine);
    QFETCH(QByteArray, badText);
    const auto bad = quorvel::cli::FirstLineNotANumber(lines.toStdString());
    QCOMPARE(bad.has_value(), badLine != 0);
    if (bad) {
        QCOMPARE(bad->number, std::size_t(badLine));
        QCOMPARE(QByteArray::fromStdString(bad->text), badText);
    }
}

void TestCli::parsesOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("timeoutMs");  // 0: none
    QTest::addColumn<bool>("engine");

    QTest::newRow("nothing") << QStringList{} << QStringList{} << false << 0 << false;
    QTest::newRow("files and -") << QStringList{"a", "-", "b"} << QStringList{"a", "-", "b"}
                                 << false << 0 << false;
    QTest::newRow("options among files") << QStringList{"a", "--strict", "--timeout", "500", "b"}
                                         << QStringList{"a", "b"} << true << 500 << false;
    QTest::newRow("time limit with =")
        << QStringList{"--timeout=20"} << QStringList{} << false << 20 << false;
    QTest::newRow("-- ends the options") << QStringList{"--", "--strict", "-h"}
                                         << QStringList{"--strict", "-h"} << false << 0 << false;
    QTest::newRow("the engine road")
        << QStringList{"--engine", "a"} << QStringList{"a"} << false << 0 << true;
    QTest::newRow("abbreviations")
        << QStringList{"--str", "--eng", "--time=7"} << QStringList{} << true << 7 << true;
}

void TestCli::parsesOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(bool, strict);
    QFETCH(int, timeoutMs);
    QFETCH(bool, engine);
    std::vector<std::string> storage{"quorvel-cv"};
    for (const QString& argument : arguments) storage.push_back(argument.toStdString());
    std::vector<const char*> argv;
    for (const std::string& argument : storage) argv.push_back(argument.c_str());

    const auto parsed = quorvel::cli::ParseOptions(int(argv.size()), argv.data());
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    QVERIFY(!parsed.usageError);
    QStringList actualFiles;
    for (const std::string& file : parsed.options.files)
        actualFiles << QString::fromStdString(file);
    QCOMPARE(actualFiles, files);
    QCOMPARE(parsed.options.strict, strict);
    QCOMPARE(parsed.options.timeoutMs.value_or(0), timeoutMs);
    QCOMPARE(parsed.options.engine, engine);
}

// The hard cases met on the way: each input gives the same fields on the native road and,
// with --engine, through the calculation script, and those fields are the script's.
void TestCli::bothRoadsGiveTheSameFields_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("fields");

    // 0.15625 is 5/32, exact in binary: times 10000 it is 1562.5, a tie.
    QTest::newRow("tie at the fourth decimal")
        << QByteArray("0.15625\n") << "1|0.1563|Infinity|Infinity";
    QTest::newRow("negative tie rounds toward plus infinity")
        << QByteArray("-0.15625\n") << "1|-0.1562|Infinity|-Infinity";
    QTest::newRow("tie reached by the sum")
        << QByteArray("0.3125\n0\n") << "2|0.1563|0.221|1.4137612311868477";
    QTest::newRow("near a tie") << QByteArray("0.00015\n") << "1|0.0001|Infinity|Infinity";
    QTest::newRow("negative mean rounded to zero")
        << QByteArray("-0.00005\n") << "1|0|Infinity|-Infinity";
    QTest::newRow("ties of two values")
        << QByteArray("-1.00015\n-2.00005\n") << "2|-1.5001|0.707|-0.4713259586083786";
    QTest::newRow("minus zero") << QByteArray("-0\n-0\n") << "2|0|0|NaN";
    QTest::newRow("zero mean") << QByteArray("-1\n1\n") << "2|0|1.4142|Infinity";
    QTest::newRow("all equal") << QByteArray("5\n5\n5\n") << "3|5|0|0";
    QTest::newRow("sum overflows") << QByteArray("1e308\n1e308\n") << "2|Infinity|Infinity|NaN";
    QTest::newRow("number overflows")
        << QByteArray("1.7976931348623159e308\n1\n") << "2|Infinity|NaN|NaN";
    QTest::newRow("overflows of both signs") << QByteArray("1e400\n-1e400\n") << "2|NaN|NaN|NaN";
    QTest::newRow("subnormals") << QByteArray("4.9406564584124654e-324\n1e-320\n") << "2|0|0|NaN";
    QTest::newRow("underflow to zero of both signs")
        << QByteArray("2.4703282292062327e-324\n-2.4703282292062327e-324\n") << "2|0|0|NaN";
    QTest::newRow("more digits than a double holds")
        << QByteArray("0.1000000000000000055511151231257827\n0.2\n")
        << "2|0.15|0.0707|0.4714045207910318";
    QTest::newRow("beyond 2^53") << QByteArray("9007199254740993\n9007199254740995\n")
                                 << "2|9007199254740994|2.8284|3.14018491736755e-16";
    QTest::newRow("exponent form from 1e21")
        << QByteArray("1e21\n1e21\n3e21\n")
        << "3|1.6666666666666668e+21|1.1547005383792515e+21|0.6928203230275508";
    QTest::newRow("small cv in exponent form")
        << QByteArray("1\n1.000001\n") << "2|1|0|9.999999999177334e-7";
    QTest::newRow(".5 and 5.") << QByteArray(".5\n5.\n") << "2|2.75|3.182|1.1570838237598051";
    QTest::newRow("leading zeros and a plus sign")
        << QByteArray("000012.5000e-0001\n+.5e1\n") << "2|3.125|2.6517|0.848528137423857";
    QTest::newRow("blanks around") << QByteArray("  3  \n\t4\t\n 5\n") << "3|4|1|0.25";
    QTest::newRow("no-break space and every line break") << QByteArray(
                                                                "\xC2\xA0"
                                                                "1\r\n2\r3\xE2\x80\xA8"
                                                                "4\n")
                                                         << "4|2.5|1.291|0.5163977794943222";
    // A line that is not plain after plain ones: those are written back from their numbers,
    // and the script's removal of the text's first space must fall where it fell.
    QTest::newRow("word after numbers") << QByteArray("1\n2\nabc\n") << "3|NaN|NaN|NaN";
    QTest::newRow("first space before the word line") << QByteArray("1 \n2\n3 4\n") << "3|2|1|0.5";
    QTest::newRow("first space in the word line")
        << QByteArray("1\n2\n3 4\n") << "3|12.3333|18.7705|1.5219401377121975";
    QTest::newRow("digits to write back exactly")
        << QByteArray("0.1\n1e-7\n-0\n1e400\n123456789012345678\n7kg\n") << "6|Infinity|NaN|NaN";
    QTest::newRow("byte-order mark as a character later") << QByteArray(
                                                                 "1\n\xEF\xBB\xBF"
                                                                 "2\n")
                                                          << "2|NaN|NaN|NaN";
}

void TestCli::bothRoadsGiveTheSameFields() {
    QFETCH(QByteArray, input);
    QFETCH(QString, fields);
    const QString expected = QString(fields).replace('|', '\t') + "\n";
    for (const QStringList& arguments : {QStringList{}, QStringList{"--engine"}}) {
        const Run run = RunCv(input, arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, expected);
        QCOMPARE(run.exitCode, 0);
    }
}

// The reader with a small limit for the engine road: input over it is refused as soon as
// the limit is passed, before the rest is read; the native road takes any size.
void TestCli::engineRoadStopsReadingPastItsLimit_data() {
    QTest::addColumn<QByteArray>("piece");  // fed again and again
    QTest::addColumn<bool>("engineOnly");
    QTest::addColumn<int>("road");           // what the reader decides
    QTest::addColumn<bool>("readToTheEnd");  // whether it asked for all of the input
    QTest::addColumn<QByteArray>("ending");  // fed once after the pieces

    using quorvel::cli::Road;
    QTest::newRow("NUL bytes") << QByteArray(16, '\0') << false << int(Road::TooLarge) << false
                               << QByteArray();
    QTest::newRow("words") << QByteArray("abc\n") << false << int(Road::TooLarge) << false
                           << QByteArray();
    QTest::newRow("plain numbers, engine road")
        << QByteArray("12\n") << true << int(Road::TooLarge) << false << QByteArray();
    QTest::newRow("plain numbers, native road")
        << QByteArray("12\n") << false << int(Road::Native) << true << QByteArray();
    // The plain lines read before the word are already more than the engine takes.
    QTest::newRow("plain numbers, then a word")
        << QByteArray("12\n") << false << int(Road::TooLarge) << true << QByteArray("abc\n");
    QTest::newRow("plain numbers, then a number")
        << QByteArray("12\n") << false << int(Road::Native) << true << QByteArray("3\n");
}

void TestCli::engineRoadStopsReadingPastItsLimit() {
    QFETCH(QByteArray, piece);
    QFETCH(bool, engineOnly);
    QFETCH(int, road);
    QFETCH(bool, readToTheEnd);
    QFETCH(QByteArray, ending);
    constexpr std::size_t kLimit = 1000;
    quorvel::cli::InputReader reader({/*strict=*/false, engineOnly, kLimit});
    std::size_t fed = 0;
    bool wantsMore = true;
    while (wantsMore && fed < 100 * kLimit) {
        wantsMore = reader.Feed(std::string_view(piece.constData(), piece.size()));
        fed += piece.size();
    }
    QCOMPARE(wantsMore, readToTheEnd);
    if (!readToTheEnd) QVERIFY2(fed <= kLimit + 2 + piece.size(), qPrintable(QString::number(fed)));
    if (!ending.isEmpty()) reader.Feed(std::string_view(ending.constData(), ending.size()));
    QCOMPARE(int(reader.Finish().road), road);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
