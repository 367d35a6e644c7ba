#include "core/platform/memory/memory_room.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace quorvel::memory {

namespace {

std::uint64_t Room(std::uint64_t limit, std::uint64_t used) {
    if (limit == kUnlimited) return kUnlimited;
    return limit > used ? limit - used : 0;
}

// The first number in a file; nothing for "max" or a file that is not there.
bool ReadNumber(const std::string& path, std::uint64_t& number) {
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return false;
    unsigned long long value = 0;
    const bool read = std::fscanf(file, "%llu", &value) == 1;
    std::fclose(file);
    if (read) number = value;
    return read;
}

// The control group of this process by its hierarchy: "" for the unified one (v2).
std::string ControlGroupPath(const std::string& controller) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        if (line.compare(first + 1, second - first - 1, controller) == 0)
            return line.substr(second + 1);
    }
    return {};
}

// The room under the control group's memory limit: memory.max less memory.current (v2),
// or memory.limit_in_bytes less memory.usage_in_bytes (v1). In a container the group's
// own directory is the mount's root, so that is tried too.
std::uint64_t ControlGroupRoom() {
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
    const std::string unified = ControlGroupPath("");
    for (const std::string& directory :
         {"/sys/fs/cgroup" + unified, std::string("/sys/fs/cgroup")}) {
        if (ReadNumber(directory + "/memory.max", limit) &&
            ReadNumber(directory + "/memory.current", used))
            return Room(limit, used);
    }
    const std::string legacy = ControlGroupPath("memory");
    for (const std::string& directory :
         {"/sys/fs/cgroup/memory" + legacy, std::string("/sys/fs/cgroup/memory")}) {
        if (ReadNumber(directory + "/memory.limit_in_bytes", limit) &&
            ReadNumber(directory + "/memory.usage_in_bytes", used))
            return Room(limit, used);
    }
    return kUnlimited;
}

std::uint64_t SystemAvailable() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (info >> key >> kib >> unit) {
        if (key == "MemAvailable:") return kib * 1024;
    }
    return kUnlimited;
}

}  // namespace

std::uint64_t MappedBytes() {
    std::uint64_t pages = 0;
    if (!ReadNumber("/proc/self/statm", pages)) return 0;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::uint64_t AddressSpaceLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    return limit.rlim_cur;
}

MemoryRoom AvailableRoom() {
    MemoryRoom room;
    room.addressSpace = Room(AddressSpaceLimit(), MappedBytes());
    room.memory = std::min(ControlGroupRoom(), SystemAvailable());
    return room;
}

}  // namespace quorvel::memory
