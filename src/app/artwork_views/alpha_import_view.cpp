// "Alpha Display Import Select": which alphanumeric display picture the
// Disp tab's import replaces.

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"

namespace orvex::app::artwork_views {

// Import and the window's closing are separate here: Import starts the file dialog and leaves
// `open` alone.
void ArtworkViews::DrawAlphaImport() {
    artwork::AlphaDisplayImportModel& m = alphaImport_;
    bool open = true;
    if (ImGui::Begin("Alpha Display Import Select###AlphaDisplayImport", &open,
                     ImGuiWindowFlags_AlwaysAutoResize)) {
        for (int32_t k = 0; k < artwork::kAlphaImportOptions; ++k) {
            // RadioButton needs a null-terminated string, which the copy's c_str() supplies.
            const std::string caption(artwork::kAlphaImportCaptions[size_t(k)]);
            if (ImGui::RadioButton(caption.c_str(), m.ImportSelect == k)) m.ImportSelect = k;
        }
        if (ImGui::Button("Import"))
            defer_([this] {
                // Read when the deferred work runs, not at the click; without a callback the
                // display number is 0.
                const int32_t display = alphaDisplayNumber ? alphaDisplayNumber() : 0;
                alphaImport_.LoadAlphaDialog(Context(), display, this);
            });
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) open = false;
    }
    ImGui::End();
    // The title bar's cross and Cancel both end here through `open`.
    if (!open) m.Hide();
}

}  // namespace orvex::app::artwork_views
