// quorvel-cv's two roads on the same input: the native road (plain numbers computed by the
// program's own arithmetic, and the reader that falls back to the engine when a line is not
// plain, fed in pieces of every size) must print exactly what the engine road prints. The
// reference is the engine road as the window takes it: the whole text after the rule for
// text from outside, in GBK, through the calculation script in JavaScriptCore.
//
// The fuzzer's bytes do not become the text directly: they choose lines from a grammar of the
// hard cases of the arithmetic (17 and more significant digits, subnormals, the largest
// doubles and sums that overflow, means on a tie at the fourth decimal of either sign, -0,
// single and equal values, a zero mean, exponents of every size, leading zeros, ".5", "5.",
// blanks around) among lines that are not plain numbers, with every kind of line break.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/input.h"
#include "cli/native_road/js_number.h"
#include "cli/native_road/native_statistics.h"
#include "cli/native_road/plain_lines.h"
#include "cli/native_road/plain_number.h"
#include "cli/native_road/regular_files.h"
#include "cli/strict.h"
#include "core/ascii.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/script/calculation.h"
#include "core/script/script_host.h"
#include "core/text/outside_text.h"
#include "fuzz/check.h"

namespace {

using namespace quorvel;

// One engine for the whole run, never destroyed: JavaScriptCore's VM releases a shared
// pointer of its own, built without RTTI, and the vptr check would take that for a fault at
// the end of every run (tests/ubsan.supp says more).
script::ScriptHost& Host() {
    static script::ScriptHost* const host = [] {
        auto created = std::make_unique<script::ScriptHost>(scriptcontrol::StandardRegistry());
        created->Timeout(-1);
        if (!created->ExecuteStatement(script::CalcScript())) fuzz::Fail("the script did not load");
        return created.release();
    }();
    return *host;
}

std::string Join(const std::array<std::string, 4>& f) {
    return f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3];
}

// What quorvel-cv prints for the engine's answer on LF lines in UTF-8.
std::string EngineOutput(const std::string& lfLines, std::size_t lengthLimit) {
    text::Text gbk = ascii::AsciiPrefixLength(lfLines.data(), lfLines.size()) == lfLines.size()
                         ? lfLines
                         : codepage::GbkFromUtf8(lfLines);
    const script::Calculation c = script::CalculateLfLines(std::move(gbk), Host(), lengthLimit);
    switch (c.status) {
        case script::CalculationStatus::Computed: return Join(c.fields);
        case script::CalculationStatus::EmptyInput: return "empty input";
        case script::CalculationStatus::InputTooLarge: return "too large";
        case script::CalculationStatus::NotEnoughMemory: return "not enough memory";
        case script::CalculationStatus::TimedOut:
        case script::CalculationStatus::NoResult: return "no result";
    }
    return "?";
}

std::string BadLineOutput(const cli::BadLine& bad) {
    return "line " + std::to_string(bad.number) + ": " + bad.text;
}

// The engine road as the window takes it, the whole text at once. quorvel-cv's limit counts
// the text after the rule, in UTF-8, one line break at the very end aside; its GBK, which the
// engine's own limit counts, is never longer.
std::string Reference(std::string bytes, bool strict, std::size_t lengthLimit) {
    text::ToLfLinesInPlace(bytes);
    if (strict && !bytes.empty()) {
        if (const auto bad = cli::FirstLineNotANumber(bytes)) return BadLineOutput(*bad);
    }
    const std::size_t argument = bytes.size() - (!bytes.empty() && bytes.back() == '\n' ? 1 : 0);
    if (argument > lengthLimit) return "too large";
    return EngineOutput(bytes, lengthLimit);
}

struct ProductRun {
    std::string output;
    cli::Road road;
};

