#pragma once
// Where a board's hardware window first opens: at the top of the left-hand
// side, beside the debugger and above the Peripherals Viewer that the same
// debug menu item opens, sized so that none of the three hides another.

#include <imgui.h>

#include <algorithm>

#include "app/views/form_widgets.h"
#include "debugger/windows/window_places.h"

namespace orvex::app::views {

// `second`: the second processor's hardware window, set down from the
// board's so that with both open each shows its caption.
inline void PlaceHardwareWindow(bool second = false) {
    const ImGuiIO& io = ImGui::GetIO();
    const float top = std::max(ImGui::GetFrameHeight(), ImGui::GetMainViewport()->WorkPos.y);
    const debugger::WindowPlace p = debugger::DebugWindowPlace(
        second ? debugger::DebugWindow::SecondHardware : debugger::DebugWindow::Hardware,
        io.DisplaySize.x, io.DisplaySize.y, top);
    Place(ImVec2(p.x, p.y), ImVec2(p.w, p.h));
}

}  // namespace orvex::app::views
