// "Select Background": which Back On picture a lamp's export comes from.

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"

namespace orvex::app::artwork_views {

// Draws a four-way choice that writes the picked index, 0 to 3 for Back1 to Back4, straight into
// the dialogs model, and queues the OK handler through defer_.
void ArtworkViews::DrawSelectBack() {
    artwork::ArtworkDialogs& m = dialogs_;
    const std::string title = m.SelectBackCaption + "###SelectBackForm";
    // The null open flag leaves out the close button.
    if (ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("Select Background");
        for (int32_t k = 0; k < 4; ++k) {
            const std::string caption = "Back" + std::to_string(k + 1);
            if (ImGui::RadioButton(caption.c_str(), m.BackSelectOpt == k)) m.BackSelectOpt = k;
        }
        if (ImGui::Button("OK")) defer_([this] { dialogs_.OKCmd_Click(Context()); });
    }
    ImGui::End();
}

}  // namespace orvex::app::artwork_views
