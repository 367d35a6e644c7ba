// The calculation script in the real engine, and the calculation from input text to fields.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/memory/memory_room.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/script/calculation.h"
#include "core/script/memory_need.h"
#include "core/script/script_host.h"
#include "tables.h"

using namespace quorvel;
using script::CalculationStatus;
using script::ScriptHost;
using Strings = std::vector<std::string>;

// One engine that holds the calculation script, for every test that calculates: made before
// the first test, gone after the last.
std::unique_ptr<ScriptHost> host_;

// main installs this as a global environment. SetUp runs before the first test and fills host_, on
// which the parameterised rows below depend; a failing ASSERT in SetUp stops them there.
class CalculationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        host_ = std::make_unique<ScriptHost>(scriptcontrol::StandardRegistry());
        ASSERT_TRUE(host_->ExecuteStatement(script::CalcScript()));
    }
    void TearDown() override { host_.reset(); }
};

TEST(TestCalculation, scriptIsPlainAsciiAndDefinesOnlyCalculate) {
    const std::string_view code = script::CalcScript();
    ASSERT_TRUE(code.find("function calculate(WBSJ)") != std::string_view::npos);
    for (const char c : code) ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80);

    ScriptHost fresh(scriptcontrol::StandardRegistry());
    // Sorted own global names, comma-joined; its comma count plus one is the number of names:
    // "a,b,c" has two commas, so three names.
    const std::string before = fresh.Eval("Object.getOwnPropertyNames(this).sort().join()");
    ASSERT_TRUE(fresh.ExecuteStatement(code));
    const std::string after = fresh.Eval("Object.getOwnPropertyNames(this).sort().join()");
    ASSERT_EQ(fresh.Eval("typeof calculate"), "function");
    // Running the script added the one global and nothing else.
    ASSERT_EQ(fresh.Eval("Object.getOwnPropertyNames(this).length - " +
                         std::to_string(std::count(before.begin(), before.end(), ',') + 1)),
              "1");
    ASSERT_TRUE(after.size() > before.size());
}

// `result` is count|mean|sd|cv, as calculate returns it.
struct CalculateScriptRow {
    std::string row;
    std::string data;  // the text handed to calculate
    std::string result;
};

// The rows expect the mean and sd to four decimals and the cv not rounded. The deviations are
// taken from the rounded mean, and n-1 is the divisor. For "5": deviation 0, 0/0 is NaN. For
// "1.23456": the mean is 1.2346, the deviation -0.00004 is not zero, and /0 gives Infinity. For
// "parseFloat forms": 1000, 0.5, 1.2 and 0 sum to 1001.7, and /4 is 250.425. For "1 2,3": the
// first space goes, so 12 and 3 give a mean of 7.5.
std::vector<CalculateScriptRow> CalculateScriptRows() {
    // clang-format off
    return {
        {"3,4,5", "3,4,5", "3|4|1|0.25"},
        {"1,2,3,4", "1,2,3,4", "4|2.5|1.291|0.5163977794943222"},
        {"eight values", "2,4,4,4,5,5,7,9", "8|5|2.1381|0.427617987059879"},
        {"mean rounded before deviations", "1,2,2", "3|1.6667|0.5774|0.34640323431511455"},
        {"one value", "5", "1|5|NaN|NaN"},
        {"one value off its rounding", "1.23456", "1|1.2346|Infinity|Infinity"},
        {"one negative value", "-1.23456", "1|-1.2346|Infinity|-Infinity"},
        {"trailing comma", "3,4,5,", "4|NaN|NaN|NaN"},
        {"first space only removed", "1 2,3", "2|7.5|6.364|0.848528137423857"},
        {"later space stays", "1 2,3 4", "2|7.5|6.364|0.848528137423857"},
        {"comma inside a line", "1,5,3", "3|3|2|0.6666666666666666"},
        {"mean zero", "-1,1", "2|0|1.4142|Infinity"},
        {"all zero", "0,0", "2|0|0|NaN"},
        {"no spread", "5,5", "2|5|0|0"},
        {"sd rounds to zero, cv does not", "1,1.000001", "2|1|0|9.999999999177334e-7"},
        {"not a number", "3,abc,5", "3|NaN|NaN|NaN"},
        {"number prefix", "7kg,8,9", "3|8|1|0.125"},
        {"one comma", ",", "2|NaN|NaN|NaN"},
        {"one space", " ", "1|NaN|NaN|NaN"},
        {"empty", "", "1|NaN|NaN|NaN"},
        {"parseFloat forms", "1e3,.5,1.2.3,0x10", "4|250.425|499.7169|1.9954753280469888"},
        {"negative mean", "-2,-4", "2|-3|1.4142|-0.47140452079103173"},
    };
    // clang-format on
}

