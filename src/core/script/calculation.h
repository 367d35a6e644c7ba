// The calculation from the input box's text to the four statistics, without a window.
//
// The window's compute button and the command-line front end both go through Calculate,
// so the two give the same fields for the same lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/platform/memory/memory_room.h"
#include "core/script/script_host.h"
#include "core/text/text.h"

namespace quorvel::script {

// The calculation script: defines the global function calculate(WBSJ), which takes the
// values joined by "," and answers "count|mean|sd|cv". 7-bit ASCII.
std::string_view CalcScript();

enum class CalculationStatus {
    Computed,         // fields hold count, mean, standard deviation, coefficient of variation
    EmptyInput,       // the input held no byte at all
    InputTooLarge,    // the engine cannot hold the argument
    NotEnoughMemory,  // more than the process can have
    TimedOut,         // the engine's time limit ended the calculation
    NoResult,         // the engine gave no answer of four fields: nothing to show
};

// The longest argument, in bytes, that the engine is handed. Its strings count their
// characters in a signed 32-bit integer, and a longer string ends the whole process. A GBK
// character takes one or two bytes, so an argument of this many bytes always fits.
inline constexpr std::size_t kEngineStringLengthLimit = std::numeric_limits<std::int32_t>::max();

struct Calculation {
    CalculationStatus status = CalculationStatus::NoResult;
    std::array<text::Text, 4> fields;
    // For NotEnoughMemory: the bytes the calculation would need, and the bytes there are.
    std::uint64_t memoryNeeded = 0;
    std::uint64_t memoryAvailable = 0;
    // For TimedOut and NoResult: what the script host said of its call (LastError), GBK,
    // and the outcome that text stands for, for a program that words it in another language.
    text::Text engineError;
    CallOutcome engineOutcome = CallOutcome::Success;
};

// Where a calculation learns the room the process has; a test gives a figure of its own.
using RoomProvider = memory::MemoryRoom (*)();

// `input` holds lines separated by CR LF. One line break at the very end is left out, so
// the script sees the lines the count label counts; every other line break becomes ",".
// The engine must already hold CalcScript(). An argument longer than `lengthLimit` is
// refused before the engine sees it, and so is one whose calculation would need more memory
// than `room` says the process can have (script/memory_need.h): an engine out of memory
// ends the whole process.
Calculation Calculate(text::Text input, ScriptHost& host,
                      std::size_t lengthLimit = kEngineStringLengthLimit,
                      RoomProvider room = memory::AvailableRoom);
// Calculate for lines separated by LF alone, as text::ToLfLinesInPlace leaves text from
// outside: the same lines give the same fields. In GBK made from UTF-8 no LF is ever the
// second byte of a character.
Calculation CalculateLfLines(text::Text input, ScriptHost& host,
                             std::size_t lengthLimit = kEngineStringLengthLimit,
                             RoomProvider room = memory::AvailableRoom);

// The megabytes a NotEnoughMemory refusal names: those needed rounded up, those there are
// rounded down, so that the message never makes the need look smaller than the room.
struct MemoryMegabytes {
    std::uint64_t needed;
    std::uint64_t available;
};
MemoryMegabytes MemoryInMegabytes(const Calculation& calculation);

// What the window tells the user of a calculation that gave no fields, as a GBK text, in
// its own Chinese; empty for Computed. quorvel-cv words the same statuses in the user's
// language (cli/language.h), with the same figures.
//   EmptyInput       "请输入要计算的数据"
//   InputTooLarge    "输入的数据太多，无法计算"
//   NotEnoughMemory  "内存不足，无法计算这么多数据（约需 N MB，可用 M MB）", the MB needed
//                    rounded up and the MB there are rounded down
//   TimedOut, NoResult  "计算失败：" and the engine's own text (engineError); the window
//                    shows no message for a failure of the engine: its read-outs keep
//                    what they showed
text::Text CalculationMessage(const Calculation& calculation);

// The other user-facing messages of the calculation, as GBK texts.
text::Text ScriptLoadFailedMessage();  // "计算脚本加载失败,请重试！"
text::Text InputTooLargeMessage();     // "输入的数据太多，无法计算"

}  // namespace quorvel::script
