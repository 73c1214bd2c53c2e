/*
 * Shows the state of a Castle board in one window and passes the user's run requests on. Show
 * creates the model on first use, Draw polls it every frame before reading its fields, and Hide
 * keeps it while Unload destroys it. Button clicks travel through the defer hook to the model, and
 * ServeRunRequests later carries out what they queued. Because a command may run after an Unload,
 * each one looks the model up again instead of holding a reference.
 */
#include "app/castle_views/castle_hw_debug_view.h"

#include <imgui.h>

#include <string>

#include "app/views/form_widgets.h"
#include "app/views/hardware_place.h"
#include "cpu6303/registers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::app::views {

// The debugger settings are kept by reference and must outlive the view. The board is fetched
// through a callable, which is handed to the model when Show creates it.
CastleHWDebugView::CastleHWDebugView(std::function<castle::CastleBoard*()> board,
                                     debugger::DebuggerSettings& debug,
                                     std::function<void(Command)> defer)
    : board_(std::move(board)), debug_(debug), defer_(std::move(defer)) {}

void CastleHWDebugView::Show(std::string_view window) {
    if (!Draws(window)) return;
    if (!model_) model_ = std::make_unique<castle::Castle1HWDebugModel>(board_, debug_);
    model_->Poll();
    shown_ = true;
}

void CastleHWDebugView::Hide(std::string_view window) {
    // The model survives, so a later Show carries on with the same one.
    if (Draws(window)) shown_ = false;
}

void CastleHWDebugView::Unload(std::string_view window) {
    if (!Draws(window)) return;
    shown_ = false;
    model_.reset();
}

void CastleHWDebugView::ServeRunRequests() {
    // Only the model is tested, not shown_, so a request made just before the window was hidden is
    // still served.
    if (model_ && model_->RunRequestsPending()) model_->ServeRunRequests();
}

