#pragma once
// The model of the Castle hardware window ("Castle Rev1E Hardware"): the
// HD6303Y's registers and flags, its 34 on-chip register cells, PIA 1, the
// alphanumeric display's serial state and the cycle counts as the board's
// debug refresh leaves them; the Step, Go, Reset and Stop buttons and the
// Disable Debug box.
//
// The buttons never run the machine themselves: each queues a request that
// the application's top-level loop serves between board slices.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boards/castle/castle_debug.h"
#include "core/common/control.h"
#include "cpu6303/registers.h"

namespace orvex::debugger {
struct DebuggerSettings;
}

namespace orvex::castle {

class CastleBoard;

enum class CastleRunRequest { Step, Go, Reset };

// The PIA frame's boxes, as texts.
struct CastlePIADisplay {
    std::string PIAPerInA = "00000000", PIAPerInB = "00000000";
    std::string PIACRegABin = "00000000", PIACRegBBin = "00000000";
    std::string PIAPerOutABin = "00000000", PIAPerOutBBin = "00000000";
    std::string PIADDRABin = "00000000", PIADDRBBin = "00000000";
    std::string PIACA1 = "0", PIACB1 = "0", PIACA2In = "0", PIACA2 = "0", PIACB2In = "0",
                PIACB2 = "0";
};

class Castle1HWDebugModel {
  public:
    // `board` gives the Castle board as it now stands (the program rebuilds
    // its boards when it installs its services).
    Castle1HWDebugModel(std::function<CastleBoard*()> board, debugger::DebuggerSettings& debug);

    // Boxes no code reads or writes.
    std::string Hz50Current = "0";
    std::string Hz50Input = "10000";
    core::Control<int32_t> RegUnlock;

    // "Ports": the on-chip register cells, in cell order.
    std::array<std::string, cpu6303::kRegisterCells> CellOut;
    CastlePIADisplay PIA;
    // "Other"
    std::string BrightLevel = "0", PointerValue = "0", Character = "0", SerialCounter = "0",
                DigitCount = "0";
    std::string InstructionCyclesOut = "0", TotalCyclesOut = "0";
    std::string RegPC = "0000", RegS = "0000", RegX = "0000", RegA = "00", RegB = "00";
    std::array<std::string, 6> DBug{"0", "0", "0", "0", "0", "0"};  // H I N Z V C
    std::string MuXVal = "0";

    // "Disable Debug": sets DebugDisabled[0].
    core::Control<int32_t> DisableDbugChk;

    void CMDStep_Click() { requests_.push_back(CastleRunRequest::Step); }
    void CMDGo_Click() { requests_.push_back(CastleRunRequest::Go); }
    void CMDReset_Click() { requests_.push_back(CastleRunRequest::Reset); }
    // Stop resets the machine, as Reset does: a following Go starts again
    // from the reset vector.
    void CMDStop_Click() { requests_.push_back(CastleRunRequest::Reset); }
    bool RunRequestsPending() const { return !requests_.empty(); }
    // Serves the queued requests in order between slices: Go starts a
    // stopped machine; Step runs one instruction and leaves it stopped;
    // Reset resets it, and a machine that was running runs its stop pass.
    void ServeRunRequests();

    // Takes the board's latest debug refresh, once per drawn frame.
    void Poll();
    // Writes every field from the refresh's values.
    void Show(const CastleHardwareView& view);

  private:
    std::function<CastleBoard*()> board_;
    debugger::DebuggerSettings& debug_;
    std::vector<CastleRunRequest> requests_;
    int64_t seenRefreshes_ = -1;
};

}  // namespace orvex::castle
