// Starting JavaScriptCore in this process, and saying so when it cannot.
//
// The engine reserves its address space once per process, when the first context group is
// made: a range for its structures aligned to 4 GiB (which takes 4 GiB more while it is
// being aligned), its executable memory and its allocator's heaps. Under an address-space
// limit (ulimit -v) that leaves less, the engine ends the process with a signal and no word.
// Both programs therefore ask EngineCanStart() first and tell the user the limit it needs;
// should the engine die while starting all the same, StartContextGroup says it instead.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>

namespace quorvel::scriptcontrol {

// The address space the engine reserves as it starts, with the options StartContextGroup
// gives it, measured with JavaScriptCore 2.50 (Debian 12): the smallest address-space limit
// at which quorvel-cv computes, less what quorvel-cv has mapped before its engine starts.
inline constexpr std::uint64_t kEngineStartAddressSpace = std::uint64_t{4400} << 20;

// Whether the engine has started in this process, or can start now: the address space it
// reserves can be had. Reserves nothing.
bool EngineCanStart();

// The address-space limit, in KiB as ulimit -v counts it, that the engine needs to start in
// this process as it is now.
std::uint64_t EngineStartLimitKib();

// The message of both programs when the engine cannot start (UTF-8, no program name).
std::string EngineCannotStartMessage();

// How the program words that message: EngineCannotStartMessage unless set. quorvel-cv sets
// its own, in the user's language; the window's stays Chinese.
using CannotStartMessage = std::string (*)();
void SetEngineCannotStartMessage(CannotStartMessage message);

// Makes a context group. The first one starts the engine: it gets the options that make
// it reserve less, and if it dies while starting, the process writes
// "<program>: <the message set above>" to standard error and exits with 1 instead.
JSContextGroupRef StartContextGroup();

}  // namespace quorvel::scriptcontrol
