#pragma once
// Sizes a tool window to its contents when it appears, never past the space
// below the menu bar: what does not fit scrolls, and the window can be
// resized from there.

#include <imgui.h>

namespace orvex::app::views {

inline void FitNextWindowToContents() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    constexpr float kMargin = 8.0f;
    const ImVec2 room(viewport->WorkSize.x - 2 * kMargin, viewport->WorkSize.y - 2 * kMargin);
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + kMargin, viewport->WorkPos.y + kMargin),
                            ImGuiCond_Appearing);
    // A zero size fits the contents on the first frame.
    ImGui::SetNextWindowSize(ImVec2(0.0f, 0.0f), ImGuiCond_Appearing);
    ImGui::SetNextWindowSizeConstraints(ImVec2(160.0f, 100.0f), room);
}

}  // namespace orvex::app::views
