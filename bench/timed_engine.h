// The engine object as the benchmarks see it: registered under the engine's ProgID in a
// benchmark's own registry, it forwards every call to a real ScriptControl and times the
// "Run" calls from outside. The product's classes hold no timing code; this is the one
// place that reads a clock around the engine.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <memory>
#include <vector>

#include "core/platform/automation/object.h"
#include "core/platform/scriptcontrol/script_control.h"

namespace quorvel::bench {

class TimedEngine final : public automation::Dispatch {
public:
    using Clock = std::chrono::steady_clock;

    TimedEngine() { engine_.GetIdOfName(u"Run", runId_); }
    ~TimedEngine() override { JSGlobalContextRelease(scratch_); }
    TimedEngine(const TimedEngine&) = delete;
    TimedEngine& operator=(const TimedEngine&) = delete;

    const automation::TypeInfo* GetTypeInfo() const override { return engine_.GetTypeInfo(); }
    automation::HResult GetIdOfName(std::u16string_view name,
                                    automation::DispId& id) const override {
        return engine_.GetIdOfName(name, id);
    }
    automation::HResult Invoke(automation::DispId id, automation::InvokeKind kind,
                               const std::vector<automation::Variant>& arguments,
                               automation::Variant& result) override {
        if (id != runId_ || kind != automation::InvokeKind::Method) {
            return engine_.Invoke(id, kind, arguments, result);
        }
        const auto start = Clock::now();
        const automation::HResult hr = engine_.Invoke(id, kind, arguments, result);
        lastRunTime_ = Clock::now() - start;
        lastArgumentTime_ =
            arguments.size() > 1 ? TimeMakingString(arguments[1]) : Clock::duration{};
        return hr;
    }

    // The whole latest "Run": making the engine's values of the arguments, the call itself
    // and reading its result.
    Clock::duration LastRunTime() const { return lastRunTime_; }
    // How long the engine takes to make its string of the latest call's first argument,
    // measured apart, after the call, the same way the engine object makes it.
    Clock::duration LastArgumentTime() const { return lastArgumentTime_; }

private:
    Clock::duration TimeMakingString(const automation::Variant& argument) {
        if (argument.kind() != automation::Variant::Kind::String) return {};
        const automation::String& text = argument.string();
        const auto start = Clock::now();
        const JSStringRef string =
            text.isCompact()
                ? JSStringCreateWithUTF8CString(text.compact().c_str())
                : JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.wide().data()),
                                               text.wide().size());
        const JSValueRef value = JSValueMakeString(scratch_, string);
        const auto elapsed = Clock::now() - start;
        JSValueProtect(scratch_, value);  // touched, so that the work cannot be left out
        JSValueUnprotect(scratch_, value);
        JSStringRelease(string);
        return elapsed;
    }

    scriptcontrol::ScriptControl engine_;
    JSGlobalContextRef scratch_ = JSGlobalContextCreate(nullptr);
    automation::DispId runId_ = 0;
    Clock::duration lastRunTime_{};
    Clock::duration lastArgumentTime_{};
};

}  // namespace quorvel::bench
