// The calculation script in the real engine, and the calculation from input text to fields.
#include <sys/resource.h>

#include <QProcess>
#include <QtTest>
#include <cstring>

#include "core/platform/codepage/codepage.h"
#include "core/platform/memory/memory_room.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/script/calculation.h"
#include "core/script/memory_need.h"
#include "core/script/script_host.h"

using namespace quorvel;
using script::CalculationStatus;
using script::ScriptHost;

Q_DECLARE_METATYPE(script::CalculationStatus)

class TestCalculation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scriptIsPlainAsciiAndDefinesOnlyCalculate();
    void calculateScript_data();
    void calculateScript();
    void calculateFromInputText_data();
    void calculateFromInputText();
    void lfLinesGiveTheSameFields_data();
    void lfLinesGiveTheSameFields();
    void noResultWithoutTheScript();
    void inputTooLargeForTheEngineIsRefused();
    void whatCannotFitIsRefused_data();
    void whatCannotFitIsRefused();
    void underARealAddressSpaceLimit_data();
    void underARealAddressSpaceLimit();
    void timeLimitIsToldApartFromFailure();
    void messages();

private:
    std::unique_ptr<ScriptHost> host_;
};

void TestCalculation::initTestCase() {
    host_ = std::make_unique<ScriptHost>(scriptcontrol::StandardRegistry());
    QVERIFY(host_->ExecuteStatement(script::CalcScript()));
}

void TestCalculation::scriptIsPlainAsciiAndDefinesOnlyCalculate() {
    const std::string_view code = script::CalcScript();
    QVERIFY(code.find("function calculate(WBSJ)") != std::string_view::npos);
    for (const char c : code) QVERIFY(static_cast<unsigned char>(c) < 0x80);

    ScriptHost fresh(scriptcontrol::StandardRegistry());
    const std::string before = fresh.Eval("Object.getOwnPropertyNames(this).sort().join()");
    QVERIFY(fresh.ExecuteStatement(code));
    const std::string after = fresh.Eval("Object.getOwnPropertyNames(this).sort().join()");
    QCOMPARE(fresh.Eval("typeof calculate"), "function");
    // Running the script added the one global and nothing else.
    QCOMPARE(fresh.Eval("Object.getOwnPropertyNames(this).length - " +
                        std::to_string(std::count(before.begin(), before.end(), ',') + 1)),
             "1");
    QVERIFY(after.size() > before.size());
}

void TestCalculation::calculateScript_data() {
    QTest::addColumn<QString>("data");  // the text handed to calculate
    QTest::addColumn<QString>("result");

    QTest::newRow("3,4,5") << "3,4,5"
                           << "3|4|1|0.25";
    QTest::newRow("1,2,3,4") << "1,2,3,4"
                             << "4|2.5|1.291|0.5163977794943222";
    QTest::newRow("eight values") << "2,4,4,4,5,5,7,9"
                                  << "8|5|2.1381|0.427617987059879";
    QTest::newRow("mean rounded before deviations") << "1,2,2"
                                                    << "3|1.6667|0.5774|0.34640323431511455";
    QTest::newRow("one value") << "5"
                               << "1|5|NaN|NaN";
    QTest::newRow("one value off its rounding") << "1.23456"
                                                << "1|1.2346|Infinity|Infinity";
    QTest::newRow("one negative value") << "-1.23456"
                                        << "1|-1.2346|Infinity|-Infinity";
    QTest::newRow("trailing comma") << "3,4,5,"
                                    << "4|NaN|NaN|NaN";
    QTest::newRow("first space only removed") << "1 2,3"
                                              << "2|7.5|6.364|0.848528137423857";
    QTest::newRow("later space stays") << "1 2,3 4"
                                       << "2|7.5|6.364|0.848528137423857";
    QTest::newRow("comma inside a line") << "1,5,3"
                                         << "3|3|2|0.6666666666666666";
    QTest::newRow("mean zero") << "-1,1"
                               << "2|0|1.4142|Infinity";
    QTest::newRow("all zero") << "0,0"
                              << "2|0|0|NaN";
    QTest::newRow("no spread") << "5,5"
                               << "2|5|0|0";
    QTest::newRow("sd rounds to zero, cv does not") << "1,1.000001"
                                                    << "2|1|0|9.999999999177334e-7";
    QTest::newRow("not a number") << "3,abc,5"
                                  << "3|NaN|NaN|NaN";
    QTest::newRow("number prefix") << "7kg,8,9"
                                   << "3|8|1|0.125";
    QTest::newRow("one comma") << ","
                               << "2|NaN|NaN|NaN";
    QTest::newRow("one space") << " "
                               << "1|NaN|NaN|NaN";
    QTest::newRow("empty") << ""
                           << "1|NaN|NaN|NaN";
    QTest::newRow("parseFloat forms") << "1e3,.5,1.2.3,0x10"
                                      << "4|250.425|499.7169|1.9954753280469888";
    QTest::newRow("negative mean") << "-2,-4"
                                   << "2|-3|1.4142|-0.47140452079103173";
}

