/*
 * Turns lines of GBK text into the single comma-joined argument of the script's calculate
 * function, then maps the engine's answer onto a Calculation. CalculateLines works in a fixed
 * order, and each refusal returns early with its own status: the empty check, dropping one final
 * break, replacing the breaks with commas in place, the length limit, the memory estimate against
 * the room provider, and only then the engine call. Calculate and CalculateLfLines only choose the
 * line break. MemoryInMegabytes and CalculationMessage turn a finished Calculation into the GBK
 * wording the user sees.
 */
#include "core/script/calculation.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "core/messages.h"
#include "core/platform/codepage/codepage.h"
#include "core/script/memory_need.h"
#include "core/text/batch_replace.h"

namespace quorvel::script {

namespace {

// A line break after the last line ends that line; it does not start an empty one.
void DropFinalLineBreak(text::Text& input, std::string_view lineBreak) {
    // Input shorter than the break cannot end with one, and without this check the subtraction
    // below would wrap around.
    if (input.size() < lineBreak.size()) return;
    const size_t lastBreak = input.size() - lineBreak.size();
    // A trailing match is cut only when it begins where IsCharacterStart sees a character start.
    // With CR LF, "1\r\n2\r\n" (6 bytes) is cut to "1\r\n2".
    if (std::string_view(input).substr(lastBreak) == lineBreak &&
        text::IsCharacterStart(input, lastBreak)) {
        input.resize(lastBreak);
    }
}

Calculation CalculateLines(text::Text input, std::string_view lineBreak, ScriptHost& host,
                           std::size_t lengthLimit, RoomProvider room) {
    Calculation calculation;
    // Checked before anything else, so an input with no bytes gives EmptyInput and never reaches
    // the engine.
    if (input.empty()) {
        calculation.status = CalculationStatus::EmptyInput;
        return calculation;
    }
    // The input is turned into the script's argument where it lies: at a million lines it
    // is megabytes, and every copy of it is time the user waits.
    DropFinalLineBreak(input, lineBreak);
    // Every break from the first byte on becomes a comma, so "1\r\n2\r\n3" turns into "1,2,3". The
    // limit is checked after this because each CR LF shrinks to one byte, and the engine sees the
    // replaced size.
    text::ReplaceInPlace(input, lineBreak, ",", /*start=*/1, /*count=*/std::nullopt,
                         /*caseSensitive=*/false);
    if (input.size() > lengthLimit) {
        calculation.status = CalculationStatus::InputTooLarge;
        return calculation;
    }
    // The value count is the number of commas plus one: "1,2,3" has 2 commas and gives 3.
    const std::uint64_t values =
        1 + static_cast<std::uint64_t>(std::count(input.begin(), input.end(), ','));
    // The estimate uses the byte count after replacement. A nonzero shortfall means the engine is
    // never called.
    const Shortfall shortfall = ShortfallOf(CalculationMemoryNeed(values, input.size()), room());
    if (shortfall.needed != 0) {
        calculation.status = CalculationStatus::NotEnoughMemory;
        calculation.memoryNeeded = shortfall.needed;
        calculation.memoryAvailable = shortfall.available;
        return calculation;
    }
    // The input is moved into the argument and is not usable after this line.
    const text::Text result = host.RunWithText("calculate", std::move(input));
    // A timeout is kept apart from other failures so the caller gets TimedOut. Every other failure
    // leaves status at NoResult.
    if (host.LastCallOutcome() == CallOutcome::TimedOut) {
        calculation.status = CalculationStatus::TimedOut;
        calculation.engineError = host.LastError();
        calculation.engineOutcome = host.LastCallOutcome();
        return calculation;
    }
    text::TextArray pieces = text::SplitText(result, "|");
    // An answer that does not split into exactly four pieces leaves status at its default,
    // NoResult, with the host's error text attached.
    if (pieces.size() != calculation.fields.size()) {
        calculation.engineError = host.LastError();
        calculation.engineOutcome = host.LastCallOutcome();
        return calculation;
    }
    for (size_t i = 0; i < pieces.size(); ++i) calculation.fields[i] = std::move(pieces[i]);
    calculation.status = CalculationStatus::Computed;
    return calculation;
}

}  // namespace

Calculation Calculate(text::Text input, ScriptHost& host, std::size_t lengthLimit,
                      RoomProvider room) {
    return CalculateLines(std::move(input), "\r\n", host, lengthLimit, room);
}

Calculation CalculateLfLines(text::Text input, ScriptHost& host, std::size_t lengthLimit,
                             RoomProvider room) {
    return CalculateLines(std::move(input), "\n", host, lengthLimit, room);
}

MemoryMegabytes MemoryInMegabytes(const Calculation& calculation) {
    constexpr int kMiB = 20;
    // Needed is rounded up by adding one MiB less one byte before the shift, and available is
    // rounded down. So 1,048,577 bytes needed shows as 2 MB, and 2,097,151 bytes available shows
    // as 1 MB.
    return {(calculation.memoryNeeded + (std::uint64_t{1} << kMiB) - 1) >> kMiB,
            calculation.memoryAvailable >> kMiB};
}

text::Text CalculationMessage(const Calculation& calculation) {
    switch (calculation.status) {
        case CalculationStatus::Computed: return {};
        case CalculationStatus::EmptyInput: return codepage::GbkFromUtf8(messages::kEmptyInput);
        case CalculationStatus::InputTooLarge:
            return codepage::GbkFromUtf8(messages::kInputTooLarge);
        case CalculationStatus::NotEnoughMemory: {
            const MemoryMegabytes megabytes = MemoryInMegabytes(calculation);
            return codepage::GbkFromUtf8(
                std::string(messages::kNotEnoughMemory) +
                std::string(messages::kMemoryNeededPrefix) + std::to_string(megabytes.needed) +
                std::string(messages::kMemoryNeededMiddle) + std::to_string(megabytes.available) +
                std::string(messages::kMemoryNeededSuffix));
        }
        // TimedOut and NoResult share one message, followed by the engine's own GBK text.
        case CalculationStatus::TimedOut:
        case CalculationStatus::NoResult:
            return codepage::GbkFromUtf8(messages::kCalculationFailed) + calculation.engineError;
    }
    // Reached only for a status value outside the enumerators.
    return {};
}

text::Text ScriptLoadFailedMessage() { return codepage::GbkFromUtf8(messages::kScriptLoadFailed); }

text::Text InputTooLargeMessage() { return codepage::GbkFromUtf8(messages::kInputTooLarge); }

}  // namespace quorvel::script
