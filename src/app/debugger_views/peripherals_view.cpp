// "Peripherals Viewer": the lamps, the alphanumeric display and the reels as
// the board drives them.

#include <imgui.h>

#include "app/debugger_views/debugger_views.h"
#include "app/debugger_views/view_helpers.h"

namespace orvex::app::debugger_views {

namespace {

// A classic colour number (red + 256 green + 65536 blue) as ImGui's.
ImU32 Colour(int32_t c) {
    return IM_COL32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
}

}  // namespace

void DebuggerViews::DrawPeripherals() {
    debugger::PeripheralsViewerModel& form = *peripherals_;
    form.UpdatePeripherals();
    const LaterFn later = [this](std::function<void()> c) { Later(std::move(c)); };
    auto find = [this]() { return peripherals_.get(); };
    PlaceDebugWindow(debugger::DebugWindow::Peripherals);
    Raise(kPeripheralsViewer);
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
    constexpr float kCell = 18.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (int32_t lamp = 0; lamp < 256; ++lamp) {
        const ImVec2 at(origin.x + (lamp % 32) * kCell, origin.y + (lamp / 32) * kCell);
        const debugger::LampCell& cell = form.LampOut[static_cast<size_t>(lamp)];
        draw->AddRectFilled(at, ImVec2(at.x + kCell - 2, at.y + kCell - 2), Colour(cell.Colour));
        draw->AddRect(at, ImVec2(at.x + kCell - 2, at.y + kCell - 2), IM_COL32(90, 90, 90, 255));
        ImGui::SetCursorScreenPos(at);
        ImGui::PushID(lamp);
        ImGui::InvisibleButton("lamp", ImVec2(kCell - 2, kCell - 2));
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s: %d", debugger::PeripheralsViewerModel::LampTip(lamp).c_str(),
                              cell.Level);
        ImGui::PopID();
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + 8 * kCell + 4));
    Heading("Alpha Display");
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(Colour(form.AlphaColour)), "%s",
                       form.AlphaDisplay[0].c_str());
    Check(
        "Reverse Alpha", form.ReverseAlphaChk,
        [find]() -> core::Control<int32_t>* {
            auto* m = find();
            return m ? &m->ReverseAlphaChk : nullptr;
        },
        later);
    Heading("Reels");
    for (size_t i = 0; i < form.Reels.size(); ++i) {
        const debugger::ReelCell& reel = form.Reels[i];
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
