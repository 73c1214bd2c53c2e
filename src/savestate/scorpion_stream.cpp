// The Scorpion 2 and Scorpion 1 streams. Both boards share the alphanumeric
// controller group, the serial receiver, the board latches and the output
// multiplexer group of their options blocks; the Scorpion 2 adds the whole
// dot-matrix board, which the stream carries until the board is fitted.

#include <limits>
#include <span>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "emulator/emulator.h"
#include "emulator/scorpion_kit.h"
#include "savestate/tech_streams.h"

namespace orvex::savestate {
namespace {

using scorpion::ScorpBoardBase;
using scorpion::ScorpLoopCounters;

// Far enough from the integer's ends for a step's cycles (at most a few
// hundred) and the distance to the timer's tick.
constexpr int32_t kNmiTimerReach = std::numeric_limits<int32_t>::max() - 0xFFFF;

// The coin input of the panel's coin buttons; the mechanism words the
// Scorpion boards have no mechanism for are carried.
void ScorpCoinsBlock(StateStream& s, ScorpLoopCounters& loop, CarriedWords& carry) {
    s.Block("Coins");
    s.Fours(loop.CoinInput, loop.CoinDelay, loop.CoinLockout, loop.CoinBusy);
    s.Two(carry.IOSelection);
    s.Four(carry.ScorpCoinKind);
    for (size_t i = 0; i < carry.ScorpMechTimer.size(); ++i) {
        s.Four(carry.ScorpMechTimer[i]);
        s.Two(carry.ScorpMechState[i]);
    }
}

template <class Config>
void ScorpSettingsFields(StateStream& s, Config& o) {
    s.Fours(o.AutoSpeed, o.BackDoor, o.CashDoor, o.CashToken, o.CashTokenVal, o.CoinDelay,
            o.FadeTime);
    s.Four(o.FPSDefault);
    s.Fours(o.GlowTime, o.HopperEnable, o.HopperType, o.MinDimLevel, o.Level10, o.Level10Val,
            o.Level20, o.Level20Val, o.Level100, o.Level1002, o.Level1002Val, o.Level100Val,
            o.Token1, o.Token1Val, o.Token2, o.Token2Val, o.MDM, o.Spare, o.Refill, o.RS232,
            o.Tuppence, o.TuppenceVal, o.UseDisplayPort);
}

// The multiplexer group carries the strobe state and the first two column
// bytes; the program writes the columns again on its next refresh.
void MuxGroup(StateStream& s, scorpion::LampMux& mux) {
    s.Four(mux.Enable);
    s.Four(mux.Strobe, 0, 15, "Strobe");
    s.Fours(mux.ColumnA[0], mux.ColumnA[1]);
    // A period below one cycle would step the strobe at every instruction
    // and, once negative, run its cycle count up until it overflows.
    s.Four(mux.StrobePeriod, 1, std::numeric_limits<int32_t>::max(), "StrobePeriod");
    s.Four(mux.StrobeCycles);
}

void AlphaGroup(StateStream& s, chips::ScorpAlphaController& alpha) {
    chips::ScorpAlphaState& a = alpha.State;
    s.Fours(a.Character);
    // The cursor may stand off the display, where stores are refused.
    s.Fours(a.BufferPoint);
    s.Fours(a.DispMode);
    // The flash reload is (15 - rate) x 20,000 cycles, which a rate far
    // outside 0-15 takes past 32 bits.
    s.Four(a.FlashRate, 0, 15, "FlashRate");
    s.Fours(a.FlashTimer);
    s.Four(a.WindowStart, 0, 15, "WindowStart");
    s.Four(a.WindowEnd, 0, 15, "WindowEnd");
    s.Fours(a.Special, a.Intensity, a.FlashOn, a.CustomChar[0], a.CustomChar[1], a.UserDef,
            a.DotAdded, a.FlashAdded, a.LastPos, a.ResetLine);
    for (size_t j = 0; j < 16; ++j)
        s.Fours(a.DisplayChar[j], a.FlashChar[j], a.BlankChar[j], a.DotChar[j]);
    chips::Scorp1AlphaReceiver& r = alpha.Receiver;
    s.Fours(r.Data, r.LastClock, r.Clock);
    for (int32_t& bit : r.Bits) s.Four(bit);
    s.Four(r.BitCount, 0, 7, "BitCount");
}

void ScorpTail(StateStream& s, emulator::Emulator& emu, ScorpLoopCounters& loop,
               CarriedWords& carry) {
    CommonTail(s, emu.Strobe,
               {loop.FrameCycles, emu.Run.CyclesPerFrame, carry.ScorpHz50, carry.ScorpLoopSpareA,
                loop.FpsCycles, loop.FramesPerEmuSecond, emu.Run.AutoSpeed, carry.LoopCastleA,
                carry.LoopCastleB, carry.LoopSpareD, loop.SpeedWindowStartCycles,
                loop.SpeedWindowEndCycles, loop.ShownSpeed, loop.FrameCount, loop.InstructionCount,
                carry.ScorpPrizeTimer, carry.ScorpPrizeActive, carry.ScorpSynth},
               carry.ScorpSeg7ExtenderLast, emu.MeterPulses, carry.Spares);
}

// The board's own two-cell run flag, one word of the stream. The
// processor's flag, which the loop tests as well, comes from the CPU block
// alone.
void RunFlag(StateStream& s, boards::RunFlags& running) {
    s.Four(running.Loop);
    if (s.Storing()) running.Companion = running.Loop;
}

void Scorp2OptionsBlock(StateStream& s, emulator::Emulator& emu, CarriedWords& carry) {
    s.Block("Scorp2 options");
    scorpion::Scorp2Board& board = Scorp2KitOf(emu).Board();
    ScorpLoopCounters& loop = board.Loop();
    scorpion::Scorp2Latches& latches = board.Latches();
    s.Fours(carry.ScorpBoardSpare, carry.ScorpMuxVal, latches.Bank);
    RunFlag(s, Scorp2KitOf(emu).Running);
    s.Fours(loop.TestSwitchTimer, loop.Watchdog);
    ScorpSettingsFields(s, Scorp2KitOf(emu).Options);
    s.Fours(latches.TriacLatch, loop.PayoutLatch, latches.PayscsLatch, loop.MeterLatch,
            carry.ScorpLatchSpare);
    MuxGroup(s, board.Mux());
    AlphaGroup(s, Scorp2KitOf(emu).Alpha());
    s.Fours(latches.ControlLatch, carry.ScorpSpareB, loop.SoundTickCycles);
    ScorpTail(s, emu, loop, carry);
}

void Scorp1OptionsBlock(StateStream& s, emulator::Emulator& emu, CarriedWords& carry) {
    s.Block("Scorp1 options");
    scorpion::Scorp1Board& board = Scorp1KitOf(emu).Board();
    ScorpLoopCounters& loop = board.Loop();
    scorpion::Scorp1Latches& latches = board.Latches();
    s.Fours(carry.ScorpBoardSpare, latches.WriteGuard, latches.MuxLatch1, latches.MuxLatch2);
    s.Four(latches.Bank, 0, 3, "Bank");
    RunFlag(s, Scorp1KitOf(emu).Running);
    s.Fours(loop.TestSwitchTimer, loop.Watchdog);
    // The settings word in UseDisplayPort's place is the Scorpion 1's copy
    // of it, which only a restored state sets.
    ScorpSettingsFields(s, Scorp1KitOf(emu).Options);
    s.Fours(carry.ScorpTriac, loop.PayoutLatch, carry.ScorpPort38, loop.MeterLatch,
            carry.ScorpLatchSpare);
    MuxGroup(s, board.Mux());
    AlphaGroup(s, Scorp1KitOf(emu).Alpha());
    s.Fours(board.Interrupts().TimerCycles, carry.ScorpControl, carry.ScorpSpareB,
            loop.SoundTickCycles);
    ScorpTail(s, emu, loop, carry);
}

void Scorp2IRQBlock(StateStream& s, scorpion::Scorp2InterruptState& q) {
    s.Block("Scorp2 IRQ");
    s.Fours(q.TimerIRQEnable, q.FIRQRequest, q.FIRQLine, q.TimerIRQRequest, q.IRQLine, q.IRQSpareB,
            q.NMIPending, q.PrevFIRQLine, q.PrevIRQLine, q.IRQSpareA, q.TimerCycles);
}

void Scorp1IRQBlock(StateStream& s, scorpion::Scorp1InterruptState& q) {
    s.Block("Scorp1 IRQ");
    s.Fours(q.FIRQRequest, q.FIRQLine, q.TimerIRQRequest, q.IRQLine, q.IRQSpareB, q.NMIPending);
}

void DotMatrixBlocks(StateStream& s, dotmatrix::DotMatrixBoard& board, render::DotMatRecord& d,
                     CarriedWords& carry) {
    using namespace dotmatrix;
    s.Block("DMD RAM");
    s.Bytes(board.RAM());
    cpu6809::M6809Registers& r = board.CPU().regs;
    s.Block("DMD CPU");
    // As the main processor's block: the accumulators as they come; dp and
    // the address registers reach pc, with which the board reads its images.
    s.Fours(r.A, r.B);
    s.Four(r.dp, 0, 0xFF, "dp");
    s.Four(r.X, 0, 0xFFFF, "X");
    s.Four(r.Y, 0, 0xFFFF, "Y");
    s.Four(r.S, 0, 0xFFFF, "S");
    s.Four(r.U, 0, 0xFFFF, "U");
    s.Four(r.pc, 0, 0xFFFF, "pc");
    int32_t cc = r.ComposeCC();
    s.Four(cc);
    if (s.Storing()) r.DecomposeCC(cc);
    s.Fours(r.ExtraCycles, r.CwaiWait);
    // A waiting board counts the last step's cycles again at every turn:
    // that count must move time on.
    s.Four(r.InstrCycles, 0, 255, "InstrCycles");
    s.Fours(r.Reserved2, r.Reserved3, r.Reserved1, r.Running, r.Reserved4, r.Reserved5, r.Reserved6,
            r.SyncWait);
    // A stopped board falls behind by at most what a restart catches up.
    s.Four(r.SliceCycles, -kMaxTurnDebt, kTurnCycles * 20, "SliceCycles");
    s.Four(r.TotalCycles, 0, cpu6809::kTotalCyclesWrap, "TotalCycles");
    s.Block("DMD IRQ");
    DotMatrixInterruptState& q = board.Interrupts();
    // The flags are only tested for nonzero: any value loads.
    s.Fours(q.SpareB, q.UnusedFirqRequest, q.FirqRequest, q.DataPending, q.IrqRequest, q.NmiLatch,
            q.NmiRequest, q.PrevFirqLine, q.PrevIrqLine, q.SpareA);
    // A count behind the tick waits the longer, one past it takes the tick
    // at the next step.
    s.Four(q.NmiTimer, -kNmiTimerReach, kNmiTimerReach, "NmiTimer");
    s.Block("DMD options");
    DotMatrixState& b = board.State();
    const int32_t rowByte = s.Four(b.RowByte, 0, kRowBytes - 1, "RowByte");
    const int32_t row = s.Four(b.Row, 0, kRows - 1, "Row");
    s.Four(carry.DMDSpare);
    const int32_t framePos = s.Four(b.FramePos, 0, kFrameBytes - 1, "FramePos");
    // Wide: a refused stream's row may be any 32-bit value.
    s.Require(int64_t{framePos} == int64_t{row} * kRowBytes + rowByte);
    s.Four(b.ReadPos, 0, kRingSize - 1, "ReadPos");
    // The run flag, the status, the change flag, the ring, the frame and the
    // dots are only ever tested bit by bit or for zero.
    s.Fours(b.Running, b.Status, b.FrameChanged);
    s.Four(b.WritePos, 0, kRingSize - 1, "WritePos");
    for (int32_t& cell : b.ReadBuf) s.Four(cell);
    s.Four(carry.DMDReadBufTail);
    for (int32_t& cell : b.FrameBuf) s.Four(cell);
    s.Four(carry.DMDFrameBufTail);
    for (int32_t& cell : b.Dots.DotMatrixDots) s.Four(cell);
    static_assert(kDots + std::tuple_size_v<decltype(carry.DMDDotsTail)> == 1408);
    for (int32_t& cell : carry.DMDDotsTail) s.Four(cell);
    s.Fours(carry.DMDSpares[0], carry.DMDSpares[1], carry.DMDSpares[2], carry.DMDSpares[3]);
    s.Fours(d.DotMatColourB, d.DotMatColourG, d.DotMatColourR, d.DotMatBorder, d.DotMatColour,
            d.DotMatGlassColourB, d.DotMatGlassColourG, d.DotMatGlassColourR, d.DotMatGlassH,
            d.DotMatGlassW, d.DotMatH, d.DotMatSelected, d.DotMatVisible, d.DotMatW, d.DotMatX,
            d.DotMatY);
}

void ScorpTailBlocks(StateStream& s, MachineParts& parts, ScorpBoardBase& board) {
    emulator::Emulator& emu = parts.Emu;
    CarriedWords& carry = parts.Carry;
    ScorpCoinsBlock(s, board.Loop(), carry);
    InlineSoundBlock(s, parts.Sound, carry, &board.Loop().CoinInhibit);
    OKIBlock(s, *parts.Chips.OKI, parts.Sound, carry.Slots);
    NECBlock(s, *parts.Chips.NEC, parts.Sound, carry.Slots);
    YMZ280BBlock(s, *parts.Chips.YMZ, parts.Sound);
    AY8910Block(s, *parts.Chips.AY);
    ReelsBlock(s, emu.Layout, board.ReelStates());
    Segs7Block(s, emu.Layout);
    AlphaBlock(s, emu.Layout);
    LampsBlock(s, emu.Layout, carry.Spares);
    SwitchesBlock(s, emu.Switches);
    RS232Block(s, board.DataPort());
    DecalsBlock(s, {emu.PriceKeys.DecalStake, emu.PriceKeys.DecalPrize, emu.PriceKeys.DecalPercent,
                    emu.Meters, emu.Solenoids, carry.Spares.DecalSpare});
}

}  // namespace

void Scorp2Stream(StateStream& s, MachineParts& parts) {
    emulator::Emulator& emu = parts.Emu;
    scorpion::Scorp2Board& board = Scorp2KitOf(emu).Board();
    RAMBlock(s, std::span<uint8_t>(emu.Memory().RAMSpace.data(), scorpion::kScorpRAMSize));
    CPU6809Block(s, board.CPU().regs);
    Scorp2IRQBlock(s, board.Interrupts());
    ACIABlock(s, parts.Carry.ACIA);
    Scorp2OptionsBlock(s, emu, parts.Carry);
    DotMatrixBlocks(s, emu.DotMatrix(), emu.Layout.DotMat, parts.Carry);
    ScorpTailBlocks(s, parts, board);
}

void Scorp1Stream(StateStream& s, MachineParts& parts) {
    emulator::Emulator& emu = parts.Emu;
    scorpion::Scorp1Board& board = Scorp1KitOf(emu).Board();
    RAMBlock(s, std::span<uint8_t>(emu.Memory().RAMSpace.data(), scorpion::kScorpRAMSize));
    CPU6809Block(s, board.CPU().regs);
    Scorp1IRQBlock(s, board.Interrupts());
    ACIABlock(s, board.ACIA().State);
    Scorp1OptionsBlock(s, emu, parts.Carry);
    ScorpTailBlocks(s, parts, board);
}

}  // namespace orvex::savestate
