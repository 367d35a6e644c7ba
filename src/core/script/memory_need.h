// What the calculation needs in memory once its argument is made, estimated from the size
// of the argument, and whether that fits in the room the process has.
//
// The engine holds the argument as a string of its own (decoded through a UTF-16 buffer),
// splits it into an array with a string for every line, and keeps a number for every line
// while it computes; its collector lets the heap grow past what is alive. So the need is a
// cost for every line plus a cost for every byte, measured with JavaScriptCore 2.50 on
// Debian 12 (the peak against the figure just before the call):
//
//   lines          bytes a line   address space   resident
//   2,000,000      63             235 B a line    197 B a line
//   10,000,000     12             72 B a line     60 B a line
//   10,000,000     2 ("1")        25.5 B a line   16 B a line
//   100,000,000    2 ("1")        21.6 B a line   14 B a line
//   250,000,000    2 ("1")        42.6 B a line   29.6 B a line
//
// The cost of a line is not constant: past 100 million lines it doubles (most likely the
// collector keeping more of the array's earlier copies alive). The coefficients below cover every
// row, with a margin at the largest. This is the one place that knows them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform/memory/memory_room.h"

namespace quorvel::script {

inline constexpr std::uint64_t kAddressSpacePerLine = 44;
inline constexpr std::uint64_t kAddressSpacePerByte = 5;
inline constexpr std::uint64_t kMemoryPerLine = 30;
inline constexpr std::uint64_t kMemoryPerByte = 5;
// The collector's and the engine threads' own share, whatever the input.
inline constexpr std::uint64_t kFixedNeed = std::uint64_t{64} << 20;

struct MemoryNeed {
    std::uint64_t addressSpace = 0;
    std::uint64_t memory = 0;
};

// The need of a calculation whose argument has `lines` values in `bytes` bytes.
MemoryNeed CalculationMemoryNeed(std::uint64_t lines, std::uint64_t bytes);

// The shortfall when `need` does not fit in `room`: what is needed and what there is, of
// the first kind of memory that is short. Both 0 when it fits.
struct Shortfall {
    std::uint64_t needed = 0;
    std::uint64_t available = 0;
};
Shortfall ShortfallOf(const MemoryNeed& need, const memory::MemoryRoom& room);

}  // namespace quorvel::script
