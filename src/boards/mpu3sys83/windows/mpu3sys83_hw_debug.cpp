/*
 * Fills the text boxes of the hardware debug window for either 6800 board and carries out its run
 * buttons. A constructor ties the model to one board and draws it once. After that,
 * ServeRunRequests works through the queued button presses and ends in Poll, which redraws through
 * Show unless debugging is disabled. Show writes the processor registers common to both boards,
 * then hands over to ShowMPU3 or ShowSYS83 for the board's own chips.
 */
#include "boards/mpu3sys83/windows/mpu3sys83_hw_debug.h"

#include "boards/mpu3/mpu3_board.h"
#include "boards/sys83/sys83_board.h"
#include "core/common/helpers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::mpu3sys83 {

using core::DoDecHex16;
using core::DoDecHex8;
using core::MakeBin8;

namespace {

void StartDisableBox(core::Control<int32_t>& box, debugger::DebuggerSettings& debug) {
    // The box starts as the flag stands.
    box.Set(debug.DebugDisabled[0] != 0 ? 1 : 0);
    // The handler keeps references to the box and the settings, so both must outlive its use. It
    // stores the flag as exactly 0 or 1.
    box.SetHandler([&box, &debug] { debug.DebugDisabled[0] = box.Value() != 0 ? 1 : 0; });
}

// One instruction, leaving the board stopped: a running board first ends
// its slice.
void StepOnce(boards::Board& board) {
    // Stop alone leaves the slice unfinished; running it out here brings the board to rest before
    // the step is asked for.
    if (board.Running()) {
        board.Stop();
        board.RunSlice();
    }
    board.SingleStep();
    // A board that still reports running after SingleStep is given a slice, so the step is not
    // left waiting for the main loop.
    if (board.Running()) board.RunSlice();
}

}  // namespace

HWDebugModel::HWDebugModel(mpu3::MPU3Board& board, debugger::DebuggerSettings& debug)
    : kind_(Board6800::MPU3), mpu3_(&board), debug_(debug) {
    StartDisableBox(DisableDbugChk, debug_);
    // The window's load shows the board as it stands, "Disable Debug" or
    // not; only the refreshes after it are held back.
    Show();
}

HWDebugModel::HWDebugModel(sys83::SYS83Board& board, debugger::DebuggerSettings& debug)
    : kind_(Board6800::System83), sys83_(&board), debug_(debug) {
    StartDisableBox(DisableDbugChk, debug_);
    // Labels start at pin 4, so index 7 is "Pin 11". Every plug gets the default text first, and
    // the known ones are named after the loop, which would otherwise overwrite them.
    for (size_t i = 0; i < PinKLabel.size(); ++i) {
        PinKLabel[i] = "Pin " + std::to_string(i + 4);
        PlugKLabel[i] = "Unknown / Unused";
    }
    PlugKLabel[0] = "Alpha Display";
    PlugKLabel[2] = "Reels 0/1";
    PlugKLabel[3] = "Reels 2/3";
    PlugKLabel[7] = "Lamp Data 1/5";
    PlugKLabel[8] = "Lamp Data 2/6";
    PlugKLabel[9] = "Lamp Data 3/7";
    PlugKLabel[10] = "Lamp Data 4/8";
    for (std::string& box : PinKOut) box = "00000000";
    for (std::string& box : OutLatch) box = "00000000";
    for (std::string& box : LampOut) box = "00000000";
    for (std::string& box : InLatch) box = "00000000";
    Show();
}

void HWDebugModel::ServeRunRequests() {
    // The queue is taken over and emptied before anything runs, so a request added while these are
    // served waits for the next call instead of disturbing the loop.
    const std::vector<HWRunRequest> requests = std::move(requests_);
    requests_.clear();
    // The cast gives both arms of the choice the common Board type. sys83_ is dereferenced only
    // when there is no MPU3 board.
    boards::Board& board = mpu3_ != nullptr ? static_cast<boards::Board&>(*mpu3_) : *sys83_;
    for (HWRunRequest request : requests) {
        switch (request) {
            case HWRunRequest::Go:
                // Go on a board that already runs does nothing.
                if (!board.Running()) board.Start();
                break;
            case HWRunRequest::Step: StepOnce(board); break;
            case HWRunRequest::Reset: board.Reset(); break;
            case HWRunRequest::Stop:
                // The same button differs by board: the MPU3 halts where it is and keeps its
                // state, while the System 83 is reset.
                if (kind_ == Board6800::MPU3)
                    board.Stop();
                else
                    board.Reset();
                break;
        }
    }
    // One refresh after the whole batch, so the boxes show the state after the last request.
    Poll();
}

void HWDebugModel::Poll() {
    // While debugging is disabled the boxes keep their last text.
    if (debug_.DebugDisabled[0] == 0) Show();
}

