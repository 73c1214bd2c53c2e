/*
 * Draws the volume window's three columns: machine sound, extra sounds and effects. Sliders, tick
 * boxes and the delay text are filled from the form's controls on each frame, and changes go back
 * as queued Set commands, so the form must outlive the queue. The delay box alone keeps a buffer
 * and an editing flag between frames.
 */
#include "app/sound_views/volume_view.h"

#include <imgui.h>

#include <cstring>
#include <string>

namespace orvex::app::views {

namespace {

// A vertical scroll bar of positions 0 (top, "Max") to 20 (bottom, "Min").
void VolumeScroll(const char* id, core::Control<int32_t>& scroll,
                  const std::function<void(std::function<void()>)>& defer) {
    ImGui::BeginGroup();
    ImGui::TextUnformatted("Max");
    // The slider runs bottom to top; the scroll position runs top to bottom.
    int level = sound::VolumeForm::kPositions - scroll.Value();
    if (ImGui::VSliderInt(id, ImVec2(28, 140), &level, 0, sound::VolumeForm::kPositions, "")) {
        // Undoes the reversal above: with 20 positions, scroll position 5 shows as level 15, and
        // dragging to level 18 stores position 2.
        const int32_t position = sound::VolumeForm::kPositions - level;
        defer([&scroll, position] { scroll.Set(position); });
    }
    ImGui::TextUnformatted("Min");
    ImGui::EndGroup();
}

void Tick(const char* label, core::Control<int32_t>& box,
          const std::function<void(std::function<void()>)>& defer) {
    bool ticked = box.Value() != 0;
    if (ImGui::Checkbox(label, &ticked)) defer([&box, ticked] { box.Set(ticked ? 1 : 0); });
}

}  // namespace

void VolumeView::Draw(sound::VolumeForm& form,
                      const std::function<void(std::function<void()>)>& defer) {
    if (!shown_) return;
    ImGui::SetNextWindowSize(ImVec2(330, 290), ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Volume Control", &open)) {
        if (ImGui::BeginTable("frames", 3)) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted("Machine Sound");
            VolumeScroll("##machine", form.MachineVolumeScroll, defer);
            // The part after ## is not displayed, but gives the two Mute boxes separate ImGui
            // identities.
            Tick("Mute##machine", form.MuteMachineChk, defer);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted("Extra Sounds");
            VolumeScroll("##extra", form.ExtraSoundsScroll, defer);
            Tick("Mute##extra", form.MuteExtraChk, defer);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted("Effects");
            Tick("Stereo Sound", form.StereoChk, defer);
            // While the box is active its buffer is left alone, as the form's value may still be
            // waiting for a queued Set.
            if (!editing_) {
                std::strncpy(delay_.data(), form.StereoDelayVal.Value().c_str(), delay_.size() - 1);
                delay_.back() = '\0';
            }
            ImGui::BeginDisabled(!form.StereoDelayEnabled);
            ImGui::SetNextItemWidth(70);
            // Every edit is a change of the text, as the box's Change event was.
            if (ImGui::InputText("Delay", delay_.data(), delay_.size())) {
                std::string text = delay_.data();
                defer([&form, text] { form.StereoDelayVal.Set(text); });
            }
            // Must follow the InputText directly, because it asks about the last item drawn.
            editing_ = ImGui::IsItemActive();
            ImGui::EndDisabled();
            ImGui::EndTable();
        }
    }
    ImGui::End();
    if (!open) shown_ = false;
}

}  // namespace orvex::app::views