class CalculateScriptTest : public ::testing::TestWithParam<CalculateScriptRow> {};

TEST_P(CalculateScriptTest, calculateScript) {
    const std::string& data = GetParam().data;
    const std::string& result = GetParam().result;
    // host_ already holds the script from CalculationEnvironment, so each row calls calculate
    // directly.
    ASSERT_EQ(host_->Run("calculate", data), result);
}

INSTANTIATE_TEST_SUITE_P(TestCalculation, CalculateScriptTest,
                         ::testing::ValuesIn(CalculateScriptRows()), quorvel::testing::RowName());

struct CalculateFromInputTextRow {
    std::string row;
    std::string input;  // the input box's text, lines ending in CR LF
    CalculationStatus status;
    Strings fields;
};

// The rows expect each CR LF to become a comma and only one final CR LF to be dropped:
// "12\r\n\r\n" becomes "12,", so there are two fields and the empty one is NaN. "3\n4" stays one
// field, which parseFloat reads as 3.
std::vector<CalculateFromInputTextRow> CalculateFromInputTextRows() {
    const auto computed = CalculationStatus::Computed;

    // clang-format off
    return {
        {"lines 3 4 5", "3\r\n4\r\n5", computed, Strings{"3", "4", "1", "0.25"}},
        {"final line break ends the last line", "3\r\n4\r\n5\r\n", computed, Strings{"3", "4", "1", "0.25"}},
        {"only one final line break is left out", "12\r\n\r\n", computed, Strings{"2", "NaN", "NaN", "NaN"}},
        {"empty line between lines", "1\r\n\r\n3", computed, Strings{"3", "NaN", "NaN", "NaN"}},
        {"lines 1 to 4", "1\r\n2\r\n3\r\n4", computed, Strings{"4", "2.5", "1.291", "0.5163977794943222"}},
        {"one line break only", "\r\n", computed, Strings{"1", "NaN", "NaN", "NaN"}},
        {"one space only", " ", computed, Strings{"1", "NaN", "NaN", "NaN"}},
        {"lone LF is no line break", "3\n4", computed, Strings{"1", "3", "NaN", "NaN"}},
        {"comma inside a line", "1,5\r\n3", computed, Strings{"3", "3", "2", "0.6666666666666666"}},
        // "\x81\r" is one double-byte character: its CR starts no line break.
        {"CR as a trail byte", "5\r\n\x81\r\n", computed, Strings{"2", "NaN", "NaN", "NaN"}},
        // The euro sign is the one GBK byte 0x80, a character of its own: its line ends there.
        {"euro sign ends its line", "5\x80\r\n3\r\n7", computed, Strings{"3", "5", "2", "0.4"}},
        {"empty input", "", CalculationStatus::EmptyInput, Strings{}},
    };
    // clang-format on
}

class CalculateFromInputTextTest : public ::testing::TestWithParam<CalculateFromInputTextRow> {};

