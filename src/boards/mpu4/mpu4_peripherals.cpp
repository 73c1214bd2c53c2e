/*
 * Keeps the board's reels, lamps, digits, meters, alpha text and coin mechanisms in step with the
 * emulated machine. UpdateMPU4Peripherals is the frame pass: it turns accumulated drive times into
 * levels in the shared layout, posts meter counts to the statistics and then renders. Coins take
 * another path, in which InsertCoin sets port bits or switches and AdvanceCoinMechs counts cycles
 * down to release them. CoinBusy joins those two, staying set from the insertion until the lockout
 * after the last pulse has run out.
 */
#include <algorithm>
#include <cmath>

#include "boards/common/alpha_chars.h"
#include "boards/mpu4/mpu4_board.h"
#include "boards/reel_layout_sync.h"
#include "chips/brightness/brightness.h"

namespace orvex::mpu4 {

namespace {

using core::StatusLine;
using core::LogLevel::Initialise;

// Mars coin patterns by coin 0-5: "Parallel", then "B.C.O".
constexpr int32_t kMarsPattern[2][6] = {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04},
                                        {0x58, 0xB0, 0xD0, 0x38, 0xF8, 0x10}};

// A minus sign takes one of the eight places, so 99999999 and -9999999 fit and 100000000 does not.
constexpr size_t kMeterTextWidth = 8;

// The top of the segment brightness rule's range.
constexpr int32_t kHeldSegmentLevel = 15;

}  // namespace

std::string_view MPU4Board::AlphaCharText(int32_t code) {
    // Only the low six bits choose the character, so code 0x41 reads entry 1. The view points into
    // the table and is one character long, so its length must be used rather than a terminating
    // zero.
    return {&boards::kAlphaChars[static_cast<size_t>(code & 0x3F)], 1};
}

std::string MPU4Board::AlphaText() const {
    const render::AlphaRecord& a = m_.Layout.Alphas[0];
    std::string text;
    for (int32_t i = 0; i < render::kAlphaPositions; ++i) {
        // Without AlphaReverse the highest position comes first and position 0 ends the text; with
        // it the stored order is kept.
        const int32_t pos = a.AlphaReverse ? i : render::kAlphaPositions - 1 - i;
        text += AlphaCharText(a.AlphaChars[static_cast<size_t>(pos)]);
    }
    return text;
}

void MPU4Board::InitPeripherals() {
    hoppers_.ResetHoppers();
    hoppers_.InitHopper(0);
    m_.MeterPulses.Clear();
    m_.Log.OutMSG(StatusLine(Initialise, "Glow Time Values Loaded"), 0);
    m_.Log.OutMSG(StatusLine(Initialise, "Table Alpha CHR Tables Loaded"), 0);
    // The reel states are cleared before SyncReelsToLayout, so that the sync works from zeroed
    // reels and not from those of an earlier run.
    for (chips::ReelDriveState& r : reelStates_) {
        r.ReelPrevPhase = r.ReelCoilPattern = r.ReelPhase = r.ReelPosition = 0;
        r.ReelPositionWrapped = 0;
    }
    SyncReelsToLayout();
    m_.Switches.SetStrobesAndBits(m_.CurrentProfile);
    m_.Log.OutMSG(StatusLine(Initialise, "Set Up Switch Matrix"), 0);
}

void MPU4Board::SyncReelsToLayout() {
    for (size_t i = 0; i < reelStates_.size(); ++i) {
        boards::SyncReelWithLayout(reelStates_[i], m_.Layout.Reels[i]);
    }
}

