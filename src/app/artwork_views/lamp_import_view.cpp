// "Lamp Import Options": how the lamp pictures' transparent colour is found,
// and the progress of the import that "Ok" runs.

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"

namespace orvex::app::artwork_views {

void ArtworkViews::DrawLampImport() {
    artwork::LampImporter& m = importer_;
    ImGui::SetNextWindowSize(ImVec2(320.0f, 260.0f), ImGuiCond_FirstUseEver);
    // The null pointer leaves out the closing cross, so the window stays until the importer no
    // longer reports itself shown.
    if (ImGui::Begin("Lamp Import Options###ImportOptionsFrm", nullptr,
                     ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextUnformatted("Transparency");
        if (ImGui::RadioButton("Use Bottom Left Pixel", m.TransparencyOpt() == 0))
            m.SetTransparencyOpt(0);
        if (ImGui::RadioButton("Use RGB Colour", m.TransparencyOpt() == 1)) m.SetTransparencyOpt(1);
        // The model decides whether the colour boxes can be edited. BeginDisabled must be matched
        // by EndDisabled even when it disables nothing.
        ImGui::BeginDisabled(!m.ColourBoxesEnabled());
        static constexpr const char* kLabels[3] = {"R", "G", "B"};
        for (int32_t box = 0; box < 3; ++box) {
            if (box > 0) ImGui::SameLine();
            // copy() writes no terminator, so the zeroed buffer and the size less one provide it.
            // A colour text longer than 15 characters is cut.
            char buffer[16] = {};
            m.ColourText(box).copy(buffer, sizeof buffer - 1);
            ImGui::SetNextItemWidth(40.0f);
            if (ImGui::InputText(kLabels[box], buffer, sizeof buffer)) m.SetColourText(box, buffer);
        }
        ImGui::EndDisabled();
        ImGui::TextUnformatted("Progress");
        ImGui::TextUnformatted(m.Progress().c_str());
        if (ImGui::Button("Ok"))
            defer_([this] { importer_.Ok(Context(), places_.paths.Import(), this); });
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) defer_([this] { importer_.Cancel(); });
    }
    ImGui::End();
}

}  // namespace orvex::app::artwork_views
