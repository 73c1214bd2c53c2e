#pragma once
// The model of the dot-matrix board's hardware window ("Dot Matrix
// Display"): its processor's registers, the Status latch and ring indexes,
// the timer count and cycle counts, and the Disable Debug box. It only reads
// the board; the box writes the board's debug switch.

#include <string>

#include "core/common/control.h"

namespace orvex::debugger {
struct DebuggerSettings;
}

namespace orvex::dotmatrix {

class DotMatrixBoard;

class DotMatrixHWDebugModel {
  public:
    DotMatrixHWDebugModel(const DotMatrixBoard& board, debugger::DebuggerSettings& debug);

    // "MC6809CPU"
    std::string RegPC = "0000", RegS = "0000", RegU = "0000", RegY = "0000", RegX = "0000";
    std::string RegA = "00", RegB = "00", RegDP = "00";
    std::string DBugCC = "00000000";  // bit 7 first, under "EFHINZVC"
    // "Dot Matrix Hardware"
    std::string StatusOut = "0", WritePosOut = "0", ReadPosOut = "0";
    // Sets DebugDisabled[1], the board's watches, traces and views.
    core::Control<int32_t> DisableDbugChk;
    // "General Info"
    std::string Hz50Current = "0", TotalCyclesOut = "0", InstructionCyclesOut = "0";
    // Shown, acting on nothing: the register "Unlock" box (with its "Apply"
    // button and the "Controls" frame's Reset, Go, Step and Pause beside
    // it) and the timer's "Val" box.
    core::Control<int32_t> RegUnlock;
    std::string Hz50Input = "4000";

    // Writes every box from the board as it now stands, unless "Disable
    // Debug" is ticked; a window just loaded shows the board once either way.
    void DisplayDebug();

  private:
    void Fill();

    const DotMatrixBoard& board_;
    debugger::DebuggerSettings& debug_;
};

}  // namespace orvex::dotmatrix