TEST_P(CalculateFromInputTextTest, calculateFromInputText) {
    const std::string& input = GetParam().input;
    const CalculationStatus& status = GetParam().status;
    const Strings& fields = GetParam().fields;

    // Calculate splits and joins the input itself and runs calculate on host_.
    const script::Calculation calculation = script::Calculate(input, *host_);
    ASSERT_EQ(calculation.status, status);
    // Fields are compared only for Computed, since the other statuses carry no result to check.
    if (status == CalculationStatus::Computed) {
        Strings actual;
        // Each field is copied into a Strings vector so that it compares with the row's list.
        for (const auto& field : calculation.fields) actual.push_back(field);
        ASSERT_EQ(actual, fields);
    }
}

INSTANTIATE_TEST_SUITE_P(TestCalculation, CalculateFromInputTextTest,
                         ::testing::ValuesIn(CalculateFromInputTextRows()),
                         quorvel::testing::RowName());

struct LfLinesGiveTheSameFieldsRow {
    std::string row;
    std::string crLfLines;
};

std::vector<LfLinesGiveTheSameFieldsRow> LfLinesGiveTheSameFieldsRows() {
    // clang-format off
    return {
        {"lines 3 4 5", "3\r\n4\r\n5"},
        {"final line break", "3\r\n4\r\n5\r\n"},
        {"two final line breaks", "3\r\n4\r\n\r\n"},
        {"line break only", "\r\n"},
        {"Chinese and the euro sign", "5\x80\r\n\xD6\xD0\r\n7"},
        {"empty", ""},
    };
    // clang-format on
}

class LfLinesGiveTheSameFieldsTest : public ::testing::TestWithParam<LfLinesGiveTheSameFieldsRow> {
};

TEST_P(LfLinesGiveTheSameFieldsTest, lfLinesGiveTheSameFields) {
    const std::string& crLfLines = GetParam().crLfLines;
    std::string lfLines;
    // At the CR of each CR LF pair, compare matches, so the CR is skipped and the next pass keeps
    // the LF: "3\r\n4" becomes "3\n4". A lone CR is kept.
    for (std::size_t i = 0; i < crLfLines.size(); ++i) {
        if (crLfLines.compare(i, 2, "\r\n") != 0) lfLines += crLfLines[i];  // the LF stays
    }
    const script::Calculation expected = script::Calculate(crLfLines, *host_);
    // CalculateLfLines on the LF form has to agree with Calculate on the CR LF form in both status
    // and fields.
    const script::Calculation actual = script::CalculateLfLines(lfLines, *host_);
    ASSERT_EQ(actual.status, expected.status);
    ASSERT_TRUE(actual.fields == expected.fields);
}

INSTANTIATE_TEST_SUITE_P(TestCalculation, LfLinesGiveTheSameFieldsTest,
                         ::testing::ValuesIn(LfLinesGiveTheSameFieldsRows()),
                         quorvel::testing::RowName());

TEST(TestCalculation, noResultWithoutTheScript) {
    // A fresh host that never ran the calculation script has no calculate to call.
    ScriptHost bare(scriptcontrol::StandardRegistry());
    const script::Calculation calculation = script::Calculate("3\r\n4", bare);
    // Without calculate the engine reports an error, and the calculation carries that same text in
    // engineError.
    ASSERT_EQ(calculation.status, CalculationStatus::NoResult);
    ASSERT_TRUE(!bare.LastError().empty());
    ASSERT_EQ(calculation.engineError, bare.LastError());

    // A result with two parts, rather than the four that calculate returns, also counts as
    // NoResult.
    ASSERT_TRUE(bare.ExecuteStatement("function calculate(s) { return 'a|b'; }"));
    ASSERT_EQ(script::Calculate("3", bare).status, CalculationStatus::NoResult);
}

