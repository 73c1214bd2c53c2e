/*
 * Draws a sound chip's debug window as an Enable box above a table with one column for each of the
 * model's frames. It reads the model directly while drawing, but hands a click on Enable to the
 * caller's queue. Closing the window only hides it.
 */
#include "app/sound_views/chip_debug_view.h"

#include <imgui.h>

#include <string>

namespace orvex::app::views {

void ChipDebugView::Draw(sound::ChipDebugWindow& window,
                         const std::function<void(std::function<void()>)>& defer) {
    if (!shown_) return;
    ImGui::SetNextWindowSize(ImVec2(560, 520), ImGuiCond_FirstUseEver);
    bool open = true;
    // ImGui identifies the window by the part from ### on, so a changed caption keeps its place
    // and size.
    const std::string title = std::string(window.Caption()) + "###" + std::string(window.Name());
    if (ImGui::Begin(title.c_str(), &open)) {
        bool ticked = window.EnableFormChk();
        if (ImGui::Checkbox("Enable", &ticked))
            defer([&window, ticked] { window.EnableFormChk_Click(ticked); });
        // The frames side by side, each a column of read-only boxes.
        const int columns = static_cast<int>(window.Frames.size());
        // ImGui tables need at least one column, so a model without frames draws none.
        if (columns > 0 && ImGui::BeginTable("frames", columns,
                                             ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY |
                                                 ImGuiTableFlags_BordersInnerV)) {
            for (const sound::DebugFrame& frame : window.Frames)
                ImGui::TableSetupColumn(frame.caption.c_str(), ImGuiTableColumnFlags_WidthFixed,
                                        180.0f);
            ImGui::TableHeadersRow();
            ImGui::TableNextRow();
            for (const sound::DebugFrame& frame : window.Frames) {
                ImGui::TableNextColumn();
                for (const sound::DebugBox& box : frame.boxes)
                    ImGui::Text("%-16s %s", box.caption.c_str(), box.text.c_str());
            }
            ImGui::EndTable();
        }
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
    if (!open) shown_ = false;
}

}  // namespace orvex::app::views