void HWDebugModel::Show() {
    const cpu6800::M6800Registers& r = mpu3_ != nullptr ? mpu3_->CPU().regs : sys83_->CPU().regs;
    TotalCyclesOut = std::to_string(r.TotalCycles);
    InstructionCyclesOut = std::to_string(r.InstrCycles);
    RegA = DoDecHex8(r.A);
    RegB = DoDecHex8(r.B);
    RegPC = DoDecHex16(r.PC);
    RegX = DoDecHex16(r.X);
    RegS = DoDecHex16(r.S);
    // Flags are stored as their weight in the condition codes, so dividing by it gives the 0 or 1
    // to show: an HFlag of 32 becomes 1. C has weight 1 and needs no division.
    DBugH = std::to_string(r.HFlag / 32);
    DBugI = std::to_string(r.IFlag / 16);
    DBugN = std::to_string(r.NFlag / 8);
    DBugZ = std::to_string(r.ZFlag / 4);
    DBugV = std::to_string(r.VFlag / 2);
    DBugC = std::to_string(r.CFlag);
    if (mpu3_ != nullptr)
        ShowMPU3();
    else
        ShowSYS83();
}

void HWDebugModel::ShowMPU3() {
    mpu3::MPU3Board& board = *mpu3_;
    const mpu3::MPU3Machine& m = board.Machine();
    MuXVal = std::to_string(m.Strobe.CurrentStrobe);
    // Only the first alpha display of the layout is shown.
    const render::AlphaRecord& a = m.Layout.Alphas[0];
    PointerValue = std::to_string(a.AlphaCursor);
    DigitCount = std::to_string(a.AlphaDigitCount);
    SerialCounter = std::to_string(a.AlphaBitCount);
    Character = std::to_string(a.AlphaByte);
    BrightLevel = std::to_string(a.AlphaBrightness);
    boards::ShowPTM(PTM, board.PTM().PTMs[0]);
    // The window's boxes count from 0 and the board's PIAs from 1, so box 0 shows PIA 1.
    for (size_t i = 0; i < PIAs.size(); ++i) boards::ShowPIA(PIAs[i], board.PIA().PIAs[i + 1]);
}

void HWDebugModel::ShowSYS83() {
    sys83::SYS83Board& board = *sys83_;
    const sys83::SYS83Machine& m = board.Machine();
    const sys83::SYS83Latches& latches = board.Latches();
    MuXVal = std::to_string(latches.MuxSelect);
    const render::AlphaRecord& a = m.Layout.Alphas[0];
    PointerValue = std::to_string(a.AlphaCursor);
    DigitCount = std::to_string(a.AlphaDigitCount);
    SerialCounter = std::to_string(a.AlphaBitCount);
    Character = std::to_string(a.AlphaByte);
    BrightLevel = std::to_string(a.AlphaBrightness);
    boards::ShowPTM(PTM, board.PTM().PTMs[0]);
    const sys83::SYS83InterruptState& irq = board.Interrupts();
    // Both interrupt pairs list the pending state first and the line second.
    IRQOut = {std::to_string(irq.IrqPending), std::to_string(irq.IrqLine)};
    NMIOut = {std::to_string(irq.NmiPending), std::to_string(irq.NmiLine)};
    Hz50Current = std::to_string(board.Loop().NMICycles);
    const chips::ACIAState& acia = board.ACIA().State;
    TxDataOut = MakeBin8(acia.TxData);
    RxDataOut = MakeBin8(acia.RxData);
    ControlOut = MakeBin8(acia.Control);
    StatusOut = MakeBin8(acia.Status);
    // This loop and those below take their length from the window's boxes, so the board's arrays
    // must hold at least that many entries.
    for (size_t i = 0; i < PinKOut.size(); ++i) PinKOut[i] = MakeBin8(latches.PlugK[i]);
    DataLatch = MakeBin8(latches.DataLatch);
    const chips::I4099Latch& out = board.OutputLatches();
    for (size_t i = 0; i < OutLatch.size(); ++i) OutLatch[i] = MakeBin8(out.I4099Latches[i]);
    // The lamp boxes carry on where the output boxes end: LampOut[0] shows the latch right after
    // the last one in OutLatch. Resizing OutLatch therefore shifts which latches appear as lamps.
    for (size_t i = 0; i < LampOut.size(); ++i)
        LampOut[i] = MakeBin8(out.I4099Latches[i + OutLatch.size()]);
    const chips::I4512& in = board.Selectors();
    for (size_t i = 0; i < InLatch.size(); ++i) InLatch[i] = MakeBin8(in.I4512Inputs[i]);
}

}  // namespace orvex::mpu3sys83
