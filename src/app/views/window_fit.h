#pragma once
// Where the tool windows open and stay: in the space below the menu bar and
// below the lines the panel draws at its top (the speed line, the message
// line, a chat box along the top edge), which ImGui's work area leaves free
// while they are shown.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace orvex::app::views {

// A window's first place, its top moved below the rows kept free when they
// reach it. Left where it is while they do not, so the places the windows
// are given stay put.
inline ImVec2 BelowKeptRows(ImVec2 pos) {
    pos.y = std::max(pos.y, ImGui::GetMainViewport()->WorkPos.y);
    return pos;
}

// Sizes a tool window to its contents when it appears, never past the free
// space: what does not fit scrolls, and the window can be resized from there.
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
    pos = BelowKeptRows(pos);
    ImGui::SetNextWindowPos(pos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(
        ImVec2(160.0f, 100.0f), ImVec2(viewport->WorkSize.x, std::max(100.0f, bottom - pos.y)));
    ImGui::SetNextWindowBgAlpha(1.0f);
    return ImGuiWindowFlags_AlwaysAutoResize;
}

// Keeps the tool windows inside the free space when the main window changes
// size. ImGui keeps only a corner of a window on screen, so a window the new
// size leaves past an edge, or that a passing small size pushed up over the
// menu bar, would stay there: each moves back inside, and one larger than
// the space keeps its top left corner at the space's. Sizes stay as they
// are, since a passing small size must not shrink them for good. The panel's
// lines coming and going move nothing: a window the user put over them stays
// until the space changes size.
class ToolWindowKeeper {
  public:
    // Called after a frame begins and before any window is drawn, so the
    // frame draws them in place.
    void AfterNewFrame() {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        const ImVec2 size = viewport->Size;
        const ImVec2 workPos = viewport->WorkPos;
        const ImVec2 workEnd(workPos.x + viewport->WorkSize.x, workPos.y + viewport->WorkSize.y);
        const float kept = keptFrame_ == ImGui::GetFrameCount() - 1 ? keptRows_ : 0.0f;
        const float menuBottom = workPos.y - kept;
        if (size.x <= 0.0f || size.y <= 0.0f) return;
        // A frame after one that drew no menu bar (a message box's) tells
        // nothing of where the windows belong.
        if (menuBottom <= 0.0f) return;
        if (size.x == size_.x && size.y == size_.y && menuBottom == menuBottom_) return;
        size_ = size;
        menuBottom_ = menuBottom;
        constexpr ImGuiWindowFlags kNotTool = ImGuiWindowFlags_ChildWindow |
                                              ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip |
                                              ImGuiWindowFlags_NoTitleBar;
        for (ImGuiWindow* window : GImGui->Windows) {
            if ((window->Flags & kNotTool) != 0) continue;
            const ImVec2 pos(
                std::max(workPos.x, std::min(window->Pos.x, workEnd.x - window->Size.x)),
                std::max(workPos.y, std::min(window->Pos.y, workEnd.y - window->Size.y)));
            if (pos.x != window->Pos.x || pos.y != window->Pos.y)
                ImGui::SetWindowPos(window, pos, ImGuiCond_Always);
        }
    }

    // Called once this frame's menu bar is drawn, with the window row the
    // panel's lines at its top end at (0 when none are shown): from the next
    // frame on the work area begins below them.
    void KeepRowsFree(float bottom) {
        auto* viewport = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport());
        keptRows_ = std::max(0.0f, bottom - viewport->Pos.y - viewport->BuildWorkOffsetMin.y);
        keptFrame_ = ImGui::GetFrameCount();
        viewport->BuildWorkOffsetMin.y += keptRows_;
    }

  private:
    ImVec2 size_{0.0f, 0.0f};
    float menuBottom_ = 0.0f;
    float keptRows_ = 0.0f;
    int keptFrame_ = -1;
};

}  // namespace orvex::app::views
