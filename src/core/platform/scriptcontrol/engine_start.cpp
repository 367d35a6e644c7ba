#include "core/platform/scriptcontrol/engine_start.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "core/messages.h"
#include "core/platform/memory/memory_room.h"

namespace quorvel::scriptcontrol {

namespace {

// The engine's executable memory: it reserves 1 GiB for it by default, where the
// calculation's compiled code takes well under a megabyte. When the pool is full the engine
// runs the code without compiling it, never fails.
constexpr const char* kJitReservationBytes = "67108864";  // 64 MiB

std::atomic<bool> g_started{false};  // the engine has started in this process
std::atomic<CannotStartMessage> g_cannotStartMessage{EngineCannotStartMessage};

// The signals by which the engine dies: its crash traps, abort, a fault.
constexpr int kFatalSignals[] = {SIGABRT, SIGILL, SIGTRAP, SIGSEGV, SIGBUS};
struct sigaction g_previous[std::size(kFatalSignals)];
volatile std::sig_atomic_t g_starting = 0;
char g_line[512];
std::size_t g_lineLength = 0;

extern "C" void OnSignalWhileStarting(int signal) {
    if (g_starting) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, g_line, g_lineLength);
        ::_exit(1);
    }
    // Reached through a handler of the engine's own that passes on what it does not handle.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While it lives, the engine dying ends the process with the message and exit code 1.
class StartWatch {
public:
    StartWatch() {
        const std::string line = std::string(program_invocation_short_name) + ": " +
                                 g_cannotStartMessage.load()() + "\n";
        g_lineLength = std::min(line.size(), sizeof g_line);
        std::memcpy(g_line, line.data(), g_lineLength);
        struct sigaction action {};
        action.sa_handler = OnSignalWhileStarting;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
            sigaction(kFatalSignals[i], &action, &g_previous[i]);
        g_starting = 1;
    }
    ~StartWatch() {
        g_starting = 0;
        // A handler the engine installed while starting stays.
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
            struct sigaction current {};
            sigaction(kFatalSignals[i], nullptr, &current);
            if (current.sa_handler == OnSignalWhileStarting)
                sigaction(kFatalSignals[i], &g_previous[i], nullptr);
        }
    }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;
};

}  // namespace

bool EngineCanStart() {
    if (g_started) return true;
    // The limit counts reserved address space, so a reservation that nothing touches
    // answers the question exactly, and is given back at once.
    void* probe = ::mmap(nullptr, kEngineStartAddressSpace, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    ::munmap(probe, kEngineStartAddressSpace);
    return true;
}

std::uint64_t EngineStartLimitKib() {
    const std::uint64_t bytes = memory::MappedBytes() + kEngineStartAddressSpace;
    return (bytes + 1023) / 1024;
}

std::string EngineCannotStartMessage() {
    return std::string(messages::kEngineCannotStart) + std::to_string(EngineStartLimitKib()) +
           std::string(messages::kEngineCannotStartUnit);
}

void SetEngineCannotStartMessage(CannotStartMessage message) {
    g_cannotStartMessage = message ? message : EngineCannotStartMessage;
}

JSContextGroupRef StartContextGroup() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine reads its options from the environment once, as it starts; one set by
        // the user stays.
        setenv("JSC_jitMemoryReservationSize", kJitReservationBytes, /*overwrite=*/0);
    });
    if (g_started) return JSContextGroupCreate();
    const StartWatch watch;
    JSContextGroupRef group = JSContextGroupCreate();
    g_started = true;
    return group;
}

}  // namespace quorvel::scriptcontrol
