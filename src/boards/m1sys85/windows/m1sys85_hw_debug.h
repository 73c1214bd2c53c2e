#pragma once
// The model of the hardware windows "Maygay M1 Hardware" and "System 85
// Hardware Debug": the 6809's registers, the cycle counts and a few board
// values as the board's debug refresh leaves them. On the M1 the buttons
// drive the board and an unlocked register set is written back by "Apply";
// on the System 85 only "Disable Debug" acts.
//
// The buttons and "Apply" never touch the machine themselves: each queues a
// request that the application's top-level loop serves between slices.

#include <cstdint>
#include <string>
#include <vector>

#include "boards/common/windows/board_form_pieces.h"
#include "boards/m1sys85/m1sys85_debug.h"
#include "boards/m1sys85/windows/board_kind.h"
#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::m1sys85 {

enum class HWRunRequest { Step, Go, Reset, Pause, Apply };

class HWDebugModel : public boards::RegisterBoxes6809 {
  public:
    HWDebugModel(Board6809 kind, emulator::Emulator& emu);
    HWDebugModel(const HWDebugModel&) = delete;
    HWDebugModel& operator=(const HWDebugModel&) = delete;

    Board6809 Kind() const { return kind_; }
    const char* Caption() const {
        return kind_ == Board6809::M1 ? "Maygay M1 Hardware" : "System 85 Hardware Debug";
    }

    core::Control<int32_t> DisableDbugChk;
    // "Unlock": the register boxes are editable and "Apply" is shown while
    // ticked (M1 only; the System 85 box has no handling).
    core::Control<int32_t> RegUnlock;
    bool RegistersEditable() const { return kind_ == Board6809::M1 && RegUnlock.Value() != 0; }
    bool ApplyShown() const { return RegistersEditable(); }
    // The M1's page box opens editable, unlike the register boxes; once
    // "Unlock" has been cleared it follows the box with them. "Apply"
    // never reads it.
    bool ROMPageEditable() const {
        return kind_ == Board6809::M1 && (RegUnlock.Value() != 0 || !unlockCleared_);
    }

    std::string ROMPage = "0", MuXVal = "0";      // M1
    std::string InMuxVal = "0", OutMuXVal = "0";  // System 85
    std::string Hz50Current = "0", Hz50Input = "10000";

    void CMDStep_Click() { Queue(HWRunRequest::Step); }
    void CMDGo_Click() { Queue(HWRunRequest::Go); }
    void CMDReset_Click() { Queue(HWRunRequest::Reset); }
    void CMDStop_Click() { Queue(HWRunRequest::Pause); }
    void RegisterApply_Click() {
        if (ApplyShown()) Queue(HWRunRequest::Apply);
    }
    bool RunRequestsPending() const { return !requests_.empty(); }
    // Serves the queued requests in order between slices.
    void ServeRunRequests();

    // Takes the board's latest debug refresh, once per drawn frame.
    void Poll();
    void Show(const HardwareView& view);
    // Writes the boxes into the processor: the registers read as
    // hexadecimal, unmasked; each flag from its digit of the CC box, a
    // missing or non-digit character reading as 0. The bank is left alone.
    void ApplyRegisters();

  private:
    void Queue(HWRunRequest request) {
        // The System 85 window's buttons have no handling.
        if (kind_ == Board6809::M1) requests_.push_back(request);
    }

    Board6809 kind_;
    emulator::Emulator& emu_;
    std::vector<HWRunRequest> requests_;
    int64_t seenRefreshes_ = -1;
    bool unlockCleared_ = false;
};

}  // namespace orvex::m1sys85
