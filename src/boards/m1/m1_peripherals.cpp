#include <algorithm>
#include <cmath>

#include "boards/m1/m1_board.h"
#include "boards/m1sys85/frame_update.h"
#include "boards/m1sys85/outputs.h"
#include "chips/brightness/brightness.h"

namespace orvex::m1 {

using core::StatusLine;
using core::LogLevel::Initialise;

namespace {

constexpr int32_t kMeterCountsAfter = 17200;
constexpr int32_t kCoinLockout = 500000;
constexpr int32_t kDefaultCoinDelay = 130000;

}  // namespace

void M1Board::InitM1Peripherals() {
    hoppers_.ResetHoppers();
    hoppers_.InitHopper(0);
    m_.MeterPulses = machine::MeterPulseTimers{};
    for (render::LampRecord& lamp : m_.Layout.Lamps) {
        lamp.LampGlowTime = m_.Config.GlowTime;
        lamp.LampFadeTime = m_.Config.FadeTime;
    }
    m_.Log.OutMSG(StatusLine(Initialise, "Glow/Fade Time Values Loaded"), 0);
    render::ResetAlphaDisplay(m_.Layout.Alphas[0]);
    reelsClock_.Clear();
    for (chips::ReelDriveState& r : reelStates_) {
        r.ReelCoilPattern = r.ReelPrevCoilPattern = r.ReelPhase = r.ReelPrevPhase = 0;
        r.ReelPosition = r.ReelPositionWrapped = r.ReelOpto = 0;
    }
    SyncReelsToLayout();
    m_.Log.OutMSG(StatusLine(Initialise, "Table Alpha CHR Tables Loaded"), 0);
    m_.Switches.SetStrobesAndBits(m_.CurrentProfile);
    m_.Log.OutMSG(StatusLine(Initialise, "Set Up Switch Matrix"), 0);
    mux_.LampEnable = 0;
    mux_.StrobePeriod = m1sys85::kStrobePeriod;
    mux_.Lamps1.fill(0);
    mux_.StrobeCount = 0;
    mux_.Strobe = 0;
    m_.Log.OutMSG(StatusLine(Initialise, "Set Up Lamp Mux"), 0);
}

// PIA 1's port A: bit 6 the display's reset (low resets), bit 5 its clock,
// bit 4 its data.
void M1Board::M1AlphaSerialInput(int32_t d) {
    render::AlphaSerialInput(m_.Layout.Alphas[0], (d & 0x40) != 0, (d & 0x20) != 0, (d & 0x10) != 0,
                             render::SerialAlphaCommand::IgnoreLowCommands);
}

std::string M1Board::AlphaText() const {
    return m1sys85::AlphaText(m_.Layout.Alphas[0]);
}

bool M1Board::InsertCoin(int32_t bit) {
    if (loop_.CoinBusy) return false;
    loop_.CoinBusy = 1;
    loop_.CoinInputs = bit & 0xFF;
    loop_.CoinDelay = m_.Config.CoinDelay > 0 ? m_.Config.CoinDelay : kDefaultCoinDelay;
    return true;
}

// The coin bits stay up for the coin delay; the next coin is taken a
// quarter of an emulated second after they drop.
void M1Board::RunM1CoinTimer(int32_t cycles) {
    if (loop_.CoinDelay > 0) {
        loop_.CoinDelay -= cycles;
        loop_.CoinLockout = kCoinLockout;
        if (loop_.CoinDelay <= 0) loop_.CoinInputs = 0;
        return;
    }
    if (loop_.CoinLockout > 0) {
        loop_.CoinLockout -= cycles;
        if (loop_.CoinLockout > 0) return;
    }
    loop_.CoinBusy = 0;
}

void M1Board::RunM1Meters() {
    m1sys85::CountMeterPulses(kMeterCountsAfter, m_.CurrentProfile, m_.Meters, m_.MeterPulses,
                              {s_.Online, s_.Samples, s_.Statistics, s_.Random});
}

// Once a frame: lamp and segment levels into the layout, the long-term
// meter readings, then the panel.
void M1Board::UpdateM1Peripherals() {
    try {
        lampTimes_.StoreTo(m_.Layout.Lamps);
        m1sys85::RefreshLampLevels(m_.Layout, m_.Config.MinDimLevel,
                                   m1sys85::AnyCoinPaying(m_.Solenoids, m_.CurrentProfile),
                                   s_.Random);
        m1sys85::RefreshSegmentLevels(m_.Layout);
        m1sys85::CopyLongTermMeters(m_.Meters, m_.CurrentProfile, s_.Statistics);
        SyncReelsToLayout();
    } catch (...) {
        m_.Errors.LogCurrentException("UpdateM1Peripherals");
    }
    s_.Frames.Render();
    ++loop_.FrameCounter;
}

}  // namespace orvex::m1
