#pragma once
// Sizes a tool window to its contents when it appears, never past the space
// below the menu bar: what does not fit scrolls, and the window can be
// resized from there.

#include <imgui.h>

#include <algorithm>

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

// A window whose contents change little opens at its own place sized to
// them, and keeps to them as parts show or hide, so that it covers no more
// of the windows beside it than it must; what does not fit above the
// window's bottom edge scrolls. Gives the flags for its Begin.
inline ImGuiWindowFlags PlaceFittedToContents(ImVec2 pos) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float bottom = viewport->WorkPos.y + viewport->WorkSize.y;
    ImGui::SetNextWindowPos(pos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(
        ImVec2(160.0f, 100.0f), ImVec2(viewport->WorkSize.x, std::max(100.0f, bottom - pos.y)));
    ImGui::SetNextWindowBgAlpha(1.0f);
    return ImGuiWindowFlags_AlwaysAutoResize;
}

}  // namespace orvex::app::views
