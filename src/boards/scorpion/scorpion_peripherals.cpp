/*
 * Turns the board's latches and strobes into lamp times, meter pulses and paid coins, and once a
 * frame into levels and brightness for the panel. Lamp times live in lampTimes_ while the board
 * runs: LoadLampTimes takes them from the lamp records, NextStrobe and Lamping advance them, and
 * StoreLampTimes writes them back before UpdatePeripherals works out the levels. Darkening is
 * summed per bank and settled lamp by lamp in CatchUpLamp, so a lamp's On and Off are current only
 * after that call.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "boards/common/payout.h"
#include "boards/reel_layout_sync.h"
#include "boards/scorpion/scorpion_board_base.h"
#include "chips/brightness/brightness.h"

namespace orvex::scorpion {

namespace {

using core::StatusLine;
using core::LogLevel::Initialise;

// On times are held between minus and plus this limit, and off times are capped at it.
constexpr int32_t kLampTimeLimit = 5000000;
// A pulse released while its timer stands at 1 to 19,999 is logged as the
// program testing the meter; a counted pulse leaves its timer at 18,000, so
// it is logged too.
constexpr int32_t kMeterTestedBelow = 20000;
// Used while a payout solenoid is held; PayoutPass puts the settings' own fade and glow times back
// on release.
constexpr int32_t kPayoutFadeTime = 45000;
constexpr int32_t kPayoutGlowTime = 2000;
// Eight digits; UpdatePeripherals reports a larger count as 0.
constexpr int32_t kLargestMeterCount = 99999999;

}  // namespace

void ScorpBoardBase::SyncReelsToLayout() {
    for (size_t i = 0; i < reelStates_.size(); ++i)
        boards::SyncReelWithLayout(reelStates_[i], m_.Layout.Reels[i]);
}

void ScorpBoardBase::SetAlphaBrightness() {
    m_.Layout.Alphas[0].AlphaBrightness = 31;
}

// Clears the levels and times in the records. LampOnTimeHeld is not among them, so the reload
// carries the held time over.
void ScorpBoardBase::ResetLampCells() {
    for (render::LampRecord& lamp : m_.Layout.Lamps) {
        lamp.LampLit = lamp.LampLevel = lamp.LampPrevLevel = lamp.LampStoredLevel = 0;
        lamp.LampOnTime = lamp.LampOffTime = lamp.LampLastOnTime = lamp.LampSpare = 0;
    }
    // Without this reload the next StoreLampTimes would write the old running times over the
    // zeros.
    LoadLampTimes();
}

void ScorpBoardBase::InitPeripherals() {
    m_.MeterPulses.Clear();
    for (render::LampRecord& lamp : m_.Layout.Lamps) {
        lamp.LampGlowTime = settings_.GlowTime;
        lamp.LampFadeTime = settings_.FadeTime;
    }
    m_.Log.OutMSG(StatusLine(Initialise, "Glow/Fade Time Values Loaded"), 0);
    for (chips::ReelDriveState& r : reelStates_) {
        // Supplies the starting coil history; the reel fields not assigned in this loop keep their
        // values.
        const chips::ReelDriveState fresh{};
        r.ReelCoilPattern = r.ReelPrevCoilPattern = r.ReelPosition = r.ReelPositionWrapped = 0;
        r.ReelPhase = r.ReelPrevPhase = r.ReelOpto = r.ReelBouncing = 0;
        r.ReelCoilHistory = fresh.ReelCoilHistory;
    }
    SyncReelsToLayout();
    // The positions were just zeroed, so an earlier verdict no longer holds until
    // CheckReelsSettled runs again.
    reelsSettled_ = false;
    m_.Log.OutMSG(StatusLine(Initialise, "Table Alpha CHR Tables Loaded"), 0);
    m_.Switches.SetStrobesAndBits(m_.CurrentProfile);
    m_.Log.OutMSG(StatusLine(Initialise, "Set Up Switch Matrix"), 0);
    mux_.Enable = 0;
    mux_.StrobePeriod = 1000;
    mux_.ColumnA.fill(0);
    mux_.StrobeCycles = 0;
    mux_.Strobe = 0;
    m_.Log.OutMSG(StatusLine(Initialise, "Set Up Lamp Mux"), 0);
}

// The reels count as settled only when every one of them passes all the tests; a single reel still
// stepping or bouncing makes the result false.
void ScorpBoardBase::CheckReelsSettled() {
    using Drivers = chips::ReelDrivers<chips::ReelDriveState>;
    bool settled = true;
    for (const chips::ReelDriveState& r : reelStates_) {
        // With bounce enabled the timer must have run out; without it both offsets must be back at
        // 0.
        const bool offsets = r.ReelBounceEnable ? r.ReelBounceTimer == 0
                                                : r.ReelBounceOffset == 0 && r.ReelRestOffset == 0;
        settled = settled && r.ReelSinceStep >= Drivers::kStopCycles && r.ReelStopped == 1 &&
                  r.ReelSpeedCount == 0 && r.ReelPrevSpeedCount <= 0 && r.ReelBouncing == 0 &&
                  r.ReelBounceTrigger == 0 && r.ReelStepInterval == r.ReelSinceStep && offsets;
    }
    reelsSettled_ = settled;
}

void ScorpBoardBase::NextStrobe() {
    // Subtracting the period instead of clearing the count keeps any excess: 1,040 cycles less a
    // period of 1,000 leaves 40 towards the next strobe.
    mux_.StrobeCycles -= mux_.StrobePeriod;
    mux_.Strobe = (mux_.Strobe + 1) & 15;
    // Both banks' credits must be set before the Lamping calls, which spend them and leave them at
    // 0.
    m_.Strobe.StrobeCycles[0] = m_.Strobe.StrobeCycles[1] = mux_.StrobePeriod;
    const auto s = static_cast<size_t>(mux_.Strobe);
    Lamping(0, mux_.Strobe, mux_.ColumnA[s]);
    Lamping(1, mux_.Strobe, mux_.ColumnB[s]);
}

// A strobe's lamps are driven by the byte the strobe carried before this
// visit; every other lamp of the bank darkens by the step's credit.
void ScorpBoardBase::Lamping(int32_t bank, int32_t strobe, int32_t column) {
    machine::LampStrobe& ls = m_.Strobe;
    // Sixteen strobes of eight lamps make a bank: strobe 3 of bank 1 gives k = 19, which covers
    // lamps 152 to 159.
    const auto k = static_cast<size_t>((strobe & 15) + bank * 16);
    // The old byte is latched before the new one replaces it, so the column passed now lights its
    // lamps on this strobe's next visit.
    ls.LatchedByte[k] = ls.DriveByte[k];
    ls.DriveByte[k] = column;
    const int32_t drive = ls.LatchedByte[k];
    int32_t& credit = ls.StrobeCycles[static_cast<size_t>(bank)];
    const int32_t c = credit;
    const size_t first = static_cast<size_t>(bank) * 128;
    LampTimes& t = lampTimes_;
    if (eager_ || c < 0) {
        // Lamp by lamp, the reference the summed darkening is held to (a
        // negative step would not sum).
        for (size_t n = first; n < first + 128; ++n) {
            // Darkening summed earlier has to land first, because the limits below make the order
            // of the steps matter.
            CatchUpLamp(n);
            t.Off[n] = std::min(t.Off[n] + c, kLampTimeLimit);
            t.On[n] = std::max(t.On[n] - c, -kLampTimeLimit);
        }
    } else {
        // One addition darkens all 128 lamps of the bank; each lamp takes its share later in
        // CatchUpLamp.
        t.Dark[static_cast<size_t>(bank)] += c;
    }
    // The strobe's own group: its driven lamps gain instead.
    for (size_t j = 0; j < 8; ++j) {
        if (!(drive & (1 << j))) continue;
        const size_t n = k * 8 + j;
        CatchUpLamp(n);
        // The darkening above undone: exact unless the floor cut it, and
        // then the time was negative, which a driven lamp takes as 0.
        int32_t on = t.On[n] == -kLampTimeLimit ? t.On[n] : t.On[n] + c;
        // A lamp driven once per round, with a credit of 1,000, goes from 1,000 down to -14,000
        // over the other fifteen strobes. Its own visit darkens it to -15,000, the undo gives
        // -14,000, this line makes it 0, and the credit brings it back to 1,000.
        if (on < 0) on = 0;
        on += c;
        // The held time changes only when this on time beats the one from the last driven visit; a
        // steady or falling lamp keeps its earlier value.
        if (t.Last[n] < on) t.Held[n] = on;
        t.Last[n] = on;
        t.Off[n] = 0;
        t.On[n] = std::min(on, kLampTimeLimit);
    }
    // The credit is spent, so calling again for this bank before the next strobe adds no time.
    credit = 0;
}

// Applies the bank's darkening since this lamp was last settled. With the sum at 52,000 and Since
// at 40,000, 12,000 is due: an off time of 3,000 becomes 15,000 and an on time of 1,000 becomes
// -11,000. Limiting once at the end matches limiting at each step because the summed steps are
// never negative.
void ScorpBoardBase::CatchUpLamp(size_t n) {
    LampTimes& t = lampTimes_;
    const int64_t dark = t.Dark[n / 128];
    const int64_t d = dark - t.Since[n];
    if (d == 0) return;
    t.Off[n] = static_cast<int32_t>(std::min<int64_t>(int64_t{t.Off[n]} + d, kLampTimeLimit));
    t.On[n] = static_cast<int32_t>(std::max<int64_t>(int64_t{t.On[n]} - d, -kLampTimeLimit));
    t.Since[n] = dark;
}

void ScorpBoardBase::LoadLampTimes() {
    for (size_t i = 0; i < lampTimes_.On.size(); ++i) {
        // Starting from the bank's present sum keeps darkening from before the load off the
        // freshly loaded times.
        lampTimes_.Since[i] = lampTimes_.Dark[i / 128];
        const render::LampRecord& lamp = m_.Layout.Lamps[i];
        lampTimes_.On[i] = lamp.LampOnTime;
        lampTimes_.Off[i] = lamp.LampOffTime;
        lampTimes_.Held[i] = lamp.LampOnTimeHeld;
        lampTimes_.Last[i] = lamp.LampLastOnTime;
    }
}

// Settles each lamp before copying it out. lampTimes_ stays in step with its sums, so the board
// can carry on from it without a reload.
void ScorpBoardBase::StoreLampTimes() {
    for (size_t i = 0; i < lampTimes_.On.size(); ++i) {
        CatchUpLamp(i);
        render::LampRecord& lamp = m_.Layout.Lamps[i];
        lamp.LampOnTime = lampTimes_.On[i];
        lamp.LampOffTime = lampTimes_.Off[i];
        lamp.LampOnTimeHeld = lampTimes_.Held[i];
        lamp.LampLastOnTime = lampTimes_.Last[i];
    }
}

void ScorpBoardBase::RunMeters() {
    boards::RunMeterPulses(kScorpPassTick, m_, s_,
                           [this](int32_t sample, float volume, int32_t hz) {
                               s_.Sound.PlayMeterClick(sample, volume, hz, 0.5f);
                           });
}

// The meters' coils show the latch as written, enabled or not.
void ScorpBoardBase::MeterPass() {
    // The level is the bit's own weight, not 1: a latch of 5 gives meter 0 level 1 and meter 2
    // level 4.
    for (int32_t i = 0; i < 8; ++i)
        m_.Meters.At(i, m_.CurrentProfile).MeterLevel = (1 << i) & loop_.MeterLatch;
    boards::DriveMeterPulses(loop_.MeterLatch, kMeterTestedBelow, m_);
}

// A payout solenoid just energised pays one coin; while one is held the
// lamps fade and glow slowly, and the last enabled output decides.
void ScorpBoardBase::PayoutPass() {
    // Stays empty when no output is enabled, and the lamp fades are then left as they are.
    std::optional<bool> held;  // the last enabled output's
    for (int32_t i = 0; i < 8; ++i) {
        machine::CoinRecord& coin = m_.Solenoids.At(i, m_.CurrentProfile);
        // A disabled output's level cell is not driven: its previous level
        // takes the cell as it stands.
        if (!coin.CoinEnabled) {
            coin.CoinPrevLevel = coin.CoinLevel;
            continue;
        }
        const int32_t level = (1 << i) & loop_.PayoutLatch;
        coin.CoinLevel = level;
        coin.CoinActive = level != 0 ? 1 : 0;
        held = level != 0;
        // Pays on the rising edge only: output 3 seen as 0, 8, 8, 0, 8 over five passes pays on
        // the second and the fifth.
        if (level != 0 && level != coin.CoinPrevLevel) boards::PayOneCoin(coin, s_);
        coin.CoinPrevLevel = level;
    }
    if (held) {
        boards::SetLampFades(m_.Layout.Lamps, *held ? kPayoutFadeTime : settings_.FadeTime,
                             *held ? kPayoutGlowTime : settings_.GlowTime);
    }
}

// Once a frame: lamp levels and brightness, the long-term meter figures,
// the display view and reels for the panel, then the panel itself.
void ScorpBoardBase::UpdatePeripherals() {
    // The level calculation below reads the lamp records, so the running times must be written
    // back first.
    StoreLampTimes();
    try {
        bool paying = false;
        for (int32_t c = 0; c < machine::kSolenoidCount; ++c)
            paying = paying || m_.Solenoids.At(c, m_.CurrentProfile).CoinActive != 0;
        for (render::LampRecord& lamp : m_.Layout.Lamps) {
            // A lamp with no off time is judged by its present on time; a dark one by the on time
            // held from when it was lit, together with how long it has been off.
            const int32_t level =
                lamp.LampOffTime < 1
                    ? chips::CalcLampBrightness(lamp, lamp.LampOnTime, 0)
                    : chips::CalcLampBrightness(lamp, lamp.LampOnTimeHeld, lamp.LampOffTime);
            lamp.LampLevel = level;
            // An unchanged level keeps its brightness, so the random flicker below is drawn only
            // when the level moves.
            if (level == lamp.LampPrevLevel) continue;
            if (level < 1) {
                if (lamp.LampPrevLevel > 0) lamp.LampLit = 0;
            } else {
                int32_t v = level;
                if (paying) {
                    for (int32_t c = 0; c < machine::kSolenoidCount; ++c) {
                        if (!m_.Solenoids.At(c, m_.CurrentProfile).CoinActive) continue;
                        // Each active solenoid makes a draw from the same level, so the last draw
                        // stands. Level 81 with a draw of 0.5 gives 40 + 5 = 45, and the
                        // brightness is then 2 * 45 + 129 = 219 unless MinDimLevel is higher.
                        v = static_cast<int32_t>(std::nearbyint(static_cast<double>(level / 2) +
                                                                10.0 * s_.Random.Rnd()));
                    }
                }
                v = std::max(v, 0);
                lamp.LampLit = 1;
                lamp.LampBrightness = std::max(2 * v + 129, settings_.MinDimLevel);
            }
            lamp.LampPrevLevel = level;
        }
        for (int32_t i = 0; i < machine::kMeterCount; ++i) {
            const machine::MeterRecord& meter = m_.Meters.At(i, m_.CurrentProfile);
            // Selections 1 to 6 map to money kinds 0 to 5; a meter with any other selection feeds
            // no figure.
            if (meter.MeterSelect < 1 || meter.MeterSelect > 6) continue;
            const int32_t count = meter.MeterValue <= kLargestMeterCount ? meter.MeterValue : 0;
            s_.Statistics.SetLongTerm(static_cast<boards::MoneyKind>(meter.MeterSelect - 1), count);
        }
        const chips::ScorpAlphaState& a = m_.Alpha.State;
        view_.DisplayChar = a.DisplayChar;
        view_.BlankChar = a.BlankChar;
        view_.FlashChar = a.FlashChar;
        view_.DotChar = a.DotChar;
        view_.FlashOn = a.FlashOn;
        view_.Scorp2OptionUseDisplayPort = settings_.UseDisplayPort;
        SyncReelsToLayout();
    } catch (...) {
        // A failure above is logged and goes no further, so the frame is still rendered and
        // counted.
        m_.Errors.LogCurrentException("Update" + boardName_ + "Peripherals");
    }
    s_.Frames.Render();
    ++loop_.FrameCount;
    DisplayDebug();
}

}  // namespace orvex::scorpion