void MPU4Board::UpdateMPU4Peripherals() {
    // The frame shows, and a state saved after it stores, every step taken.
    SettleLampBanks();
    SettleReels();
    SettlePTM();
    const int32_t extender = m_.Options.LampExtender;
    // The last lamp served is 127, 188 or 255 for extender 0, 1 or 2. The -1 for other values also
    // keeps the lamp loop from running, while the digits, meters and frame still go on.
    const int32_t lastLamp = extender == 0 ? 127 : extender == 1 ? 188 : extender == 2 ? 255 : -1;
    if (lastLamp < 0) {
        // The flag holds the box to one showing for a spell of invalid values, since this test
        // runs on each update; a valid value arms it again.
        if (!lampExtenderErrorShown_) {
            lampExtenderErrorShown_ = true;
            s_.Boxes.Show("Error, Lamp Extender Value not valid", platform::MsgBoxButtons::OK,
                          "Error");
        }
    } else {
        lampExtenderErrorShown_ = false;
    }
    bool paying = false;
    for (int32_t c = 0; c < machine::kSolenoidCount; ++c)
        paying = paying || m_.Solenoids.At(c, m_.CurrentProfile).CoinActive != 0;
    for (int32_t n = 0; n <= lastLamp; ++n) {
        render::LampRecord& lamp = m_.Layout.Lamps[static_cast<size_t>(n)];
        // A lamp with off time is rated by its held on time against that off time; one without is
        // rated by its current on time and an off time of 0.
        const int32_t level =
            lamp.LampOffTime > 0
                ? chips::CalcLampBrightness(lamp, lamp.LampOnTimeHeld, lamp.LampOffTime)
                : chips::CalcLampBrightness(lamp, lamp.LampOnTime, 0);
        lamp.LampLevel = level;
        // An unchanged level skips the lamp, so the payout flicker is drawn only when a level
        // changes, and LampLit and LampBrightness keep their last values.
        if (level == lamp.LampPrevLevel) continue;
        if (level > 0) {
            int32_t e = level;
            if (paying) {
                // Each active payout output draws a fresh flicker; the last one shows.
                for (int32_t c = 0; c < machine::kSolenoidCount; ++c) {
                    if (!m_.Solenoids.At(c, m_.CurrentProfile).CoinActive) continue;
                    // The halving is an integer one: level 8 or 9 with a draw of 0.6 gives 4 + 6 =
                    // 10.
                    e = static_cast<int32_t>(
                        std::nearbyint(static_cast<double>(level / 2) + s_.Random.Rnd() * 10.0));
                }
            }
            if (extender == 1 && e < 0) e = 0;
            lamp.LampLit = 1;
            // A value of 10 gives 10 * 2 + 129 = 149, unless MinDimLevel is higher. The flicker
            // goes into the brightness alone; LampPrevLevel takes the unflickered level, so the
            // next comparison is not disturbed.
            lamp.LampBrightness = std::max(std::max(e, 0) * 2 + 129, m_.Options.MinDimLevel);
        } else if (lamp.LampPrevLevel > 0) {
            lamp.LampLit = 0;
        }
        lamp.LampPrevLevel = level;
    }
    // The digits' segments are lit by hold counts rather than driven time,
    // so the level the peripherals viewer reads is the hold's: full while a
    // write still holds the segment, dark once it has run out.
    for (render::Segs7Record& digit : m_.Layout.Segs7) {
        for (size_t s = 0; s < render::kSegs7Slots; ++s)
            digit.Segs7SegLevel[s] = digit.Segs7SegLit[s] != 0 ? kHeldSegmentLevel : 0;
    }
    static constexpr MoneyKind kKinds[] = {MoneyKind::CashIn,  MoneyKind::CashOut,
                                           MoneyKind::TokenIn, MoneyKind::TokenOut,
                                           MoneyKind::Refill,  MoneyKind::VTP};
    for (int32_t m = 0; m < machine::kMeterCount; ++m) {
        const machine::MeterRecord& meter = m_.Meters.At(m, m_.CurrentProfile);
        // MeterSelect counts from 1, so 1 is CashIn and 6 is VTP in kKinds; a meter with another
        // value posts nothing.
        if (meter.MeterSelect < 1 || meter.MeterSelect > 6) continue;
        // A count too wide for the eight-character meter text fails the
        // statistics step as any failure of the frame update does: the frame
        // is not drawn, the failure is logged and the machine stops.
        if (std::to_string(meter.MeterValue).size() > kMeterTextWidth) {
            s_.Boxes.Show("Meter Value Too High!", platform::MsgBoxButtons::OK, "Orvex");
            m_.Errors.LogError("MPU4 Main Loop", core::ErrorNumber::TypeMismatch, "Type mismatch");
            m_.Running.Stop();
            m_.Run.SingleStep = 0;
            return;
        }
        s_.Statistics.SetLongTerm(kKinds[meter.MeterSelect - 1], meter.MeterValue);
    }
    SyncReelsToLayout();
    s_.Frames.Render();
    ++loop_.FrameCount;
}

void MPU4Board::MPU4AlphaInput() {
    const auto& pias = pia_.PIAs;
    render::AlphaSerialInput(m_.Layout.Alphas[0], pias[1].CB2Out != 0, pias[6].CB2Out != 0,
                             pias[1].CA2Out != 0, render::SerialAlphaCommand::IgnoreLowCommands);
}