ProductRun Product(std::string_view bytes, const cli::ReaderSettings& settings,
                   FuzzedDataProvider& pieces) {
    cli::InputReader reader(settings);
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), pieces.ConsumeIntegralInRange<std::size_t>(
                                                         1, pieces.ConsumeBool() ? 8 : 4096));
        if (!reader.Feed(bytes.substr(0, n))) break;
        bytes.remove_prefix(n);
    }
    cli::ReadOutcome outcome = reader.Finish();
    if (outcome.rebuiltPrefixBytes > outcome.readPrefixBytes) {
        std::fprintf(stderr, "  read %zu bytes of lines, wrote back %zu\n", outcome.readPrefixBytes,
                     outcome.rebuiltPrefixBytes);
        fuzz::Fail("lines written back from their numbers are longer than the lines read");
    }
    switch (outcome.road) {
        case cli::Road::Native: return {Join(cli::NativeFields(outcome.numbers)), outcome.road};
        case cli::Road::Engine:
            return {EngineOutput(outcome.engineText, script::kEngineStringLengthLimit),
                    outcome.road};
        case cli::Road::Empty: return {"empty input", outcome.road};
        case cli::Road::TooLarge: return {"too large", outcome.road};
        case cli::Road::NotANumber: return {BadLineOutput(*outcome.badLine), outcome.road};
        case cli::Road::Failed: return {"failed: " + outcome.error, outcome.road};
    }
    return {"?", outcome.road};
}

// The two passes over a regular file, in windows of a few bytes on up to three threads: the
// reader's native fields where it took the native road, and "not plain" where it did not.
void CheckTwoPasses(const std::string& text, unsigned threads, std::size_t blockBytes,
                    std::size_t keptNumbers, const ProductRun& native) {
    const cli::BytesInput input(text);
    const cli::TwoPassResult result =
        cli::ComputeTwoPasses(input, {threads, blockBytes, keptNumbers});
    bool agrees = false;
    switch (result.status) {
        case cli::TwoPassStatus::Computed:
            agrees = native.road == cli::Road::Native && Join(result.fields) == native.output;
            break;
        case cli::TwoPassStatus::Empty: agrees = native.road == cli::Road::Empty; break;
        case cli::TwoPassStatus::NotPlain:
            agrees = native.road != cli::Road::Native && native.road != cli::Road::Empty;
            break;
        case cli::TwoPassStatus::Failed: break;
    }
    if (!agrees) {
        fuzz::PrintBytes("input", text);
        std::fprintf(stderr, "  %u threads, %zu-byte blocks: status %d, fields %s\n  reader: %s\n",
                     threads, blockBytes, static_cast<int>(result.status),
                     Join(result.fields).c_str(), native.output.c_str());
        fuzz::Fail("the two passes over a file differ from the reader of a pipe");
    }
}

std::string Digits(FuzzedDataProvider& in, std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + in.ConsumeIntegralInRange<int>(0, 9));
    return digits;
}

std::string Sign(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return "-";
        case 1: return "+";
        default: return "";
    }
}

std::string Blanks(FuzzedDataProvider& in) {
    static const char* const kBlanks[] = {"", "", "", " ", "\t", "  ", "\xC2\xA0", " \t"};
    return kBlanks[in.ConsumeIntegralInRange<int>(0, 7)];
}

