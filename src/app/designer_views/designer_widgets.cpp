/*
 * Draws the designer's small controls with Dear ImGui, showing each model value afresh every frame
 * and turning a user's change into a closure that is handed to `defer`. Text goes through a fixed
 * stack buffer in `Edit`, which reports a change without storing it, so `Box` can defer the write
 * while `PlainBox` makes it at once. The closures refer to the model's boxes and choices by
 * reference but carry the new value by copy, so those objects must still exist when the closure
 * runs.
 */
#include "app/designer_views/designer_widgets.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace orvex::app::designer_views {
namespace {

// Bytes, including the closing null, so a box shows and gives back at most 255 bytes.
constexpr size_t kCapacity = 256;

// Keeps the first `maxChars` characters (not bytes) of what was typed.
int KeepChars(ImGuiInputTextCallbackData* data) {
    // `Edit` packs the limit into the pointer itself; it is a number and must not be dereferenced.
    const auto maxChars = static_cast<int>(reinterpret_cast<intptr_t>(data->UserData));
    int chars = 0;
    for (int i = 0; i < data->BufTextLen; ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "é" is C3 A9, and
        // A9 & C0 is 80, so it counts once.
        if ((static_cast<unsigned char>(data->Buf[i]) & 0xC0) == 0x80) continue;
        if (++chars > maxChars) {
            // With a limit of 3 and "12345", the fourth character is met at i = 3 and two bytes
            // go, leaving "123". Since i is then on a lead byte, the cut does not split a
            // character.
            data->DeleteChars(i, data->BufTextLen - i);
            break;
        }
    }
    return 0;
}

bool Edit(const char* label, const std::string& value, std::string& edited, float width,
          int maxChars) {
    std::array<char, kCapacity> buffer{};
    // The array starts zeroed and its last byte is not written here, so the text is closed by a
    // null even when the value is cut.
    std::copy_n(value.data(), std::min(value.size(), kCapacity - 1), buffer.data());
    ImGui::SetNextItemWidth(width);
    // The edit callback trims the text before ImGui hands it back in `buffer`.
    const bool changed = maxChars > 0
                             ? ImGui::InputText(label, buffer.data(), buffer.size(),
                                                ImGuiInputTextFlags_CallbackEdit, KeepChars,
                                                reinterpret_cast<void*>(intptr_t{maxChars}))
                             : ImGui::InputText(label, buffer.data(), buffer.size());
    if (!changed) return false;
    edited = buffer.data();
    return true;
}

}  // namespace

void Box(const Defer& defer, const char* label, designer::TextBox& box, float width, int maxChars) {
    std::string edited;
    if (Edit(label, box.Value(), edited, width, maxChars))
        defer([&box, edited] { box.Set(edited); });
}

void PlainBox(const char* label, std::string& text, float width, int maxChars) {
    std::string edited;
    if (Edit(label, text, edited, width, maxChars)) text = edited;
}

void Check(const Defer& defer, const char* label, designer::Choice& choice) {
    // A click on a greyed value (2) stores 0, and this control does not write 2 itself.
    bool ticked = choice.Value() != 0;
    if (ImGui::Checkbox(label, &ticked)) defer([&choice, ticked] { choice.Set(ticked ? 1 : 0); });
}

void List(const Defer& defer, const char* label, designer::Choice& choice,
          std::span<const std::string_view> items, float width) {
    const std::string shown = designer::EntryText(items, choice.Value());
    ImGui::SetNextItemWidth(width);
    if (!ImGui::BeginCombo(label, shown.c_str())) return;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string item(items[i]);
        const auto index = static_cast<int32_t>(i);
        if (ImGui::Selectable(item.c_str(), index == choice.Value()))
            defer([&choice, index] { choice.Set(index); });
    }
    ImGui::EndCombo();
}

void Options(const Defer& defer, const char* id, designer::Choice& choice,
             std::span<const std::string_view> captions) {
    // Keeps equal captions, such as two No/Yes groups in one panel, from sharing an ID.
    ImGui::PushID(id);
    for (size_t i = 0; i < captions.size(); ++i) {
        const std::string caption(captions[i]);
        const auto index = static_cast<int32_t>(i);
        if (i > 0) ImGui::SameLine();
        if (ImGui::RadioButton(caption.c_str(), choice.Value() == index))
            defer([&choice, index] { choice.Set(index); });
    }
    ImGui::PopID();
}

bool TabButton(const char* caption, bool highlighted) {
    if (highlighted) {
        ImGui::PushStyleColor(ImGuiCol_Button, kTabHighlight);
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));
    }
    const bool clicked = ImGui::Button(caption);
    if (highlighted) ImGui::PopStyleColor(2);
    return clicked;
}

void Command(const Defer& defer, const char* caption, std::function<void()> command, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    if (ImGui::Button(caption)) defer(std::move(command));
    ImGui::EndDisabled();
}

void Frame(const char* caption) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.6f, 0.8f, 1.0f, 1.0f), "%s", caption);
    ImGui::Separator();
}

const std::array<std::string_view, designer::kScorpSwitchEntries>& ScorpSwitchItems() {
    static const std::array<std::string, designer::kScorpSwitchEntries> captions = [] {
        std::array<std::string, designer::kScorpSwitchEntries> c;
        for (int32_t i = 0; i < designer::kScorpSwitchEntries; ++i)
            c[static_cast<size_t>(i)] = designer::ScorpSwitchCaption(i);
        return c;
    }();
    // These views point into `captions`, so that array must be built first and, like this one,
    // live as long as the program.
    static const std::array<std::string_view, designer::kScorpSwitchEntries> items = [] {
        std::array<std::string_view, designer::kScorpSwitchEntries> v;
        for (size_t i = 0; i < v.size(); ++i) v[i] = captions[i];
        return v;
    }();
    return items;
}

}  // namespace orvex::app::designer_views
