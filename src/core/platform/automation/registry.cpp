/*
 * Keeps a map from ProgID to factory and creates objects from it, refusing when COM is not
 * initialised on the calling thread.
 */
#include "core/platform/automation/registry.h"

#include "core/platform/automation/apartment.h"

namespace quorvel::automation {

// Registering the same ProgID again replaces the earlier factory.
void ObjectRegistry::Register(std::string progId, ObjectFactory factory) {
    factories_[std::move(progId)] = std::move(factory);
}

HResult ObjectRegistry::CreateObject(std::string_view progId, ObjectRef& object) const {
    // Cleared first, so every failing return leaves object null.
    object.reset();
    if (ComInitializationCount() == 0) return hr::CO_E_NOTINITIALIZED;
    const auto found = factories_.find(progId);
    if (found == factories_.end()) return hr::REGDB_E_CLASSNOTREG;
    object = found->second();
    return object ? hr::S_OK : hr::E_FAIL;
}

}  // namespace quorvel::automation