// One plain number from the hard cases, or the one before it again, or its negation.
std::string PlainNumber(FuzzedDataProvider& in, const std::string& previous) {
    switch (in.ConsumeIntegralInRange<int>(0, 14)) {
        case 0:  // 17 to 40 significant digits
            return Sign(in) + Digits(in, in.ConsumeIntegralInRange<std::size_t>(1, 20)) + "." +
                   Digits(in, in.ConsumeIntegralInRange<std::size_t>(16, 20));
        case 1:  // subnormals and the underflow below them
            return Sign(in) + Digits(in, 1) + "." + Digits(in, 17) + "e-" +
                   std::to_string(in.ConsumeIntegralInRange<int>(300, 330));
        case 2: {  // near the largest double, and over it
            static const char* const kLargest[] = {"1.7976931348623157e308",
                                                   "1.7976931348623158e308",
                                                   "1.7976931348623159e308",
                                                   "1.797693134862315807e308",
                                                   "1e308",
                                                   "9e307",
                                                   "2e308",
                                                   "1.8e308"};
            return Sign(in) + kLargest[in.ConsumeIntegralInRange<int>(0, 7)];
        }
        case 3:  // on a tie at the fourth decimal
            return Sign(in) + std::to_string(in.ConsumeIntegralInRange<int>(0, 99999)) + "." +
                   Digits(in, 3) + (in.ConsumeBool() ? "5" : "50");
        case 4: {
            static const char* const kZeros[] = {"0",   "-0",    "0.0", "-0.0", "+0",
                                                 "0e5", "-0e-5", "00",  ".0",   "0."};
            return kZeros[in.ConsumeIntegralInRange<int>(0, 9)];
        }
        case 5:
            if (!previous.empty()) return previous;
            return "5";
        case 6:  // the one before with the other sign: a zero mean
            if (previous.empty()) return "1";
            if (previous[0] == '-') return previous.substr(1);
            if (previous[0] == '+') return "-" + previous.substr(1);
            return "-" + previous;
        case 7: {  // exponents of every size
            std::string exponent;
            switch (in.ConsumeIntegralInRange<int>(0, 2)) {
                case 0: exponent = std::to_string(in.ConsumeIntegralInRange<int>(-400, 400)); break;
                case 1:
                    exponent = Sign(in) + Digits(in, in.ConsumeIntegralInRange<int>(1, 25));
                    break;
                default:
                    exponent = "-" + std::string(in.ConsumeIntegralInRange<int>(1, 30), '0') + "1";
            }
            return Sign(in) + Digits(in, in.ConsumeIntegralInRange<std::size_t>(1, 5)) +
                   (in.ConsumeBool()
                        ? "." + Digits(in, in.ConsumeIntegralInRange<std::size_t>(0, 5))
                        : "") +
                   (in.ConsumeBool() ? "e" : "E") + exponent;
        }
        case 8: {  // leading zeros, ".5", "5."
            static const char* const kForms[] = {"000012.5",     ".5",    "5.",      "-.5",
                                                 "+5.",          "007",   "0.00005", "-0.00005",
                                                 "0000.00015e0", ".00025"};
            return kForms[in.ConsumeIntegralInRange<int>(0, 9)];
        }
        case 9: {  // a double from eight of the fuzzer's bytes, in its shortest digits
            double value;
            const auto bits = in.ConsumeIntegral<std::uint64_t>();
            std::memcpy(&value, &bits, sizeof value);
            if (std::isnan(value)) return "1e999";
            std::string text;
            cli::AppendShortestReadBack(value, text);
            return text;
        }
        case 10:  // big whole numbers around 2^53
            return Sign(in) + "900719925474099" +
                   Digits(in, in.ConsumeIntegralInRange<std::size_t>(1, 3));
        case 11:  // small values whose mean sits on the fourth decimal
            return Sign(in) + "0.000" + Digits(in, 1) + (in.ConsumeBool() ? "5" : "");
        case 12: {  // the edges of the scanner's fast path: 19 digits, 2^53, 10^22
            const std::size_t whole = in.ConsumeIntegralInRange<std::size_t>(0, 21);
            const std::size_t fraction = in.ConsumeIntegralInRange<std::size_t>(0, 21 - whole);
            std::string number = Sign(in) + Digits(in, whole);
            if (fraction > 0 || whole == 0) number += "." + Digits(in, fraction + (whole == 0));
            if (in.ConsumeBool())
                number += "e" + std::to_string(in.ConsumeIntegralInRange<int>(-45, 45));
            return number;
        }
        default:
            return Sign(in) + Digits(in, in.ConsumeIntegralInRange<std::size_t>(1, 6)) +
                   (in.ConsumeBool()
                        ? "." + Digits(in, in.ConsumeIntegralInRange<std::size_t>(0, 6))
                        : "");
    }
}

// A line that is not one plain number.
std::string OtherLine(FuzzedDataProvider& in) {
    static const char* const kOthers[] = {"",
                                          "abc",
                                          "4abc",
                                          "1 2",
                                          "Infinity",
                                          "-Infinity",
                                          "0x10",
                                          "1,5",
                                          "\xE4\xB8\xAD",
                                          "\xC2\xA0",
                                          " ",
                                          "1e",
                                          ".",
                                          "-",
                                          "\xEF\xBB\xBF"
                                          "3",
                                          "7kg",
                                          "1.2.3",
                                          "\xE2\x82\xAC"
                                          "5",
                                          "\xFF",
                                          "3 "};
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.ConsumeRandomLengthString(12);
    return kOthers[in.ConsumeIntegralInRange<int>(0, 19)];
}

