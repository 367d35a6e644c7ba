// Every text the user reads, in UTF-8, in one place, so that they can be read, checked for
// glyphs and changed together. The failure texts of the script engine are the script host's
// failure table (script/script_host.cpp), the one place where result codes become texts.
#pragma once

#include <string_view>

namespace quorvel::messages {

// The count label under the input box: prefix, the number of lines, suffix.
inline constexpr std::string_view kCountPrefix = "当前待计算数有：";
inline constexpr std::string_view kCountSuffix = " 个";

// The compute button on an empty input box, and quorvel-cv on empty input.
// (script::CalculationMessage puts these together for every status of a calculation.)
inline constexpr std::string_view kEmptyInput = "请输入要计算的数据";
// The compute button and quorvel-cv on input longer than the engine can hold.
inline constexpr std::string_view kInputTooLarge = "输入的数据太多，无法计算";
// The compute button and quorvel-cv when the calculation would need more memory than the
// process can have, followed by the figures: the prefix, the MB needed, the middle, the MB
// there are, the suffix.
inline constexpr std::string_view kNotEnoughMemory = "内存不足，无法计算这么多数据";
inline constexpr std::string_view kMemoryNeededPrefix = "（约需 ";
inline constexpr std::string_view kMemoryNeededMiddle = " MB，可用 ";
inline constexpr std::string_view kMemoryNeededSuffix = " MB）";
// The input box, refusing a paste or a drop that would need more memory than the program can
// have; the box keeps its text.
inline constexpr std::string_view kPasteNeedsMoreMemory = "内存不足，无法粘贴这么多数据";
// Both programs when memory runs out where nothing was reckoned: they end with exit code 1.
inline constexpr std::string_view kOutOfMemory = "内存不足，无法继续";
// Start-up when the engine refuses the calculation script.
inline constexpr std::string_view kScriptLoadFailed = "计算脚本加载失败,请重试！";
// quorvel-cv when the engine gives no result; the engine's failure text follows. (The
// window shows no message then: its read-outs keep what they showed.)
inline constexpr std::string_view kCalculationFailed = "计算失败：";

// Both programs, refusing to start without glibc's converter for the code page (CP936).
inline constexpr std::string_view kNoCodePageConverter =
    "cannot convert text: iconv has no CP936 (GBK) converter";

// Both programs, when the script engine cannot start in the process's address space: the
// address-space limit (ulimit -v) it needs, in KiB, stands between the two.
inline constexpr std::string_view kEngineCannotStart =
    "计算引擎无法启动：地址空间不足，地址空间的限制（ulimit -v）至少要 ";
inline constexpr std::string_view kEngineCannotStartUnit = " KB";

// The caption of every message box.
inline constexpr std::string_view kMessageCaption = "信息：";

}  // namespace quorvel::messages
