/*
 * Draws the shell's status log while the log says it is shown, keeps the newest output in view,
 * and hides the log once the user closes the window.
 */
#include "app/views/status_log_view.h"

#include <imgui.h>

#include <string>

#include "core/shell/shell.h"

namespace orvex::app::views {

void StatusLogView::Draw(ViewContext& context) {
    shell::StatusLogWindow& log = context.shell.StatusLog;
    if (!log.Shown()) return;
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(560, 320), ImGuiCond_FirstUseEver);
    // ImGui identifies the window by the part from ### on, so a changed caption keeps its place
    // and size.
    const std::string title = log.Caption() + "###" + std::string(shell::StatusLogWindow::kWindow);
    if (ImGui::Begin(title.c_str(), &open)) {
        if (ImGui::Button("Clear")) context.defer([&log] { log.ClearCMD_Click(); });
        ImGui::SameLine();
        ImGui::TextUnformatted("Breakpoint Message Box:");
        ImGui::SameLine();
        ImGui::TextUnformatted(log.MessageBoxText().c_str());
        ImGui::BeginChild("OutPutList", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
        const auto& lines = log.Lines();
        // Rows scrolled out of view are not submitted, so a long log costs little per frame.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(lines.size()));
        while (clipper.Step())
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
                ImGui::TextUnformatted(lines[static_cast<size_t>(i)].c_str());
        // A new line scrolls the list to the end, as the list box showed it.
        if (lines.size() != linesSeen_) ImGui::SetScrollHereY(1.0f);
        linesSeen_ = lines.size();
        ImGui::EndChild();
    }
    // Begin needs its End even when it returned false.
    ImGui::End();
    if (!open) log.Hide();
}

}  // namespace orvex::app::views
