// Lamps as machine buttons and coin slots, and turning reels by hand.

#include "input/panel_geometry.h"
#include "input/panel_input.h"

namespace orvex::input {
namespace {

constexpr int32_t kRejectSamples = 8;
constexpr int32_t kCoinSamples = 5;
constexpr int32_t kFirstCoinSample = 11;
constexpr int32_t kReelStepPixels = 8;

int32_t RandomIndex(core::Random& random, int32_t count) {
    const int32_t r = static_cast<int32_t>(random.Rnd() * static_cast<float>(count));
    return r < 0 ? 0 : (r >= count ? count - 1 : r);
}

}  // namespace

void PanelInput::SetSwitch(int32_t number, int32_t state) {
    // Switch numbers come from the layout; one outside the matrix is no switch.
    if (machine::SwitchRecord* sw = c_.Switches.Find(number, c_.CurrentProfile)) sw->State = state;
}

void PanelInput::PressLampsAt(float x, float y) {
    // Every lamp under the pointer is pressed, so overlapping lamps act together.
    for (int32_t i = 0; i < render::kLampCount; ++i) {
        const render::LampRecord& lamp = c_.Layout.Lamps[static_cast<size_t>(i)];
        if (lamp.LampDrawType != 0 && InsideOnWindow(c_.View, LampRect(lamp), x, y))
            PressLamp(i, false);
    }
}

bool PanelInput::PressLampsForKey(int32_t keyCode, bool repeat) {
    bool matched = false;
    for (int32_t i = 0; i < render::kLampCount; ++i) {
        if (c_.Layout.Lamps[static_cast<size_t>(i)].LampShortCutCode != keyCode) continue;
        PressLamp(i, true, repeat);
        matched = true;
    }
    return matched;
}

void PanelInput::PressLamp(int32_t lamp, bool fromKey, bool repeat) {
    const render::LampRecord& rec = c_.Layout.Lamps[static_cast<size_t>(lamp)];
    const bool button = fromKey ? rec.LampButtonEnable == 1 : rec.LampButtonEnable != 0;
    const bool coin = fromKey ? rec.LampCoinEnable == 1 : rec.LampCoinEnable != 0;
    if (button) SetSwitch(rec.LampButtonValue, 1);
    // A held key is one coin, as a click is: its repeats would insert a coin
    // each time the last one's lockout ran out.
    if (coin && !repeat) InsertCoin(rec.LampCoinValue, fromKey);
}

void PanelInput::InsertCoin(int32_t coinType, bool fromKey) {
    if (fromKey) coins_.SetLastCoinKind(coinType);
    if (coins_.CoinRejectFlag()) {
        coins_.PlayExtraSample(RandomIndex(c_.Random, kRejectSamples));
        return;
    }
    if (coins_.CoinInProgress()) return;
    if (!fromKey) coins_.SetLastCoinKind(coinType);
    // A challenge takes no coins. Refusing before the coin is marked keeps the
    // input free, since no coin timing would ever run to clear it.
    if (host_.ChallengeActive()) return;
    const CoinWiring wiring = coins_.Wiring();
    // Only a board with coin timing clears the mark again.
    if (wiring.Timed()) coins_.SetCoinInProgress();
    coins_.SignalCoin(CoinSignalFor(wiring, coinType, c_.MarsType));
    // A board wired as the MPU4 closes switches for its S10 coins, which its
    // switch window shows after a click.
    if (wiring.Kind == CoinWiringKind::MarsPattern && !fromKey) host_.RefreshSwitchWindow();
    coins_.PlayExtraSample(kFirstCoinSample + RandomIndex(c_.Random, kCoinSamples));
}

void PanelInput::ReleaseKeyButtons(int32_t keyCode) {
    for (const render::LampRecord& lamp : c_.Layout.Lamps)
        if (lamp.LampShortCutCode == keyCode && lamp.LampButtonEnable != 0)
            SetSwitch(lamp.LampButtonValue, 0);
}

void PanelInput::ReleaseAllButtons() {
    for (const render::LampRecord& lamp : c_.Layout.Lamps)
        if (lamp.LampButtonEnable != 0) SetSwitch(lamp.LampButtonValue, 0);
}

void PanelInput::GrabReels(float x, float y) {
    const render::ViewState& v = c_.View;
    // In canvas pixels; a reel is grabbed strictly inside its rectangle.
    const float cx = x / v.Scale + static_cast<float>(v.ScrollX);
    const float cy = y / v.Scale + static_cast<float>(v.ScrollY);
    for (render::ReelRecord& reel : c_.Layout.Reels) {
        const CanvasRect r = ReelRect(reel);
        if (!(r.L < cx && cx < r.R && r.T < cy && cy < r.B)) continue;
        reel.ReelDragStart = reel.ReelPosition;
        reel.ReelDragGrabX = Nearest(x);
        reel.ReelDragGrabY = Nearest(y);
        reel.ReelDragActive = 1;
        reel.ReelDragPosition = reel.ReelDragStart;
    }
}

void PanelInput::TurnReels(int32_t buttons, float x, float y) {
    for (render::ReelRecord& reel : c_.Layout.Reels) {
        if (buttons != kLeftButton) {
            reel.ReelDragActive = 0;
            continue;
        }
        if (reel.ReelDragActive != 1) continue;
        reel.ReelDragMouseX = Nearest(x);
        reel.ReelDragMouseY = Nearest(y);
        const bool band = reel.ReelType == 1 || reel.ReelType == 3;
        int64_t travel = 0;
        if ((band && reel.ReelStyle == 0) || reel.ReelType == kDiscReel)
            travel = int64_t{reel.ReelDragGrabY} - reel.ReelDragMouseY;
        else if (band && reel.ReelStyle == 1)
            travel = int64_t{reel.ReelDragGrabX} - reel.ReelDragMouseX;
        else
            continue;
        const auto steps = static_cast<int32_t>(travel / kReelStepPixels);
        reel.ReelDragPosition =
            reel.ReelReverse == 0 ? reel.ReelDragStart + steps : reel.ReelDragStart - steps;
    }
}

void PanelInput::ReleaseReels() {
    for (render::ReelRecord& reel : c_.Layout.Reels) reel.ReelDragActive = 0;
}

}  // namespace orvex::input
