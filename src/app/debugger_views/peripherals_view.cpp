// "Peripherals Viewer": the lamps and reels, and the displays the board has
// (as its kit answers), as the board drives them.

#include <imgui.h>

#include <algorithm>

#include "app/debugger_views/debugger_views.h"
#include "app/debugger_views/view_helpers.h"

namespace orvex::app::debugger_views {

namespace {

// A classic colour number (red + 256 green + 65536 blue) as ImGui's.
ImU32 Colour(int32_t c) {
    // Each byte is masked out in turn, lowest first: 33023 is 255 + 256 x 128, which gives red
    // 255, green 128 and blue 0. Bits above the lowest 24 are dropped and the result is always
    // opaque.
    return IM_COL32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
}

// Eight cells per digit, one row per digit pair, as the segments' indices
// run (digit x 8 + segment).
void DrawSegmentCells(const debugger::PeripheralsViewerModel& form) {
    Heading("7 Segment Displays");
    constexpr float kCell = 10.0f;
    // A row holds four groups of eight cells.
    constexpr size_t kPerRow = 32;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const size_t cells = form.Displays.SegmentLevels.size();
    for (size_t cell = 0; cell < cells; ++cell) {
        // Whole-number division gives the group within the row, and each group moves 6 pixels
        // further right. Cell 17 is in group 2, so it starts at 170 + 12 = 182 pixels.
        const float gap = static_cast<float>((cell % kPerRow) / 8) * 6.0f;
        const ImVec2 at(origin.x + static_cast<float>(cell % kPerRow) * kCell + gap,
                        origin.y + static_cast<float>(cell / kPerRow) * kCell);
        const ImVec2 end(at.x + kCell - 2, at.y + kCell - 2);
        draw->AddRectFilled(at, end, Colour(form.SegmentColour(cell)));
        draw->AddRect(at, end, IM_COL32(90, 90, 90, 255));
    }
    // Drawing into the draw list does not move ImGui's cursor, so Dummy reserves the space for the
    // next heading. The 24 spare pixels cover the three gaps of 6, and 256 cells make 8 rows, 82
    // pixels high.
    ImGui::Dummy(ImVec2(kPerRow * kCell + 24, static_cast<float>(cells / kPerRow) * kCell + 2));
}

// The 21 x 65 dots, red where lit.
void DrawDotMatrix(const emulator::ViewerPicture& shown) {
    Heading("Dot Matrix");
    constexpr float kDot = 5.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The black ground goes first because later shapes cover earlier ones; unlit dots are then
    // simply skipped.
    draw->AddRectFilled(
        origin,
        ImVec2(origin.x + render::kDotMatColumns * kDot, origin.y + render::kDotMatRows * kDot),
        IM_COL32(0, 0, 0, 255));
    for (int32_t row = 0; row < render::kDotMatRows; ++row) {
        for (int32_t column = 0; column < render::kDotMatColumns; ++column) {
            // The dots lie row after row, so the index is the row times the column count plus the
            // column.
            if (shown.Dots[static_cast<size_t>(row * render::kDotMatColumns + column)] == 0)
                continue;
            const ImVec2 at(origin.x + static_cast<float>(column) * kDot,
                            origin.y + static_cast<float>(row) * kDot);
            // One pixel less than the pitch leaves a dark line between neighbouring dots.
            draw->AddRectFilled(at, ImVec2(at.x + kDot - 1, at.y + kDot - 1),
                                IM_COL32(255, 0, 0, 255));
        }
    }
    ImGui::Dummy(ImVec2(render::kDotMatColumns * kDot, render::kDotMatRows * kDot + 2));
}

}  // namespace

// Needs a loaded model, since it is dereferenced at once. Commands queued from here use `find`,
// which gives null if the model has gone by then.
void DebuggerViews::DrawPeripherals() {
    debugger::PeripheralsViewerModel& form = *peripherals_;
    // Runs before Begin, so the model is brought up to date even while the window is collapsed.
    form.UpdatePeripherals();
    const LaterFn later = [this](std::function<void()> c) { Later(std::move(c)); };
    auto find = [this]() { return peripherals_.get(); };
    PlaceDebugWindow(debugger::DebugWindow::Peripherals);
    Raise(kPeripheralsViewer);
    // ImGui takes the window's identity from the part after "###" alone, so the visible title can
    // change without losing its place.
    if (!ImGui::Begin("Peripherals Viewer###PeripheralsViewer", &peripheralsShown_)) {
        ImGui::End();
        return;
    }
    Check(
        "Enable Peripherals Viewer", form.EnableChk,
        [find]() -> core::Control<int32_t>* {
            auto* m = find();
            return m ? &m->EnableChk : nullptr;
        },
        later);
    Heading("Lamps");
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // 32 cells a row, as wide as the window allows.
    const float side = std::clamp(ImGui::GetContentRegionAvail().x / 32.0f, 8.0f, 18.0f);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (int32_t lamp = 0; lamp < 256; ++lamp) {
        // Lamp 70 lands in column 6 of row 2, both counted from 0.
        const ImVec2 at(origin.x + (lamp % 32) * side, origin.y + (lamp / 32) * side);
        const debugger::LampCell& cell = form.LampOut[static_cast<size_t>(lamp)];
        draw->AddRectFilled(at, ImVec2(at.x + side - 2, at.y + side - 2), Colour(cell.Colour));
        draw->AddRect(at, ImVec2(at.x + side - 2, at.y + side - 2), IM_COL32(90, 90, 90, 255));
        // The rectangles are no ImGui items and cannot be hovered. An invisible button over the
        // same area supplies that, and the lamp's number tells the equally named buttons apart.
        ImGui::SetCursorScreenPos(at);
        ImGui::PushID(lamp);
        ImGui::InvisibleButton("lamp", ImVec2(side - 2, side - 2));
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s: %d", debugger::PeripheralsViewerModel::LampTip(lamp).c_str(),
                              cell.Level);
        ImGui::PopID();
    }
    // The cursor was moved by hand for each lamp, so it is put back at the left edge, under the 8
    // rows of 32.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + 8 * side + 4));
    const emulator::ViewerPicture& shown = form.Displays;
    if (shown.Kinds.Alpha) {
        Heading("Alpha Display");
        // TextColored wants four floats, not the packed colour.
        const ImVec4 alpha = ImGui::ColorConvertU32ToFloat4(Colour(form.AlphaColour));
        ImGui::TextColored(alpha, "%s", form.AlphaDisplay[0].c_str());
        ImGui::TextColored(alpha, "%s", form.AlphaDisplay[1].c_str());
        Check(
            "Reverse Alpha", form.ReverseAlphaChk,
            [find]() -> core::Control<int32_t>* {
                auto* m = find();
                return m ? &m->ReverseAlphaChk : nullptr;
            },
            later);
    }
    if (shown.Kinds.Segments) DrawSegmentCells(form);
    if (shown.Kinds.DotMatrix) DrawDotMatrix(shown);
    if (shown.Kinds.MuxCounters) {
        Heading("Mux Gap");
        for (size_t column = 0; column < shown.MuxCounters.size(); ++column) {
            // Four counters share a line at 110 pixel steps: 4 starts a new line and 5 follows it
            // at 110.
            if (column % 4 != 0) ImGui::SameLine(static_cast<float>(column % 4) * 110.0f);
            ImGui::Text("%d: %d", static_cast<int>(column), shown.MuxCounters[column]);
        }
    }
    Heading("Reels");
    // The same index reaches into InvOptoChk and ReverseSpinChk, so both need an entry for every
    // reel.
    for (size_t i = 0; i < form.Reels.size(); ++i) {
        const debugger::ReelCell& reel = form.Reels[i];
        // "Inv" and "Rev" repeat for each reel and need the index to keep their IDs apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::Text("Reel %d", static_cast<int>(i) + 1);
        ImGui::SameLine(70);
        ImGui::TextColored(reel.OptoLit ? ImVec4(1, 0.3f, 0.3f, 1) : ImVec4(0.3f, 0.3f, 0.3f, 1),
                           "opto");
        ImGui::SameLine(120);
        ImGui::Text("%3d / 96", reel.CurrentSteps);
        ImGui::SameLine(200);
        Check(
            "Inv", form.InvOptoChk[i],
            [find, i]() -> core::Control<int32_t>* {
                auto* m = find();
                return m ? &m->InvOptoChk[i] : nullptr;
            },
            later);
        ImGui::SameLine();
        Check(
            "Rev", form.ReverseSpinChk[i],
            [find, i]() -> core::Control<int32_t>* {
                auto* m = find();
                return m ? &m->ReverseSpinChk[i] : nullptr;
            },
            later);
        ImGui::PopID();
    }
    ImGui::End();
}

}  // namespace orvex::app::debugger_views
