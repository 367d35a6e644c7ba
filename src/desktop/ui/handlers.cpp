#include "desktop/ui/handlers.h"

#include <cstddef>
#include <utility>

#include "core/messages.h"
#include "core/platform/codepage/codepage.h"
#include "core/script/calculation.h"
#include "core/text/text.h"
#include "desktop/platform/process/process.h"
#include "desktop/platform/window/wait_cursor.h"
#include "desktop/ui/control_ids.h"

namespace quorvel::ui {

namespace {

// From about this size of input a calculation keeps the window from answering long enough
// to be noticed (some 50 ms on the machine of the benchmarks): the pointer shows the wait
// cursor meanwhile. Below it, the cursor would only flicker.
constexpr std::size_t kWaitCursorFromBytes = 4 * 1024 * 1024;

}  // namespace

void OnInputChanged(window::Window& window) {
    static const text::Text kPrefix = codepage::GbkFromUtf8(messages::kCountPrefix);
    static const text::Text kSuffix = codepage::GbkFromUtf8(messages::kCountSuffix);
    // The count of the pieces of the box's text at CR LF, from the box's line index: a
    // keystroke at ten million lines costs what it costs at ten.
    const size_t count = window.CountLines(id::kInputBox);
    window.WriteText(id::kCountLabel,
                     kPrefix + text::IntToText(static_cast<long long>(count)) + kSuffix);
}

void OnClearClicked(window::Window& window) {
    // The first write raises the input box's text-changed event, which resets the count.
    window.WriteText(id::kInputBox, {});
    window.WriteText(id::kSdBox, {});
    window.WriteText(id::kMeanBox, {});
    window.WriteText(id::kCvBox, {});
    window.WriteText(id::kCountBox, {});
}

void OnKeypadClicked() {
    // Whether the keyboard started is not reported: a click that starts nothing does nothing.
    process::StartProgram("osk", process::WaitMode::DoNotWait, process::ShowMode::Normal);
}

void OnComputeClicked(window::Window& window, script::ScriptHost& host) {
    const script::Calculation calculation = [&] {
        text::Text input = window.ReadText(id::kInputBox);
        // Gone before any message box below opens: it waits for the user, not for the work.
        const window::WaitCursor waiting(input.size() >= kWaitCursorFromBytes);
        return script::Calculate(std::move(input), host);
    }();
    switch (calculation.status) {
        case script::CalculationStatus::EmptyInput:
        case script::CalculationStatus::InputTooLarge:
        case script::CalculationStatus::NotEnoughMemory:
            window::ShowMessage(script::CalculationMessage(calculation));
            return;
        case script::CalculationStatus::TimedOut:
        case script::CalculationStatus::NoResult: return;  // the read-outs keep what they showed
        case script::CalculationStatus::Computed:
            window.WriteText(id::kCountBox, calculation.fields[0]);
            window.WriteText(id::kMeanBox, calculation.fields[1]);
            window.WriteText(id::kSdBox, calculation.fields[2]);
            window.WriteText(id::kCvBox, calculation.fields[3]);
            return;
    }
}

}  // namespace quorvel::ui