TEST(TestCalculation, inputTooLargeForTheEngineIsRefused) {
    // The limit is what the argument grows to after the line breaks became commas: "3,4,5"
    // is five bytes, whatever the line breaks took before.
    ASSERT_EQ(script::Calculate("3\r\n4\r\n5\r\n", *host_, 5).status, CalculationStatus::Computed);
    // "3,4,56" is six bytes, one over the limit of 5, so the engine is not asked; every field of
    // the refusal is empty.
    const script::Calculation refused = script::Calculate("3\r\n4\r\n56", *host_, 5);
    ASSERT_EQ(refused.status, CalculationStatus::InputTooLarge);
    for (const auto& field : refused.fields) ASSERT_TRUE(field.empty());

    // The engine's own limit: its strings count their characters in a signed 32-bit integer.
    ASSERT_EQ(script::kEngineStringLengthLimit, std::size_t{2147483647});
}

namespace {

// GivenRoom is passed to Calculate as the room source, so a test sets g_room by assignment before
// calling Calculate.
memory::MemoryRoom g_room;
memory::MemoryRoom GivenRoom() { return g_room; }

// 1048576 bytes.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Lines of "1" separated by CR LF.
std::string Ones(int lines) {
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 3);
    // Ones(3) is "1\r\n1\r\n1". After the calculation turns the line breaks into commas, the count
    // is `lines` and the mean is 1.
    for (int i = 0; i < lines; ++i) text += i == 0 ? "1" : "\r\n1";
    return text;
}

// The child of underARealAddressSpaceLimit: an engine with the script, then an address-space
// limit `roomMiB` above what the process has mapped, then a calculation of `lines` lines.
// Prints the status as a number; a signal ends it if the engine runs out of memory.
int RunChild(int lines, int roomMiB) {
    // The engine and the script are loaded before the limit, so their mappings fall under
    // MappedBytes and the room is what is left for the calculation. Exit codes 3 and 4 tell a
    // setup failure apart from the 0 of a finished run.
    ScriptHost host(scriptcontrol::StandardRegistry());
    if (!host.ExecuteStatement(script::CalcScript())) return 3;
    std::string input = Ones(lines);
    // With 50 MiB mapped and roomMiB 256, for example, the limit is 306 MiB in bytes.
    const rlim_t limit = memory::MappedBytes() + static_cast<rlim_t>(roomMiB) * kMiB;
    const struct rlimit small = {limit, limit};
    if (setrlimit(RLIMIT_AS, &small) != 0) return 4;
    const script::Calculation calculation = script::Calculate(std::move(input), host);
    // On a refusal fields[0] is empty, so the line is the status followed by a space.
    std::printf("%d %s\n", static_cast<int>(calculation.status), calculation.fields[0].c_str());
    return 0;
}

}  // namespace

// addressSpace and memory are the room handed to Calculate. needed and available are the figures
// the refusal is expected to report, and both are 0 when the calculation fits.
struct WhatCannotFitIsRefusedRow {
    std::string row;
    std::uint64_t addressSpace;
    std::uint64_t memory;
    CalculationStatus status;
    std::uint64_t needed;
    std::uint64_t available;
};

std::vector<WhatCannotFitIsRefusedRow> WhatCannotFitIsRefusedRows() {
    // "3\r\n4\r\n5" is the argument "3,4,5": three values in five bytes.
    const script::MemoryNeed need = script::CalculationMemoryNeed(3, 5);
    const std::uint64_t unlimited = memory::kUnlimited;

    // clang-format off
    return {
        {"no limit", unlimited, unlimited, CalculationStatus::Computed, 0, 0},
        {"just enough of both", need.addressSpace, need.memory, CalculationStatus::Computed, 0, 0},
        {"address space one byte short", need.addressSpace - 1, unlimited, CalculationStatus::NotEnoughMemory, need.addressSpace, need.addressSpace - 1},
        {"memory one byte short", unlimited, need.memory - 1, CalculationStatus::NotEnoughMemory, need.memory, need.memory - 1},
        {"nothing left", 0, 0, CalculationStatus::NotEnoughMemory, need.addressSpace, 0},
    };
    // clang-format on
}

