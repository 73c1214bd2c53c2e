// "Save Layout in MAME Format": the folder and name of the export, and "Save".

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"
#include "app/artwork_views/string_box.h"
#include "emulator/emulator.h"

namespace orvex::app::artwork_views {

namespace {
constexpr float kBoxWidth = 320.0f;
}  // namespace

// The text boxes edit the model's folder and name in place, so Save uses what was typed without a
// separate step.
void ArtworkViews::DrawMame() {
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(480.0f, 170.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Save Layout in MAME Format###MameLayoutFrm", &open)) {
        ImGui::TextUnformatted("Options");
        StringBox("Save Location", mame_.FolderTxt, kBoxWidth);
        StringBox("Save Name", mame_.NameTxt, kBoxWidth);
        if (ImGui::Button("Save"))
            defer_([this] {
                // The window closes only if the save returns true; otherwise it stays open, with
                // the model's OutBox text still in view.
                if (mame_.SaveCmd_Click(Context(), emu_.Layout, emu_.LayoutFileName))
                    mameShown_ = false;
            });
        ImGui::TextUnformatted(mame_.OutBox.c_str());
    }
    ImGui::End();
    // Closing by the cross only hides the window; Show loads the model again.
    if (!open) mameShown_ = false;
}

}  // namespace orvex::app::artwork_views
