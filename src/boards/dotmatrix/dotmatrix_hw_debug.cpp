/*
 * Formats the board's registers, ring state and cycle counts as display strings, once at
 * construction and then at each refresh while DebugDisabled[1] is 0, the switch that the tick box
 * itself writes.
 */
#include "boards/dotmatrix/dotmatrix_hw_debug.h"

#include "boards/dotmatrix/dotmatrix_board.h"
#include "core/common/helpers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::dotmatrix {

DotMatrixHWDebugModel::DotMatrixHWDebugModel(const DotMatrixBoard& board,
                                             debugger::DebuggerSettings& debug)
    : board_(board), debug_(debug) {
    DisableDbugChk.Set(debug_.DebugDisabled[1] != 0 ? 1 : 0);
    // The handler captures this, so the model must stay at its address, and the settings must
    // outlive it, while the box can still call it.
    DisableDbugChk.SetHandler([this] { debug_.DebugDisabled[1] = DisableDbugChk.Value(); });
    Fill();
}

// With "Disable Debug" ticked the window keeps what it showed.
void DotMatrixHWDebugModel::DisplayDebug() {
    if (debug_.DebugDisabled[1] == 0) Fill();
}

void DotMatrixHWDebugModel::Fill() {
    const cpu6809::M6809Registers& r = board_.CPU().regs;
    RegPC = core::DoDecHex16(r.pc);
    RegS = core::DoDecHex16(r.S);
    RegU = core::DoDecHex16(r.U);
    RegY = core::DoDecHex16(r.Y);
    RegX = core::DoDecHex16(r.X);
    RegA = core::DoDecHex8(r.A);
    RegB = core::DoDecHex8(r.B);
    RegDP = core::DoDecHex8(r.dp);
    const int32_t cc = r.ComposeCC();
    // The loop below appends, so without this the text would grow by eight digits at each refresh.
    DBugCC.clear();
    for (int bit = 7; bit >= 0; --bit) DBugCC += (cc >> bit) & 1 ? '1' : '0';
    const DotMatrixState& s = board_.State();
    StatusOut = std::to_string(s.Status);
    WritePosOut = std::to_string(s.WritePos);
    ReadPosOut = std::to_string(s.ReadPos);
    Hz50Current = std::to_string(board_.Interrupts().NmiTimer);
    TotalCyclesOut = std::to_string(r.TotalCycles);
    InstructionCyclesOut = std::to_string(r.InstrCycles);
}

}  // namespace orvex::dotmatrix
