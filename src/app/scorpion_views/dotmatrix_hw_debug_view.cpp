/*
 * Shows the state of the dot-matrix board through a model that is built when the window is first
 * shown. Draw refreshes that model each frame before reading its fields, and Unload discards it.
 * Closing the window from its title bar only clears the shown flag, so the model stays for the
 * next Show.
 */
#include "app/scorpion_views/dotmatrix_hw_debug_view.h"

#include <imgui.h>

#include <string>

#include "app/views/form_widgets.h"
#include "app/views/hardware_place.h"

namespace orvex::app::views {

void DotMatrixHWDebugView::Show(std::string_view window) {
    if (!Draws(window)) return;
    if (!model_) model_ = std::make_unique<dotmatrix::DotMatrixHWDebugModel>(board_, debug_);
    model_->DisplayDebug();
    shown_ = true;
}

// Dropping the model makes the next Show build a fresh one from the board.
void DotMatrixHWDebugView::Unload(std::string_view window) {
    if (!Draws(window)) return;
    shown_ = false;
    model_.reset();
}

void DotMatrixHWDebugView::Draw() {
    if (!shown_ || !model_) return;
    dotmatrix::DotMatrixHWDebugModel& form = *model_;
    form.DisplayDebug();
    views::PlaceHardwareWindow(true);
    // The text after ### is the ImGui identity of the window. Begin clears shown_ when the close
    // box is used, and End must follow even when Begin returns false.
    if (!ImGui::Begin("Dot Matrix Display###DotMatrixHWDebugFrm", &shown_)) {
        ImGui::End();
        return;
    }
    // The board is started and stopped by the main board's program and the
    // secondary debugger: these buttons act on nothing.
    Frame("Controls");
    for (const char* caption : {"Reset", "Go", "Step", "Pause"}) {
        // Only "Reset" begins with R, so it starts the row and the other three join it.
        if (caption[0] != 'R') ImGui::SameLine();
        ImGui::Button(caption, ImVec2(60, 0));
    }

    Frame("MC6809CPU");
    ShownBox("PC", form.RegPC);
    ImGui::SameLine();
    ShownBox("S", form.RegS);
    ImGui::SameLine();
    ShownBox("U", form.RegU);
    ImGui::SameLine();
    ShownBox("Y", form.RegY);
    ImGui::SameLine();
    ShownBox("X", form.RegX);
    ShownBox("A", form.RegA);
    ImGui::SameLine();
    ShownBox("B", form.RegB);
    ImGui::SameLine();
    ShownBox("DP", form.RegDP);
    ImGui::SameLine();
    ShownBox("EFHINZVC", form.DBugCC);
    CheckBox("Unlock", form.RegUnlock);
    ImGui::SameLine();
    ImGui::Button("Apply", ImVec2(60, 0));

    Frame("Dot Matrix Hardware");
    ShownBox("Status", form.StatusOut);
    ImGui::SameLine();
    ShownBox("Write Pos", form.WritePosOut);
    ImGui::SameLine();
    ShownBox("Read Pos", form.ReadPosOut);
    // ImGui edits a bool while the model holds a number, so the value is written back only on a
    // click.
    bool disabled = form.DisableDbugChk.Value() != 0;
    if (ImGui::Checkbox("Disable Debug", &disabled)) form.DisableDbugChk.Set(disabled ? 1 : 0);

    Frame("General Info");
    ShownBox("Interrupt  Current", form.Hz50Current);
    ImGui::SameLine();
    ShownBox("Val", form.Hz50Input);
    ShownBox("Total Cycles", form.TotalCyclesOut);
    ImGui::SameLine();
    ShownBox("Last Ins Cycles", form.InstructionCyclesOut);
    ImGui::End();
}

}  // namespace orvex::app::views
