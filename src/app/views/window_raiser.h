#pragma once
// Brings the windows a menu item or command asked for to the front. A window
// that opens comes in front by itself, but one already open behind others
// stays there unless raised; several asked together (a board's hardware
// window, its debugger and the viewer) are raised in the order asked, so the
// last one asked ends on top. Each window's ImGui name carries its window
// name after "###".

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvex::app::views {

class WindowRaiser {
  public:
    void Ask(std::string_view window) {
        if (!window.empty()) asked_.push_back("###" + std::string(window));
    }
    // After the frame's windows are drawn: each asked window drawn this frame
    // comes forward. A modal question keeps its place on top, so the asks
    // wait for it to close.
    void AfterWindowsDrawn() {
        if (asked_.empty() || ImGui::GetTopMostPopupModal() != nullptr) return;
        for (const std::string& name : asked_) {
            ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
            if (window != nullptr && window->Active) ImGui::FocusWindow(window);
        }
        asked_.clear();
    }

  private:
    std::vector<std::string> asked_;
};

}  // namespace orvex::app::views
