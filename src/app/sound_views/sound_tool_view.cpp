/*
 * Draws the sound tool from its model: a menu, the ROM map, the sample grid, an optional hex
 * viewer and the messages. Drawing reads the model in place, while each change or click is queued
 * through defer and shows once the command has run. Those commands hold references to the tool or
 * its controls, which must still exist by then. Only the two hex text boxes keep state of their
 * own between frames.
 */
#include "app/sound_views/sound_tool_view.h"

#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/views/view_context.h"

namespace orvex::app::views {

namespace {

using Defer = std::function<void(std::function<void()>)>;

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. The result is always
// opaque.
ImU32 Colour(uint32_t rgb) {
    return IM_COL32(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, 255);
}

void TextBox(const char* label, std::array<char, 16>& buffer, bool& editing,
             core::Control<std::string>& control, const Defer& defer) {
    // The control is copied in only while the box is inactive. During typing its value lags behind
    // the queued Set, and copying it would undo the latest keystrokes.
    if (!editing) {
        // Takes at most 15 characters. strncpy writes no terminator when the text fills that
        // space, so the last byte is set by hand.
        std::strncpy(buffer.data(), control.Value().c_str(), buffer.size() - 1);
        buffer.back() = '\0';
    }
    ImGui::SetNextItemWidth(80);
    if (ImGui::InputText(label, buffer.data(), buffer.size())) {
        // The command needs its own copy, because the buffer can change before it runs.
        std::string text = buffer.data();
        defer([&control, text] { control.Set(text); });
    }
    // Refers to the item drawn last, so it must directly follow the InputText. The next frame uses
    // the answer.
    editing = ImGui::IsItemActive();
}

}  // namespace

void SoundToolView::Draw(sound::SoundTool& tool, const Defer& defer) {
    if (!shown_) return;
    // Applied on every frame, so the window follows the model's height and a resize by hand does
    // not last.
    ImGui::SetNextWindowSize(ImVec2(Pixels(10500), Pixels(tool.Height)), ImGuiCond_Always);
    bool open = true;
    const std::string title = tool.Caption + "###MainSoundForm";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_MenuBar)) {
        if (ImGui::BeginMenuBar()) {
            if (ImGui::BeginMenu("File")) {
                if (ImGui::MenuItem("Load Sound ROMs"))
                    defer([&tool] { tool.MenuLoadSound_Click(); });
                ImGui::EndMenu();
            }
            ImGui::EndMenuBar();
        }

        ImGui::TextUnformatted("Map");
        // Draw list shapes do not move the cursor; the map is painted from this corner and the
        // Dummy below then reserves its space.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const float height = 24.0f;
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const float left = 0.0f;
        const auto width = static_cast<float>(sound::SoundTool::kMapWidth);
        draw->AddRectFilled(ImVec2(origin.x + left, origin.y),
                            ImVec2(origin.x + left + width, origin.y + height),
                            IM_COL32(20, 20, 20, 255));
        for (const sound::SampleBox& box : tool.SampleBoxes) {
            if (!box.visible) continue;
            // The model's positions start at 120: a box with left 150 is drawn 30 pixels into the
            // map.
            const float x = origin.x + static_cast<float>(box.left - 120);
            // At least one pixel wide, so a very short sample still shows.
            draw->AddRectFilled(ImVec2(x, origin.y + 2),
                                ImVec2(x + std::max(1.0f, static_cast<float>(box.width)),
                                       origin.y + height - 2),
                                Colour(box.colour));
        }
        // Drawn after the samples, so the outline stays on top of them.
        draw->AddRect(ImVec2(origin.x + left, origin.y),
                      ImVec2(origin.x + left + width, origin.y + height),
                      IM_COL32(200, 200, 200, 255));
        ImGui::Dummy(ImVec2(width, height));
        bool hex = tool.ROMHexChk.Value() != 0;
        if (ImGui::Checkbox("Show Hex", &hex))
            defer([&tool, hex] { tool.ROMHexChk.Set(hex ? 1 : 0); });

        ImGui::TextUnformatted("Sample Information");
        const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY |
                                      ImGuiTableFlags_RowBg;
        if (ImGui::BeginTable("SampleInfo", sound::SoundTool::kGridColumns, flags,
                              ImVec2(0, 220))) {
            // Keeps the header row in view while the grid scrolls.
            ImGui::TableSetupScrollFreeze(0, 1);
            for (int c = 0; c < sound::SoundTool::kGridColumns; ++c)
                ImGui::TableSetupColumn(std::string(sound::SoundTool::kHeaders[static_cast<size_t>(c)]).c_str(),
                                        ImGuiTableColumnFlags_WidthFixed,
                                        Pixels(sound::SoundTool::kColumnWidths[static_cast<size_t>(c)]));
            ImGui::TableHeadersRow();
            for (size_t r = 0; r < tool.Grid.size(); ++r) {
                const std::vector<std::string>& cells = tool.Grid[r];
                ImGui::TableNextRow();
                // Cells past the last column are dropped, since they would wrap into a new table
                // row. A short row leaves its remaining columns blank.
                for (size_t c = 0; c < cells.size() && c < sound::SoundTool::kGridColumns; ++c) {
                    ImGui::TableNextColumn();
                    if (c == 0) {
                        // The row number comes from the first cell's text, not from the loop
                        // index; atoi gives 0 for text that is no number.
                        const int32_t row = std::atoi(cells[0].c_str());
                        if (ImGui::Selectable((cells[0] + "##row").c_str(), tool.CurrentRow == row,
                                              ImGuiSelectableFlags_SpanAllColumns))
                            defer([&tool, row] { tool.SampleInfo_Click(row); });
                    } else {
                        ImGui::TextUnformatted(cells[c].c_str());
                    }
                }
            }
            ImGui::EndTable();
        }

        if (tool.ROMHexChk.Value()) {
            ImGui::TextUnformatted("ROM Hex Viewer");
            TextBox("Start", start_, editingStart_, tool.MemFill, defer);
            ImGui::SameLine();
            TextBox("Bytes", bytes_, editingBytes_, tool.MemSizeText, defer);
            ImGui::BeginChild("MemViewer", ImVec2(0, 200), true,
                              ImGuiWindowFlags_HorizontalScrollbar);
            ImGui::TextUnformatted(tool.MemViewer.c_str());
            ImGui::EndChild();
        }

        ImGui::TextUnformatted("Output Messages");
        ImGui::BeginChild("OutPutList", ImVec2(0, 0), true);
        for (const std::string& line : tool.OutPutList) ImGui::TextUnformatted(line.c_str());
        ImGui::EndChild();
    }
    ImGui::End();
    if (!open) shown_ = false;
}

}  // namespace orvex::app::views
