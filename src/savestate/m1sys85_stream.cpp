// The M1 and System 85 streams. Each follows its tech type's block order;
// the fields the boards do not keep travel in CarriedWords.

#include <span>

#include "core/common/memory_images.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "savestate/tech_streams.h"

namespace orvex::savestate {
namespace {

void I8279Block(StateStream& s, chips::I8279State& k) {
    s.Block("I8279");
    for (size_t i = 0; i < k.DisplayRAM.size(); ++i) s.Fours(k.DisplayRAM[i], k.Spare17[i]);
    // The chip masks the row and the address wherever it uses them.
    s.Fours(k.DisplayChanged, k.ChangedIndex, k.Spare0, k.SensorAutoInc, k.DisplayAutoInc,
            k.Spare37, k.Spare38, k.ModeBits, k.ClockPrescale, k.SensorRow, k.DisplayAddress,
            k.ReadSensor, k.WriteDisplay);
}

void NewDuartBlock(StateStream& s, chips::DUARTState& d) {
    s.Block("NewDuart");
    s.Fours(d.IVR, d.CounterValue, d.MRPointerA, d.MRPointerB, d.CounterStarted, d.IMR, d.ISR,
            d.ACR, d.OPR, d.MR1A, d.MR2A, d.MR1B, d.MR2B, d.CRA, d.CRB, d.CSRA, d.CSRB, d.SRA,
            d.SRB, d.IP, d.LastTicks, d.Prescale, d.OutputPins, d.TxTimerA, d.TxTimerB,
            d.TxEnabledB, d.TxEnabledA, d.RxEnabledA, d.RxEnabledB, d.TxDoneA, d.TxDoneB);
    // A ring position off the ring starts the next character at entry 0.
    s.Fours(d.TxPosA, d.TxPosB, d.Spare33, d.Spare34, d.CTLR, d.CTUR, d.THRA, d.THRB, d.RHRA,
            d.RHRB);
    for (size_t i = 0; i < chips::kDUARTRingSize; ++i)
        s.Fours(d.TxRingA[i], d.Spare101[i], d.TxRingB[i], d.Spare221[i]);
    s.Fours(d.Spare281, d.TxCountB, d.OutputChanged, d.IPCR, d.OPCR);
}

// The coin input and the three coin-mechanism sequences the other boards
// have, carried.
void CoinsBlock(StateStream& s, int32_t& inputs, int32_t& delay, int32_t& lockout, int32_t& busy,
                CarriedWords& carry) {
    s.Block("Coins");
    s.Fours(inputs, delay, lockout, busy);
    s.Two(carry.IOSelection);
    s.Four(carry.CoinSelected);
    for (size_t i = 0; i < carry.S10Timer.size(); ++i) {
        s.Four(carry.S10Timer[i]);
        s.Two(carry.S10State[i]);
    }
}

// The multiplex's first two columns, its enable, strobe, period and count.
// The other columns are not in the stream: they keep what the running
// machine last put in them until the game writes them again.
void LampMuxGroup(StateStream& s, m1sys85::LampMux& mux) {
    s.Four(mux.LampEnable);
    s.Four(mux.Strobe, 0, 15, "Strobe");
    s.Fours(mux.Lamps1[0], mux.Lamps1[1]);
    s.Four(mux.StrobePeriod, 1, machine::kMaxCyclesPerFrame, "StrobePeriod");
    s.Fours(mux.StrobeCount);
}

void M1OptionsBlock(StateStream& s, emulator::Emulator& emu, CarriedWords& carry) {
    s.Block("M1 options");
    m1::M1Board& board = M1KitOf(emu).Board();
    m1::M1Latch& latch = board.Latch();
    m1::M1LoopCounters& loop = board.Loop();
    m1sys85::M1Config& c = M1KitOf(emu).Options;
    s.Fours(latch.AlarmEnable, latch.Enable, carry.M1MuxValue, latch.PSURelay, latch.RAMEnable);
    s.Four(M1KitOf(emu).Running.Loop);
    if (s.Storing()) M1KitOf(emu).Running.Companion = M1KitOf(emu).Running.Loop;
    // The bank and the flip phase are only tested, for nonzero and for 1.
    s.Fours(latch.M1Bank, loop.TestSwitchRelease, latch.FlipPhase, latch.FlipCycles,
            latch.WatchdogCount);
    s.Fours(c.AutoSpeed, c.BackDoor, c.CashDoor, c.CashToken, c.CashTokenVal, c.CoinDelay,
            c.FadeTime);
    s.Four(c.FPSDefault);
    s.Fours(c.GlowTime, c.HopperEnable, c.HopperType, c.MinDimLevel, c.Level10, c.Level10Val,
            c.Level20, c.Level20Val, c.Level100, c.Level100Val, c.Level1002, c.Level1002Val,
            c.Token1, c.Token1Val, c.Token2, c.Token2Val, c.Spare, c.Refill, c.RS232, c.Tuppence,
            c.TuppenceVal);
    CommonTail(s, emu.Strobe,
               {loop.FrameCycleCount, emu.Run.CyclesPerFrame, carry.Hz50Cycles, carry.LoopSpareA,
                carry.LoopSpareB, carry.LoopSpareC, emu.Run.AutoSpeed, carry.LoopCastleA,
                carry.LoopCastleB, carry.LoopSpareD, loop.WindowStartCycles, carry.WindowEnd,
                loop.SpeedMeterMHz, loop.FrameCounter, loop.BlockCount, carry.PrizeTimer,
                carry.PrizeTimerActive, loop.SoundCycleCount},
               carry.Seg7ExtenderLast, emu.MeterPulses, carry.Spares);
    s.Fours(loop.SampleTickCount);
    LampMuxGroup(s, board.Mux());
}

void SYS85OptionsBlock(StateStream& s, emulator::Emulator& emu, CarriedWords& carry) {
    s.Block("SYS85 options");
    sys85::SYS85Board& board = SYS85KitOf(emu).Board();
    sys85::SYS85LoopCounters& loop = board.Loop();
    sys85::SYS85IRQ& irq = board.Interrupts();
    m1sys85::SYS85Config& c = SYS85KitOf(emu).Options;
    // The settings' AutoSpeed is written twice; the second is the one kept.
    int32_t firstAutoSpeed = c.AutoSpeed;
    s.Four(firstAutoSpeed);
    for (int32_t& dip : c.DIPs) s.Four(dip);
    s.Fours(c.AutoSpeed, c.AvoidDescramble, c.BackDoor, c.CashToken, c.CashTokenVal, c.CoinDelay,
            c.FadeTime);
    s.Four(c.FPSDefault);
    s.Fours(c.GlowTime, c.HopperEnable, c.HopperType, c.MinDimLevel, c.Level10, c.Level10Val,
            c.Level20, c.Level20Val, c.Level100, c.Level1002, c.Level1002Val, c.Level100Val,
            c.Token1, c.Token1Val, c.Token2, c.Token2Val, c.Refill, c.RS232, c.Tuppence,
            c.TuppenceVal);
    s.Fours(carry.SYS85Reserved[0], carry.SYS85Reserved[1]);
    // Every use of the switch row takes its low three bits.
    s.Four(loop.MuxRow);
    s.Fours(irq.IRQStatus, carry.SYS85Reserved[2], carry.SYS85MuxMode, carry.SYS85Reserved[3]);
    s.Four(SYS85KitOf(emu).Running.Loop);
    if (s.Storing()) SYS85KitOf(emu).Running.Companion = SYS85KitOf(emu).Running.Loop;
    s.Fours(carry.SYS85Reserved[4], carry.SYS85HoldTimer, irq.IRQTimer);
    CommonTail(s, emu.Strobe,
               {loop.FrameCycleCount, emu.Run.CyclesPerFrame, carry.Hz50Cycles, carry.LoopSpareA,
                carry.LoopSpareB, carry.LoopSpareC, emu.Run.AutoSpeed, carry.LoopCastleA,
                carry.LoopCastleB, carry.LoopSpareD, loop.WindowStartCycles, carry.WindowEnd,
                loop.SpeedMeterMHz, loop.FrameCounter, loop.BlockCount, carry.PrizeTimer,
                carry.PrizeTimerActive, loop.SoundCycleCount},
               carry.Seg7ExtenderLast, emu.MeterPulses, carry.Spares);
    LampMuxGroup(s, board.Mux());
}

// Four output latches (eight bits each) in one word, latch `first` lowest.
int32_t PackLatches(const chips::I4099Latch& l, int32_t first) {
    int32_t word = 0;
    for (int32_t i = 0; i < 4; ++i) word |= (l.ReadLatch(first + i) & 0xFF) << (8 * i);
    return word;
}
void UnpackLatches(chips::I4099Latch& l, int32_t first, int32_t word) {
    for (int32_t i = 0; i < 4; ++i)
        l.I4099Latches[static_cast<size_t>(first + i)] = (word >> (8 * i)) & 0xFF;
}

void SYS83OptionsBlock(StateStream& s, emulator::Emulator& emu, CarriedWords& carry) {
    s.Block("SYS83 options");
    mpu3sys83::SYS83Options& o = SYS83KitOf(emu).Options;
    sys83::SYS83Board& board = SYS83KitOf(emu).Board();
    sys83::SYS83Latches& latches = board.Latches();
    sys83::SYS83LoopCounters& loop = board.Loop();
    chips::I4099Latch& outputs = board.OutputLatches();
    s.Four(o.AutoSpeed);
    for (int32_t& dip : o.DIPs) s.Four(dip);
    s.Fours(o.BackDoor, o.CoinDelay, o.FadeTime, o.CashToken, o.CashTokenVal, o.Level10,
            o.Level10Val, o.Level20, o.Level20Val, o.Level100, o.Level1002, o.Level1002Val,
            o.Level100Val, o.Token1, o.Token1Val, o.Token2, o.Token2Val, o.Tuppence, o.TuppenceVal);
    s.Four(o.FPSDefault);
    s.Fours(o.GlowTime, o.HopperEnable, o.HopperType, o.MinDimLevel, o.Refill, o.RS232);
    s.Fours(latches.Switch34Hold, latches.DataLatch);
    // The two reserved words carry output latches 5-8 and 9-12.
    int32_t low = PackLatches(outputs, 5);
    s.Four(low);
    // Only its low bit is used, as a switch input.
    s.Four(latches.MuxSelect);
    // Every plug K latch at its own row.
    for (int32_t& k : latches.PlugK) s.Four(k);
    s.Four(SYS83KitOf(emu).Running.Companion);
    s.Fours(latches.StatusLEDs, latches.TestSwitchHold);
    for (int32_t& input : board.Selectors().I4512Inputs) s.Four(input);
    // Every use of a latch tests its bits, so a wider word loads.
    for (size_t n = 0; n < 5; ++n) s.Four(outputs.I4099Latches[n]);
    s.Four(loop.NMICycles);
    int32_t high = PackLatches(outputs, 9);
    s.Four(high);
    // Latches 13-16 travel in the tail's first Castle word, which this board
    // has no use for.
    int32_t top = PackLatches(outputs, 13);
    CommonTail(s, emu.Strobe,
               {loop.FrameCycles, emu.Run.CyclesPerFrame, carry.Hz50Cycles, carry.LoopSpareA,
                carry.LoopSpareB, carry.LoopSpareC, emu.Run.AutoSpeed, top, carry.LoopCastleB,
                carry.LoopSpareD, loop.CycleMark, carry.WindowEnd, loop.ShownSpeed, loop.FrameCount,
                loop.PassCount, carry.PrizeTimer, carry.PrizeTimerActive, loop.PSGCycles},
               carry.Seg7ExtenderLast, emu.MeterPulses, carry.Spares);
    // The lamp columns follow the latches again after the load (PostLoad).
    LampMuxGroup(s, board.Mux());
    if (s.Storing()) {
        UnpackLatches(outputs, 5, low);
        UnpackLatches(outputs, 9, high);
        UnpackLatches(outputs, 13, top);
    }
}

DecalParts Decals(emulator::Emulator& emu, CarriedWords& carry) {
    return {emu.PriceKeys.DecalStake,
            emu.PriceKeys.DecalPrize,
            emu.PriceKeys.DecalPercent,
            emu.Meters,
            emu.Solenoids,
            carry.Spares.DecalSpare};
}

}  // namespace

void M1Stream(StateStream& s, MachineParts& parts) {
    emulator::Emulator& emu = parts.Emu;
    m1::M1Board& board = M1KitOf(emu).Board();
    CarriedWords& carry = parts.Carry;
    m1::M1IRQ& irq = board.Interrupts();
    m1::M1LoopCounters& loop = board.Loop();
    RAMBlock(s, std::span<uint8_t>(emu.Memory().RAMSpace.data(), m1::kM1RAMSize));
    CPU6809Block(s, board.CPU().regs);
    s.Block("M1 IRQ");
    s.Fours(irq.FIRQSource, irq.FIRQLine, carry.M1IRQRequest, irq.IRQLine, irq.NMIRequest,
            irq.NMILine);
    M1OptionsBlock(s, emu, carry);
    I8279Block(s, board.Keyboard().I8279s[0]);
    PIAsBlock(s, board.PIAs());
    ACIABlock(s, carry.ACIA);
    NewDuartBlock(s, board.DUART().State);
    CoinsBlock(s, loop.CoinInputs, loop.CoinDelay, loop.CoinLockout, loop.CoinBusy, carry);
    InlineSoundBlock(s, parts.Sound, carry);
    OKIBlock(s, *parts.Chips.OKI, parts.Sound, carry.Slots);
    NECBlock(s, *parts.Chips.NEC, parts.Sound, carry.Slots);
    AY8910Block(s, board.PSG().State);
    ReelsBlock(s, emu.Layout, board.ReelStates());
    Segs7Block(s, emu.Layout);
    AlphaBlock(s, emu.Layout);
    LampsBlock(s, emu.Layout, carry.Spares);
    SwitchesBlock(s, emu.Switches);
    RS232Block(s, board.DataPort());
    DecalsBlock(s, Decals(emu, carry));
}

// The RAM block holds the first 2 KB of the 8 KB the program works in, as
// stored states and peers have it; the rest follows the last block, where
// readers of that layout stop, and is restored when a stream carries it.
void SYS85Stream(StateStream& s, MachineParts& parts) {
    emulator::Emulator& emu = parts.Emu;
    sys85::SYS85Board& board = SYS85KitOf(emu).Board();
    CarriedWords& carry = parts.Carry;
    sys85::SYS85IRQ& irq = board.Interrupts();
    sys85::SYS85LoopCounters& loop = board.Loop();
    std::span<uint8_t> ram(emu.Memory().RAMSpace.data(), sys85::kSYS85RAMSize);
    RAMBlock(s, ram.first(kSYS85StreamRAM));
    CPU6809Block(s, board.CPU().regs);
    s.Block("SYS85 IRQ");
    s.Fours(irq.FIRQRequest, irq.FIRQLine, irq.IRQRequest, irq.IRQLine, irq.Spare, irq.NMILine);
    PTMsBlock(s, carry.PTMs);
    ACIABlock(s, carry.ACIA);
    CoinsBlock(s, loop.CoinInputs, loop.CoinDelay, loop.CoinLockout, loop.CoinBusy, carry);
    InlineSoundBlock(s, parts.Sound, carry);
    AY8910Block(s, board.PSG().State);
    ReelsBlock(s, emu.Layout, board.ReelStates());
    Segs7Block(s, emu.Layout);
    AlphaBlock(s, emu.Layout);
    LampsBlock(s, emu.Layout, carry.Spares);
    SwitchesBlock(s, emu.Switches);
    SYS85OptionsBlock(s, emu, carry);
    RS232Block(s, board.DataPort());
    DecalsBlock(s, Decals(emu, carry));
    const std::span<uint8_t> rest = ram.subspan(kSYS85StreamRAM);
    // A cut-off rest is a damaged stream, not an older one.
    s.Require(s.Remaining() == 0 || s.Remaining() >= rest.size());
    if (s.Writing() || s.Remaining() >= rest.size()) {
        s.Block("RAM 0800-1FFF");
        s.Bytes(rest);
    }
}

// The interrupt block carries the System 83's own request and line words.
void SYS83Stream(StateStream& s, MachineParts& parts) {
    emulator::Emulator& emu = parts.Emu;
    sys83::SYS83Board& board = SYS83KitOf(emu).Board();
    CarriedWords& carry = parts.Carry;
    sys83::SYS83LoopCounters& loop = board.Loop();
    RAMBlock(s, std::span<uint8_t>(emu.Memory().RAMSpace.data(), sys83::kSYS83RAMSize));
    CPU6800Block(s, board.CPU().regs);
    s.Block("SYS83 IRQ");
    sys83::SYS83InterruptState& irq = board.Interrupts();
    s.Fours(irq.IrqPending, irq.IrqLine, irq.NmiPending, irq.NmiLine);
    PTMsBlock(s, board.PTM().PTMs);
    ACIABlock(s, board.ACIA().State);
    CoinsBlock(s, carry.CoinInputBit, loop.CoinDelay, loop.CoinLockout, loop.CoinInProgress, carry);
    InlineSoundBlock(s, parts.Sound, carry);
    AY8910Block(s, board.PSG().State);
    ReelsBlock(s, emu.Layout, board.ReelStates());
    Segs7Block(s, emu.Layout);
    AlphaBlock(s, emu.Layout);
    LampsBlock(s, emu.Layout, carry.Spares);
    SwitchesBlock(s, emu.Switches);
    SYS83OptionsBlock(s, emu, carry);
    RS232Block(s, board.DataPort());
    DecalsBlock(s, Decals(emu, carry));
}

}  // namespace orvex::savestate
