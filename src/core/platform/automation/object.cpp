/*
 * Member lookup over a type's description, and the cast from an object reference to its dispatch
 * interface. FindName returns the first member whose name matches.
 */
#include "core/platform/automation/object.h"

#include "core/ascii.h"

namespace quorvel::automation {

std::optional<DispId> TypeInfo::FindName(std::u16string_view name) const {
    for (const auto& member : members_) {
        // Member names are matched as automation does: ignoring the case of ASCII letters.
        if (ascii::EqualIgnoringCase<char16_t>(member.name, name)) return member.id;
    }
    return std::nullopt;
}

// An exact kind match wins at once. Failing that, a method call falls back to a property read of
// the same id, so calling a property as a method still reaches it.
const MemberDescription* TypeInfo::Describe(DispId id, InvokeKind kind) const {
    const MemberDescription* propertyRead = nullptr;
    for (const auto& member : members_) {
        if (member.id != id) continue;
        if (member.kind == kind) return &member;
        if (member.kind == InvokeKind::PropertyGet) propertyRead = &member;
    }
    return kind == InvokeKind::Method ? propertyRead : nullptr;
}

std::shared_ptr<Dispatch> QueryDispatch(const ObjectRef& object) {
    return std::dynamic_pointer_cast<Dispatch>(object);
}

}  // namespace quorvel::automation
