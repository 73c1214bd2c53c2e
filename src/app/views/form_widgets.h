#pragma once
// Small drawing pieces the board windows' views share: frames, shown
// values, text and tick boxes bound to a model's controls, LEDs and
// drop-down lists. A bound control's change runs its handling as soon as
// the view sets it.

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/common/control.h"

namespace orvex::app::views {

// Each window opens at a place of its own and hides what is under it: seen
// through one another, two windows' boxes and the panel's display read as
// one muddle.
inline void Place(ImVec2 pos, ImVec2 size) {
    ImGui::SetNextWindowPos(pos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(1.0f);
}

inline void Frame(const char* caption) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.6f, 0.8f, 1.0f, 1.0f), "%s", caption);
    ImGui::Separator();
}

// A value shown beside its label; a label's "##" part only tells boxes
// apart and is not shown.
inline void ShownBox(const char* label, const std::string& text) {
    const char* hidden = std::strstr(label, "##");
    if (hidden != label) {
        ImGui::TextUnformatted(label, hidden);
        ImGui::SameLine();
    }
    ImGui::TextDisabled("%s", text.c_str());
}

// A text box bound to a control: an edit sets the control, which runs its
// handling.
inline void TextBox(const char* label, core::Control<std::string>& box, float width = 80) {
    char buffer[64];
    const std::string& value = box.Value();
    const size_t n = std::min(value.size(), sizeof buffer - 1);
    value.copy(buffer, n);
    buffer[n] = '\0';
    ImGui::SetNextItemWidth(width);
    if (ImGui::InputText(label, buffer, sizeof buffer)) box.Set(buffer);
}

inline void CheckBox(const char* label, core::Control<int32_t>& box) {
    bool ticked = box.Value() != 0;
    if (ImGui::Checkbox(label, &ticked)) box.Set(ticked ? 1 : 0);
}

// A lit LED is drawn filled, a dark one hollow.
inline void Led(bool lit) {
    const float line = ImGui::GetTextLineHeight();
    const float radius = line * 0.35f;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 centre(at.x + radius + 1.0f, at.y + line * 0.5f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (lit)
        draw->AddCircleFilled(centre, radius, IM_COL32(255, 50, 50, 255));
    else
        draw->AddCircle(centre, radius, IM_COL32(150, 60, 60, 255), 0, 1.5f);
    ImGui::Dummy(ImVec2(2.0f * radius + 2.0f, line));
}

// A drop-down list of captions; an entry outside them shows `none`.
inline void List(const char* label, core::Control<int32_t>& list, const char* const* entries,
                 int32_t count, const char* none, float width = 120) {
    const int32_t e = list.Value();
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo(label, e >= 0 && e < count ? entries[e] : none)) {
        for (int32_t i = 0; i < count; ++i) {
            if (ImGui::Selectable(entries[i], i == e)) list.Set(i);
        }
        ImGui::EndCombo();
    }
}

// A register box: shown while locked, editable while unlocked.
inline void RegisterBox(const char* label, std::string& text, bool editable, float width = 60) {
    if (!editable) return ShownBox(label, text);
    char buffer[16];
    const size_t n = std::min(text.size(), sizeof buffer - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    ImGui::SetNextItemWidth(width);
    if (ImGui::InputText(label, buffer, sizeof buffer)) text = buffer;
}

}  // namespace orvex::app::views
