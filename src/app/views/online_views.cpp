#include "app/views/online_views.h"

#include <imgui.h>

#include <cmath>
#include <cstring>

#include "app/views/window_fit.h"

namespace orvex::app::views {

void ChatView::Draw(ViewContext& context, bool& open) {
    online::ChatWindow& m = model_;
    // It opens in the one place where no front-end screen has a control:
    // below the start, exit and mini-game buttons (y from 1723 of the
    // screens' 2047), between the lists' paging buttons (x up to 1000) and
    // the corner badge (x from 1697), on the panel under the menu bar.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float bar = ImGui::GetFrameHeight();
    const float left = std::ceil(display.x * 1000.0f / 2047.0f);
    const float right = std::floor(display.x * 1697.0f / 2047.0f);
    const float top = std::ceil(bar + (display.y - bar) * 1723.0f / 2047.0f);
    ImGui::SetNextWindowPos(ImVec2(left, top), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(right - left, display.y - top), ImGuiCond_FirstUseEver);
    // Always on top: over the program's other windows.
    if (m.MenuAlwaysTop) ImGui::SetNextWindowFocus();
    if (!ImGui::Begin(online::ChatWindow::kCaption, &open, ImGuiWindowFlags_MenuBar)) {
        ImGui::End();
        return;
    }
    if (ImGui::BeginMenuBar()) {
        if (ImGui::BeginMenu("Options")) {
            if (ImGui::MenuItem("Always On Top", nullptr, m.MenuAlwaysTop))
                context.defer([&m] { m.MenuAlwaysTop_Click(); });
            ImGui::EndMenu();
        }
        ImGui::EndMenuBar();
    }
    const float inputRow = ImGui::GetFrameHeightWithSpacing() + 4;
    ImGui::BeginChild("TxtChat", ImVec2(0, -inputRow), true);
    const auto& lines = m.TxtChat();
    for (const std::string& line : lines) ImGui::TextWrapped("%s", line.c_str());
    // A new line scrolls the log to its end.
    if (lines.size() != shownLines_) {
        ImGui::SetScrollHereY(1.0f);
        shownLines_ = lines.size();
    }
    ImGui::EndChild();
    ImGui::BeginDisabled(!m.InputEnabled());
    ImGui::PushItemWidth(-70);
    const bool enter = ImGui::InputText("##txtSend", input_.data(), input_.size(),
                                        ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopItemWidth();
    if (ImGui::IsItemEdited()) m.txtSend = input_.data();
    if (enter) {
        m.txtSend = input_.data();
        context.defer([&m] { m.TxtSend_KeyDown(13); });
        input_.fill(0);
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::SameLine();
    if (ImGui::Button("Send", ImVec2(60, 0))) {
        m.txtSend = input_.data();
        context.defer([&m] { m.SendCMD_Click(); });
        input_.fill(0);
    }
    ImGui::EndDisabled();
    ImGui::End();
}

void DrawDownloadForm(online::DownloadFormModel& form) {
    if (!form.Visible) return;
    ImGui::SetNextWindowSize(ImVec2(380, 200), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(BelowKeptRows(ImVec2(300, 120)), ImGuiCond_FirstUseEver);
    // Closing the window hides it; the download goes on.
    if (!ImGui::Begin(online::DownloadFormModel::kCaption, &form.Visible)) {
        ImGui::End();
        return;
    }
    static constexpr std::array<const char*, 4> kNames{"Auto Update", "Emulator", "Components",
                                                       "Sounds"};
    for (size_t i = 0; i < kNames.size(); ++i) {
        ImGui::TextUnformatted(kNames[i]);
        ImGui::SameLine(120);
        ImGui::TextUnformatted(form.StatusLabels[i].c_str());
    }
    ImGui::Separator();
    ImGui::TextWrapped("%s", form.ProgressLabel.c_str());
    ImGui::ProgressBar(
        static_cast<float>(form.DownloadBarWidth) / static_cast<float>(online::kDownloadBarWidth),
        ImVec2(-1, 0), "");
    ImGui::End();
}

}  // namespace orvex::app::views
