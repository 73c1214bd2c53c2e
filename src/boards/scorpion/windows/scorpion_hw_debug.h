#pragma once
// The model of the hardware windows "Scorpion 2 Hardware" and "Scorpion 1
// Hardware": the 6809's registers, cycle counts and timer counter, the
// reel stepper cells and the alphanumeric controller as the board's debug
// refresh leaves them. The buttons run, step, pause and reset the board and
// an unlocked register set is written back by "Apply".
//
// The buttons and "Apply" never touch the machine themselves: each queues a
// request that the application's top-level loop serves between slices.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/common/windows/board_form_pieces.h"
#include "boards/scorpion/scorpion_board_base.h"
#include "boards/scorpion/windows/scorpion_kind.h"
#include "chips/scorpalpha/scorp_alpha.h"
#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::scorpion {

enum class ScorpRunRequest { Step, Go, Reset, Pause, Apply };

class ScorpHWDebugModel : public boards::RegisterBoxes6809 {
  public:
    ScorpHWDebugModel(ScorpKind kind, emulator::Emulator& emu);
    ScorpHWDebugModel(const ScorpHWDebugModel&) = delete;
    ScorpHWDebugModel& operator=(const ScorpHWDebugModel&) = delete;

    ScorpKind Kind() const { return kind_; }
    const char* Caption() const {
        return kind_ == ScorpKind::Scorpion2 ? "Scorpion 2 Hardware" : "Scorpion 1 Hardware";
    }
    // The label over the timer counter.
    const char* TimerLabel() const {
        return kind_ == ScorpKind::Scorpion2 ? "50Hz Flip" : "1Khz Count";
    }

    core::Control<int32_t> DisableDbugChk;
    // "Unlock": the register boxes are editable and "Apply" is shown while
    // ticked.
    core::Control<int32_t> RegUnlock;
    bool RegistersEditable() const { return RegUnlock.Value() != 0; }
    bool ApplyShown() const { return RegistersEditable(); }

    std::string ROMPage = "0", MuXVal = "0", MuxVal2 = "0";
    std::string Hz50Current = "0", Hz50Input;
    std::array<std::string, 6> ReelDataOut, ReelCyclesOut, ReelDirOut, ReelSpeedOut, ReelInertiaOut,
        ReelStoppedOut;
    // The alpha controller's cells, in the order of kAlphaCellLabels.
    std::array<std::string, 16> AlphaOut;
    std::array<std::string, chips::kScorpAlphaPositions> DispCharOut, FlashCharOut, BlankCharOut,
        DotCharOut;
    // Scorpion 1: rows NMI, IRQ, FIRQ; columns flag, line, previous line.
    std::array<std::array<std::string, 3>, 3> InterruptOut;

    void CMDStep_Click() { requests_.push_back(ScorpRunRequest::Step); }
    void CMDGo_Click() { requests_.push_back(ScorpRunRequest::Go); }
    void CMDReset_Click() { requests_.push_back(ScorpRunRequest::Reset); }
    void CMDStop_Click() { requests_.push_back(ScorpRunRequest::Pause); }
    void RegisterApply_Click() {
        if (ApplyShown()) requests_.push_back(ScorpRunRequest::Apply);
    }
    bool RunRequestsPending() const { return !requests_.empty(); }
    // Serves the queued requests in order between slices. Go and Step on a
    // board that already runs are ignored: the run goes on as it was.
    void ServeRunRequests();

    // Takes the board's latest debug refresh, once per drawn frame.
    void Poll();
    void Show(const ScorpHardwareView& view);

  private:
    ScorpBoardBase& Board();
    cpu6809::M6809Registers& Registers();

    ScorpKind kind_;
    emulator::Emulator& emu_;
    std::vector<ScorpRunRequest> requests_;
    int64_t seenRefreshes_ = -1;
};

// The captions of the alpha controller's boxes, in AlphaOut's order; the
// two custom character boxes share one caption.
inline constexpr std::array<const char*, 16> kAlphaCellLabels = {
    "Character",    "Buffer Point", "Intensity", "Flash On",    "Flash Rate",    "Flash Timer",
    "Window Start", "Window End",   "Special",   "Custom Char", "Custom Char##2", "User Def",
    "Disp Mode",    "Flash Added",  "Dot Added", "Last Pos"};

}  // namespace orvex::scorpion
