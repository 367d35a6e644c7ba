// quorvel-cv as a user runs it: numbers from files or standard input, one line of fields on
// output, a message on standard error and an exit code for everything that goes wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "cli/fields.h"
#include "cli/input.h"
#include "cli/options.h"
#include "cli/strict.h"
#include "core/text/outside_text.h"
#include "tables.h"
#include "temporary_directory.h"

using namespace std::string_literals;
using quorvel::testing::ChildOptions;
using quorvel::testing::ChildRun;
using quorvel::testing::RunChild;
using Strings = std::vector<std::string>;

namespace {

// quorvel-cv with these arguments, `input` on its standard input.
ChildRun RunCv(const std::string& input, const Strings& arguments = {}) {
    Strings command{QUORVEL_CV_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    options.input = input;
    return RunChild(command, options);
}

// quorvel-cv through sh, which sets an address-space limit first: `script` runs with the
// program as $0 and the arguments after it.
ChildRun RunCvInShell(const std::string& script, const Strings& arguments,
                      const std::string& input) {
    Strings command{"sh", "-c", script, QUORVEL_CV_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    options.input = input;
    return RunChild(command, options);
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Line `n` (from 0) of `text`, or nothing.
std::string LineOf(const std::string& text, std::size_t n) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

bool WriteFile(const std::string& path, const std::string& bytes, int times = 1) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = true;
    for (int i = 0; i < times; ++i)
        written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string Lines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += std::to_string(1000 + i % 9000) + ".5\n";
    return lines;
}

}  // namespace

struct CalculatesRow {
    std::string row;
    std::string input;
    std::string output;
};

std::vector<CalculatesRow> CalculatesRows() {
    // clang-format off
    return {
        {"LF lines with final LF", "3\n4\n5\n", "3\t4\t1\t0.25\n"},
        {"no final line break", "1\n2\n3\n4", "4\t2.5\t1.291\t0.5163977794943222\n"},
        {"CR LF lines", "3\r\n4\r\n5\r\n", "3\t4\t1\t0.25\n"},
        {"empty last line counts", "3\n4\n5\n\n", "4\tNaN\tNaN\tNaN\n"},
        {"one value", "5\n", "1\t5\tNaN\tNaN\n"},
        {"Chinese text is no number", "3\n四\n5\n", "3\tNaN\tNaN\tNaN\n"},
        {"a line break only", "\n", "1\tNaN\tNaN\tNaN\n"},
        // Text from outside follows the same rule as a paste into the window.
        {"euro sign is one character", "5€\n3\n7\n", "3\t5\t2\t0.4\n"},
        {"lone CR lines", "1\r2\r3\r", "3\t2\t1\t0.5\n"},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "1\n2\n3\n", "3\t2\t1\t0.5\n"},
        {"no-break space before a number", "1\n\xC2\xA0" "2\n3\n", "3\t2\t1\t0.5\n"},
        {"line separator", "1\xE2\x80\xA8" "2\n3", "3\t2\t1\t0.5\n"},
        {"read as far as a number", "4abc\n6\n", "2\t5\t1.4142\t0.282842712474619\n"},
        // What --help and the manual page say of the calculation, example by example.
        {"only the first space of the input goes", "1 2\n1 2\n", "2\t6.5\t7.7782\t1.1966422450849266\n"},
        {"a comma splits values", "3,4\n5\n", "3\t4\t1\t0.25\n"},
        {"mean rounded before the deviations", "1.00004\n1.00006\n", "2\t1\t0.0001\t0.00007211102550925953\n"},
    };
    // clang-format on
}

class CalculatesTest : public ::testing::TestWithParam<CalculatesRow> {};

TEST_P(CalculatesTest, calculates) {
    const std::string& input = GetParam().input;
    const std::string& output = GetParam().output;
    const ChildRun run = RunCv(input);
    ASSERT_EQ(run.err, "");
    ASSERT_EQ(run.out, output);
    ASSERT_EQ(run.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(TestCli, CalculatesTest, ::testing::ValuesIn(CalculatesRows()),
                         quorvel::testing::RowName());

struct RefusesWhatItCannotDoRow {
    std::string row;
    std::string input;
    Strings arguments;
    int exitCode;
    std::string error;
};

std::vector<RefusesWhatItCannotDoRow> RefusesWhatItCannotDoRows() {
    // clang-format off
    return {
        {"empty input", "", Strings{}, 1, "quorvel-cv: the input is empty: no numbers to calculate\n"},
        {"only a byte-order mark", "\xEF\xBB\xBF", Strings{}, 1, "quorvel-cv: the input is empty: no numbers to calculate\n"},
        // glibc's getopt_long says what was wrong with the command line, in its own words.
        {"unknown option", "1\n", Strings{"--fast"}, 2, "quorvel-cv: unrecognized option '--fast'\n" "Try 'quorvel-cv --help' for more information.\n"},
        {"time limit without a number", "1\n", Strings{"--timeout"}, 2, "quorvel-cv: option '--timeout' requires an argument\n"},
        {"argument to an option without one", "1\n", Strings{"--strict=yes"}, 2, "quorvel-cv: option '--strict' doesn't allow an argument\n"},
        {"time limit not a whole number", "1\n", Strings{"--timeout", "1.5"}, 2, "quorvel-cv: invalid time limit '1.5'"},
        {"missing file", "1\n", Strings{"/nonexistent/numbers.txt"}, 1, "quorvel-cv: /nonexistent/numbers.txt: No such file or directory\n"},
        {"a directory as a file", "1\n", Strings{"/"}, 1, "quorvel-cv: read error on /: Is a directory\n"},
        {"strict refuses a line", "3\n4abc\n5\n", Strings{"--strict"}, 1, "quorvel-cv: line 2 is not a number: '4abc'\n"},
        {"empty file name named visibly", "1\n", Strings{""}, 1, "quorvel-cv: '': No such file or directory\n"},
        {"file name with a space", "1\n", Strings{"/nonexistent/my numbers"}, 1, "quorvel-cv: '/nonexistent/my numbers': No such file or directory\n"},
        {"file name with a colour sequence", "1\n", Strings{"\x1b[31mx"}, 1, "quorvel-cv: ''$'\\033''[31mx': No such file or directory\n"},
        {"strict line with title and colour sequences", "\x1b]0;PWNED\a\x1b[31mred\n", Strings{"--strict"}, 1, "quorvel-cv: line 1 is not a number: " "''$'\\033'']0;PWNED'$'\\a\\033''[31mred'\n"},
        // A NUL reads as '?', as in a paste into the window.
        {"strict line with a NUL, quoted to its end", std::string("4\n3\0\n5", 6), Strings{"--strict"}, 1, "quorvel-cv: line 2 is not a number: '3?'\n"},
        {"strict shows a prefix of a long line", std::string(200000, '7') + "x\n", Strings{"--strict"}, 1, "quorvel-cv: line 1 is not a number: '" + std::string(60, '7') + "'…\n"},
        {"unknown option with a control sequence", "1\n", Strings{"--\x1b[2J"}, 2, "quorvel-cv: unrecognized option '--'$'\\033''[2J'\n" "Try 'quorvel-cv --help' for more information.\n"},
        // Short options are read byte by byte; the message shows the character typed.
        {"unknown short option", "1\n", Strings{"-hx"}, 2, "quorvel-cv: invalid option -- 'x'\n" "Try 'quorvel-cv --help' for more information.\n"},
        {"unknown short option beyond ASCII", "1\n", Strings{"-é"}, 2, "quorvel-cv: invalid option -- 'é'\n"},
        {"unknown short option beyond ASCII after -h", "1\n", Strings{"--strict", "-hé"}, 2, "quorvel-cv: invalid option -- 'é'\n"},
        {"short option that is no character", "1\n", Strings{"-\x9b"}, 2, "quorvel-cv: invalid option -- ''$'\\233'\n"},
        {"short option that is a C1 control", "1\n", Strings{"-\xc2\x9b"}, 2, "quorvel-cv: invalid option -- ''$'\\302\\233'\n"},
        {"abbreviated option given a value", "1\n", Strings{"--str=1"}, 2, "quorvel-cv: option '--strict' doesn't allow an argument\n"},
        // Bidirectional controls would show the line in another order than it holds.
        {"strict line with a right-to-left override", "1\n2\u202e3\n", Strings{"--strict"}, 1, "quorvel-cv: line 2 is not a number: '2'$'\\342\\200\\256''3'\n"},
        {"file name with a right-to-left override", "1\n", Strings{"/nonexistent/txt.\u202eexe"}, 1, "quorvel-cv: '/nonexistent/txt.'$'\\342\\200\\256''exe': No such file or directory\n"},
    };
    // clang-format on
}

class RefusesWhatItCannotDoTest : public ::testing::TestWithParam<RefusesWhatItCannotDoRow> {};

TEST_P(RefusesWhatItCannotDoTest, refusesWhatItCannotDo) {
    const std::string& input = GetParam().input;
    const Strings& arguments = GetParam().arguments;
    const int& exitCode = GetParam().exitCode;
    const std::string& error = GetParam().error;
    const ChildRun run = RunCv(input, arguments);
    ASSERT_EQ(run.exitCode, exitCode);
    ASSERT_EQ(run.out, "");
    ASSERT_TRUE(StartsWith(run.err, error)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(TestCli, RefusesWhatItCannotDoTest,
                         ::testing::ValuesIn(RefusesWhatItCannotDoRows()),
                         quorvel::testing::RowName());

TEST(TestCli, helpSaysWhatItDoes) {
    for (const char* option : {"--help", "-h"}) {
        const ChildRun run = RunCv({}, {option});
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_TRUE(Contains(run.out, "coefficient of variation"));
        ASSERT_TRUE(Contains(run.out, "standard input"));
        ASSERT_TRUE(Contains(run.out, "Exit status"));
    }
    ASSERT_TRUE(Contains(RunCv({}, {"--help"}).out, "--engine"));
    // It tells how the calculation reads the input, and where --strict refuses it.
    for (const char* part :
         {"first space of the whole input", "as far as it is a number", "a comma splits values",
          "rounded to four decimals before", "With --strict"})
        ASSERT_TRUE(Contains(RunCv({}, {"--help"}).out, part)) << part;
    // The GNU form: program (package) version, then copyright and licence.
    const ChildRun version = RunCv({}, {"--version"});
    ASSERT_EQ(version.exitCode, 0);
    ASSERT_EQ(LineOf(version.out, 0), "quorvel-cv (Quorvel) " QUORVEL_VERSION);
    ASSERT_TRUE(StartsWith(LineOf(version.out, 1), "Copyright (C) ")) << version.out;
    ASSERT_TRUE(Contains(version.out, "License MIT")) << version.out;
    ASSERT_TRUE(Contains(version.out, "NO WARRANTY")) << version.out;
}

// quorvel-cv speaks the language of the locale, for every message and the help: English in
// the C locale, Chinese in zh_CN.UTF-8 (made for the tests under QUORVEL_TEST_LOCPATH).
struct SpeaksTheUsersLanguageRow {
    std::string row;
    std::string script;   // run by sh, quorvel-cv as $0
    std::string input;    // on its standard input
    std::string english;  // a pattern for standard error (for the help, its first line)
    std::string chinese;
};

std::vector<SpeaksTheUsersLanguageRow> SpeaksTheUsersLanguageRows() {
    const std::string tryHelp = "Try 'quorvel-cv --help' for more information.\n";
    const std::string tryHelpZh = "请尝试执行“quorvel-cv --help”来获取更多信息。\n";
    // clang-format off
    return {
        {"empty input", "exec \"$0\"", "", "quorvel-cv: the input is empty: no numbers to calculate\n", "quorvel-cv: 请输入要计算的数据\n"},
        {"strict refuses a line", "exec \"$0\" --strict", "3\n4x\n", "quorvel-cv: line 2 is not a number: '4x'\n", "quorvel-cv: 第 2 行不是数字：'4x'\n"},
        {"missing file", "exec \"$0\" /nonexistent/numbers.txt", "", "quorvel-cv: /nonexistent/numbers.txt: No such file or directory\n", "quorvel-cv: /nonexistent/numbers.txt: 没有那个文件或目录\n"},
        {"read error", "exec \"$0\" < /", "", "quorvel-cv: read error on standard input: Is a directory\n", "quorvel-cv: 读取标准输入时出错：是一个目录\n"},
        {"write error", "exec \"$0\" > /dev/full", "3\n4\n", "quorvel-cv: write error: No space left on device\n", "quorvel-cv: 写入错误：设备上没有空间\n"},
        {"invalid time limit", "exec \"$0\" --timeout 0", "", "quorvel-cv: invalid time limit '0': give whole milliseconds from 1 to 2147483647\n" + tryHelp, "quorvel-cv: 无效的时间限制 '0'：请给出 1 到 2147483647 之间的整毫秒数\n" + tryHelpZh},
        {"unknown option", "exec \"$0\" --fast", "", "quorvel-cv: unrecognized option '--fast'\n" + tryHelp, "quorvel-cv: 无法识别的选项 '--fast'\n" + tryHelpZh},
        {"invalid short option", "exec \"$0\" -é", "", "quorvel-cv: invalid option -- 'é'\n" + tryHelp, "quorvel-cv: 无效的选项 -- 'é'\n" + tryHelpZh},
        {"option without its value", "exec \"$0\" --timeout", "", "quorvel-cv: option '--timeout' requires an argument\n" + tryHelp, "quorvel-cv: 选项 '--timeout' 需要一个参数\n" + tryHelpZh},
        {"option with a value it takes none of", "exec \"$0\" --strict=1", "", "quorvel-cv: option '--strict' doesn't allow an argument\n" + tryHelp, "quorvel-cv: 选项 '--strict' 不接受参数\n" + tryHelpZh},
        {"time limit reached", "exec \"$0\" --engine --timeout 1", Lines(200000), "quorvel-cv: calculation failed: the time limit of the calculation was reached\n", "quorvel-cv: 计算失败：已达到计算的时间限制\n"},
        {"engine cannot start", "ulimit -v 300000 && exec \"$0\" --engine", "3\n4\n", "quorvel-cv: the calculation engine cannot start: the address space is too small; the address-space limit \\(ulimit -v\\) must be at least [0-9]+ KB\n", "quorvel-cv: 计算引擎无法启动：地址空间不足，地址空间的限制（ulimit -v）至少要 [0-9]+ KB\n"},
        {"out of memory", "ulimit -v 300000 && exec \"$0\" /dev/zero", "", "quorvel-cv: out of memory\n", "quorvel-cv: 内存不足，无法继续\n"},
        {"help", "exec \"$0\" --help", "", "Usage: quorvel-cv \\[OPTION\\]\\.\\.\\. \\[FILE\\]\\.\\.\\.\n", "用法：quorvel-cv \\[选项\\]\\.\\.\\. \\[文件\\]\\.\\.\\.\n"},
    };
    // clang-format on
}

class SpeaksTheUsersLanguageTest : public ::testing::TestWithParam<SpeaksTheUsersLanguageRow> {};

TEST_P(SpeaksTheUsersLanguageTest, speaksTheUsersLanguage) {
    const SpeaksTheUsersLanguageRow& row = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    if (Contains(row.script, "ulimit"))
        GTEST_SKIP()
            << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
    const std::vector<std::pair<Strings, std::string>> languages = {
        {{"LC_ALL=C"}, row.english},
        {{"LC_ALL=zh_CN.UTF-8", "LOCPATH=" QUORVEL_TEST_LOCPATH}, row.chinese},
    };
    for (const auto& [environment, expected] : languages) {
        ChildOptions options;
        options.input = row.input;
        options.environment = environment;
        const ChildRun run = RunChild({"sh", "-c", row.script, QUORVEL_CV_PATH}, options);
        const std::string said = run.err.empty() ? LineOf(run.out, 0) + "\n" : run.err;
        ASSERT_TRUE(std::regex_match(said, std::regex(expected))) << environment[0] << ": " << said;
    }
}

INSTANTIATE_TEST_SUITE_P(TestCli, SpeaksTheUsersLanguageTest,
                         ::testing::ValuesIn(SpeaksTheUsersLanguageRows()),
                         quorvel::testing::RowName());

TEST(TestCli, readsFilesInOrderAsOneInput) {
    const quorvel::testing::TemporaryDirectory dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(WriteFile(dir.FilePath("a"), "1\n2\n"));
    ASSERT_TRUE(WriteFile(dir.FilePath("b"), "3\n"));
    ASSERT_TRUE(WriteFile(dir.FilePath("no-final-break"), "1\n2"));
    ASSERT_EQ(RunCv({}, {dir.FilePath("a"), dir.FilePath("b")}).out, "3\t2\t1\t0.5\n");
    // "-" is standard input, read where it stands among the files.
    ASSERT_EQ(RunCv("9\n", {dir.FilePath("a"), "-", dir.FilePath("b")}).out,
              "4\t3.75\t3.594\t0.9583937179043478\n");
    // As cat joins them: a file without a final line break runs into the next one.
    ASSERT_EQ(RunCv({}, {dir.FilePath("no-final-break"), dir.FilePath("b")}).out,
              "2\t12\t15.5563\t1.296362432175337\n");
}

struct ReadAndWriteErrorsFailRow {
    std::string row;
    std::string inputFile;
    std::string outputFile;
    Strings arguments;
    std::string error;
};

std::vector<ReadAndWriteErrorsFailRow> ReadAndWriteErrorsFailRows() {
    // clang-format off
    return {
        {"standard input is a directory", "/", "", Strings{}, "quorvel-cv: read error on standard input: Is a directory\n"},
        {"result into a full disk", "", "/dev/full", Strings{}, "quorvel-cv: write error: No space left on device\n"},
        {"help into a full disk", "", "/dev/full", Strings{"--help"}, "quorvel-cv: write error: No space left on device\n"},
    };
    // clang-format on
}

class ReadAndWriteErrorsFailTest : public ::testing::TestWithParam<ReadAndWriteErrorsFailRow> {};

TEST_P(ReadAndWriteErrorsFailTest, readAndWriteErrorsFail) {
    const std::string& inputFile = GetParam().inputFile;
    const std::string& outputFile = GetParam().outputFile;
    const Strings& arguments = GetParam().arguments;
    const std::string& error = GetParam().error;
    Strings command{QUORVEL_CV_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    options.inputFile = inputFile;
    options.outputFile = outputFile;
    if (inputFile.empty()) options.input = "3\n4\n";
    const ChildRun run = RunChild(command, options);
    ASSERT_EQ(run.err, error);
    ASSERT_EQ(run.exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(TestCli, ReadAndWriteErrorsFailTest,
                         ::testing::ValuesIn(ReadAndWriteErrorsFailRows()),
                         quorvel::testing::RowName());

TEST(TestCli, timeLimitIsNamed) {
    // Without a limit a large input is calculated; with one the engine stops and says why.
    const std::string lines = Lines(1000000);
    ASSERT_EQ(RunCv(lines, {"--engine"}).exitCode, 0);
    const ChildRun limited = RunCv(lines, {"--engine", "--timeout", "1"});
    ASSERT_EQ(limited.out, "");
    ASSERT_EQ(limited.err,
              "quorvel-cv: calculation failed: the time limit of the calculation was reached\n");
    ASSERT_EQ(limited.exitCode, 1);
}

struct UnderAnAddressSpaceLimitRow {
    std::string row;
    int limitKib;  // ulimit -v
    Strings arguments;
    int exitCode;
    std::string output;
    std::string error;  // a pattern for the whole of standard error
};

std::vector<UnderAnAddressSpaceLimitRow> UnderAnAddressSpaceLimitRows() {
    const std::string cannot =
        "quorvel-cv: the calculation engine cannot start: the address space is too small; the "
        "address-space limit \\(ulimit -v\\) must be at least [0-9]+ KB\n";
    const Strings engine{"--engine"};

    // clang-format off
    return {
        {"4.8 GB is enough", 4800000, engine, 0, "3\t4\t1\t0.25\n", ""},
        {"2 GB is too little", 2000000, engine, 1, "", cannot},
        {"300 MB is too little", 300000, engine, 1, "", cannot},
        // Plain numbers take the native road, which needs no engine.
        {"plain numbers in 300 MB", 300000, Strings{}, 0, "3\t4\t1\t0.25\n", ""},
    };
    // clang-format on
}

class UnderAnAddressSpaceLimitTest : public ::testing::TestWithParam<UnderAnAddressSpaceLimitRow> {
};

TEST_P(UnderAnAddressSpaceLimitTest, underAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
    const int& limitKib = GetParam().limitKib;
    const Strings& arguments = GetParam().arguments;
    const int& exitCode = GetParam().exitCode;
    const std::string& output = GetParam().output;
    const std::string& error = GetParam().error;
    Strings shellArguments{std::to_string(limitKib)};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    const ChildRun run = RunCvInShell("ulimit -v \"$1\" && shift && exec \"$0\" \"$@\"",
                                      shellArguments, "3\n4\n5\n");
    ASSERT_TRUE(std::regex_match(run.err, std::regex(error))) << run.err;
    ASSERT_EQ(run.out, output);
    ASSERT_EQ(run.exitCode, exitCode);
}

INSTANTIATE_TEST_SUITE_P(TestCli, UnderAnAddressSpaceLimitTest,
                         ::testing::ValuesIn(UnderAnAddressSpaceLimitRows()),
                         quorvel::testing::RowName());

TEST(TestCli, whatCannotFitInMemoryIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
    // Once the engine has started, a process under ulimit -v 5000000 has about 4 GB left:
    // 90 million lines are reckoned to need more, and are refused before the engine sees them.
    const quorvel::testing::TemporaryDirectory directory;
    ASSERT_TRUE(directory.IsValid());
    const std::string path = directory.FilePath("ones.txt");
    std::string million;
    for (int i = 0; i < 1000000; ++i) million += "1\n";
    ASSERT_TRUE(WriteFile(path, million, 90));
    const ChildRun run =
        RunCvInShell("ulimit -v 5000000 && exec \"$0\" --engine \"$1\"", {path}, std::string());
    const std::regex refused(
        "quorvel-cv: not enough memory to calculate this much data \\(about [0-9]+ MB needed, "
        "[0-9]+ MB available\\)\n");
    ASSERT_TRUE(std::regex_match(run.err, refused)) << run.err;
    ASSERT_EQ(run.out, "");
    ASSERT_EQ(run.exitCode, 1);
}

TEST(TestCli, runningOutOfMemoryIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
    // Reading an endless input under ulimit -v runs out of memory before any limit of the
    // program's own is reached.
    const ChildRun run =
        RunCvInShell("ulimit -v 300000 && exec \"$0\" /dev/zero", {}, std::string());
    ASSERT_EQ(run.err, std::string("quorvel-cv: out of memory\n"));
    ASSERT_EQ(run.out, "");
    ASSERT_EQ(run.exitCode, 1);
}

struct StrictNamesTheFirstLineThatIsNotANumberRow {
    std::string row;
    std::string lines;
    int badLine;  // 0: every line is a number
    std::string badText;
};

std::vector<StrictNamesTheFirstLineThatIsNotANumberRow>
StrictNamesTheFirstLineThatIsNotANumberRows() {
    // clang-format off
    return {
        {"numbers", "3\n-4.5\n+.5\n1e3\n2.E-2\n", 0, ""},
        {"blanks around a number", " \t7 \n", 0, ""},
        {"no final line break", "3\n4", 0, ""},
        {"letters after a number", "3\n4abc\n", 2, "4abc"},
        {"decimal comma", "1,5\n", 1, "1,5"},
        {"hexadecimal", "1\n0x10\n", 2, "0x10"},
        {"empty line", "1\n\n2\n", 2, ""},
        {"empty last line", "1\n\n", 2, ""},
        {"sign alone", "-\n", 1, "-"},
        {"point alone", ".\n", 1, "."},
        {"exponent without digits", "1e\n", 1, "1e"},
        {"Infinity is no decimal number", "Infinity\n", 1, "Infinity"},
        {"two numbers on a line", "1 2\n", 1, "1 2"},
    };
    // clang-format on
}

class StrictNamesTheFirstLineThatIsNotANumberTest
    : public ::testing::TestWithParam<StrictNamesTheFirstLineThatIsNotANumberRow> {};

TEST_P(StrictNamesTheFirstLineThatIsNotANumberTest, strictNamesTheFirstLineThatIsNotANumber) {
    const std::string& lines = GetParam().lines;
    const int& badLine = GetParam().badLine;
    const std::string& badText = GetParam().badText;
    const auto bad = quorvel::cli::FirstLineNotANumber(lines);
    ASSERT_EQ(bad.has_value(), badLine != 0);
    if (bad) {
        ASSERT_EQ(bad->number, std::size_t(badLine));
        ASSERT_EQ(bad->text, badText);
    }
}

INSTANTIATE_TEST_SUITE_P(TestCli, StrictNamesTheFirstLineThatIsNotANumberTest,
                         ::testing::ValuesIn(StrictNamesTheFirstLineThatIsNotANumberRows()),
                         quorvel::testing::RowName());

struct ParsesOptionsRow {
    std::string row;
    Strings arguments;
    Strings files;
    bool strict;
    int timeoutMs;  // 0: none
    bool engine;
};

std::vector<ParsesOptionsRow> ParsesOptionsRows() {
    // clang-format off
    return {
        {"nothing", Strings{}, Strings{}, false, 0, false},
        {"files and -", Strings{"a", "-", "b"}, Strings{"a", "-", "b"}, false, 0, false},
        {"options among files", Strings{"a", "--strict", "--timeout", "500", "b"}, Strings{"a", "b"}, true, 500, false},
        {"time limit with =", Strings{"--timeout=20"}, Strings{}, false, 20, false},
        {"-- ends the options", Strings{"--", "--strict", "-h"}, Strings{"--strict", "-h"}, false, 0, false},
        {"the engine road", Strings{"--engine", "a"}, Strings{"a"}, false, 0, true},
        {"abbreviations", Strings{"--str", "--eng", "--time=7"}, Strings{}, true, 7, true},
    };
    // clang-format on
}

class ParsesOptionsTest : public ::testing::TestWithParam<ParsesOptionsRow> {};

TEST_P(ParsesOptionsTest, parsesOptions) {
    const Strings& arguments = GetParam().arguments;
    const Strings& files = GetParam().files;
    const bool& strict = GetParam().strict;
    const int& timeoutMs = GetParam().timeoutMs;
    const bool& engine = GetParam().engine;
    std::vector<std::string> storage{"quorvel-cv"};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<const char*> argv;
    for (const std::string& argument : storage) argv.push_back(argument.c_str());

    const auto parsed = quorvel::cli::ParseOptions(int(argv.size()), argv.data());
    ASSERT_EQ(parsed.error, "");
    ASSERT_TRUE(!parsed.usageError);
    ASSERT_EQ(parsed.options.files, files);
    ASSERT_EQ(parsed.options.strict, strict);
    ASSERT_EQ(parsed.options.timeoutMs.value_or(0), timeoutMs);
    ASSERT_EQ(parsed.options.engine, engine);
}

INSTANTIATE_TEST_SUITE_P(TestCli, ParsesOptionsTest, ::testing::ValuesIn(ParsesOptionsRows()),
                         quorvel::testing::RowName());

// The hard cases met on the way: each input gives the same fields on the native road and,
// with --engine, through the calculation script, and those fields are the script's.
struct BothRoadsGiveTheSameFieldsRow {
    std::string row;
    std::string input;
    std::string fields;
};

std::vector<BothRoadsGiveTheSameFieldsRow> BothRoadsGiveTheSameFieldsRows() {
    // clang-format off
    return {
        // 0.15625 is 5/32, exact in binary: times 10000 it is 1562.5, a tie.
        {"tie at the fourth decimal", "0.15625\n", "1|0.1563|Infinity|Infinity"},
        {"negative tie rounds toward plus infinity", "-0.15625\n", "1|-0.1562|Infinity|-Infinity"},
        {"tie reached by the sum", "0.3125\n0\n", "2|0.1563|0.221|1.4137612311868477"},
        {"near a tie", "0.00015\n", "1|0.0001|Infinity|Infinity"},
        {"negative mean rounded to zero", "-0.00005\n", "1|0|Infinity|-Infinity"},
        {"ties of two values", "-1.00015\n-2.00005\n", "2|-1.5001|0.707|-0.4713259586083786"},
        {"minus zero", "-0\n-0\n", "2|0|0|NaN"},
        {"zero mean", "-1\n1\n", "2|0|1.4142|Infinity"},
        {"all equal", "5\n5\n5\n", "3|5|0|0"},
        {"sum overflows", "1e308\n1e308\n", "2|Infinity|Infinity|NaN"},
        {"number overflows", "1.7976931348623159e308\n1\n", "2|Infinity|NaN|NaN"},
        {"overflows of both signs", "1e400\n-1e400\n", "2|NaN|NaN|NaN"},
        {"subnormals", "4.9406564584124654e-324\n1e-320\n", "2|0|0|NaN"},
        {"underflow to zero of both signs", "2.4703282292062327e-324\n-2.4703282292062327e-324\n", "2|0|0|NaN"},
        {"more digits than a double holds", "0.1000000000000000055511151231257827\n0.2\n", "2|0.15|0.0707|0.4714045207910318"},
        {"beyond 2^53", "9007199254740993\n9007199254740995\n", "2|9007199254740994|2.8284|3.14018491736755e-16"},
        {"exponent form from 1e21", "1e21\n1e21\n3e21\n", "3|1.6666666666666668e+21|1.1547005383792515e+21|0.6928203230275508"},
        {"small cv in exponent form", "1\n1.000001\n", "2|1|0|9.999999999177334e-7"},
        {".5 and 5.", ".5\n5.\n", "2|2.75|3.182|1.1570838237598051"},
        {"leading zeros and a plus sign", "000012.5000e-0001\n+.5e1\n", "2|3.125|2.6517|0.848528137423857"},
        {"blanks around", "  3  \n\t4\t\n 5\n", "3|4|1|0.25"},
        {"no-break space and every line break", "\xC2\xA0" "1\r\n2\r3\xE2\x80\xA8" "4\n", "4|2.5|1.291|0.5163977794943222"},
        // A line that is not plain after plain ones: those are written back from their numbers,
        // and the script's removal of the text's first space must fall where it fell.
        {"word after numbers", "1\n2\nabc\n", "3|NaN|NaN|NaN"},
        {"first space before the word line", "1 \n2\n3 4\n", "3|2|1|0.5"},
        {"first space in the word line", "1\n2\n3 4\n", "3|12.3333|18.7705|1.5219401377121975"},
        {"digits to write back exactly", "0.1\n1e-7\n-0\n1e400\n123456789012345678\n7kg\n", "6|Infinity|NaN|NaN"},
        {"byte-order mark as a character later", "1\n\xEF\xBB\xBF" "2\n", "2|NaN|NaN|NaN"},
    };
    // clang-format on
}

class BothRoadsGiveTheSameFieldsTest
    : public ::testing::TestWithParam<BothRoadsGiveTheSameFieldsRow> {};

TEST_P(BothRoadsGiveTheSameFieldsTest, bothRoadsGiveTheSameFields) {
    const std::string& input = GetParam().input;
    const std::string& fields = GetParam().fields;
    std::string expected = fields + "\n";
    std::replace(expected.begin(), expected.end(), '|', '\t');
    for (const Strings& arguments : {Strings{}, Strings{"--engine"}}) {
        const ChildRun run = RunCv(input, arguments);
        ASSERT_EQ(run.err, "");
        ASSERT_EQ(run.out, expected);
        ASSERT_EQ(run.exitCode, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(TestCli, BothRoadsGiveTheSameFieldsTest,
                         ::testing::ValuesIn(BothRoadsGiveTheSameFieldsRows()),
                         quorvel::testing::RowName());

// The reader with a small limit for the engine road: input over it is refused as soon as
// the limit is passed, before the rest is read; the native road takes any size.
struct EngineRoadStopsReadingPastItsLimitRow {
    std::string row;
    std::string piece;  // fed again and again
    bool engineOnly;
    int road;            // what the reader decides
    bool readToTheEnd;   // whether it asked for all of the input
    std::string ending;  // fed once after the pieces
};

std::vector<EngineRoadStopsReadingPastItsLimitRow> EngineRoadStopsReadingPastItsLimitRows() {
    using quorvel::cli::Road;

    // clang-format off
    return {
        {"NUL bytes", std::string(16, '\0'), false, int(Road::TooLarge), false, ""},
        {"words", "abc\n", false, int(Road::TooLarge), false, ""},
        {"plain numbers, engine road", "12\n", true, int(Road::TooLarge), false, ""},
        {"plain numbers, native road", "12\n", false, int(Road::Native), true, ""},
        // The plain lines read before the word are already more than the engine takes.
        {"plain numbers, then a word", "12\n", false, int(Road::TooLarge), true, "abc\n"},
        {"plain numbers, then a number", "12\n", false, int(Road::Native), true, "3\n"},
    };
    // clang-format on
}

class EngineRoadStopsReadingPastItsLimitTest
    : public ::testing::TestWithParam<EngineRoadStopsReadingPastItsLimitRow> {};

TEST_P(EngineRoadStopsReadingPastItsLimitTest, engineRoadStopsReadingPastItsLimit) {
    const std::string& piece = GetParam().piece;
    const bool& engineOnly = GetParam().engineOnly;
    const int& road = GetParam().road;
    const bool& readToTheEnd = GetParam().readToTheEnd;
    const std::string& ending = GetParam().ending;
    constexpr std::size_t kLimit = 1000;
    quorvel::cli::InputReader reader({/*strict=*/false, engineOnly, kLimit});
    std::size_t fed = 0;
    bool wantsMore = true;
    while (wantsMore && fed < 100 * kLimit) {
        wantsMore = reader.Feed(piece);
        fed += piece.size();
    }
    ASSERT_EQ(wantsMore, readToTheEnd);
    if (!readToTheEnd) {
        ASSERT_TRUE(fed <= kLimit + 2 + piece.size()) << fed;
    }
    if (!ending.empty()) reader.Feed(ending);
    ASSERT_EQ(int(reader.Finish().road), road);
}

INSTANTIATE_TEST_SUITE_P(TestCli, EngineRoadStopsReadingPastItsLimitTest,
                         ::testing::ValuesIn(EngineRoadStopsReadingPastItsLimitRows()),
                         quorvel::testing::RowName());

namespace {

constexpr std::size_t kSmallLimit = 1000;

std::string Times(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Random bytes, or random pieces of what the rule for text from outside changes and of
// characters cut short, from a fixed seed.
std::string RandomStream(bool piecesOfTheRule, std::size_t bytes) {
    static const char* const kPieces[] = {"\r", "\n", "\r\n", "中",   "\xe2\x80\xa8",    "\xc2\xa0",
                                          "a",  "7",  "\xe4", "\xb8", "\xf0\x9f\x98\x80"};
    std::mt19937 random(20261213);
    std::string text;
    while (text.size() < bytes) {
        if (piecesOfTheRule) {
            text += kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
        } else {
            text += static_cast<char>(random() & 0xFF);
        }
    }
    text.resize(bytes);
    return text;
}

// The text the rule makes of `bytes`, as the engine road holds it.
std::size_t HeldLength(std::string bytes) {
    quorvel::text::ToLfLinesInPlace(bytes, quorvel::text::PieceAt::AfterStart);
    return bytes.size();
}

}  // namespace

// The engine road with a small limit: every byte the reader holds counts, whatever the bytes
// (CRs that become LFs, characters of three bytes, anything at all), so that it refuses at
// the first byte that takes what it holds past the limit (one line break at the very end
// does not count), and what it took is the rule's text of the input, cut where it was.
struct EngineRoadCountsEveryByteHeldRow {
    std::string row;
    std::string input;  // after a first line that sends it to the engine road
    std::size_t chunk;  // fed in pieces of this many bytes
    int road;
    // Refused at the very byte that takes the rule's text past the limit. Where a character
    // of several bytes can shrink under the rule (a line separator becomes one LF), the
    // reader cannot know before the character is whole, and refuses within one character.
    bool exact;
};

std::vector<EngineRoadCountsEveryByteHeldRow> EngineRoadCountsEveryByteHeldRows() {
    using quorvel::cli::Road;
    // clang-format off
    return {
        {"CRs to the limit", Times("\r", kSmallLimit - 3), 1, int(Road::Engine), true},
        {"CRs one past the limit", Times("\r", kSmallLimit), 1, int(Road::TooLarge), true},
        {"CRs far past the limit", Times("\r", 100 * kSmallLimit), 1, int(Road::TooLarge), true},
        {"CR LFs to the limit", Times("\r\n", kSmallLimit - 3), 1, int(Road::Engine), true},
        {"Chinese to the limit", Times("中", (kSmallLimit - 3) / 3) + "\n", 1, int(Road::Engine), true},
        {"Chinese in odd pieces to the limit", Times("中", (kSmallLimit - 3) / 3) + "\n", 7, int(Road::Engine), true},
        {"Chinese one past the limit", Times("中", kSmallLimit / 3 + 1), 1, int(Road::TooLarge), true},
        {"Chinese far past the limit", Times("中", 100 * kSmallLimit), 1, int(Road::TooLarge), true},
        // Its first two bytes would be one past the limit, but the whole is one LF.
        {"line separator at the limit", Times("a", kSmallLimit - 2) + "\u2028", 1, int(Road::Engine), false},
        {"random bytes", RandomStream(false, 3 * kSmallLimit), 1, int(Road::TooLarge), false},
        {"random pieces of the rule", RandomStream(true, 3 * kSmallLimit), 1, int(Road::TooLarge), false},
        {"random pieces of the rule under the limit", RandomStream(true, kSmallLimit / 2), 1, int(Road::Engine), true},
        {"random pieces of the rule in odd pieces", RandomStream(true, kSmallLimit / 2), 5, int(Road::Engine), true},
    };
    // clang-format on
}

class EngineRoadCountsEveryByteHeldTest
    : public ::testing::TestWithParam<EngineRoadCountsEveryByteHeldRow> {};

TEST_P(EngineRoadCountsEveryByteHeldTest, engineRoadCountsEveryByteHeld) {
    const std::string input = "x\n" + GetParam().input;
    const std::size_t& chunk = GetParam().chunk;
    const int& road = GetParam().road;
    const bool& exact = GetParam().exact;
    quorvel::cli::InputReader reader({/*strict=*/false, /*engineOnly=*/false, kSmallLimit});
    std::size_t fed = 0;
    bool wantsMore = true;
    while (wantsMore && fed < input.size()) {
        const std::size_t n = std::min(chunk, input.size() - fed);
        wantsMore = reader.Feed(std::string_view(input).substr(fed, n));
        fed += n;
    }
    // Read byte by byte, the refusal comes at the first byte past what the limit lets in.
    if (chunk == 1 && exact) {
        std::size_t firstPast = 0;
        for (std::size_t k = 1; k <= input.size() && firstPast == 0; ++k)
            if (HeldLength(input.substr(0, k)) > kSmallLimit + 1) firstPast = k;
        ASSERT_EQ(wantsMore ? 0 : fed, firstPast);
    }
    // Never before the text is past the limit, and never more than a character after.
    if (!wantsMore) {
        ASSERT_GT(HeldLength(input.substr(0, fed)), kSmallLimit + 1);
        ASSERT_LE(HeldLength(input.substr(0, fed)), kSmallLimit + 1 + 4 + 2);
    }
    const quorvel::cli::ReadOutcome outcome = reader.Finish();
    ASSERT_EQ(int(outcome.road), road);
    if (outcome.road != quorvel::cli::Road::Engine) return;
    std::string expected = input;
    quorvel::text::ToLfLinesInPlace(expected);
    ASSERT_EQ(outcome.engineText, expected);
    // Grown no further than the limit lets in.
    ASSERT_LE(outcome.engineText.capacity(), kSmallLimit + 2);
}

INSTANTIATE_TEST_SUITE_P(TestCli, EngineRoadCountsEveryByteHeldTest,
                         ::testing::ValuesIn(EngineRoadCountsEveryByteHeldRows()),
                         quorvel::testing::RowName());

// Started with a standard descriptor closed: the input file it opens must not take that
// number, which is /dev/null instead, and the program works as it would otherwise. The file
// is a FIFO, so that the program waits on it while the shell looks at its descriptors.
struct WorksWithAStandardDescriptorClosedRow {
    std::string row;
    std::string redirection;  // for the shell
    int fd;                   // the closed one
    std::string out;
    std::string err;
    int exitCode;
};

std::vector<WorksWithAStandardDescriptorClosedRow> WorksWithAStandardDescriptorClosedRows() {
    // clang-format off
    return {
        {"standard input closed", "<&-", 0, "3\t4\t1\t0.25\n", "", 0},
        {"standard output closed", ">&-", 1, "", "quorvel-cv: write error: Bad file descriptor\n", 1},
        {"standard error closed", "2>&-", 2, "3\t4\t1\t0.25\n", "", 0},
    };
    // clang-format on
}

class WorksWithAStandardDescriptorClosedTest
    : public ::testing::TestWithParam<WorksWithAStandardDescriptorClosedRow> {};

TEST_P(WorksWithAStandardDescriptorClosedTest, worksWithAStandardDescriptorClosed) {
    const std::string& redirection = GetParam().redirection;
    const int& fd = GetParam().fd;
    const std::string& out = GetParam().out;
    const std::string& err = GetParam().err;
    const int& exitCode = GetParam().exitCode;
    const quorvel::testing::TemporaryDirectory dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string fifo = dir.FilePath("numbers");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The shell's own standard error carries the descriptor's target; the program's, when
    // open, goes to the same place after it.
    // $0 the program, $1 the FIFO, $2 the closed descriptor's number.
    const std::string script = "\"$0\" \"$1\" " + redirection +
                               " & pid=$!\n"
                               "exec 3>\"$1\"\n"  // returns once the program has opened it
                               "echo \"fd $2: $(readlink /proc/$pid/fd/$2)\" >&2\n"
                               "printf '3\\n4\\n5\\n' >&3\n"
                               "exec 3>&-\n"
                               "wait $pid\n";
    ChildOptions options;
    options.timeoutMs = 20000;
    const ChildRun run =
        RunChild({"sh", "-c", script, QUORVEL_CV_PATH, fifo, std::to_string(fd)}, options);
    ASSERT_EQ(run.err, "fd " + std::to_string(fd) + ": /dev/null\n" + err);
    ASSERT_EQ(run.out, out);
    ASSERT_EQ(run.exitCode, exitCode);
}

INSTANTIATE_TEST_SUITE_P(TestCli, WorksWithAStandardDescriptorClosedTest,
                         ::testing::ValuesIn(WorksWithAStandardDescriptorClosedRows()),
                         quorvel::testing::RowName());

// A regular file is read twice and keeps no numbers; a pipe keeps them, past a budget in a
// temporary file. Whichever way the same bytes come, they give the same output, falling back
// to the engine or to --strict's message alike. (QUORVEL_CV_SPILL_BUDGET exists for tests: 0
// sends every full block of numbers to the temporary file.)
struct FilesAndPipesGiveTheSameOutputRow {
    std::string row;
    std::string input;
    Strings arguments;
    std::string output;
    std::string error;
};

std::vector<FilesAndPipesGiveTheSameOutputRow> FilesAndPipesGiveTheSameOutputRows() {
    // clang-format off
    return {
        {"plain numbers", Lines(70000), Strings{}, "70000\t5400\t2563.8696\t0.4747906605379846\n", ""},
        {"CR LF lines", "3\r\n4\r\n5\r\n", Strings{}, "3\t4\t1\t0.25\n", ""},
        {"byte-order mark", "\xEF\xBB\xBF" "1\n2\n3\n", Strings{}, "3\t2\t1\t0.5\n", ""},
        {"a word after many numbers goes to the engine", Lines(70000) + "abc\n", Strings{}, "70001\tNaN\tNaN\tNaN\n", ""},
        {"a first space in a later line", Lines(70000) + "3 4\n", Strings{}, "70001\t5399.9233\t2563.9315\t0.47480886824480706\n", ""},
        {"strict names the line", Lines(70000) + "7kg\n", Strings{"--strict"}, "", "quorvel-cv: line 70001 is not a number: '7kg'\n"},
        {"empty", "", Strings{}, "", "quorvel-cv: the input is empty: no numbers to calculate\n"},
    };
    // clang-format on
}

class FilesAndPipesGiveTheSameOutputTest
    : public ::testing::TestWithParam<FilesAndPipesGiveTheSameOutputRow> {};

TEST_P(FilesAndPipesGiveTheSameOutputTest, filesAndPipesGiveTheSameOutput) {
    const std::string& input = GetParam().input;
    const Strings& arguments = GetParam().arguments;
    const std::string& output = GetParam().output;
    const std::string& error = GetParam().error;
    const quorvel::testing::TemporaryDirectory dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string path = dir.FilePath("numbers.txt");
    ASSERT_TRUE(WriteFile(path, input));
    Strings named = arguments;
    named.push_back(path);
    Strings command{QUORVEL_CV_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildOptions redirected;
    redirected.inputFile = path;
    ChildOptions spilling;
    spilling.input = input;
    spilling.environment = {"QUORVEL_CV_SPILL_BUDGET=0", "TMPDIR=" + dir.FilePath("")};
    Strings oneThread = named;
    oneThread.insert(oneThread.begin(), {"--threads", "1"});
    Strings threeThreads = named;
    threeThreads.insert(threeThreads.begin(), "--threads=3");
    for (const ChildRun& run :
         {RunCv(input, arguments), RunCv({}, named), RunChild(command, redirected),
          RunChild(command, spilling), RunCv({}, oneThread), RunCv({}, threeThreads)}) {
        ASSERT_EQ(run.err, error);
        ASSERT_EQ(run.out, output);
        ASSERT_EQ(run.exitCode, error.empty() ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(TestCli, FilesAndPipesGiveTheSameOutputTest,
                         ::testing::ValuesIn(FilesAndPipesGiveTheSameOutputRows()),
                         quorvel::testing::RowName());

TEST(TestCli, numbersThatCannotGoToTheirTemporaryFileAreAMessage) {
    // A pipe's numbers past the budget need a temporary file: where none can be made or
    // written (a full disk, here a file size limit), the program says so and fails, leaving
    // no file behind.
    const quorvel::testing::TemporaryDirectory dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string lines = Lines(200000);
    const ChildRun missing = RunCvInShell("QUORVEL_CV_SPILL_BUDGET=0 TMPDIR=\"$1\" exec \"$0\"",
                                          {dir.FilePath("missing")}, lines);
    ASSERT_EQ(missing.err, "quorvel-cv: cannot make a temporary file in " +
                               dir.FilePath("missing") + ": No such file or directory\n");
    ASSERT_EQ(missing.out, "");
    ASSERT_EQ(missing.exitCode, 1);
    const ChildRun full =
        RunCvInShell("ulimit -f 1000 && QUORVEL_CV_SPILL_BUDGET=0 TMPDIR=\"$1\" exec \"$0\"",
                     {dir.FilePath("")}, lines);
    ASSERT_EQ(full.err, "quorvel-cv: cannot write a temporary file in " + dir.FilePath("") +
                            ": File too large\n");
    ASSERT_EQ(full.out, "");
    ASSERT_EQ(full.exitCode, 1);
    ASSERT_EQ(RunCvInShell("ls -A \"$1\"", {dir.FilePath("")}, {}).out, "");
}

TEST(TestCli, threadsAreAWholeNumber) {
    const auto parse = [](const Strings& arguments) {
        std::vector<const char*> argv{"quorvel-cv"};
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        return quorvel::cli::ParseOptions(int(argv.size()), argv.data());
    };
    ASSERT_EQ(parse({}).options.threads, 0u);  // one for every core
    ASSERT_EQ(parse({"--threads", "3"}).options.threads, 3u);
    ASSERT_EQ(parse({"--thr=1024"}).options.threads, 1024u);
    for (const char* wrong : {"0", "1025", "-1", "2x", "", "99999999999999999999"}) {
        const auto parsed = parse({"--threads", wrong});
        ASSERT_TRUE(parsed.usageError) << wrong;
        ASSERT_EQ(parsed.error, "invalid number of threads '" + std::string(wrong) +
                                    "': give a whole number from 1 to 1024");
    }
    const ChildRun run = RunCv("3\n", {"--threads", "0"});
    ASSERT_EQ(run.exitCode, 2);
    ASSERT_TRUE(StartsWith(run.err, "quorvel-cv: invalid number of threads '0'")) << run.err;
}

// One column of CSV, TSV or blank-separated records: the chosen field of each record is the
// line read, on either road; a record without it is an error naming the record.
struct ReadsOneFieldOfEachRecordRow {
    std::string row;
    std::string input;
    Strings arguments;
    std::string output;
    std::string error;
    int exitCode;
};

std::vector<ReadsOneFieldOfEachRecordRow> ReadsOneFieldOfEachRecordRows() {
    // clang-format off
    return {
        {"tab-separated by default", "a\t3\nb\t4\nc\t5", Strings{"-f", "2"}, "3\t4\t1\t0.25\n", "", 0},
        {"CSV with a header, by name", "\xEF\xBB\xBF" "name,kg\r\na,3\r\nb,4\r\nc,5\r\n", Strings{"-t", ",", "--header-in", "-f", "kg"}, "3\t4\t1\t0.25\n", "", 0},
        {"CSV by number, header skipped", "name,kg\na,3\nb,4\nc,5\n", Strings{"--field-separator=,", "--header-in", "--field=2"}, "3\t4\t1\t0.25\n", "", 0},
        {"quoted header name and fields", "\"x\",\"k,g\"\n\"a\",\"3\"\nb,4\n\"c\"\"\",5\n", Strings{"-t", ",", "--header-in", "-f", "k,g"}, "3\t4\t1\t0.25\n", "", 0},
        {"a quoted line break is a line break", "a,\"3\n4\",x\nb,5,y\n", Strings{"-t", ",", "-f", "2"}, "3\t4\t1\t0.25\n", "", 0},
        {"a quoted comma splits as in a line", "x,\"1,234\"\ny,5\n", Strings{"-t", ",", "-f", "2"}, "3\t80\t133.3829\t1.6672863431336562\n", "", 0},
        {"strict names the quoted comma", "x,\"1,234\"\ny,5\n", Strings{"-t", ",", "-f", "2", "--strict"}, "", "quorvel-cv: line 1 is not a number: '1,234'\n", 1},
        {"blank-separated, blanks around", "  a   3\nb 4  \n\tc\t5\n", Strings{"-W", "-f", "2"}, "3\t4\t1\t0.25\n", "", 0},
        {"semicolons, no quoting", "3;\"4\"\n5;6\n", Strings{"-t", ";", "-f", "1"}, "2\t4\t1.4142\t0.3535533905932738\n", "", 0},
        {"an empty field is an empty line", "a,3\nb,\nc,5\n", Strings{"-t", ",", "-f", "2"}, "3\tNaN\tNaN\tNaN\n", "", 0},
        {"a record without the field", "a,3\nb\nc,5\n", Strings{"-t", ",", "-f", "2"}, "", "quorvel-cv: record 2 has no field 2\n", 1},
        {"a blank record has no field", "a 3\n\nc 5\n", Strings{"-W", "-f", "1"}, "", "quorvel-cv: record 2 has no field 1\n", 1},
        {"a name the header lacks", "x,y\n1,2\n", Strings{"-t", ",", "--header-in", "-f", "z"}, "", "quorvel-cv: no field named 'z' in the header\n", 1},
        {"an open quote at the end", "x,\"1\n", Strings{"-t", ",", "-f", "2"}, "", "quorvel-cv: record 1 ends inside a quoted field\n", 1},
        {"a header alone", "x,y\n", Strings{"-t", ",", "--header-in", "-f", "2"}, "", "quorvel-cv: the input is empty: no numbers to calculate\n", 1},
        {"the engine road alike", "a,3\nb,4\nc,5\n", Strings{"-t", ",", "-f", "2", "--engine"}, "3\t4\t1\t0.25\n", "", 0},
        {"separator of two characters", "", Strings{"-t", "ab"}, "", "quorvel-cv: the field separator must be one character, not 'ab'\nTry 'quorvel-cv --help' for more information.\n", 2},
        {"-t and -W", "", Strings{"-t", ",", "-W"}, "", "quorvel-cv: -t and -W cannot be given together\nTry 'quorvel-cv --help' for more information.\n", 2},
        {"a name without a header", "", Strings{"-f", "kg"}, "", "quorvel-cv: a field named 'kg' needs --header-in\nTry 'quorvel-cv --help' for more information.\n", 2},
        {"field 0", "", Strings{"-f", "0"}, "", "quorvel-cv: invalid field '0': give a number from 1, or a name with --header-in\nTry 'quorvel-cv --help' for more information.\n", 2},
    };
    // clang-format on
}

class ReadsOneFieldOfEachRecordTest
    : public ::testing::TestWithParam<ReadsOneFieldOfEachRecordRow> {};

TEST_P(ReadsOneFieldOfEachRecordTest, readsOneFieldOfEachRecord) {
    const auto& row = GetParam();
    const quorvel::testing::TemporaryDirectory dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string path = dir.FilePath("data.csv");
    ASSERT_TRUE(WriteFile(path, row.input));
    Strings named = row.arguments;
    named.push_back(path);
    for (const ChildRun& run : {RunCv(row.input, row.arguments), RunCv({}, named)}) {
        ASSERT_EQ(run.err, row.error);
        ASSERT_EQ(run.out, row.output);
        ASSERT_EQ(run.exitCode, row.exitCode);
    }
    // In pieces of every size: a byte at a time.
    const auto parsed = [&] {
        std::vector<const char*> argv{"quorvel-cv"};
        for (const std::string& argument : row.arguments) argv.push_back(argument.c_str());
        return quorvel::cli::ParseOptions(int(argv.size()), argv.data());
    }();
    if (parsed.usageError) return;
    quorvel::cli::FieldPicker whole(parsed.options.field);
    quorvel::cli::FieldPicker bytewise(parsed.options.field);
    std::string wholeLines, bytewiseLines;
    const bool wholeOk = whole.Feed(row.input, wholeLines) && whole.Finish(wholeLines);
    bool bytewiseOk = true;
    for (const char c : row.input)
        bytewiseOk = bytewiseOk && bytewise.Feed(std::string(1, c), bytewiseLines);
    bytewiseOk = bytewiseOk && bytewise.Finish(bytewiseLines);
    ASSERT_EQ(bytewiseOk, wholeOk);
    ASSERT_EQ(bytewiseLines, wholeLines);
    ASSERT_EQ(bytewise.error(), whole.error());
}

INSTANTIATE_TEST_SUITE_P(TestCli, ReadsOneFieldOfEachRecordTest,
                         ::testing::ValuesIn(ReadsOneFieldOfEachRecordRows()),
                         quorvel::testing::RowName());
