#include "boards/m1sys85/frame_update.h"
#include "boards/m1sys85/outputs.h"
#include "boards/sys85/sys85_board.h"

namespace orvex::sys85 {

using core::StatusLine;
using core::LogLevel::Initialise;

namespace {

constexpr int32_t kCoinLockout = 500000;
constexpr int32_t kDefaultCoinDelay = 130000;

}  // namespace

void SYS85Board::InitSYS85Peripherals() {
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

// Bit 5 low resets the display; bit 7 is the clock and bit 6 the data,
// inverted.
void SYS85Board::SYS85AlphaSerialInput(int32_t value) {
    render::AlphaSerialInput(m_.Layout.Alphas[0], (value & 0x20) != 0, (value & 0x80) != 0,
                             (value & 0x40) == 0, render::SerialAlphaCommand::LowCommandsSetCursor);
}

std::string SYS85Board::AlphaText() const {
    return m1sys85::AlphaText(m_.Layout.Alphas[0]);
}

bool SYS85Board::InsertCoin(int32_t bit) {
    if (loop_.CoinBusy) return false;
    loop_.CoinBusy = 1;
    loop_.CoinInputs = bit & 0xFF;
    loop_.CoinDelay = m_.Config.CoinDelay > 0 ? m_.Config.CoinDelay : kDefaultCoinDelay;
    return true;
}

void SYS85Board::RunSYS85CoinTimer(int32_t cycles) {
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

void SYS85Board::UpdateSYS85Peripherals() {
    try {
        lampTimes_.StoreTo(m_.Layout.Lamps);
        m1sys85::RefreshLampLevels(m_.Layout, m_.Config.MinDimLevel,
                                   m1sys85::AnyCoinPaying(m_.Solenoids, m_.CurrentProfile),
                                   s_.Random);
        m1sys85::RefreshSegmentLevels(m_.Layout);
        m1sys85::CopyLongTermMeters(m_.Meters, m_.CurrentProfile, s_.Statistics);
        SyncReelsToLayout();
    } catch (...) {
        m_.Errors.LogCurrentException("UpdateSYS85Peripherals");
    }
    s_.Frames.Render();
    ++loop_.FrameCounter;
}

}  // namespace orvex::sys85
