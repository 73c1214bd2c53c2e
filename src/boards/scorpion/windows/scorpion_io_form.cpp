/*
 * Ties the window's tick boxes and name boxes to the switch records of the current profile and
 * presents coins to the board through its loop counters. Edits go through the constructor's
 * handlers straight into the records, while RefreshSwitches fills the boxes from them; both use
 * SwitchOfBox to find the switch. Poll separately copies the output LEDs from the board's debug
 * view.
 */
#include "boards/scorpion/windows/scorpion_io_form.h"

#include <algorithm>

#include "emulator/emulator.h"
#include "emulator/scorpion_kit.h"

namespace orvex::scorpion {

namespace {

struct FixedLabel {
    int32_t column;
    int32_t row;
    const char* text;
};

// The Scorpion 2's test button and DIP inputs; "DIL 8" has no input.
constexpr FixedLabel kFixedLabels[] = {
    {9, 0, "TEST"},    {9, 1, "DIL 1"},   {9, 2, "DIL 2"},   {9, 3, "DIL 3"},   {9, 4, "DIL 4"},
    {10, 0, "DIL 5"},  {10, 1, "DIL 6"},  {10, 2, "DIL 7"},  {10, 3, "DIL 9"},  {10, 4, "DIL 10"},
    {11, 0, "DIL 11"}, {11, 1, "DIL 12"}, {11, 2, "DIL 13"}, {11, 3, "DIL 14"}, {11, 4, "DIL 15"}};

}  // namespace

ScorpIOFormModel::ScorpIOFormModel(ScorpKind kind, emulator::Emulator& emu, ScorpIOFormHooks hooks)
    : kind_(kind), emu_(emu), hooks_(std::move(hooks)) {
    for (int32_t box = 0; box < BoxCount(); ++box) {
        const auto k = static_cast<size_t>(box);
        const int32_t sw = SwitchOfBox(box);
        // The switch number is fixed here, but the profile is looked up when the handler runs, so
        // edits follow a change of profile. On a Scorpion 2 the controls from 60 up get no
        // handlers.
        SwitchBox[k].SetHandler([this, k, sw] {
            emu_.Switches.At(sw, emu_.CurrentProfile).State = SwitchBox[k].Value();
        });
        SwitchText[k].SetHandler([this, k, sw] {
            emu_.Switches.At(sw, emu_.CurrentProfile).Name = SwitchText[k].Value();
        });
        if (kind_ == ScorpKind::Scorpion2) ToolTip[k] = "Switch " + std::to_string(sw);
    }
    IOEnableIn.SetHandler([this] { IOEnable = IOEnableIn.Value(); });
}

int32_t ScorpIOFormModel::SwitchOfBox(int32_t box) const {
    if (box < 0 || box >= BoxCount()) return -1;
    if (kind_ == ScorpKind::Scorpion1) return box;
    // Boxes run row by row: box 44 is column 8, row 3, which gives switch 8 x 4 + 5 = 37.
    return Scorp2GridSwitch(box % kScorp2GridColumns, box / kScorp2GridColumns);
}

void ScorpIOFormModel::RefreshSwitches() {
    const int32_t p = emu_.CurrentProfile;
    for (int32_t box = 0; box < BoxCount(); ++box) {
        const auto k = static_cast<size_t>(box);
        const int32_t sw = SwitchOfBox(box);
        const machine::SwitchRecord& rec = emu_.Switches.At(sw, p);
        SwitchBox[k].Set(rec.State);
        if (kind_ == ScorpKind::Scorpion1 && rec.Name.empty())
            SwitchText[k].Set("Switch" + std::to_string(sw));
        else
            SwitchText[k].Set(rec.Name);
    }
    if (kind_ != ScorpKind::Scorpion2) return;
    // Done after the loop so that these labels replace the profile's own names. {10, 3} is box 12
    // x 3 + 10 = 46, switch 53.
    for (const FixedLabel& label : kFixedLabels)
        SwitchText[static_cast<size_t>(kScorp2GridColumns * label.row + label.column)].Set(
            label.text);
}

void ScorpIOFormModel::CoinSwitch_Click(int32_t element) {
    if (element < 0 || element >= static_cast<int32_t>(boards::kCoinBits.size())) return;
    // A missing challengeActive hook counts as no game running.
    if (hooks_.challengeActive && hooks_.challengeActive()) return;
    ScorpBoardBase& board = kind_ == ScorpKind::Scorpion2
                                ? static_cast<ScorpBoardBase&>(Scorp2KitOf(emu_).Board())
                                : static_cast<ScorpBoardBase&>(Scorp1KitOf(emu_).Board());
    ScorpLoopCounters& loop = board.Loop();
    if (loop.CoinInhibit != 0) {
        if (hooks_.rejectSound) hooks_.rejectSound();
        return;
    }
    if (hooks_.coinSound) hooks_.coinSound();
    // A press while a coin is still presented replaces it. A time of 0 or
    // less would never run out and leave the coin presented for good; the
    // shortest presentation is one cycle.
    loop.CoinInput = boards::kCoinBits[static_cast<size_t>(element)];
    // Without the hook the time is 200000 cycles; a hook returning 0 or -5 gives 1.
    loop.CoinDelay = std::max(hooks_.coinDelay ? hooks_.coinDelay() : 200000, 1);
}

void ScorpIOFormModel::Poll() {
    const ScorpHardwareView& view = kind_ == ScorpKind::Scorpion2
                                        ? Scorp2KitOf(emu_).Board().HardwareView()
                                        : Scorp1KitOf(emu_).Board().HardwareView();
    if (view.Refreshes == seenRefreshes_) return;
    // Counted as seen before the IOEnable test: while that is off the LEDs keep their last state,
    // and turning it on shows nothing new until the next refresh.
    seenRefreshes_ = view.Refreshes;
    if (!IOEnable) return;
    for (size_t b = 0; b < 8; ++b) {
        MeterLED[b] = (view.MeterLEDs >> b) & 1;
        TriacLED[b] = (view.TriacLEDs >> b) & 1;
    }
}

}  // namespace orvex::scorpion
