// The ProgID under which the script engine object is registered and asked for. The script
// host knows the engine by this name alone, so that a registry can stand in another object
// (a fake in tests) or none (an engine that is not installed).
#pragma once

namespace quorvel::scriptcontrol {

inline constexpr const char* kScriptControlProgId = "ScriptControl";

}  // namespace quorvel::scriptcontrol
