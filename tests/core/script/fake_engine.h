// An automation object that stands in for the script engine: it answers every call the
// way a test tells it to and records what reached it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/automation/object.h"
#include "core/platform/automation/registry.h"
#include "core/platform/scriptcontrol/prog_id.h"

namespace quorvel::testing {

// One call that reached Invoke: its kind, the member name found for its id (left empty when no
// member has that id), and the arguments as they arrived.
struct RecordedCall {
    automation::InvokeKind kind;
    std::u16string member;
    std::vector<automation::Variant> arguments;
};

// Tests steer the answers through the public fields below and read back `calls` afterwards;
// nothing resets them between calls.
class FakeEngine : public automation::Dispatch {
public:
    // The members of the script engine, with the parameter counts the script host expects.
    static std::vector<automation::MemberDescription> EngineMembers(
        int executeStatementParameters = 1) {
        using automation::InvokeKind;
        std::vector<automation::MemberDescription> members = {
            {u"ExecuteStatement", 1, InvokeKind::Method, executeStatementParameters, false},
            {u"Eval", 2, InvokeKind::Method, 1, false},
            {u"Reset", 3, InvokeKind::Method, 0, false},
            {u"Run", 4, InvokeKind::Method, 1, true},
            {u"AddCode", 5, InvokeKind::Method, 1, false},
        };
        // Properties take ids from 6 on, one id per name shared by its get and its put, so
        // Language is 6, Timeout 7, State 8, AllowUI 9 and SitehWnd 10.
        automation::DispId id = 6;
        for (const char16_t* name : {u"Language", u"Timeout", u"State", u"AllowUI", u"SitehWnd"}) {
            members.push_back({name, id, InvokeKind::PropertyGet, 0, false});
            members.push_back({name, id, InvokeKind::PropertyPut, 1, false});
            ++id;
        }
        return members;
    }

    // members_ is declared before typeInfo_, so it copies `members` before typeInfo_ takes them by
    // move; swapping the two declarations would leave members_ copying an emptied vector.
    explicit FakeEngine(std::vector<automation::MemberDescription> members = EngineMembers())
        : members_(members), typeInfo_(std::move(members)) {}
    ~FakeEngine() override {
        if (onDestroyed) onDestroyed();
    }

    const automation::TypeInfo* GetTypeInfo() const override {
        return hasTypeInfo ? &typeInfo_ : nullptr;
    }
    automation::HResult GetIdOfName(std::u16string_view name,
                                    automation::DispId& id) const override {
        // Names resolve only through typeInfo_. Setting namesBind to false makes every name
        // unknown, including those typeInfo_ does find.
        const auto found = typeInfo_.FindName(name);
        if (!found || !namesBind) return automation::hr::DISP_E_UNKNOWNNAME;
        id = *found;
        return automation::hr::S_OK;
    }
    automation::HResult Invoke(automation::DispId id, automation::InvokeKind kind,
                               const std::vector<automation::Variant>& arguments,
                               automation::Variant& result) override {
        std::u16string member;
        // A get and a put share one id and one name, so whichever of them matches last gives the
        // same name.
        for (const auto& m : members_) {
            if (m.id == id) member = m.name;
        }
        // The call is recorded before invokeResult is looked at, so failed calls show up in
        // `calls` too.
        calls.push_back({kind, member, arguments});
        // On failure `result` is left as the caller passed it, and returnValue is not copied into
        // it.
        if (automation::Succeeded(invokeResult)) result = returnValue;
        return invokeResult;
    }

    bool hasTypeInfo = true;
    bool namesBind = true;
    automation::HResult invokeResult = automation::hr::S_OK;
    automation::Variant returnValue;
    std::vector<RecordedCall> calls;
    std::function<void()> onDestroyed;

private:
    std::vector<automation::MemberDescription> members_;
    automation::TypeInfo typeInfo_;
};

// A registry whose "ScriptControl" is the given object.
inline automation::ObjectRegistry RegistryWith(automation::ObjectRef engine) {
    automation::ObjectRegistry registry;
    // The factory hands out the one captured `engine` each time it runs, so every object created
    // under this name is the same fake.
    registry.Register(scriptcontrol::kScriptControlProgId, [engine] { return engine; });
    return registry;
}

}  // namespace quorvel::testing
