/*
 * Puts an automation object over a JavaScript engine: callers look up member names to ids through
 * the type information, then Invoke by id, and each call is dispatched to the engine or to a
 * stored property. Evaluate and call outcomes become HRESULTs, and argument conversions reject bad
 * values before the engine sees them. The Timeout property feeds the engine's time limit through
 * ApplyTimeout, both at construction and on every successful write. The registry functions make
 * the object available by its ProgID, a new instance per request.
 */
#include "core/platform/scriptcontrol/script_control.h"

#include <cmath>
#include <limits>

#include "core/ascii.h"
#include "core/platform/scriptcontrol/js_engine.h"

namespace quorvel::scriptcontrol {
namespace {

using automation::DispId;
using automation::HResult;
using automation::InvokeKind;
using automation::Variant;
namespace hr = automation::hr;

// The values run from 1 in this order, and Invoke treats every id from kLanguage to kSitehWnd as a
// property, so a new method must go before kLanguage and a new property inside that range.
enum Member : DispId {
    kExecuteStatement = 1,
    kEval,
    kReset,
    kRun,
    kAddCode,
    kLanguage,
    kTimeout,
    kState,
    kAllowUI,
    kSitehWnd,
};

const automation::TypeInfo& ScriptControlTypeInfo() {
    static const automation::TypeInfo info([] {
        std::vector<automation::MemberDescription> members = {
            {u"ExecuteStatement", kExecuteStatement, InvokeKind::Method, 1, false},
            {u"Eval", kEval, InvokeKind::Method, 1, false},
            {u"Reset", kReset, InvokeKind::Method, 0, false},
            {u"Run", kRun, InvokeKind::Method, 1, true},
            {u"AddCode", kAddCode, InvokeKind::Method, 1, false},
        };
        // Each property gets a get entry and a put entry under one id, told apart by InvokeKind.
        for (const auto& [name, id] : {std::pair{u"Language", kLanguage},
                                       {u"Timeout", kTimeout},
                                       {u"State", kState},
                                       {u"AllowUI", kAllowUI},
                                       {u"SitehWnd", kSitehWnd}}) {
            members.push_back({name, id, InvokeKind::PropertyGet, 0, false});
            members.push_back({name, id, InvokeKind::PropertyPut, 1, false});
        }
        return members;
    }());
    return info;
}

// A script error and any outcome not listed both come back as DISP_E_EXCEPTION.
HResult FromOutcome(Outcome outcome) {
    switch (outcome) {
        case Outcome::Success: return hr::S_OK;
        case Outcome::TimedOut: return hr::WIN32_TIMEOUT;
        case Outcome::ScriptError: break;
    }
    return hr::DISP_E_EXCEPTION;
}

// A whole number in the range of a 32-bit integer.
HResult ToInt32(const Variant& value, std::int32_t& out) {
    // Infinity passes the whole-number test, since trunc leaves it unchanged, and is then caught
    // as overflow.
    double number = 0;
    if (const HResult result = automation::ChangeToNumber(value, number);
        automation::Failed(result))
        return result;
    // For example 2.5 gives DISP_E_TYPEMISMATCH and 3e9 gives DISP_E_OVERFLOW; `out` is written
    // only on success, so a failure leaves it as it was.
    if (std::isnan(number) || number != std::trunc(number)) return hr::DISP_E_TYPEMISMATCH;
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return hr::DISP_E_OVERFLOW;
    out = static_cast<std::int32_t>(number);
    return hr::S_OK;
}

bool IsJScript(std::u16string_view language) {
    // The match ignores case, so "jscript" is accepted and the stored name is then "JScript".
    return ascii::EqualIgnoringCase<char16_t>(language, u"JScript");
}

}  // namespace

// The engine must exist before ApplyTimeout, which hands it the initial timeoutMs_.
ScriptControl::ScriptControl() : engine_(std::make_unique<JsEngine>()) { ApplyTimeout(); }

ScriptControl::~ScriptControl() = default;

const automation::TypeInfo* ScriptControl::GetTypeInfo() const { return &ScriptControlTypeInfo(); }

HResult ScriptControl::GetIdOfName(std::u16string_view name, DispId& id) const {
    const auto found = ScriptControlTypeInfo().FindName(name);
    if (!found) return hr::DISP_E_UNKNOWNNAME;
    id = *found;
    return hr::S_OK;
}

HResult ScriptControl::Invoke(DispId id, InvokeKind kind, const std::vector<Variant>& arguments,
                              Variant& result) {
    result = Variant();
    // A property read with InvokeKind::Method is answered like a get, provided it has no
    // arguments.
    const bool isProperty = id >= kLanguage && id <= kSitehWnd;
    if (isProperty) {
        switch (kind) {
            case InvokeKind::PropertyPut:
                return arguments.size() == 1 ? WriteProperty(id, arguments[0])
                                             : hr::DISP_E_BADPARAMCOUNT;
            case InvokeKind::PropertyGet:
            case InvokeKind::Method:
                return arguments.empty() ? ReadProperty(id, result) : hr::DISP_E_BADPARAMCOUNT;
        }
    }
    // Below this line only methods remain, so a property kind on a method id is rejected.
    if (kind != InvokeKind::Method) return hr::DISP_E_MEMBERNOTFOUND;
    switch (id) {
        case kExecuteStatement:
        case kAddCode: {
            // ExecuteStatement and AddCode run the code like Eval but throw away its completion
            // value, so `result` stays empty.
            Variant dropped;
            return RunCode(arguments, dropped);
        }
        case kEval: return RunCode(arguments, result);
        case kReset:
            if (!arguments.empty()) return hr::DISP_E_BADPARAMCOUNT;
            engine_->Reset();
            return hr::S_OK;
        case kRun: return CallProcedure(arguments, result);
        default: return hr::DISP_E_MEMBERNOTFOUND;
    }
}

HResult ScriptControl::RunCode(const std::vector<Variant>& arguments, Variant& result) {
    if (arguments.size() != 1) return hr::DISP_E_BADPARAMCOUNT;
    std::u16string code;
    if (const HResult r = automation::ChangeToString(arguments[0], code); automation::Failed(r))
        return r;
    return FromOutcome(engine_->Evaluate(code, result));
}

HResult ScriptControl::CallProcedure(const std::vector<Variant>& arguments, Variant& result) {
    // The first argument is the function's name and the rest pass through to it unchanged, so
    // Run("f", 1, 2) calls f(1, 2). The empty check keeps the `data() + 1` offset and the `size()
    // - 1` count valid.
    if (arguments.empty()) return hr::DISP_E_BADPARAMCOUNT;
    std::u16string name;
    if (const HResult r = automation::ChangeToString(arguments[0], name); automation::Failed(r))
        return r;
    return FromOutcome(engine_->Call(name, arguments.data() + 1, arguments.size() - 1, result));
}

HResult ScriptControl::ReadProperty(DispId id, Variant& result) const {
    switch (id) {
        case kLanguage: result = Variant::FromString(language_); return hr::S_OK;
        case kTimeout: result = Variant::FromInt32(timeoutMs_); return hr::S_OK;
        case kState: result = Variant::FromInt32(state_); return hr::S_OK;
        case kAllowUI: result = Variant::FromBool(allowUI_); return hr::S_OK;
        case kSitehWnd: result = Variant::FromInt32(sitehWnd_); return hr::S_OK;
        default: return hr::DISP_E_MEMBERNOTFOUND;
    }
}

HResult ScriptControl::WriteProperty(DispId id, const Variant& value) {
    switch (id) {
        case kLanguage: {
            std::u16string language;
            if (const HResult r = automation::ChangeToString(value, language);
                automation::Failed(r))
                return r;
            // Only JScript is offered; asking for another language changes nothing.
            if (!IsJScript(language)) return hr::DISP_E_EXCEPTION;
            language_ = u"JScript";
            return hr::S_OK;
        }
        case kTimeout: {
            std::int32_t timeout = 0;
            if (const HResult r = ToInt32(value, timeout); automation::Failed(r)) return r;
            // -1 means no limit; any value below it is refused and leaves the current limit in
            // place.
            if (timeout < -1) return hr::E_INVALIDARG;
            timeoutMs_ = timeout;
            ApplyTimeout();
            return hr::S_OK;
        }
        case kState: {
            std::int32_t state = 0;
            if (const HResult r = ToInt32(value, state); automation::Failed(r)) return r;
            // Only 0 and 1 are accepted; the value is stored and reported back but changes nothing
            // else here.
            if (state != 0 && state != 1) return hr::E_INVALIDARG;  // initialised, connected
            state_ = state;
            return hr::S_OK;
        }
        case kAllowUI: return automation::ChangeToBool(value, allowUI_);
        // Failed conversions leave sitehWnd_ unchanged, because ToInt32 writes only on success.
        case kSitehWnd: return ToInt32(value, sitehWnd_);
        default: return hr::DISP_E_MEMBERNOTFOUND;
    }
}

void ScriptControl::ApplyTimeout() {
    // A negative timeout clears the engine's limit, and any other becomes the limit in
    // milliseconds, so 10000 allows each evaluation or call ten seconds.
    engine_->SetTimeLimit(timeoutMs_ < 0 ? std::nullopt
                                         : std::optional(std::chrono::milliseconds(timeoutMs_)));
}

void RegisterScriptControl(automation::ObjectRegistry& registry) {
    // The factory runs once per request, so each request gets its own ScriptControl with its own
    // engine.
    registry.Register(kScriptControlProgId, [] { return std::make_shared<ScriptControl>(); });
}

automation::ObjectRegistry StandardRegistry() {
    // Holds ScriptControl as its only registered object.
    automation::ObjectRegistry registry;
    RegisterScriptControl(registry);
    return registry;
}

}  // namespace quorvel::scriptcontrol
