// "Save Layout in MAME Format": the folder and name of the export, and "Save".

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"
#include "emulator/emulator.h"

namespace orvex::app::artwork_views {

namespace {
void TextBox(const char* label, std::string& text) {
    char buffer[512] = {};
    text.copy(buffer, sizeof buffer - 1);
    ImGui::SetNextItemWidth(320.0f);
    if (ImGui::InputText(label, buffer, sizeof buffer)) text = buffer;
}
}  // namespace

void ArtworkViews::DrawMame() {
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(480.0f, 170.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Save Layout in MAME Format###MameLayoutFrm", &open)) {
        ImGui::TextUnformatted("Options");
        TextBox("Save Location", mame_.FolderTxt);
        TextBox("Save Name", mame_.NameTxt);
        if (ImGui::Button("Save"))
            defer_([this] {
                if (mame_.SaveCmd_Click(Context(), emu_.Layout, emu_.LayoutFileName))
                    mameShown_ = false;
            });
        ImGui::TextUnformatted(mame_.OutBox.c_str());
    }
    ImGui::End();
    if (!open) mameShown_ = false;
}

}  // namespace orvex::app::artwork_views
