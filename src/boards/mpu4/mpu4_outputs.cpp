/*
 * Turns values on the board's PIA ports into lamp, digit, meter, payout and hopper state. A lamp
 * strobe drives the byte latched on the previous visit to its column, latches the new one, and
 * charges the cycles counted since through BankStep or, for the first 128 lamps, MainBankStep.
 * Inside a slice the main banks may hold dark time back as a debt, so SettleLampBanks must run
 * before those lamps are read or rewritten elsewhere. Port writes arm and release meter pulses and
 * pay coins on rising edges, while RunMeters ages the armed pulses and counts those that last.
 */
#include "boards/mpu4/mpu4_board.h"

#include <algorithm>

#include "boards/mpu4/lamp_steps.h"

namespace orvex::mpu4 {

namespace {

using render::kLampTimeLimit;
using render::LampRecord;

// Lamp ranges scanned by the writers: pairs of first and last lamp.
constexpr int32_t kExtender1[] = {128, 132, 136, 140, 144, 148, 152, 156,
                                  160, 164, 168, 172, 176, 180, 184, 188};
// These pairs cover lamps 2-7 of a group of eight, so a strobe's own lamps take six repeats here,
// against five with kExtender1.
constexpr int32_t kExtender2Low[] = {130, 135, 138, 143, 146, 151, 154, 159,
                                     162, 167, 170, 175, 178, 183, 186, 191};
constexpr int32_t kExtender2High[] = {194, 199, 202, 207, 210, 215, 218, 223,
                                      226, 231, 234, 239, 242, 247, 250, 255};

// The pulse length in meter-tick units below which a released meter is
// taken as a test of its coil rather than a count.
constexpr int32_t kMeterTestLimit4Reels = 25000;
// Applies to the triac port's meters, and to the meter port when an extra reel takes four of its
// lines.
constexpr int32_t kMeterTestLimit = 17200;

constexpr int32_t kPayoutFadeTime = 35000;

// Pence per payout coin kind 1-8, and whether the kind is a token.
constexpr int32_t kCoinPence[] = {0, 2, 10, 20, 50, 100, 10, 20, 20};

}  // namespace

// Lamps in the ranges but outside first to first + 7 get one dark step each. The strobe's own
// eight share a repeat count, even those the ranges leave out.
void MPU4Board::BankStep(const int32_t* ranges, int32_t rangeCount, int32_t first, int32_t drive,
                         int32_t cycles) {
    auto& lamps = m_.Layout.Lamps;
    // Every scanned index inside the strobe's eight lamps steps all eight
    // of them once more; the lamps are independent, so each takes its
    // repeats in one go.
    int32_t repeats = 0;
    for (int32_t r = 0; r < rangeCount; ++r) {
        const int32_t lo = ranges[2 * r];
        const int32_t hi = ranges[2 * r + 1];
        for (int32_t i = lo; i <= std::min(hi, first - 1); ++i)
            DarkStep(lamps[static_cast<size_t>(i)], cycles);
        for (int32_t i = std::max(lo, first + 8); i <= hi; ++i)
            DarkStep(lamps[static_cast<size_t>(i)], cycles);
        // Adds the overlap of this range with the strobe's lamps. With kExtender1 and first 128,
        // the pair 128-132 gives 5 and the pair 136-140 gives a negative count, raised to 0.
        repeats += std::max(0, std::min(hi, first + 7) - std::max(lo, first) + 1);
    }
    if (repeats == 0) return;
    for (int32_t j = 0; j < 8; ++j) {
        LampRecord& lamp = lamps[static_cast<size_t>(first + j)];
        if (drive & (1 << j))
            LitSteps(lamp, cycles, repeats);
        else
            DarkSteps(lamp, cycles, repeats);
    }
}

// Pays one lamp the dark cycles between its own clock and the bank's. The index counts within the
// bank, 0-63.
void MPU4Board::SettleLamp(int32_t bank, int32_t index) {
    LampBankDebt& debt = lampDebt_[static_cast<size_t>(bank)];
    int64_t& at = debt.clockAt[static_cast<size_t>(index)];
    if (at == debt.clock) return;
    DarkTime(m_.Layout.Lamps[static_cast<size_t>(64 * bank + index)], debt.clock - at);
    at = debt.clock;
}

void MPU4Board::SettleLampBanks() {
    if (!lampDebtOwed_) return;
    for (int32_t bank = 0; bank < 2; ++bank) {
        for (int32_t i = 0; i < 64; ++i) SettleLamp(bank, i);
    }
    // Both banks restart from zero clocks. This has to follow the loop, because clearing first
    // would drop the dark time still owed.
    lampDebt_ = {};
    lampDebtOwed_ = false;
}

// BankStep over one of the two 64-lamp banks, with the 56 dark steps owed.
void MPU4Board::MainBankStep(int32_t bank, int32_t first, int32_t drive, int32_t cycles) {
    const int32_t lo = 64 * bank;
    if (!inSlice_ || coreErrors_ || cycles < 0 || first < lo || first > lo + 56) {
        // Outside a slice callers read the lamps straight after; the board
        // that checks every instruction is the reference the deferring one
        // is held to; negative steps do not add up. Settle and step them all.
        SettleLampBanks();
        const int32_t range[] = {lo, lo + 63};
        BankStep(range, 1, first, drive, cycles);
        return;
    }
    LampBankDebt& debt = lampDebt_[static_cast<size_t>(bank)];
    const int64_t before = debt.clock;
    const int64_t after = before + cycles;
    // The full bank range covers all eight strobed lamps, so BankStep would repeat their step 8
    // times; the other 56 lamps owe the cycles once.
    const int64_t ownSteps = static_cast<int64_t>(cycles) * 8;
    auto& lamps = m_.Layout.Lamps;
    for (int32_t j = 0; j < 8; ++j) {
        int64_t& at = debt.clockAt[static_cast<size_t>(first - lo + j)];
        const int64_t owed = before - at;
        // Marks the lamp as paid up to the end of this step. With the clock at 5000, the lamp at
        // 3000 and 1000 cycles, a dark lamp takes 2000 + 8000 now and owes nothing.
        at = after;
        LampRecord& lamp = lamps[static_cast<size_t>(first + j)];
        if (drive & (1 << j)) {
            // A lit step restarts the off time: only the on time's debt counts.
            if (owed != 0) {
                // The subtraction runs in 64 bits and is floored before narrowing, so a long debt
                // cannot wrap the 32-bit field.
                lamp.LampOnTime = static_cast<int32_t>(
                    std::max<int64_t>(lamp.LampOnTime - owed, -kLampTimeLimit));
            }
            LitSteps(lamp, cycles, 8);
        } else {
            DarkTime(lamp, owed + ownSteps);
        }
    }
    // Advancing the bank clock is what charges the 56 unstrobed lamps, without touching their
    // records.
    debt.clock = after;
    lampDebtOwed_ = true;
}

// Lamps 0-63, from port A of PIA 1. The byte latched now lights lamps only when this strobe comes
// round again.
void MPU4Board::Lamping1() {
    machine::LampStrobe& st = m_.Strobe;
    st.CurrentStrobe &= 7;
    const auto cs = static_cast<size_t>(st.CurrentStrobe);
    st.DriveByte[cs] = st.LatchedByte[cs];
    st.LatchedByte[cs] = pia_.PIAs[1].ORA;
    st.StrobeBase = st.CurrentStrobe * 8;
    MainBankStep(0, st.StrobeBase, st.DriveByte[cs], st.StrobeCycles[0]);
    // Spent cycles are cleared so that the next step does not charge them twice.
    st.StrobeCycles[0] = 0;
}

// Same scheme as Lamping1 for lamps 64-127, with port B, byte slots 8-15 and a cycle counter of
// its own.
void MPU4Board::Lamping2() {
    machine::LampStrobe& st = m_.Strobe;
    st.CurrentStrobe &= 7;
    const auto slot = static_cast<size_t>(8 + st.CurrentStrobe);
    st.DriveByte[slot] = st.LatchedByte[slot];
    st.LatchedByte[slot] = pia_.PIAs[1].ORB;
    st.StrobeBase = st.CurrentStrobe * 8;
    MainBankStep(1, 64 + st.StrobeBase, st.DriveByte[slot], st.StrobeCycles[1]);
    st.StrobeCycles[1] = 0;
}

// The port carries its own column number in bits 0-2, so CurrentStrobe is not used. Bits 3-7 are
// active-low lamp data: 0xE2 selects column 2 and latches 3, for lamps 144 and 145 on the next
// visit.
void MPU4Board::Lamping3() {
    machine::LampStrobe& st = m_.Strobe;
    const int32_t p = pia_.PIAs[3].ORA;
    const int32_t x = p & 7;
    const auto slot = static_cast<size_t>(16 + x);
    st.DriveByte[slot] = st.LatchedByte[slot];
    st.LatchedByte[slot] = ((p ^ 0xFF) >> 3) & 0x1F;
    st.StrobeBase = 8 * x;
    BankStep(kExtender1, 8, 128 + 8 * x, st.DriveByte[slot], st.StrobeCycles[2]);
    st.StrobeCycles[2] = 0;
}

void MPU4Board::Lamping4() {
    machine::LampStrobe& st = m_.Strobe;
    const int32_t p = pia_.PIAs[3].ORA;
    st.PrevExtenderClock = st.ExtenderClock;
    st.ExtenderClock = p & 0x80;
    // Bit 7 is a clock, and only its edges step lamps. A falling edge serves lamps 192-255 and a
    // rising one 128-191, each with its own slots and counter.
    if (st.ExtenderClock == st.PrevExtenderClock) return;
    st.CurrentStrobe &= 7;
    st.StrobeBase = st.CurrentStrobe * 8;
    const bool falling = st.ExtenderClock == 0;
    const auto slot = static_cast<size_t>((falling ? 24 : 16) + st.CurrentStrobe);
    st.DriveByte[slot] = st.LatchedByte[slot];
    st.LatchedByte[slot] = p & 0x3F;
    int32_t& cycles = st.StrobeCycles[falling ? 2 : 3];
    BankStep(falling ? kExtender2High : kExtender2Low, 8, (falling ? 192 : 128) + st.StrobeBase,
             st.DriveByte[slot], cycles);
    cycles = 0;
}

// Only switches segments on; UpdateSegmentTimers puts them out once the on time has run down. Bit
// 7 maps to slot 0 and bit 0 to slot 7.
void MPU4Board::Seg7Lamping(int32_t bank, int32_t segments) {
    render::Segs7Record& digit =
        m_.Layout.Segs7[static_cast<size_t>((m_.Strobe.CurrentStrobe & 7) + 8 * (bank & 1))];
    for (int32_t b = 0; b < 8; ++b) {
        if (!(segments & (1 << b))) continue;
        digit.Segs7SegLit[static_cast<size_t>(7 - b)] = 1;
        digit.Segs7SegOnTime[static_cast<size_t>(7 - b)] = 30;
    }
}

void MPU4Board::Seg7LampingExtender(int32_t select, int32_t segments, int32_t digit) {
    // Only select lines that have just gone high load a digit. Going from 1 to 3 leaves bit 1, so
    // group 1 is written; with digit 2 that is record 5 + 8 = 13.
    const int32_t risen = select & ~prevSegSelect_;
    const int32_t d = 7 - (digit & 7);
    // Segment lines are active low, so a 0 bit lights its segment.
    const int32_t v = (segments ^ 0xFF) & 0xFF;
    for (int32_t g = 0; g < 5; ++g) {
        if (!(risen & (1 << g))) continue;
        render::Segs7Record& rec = m_.Layout.Segs7[static_cast<size_t>(d + 8 * g)];
        for (int32_t b = 0; b < 8; ++b) {
            if (!(v & (1 << b))) continue;
            rec.Segs7SegLit[static_cast<size_t>(7 - b)] = v & (1 << b);
            rec.Segs7SegOnTime[static_cast<size_t>(7 - b)] = 25;
        }
    }
    prevSegSelect_ = select;
}

void MPU4Board::UpdateSegmentTimers() {
    const int32_t ic = cpu_.regs.InstrCycles;
    for (render::Segs7Record& rec : m_.Layout.Segs7) {
        for (size_t slot = 0; slot < render::kSegs7Slots; ++slot) {
            if (rec.Segs7SegOnTime[slot] > 0) {
                // The segment stays lit on the call that takes the timer to zero or below and goes
                // dark on the next. From 30 at 12 cycles a call it passes 18, 6 and -6, then goes
                // out.
                rec.Segs7SegOnTime[slot] -= ic;
                rec.Segs7SegLit[slot] = 1;
            } else {
                rec.Segs7SegLit[slot] = 0;
            }
        }
    }
}

// Ages each armed pulse by 1000 a call and counts it once it passes the half period.
void MPU4Board::RunMeters() {
    machine::MeterPulseTimers& pulses = m_.MeterPulses;
    for (int32_t m = 0; m < machine::kMeterCount; ++m) {
        const auto i = static_cast<size_t>(m);
        if (!pulses.MeterPulseActive[i]) continue;
        pulses.MeterPulseTimer[i] += 1000;
        if (pulses.MeterPulseTimer[i] <= kHz50HalfPeriod) continue;
        // Disarming makes a held coil count once. The timer keeps its value until MeterOutput sees
        // the release.
        pulses.MeterPulseActive[i] = 0;
        machine::MeterRecord& meter = m_.Meters.At(m, m_.CurrentProfile);
        ++meter.MeterValue;
        chips::OnlineMoney& online = s_.Online;
        const bool reportOnline = online.OnlineGameRunning() && online.OnlineMode() == 0;
        const bool reportChallenge = online.ChallengeActive() && online.ChallengeMode() == 0;
        switch (static_cast<MPU4MeterKind>(meter.MeterSelect)) {
            case MPU4MeterKind::CashIn:
                s_.Statistics.CountPulse(MoneyKind::CashIn);
                if (reportOnline) online.SendCoinIn(10);
                if (reportChallenge) online.AddToRunningTotal(10);
                break;
            case MPU4MeterKind::CashOut: s_.Statistics.CountPulse(MoneyKind::CashOut); break;
            case MPU4MeterKind::TokenIn:
                s_.Statistics.CountPulse(MoneyKind::TokenIn);
                if (reportOnline) online.SendTokenIn(10);
                if (reportChallenge) online.AddToRunningTotal(10);
                break;
            case MPU4MeterKind::TokenOut: s_.Statistics.CountPulse(MoneyKind::TokenOut); break;
            default: break;
        }
        // The clamp keeps the choice within samples 34-42, whatever the product gives.
        const auto pick = static_cast<int32_t>(s_.Random.Rnd() * 9.0f);
        s_.SoundChips.PlayMeterClick(34 + std::clamp(pick, 0, 8), s_.Samples.ExtraVol(),
                                     48000 + 640 * m, 0.5f);
    }
}

void MPU4Board::ClearLamps() {
    // Debt left standing would later be charged to the freshly cleared records.
    SettleLampBanks();
    for (LampRecord& lamp : m_.Layout.Lamps) {
        lamp.LampLit = lamp.LampOffTime = lamp.LampOnTime = lamp.LampLevel = 0;
        lamp.LampPrevLevel = lamp.LampLastOnTime = lamp.LampSpare = lamp.LampStoredLevel = 0;
        lamp.LampFadeStep = lamp.LampGlowStep = 0;
        lamp.LampBrightness = 255.0;
    }
}

// Pays one coin per rising edge of an enabled output; a level that stays high pays nothing more.
void MPU4Board::PayoutOutput(int32_t output, int32_t bit, int32_t orb) {
    machine::CoinRecord& coin = m_.Solenoids.At(output, m_.CurrentProfile);
    if (coin.CoinEnabled != 0) {
        coin.CoinLevel = orb & (1 << bit);
        coin.CoinActive = coin.CoinLevel != 0 ? 1 : 0;
        const int32_t fade = coin.CoinActive ? kPayoutFadeTime : m_.Options.FadeTime;
        for (LampRecord& lamp : m_.Layout.Lamps) lamp.LampFadeTime = fade;
        if (coin.CoinLevel != 0 && coin.CoinLevel != coin.CoinPrevLevel) {
            const int32_t kind = coin.CoinSelect;
            // An unknown kind is worth 0 pence: nothing is reported online, but the coin is still
            // counted and heard. Kind 7 reports a 20p token.
            const int32_t pence = kind >= 1 && kind <= 8 ? kCoinPence[kind] : 0;
            chips::OnlineMoney& online = s_.Online;
            if (pence != 0 && online.OnlineGameRunning() && online.OnlineMode() == 0) {
                if (kind <= 5)
                    online.SendCoinOut(pence);
                else
                    online.SendTokenOut(pence);
            }
            if (pence != 0 && online.ChallengeActive() && online.ChallengeMode() == 0)
                online.AddToRunningTotal(pence);
            ++coin.CoinsPaid;
            const auto k = static_cast<int32_t>(s_.Random.Rnd() * 5.0f - 0.000001f);
            s_.Samples.PlayExtraSample(24 + std::clamp(k, 0, 4), s_.Samples.ExtraVol(), 0.5f);
        }
    }
    coin.CoinPrevLevel = coin.CoinLevel;
}

// A rising edge arms the pulse for RunMeters. A release before the half period has passed disarms
// it uncounted.
void MPU4Board::MeterOutput(int32_t meter, int32_t bit, int32_t orb, int32_t threshold) {
    machine::MeterRecord& rec = m_.Meters.At(meter, m_.CurrentProfile);
    rec.MeterLevel = orb & (1 << bit);
    if (rec.MeterEnable != 0 && rec.MeterLevel != rec.MeterPrevLevel) {
        const auto i = static_cast<size_t>(meter);
        if (rec.MeterLevel != 0) {
            m_.MeterPulses.MeterPulseActive[i] = 1;
        } else {
            const int32_t age = m_.MeterPulses.MeterPulseTimer[i];
            // An age of 0 means RunMeters never ran during the pulse, and nothing is logged.
            if (age != 0 && age < threshold) {
                m_.Log.OutMSG(
                    core::StatusLine("Internal:", "Meter " + std::to_string(meter) + " was tested"),
                    0);
            }
            m_.MeterPulses.MeterPulseActive[i] = 0;
            m_.MeterPulses.MeterPulseTimer[i] = 0;
        }
    }
    // Tracked for disabled meters too, so enabling one while its line is steady produces no false
    // edge.
    rec.MeterPrevLevel = rec.MeterLevel;
}

void MPU4Board::MeterPortWrite(int32_t) {
    SettleReels();
    chips::PIAState& p = pia_.PIAs[5];
    const int32_t orb = p.ORB;
    const int32_t reels = m_.Options.ReelExtender[0];
    const int32_t position = m_.Options.ReelExtender[1];
    if (reels == 0) {
        for (int32_t b = 0; b < 8; ++b) PayoutOutput(b, b, orb);
        for (int32_t b = 0; b < 8; ++b) MeterOutput(b, b, orb, kMeterTestLimit4Reels);
    } else if (reels == 1 && position >= 0 && position <= 4) {
        // The extra reel takes four adjacent lines. Position 2 gives mask 0x3C, leaving bits 0, 1,
        // 6 and 7 for payouts and meters. The 0-4 check keeps the mask inside the byte.
        const int32_t mask = 15 << position;
        reels_.WriteMPU4Reel((orb & mask) >> position, 4);
        // Input bit 7 follows the lines outside the reel's mask, with output bit 7 itself left
        // out.
        if (orb & 0x7F & ~mask)
            p.IRB |= 0x80;
        else
            p.IRB &= 0x7F;
        for (int32_t b = 0; b < 8; ++b) {
            if (mask & (1 << b)) continue;
            PayoutOutput(b, b, orb);
            MeterOutput(b, b, orb, kMeterTestLimit);
        }
    }
    // Hopper types 1 and 2 are driven from this port under any reel setting.
    if (m_.Options.HopperType == 1) hoppers_.SetMPU4HopperMotor(orb);
    if (m_.Options.HopperType == 2) hoppers_.SetHopperMotor(0, orb & 0x10);
}

// Port B of PIA 6 carries payout outputs and meters 8-15. Hopper types 3 and 5 also take their
// lines from its low bits.
void MPU4Board::TriacPortWrite(int32_t) {
    const int32_t orb = pia_.PIAs[6].ORB;
    for (int32_t b = 0; b < 8; ++b) PayoutOutput(8 + b, b, orb);
    for (int32_t b = 0; b < 8; ++b) MeterOutput(8 + b, b, orb, kMeterTestLimit);
    if (m_.Options.HopperType == 3) hoppers_.SetMPU4HopperLines(orb & 4, 0, orb & 1, 0);
    if (m_.Options.HopperType == 5) hoppers_.SetMPU4HopperLines(orb & 4, orb & 4, orb & 1, orb & 2);
}

}  // namespace orvex::mpu4
