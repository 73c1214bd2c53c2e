/*
 * Ties the switch window's controls to the switch matrix, passes coin presses to the board's loop
 * and shows the board's outputs as LEDs. Edits go through handlers straight into the current
 * profile's records, and RefreshSwitches copies the records back into the controls.
 * CoinSwitch_Click only sets the loop's coin fields; Poll takes the LED bits from the board's
 * latest debug refresh.
 */
#include "boards/m1sys85/windows/m1sys85_io_form.h"

#include <algorithm>

#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"

namespace orvex::m1sys85 {

IOFormModel::IOFormModel(Board6809 kind, emulator::Emulator& emu, IOFormHooks hooks)
    : kind_(kind), emu_(emu), hooks_(std::move(hooks)) {
    SwitchCaption.fill("SW");
    for (int32_t i = 0; i < kIOSwitches; ++i) {
        const auto k = static_cast<size_t>(i);
        // The profile is looked up when the handler runs, not when it is installed, so an edit
        // goes to the profile current at that moment.
        SwitchIn[k].SetHandler(
            [this, i, k] { emu_.Switches.At(i, emu_.CurrentProfile).State = SwitchIn[k].Value(); });
        SwitchText[k].SetHandler([this, i, k] {
            emu_.Switches.At(i, emu_.CurrentProfile).Name = SwitchText[k].Value();
        });
    }
    IOEnableIn.SetHandler([this] { IOViewerEnable = IOEnableIn.Value(); });
}

void IOFormModel::Activate() {
    if (kind_ == Board6809::M1) {
        RefreshSwitches();
        return;
    }
    // Naming comes first because RefreshSwitches copies the matrix's names into the boxes, and on
    // this board it does no naming itself.
    NameSYS85Switches(emu_.Switches, emu_.CurrentProfile);
    for (int32_t i = 0; i < kIOSwitches; ++i)
        SwitchCaption[static_cast<size_t>(i)] = "Sw:" + std::to_string(i);
    RefreshSwitches();
}

void IOFormModel::RefreshSwitches() {
    const int32_t p = emu_.CurrentProfile;
    if (kind_ == Board6809::M1) NameM1Switches(emu_.Switches, p);
    for (int32_t i = 0; i < kIOSwitches; ++i) {
        const auto k = static_cast<size_t>(i);
        const machine::SwitchRecord& rec = emu_.Switches.At(i, p);
        SwitchIn[k].Set(rec.State);
        SwitchText[k].Set(rec.Name);
    }
}

void IOFormModel::CoinSwitch_Click(int32_t index) {
    if (index < 0 || index >= 6) return;
    if (hooks_.challengeActive && hooks_.challengeActive()) return;
    if (hooks_.coinSound) hooks_.coinSound();
    static constexpr int32_t kBits[6] = {8, 4, 2, 1, 16, 32};
    // The System 85 reads only the four coin bits: its "Coin 5" and "Coin 6"
    // present the previous coin's bits again.
    int32_t bits = kBits[index];
    // lastCoinBits_ starts at 0 and keeps the repeated value: after index 1 (bits 4), index 4
    // presents 4 again, while on the M1 it presents 16.
    if (kind_ == Board6809::System85 && index >= 4) bits = lastCoinBits_;
    lastCoinBits_ = bits;
    // A pulse of 0 would leave the inputs closed for good; the shortest
    // pulse is one cycle.
    const int32_t delay = std::max(hooks_.coinDelay ? hooks_.coinDelay() : 200000, 1);
    auto present = [&](auto& loop) {
        loop.CoinBusy = 1;
        loop.CoinInputs = bits & 0xFF;
        loop.CoinDelay = delay;
    };
    if (kind_ == Board6809::M1)
        present(M1KitOf(emu_).Board().Loop());
    else
        present(SYS85KitOf(emu_).Board().Loop());
}

void IOFormModel::Poll() {
    const HardwareView& view = kind_ == Board6809::M1 ? M1KitOf(emu_).Board().HardwareView()
                                                      : SYS85KitOf(emu_).Board().HardwareView();
    if (view.Refreshes == seenRefreshes_) return;
    seenRefreshes_ = view.Refreshes;
    // While the viewer is off the LEDs keep their last state, yet the refresh already counts as
    // seen.
    if (!IOViewerEnable) return;
    for (size_t b = 0; b < 8; ++b) {
        MeterLED[b] = (view.MeterLEDs >> b) & 1;
        TriacLED[b] = (view.TriacLEDs >> b) & 1;
    }
    for (size_t b = 0; b < StatusLED.size(); ++b)
        StatusLED[b] = kind_ == Board6809::M1 && ((view.StatusLEDs >> b) & 1);
}

}  // namespace orvex::m1sys85
