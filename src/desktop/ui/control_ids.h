// Identifiers of the main window and its controls, named by what each control is. The
// controls' own names (编辑框1, 标签5 …) are the name strings of the control table in
// main_window.cpp, which also places and captions them.
#pragma once

#include "desktop/platform/window/window.h"

namespace quorvel::ui::id {

inline constexpr window::ControlId kMainWindow = 1375797251;

// Where the user types or pastes the numbers, one per line, and the live count of its lines.
inline constexpr window::ControlId kInputBox = 369164293;    // 编辑框1
inline constexpr window::ControlId kCountLabel = 369175122;  // 标签5

// The four read-outs of a computation and the labels that caption them.
inline constexpr window::ControlId kCountBox = 369164302;       // 编辑框_计算总数
inline constexpr window::ControlId kMeanBox = 369164304;        // 编辑框_平均数
inline constexpr window::ControlId kSdBox = 369164305;          // 编辑框_标准差
inline constexpr window::ControlId kCvBox = 369164306;          // 编辑框_变异系数
inline constexpr window::ControlId kCountBoxLabel = 369164307;  // 标签1
inline constexpr window::ControlId kMeanBoxLabel = 369164308;   // 标签2
inline constexpr window::ControlId kSdBoxLabel = 369164309;     // 标签3
inline constexpr window::ControlId kCvBoxLabel = 369164310;     // 标签4

inline constexpr window::ControlId kComputeButton = 369164292;  // 按钮_计算
inline constexpr window::ControlId kClearButton = 369175114;    // 按钮_清空
inline constexpr window::ControlId kKeypadButton = 369175115;   // 按钮_打开小键盘

}  // namespace quorvel::ui::id
