// The replacements: ReplaceText and ReplaceInPlace against a plain one-pass replacement
// written from their contract (tests/support/plain_text.h), and BatchReplace against one such pass
// a pair. The integers (start, count, case rule, which pairs are given) come from the end of the
// input, the find and replacement texts and then the text itself from its front.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/batch_replace.h"
#include "fuzz/check.h"
#include "tests/support/plain_text.h"

namespace {

using quorvel::fuzz::Fail;
using quorvel::fuzz::PrintBytes;

struct Pass {
    std::string_view text, find, replacement;
    int start;
    std::optional<int> count;
    bool caseSensitive;
};

void Report(const Pass& pass, std::string_view expected, std::string_view got, const char* what) {
    PrintBytes("text", pass.text);
    PrintBytes("find", pass.find);
    PrintBytes("replacement", pass.replacement);
    std::fprintf(stderr, "  start %d, count %s%d, case-sensitive %d\n", pass.start,
                 pass.count ? "" : "(none) ", pass.count.value_or(0),
                 static_cast<int>(pass.caseSensitive));
    PrintBytes("expected", expected);
    PrintBytes("got", got);
    Fail(what);
}

void CheckOnePass(const Pass& pass) {
    const std::string expected = quorvel::testing::plain::Replace(
        pass.text, pass.find, pass.replacement, pass.start, pass.count, pass.caseSensitive);
    const std::string replaced = quorvel::text::ReplaceText(
        pass.text, pass.find, pass.replacement, pass.start, pass.count, pass.caseSensitive);
    if (replaced != expected) Report(pass, expected, replaced, "ReplaceText differs");
    std::string inPlace(pass.text);
    quorvel::text::ReplaceInPlace(inPlace, pass.find, pass.replacement, pass.start, pass.count,
                                  pass.caseSensitive);
    if (inPlace != expected) Report(pass, expected, inPlace, "ReplaceInPlace differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto optionalInt = [&input](int low, int high) -> std::optional<int> {
        const bool given = input.ConsumeBool();
        const int value = input.ConsumeIntegralInRange(low, high);
        return given ? std::optional<int>(value) : std::nullopt;
    };
    const std::optional<int> replaceCount = optionalInt(-3, 6);
    const std::optional<int> startPosition = optionalInt(-3, 70);
    const bool caseGiven = input.ConsumeBool();
    const bool caseValue = input.ConsumeBool();
    const std::optional<bool> caseSensitive =
        caseGiven ? std::optional<bool>(caseValue) : std::nullopt;
    std::array<bool, 8> given{};
    for (bool& g : given) g = input.ConsumeBool();

    std::array<std::string, 10> pairTexts;
    for (size_t i = 0; i < pairTexts.size(); ++i) {
        pairTexts[i] = input.ConsumeRandomLengthString(i % 2 == 0 ? 4 : 6);
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    // Pairs 2 to 5: each find and replacement given or not; one not given is the empty text.
    std::array<std::optional<std::string_view>, 10> pairs;
    pairs[0] = pairTexts[0];
    pairs[1] = pairTexts[1];
    for (size_t i = 2; i < pairs.size(); ++i) {
        if (given[i - 2]) pairs[i] = pairTexts[i];
    }

    // Every pair's pass on its own; the start position as given, 0 and below included.
    const bool sensitive = caseSensitive.value_or(false);
    for (size_t i = 0; i < pairs.size(); i += 2) {
        CheckOnePass({text, pairs[i].value_or(""), pairs[i + 1].value_or(""),
                      startPosition.value_or(1), replaceCount, sensitive});
    }

    // The batch passes a missing or 0 start position on as 1, anything else unchanged.
    const int start = startPosition.value_or(0) == 0 ? 1 : *startPosition;
    std::string expected = text;
    for (size_t i = 0; i < pairs.size(); i += 2) {
        expected = quorvel::testing::plain::Replace(expected, pairs[i].value_or(""),
                                                    pairs[i + 1].value_or(""), start, replaceCount,
                                                    sensitive);
    }
    const std::string batch = quorvel::text::BatchReplace(
        text, replaceCount, startPosition, caseSensitive, *pairs[0], *pairs[1], pairs[2], pairs[3],
        pairs[4], pairs[5], pairs[6], pairs[7], pairs[8], pairs[9]);
    if (batch != expected) {
        PrintBytes("text", text);
        for (size_t i = 0; i < pairs.size(); ++i) {
            const char* role = i % 2 == 0 ? "find" : "replacement";
            if (pairs[i]) {
                PrintBytes(role, *pairs[i]);
            } else {
                std::fprintf(stderr, "  %s not given\n", role);
            }
        }
        std::fprintf(stderr, "  replaceCount %s%d, startPosition %s%d, caseSensitive %s%d\n",
                     replaceCount ? "" : "(none) ", replaceCount.value_or(0),
                     startPosition ? "" : "(none) ", startPosition.value_or(0),
                     caseSensitive ? "" : "(none) ", static_cast<int>(sensitive));
        PrintBytes("expected", expected);
        PrintBytes("BatchReplace", batch);
        Fail("BatchReplace differs from one pass a pair");
    }
    return 0;
}