void TestCalculation::calculateScript() {
    QFETCH(QString, data);
    QFETCH(QString, result);
    QCOMPARE(QString::fromStdString(host_->Run("calculate", data.toStdString())), result);
}

void TestCalculation::calculateFromInputText_data() {
    QTest::addColumn<QByteArray>("input");  // the input box's text, lines ending in CR LF
    QTest::addColumn<CalculationStatus>("status");
    QTest::addColumn<QStringList>("fields");

    const auto computed = CalculationStatus::Computed;
    QTest::newRow("lines 3 4 5") << QByteArray("3\r\n4\r\n5") << computed
                                 << QStringList{"3", "4", "1", "0.25"};
    QTest::newRow("final line break ends the last line")
        << QByteArray("3\r\n4\r\n5\r\n") << computed << QStringList{"3", "4", "1", "0.25"};
    QTest::newRow("only one final line break is left out")
        << QByteArray("12\r\n\r\n") << computed << QStringList{"2", "NaN", "NaN", "NaN"};
    QTest::newRow("empty line between lines")
        << QByteArray("1\r\n\r\n3") << computed << QStringList{"3", "NaN", "NaN", "NaN"};
    QTest::newRow("lines 1 to 4") << QByteArray("1\r\n2\r\n3\r\n4") << computed
                                  << QStringList{"4", "2.5", "1.291", "0.5163977794943222"};
    QTest::newRow("one line break only")
        << QByteArray("\r\n") << computed << QStringList{"1", "NaN", "NaN", "NaN"};
    QTest::newRow("one space only")
        << QByteArray(" ") << computed << QStringList{"1", "NaN", "NaN", "NaN"};
    QTest::newRow("lone LF is no line break")
        << QByteArray("3\n4") << computed << QStringList{"1", "3", "NaN", "NaN"};
    QTest::newRow("comma inside a line")
        << QByteArray("1,5\r\n3") << computed << QStringList{"3", "3", "2", "0.6666666666666666"};
    // "\x81\r" is one double-byte character: its CR starts no line break.
    QTest::newRow("CR as a trail byte")
        << QByteArray("5\r\n\x81\r\n") << computed << QStringList{"2", "NaN", "NaN", "NaN"};
    // The euro sign is the one GBK byte 0x80, a character of its own: its line ends there.
    QTest::newRow("euro sign ends its line")
        << QByteArray("5\x80\r\n3\r\n7") << computed << QStringList{"3", "5", "2", "0.4"};
    QTest::newRow("empty input") << QByteArray() << CalculationStatus::EmptyInput << QStringList{};
}

void TestCalculation::calculateFromInputText() {
    QFETCH(QByteArray, input);
    QFETCH(CalculationStatus, status);
    QFETCH(QStringList, fields);

    const script::Calculation calculation =
        script::Calculate(std::string(input.constData(), input.size()), *host_);
    QCOMPARE(calculation.status, status);
    if (status == CalculationStatus::Computed) {
        QStringList actual;
        for (const auto& field : calculation.fields) actual << QString::fromStdString(field);
        QCOMPARE(actual, fields);
    }
}

