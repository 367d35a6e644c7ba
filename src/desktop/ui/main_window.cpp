#include "desktop/ui/main_window.h"

#include "core/messages.h"
#include "core/platform/codepage/codepage.h"
#include "core/script/calculation.h"
#include "desktop/ui/handlers.h"

namespace quorvel::ui {

using window::ControlKind;
using window::LabelLayout;

const window::WindowDefinition& MainWindowDefinition() {
    static const window::WindowDefinition definition{
        id::kMainWindow,
        /*caption=*/"Quorvel",
        /*outerWidth=*/284,
        /*outerHeight=*/258,
        /*buttonFontPixelHeight=*/24,
        // One control a row, in the order they are made (Tab walks them from the last up):
        // name, identifier, kind, left, top, width, height, text, label layout, accessible
        // name.
        // clang-format off
        {
            {"标签5",           id::kCountLabel,    ControlKind::Label,      8,   184, 80,  40,  "当前待计算数有：0 个", LabelLayout::TopLeftWrapped},
            {"按钮_打开小键盘", id::kKeypadButton,  ControlKind::PushButton, 90,  184, 181, 40,  "打开小键盘"},
            {"按钮_清空",       id::kClearButton,   ControlKind::PushButton, 90,  136, 88,  40,  "清 空"},
            {"标签3",           id::kSdBoxLabel,    ControlKind::Label,      94,  73,  74,  24,  "标准差(sd)"},
            {"标签4",           id::kCvBoxLabel,    ControlKind::Label,      94,  105, 74,  24,  "变异系数(CV)"},
            {"标签2",           id::kMeanBoxLabel,  ControlKind::Label,      94,  41,  74,  24,  "平均数"},
            {"标签1",           id::kCountBoxLabel, ControlKind::Label,      94,  9,   74,  24,  "计算总数"},
            {"编辑框_标准差",   id::kSdBox,         ControlKind::ReadOutBox, 176, 72,  93,  24,  "", {}, "标准差(sd)"},
            {"编辑框_变异系数", id::kCvBox,         ControlKind::ReadOutBox, 176, 104, 93,  24,  "", {}, "变异系数(CV)"},
            {"编辑框_平均数",   id::kMeanBox,       ControlKind::ReadOutBox, 176, 41,  93,  24,  "", {}, "平均数"},
            {"编辑框_计算总数", id::kCountBox,      ControlKind::ReadOutBox, 176, 10,  93,  24,  "", {}, "计算总数"},
            {"编辑框1",         id::kInputBox,      ControlKind::InputBox,   3,   6,   84,  170, "", {}, "待计算数据"},
            {"按钮_计算",       id::kComputeButton, ControlKind::PushButton, 183, 136, 88,  40,  "计 算"},
        },
        // clang-format on
    };
    return definition;
}

std::unique_ptr<MainWindow> MainWindow::Show(script::ScriptHost& host, window::Handler onCreated) {
    std::unique_ptr<MainWindow> self(new MainWindow());
    MainWindow* const me = self.get();
    std::vector<window::Binding> bindings = {
        {id::kMainWindow, window::Event::Created, std::move(onCreated)},
        {id::kInputBox, window::Event::TextChanged, [me] { OnInputChanged(*me->window_); }},
        {id::kComputeButton, window::Event::Clicked,
         [me, &host] { OnComputeClicked(*me->window_, host); }},
        {id::kClearButton, window::Event::Clicked, [me] { OnClearClicked(*me->window_); }},
        {id::kKeypadButton, window::Event::Clicked, [] { OnKeypadClicked(); }},
    };
    self->owned_ = window::BuildWindow(
        MainWindowDefinition(), std::move(bindings), [me](window::Window& built) {
            me->window_ = &built;
            // A paste longer than the calculation's argument can be is refused as the
            // compute button would refuse it; so is one the program has no memory for.
            built.LimitPastes(id::kInputBox, script::kEngineStringLengthLimit,
                              script::InputTooLargeMessage(),
                              codepage::GbkFromUtf8(messages::kPasteNeedsMoreMemory));
        });
    return self;
}

}  // namespace quorvel::ui