class WhatCannotFitIsRefusedTest : public ::testing::TestWithParam<WhatCannotFitIsRefusedRow> {};

TEST_P(WhatCannotFitIsRefusedTest, whatCannotFitIsRefused) {
    const std::uint64_t& addressSpace = GetParam().addressSpace;
    const std::uint64_t& memory = GetParam().memory;
    const CalculationStatus& status = GetParam().status;
    const std::uint64_t& needed = GetParam().needed;
    const std::uint64_t& available = GetParam().available;
    // This is set before Calculate so that GivenRoom returns this row's room.
    g_room = {addressSpace, memory};
    const script::Calculation calculation =
        script::Calculate("3\r\n4\r\n5", *host_, script::kEngineStringLengthLimit, GivenRoom);
    ASSERT_EQ(calculation.status, status);
    ASSERT_EQ(calculation.memoryNeeded, needed);
    ASSERT_EQ(calculation.memoryAvailable, available);
    if (status == CalculationStatus::Computed) {
        ASSERT_EQ(calculation.fields[0], "3");
    }
}

INSTANTIATE_TEST_SUITE_P(TestCalculation, WhatCannotFitIsRefusedTest,
                         ::testing::ValuesIn(WhatCannotFitIsRefusedRows()),
                         quorvel::testing::RowName());

struct UnderARealAddressSpaceLimitRow {
    std::string row;
    int lines;
    int roomMiB;
    std::string output;
};

// A million lines fit in 256 MiB, while 20 million lines, about 40 MB of argument, are refused
// with NotEnoughMemory and do not end in a signal. The output is the status number followed by the
// count.
std::vector<UnderARealAddressSpaceLimitRow> UnderARealAddressSpaceLimitRows() {
    const int computed = static_cast<int>(CalculationStatus::Computed);
    const int refused = static_cast<int>(CalculationStatus::NotEnoughMemory);

    // clang-format off
    return {
        {"three lines in 256 MiB", 3, 256, std::to_string(computed) + " 3\n"},
        {"a million lines in 256 MiB", 1000000, 256, std::to_string(computed) + " 1000000\n"},
        {"20 million lines refused in 256 MiB", 20000000, 256, std::to_string(refused) + " \n"},
    };
    // clang-format on
}

class UnderARealAddressSpaceLimitTest
    : public ::testing::TestWithParam<UnderARealAddressSpaceLimitRow> {};