void TestCalculation::lfLinesGiveTheSameFields_data() {
    QTest::addColumn<QByteArray>("crLfLines");
    QTest::newRow("lines 3 4 5") << QByteArray("3\r\n4\r\n5");
    QTest::newRow("final line break") << QByteArray("3\r\n4\r\n5\r\n");
    QTest::newRow("two final line breaks") << QByteArray("3\r\n4\r\n\r\n");
    QTest::newRow("line break only") << QByteArray("\r\n");
    QTest::newRow("Chinese and the euro sign") << QByteArray("5\x80\r\n\xD6\xD0\r\n7");
    QTest::newRow("empty") << QByteArray();
}

void TestCalculation::lfLinesGiveTheSameFields() {
    QFETCH(QByteArray, crLfLines);
    const QByteArray lfLines = QByteArray(crLfLines).replace("\r\n", "\n");
    const script::Calculation expected = script::Calculate(crLfLines.toStdString(), *host_);
    const script::Calculation actual = script::CalculateLfLines(lfLines.toStdString(), *host_);
    QCOMPARE(actual.status, expected.status);
    QVERIFY(actual.fields == expected.fields);
}

void TestCalculation::noResultWithoutTheScript() {
    ScriptHost bare(scriptcontrol::StandardRegistry());
    const script::Calculation calculation = script::Calculate("3\r\n4", bare);
    QCOMPARE(calculation.status, CalculationStatus::NoResult);
    QVERIFY(!bare.LastError().empty());

    QVERIFY(bare.ExecuteStatement("function calculate(s) { return 'a|b'; }"));
    QCOMPARE(script::Calculate("3", bare).status, CalculationStatus::NoResult);
}

void TestCalculation::inputTooLargeForTheEngineIsRefused() {
    // The limit is what the argument grows to after the line breaks became commas: "3,4,5"
    // is five bytes, whatever the line breaks took before.
    QCOMPARE(script::Calculate("3\r\n4\r\n5\r\n", *host_, 5).status, CalculationStatus::Computed);
    const script::Calculation refused = script::Calculate("3\r\n4\r\n56", *host_, 5);
    QCOMPARE(refused.status, CalculationStatus::InputTooLarge);
    for (const auto& field : refused.fields) QVERIFY(field.empty());

    // The engine's own limit: its strings count their characters in a signed 32-bit integer.
    QCOMPARE(script::kEngineStringLengthLimit, std::size_t{2147483647});
}

namespace {

memory::MemoryRoom g_room;
memory::MemoryRoom GivenRoom() { return g_room; }

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Lines of "1" separated by CR LF.
std::string Ones(int lines) {
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 3);
    for (int i = 0; i < lines; ++i) text += i == 0 ? "1" : "\r\n1";
    return text;
}

// The child of underARealAddressSpaceLimit: an engine with the script, then an address-space
// limit `roomMiB` above what the process has mapped, then a calculation of `lines` lines.
// Prints the status as a number; a signal ends it if the engine runs out of memory.
int RunChild(int lines, int roomMiB) {
    ScriptHost host(scriptcontrol::StandardRegistry());
    if (!host.ExecuteStatement(script::CalcScript())) return 3;
    std::string input = Ones(lines);
    const rlim_t limit = memory::MappedBytes() + static_cast<rlim_t>(roomMiB) * kMiB;
    const struct rlimit small = {limit, limit};
    if (setrlimit(RLIMIT_AS, &small) != 0) return 4;
    const script::Calculation calculation = script::Calculate(std::move(input), host);
    std::printf("%d %s\n", static_cast<int>(calculation.status), calculation.fields[0].c_str());
    return 0;
}

}  // namespace

