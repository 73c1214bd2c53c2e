#pragma once
// Small drawing pieces the board windows' views share: frames, shown
// values, text and tick boxes bound to a model's controls, LEDs and
// drop-down lists. A bound control's change runs its handling as soon as
// the view sets it.

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

#include "app/views/window_fit.h"
#include "core/common/control.h"

namespace orvex::app::views {

// Each window opens at a place of its own and hides what is under it: seen
// through one another, two windows' boxes and the panel's display read as
// one muddle. Moved down below rows kept free, it keeps its bottom edge.
inline void Place(ImVec2 pos, ImVec2 size) {
    const ImVec2 free = BelowKeptRows(pos);
    size.y = std::max(100.0f, size.y - (free.y - pos.y));
    ImGui::SetNextWindowPos(free, ImGuiCond_FirstUseEver);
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

// An edit box over a text of at most `maxChars` characters; true with the
// new text in `edited` when the user changed it. The label's shown part
// stands on the box's left: on its right, in a row of boxes, it would read
// as the next box's name.
inline bool EditText(const char* label, const std::string& value, std::string& edited, float width,
                     size_t maxChars = 63, ImGuiInputTextFlags flags = 0) {
    std::string id(label);
    const char* hidden = std::strstr(label, "##");
    if (hidden != label) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label, hidden);
        ImGui::SameLine();
        id.insert(0, "##");
    }
    std::array<char, 64> buffer{};
    maxChars = std::min(maxChars, buffer.size() - 1);
    value.copy(buffer.data(), std::min(value.size(), maxChars));
    ImGui::SetNextItemWidth(width);
    if (!ImGui::InputText(id.c_str(), buffer.data(), maxChars + 1, flags)) return false;
    edited = buffer.data();
    return true;
}

// A text box bound to a control: an edit sets the control, which runs its
// handling.
inline void TextBox(const char* label, core::Control<std::string>& box, float width = 80) {
    std::string edited;
    if (EditText(label, box.Value(), edited, width)) box.Set(edited);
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

// A drop-down list of captions showing entry `index`, or `none` outside
// them; true with the entry picked in `chosen`.
template <class Entries>
bool Choice(const char* label, int32_t index, const Entries& entries, const char* none, float width,
            int32_t& chosen) {
    const auto count = static_cast<int32_t>(std::size(entries));
    const std::string shown =
        index >= 0 && index < count ? std::string(entries[static_cast<size_t>(index)]) : none;
    bool picked = false;
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo(label, shown.c_str())) {
        for (int32_t i = 0; i < count; ++i) {
            const std::string caption(entries[static_cast<size_t>(i)]);
            if (ImGui::Selectable(caption.c_str(), i == index)) {
                chosen = i;
                picked = true;
            }
        }
        ImGui::EndCombo();
    }
    return picked;
}

// A drop-down list bound to a control; an entry outside the captions shows
// `none`.
inline void List(const char* label, core::Control<int32_t>& list, const char* const* entries,
                 int32_t count, const char* none, float width = 120) {
    int32_t chosen = 0;
    if (Choice(label, list.Value(), std::span(entries, static_cast<size_t>(count)), none, width,
               chosen))
        list.Set(chosen);
}

// A bank of eight DIP boxes, first to first + 7, under their numbers 1-8.
// `on(i)` tells whether box i is ticked, `click(i, on)` takes a click and
// `hovered(i)` runs while the pointer rests on it.
template <class On, class Click, class Hovered>
void DipBank(size_t first, On on, Click click, Hovered hovered) {
    constexpr float kStep = 32.0f;
    ImGui::BeginGroup();
    const float left = ImGui::GetCursorPosX();
    for (int n = 0; n < 8; ++n) {
        if (n) ImGui::SameLine(left + 4.0f + kStep * static_cast<float>(n));
        ImGui::Text(n ? "%d" : " %d", n + 1);
    }
    for (size_t i = first; i < first + 8; ++i) {
        if (i != first) ImGui::SameLine(left + kStep * static_cast<float>(i - first));
        ImGui::PushID(static_cast<int>(i));
        bool ticked = on(i);
        if (ImGui::Checkbox("##dip", &ticked)) click(i, ticked);
        if (ImGui::IsItemHovered()) hovered(i);
        ImGui::PopID();
    }
    ImGui::EndGroup();
}
template <class On, class Click>
void DipBank(size_t first, On on, Click click) {
    DipBank(first, on, click, [](size_t) {});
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
