// quorvel-cv: the calculator for the terminal. Reads numbers, one per line, from files or
// standard input, and prints count, mean, standard deviation and coefficient of variation,
// separated by tabs, on one line: the same fields the window shows for the same lines.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/input.h"
#include "cli/language.h"
#include "cli/native_road/column_passes.h"
#include "cli/native_road/native_statistics.h"
#include "cli/native_road/regular_files.h"
#include "cli/native_road/worker_pool.h"
#include "cli/options.h"
#include "core/ascii.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/scriptcontrol/engine_start.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/platform/streams/standard_streams.h"
#include "core/script/calculation.h"
#include "core/script/script_host.h"
#include "core/text/quote.h"

namespace {

using namespace quorvel;
using cli::Fill;
using cli::Tr;

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Whatever a message repeats from outside, no control character of it reaches the terminal.
void PrintError(std::string_view message) {
    const std::string line = "quorvel-cv: " + text::EscapeControlCharacters(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// What a refusal for want of memory says: worded before memory can run short, written
// without allocating.
const char* g_outOfMemory = "out of memory";

int Fail(std::string_view message) {
    PrintError(message);
    return kFailure;
}

// What was written must reach its file, and a result that was not written is a failure.
int FinishOutput(int exitCode) {
    if (const std::optional<int> error = streams::CloseStandardOutput())
        return Fail(Fill(Tr("write error: %s"), {std::strerror(*error)}));
    return exitCode;
}

int PrintFields(const std::array<std::string, 4>& f) {
    const std::string line = f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return FinishOutput(0);
}

// The engine road: `input` holds LF lines after the rule for text from outside.
int CalculateWithEngine(std::string input, const cli::Options& options) {
    // ASCII is the same in UTF-8 and GBK: the usual input reaches the engine uncopied.
    text::Text gbk = ascii::IsAscii(input) ? std::move(input) : codepage::GbkFromUtf8(input);

    if (!scriptcontrol::EngineCanStart()) return Fail(cli::EngineCannotStartMessage());
    script::ScriptHost host(scriptcontrol::StandardRegistry());
    // The time limit is the calculation's alone; loading the script is not timed.
    host.Timeout(-1);
    if (!host.ExecuteStatement(script::CalcScript()))
        return Fail(Tr("the calculation script could not be loaded"));
    host.Timeout(options.timeoutMs.value_or(-1));

    const script::Calculation calculation = script::CalculateLfLines(std::move(gbk), host);
    if (calculation.status != script::CalculationStatus::Computed)
        return Fail(cli::MessageFor(calculation));
    const auto& f = calculation.fields;
    return PrintFields({codepage::Utf8FromGbk(f[0]), codepage::Utf8FromGbk(f[1]),
                        codepage::Utf8FromGbk(f[2]), codepage::Utf8FromGbk(f[3])});
}

// Plain numbers are computed natively, everything else by the engine (cli/input.h).
int Calculate(cli::ReadOutcome input, const cli::Options& options) {
    switch (input.road) {
        case cli::Road::Empty: return Fail(cli::MessageFor(script::CalculationStatus::EmptyInput));
        case cli::Road::TooLarge:
            return Fail(cli::MessageFor(script::CalculationStatus::InputTooLarge));
        case cli::Road::NotANumber:
            return Fail(Fill(
                Tr("line %s is not a number: %s"),
                {std::to_string(input.badLine->number), text::QuoteLine(input.badLine->text)}));
        case cli::Road::Failed: return Fail(input.error);
        case cli::Road::Native: {
            const std::array<std::string, 4> fields = cli::NativeFields(input.numbers);
            if (input.numbers.failed()) return Fail(input.numbers.error());
            return PrintFields(fields);
        }
        case cli::Road::Engine: return CalculateWithEngine(std::move(input.engineText), options);
    }
    return kFailure;
}

// How many bytes of numbers from a pipe stay in memory before they go to a temporary file.
// QUORVEL_CV_SPILL_BUDGET (bytes) is for tests only, which make the budget tiny.
std::size_t NumberBudget() {
    const char* budget = std::getenv("QUORVEL_CV_SPILL_BUDGET");
    if (budget == nullptr || *budget == '\0') return cli::NumberStore::kDefaultBudget;
    return static_cast<std::size_t>(std::strtoull(budget, nullptr, 10));
}

int Run(int argc, char** argv) {
    cli::UseTheUsersLanguage();
    g_outOfMemory = Tr("out of memory");
    const cli::ParsedOptions parsed = cli::ParseOptions(argc, argv);
    if (parsed.usageError) {
        if (!parsed.error.empty()) PrintError(parsed.error);
        std::fputs(Tr("Try 'quorvel-cv --help' for more information."), stderr);
        std::fputs("\n", stderr);
        return kUsageError;
    }
    const cli::Options& options = parsed.options;
    if (options.help) {
        std::fwrite(cli::HelpText().data(), 1, cli::HelpText().size(), stdout);
        return FinishOutput(0);
    }
    if (options.version) {
        std::fputs(cli::VersionText().c_str(), stdout);
        return FinishOutput(0);
    }
    if (!codepage::ConverterAvailable())
        return Fail(Tr("cannot convert text: iconv has no CP936 (GBK) converter"));

    bool engineOnly = options.engine;
    if (!options.engine) {
        // Regular files are read twice and keep no numbers. When a line is not plain, the
        // input is read again from its start by the reader below: to the engine, or to the
        // line --strict names. A column is read again by the picker and the reader as it
        // would be from a pipe, which also word a record without the field.
        if (const auto files = cli::OpenRegularFiles(options.files)) {
            const cli::TwoPassSettings passes{cli::ThreadsToUse(options.threads)};
            const cli::TwoPassResult result =
                options.columns ? cli::ComputeColumnPasses(*files, options.field, passes)
                                : cli::ComputeTwoPasses(*files, passes);
            switch (result.status) {
                case cli::TwoPassStatus::Computed: return PrintFields(result.fields);
                case cli::TwoPassStatus::Empty:
                    return Fail(cli::MessageFor(script::CalculationStatus::EmptyInput));
                case cli::TwoPassStatus::Failed: return Fail(result.error);
                case cli::TwoPassStatus::NotPlain:
                    engineOnly = !options.strict && !options.columns;
                    break;
            }
        }
    }
    cli::ReaderSettings settings{options.strict, engineOnly, script::kEngineStringLengthLimit};
    settings.numberBudget = NumberBudget();
    settings.threads = cli::ThreadsToUse(options.threads);
    cli::InputReader reader(settings);
    std::string error;
    if (options.columns) {
        // The chosen field of every record is a line of the text read.
        cli::FieldPicker picker(options.field);
        std::string lines;
        const auto feed = [&](std::string_view bytes) {
            lines.clear();
            if (!picker.Feed(bytes, lines)) return false;
            return lines.empty() || reader.Feed(lines);
        };
        if (!cli::FeedInputs(options.files, feed, error)) return Fail(error);
        if (!picker.error().empty()) return Fail(picker.error());
        lines.clear();
        if (!picker.Finish(lines)) return Fail(picker.error());
        if (!lines.empty()) reader.Feed(lines);
        return Calculate(reader.Finish(), options);
    }
    if (!cli::FeedInputs(options.files, reader, error)) return Fail(error);
    return Calculate(reader.Finish(), options);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard descriptor must not become an input file.
    if (!streams::OpenClosedStandardDescriptors())
        return Fail(std::string("cannot open /dev/null: ") + std::strerror(errno));
    // A file size limit (ulimit -f) is a write error with a message, not the end of the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Written without allocating: memory may still be short.
        std::fputs("quorvel-cv: ", stderr);
        std::fputs(g_outOfMemory, stderr);
        std::fputs("\n", stderr);
        return kFailure;
    }
}