// The scanner reads `token` as from_chars (with strtod beyond the doubles) does, bit for bit,
// whether its fast path for short decimals takes it or not.
void CheckScannedAsFromChars(const std::string& token) {
    double scanned = 0;
    std::size_t count = 0;
    cli::ScanPlainLines(token, true, [&](double v) {
        scanned = v;
        ++count;
    });
    const std::optional<double> expected = cli::ReadPlainNumber(token);
    if (count != 1 || !expected || std::memcmp(&scanned, &*expected, sizeof scanned) != 0) {
        fuzz::PrintBytes("token", token);
        std::fprintf(stderr, "  scanned %zu value(s): %.17g, from_chars: %.17g\n", count, scanned,
                     expected.value_or(0.0));
        fuzz::Fail("the scanner reads a number otherwise than from_chars");
    }
}

std::string LineBreak(FuzzedDataProvider& in) {
    static const char* const kBreaks[] = {"\n", "\n",           "\n",          "\r\n",
                                          "\r", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    return kBreaks[in.ConsumeIntegralInRange<int>(0, 6)];
}

}  // namespace

// JavaScriptCore keeps some of its own allocations to the end of the process by design; a
// leak of ours still shows, as nothing of ours is allocated inside the library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjavascriptcoregtk-4.1.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool strict = in.ConsumeIntegralInRange<int>(0, 5) == 0;
    const bool smallLimit = !strict && in.ConsumeIntegralInRange<int>(0, 7) == 0;
    const std::size_t limit = smallLimit ? in.ConsumeIntegralInRange<std::size_t>(0, 300)
                                         : script::kEngineStringLengthLimit;
    const int otherPercent = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int>(1, 30);

    std::string text = in.ConsumeIntegralInRange<int>(0, 9) == 0 ? "\xEF\xBB\xBF" : "";
    const int lines = in.ConsumeIntegralInRange<int>(0, 60);
    std::string previous;
    for (int i = 0; i < lines; ++i) {
        if (i > 0) text += LineBreak(in);
        if (in.ConsumeIntegralInRange<int>(1, 100) <= otherPercent) {
            text += OtherLine(in);
        } else {
            previous = PlainNumber(in, previous);
            CheckScannedAsFromChars(previous);
            text += Blanks(in) + previous + Blanks(in);
        }
    }
    if (lines > 0 && in.ConsumeBool()) text += LineBreak(in);

    const std::string expected = Reference(text, strict, limit);
    // The reader of a pipe keeps its numbers in blocks of a few, past a tiny budget in a
    // temporary file, so that spilling and reading back are taken on small inputs too.
    cli::ReaderSettings nativeSettings{strict, false, limit};
    nativeSettings.numberBudget =
        in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<std::size_t>(0, 64);
    nativeSettings.numberBlock = in.ConsumeIntegralInRange<std::size_t>(1, 8);
    nativeSettings.threads = in.ConsumeIntegralInRange<unsigned>(1, 3);
    nativeSettings.smallestSharedBlock = in.ConsumeIntegralInRange<std::size_t>(1, 64);
    const ProductRun native = Product(text, nativeSettings, in);
    const unsigned threads = in.ConsumeIntegralInRange<unsigned>(1, 3);
    const std::size_t blockBytes = in.ConsumeBool()
                                       ? in.ConsumeIntegralInRange<std::size_t>(1, 64)
                                       : in.ConsumeIntegralInRange<std::size_t>(1, 4096);
    const std::size_t keptNumbers =
        in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<std::size_t>(0, 70);
    CheckTwoPasses(text, threads, blockBytes, keptNumbers, native);
    const ProductRun engine = Product(text, {strict, true, limit}, in);
    // The native road has no limit; where it took the input, the engine's is not in play.
    const std::string expectedNative =
        native.road == cli::Road::Native && smallLimit
            ? Reference(text, strict, script::kEngineStringLengthLimit)
            : expected;
    if (native.output != expectedNative || engine.output != expected) {
        fuzz::PrintBytes("input", text);
        std::fprintf(stderr, "  engine road (reference): %s\n  native road: %s\n  --engine: %s\n",
                     expectedNative.c_str(), native.output.c_str(), engine.output.c_str());
        fuzz::Fail("the two roads print different fields");
    }
    return 0;
}
