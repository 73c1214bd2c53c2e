/*
 * Shows a Scorpion board's debug state as text and passes the window's buttons on to the board. A
 * click only adds to requests_; ServeRunRequests carries the queue out and then polls. Poll lets
 * each refresh through once, going by its count, and Show turns it into strings. Board and
 * Registers hide which of the two kits is behind the window.
 */
#include "boards/scorpion/windows/scorpion_hw_debug.h"

#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "emulator/emulator.h"
#include "emulator/scorpion_kit.h"

namespace orvex::scorpion {

ScorpHWDebugModel::ScorpHWDebugModel(ScorpKind kind, emulator::Emulator& emu)
    : kind_(kind), emu_(emu) {
    Hz50Input = kind == ScorpKind::Scorpion2 ? "10000" : "2000";
    // The box starts as the flag stands: the main window ticks it at start.
    DisableDbugChk.Set(emu_.Debug.DebugDisabled[0] != 0 ? 1 : 0);
    // Installed after the Set above, so filling the box does not write back to the flag it was
    // read from. Any non-zero value is stored as 1.
    DisableDbugChk.SetHandler(
        [this] { emu_.Debug.DebugDisabled[0] = DisableDbugChk.Value() != 0 ? 1 : 0; });
    for (auto* row : {&ReelDataOut, &ReelCyclesOut, &ReelDirOut, &ReelSpeedOut, &ReelInertiaOut,
                      &ReelStoppedOut})
        row->fill("0");
    AlphaOut.fill("0");
    DispCharOut.fill("0");
    FlashCharOut.fill("0");
    BlankCharOut.fill("0");
    DotCharOut.fill("0");
    for (auto& row : InterruptOut) row.fill("0");
}

ScorpBoardBase& ScorpHWDebugModel::Board() {
    // The two kits return different board classes, so each branch is cast to the shared base to
    // give the conditional one type.
    return kind_ == ScorpKind::Scorpion2 ? static_cast<ScorpBoardBase&>(Scorp2KitOf(emu_).Board())
                                         : static_cast<ScorpBoardBase&>(Scorp1KitOf(emu_).Board());
}

cpu6809::M6809Registers& ScorpHWDebugModel::Registers() {
    return kind_ == ScorpKind::Scorpion2 ? Scorp2KitOf(emu_).Board().CPU().regs
                                         : Scorp1KitOf(emu_).Board().CPU().regs;
}

void ScorpHWDebugModel::ServeRunRequests() {
    // The queue is emptied before anything runs, so a request added while these are served waits
    // for the next call.
    const std::vector<ScorpRunRequest> requests = std::move(requests_);
    requests_.clear();
    ScorpBoardBase& board = Board();
    for (ScorpRunRequest request : requests) {
        switch (request) {
            case ScorpRunRequest::Go:
                if (!board.Running()) board.Start();
                break;
            case ScorpRunRequest::Step:
                if (board.Running()) break;
                board.SingleStep();
                // The slice runs only if SingleStep left the board running. Queue order counts: an
                // Apply ahead of a Step makes the step run with the edited registers.
                if (board.Running()) board.RunSlice();
                break;
            case ScorpRunRequest::Reset:
                emu_.Log.OutMSG(
                    std::string(core::LogLevel::Mode) + (kind_ == ScorpKind::Scorpion2
                                                             ? "\t\tBFM Scorpion2 Tech Start..."
                                                             : "\t\tBFM Scorpion 1 Tech Start..."),
                    0);
                board.Reset();
                break;
            case ScorpRunRequest::Pause: board.Stop(); break;
            case ScorpRunRequest::Apply: ApplyRegisters(Registers()); break;
        }
    }
    Poll();
}

void ScorpHWDebugModel::Poll() {
    const ScorpHardwareView& view = Board().HardwareView();
    if (view.Refreshes == seenRefreshes_) return;
    // Marked as seen even while debugging is disabled, so enabling it later shows nothing until
    // the board refreshes again.
    seenRefreshes_ = view.Refreshes;
    // Edits stand while the board is paused: only a refresh with debugging
    // on rewrites the boxes.
    if (emu_.Debug.DebugDisabled[0] == 0) Show(view);
}

void ScorpHWDebugModel::Show(const ScorpHardwareView& v) {
    ShowProcessor(v);
    ROMPage = std::to_string(v.ROMPage);
    MuXVal = std::to_string(v.MuXVal);
    if (kind_ == ScorpKind::Scorpion1) MuxVal2 = std::to_string(v.MuxVal2);
    Hz50Current = std::to_string(v.Hz50Current);
    for (size_t i = 0; i < 6; ++i) ReelDataOut[i] = core::MakeBin4(v.ReelData[i]);
    // These rows have six cells but only four are refreshed; the last two keep the "0" from the
    // constructor.
    for (size_t i = 0; i < 4; ++i) {
        ReelCyclesOut[i] = std::to_string(v.ReelCycles[i]);
        ReelDirOut[i] = std::to_string(v.ReelDir[i]);
        ReelSpeedOut[i] = std::to_string(v.ReelSpeed[i]);
        ReelInertiaOut[i] = std::to_string(v.ReelInertia[i]);
        ReelStoppedOut[i] = std::to_string(v.ReelStopped[i]);
    }
    const chips::ScorpAlphaState& a = v.Alpha;
    // The order must match kAlphaCellLabels, since cell and caption belong together by index:
    // CustomChar[1] is cell 10, under "Custom Char##2".
    const int32_t cells[16] = {a.Character, a.BufferPoint,   a.Intensity,     a.FlashOn,
                               a.FlashRate, a.FlashTimer,    a.WindowStart,   a.WindowEnd,
                               a.Special,   a.CustomChar[0], a.CustomChar[1], a.UserDef,
                               a.DispMode,  a.FlashAdded,    a.DotAdded,      a.LastPos};
    for (size_t i = 0; i < AlphaOut.size(); ++i) AlphaOut[i] = std::to_string(cells[i]);
    for (size_t i = 0; i < DispCharOut.size(); ++i) {
        DispCharOut[i] = core::DecToHex(a.DisplayChar[i]);
        FlashCharOut[i] = std::to_string(a.FlashChar[i]);
        BlankCharOut[i] = std::to_string(a.BlankChar[i]);
        DotCharOut[i] = std::to_string(a.DotChar[i]);
    }
    // On a Scorpion 2 these cells stay "0". Row 1, column 2 is the IRQ's previous line.
    if (kind_ == ScorpKind::Scorpion1)
        for (size_t row = 0; row < 3; ++row)
            for (size_t col = 0; col < 3; ++col)
                InterruptOut[row][col] = std::to_string(v.Interrupts[row][col]);
}

}  // namespace orvex::scorpion
