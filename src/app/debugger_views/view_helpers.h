#pragma once
// Small drawing helpers the debugger views share. Every change goes back as
// a command, so the model's handler runs outside the frame.

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/views/form_widgets.h"
#include "core/common/control.h"
#include "debugger/windows/window_places.h"

namespace orvex::app::debugger_views {

inline constexpr size_t kBoxCapacity = 64;

using views::Place;

using LaterFn = std::function<void(std::function<void()>)>;

// A text box bound to a control that the command `find` locates again when
// it runs (the window may have been unloaded by then).
template <class Find>
void Box(const char* id, const core::Control<std::string>& control, float width, Find find,
         const LaterFn& later, bool enabled = true) {
    std::array<char, kBoxCapacity> buffer{};
    const std::string& value = control.Value();
    std::copy_n(value.data(), std::min(value.size(), kBoxCapacity - 1), buffer.data());
    ImGui::SetNextItemWidth(width);
    if (!enabled) ImGui::BeginDisabled();
    if (ImGui::InputText(id, buffer.data(), buffer.size())) {
        std::string edited = buffer.data();
        later([find, edited] {
            if (core::Control<std::string>* c = find()) c->Set(edited);
        });
    }
    if (!enabled) ImGui::EndDisabled();
}

template <class Find>
void Check(const char* label, const core::Control<int32_t>& control, Find find,
           const LaterFn& later) {
    bool ticked = control.Value() != 0;
    if (ImGui::Checkbox(label, &ticked)) {
        const int32_t value = ticked ? 1 : 0;
        later([find, value] {
            if (core::Control<int32_t>* c = find()) c->Set(value);
        });
    }
}

// The window's first place, from the screen's size below the menu bar and
// the panel's lines kept free under it.
inline void PlaceDebugWindow(debugger::DebugWindow window) {
    const ImGuiIO& io = ImGui::GetIO();
    const float top = std::max(ImGui::GetFrameHeight(), ImGui::GetMainViewport()->WorkPos.y);
    const debugger::WindowPlace p =
        debugger::DebugWindowPlace(window, io.DisplaySize.x, io.DisplaySize.y, top);
    Place(ImVec2(p.x, p.y), ImVec2(p.w, p.h));
}

inline void Heading(const char* caption) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.6f, 0.8f, 1.0f, 1.0f), "%s", caption);
    ImGui::Separator();
}

// The panes' texts hold tabs and CR LF; ImGui draws neither, so tabs become
// blanks to the next multiple of eight.
inline std::string ExpandTabs(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    size_t column = 0;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            out.push_back(c);
            column = 0;
        } else if (c == '\t') {
            const size_t spaces = 8 - column % 8;
            out.append(spaces, ' ');
            column += spaces;
        } else {
            out.push_back(c);
            ++column;
        }
    }
    return out;
}

// A read-only pane of text, scrolled by its own bar.
inline void Pane(const char* id, const std::string& text, ImVec2 size) {
    ImGui::BeginChild(id, size, true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(ExpandTabs(text).c_str());
    ImGui::EndChild();
}

}  // namespace orvex::app::debugger_views
