/*
 * Carries the hardware window's queued button requests to the emulated board and copies the
 * board's debug values back into the boxes. A click only adds to requests_; on the M1,
 * ServeRunRequests runs them in order between slices and ends with a Poll, so a refresh they
 * caused can show at once. Poll rewrites the boxes only when the board's refresh count has moved,
 * which leaves typed register edits in place until then.
 */
#include "boards/m1sys85/windows/m1sys85_hw_debug.h"

#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"

namespace orvex::m1sys85 {

HWDebugModel::HWDebugModel(Board6809 kind, emulator::Emulator& emu) : kind_(kind), emu_(emu) {
    // The box starts as the flag stands: the main window ticks it at start.
    DisableDbugChk.Set(emu_.Debug.DebugDisabled[0] != 0 ? 1 : 0);
    DisableDbugChk.SetHandler(
        [this] { emu_.Debug.DebugDisabled[0] = DisableDbugChk.Value() != 0 ? 1 : 0; });
    RegUnlock.SetHandler([this] {
        if (kind_ == Board6809::M1 && RegUnlock.Value() == 0) unlockCleared_ = true;
    });
}

void HWDebugModel::ServeRunRequests() {
    // The queue is emptied before any request runs, so one queued meanwhile waits for the next
    // call instead of changing the vector being walked.
    const std::vector<HWRunRequest> requests = std::move(requests_);
    requests_.clear();
    if (kind_ != Board6809::M1) return;
    m1::M1Board& board = M1KitOf(emu_).Board();
    for (HWRunRequest request : requests) {
        switch (request) {
            case HWRunRequest::Go:
                if (!board.Running()) board.Start();
                break;
            case HWRunRequest::Step:
                // A running board first finishes its slice; the step then
                // runs one instruction and leaves it paused.
                if (board.Running()) {
                    board.Stop();
                    board.RunSlice();
                }
                board.SingleStep();
                if (board.Running()) board.RunSlice();
                break;
            case HWRunRequest::Reset:
                emu_.Log.OutMSG(std::string(core::LogLevel::Mode) + "\t\tMaygay M1 Tech Start...",
                                0);
                board.ResetM1();
                break;
            case HWRunRequest::Pause: board.Stop(); break;
            case HWRunRequest::Apply: ApplyRegisters(); break;
        }
    }
    Poll();
}

void HWDebugModel::ApplyRegisters() {
    cpu6809::M6809Registers& r = kind_ == Board6809::M1 ? M1KitOf(emu_).Board().CPU().regs
                                                        : SYS85KitOf(emu_).Board().CPU().regs;
    // r refers to the live processor's registers, so the boxes are written there directly; the
    // base is named because this method hides its overload.
    RegisterBoxes6809::ApplyRegisters(r);
}

void HWDebugModel::Poll() {
    const HardwareView& view = kind_ == Board6809::M1 ? M1KitOf(emu_).Board().HardwareView()
                                                      : SYS85KitOf(emu_).Board().HardwareView();
    if (view.Refreshes == seenRefreshes_) return;
    // The count is marked as seen even with debugging off, so turning it on again shows nothing
    // until the board's next refresh.
    seenRefreshes_ = view.Refreshes;
    // Edits stand while the board is paused: only a refresh with debugging
    // on rewrites the boxes.
    if (emu_.Debug.DebugDisabled[0] == 0) Show(view);
}

void HWDebugModel::Show(const HardwareView& v) {
    ShowProcessor(v);
    if (kind_ == Board6809::M1) {
        MuXVal = "0";
        ROMPage = std::to_string(v.ROMPage);
    } else {
        InMuxVal = std::to_string(v.InMuxVal);
        OutMuXVal = std::to_string(v.OutMuXVal);
        Hz50Current = std::to_string(v.Hz50Current);
    }
}

}  // namespace orvex::m1sys85
