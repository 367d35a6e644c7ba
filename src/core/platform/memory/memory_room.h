// How much more memory this process can have: the room under its address-space limit
// (ulimit -v), under its control group's memory limit, and the memory the system has
// available. Linux only; read from getrlimit and /proc and /sys, nothing is reserved.
//
// It knows nothing of what the memory is for: the calculation's estimate of its own need
// is the script layer's (script/memory_need.h).
#pragma once

#include <cstdint>
#include <limits>

namespace quorvel::memory {

inline constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

struct MemoryRoom {
    // More address space the process may map before the limit refuses it.
    std::uint64_t addressSpace = kUnlimited;
    // More memory the process may fill: the smaller of the room under the control group's
    // memory limit and the system's available memory.
    std::uint64_t memory = kUnlimited;
};

// The address space this process has mapped now, in bytes, as the limit counts it.
std::uint64_t MappedBytes();

// The soft address-space limit, in bytes; kUnlimited when there is none.
std::uint64_t AddressSpaceLimit();

// The room now. A figure that cannot be read counts as unlimited: a machine that does
// not say is not refused.
MemoryRoom AvailableRoom();

}  // namespace quorvel::memory