void MPU4Board::InsertCoin(int32_t coinKind) {
    // A coin offered while another is in progress is dropped, not queued.
    if (coins_.CoinBusy) return;
    coins_.CoinBusy = 1;
    coins_.CoinKind = coinKind;
    if (coinKind >= 0 && coinKind <= 5) {
        chips::PIAState& p = pia_.PIAs[3];
        // Only the two wirings have patterns; any other choice presents no
        // coin, though its pulse still runs.
        const int32_t wiring = m_.Options.MarsType;
        if (wiring == 0 || wiring == 1) p.IRB |= kMarsPattern[wiring][coinKind];
        // CB1 follows port bit 7 only while DDRB has that bit as an input. On its own, Parallel
        // coin 0 (0x80) raises it and coin 1 (0x40) does not.
        if (!(p.DDRB & 0x80)) p.CB1 = (p.IRB >> 7) & 1;
        piaDirty_ |= 1u << 3;
        m_.Run.CoinPulseLeft = std::max(m_.Options.CoinDelay, 1);
    } else if (coinKind >= 6 && coinKind <= 8) {
        const int32_t k = coinKind - 6;
        for (int32_t i = 0; i < 2; ++i) {
            // Each mechanism has four consecutive switch options: coin 7 gives k = 1 and options 4
            // to 7. The first two close here, and AdvanceCoinMechs works the other two later.
            const int32_t sw = m_.Options.S10Switches[static_cast<size_t>(4 * k + i)];
            if (machine::SwitchRecord* rec = m_.Switches.Find(sw, m_.CurrentProfile))
                rec->State = 1;
        }
        S10CoinMechState& mech = coins_.S10CoinMech[static_cast<size_t>(k)];
        // A timer of 0 means idle, so a delay of 0 is raised to 1; otherwise the sequence would
        // not run and the switches would stay closed.
        mech.Timer = std::max(m_.Options.S10Delay[static_cast<size_t>(k)], 1);
        mech.State = 0;
    }
}

void MPU4Board::RunCoinMechs() {
    AdvanceCoinMechs(cpu_.regs.InstrCycles);
}

void MPU4Board::AdvanceCoinMechs(int32_t ic) {
    int32_t& pulse = m_.Run.CoinPulseLeft;
    if (pulse > 0) {
        pulse -= ic;
        // Reloading the lockout during the pulse makes its countdown start only once the pulse is
        // over.
        coins_.CoinLockout = kCoinLockoutCycles;
        if (pulse <= 0) {
            chips::PIAState& p = pia_.PIAs[3];
            p.IRB = 0;
            if (!(p.DDRB & 0x80)) p.CB1 = (p.IRB >> 7) & 1;
            piaDirty_ |= 1u << 3;
        }
    } else if (coins_.CoinLockout > 0) {
        coins_.CoinLockout -= ic;
        if (coins_.CoinLockout <= 0) coins_.CoinBusy = 0;
    }
    for (int32_t k = 0; k < 3; ++k) {
        S10CoinMechState& mech = coins_.S10CoinMech[static_cast<size_t>(k)];
        if (mech.Timer <= 0) continue;
        mech.Timer -= ic;
        // This comes after the countdown above, so a mechanism that is still timing restores the
        // full lockout and holds off the next coin.
        coins_.CoinLockout = kCoinLockoutCycles;
        if (mech.Timer > 0) continue;
        auto setPair = [&](int32_t first, int32_t state) {
            for (int32_t i = first; i < first + 2; ++i) {
                const int32_t sw = m_.Options.S10Switches[static_cast<size_t>(4 * k + i)];
                if (machine::SwitchRecord* rec = m_.Switches.Find(sw, m_.CurrentProfile))
                    rec->State = state;
            }
        };
        const int32_t delay = std::max(m_.Options.S10Delay[static_cast<size_t>(k)], 1);
        // The first pair opens after the delay, the second closes 4000 cycles later, and it opens
        // after a further delay. With a delay of 20000 the last change comes about 44000 cycles
        // after the coin.
        switch (mech.State) {
            case 0:
                setPair(0, 0);
                mech.Timer = 4000;
                mech.State = 1;
                break;
            case 1:
                setPair(2, 1);
                mech.Timer = delay;
                mech.State = 2;
                break;
            default:
                // The timer is left at or below 0 here, which ends the sequence until InsertCoin
                // loads it again.
                setPair(2, 0);
                mech.State = 0;
                break;
        }
        ++switchWindowRefreshes_;
    }
}

}  // namespace orvex::mpu4
