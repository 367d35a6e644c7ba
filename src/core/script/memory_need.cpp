/*
 * Estimates the address space and resident memory a calculation needs as a fixed share plus costs
 * per line and per byte. When a need does not fit, it reports the first of the two kinds that is
 * short, address space checked first.
 */
#include "core/script/memory_need.h"

namespace quorvel::script {

MemoryNeed CalculationMemoryNeed(std::uint64_t lines, std::uint64_t bytes) {
    MemoryNeed need;
    need.addressSpace = kFixedNeed + lines * kAddressSpacePerLine + bytes * kAddressSpacePerByte;
    need.memory = kFixedNeed + lines * kMemoryPerLine + bytes * kMemoryPerByte;
    return need;
}

Shortfall ShortfallOf(const MemoryNeed& need, const memory::MemoryRoom& room) {
    if (need.addressSpace > room.addressSpace) return {need.addressSpace, room.addressSpace};
    if (need.memory > room.memory) return {need.memory, room.memory};
    return {};
}

}  // namespace quorvel::script
