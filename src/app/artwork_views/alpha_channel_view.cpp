// "Bitmap Alpha Channel Editor": the picture and rule options, the offset
// box with "Adjust" and "Apply", and the two previews.

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"

namespace orvex::app::artwork_views {

// Draws the editor from the model in alpha_ and turns clicks into commands queued through defer_,
// so the pictures are not reworked while the window is being built. The offset text is the
// exception: it goes straight into the model. Once a queued command has run, both previews are
// reloaded if the model's version moved. Closing the window is queued in the same way.
void ArtworkViews::DrawAlphaChannel() {
    artwork::AlphaChannelModel& m = alpha_;
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(640.0f, 460.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Bitmap Alpha Channel Editor###AlphaChannel", &open)) {
        auto apply = [this](std::function<void(const artwork::ArtworkContext&)> command) {
            defer_([this, command] {
                // Comparing versions around the command skips reloading both previews when it
                // changed nothing. Context() is called when the command runs, not at the click.
                const uint32_t before = alpha_.Version();
                command(Context());
                if (alpha_.Version() != before) {
                    alphaPreview_.Set(alpha_.AlphaPic());
                    coloursPreview_.Set(alpha_.ColoursPic());
                }
            });
        };
        ImGui::BeginGroup();
        ImGui::TextUnformatted("Select an Image to edit");
        for (size_t i = 0; i < artwork::kAlphaImageCaptions.size(); ++i) {
            // ImGui hides the text from ## on but keeps it in the ID, so equal captions stay
            // distinct; the third image ends in ##img2.
            const std::string caption =
                std::string(artwork::kAlphaImageCaptions[i]) + "##img" + std::to_string(i);
            if (ImGui::RadioButton(caption.c_str(), m.SelectedAlphaImage == int32_t(i)))
                apply([this, i](const auto& ctx) { alpha_.ImageEditOpt_Click(ctx, int32_t(i)); });
        }
        ImGui::EndGroup();
        ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::TextUnformatted("Alpha Channel Controls");
        for (size_t i = 0; i < artwork::kAlphaRuleCaptions.size(); ++i) {
            const std::string caption =
                std::string(artwork::kAlphaRuleCaptions[i]) + "##rule" + std::to_string(i);
            if (ImGui::RadioButton(caption.c_str(), m.SelectedAlphaRule == int32_t(i)))
                apply([this, i](const auto& ctx) { alpha_.AlphaOpt_Click(ctx, int32_t(i)); });
        }
        char buffer[32] = {};
        // Copies at most 31 characters, so the zeroed last byte still ends the string.
        m.OpacityValTxt.copy(buffer, sizeof buffer - 1);
        ImGui::SetNextItemWidth(60.0f);
        if (ImGui::InputText("##offset", buffer, sizeof buffer)) m.OpacityValTxt = buffer;
        ImGui::SameLine();
        if (ImGui::Button("Adjust")) apply([this](const auto& ctx) { alpha_.Adjust_Click(ctx); });
        ImGui::SameLine();
        if (ImGui::Button("Apply")) apply([this](const auto& ctx) { alpha_.CmdApply_Click(ctx); });
        ImGui::EndGroup();
        ImGui::TextUnformatted("Image Alpha Channel");
        alphaPreview_.Draw(600.0f, 200.0f);
        ImGui::TextUnformatted("Image Colours");
        coloursPreview_.Draw(600.0f, 200.0f);
    }
    // ImGui needs End even when Begin returned false, as for a collapsed window.
    ImGui::End();
    if (!open) defer_([this] { Hide("AlphaChannel"); });
}

}  // namespace orvex::app::artwork_views
