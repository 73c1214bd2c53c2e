/*
 * Connects the hardware window to the board in both directions. Queued button requests are carried
 * out by ServeRunRequests, which then calls Poll; Poll passes a refresh it has not seen yet to
 * Show, which turns the values into text. The board is fetched anew through board_ in each call,
 * and a null one is tolerated. DebugDisabled[0] is shared with the board's refresh, which also
 * stops at it.
 */
#include "boards/castle/windows/castle_hw_debug.h"

#include "boards/castle/castle_board.h"
#include "core/common/helpers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::castle {

Castle1HWDebugModel::Castle1HWDebugModel(std::function<CastleBoard*()> board,
                                         debugger::DebuggerSettings& debug)
    : board_(std::move(board)), debug_(debug) {
    CellOut.fill("00");
    // The box starts as the flag stands: the main window ticks it at start.
    DisableDbugChk.Set(debug_.DebugDisabled[0] != 0 ? 1 : 0);
    // Attached after the first Set, so giving the box its starting value cannot write back to the
    // flag. The handler captures this, so the model must not move while the control can call it.
    DisableDbugChk.SetHandler(
        [this] { debug_.DebugDisabled[0] = DisableDbugChk.Value() != 0 ? 1 : 0; });
}

void Castle1HWDebugModel::ServeRunRequests() {
    // The queue is emptied before anything runs, so a request added meanwhile waits for the next
    // call. Without a board the taken requests are dropped.
    const std::vector<CastleRunRequest> requests = std::move(requests_);
    requests_.clear();
    CastleBoard* board = board_();
    if (board == nullptr) return;
    for (CastleRunRequest request : requests) {
        switch (request) {
            case CastleRunRequest::Go:
                if (!board->Running()) board->Start();
                break;
            case CastleRunRequest::Step:
                // A running machine is stopped and given a slice before the single step begins.
                if (board->Running()) {
                    board->Stop();
                    board->RunSlice();
                }
                board->SingleStep();
                if (board->Running()) board->RunSlice();
                break;
            case CastleRunRequest::Reset: {
                // Read before Reset, since Running() may answer differently afterwards.
                const bool wasRunning = board->Running();
                board->Reset();
                if (wasRunning) board->RunSlice();
                break;
            }
        }
    }
    Poll();
}

void Castle1HWDebugModel::Poll() {
    const CastleBoard* board = board_();
    if (board == nullptr) return;
    const CastleHardwareView& view = board->HardwareView();
    // seenRefreshes_ starts at -1 and the count at 0, so the first Poll counts as new even before
    // any refresh.
    if (view.Refreshes == seenRefreshes_) return;
    // Marked as seen even while debug is disabled, so unticking the box shows nothing until the
    // next refresh.
    seenRefreshes_ = view.Refreshes;
    if (debug_.DebugDisabled[0] == 0) Show(view);
}

void Castle1HWDebugModel::Show(const CastleHardwareView& v) {
    using core::DoDecHex16;
    using core::DoDecHex8;
    TotalCyclesOut = std::to_string(v.TotalCyclesOut);
    InstructionCyclesOut = std::to_string(v.InstructionCyclesOut);
    RegA = DoDecHex8(v.RegA);
    RegB = DoDecHex8(v.RegB);
    RegPC = DoDecHex16(v.RegPC);
    RegX = DoDecHex16(v.RegX);
    RegS = DoDecHex16(v.RegS);
    for (size_t i = 0; i < DBug.size(); ++i) DBug[i] = std::to_string((v.CC >> (5 - i)) & 1);
    MuXVal = std::to_string(v.MuXVal);
    PointerValue = std::to_string(v.PointerValue);
    DigitCount = std::to_string(v.DigitCount);
    SerialCounter = std::to_string(v.SerialCounter);
    Character = std::to_string(v.Character);
    BrightLevel = std::to_string(v.BrightLevel);
    for (size_t i = 0; i < CellOut.size(); ++i) CellOut[i] = core::DecToHex(v.Cells[i]);
    const chips::PIAState& p = v.PIA1;
    PIA.PIAPerInA = core::MakeBin8(p.IRA);
    PIA.PIAPerInB = core::MakeBin8(p.IRB);
    PIA.PIACRegABin = core::MakeBin8(p.CRA);
    PIA.PIACRegBBin = core::MakeBin8(p.CRB);
    PIA.PIAPerOutABin = core::MakeBin8(p.ORA);
    PIA.PIAPerOutBBin = core::MakeBin8(p.ORB);
    PIA.PIADDRABin = core::MakeBin8(p.DDRA);
    PIA.PIADDRBBin = core::MakeBin8(p.DDRB);
    PIA.PIACA1 = std::to_string(p.CA1);
    PIA.PIACB1 = std::to_string(p.CB1);
    PIA.PIACA2In = std::to_string(p.CA2In);
    PIA.PIACB2In = std::to_string(p.CB2In);
    PIA.PIACA2 = std::to_string(p.CA2Out);
    PIA.PIACB2 = std::to_string(p.CB2Out);
}

}  // namespace orvex::castle