TEST_P(UnderARealAddressSpaceLimitTest, underARealAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
    // The limit is a real setrlimit in a child process, which AddressSanitizer cannot run under.
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
    const int& lines = GetParam().lines;
    const int& roomMiB = GetParam().roomMiB;
    const std::string& output = GetParam().output;
    quorvel::testing::ChildOptions options;
    options.timeoutMs = 120000;
    const quorvel::testing::ChildRun child =
        quorvel::testing::RunChild({quorvel::testing::OwnExecutable(), "--child",
                                    std::to_string(lines), std::to_string(roomMiB)},
                                   options);
    // The exit codes are checked before the output, so a run that hangs or is killed by a signal
    // is reported as that rather than as a mismatched output.
    ASSERT_NE(child.exitCode, -1) << "the child did not end";
    ASSERT_NE(child.exitCode, -2);  // not ended by a signal
    ASSERT_EQ(child.out, output);
    ASSERT_EQ(child.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(TestCalculation, UnderARealAddressSpaceLimitTest,
                         ::testing::ValuesIn(UnderARealAddressSpaceLimitRows()),
                         quorvel::testing::RowName());

TEST(TestCalculation, timeLimitIsToldApartFromFailure) {
    ScriptHost host(scriptcontrol::StandardRegistry());
    // The script never returns, so only the host's time limit ends the call.
    ASSERT_TRUE(host.ExecuteStatement("function calculate(s) { for (;;) {} }"));
    host.Timeout(100);
    const script::Calculation calculation = script::Calculate("3", host);
    // Running out of time gives TimedOut, not NoResult, and engineError still holds the engine's
    // text.
    ASSERT_EQ(calculation.status, CalculationStatus::TimedOut);
    ASSERT_EQ(codepage::Utf8FromGbk(host.LastError()), "已达到计算的时间限制");
    ASSERT_EQ(calculation.engineError, host.LastError());
}

TEST(TestCalculation, messages) {
    ASSERT_EQ(codepage::Utf8FromGbk(script::ScriptLoadFailedMessage()),
              "计算脚本加载失败,请重试！");
    ASSERT_EQ(codepage::Utf8FromGbk(script::InputTooLargeMessage()), "输入的数据太多，无法计算");
}

// What each status tells the user, the same text in the window and in quorvel-cv.
struct CalculationMessageRow {
    std::string row;
    CalculationStatus status;
    std::uint64_t memoryNeeded;
    std::uint64_t memoryAvailable;
    std::string engineError;  // UTF-8
    std::string message;      // UTF-8
};

std::vector<CalculationMessageRow> CalculationMessageRows() {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    using Status = CalculationStatus;
    // clang-format off
    return {
        {"computed: the fields say it", Status::Computed,        0,           0,           "",                     ""},
        {"empty input",                 Status::EmptyInput,      0,           0,           "",                     "请输入要计算的数据"},
        {"input too large",             Status::InputTooLarge,   0,           0,           "",                     "输入的数据太多，无法计算"},
        {"not enough memory",           Status::NotEnoughMemory, 300 * kMiB,  120 * kMiB,  "",                     "内存不足，无法计算这么多数据（约需 300 MB，可用 120 MB）"},
        // What is needed is rounded up, what there is rounded down: the figures never make the
        // calculation look as if it fitted.
        {"not enough memory, rounded",  Status::NotEnoughMemory, 3 * kMiB + 1, 3 * kMiB - 1, "",                   "内存不足，无法计算这么多数据（约需 4 MB，可用 2 MB）"},
        {"nothing left",                Status::NotEnoughMemory, kMiB,        0,           "",                     "内存不足，无法计算这么多数据（约需 1 MB，可用 0 MB）"},
        {"timed out",                   Status::TimedOut,        0,           0,           "已达到计算的时间限制", "计算失败：已达到计算的时间限制"},
        {"no result",                   Status::NoResult,        0,           0,           "发现异常",             "计算失败：发现异常"},
    };
    // clang-format on
}

class CalculationMessageTest : public ::testing::TestWithParam<CalculationMessageRow> {};

TEST_P(CalculationMessageTest, calculationMessage) {
    const CalculationMessageRow& row = GetParam();
    script::Calculation calculation;
    calculation.status = row.status;
    calculation.memoryNeeded = row.memoryNeeded;
    calculation.memoryAvailable = row.memoryAvailable;
    // The row is in UTF-8 while CalculationMessage works in GBK, so the engine text goes in as GBK
    // and the message is turned back into UTF-8 to compare.
    calculation.engineError = codepage::GbkFromUtf8(row.engineError);
    ASSERT_EQ(codepage::Utf8FromGbk(script::CalculationMessage(calculation)), row.message);
}

INSTANTIATE_TEST_SUITE_P(TestCalculation, CalculationMessageTest,
                         ::testing::ValuesIn(CalculationMessageRows()),
                         quorvel::testing::RowName());

int main(int argc, char** argv) {
    // Child mode is checked before InitGoogleTest, so the child neither runs tests nor sets up the
    // shared host_; it builds its own engine under its own limit.
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(std::atoi(argv[2]), std::atoi(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CalculationEnvironment);
    // gtest owns the environment added above and calls its SetUp before the first test and its
    // TearDown after the last.
    return RUN_ALL_TESTS();
}