void TestCalculation::whatCannotFitIsRefused_data() {
    QTest::addColumn<quint64>("addressSpace");
    QTest::addColumn<quint64>("memory");
    QTest::addColumn<CalculationStatus>("status");
    QTest::addColumn<quint64>("needed");
    QTest::addColumn<quint64>("available");

    // "3\r\n4\r\n5" is the argument "3,4,5": three values in five bytes.
    const script::MemoryNeed need = script::CalculationMemoryNeed(3, 5);
    const quint64 unlimited = memory::kUnlimited;
    QTest::newRow("no limit") << unlimited << unlimited << CalculationStatus::Computed << quint64{0}
                              << quint64{0};
    QTest::newRow("just enough of both") << quint64{need.addressSpace} << quint64{need.memory}
                                         << CalculationStatus::Computed << quint64{0} << quint64{0};
    QTest::newRow("address space one byte short")
        << quint64{need.addressSpace - 1} << unlimited << CalculationStatus::NotEnoughMemory
        << quint64{need.addressSpace} << quint64{need.addressSpace - 1};
    QTest::newRow("memory one byte short")
        << unlimited << quint64{need.memory - 1} << CalculationStatus::NotEnoughMemory
        << quint64{need.memory} << quint64{need.memory - 1};
    QTest::newRow("nothing left") << quint64{0} << quint64{0} << CalculationStatus::NotEnoughMemory
                                  << quint64{need.addressSpace} << quint64{0};
}

void TestCalculation::whatCannotFitIsRefused() {
    QFETCH(quint64, addressSpace);
    QFETCH(quint64, memory);
    QFETCH(CalculationStatus, status);
    QFETCH(quint64, needed);
    QFETCH(quint64, available);
    g_room = {addressSpace, memory};
    const script::Calculation calculation =
        script::Calculate("3\r\n4\r\n5", *host_, script::kEngineStringLengthLimit, GivenRoom);
    QCOMPARE(calculation.status, status);
    QCOMPARE(quint64{calculation.memoryNeeded}, needed);
    QCOMPARE(quint64{calculation.memoryAvailable}, available);
    if (status == CalculationStatus::Computed) QCOMPARE(calculation.fields[0], std::string("3"));
}

void TestCalculation::underARealAddressSpaceLimit_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("roomMiB");
    QTest::addColumn<QString>("output");

    const int computed = static_cast<int>(CalculationStatus::Computed);
    const int refused = static_cast<int>(CalculationStatus::NotEnoughMemory);
    QTest::newRow("three lines in 256 MiB") << 3 << 256 << QString("%1 3\n").arg(computed);
    QTest::newRow("a million lines in 256 MiB")
        << 1000000 << 256 << QString("%1 1000000\n").arg(computed);
    QTest::newRow("20 million lines refused in 256 MiB")
        << 20000000 << 256 << QString("%1 \n").arg(refused);
}

void TestCalculation::underARealAddressSpaceLimit() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
    QFETCH(int, lines);
    QFETCH(int, roomMiB);
    QFETCH(QString, output);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--child", QString::number(lines), QString::number(roomMiB)});
    QVERIFY2(child.waitForFinished(120000), "the child did not end");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);  // not ended by a signal
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
    QCOMPARE(child.exitCode(), 0);
}

void TestCalculation::timeLimitIsToldApartFromFailure() {
    ScriptHost host(scriptcontrol::StandardRegistry());
    QVERIFY(host.ExecuteStatement("function calculate(s) { for (;;) {} }"));
    host.Timeout(100);
    QCOMPARE(script::Calculate("3", host).status, CalculationStatus::TimedOut);
    QCOMPARE(QString::fromStdString(codepage::Utf8FromGbk(host.LastError())),
             QStringLiteral("已达到计算的时间限制"));
}

void TestCalculation::messages() {
    QCOMPARE(QString::fromStdString(codepage::Utf8FromGbk(script::EmptyInputMessage())),
             QStringLiteral("请输入要计算的数据"));
    QCOMPARE(QString::fromStdString(codepage::Utf8FromGbk(script::ScriptLoadFailedMessage())),
             QStringLiteral("计算脚本加载失败,请重试！"));
    QCOMPARE(QString::fromStdString(codepage::Utf8FromGbk(script::InputTooLargeMessage())),
             QStringLiteral("输入的数据太多，无法计算"));
    QCOMPARE(QString::fromStdString(codepage::Utf8FromGbk(script::NotEnoughMemoryMessage())),
             QStringLiteral("内存不足，无法计算这么多数据"));
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(std::atoi(argv[2]), std::atoi(argv[3]));
    QCoreApplication application(argc, argv);
    TestCalculation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_calculation.moc"
