#include <limits>
#include <span>

#include "emulator/emulator.h"
#include "emulator/mpu3sys83_kit.h"
#include "savestate/tech_streams.h"

namespace orvex::savestate {
namespace {

constexpr int32_t kWord = 0xFFFF;

void MPU3IRQBlock(StateStream& s, mpu3::MPU3InterruptState& irq) {
    s.Block("MPU3 IRQ");
    s.Fours(irq.IrqPending, irq.IrqLine, irq.NmiPending, irq.NmiLine);
}

void MPU3CoinsBlock(StateStream& s, mpu3::MPU3LoopCounters& loop, CarriedWords& carry) {
    s.Block("Coins");
    s.Fours(carry.CoinInputBit, loop.CoinDelay, loop.CoinLockout, loop.CoinInProgress);
    s.Two(carry.IOSelection);
    s.Four(carry.CoinSelected);
    for (size_t i = 0; i < carry.S10Timer.size(); ++i) {
        s.Four(carry.S10Timer[i]);
        s.Two(carry.S10State[i]);
    }
}

// The tone's timer copy, in the order its block gives the fields; the
// control bits travel as their own words beside the control registers.
//
// The control bits and registers are only tested bit by bit, and the high
// byte buffer is cut to a byte where a latch is formed, so they load as they
// come. The counters and latches keep 16 bits: a counter is counted down and
// the latch added back until it is not negative, and the count plus one is
// formed. The divide-by-8 count below 0 would be caught up eight cycles at
// a time from its value, and the lowest high count overflows when lowered.
void ToneTimerFields(StateStream& s, chips::PTMState& p, CarriedWords& carry) {
    std::array<int32_t, 6>& spare = carry.MPU3ToneSpares;
    s.Fours(p.CRBit0[1], spare[0]);
    for (int32_t& written : p.LatchWritten) s.Four(written);
    s.Fours(p.MSBBuffer, p.CRBit0[2]);
    s.Four(p.Prescaler, 0, std::numeric_limits<int32_t>::max(), "Prescaler");
    s.Fours(spare[1], spare[2], p.Status, p.OutputEnableChanged[0], spare[3],
            p.OutputEnableChanged[1], spare[4], p.OutputEnableChanged[2], spare[5]);
    s.Four(p.CRBit0[0]);
    for (size_t t = 0; t < 3; ++t) {
        s.Four(p.CR[t]);
        s.Four(p.Counter[t], 0, kWord, "Counter");
        s.Four(p.HighCount[t], std::numeric_limits<int32_t>::min() + 1,
               std::numeric_limits<int32_t>::max(), "HighCount");
        s.Fours(p.CRBit3[t], p.CRBit4[t], p.CRBit5[t], p.CRBit2[t], p.CRBit1[t], p.CRBit6[t],
                p.Spare59[t], p.Spare62[t], p.LatchLowZero[t]);
        s.Four(p.Latch[t], 0, kWord, "Latch");
        std::array<int32_t, 4>& words = carry.MPU3ToneWords[t];
        s.Fours(words[0], words[1], p.Output[t], p.CRBit7[t], p.CRLast[t], words[2], words[3]);
    }
}

void MPU3OptionsBlock(StateStream& s, emulator::Emulator& emu, CarriedWords& carry) {
    s.Block("MPU3 options");
    mpu3sys83::MPU3Options& o = MPU3KitOf(emu).Options;
    mpu3::MPU3Board& board = MPU3KitOf(emu).Board();
    s.Fours(o.AutoSpeed, o.CashDoor, o.BackDoor, o.CoinDelay, o.FadeTime, o.CashToken,
            o.CashTokenVal);
    // Any value: one that names no port drives nothing.
    s.Four(o.Display);
    s.Fours(o.Level10, o.Level10Val, o.Level20, o.Level20Val, o.Level100, o.Level1002,
            o.Level1002Val, o.Level100Val, o.Token1, o.Token1Val, o.Token2, o.Token2Val,
            o.MeterMask, o.MeterSense, carry.MPU3OptionSpare, o.TriacMask, o.TriacSense, o.Tuppence,
            o.TuppenceVal);
    s.Four(o.FPSDefault);
    s.Fours(o.GlowTime, o.HopperEnable, o.HopperType, o.MinDimLevel, o.Refill, o.RS232);
    // The run flag is only ever set and cleared.
    s.Fours(carry.MPU3BoardSpares[0], carry.MPU3BoardSpares[1], MPU3KitOf(emu).Running.Companion);
    s.Four(carry.MPU3HoldTimer);
    chips::LS138State& ls138 = board.LS138().State;
    // The select lines are only set and shown; the pulse, the levels and
    // the toggle flags only reach input bits of a PIA or are tested for
    // nonzero, so whatever they hold loads.
    mpu3::MPU3Oscillators& osc = board.Tone().Oscillators;
    s.Fours(ls138.LS138Select, ls138.RetriggerPulse, ls138.RetriggerCount, osc.Osc1Count,
            osc.Osc2Count, osc.Osc2Level, osc.Osc2Toggled, osc.Osc1Level, osc.Osc1Toggled,
            carry.MPU3OscSpare);
    ToneTimerFields(s, board.Tone().MPU3Snd, carry);

    mpu3::MPU3LoopCounters& loop = board.Loop();
    CommonTail(s, emu.Strobe,
               {loop.FrameCycles, emu.Run.CyclesPerFrame, carry.MPU3Hz50, carry.MPU3SpareA,
                loop.SpeedCycles, loop.FramesPerEmuSecond, emu.Run.AutoSpeed, carry.LoopCastleA,
                carry.LoopCastleB, carry.LoopSpareD, loop.CycleMark, carry.MPU3CycleNow,
                loop.ShownSpeed, loop.FrameCount, loop.PassCount, carry.MPU3PrizeHold,
                carry.MPU3PrizeHoldActive, loop.ToneCycles},
               carry.MPU3Seg7ExtenderLast, emu.MeterPulses, carry.Spares);
}

}  // namespace

void CPU6800Block(StateStream& s, cpu6800::M6800Registers& r) {
    s.Block("CPU");
    // The registers take what they hold: the core masks each address it
    // forms and cuts every bus address to 16 bits, and the boards' opcode
    // reads mask theirs.
    s.Fours(r.A, r.B, r.ExtraCycles, r.InstrCycles, r.Spare1, r.X, r.Spare2, r.PC, r.Running, r.S,
            r.Spare3);
    s.Four(r.TotalCycles, 0, cpu6800::kTotalCyclesLimit, "TotalCycles");
    s.Fours(r.WaiWait);
    // Bits 6 and up of a 6800 CC are not flags: a stream's are dropped.
    int32_t cc = r.ComposeCC();
    s.Four(cc);
    if (s.Storing()) r.DecomposeCC(cc);
}

void MPU3Stream(StateStream& s, MachineParts& parts) {
    emulator::Emulator& emu = parts.Emu;
    mpu3::MPU3Board& board = MPU3KitOf(emu).Board();
    CarriedWords& carry = parts.Carry;
    RAMBlock(s, std::span<uint8_t>(emu.Memory().RAMSpace.data(), mpu3::kMPU3RAMSize));
    CPU6800Block(s, board.CPU().regs);
    MPU3IRQBlock(s, board.Interrupts());
    PIAsBlock(s, board.PIA().PIAs);
    PTMsBlock(s, board.PTM().PTMs);
    ACIABlock(s, carry.ACIA);
    MPU3CoinsBlock(s, board.Loop(), carry);
    RS232Block(s, board.DataPort());
    InlineSoundBlock(s, parts.Sound, carry);
    AY8910Block(s, *parts.Chips.AY);
    ReelsBlock(s, emu.Layout, board.ReelStates());
    Segs7Block(s, emu.Layout);
    AlphaBlock(s, emu.Layout);
    LampsBlock(s, emu.Layout, carry.Spares);
    SwitchesBlock(s, emu.Switches);
    MPU3OptionsBlock(s, emu, carry);
    DecalsBlock(s, {emu.PriceKeys.DecalStake, emu.PriceKeys.DecalPrize, emu.PriceKeys.DecalPercent,
                    emu.Meters, emu.Solenoids, carry.Spares.DecalSpare});
}

}  // namespace orvex::savestate
