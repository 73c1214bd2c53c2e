/*
 * Walks the MPU4 machine's state block by block through a StateStream, and the same code serves
 * writing, checking and loading because the stream object decides what each call does. MPU4Stream
 * sets the order of the blocks, and the helpers above it handle coins and options. A value is
 * found by its position alone, so the order of calls is the layout. Fields come from the board,
 * the emulator and CarriedWords.
 */
#include <span>

#include "core/common/memory_images.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "savestate/tech_streams.h"

namespace orvex::savestate {
namespace {

// The coin state is gathered from three owners: the pulse time left is in the run control, the
// lockout, kind and mechanisms are on the board, and the input bit is carried.
void CoinsBlock(StateStream& s, mpu4::MPU4Board& board, machine::RunControl& run,
                CarriedWords& carry) {
    s.Block("Coins");
    mpu4::MPU4CoinState& coins = board.Coins();
    s.Fours(carry.CoinInputBit, run.CoinPulseLeft, coins.CoinLockout, coins.CoinBusy);
    s.Two(carry.IOSelection);
    s.Four(coins.CoinKind);
    // Timer and state alternate, so mechanism 0 is complete before mechanism 1 begins.
    for (mpu4::S10CoinMechState& mech : coins.S10CoinMech) {
        s.Four(mech.Timer);
        // Any state other than idle and pause ends the sequence.
        s.Two(mech.State);
    }
}

void MPU4OptionsBlock(StateStream& s, emulator::Emulator& emu, CarriedWords& carry) {
    s.Block("MPU4 options");
    mpu4::MPU4Options& o = MPU4KitOf(emu).Options;
    mpu4::MPU4Board& board = MPU4KitOf(emu).Board();
    s.Fours(o.AltBank, o.AutoSpeed, o.CashDoor, o.CoinDelay, o.FadeTime, o.FlipBank, o.FlipBank2);
    s.Four(o.FPSDefault);
    s.Fours(o.GlowTime, o.HopperEnable, o.HopperType, carry.OptionBankLock, o.LampExtender,
            o.MinDimLevel, o.Link7, o.LinkGameEnable, o.LinkGameIdent, o.MarsType, o.MuxDrive,
            o.PrizeEnable, o.Refill, o.RS232, o.Seg7Extender);
    // Each inversion setting is followed by its reel extender entry, so the array cannot be walked
    // in a loop here.
    s.Fours(o.AuxInv1, o.ReelExtender[0], o.AuxInv2, o.ReelExtender[1]);
    for (int32_t& delay : o.S10Delay) s.Four(delay);
    for (int32_t& sw : o.S10Switches) s.Four(sw);

    mpu4::MPU4BankState& bank = board.Bank();
    mpu4::MPU4LoopCounters& loop = board.Loop();
    s.Four(bank.AltBankHold);
    s.Fours(carry.MPU4SpareA, carry.MPU4SpareB);
    // The check below uses the returned value, not the field, since a checking pass leaves the
    // machine's own field untouched. A base of exactly one bank size passes, while one byte more
    // leaves a remainder and is refused.
    const int32_t base = s.Four(bank.BankBase);
    // The next write of a bank latch forms the bank, and so the ROM base,
    // from BS0, and a write that forms none takes the base from the bank
    // number; BS1 is only compared and shown.
    s.Four(bank.BS0, 0, 3, "BS0");
    s.Four(bank.BS1);
    s.Four(bank.Bank, 0, static_cast<int32_t>(core::kROMBanks) - 1, "Bank");
    // The alternate-bank reset leaves the base at bank 1 whatever the bank
    // number says, so the base is checked as a bank start of its own.
    s.Require(base >= 0 && base % static_cast<int32_t>(core::kROMBankSize) == 0 &&
              base < static_cast<int32_t>(core::kROMSpaceSize));
    s.Fours(carry.ViewOffsetX, carry.MPU4MuxVal);
    s.Four(MPU4KitOf(emu).Running.Loop);
    // The stream holds only one run flag, so a load copies it to the companion to keep the pair
    // equal.
    if (s.Storing()) MPU4KitOf(emu).Running.Companion = MPU4KitOf(emu).Running.Loop;
    s.Four(loop.TestSwitchHold);

    // The braced words are matched by position, so two swapped entries would still compile but
    // load into each other's fields.
    CommonTail(s, emu.Strobe,
               {loop.FrameCycles, emu.Run.CyclesPerFrame, loop.Hz50Cycles, loop.EventPumpCounter,
                loop.SpeedCycles, loop.FramesPerEmuSecond, emu.Run.AutoSpeed, carry.LoopCastleA,
                carry.LoopCastleB, carry.LoopSpareD, loop.CycleMark, loop.CycleNow, loop.ShownSpeed,
                loop.FrameCount, loop.InstrCounter, loop.PrizeHold, loop.PrizeHoldActive,
                loop.SynthCycles},
               board.Seg7ExtenderLast(), emu.MeterPulses, carry.Spares);
}

}  // namespace

void MPU4Stream(StateStream& s, MachineParts& parts) {
    emulator::Emulator& emu = parts.Emu;
    mpu4::MPU4Board& board = MPU4KitOf(emu).Board();
    CarriedWords& carry = parts.Carry;
    RAMBlock(s, std::span<uint8_t>(emu.Memory().RAMSpace.data(), mpu4::kMPU4RAMSize));
    CPU6809Block(s, board.CPU().regs);
    PIAsBlock(s, board.PIA().PIAs);
    PTMsBlock(s, board.PTM().PTMs);
    ACIABlock(s, carry.ACIA);
    MPU4DuartBlock(s, board.Hopper().Lines);
    // Only the first hopper record is handed to the stream.
    HoppersBlock(s, board.Hopper().Records[0]);
    CoinsBlock(s, board, emu.Run, carry);
    RS232Block(s, board.DataPort());
    InlineSoundBlock(s, parts.Sound, carry);
    OKIBlock(s, *parts.Chips.OKI, parts.Sound, carry.Slots);
    NECBlock(s, *parts.Chips.NEC, parts.Sound, carry.Slots);
    AY8910Block(s, *parts.Chips.AY);
    ReelsBlock(s, emu.Layout, board.ReelStates());
    Segs7Block(s, emu.Layout);
    AlphaBlock(s, emu.Layout);
    LampsBlock(s, emu.Layout, carry.Spares);
    SwitchesBlock(s, emu.Switches);
    MPU4OptionsBlock(s, emu, carry);
    DecalsBlock(s, {emu.PriceKeys.DecalStake, emu.PriceKeys.DecalPrize, emu.PriceKeys.DecalPercent,
                    emu.Meters, emu.Solenoids, carry.Spares.DecalSpare});
}

}  // namespace orvex::savestate
