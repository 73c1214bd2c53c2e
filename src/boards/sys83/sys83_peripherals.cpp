#include <array>

#include "boards/common/payout.h"
#include "boards/m1sys85/frame_update.h"
#include "boards/m1sys85/outputs.h"
#include "boards/sys83/sys83_board.h"
#include "core/common/helpers.h"

namespace orvex::sys83 {

namespace {

using core::StatusLine;
using core::LogLevel::Initialise;

// A meter pulse counts once it has lasted more than ten ticks.
constexpr int32_t kMeterCountsAfter = 10000;
// The "Coin Delay" box's own text: the pulse of a coin with no window to
// read. The layout's stored delay is only kept, and never times a coin.
constexpr int32_t kDefaultCoinDelay = 200000;
// Coin lines 1, 2, 4, 8 and 16 close these switches ("IC21-7 Mars Mec",
// "IC22-3 Mars Mec", "IC22-4 Mars Mec", "IC22-5 10p Mech", "IC22-6 Token").
constexpr std::array<int32_t, 5> kCoinSwitches = {0, 11, 10, 9, 8};

}  // namespace

void SYS83Board::InitPeripherals() {
    m_.Log.OutMSG(StatusLine(Initialise, "Table Alpha CHR Tables Loaded"), 0);
    ResetSYS83AlphaDisplay();
    latches_.Switch34Hold = 5;
    m1sys85::ClearLamps(m_.Layout);
    for (chips::ReelDriveState& r : reelStates_) {
        r.ReelCoilPattern = r.ReelPrevCoilPattern = r.ReelPhase = r.ReelPrevPhase = 0;
        r.ReelPosition = r.ReelPositionWrapped = r.ReelOpto = 0;
    }
    SyncReelsToLayout();
    m_.Switches.SetStrobesAndBits(m_.CurrentProfile);
    mux_ = m1sys85::LampMux{};
    mux_.LampEnable = 1;
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    m_.Log.OutMSG(StatusLine(Initialise, "Set Up Lamp Mux"), 0);
}

// The controller's cells; its digit count and the serial receiver's shift
// bits, which this board never drives, stay.
void SYS83Board::ResetSYS83AlphaDisplay() {
    render::AlphaRecord& a = m_.Layout.Alphas[0];
    a.AlphaCursor = 0;
    a.AlphaClock = a.AlphaClockPrev = a.AlphaBitCount = 0;
    a.AlphaBrightness = 31;
    a.AlphaChars.fill(32);
    a.AlphaPunct.fill(0);
}

// One whole byte per write; command group 00 sets the cursor.
void SYS83Board::SYS83AlphaWrite(int32_t byte) {
    render::AlphaRecord& a = m_.Layout.Alphas[0];
    a.AlphaByte = byte & 0xFF;
    render::AlphaHandleByte(a, static_cast<uint8_t>(byte),
                            render::SerialAlphaCommand::LowCommandsSetCursor);
}

std::string SYS83Board::DisplayText() const {
    return m1sys85::AlphaText(m_.Layout.Alphas[0], kSYS83AlphaChars);
}

// Each meter clicks at its own pitch: 48000 Hz and 640 Hz more a meter.
void SYS83Board::RunMeters() {
    const m1sys85::MoneyServices money{s_.Online, s_.Samples, s_.Statistics, s_.Random};
    boards::RunMeterPulses(m1sys85::kMeterTick, kMeterCountsAfter, m_.CurrentProfile, m_.Meters,
                           m_.MeterPulses, money, [this](int32_t sample, float volume, int32_t hz) {
                               s_.Samples.PlayExtraSampleAt(sample, volume, hz, 0.5f);
                           });
}

bool SYS83Board::InsertCoin(int32_t bit) {
    if (loop_.CoinInProgress) return false;
    int32_t sw = -1;
    for (size_t i = 0; i < kCoinSwitches.size(); ++i)
        if (bit == (1 << i)) sw = kCoinSwitches[i];
    if (sw < 0) return false;
    loop_.CoinInProgress = 1;
    SetSwitchState(sw, 1);
    loop_.CoinDelay = kDefaultCoinDelay;
    return true;
}

void SYS83Board::PressCoinSwitch(int32_t sw, int32_t delay) {
    SetSwitchState(sw, 1);
    loop_.CoinDelay = delay;
}

// The coin pulse, then a lockout during which the panel refuses a coin.
void SYS83Board::RunCoinMechs(int32_t cycles) {
    if (loop_.CoinDelay > 0) {
        loop_.CoinDelay -= cycles;
        loop_.CoinLockout = kSYS83CoinLockout;
        if (loop_.CoinDelay <= 0)
            for (int32_t sw : kCoinSwitches) SetSwitchState(sw, 0);
        return;
    }
    if (loop_.CoinLockout > 0) {
        loop_.CoinLockout -= cycles;
        if (loop_.CoinLockout > 0) return;
    }
    loop_.CoinInProgress = 0;
}

// Once a frame: lamp levels into the layout, then the panel.
void SYS83Board::UpdateSYS83Peripherals() {
    try {
        lampTimes_.StoreTo(m_.Layout.Lamps);
        m1sys85::RefreshLampLevels(m_.Layout, m_.Options.MinDimLevel,
                                   m1sys85::AnyCoinPaying(m_.Solenoids, m_.CurrentProfile),
                                   s_.Random, kSYS83RefreshedLamps);
        m1sys85::RefreshSegmentLevels(m_.Layout);
        SyncReelsToLayout();
    } catch (...) {
        m_.Errors.LogCurrentException("UpdateSYS83Peripherals");
    }
    s_.Frames.Render();
    ++loop_.FrameCount;
}

}  // namespace orvex::sys83
