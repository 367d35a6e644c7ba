// The calculator's main window: its control table, its event bindings, and the handlers
// behind them.
#pragma once

#include <memory>

#include "core/script/script_host.h"
#include "desktop/platform/window/window.h"
#include "desktop/ui/control_ids.h"

namespace quorvel::ui {

// The window and its thirteen controls, in definition order.
const window::WindowDefinition& MainWindowDefinition();

// The main window, built and bound to its handlers. The handlers use `host` for every
// computation; `onCreated` runs once all controls exist, before the window is shown.
class MainWindow {
public:
    static std::unique_ptr<MainWindow> Show(script::ScriptHost& host, window::Handler onCreated);

    // Null when the window could not be built.
    window::Window* window() const { return owned_.get(); }

private:
    MainWindow() = default;

    std::unique_ptr<window::Window> owned_;
    // The same window, known to the handlers from the moment all controls exist.
    window::Window* window_ = nullptr;
};

}  // namespace quorvel::ui