void CastleHWDebugView::Draw() {
    if (!shown_ || !model_) return;
    castle::Castle1HWDebugModel& form = *model_;
    form.Poll();
    views::PlaceHardwareWindow();
    // The close button clears shown_ directly, and the next Draw returns early. When Begin reports
    // nothing to draw, End is still required before leaving.
    if (!ImGui::Begin("Castle Rev1E Hardware###Castle1HWDebugFrm", &shown_)) {
        ImGui::End();
        return;
    }
    // Without a defer hook the command runs on the spot, inside the frame.
    auto later = [this](Command command) {
        if (defer_)
            defer_(std::move(command));
        else
            command();
    };
    Frame("Controls");
    // Takes the click handler as a member pointer, so the four run buttons share one path. The
    // model is checked again when the command runs, as it may have been unloaded since the click.
    auto request = [&](const char* caption, void (castle::Castle1HWDebugModel::*click)()) {
        if (ImGui::Button(caption, ImVec2(60, 0)))
            later([this, click] {
                if (model_) ((*model_).*click)();
            });
    };
    request("Step", &castle::Castle1HWDebugModel::CMDStep_Click);
    ImGui::SameLine();
    request("Stop", &castle::Castle1HWDebugModel::CMDStop_Click);
    ImGui::SameLine();
    request("Go", &castle::Castle1HWDebugModel::CMDGo_Click);
    ImGui::SameLine();
    request("Reset", &castle::Castle1HWDebugModel::CMDReset_Click);
    // Ticked at start-up, it silences the debugger's breaks: kept under
    // the run buttons, where the window's first place shows it.
    bool disabled = form.DisableDbugChk.Value() != 0;
    // The checkbox flips a local copy; the model's value changes when the queued command runs, and
    // the new state is captured by value for it.
    if (ImGui::Checkbox("Disable Debug", &disabled)) {
        const int32_t value = disabled ? 1 : 0;
        later([this, value] {
            if (model_) model_->DisableDbugChk.Set(value);
        });
    }
    ShownBox("50Hz Flip  Current", form.Hz50Current);
    ImGui::SameLine();
    ShownBox("Val", form.Hz50Input);

    Frame("HD6303YCPU");
    ShownBox("PC", form.RegPC);
    ImGui::SameLine();
    ShownBox("SP", form.RegS);
    ImGui::SameLine();
    ShownBox("IX", form.RegX);
    ImGui::SameLine();
    ShownBox("Accumulators  A", form.RegA);
    ImGui::SameLine();
    ShownBox("B", form.RegB);
    ImGui::SameLine();
    // D is the A text followed by the B text, as A is the high half of that register: 12 and 34
    // show as 1234.
    ShownBox("D", form.RegA + form.RegB);
    static constexpr const char* kFlags[] = {"H", "I", "N", "Z", "V", "C"};
    ImGui::TextUnformatted("CC Reg");
    // Each flag letter is paired with a DBug entry by position, so the array may hold no more than
    // six entries, in the order of kFlags.
    for (size_t i = 0; i < form.DBug.size(); ++i) {
        ImGui::SameLine();
        ShownBox(kFlags[i], form.DBug[i]);
    }
    ImGui::SameLine();
    ShownBox("MUX", form.MuXVal);
    ImGui::SameLine();
    bool unlock = form.RegUnlock.Value() != 0;
    // Unlike "Disable Debug", this is set at once, within the frame.
    if (ImGui::Checkbox("Unlock", &unlock)) form.RegUnlock.Set(unlock ? 1 : 0);

    Frame("Other");
    ShownBox("Alpha Debug  Brightness", form.BrightLevel);
    ImGui::SameLine();
    ShownBox("Pointer", form.PointerValue);
    ImGui::SameLine();
    ShownBox("Character", form.Character);
    ImGui::SameLine();
    ShownBox("Serial to Parallel", form.SerialCounter);
    ImGui::SameLine();
    ShownBox("Digit Count", form.DigitCount);
    ShownBox("Last Ins Cycles", form.InstructionCyclesOut);
    ImGui::SameLine();
    ShownBox("Total Cycles", form.TotalCyclesOut);

    Frame("Ports");
    if (ImGui::BeginTable("cells", 8, ImGuiTableFlags_SizingFixedFit)) {
        // Cells run left to right, eight to a row, so the ninth starts the second row. CellOut and
        // the register table must keep the same order, as one index reads both.
        for (size_t i = 0; i < form.CellOut.size(); ++i) {
            ImGui::TableNextColumn();
            // The copy gives ShownBox a zero-terminated label.
            const std::string name(cpu6303::kRegisterCellTable[i].name);
            ShownBox(name.c_str(), form.CellOut[i]);
        }
        ImGui::EndTable();
    }

    Frame("MC6821PIA");
    ImGui::TextUnformatted("PIA 1 - Loc:9000 - Switches + Triacs");
    const castle::CastlePIADisplay& p = form.PIA;
    ShownBox("Peripheral A", p.PIAPerInA);
    ImGui::SameLine();
    ShownBox("Peripheral B", p.PIAPerInB);
    ShownBox("Control Reg A", p.PIACRegABin);
    ImGui::SameLine();
    ShownBox("Control Reg B", p.PIACRegBBin);
    ShownBox("Out A", p.PIAPerOutABin);
    ImGui::SameLine();
    ShownBox("Out B", p.PIAPerOutBBin);
    ShownBox("DDR - A", p.PIADDRABin);
    ImGui::SameLine();
    ShownBox("DDR - B", p.PIADDRBBin);
    ShownBox("CA1", p.PIACA1);
    ImGui::SameLine();
    ShownBox("CB1", p.PIACB1);
    ImGui::SameLine();
    // One box holds both directions of the line, input first.
    ShownBox("CA2 In - Out", p.PIACA2In + " - " + p.PIACA2);
    ImGui::SameLine();
    ShownBox("CB2 In - Out", p.PIACB2In + " - " + p.PIACB2);
    ImGui::End();
}

}  // namespace orvex::app::views
