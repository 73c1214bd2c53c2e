// The Lamp tab: one lamp record at a time.

#include "designer/layout_tools.h"
#include "designer/selection.h"
#include "platform/message_box.h"

namespace orvex::designer {
namespace {

constexpr NumberRule kWhole{NumberRule::Whole};
constexpr NumberRule kPosition{NumberRule::Position};
// Lamp colours are stored as floats, so this rule is Single where the other panels' colours are
// Whole.
constexpr NumberRule kColour{NumberRule::Single, Range::Rewrite, 0.0, 255.0};
// The panel presses the switch of this number in a 64-switch matrix, so the
// record never takes another.
constexpr NumberRule kSwitch{NumberRule::Whole, Range::Hold, 0.0, 63.0};

}  // namespace

// Connects the boxes and lists to the lamp record. The handlers look up CurrentLamp when they run
// and not here, so this wiring is done once and keeps working when another lamp number is chosen.
void LayoutToolsModel::WireLamp() {
    LampPanel& p = Lamp;
    BindComponentNumber(p.LampNumTxt, 0, render::kLampCount - 1, [this](int32_t) { SelectLamp(); });
    BindNumber(p.LampXTxt, kPosition, [this](double v) { CurrentLamp().LampX = float(v); });
    BindNumber(p.LampYTxt, kPosition, [this](double v) { CurrentLamp().LampY = float(v); });
    BindNumber(p.LampHTxt, kWhole, [this](double v) { CurrentLamp().LampH = int32_t(v); });
    BindNumber(p.LampWTxt, kWhole, [this](double v) { CurrentLamp().LampW = int32_t(v); });
    p.LampVisCombo.SetHandler([this] {
        const int32_t type = Lamp.LampVisCombo.Value();
        CurrentLamp().LampDrawType = type;
        // The background list applies to draw type 3 and is disabled for 0-2. Any other value,
        // such as a list with no choice, leaves the enabled state as it was.
        if (type == 3)
            Lamp.LampBGSelEnabled = true;
        else if (type >= 0 && type <= 2)
            Lamp.LampBGSelEnabled = false;
    });
    p.LampBGSelCombo.SetHandler(
        [this] { CurrentLamp().LampBGSelect = Lamp.LampBGSelCombo.Value(); });
    p.LampBlendCombo.SetHandler(
        [this] { CurrentLamp().LampBlendable = Lamp.LampBlendCombo.Value(); });
    p.TransparencyOpt.SetHandler(
        [this] { CurrentLamp().LampTransparent = Lamp.TransparencyOpt.Value(); });
    BindNumber(p.LampR, kColour, [this](double v) { CurrentLamp().LampColR = float(v); });
    BindNumber(p.LampG, kColour, [this](double v) { CurrentLamp().LampColG = float(v); });
    BindNumber(p.LampB, kColour, [this](double v) { CurrentLamp().LampColb = float(v); });
    // The stored value is the list's own, while the enabled state treats any non-zero value as on.
    // SwitchEnabled covers both the number box and the Scorpion list.
    p.LampButtonEnableChk.SetHandler([this] {
        CurrentLamp().LampButtonEnable = Lamp.LampButtonEnableChk.Value();
        Lamp.SwitchEnabled = Lamp.LampButtonEnableChk.Value() != 0;
    });
    BindNumber(p.LampButtonNumTxt, kSwitch,
               [this](double v) { CurrentLamp().LampButtonValue = int32_t(v); });
    p.ScorpSwitchCombo.SetHandler([this] {
        const int32_t number = ScorpSwitchNumber(Lamp.ScorpSwitchCombo.Value());
        if (number >= 0) CurrentLamp().LampButtonValue = number;
    });
    p.LampCoinEnableChk.SetHandler([this] {
        CurrentLamp().LampCoinEnable = Lamp.LampCoinEnableChk.Value();
        Lamp.CoinEnabled = Lamp.LampCoinEnableChk.Value() != 0;
    });
    p.LampCoinCombo.SetHandler(
        [this] { CurrentLamp().LampCoinValue = Lamp.LampCoinCombo.Value(); });
    p.LampShortCutKeyEnableChk.SetHandler([this] {
        CurrentLamp().LampShortCutEnable = Lamp.LampShortCutKeyEnableChk.Value();
        Lamp.SetKbdEnabled = Lamp.LampShortCutKeyEnableChk.Value() != 0;
    });
}

// Marks the lamp as selected, passes its number to CancelLampSelections, then reloads the panel
// from the record.
void LayoutToolsModel::SelectLamp() {
    const int32_t n = ComponentNumber(Lamp.LampNumTxt, 0, render::kLampCount - 1);
    layout_.Lamps[static_cast<size_t>(n)].LampSelected = 1;
    CancelLampSelections(layout_, n);
    RefreshLampTools();
}

// At lamp 0 the box stays as it is, but the lamp is still selected and reloaded, so the button
// also restores the selection.
void LayoutToolsModel::LampDown() {
    const int32_t n = ComponentNumber(Lamp.LampNumTxt, 0, render::kLampCount - 1);
    if (n > 0) Lamp.LampNumTxt.Set(WholeText(n - 1));
    SelectLamp();
}

void LayoutToolsModel::LampUp() {
    const int32_t n = ComponentNumber(Lamp.LampNumTxt, 0, render::kLampCount - 1);
    if (n < render::kLampCount - 1) Lamp.LampNumTxt.Set(WholeText(n + 1));
    SelectLamp();
}

void LayoutToolsModel::SetKbd() {
    boxes_.Show("select the main window and press the desired key", platform::MsgBoxButtons::OK,
                "Orvex");
    // Set after the message box call returns, so the capture is not requested before then. The
    // value is the lamp number plus one: lamp 0 is stored as 1, which keeps it distinct from 0.
    edit_.KeyCaptureLamp = ComponentNumber(Lamp.LampNumTxt, 0, render::kLampCount - 1) + 1;
}

// Copies the record into the panel. A tab switch and a reload fill the lists in a different order
// and treat the switch controls differently, so a change to one path needs checking against the
// other.
void LayoutToolsModel::LoadLamp(bool tabSwitch) {
    LampPanel& p = Lamp;
    p.LampXTxt.Set(PositionText(CurrentLamp().LampX));
    p.LampYTxt.Set(PositionText(CurrentLamp().LampY));
    p.LampHTxt.Set(WholeText(CurrentLamp().LampH));
    p.LampWTxt.Set(WholeText(CurrentLamp().LampW));
    p.LampVisCombo.Set(CurrentLamp().LampDrawType);
    p.LampBGSelCombo.Set(CurrentLamp().LampBGSelect);
    p.LampButtonEnableChk.Set(CurrentLamp().LampButtonEnable);
    const auto transparency = [&] {
        // A negative transparency is corrected in the record itself, not just on screen: -1
        // becomes 0, so loading a lamp can change the layout.
        if (CurrentLamp().LampTransparent < 0) CurrentLamp().LampTransparent = 0;
        p.TransparencyOpt.Set(CurrentLamp().LampTransparent);
    };
    const auto coinAndBlend = [&] {
        p.LampCoinEnableChk.Set(CurrentLamp().LampCoinEnable);
        p.LampCoinCombo.Set(CurrentLamp().LampCoinValue);
        p.LampBlendCombo.Set(CurrentLamp().LampBlendable);
    };
    if (tabSwitch) {
        transparency();
        coinAndBlend();
    } else {
        p.LampButtonNumTxt.Set(WholeText(CurrentLamp().LampButtonValue));
        coinAndBlend();
        transparency();
    }
    // Reduces any non-zero flag to 1, the ticked state of the box.
    p.LampShortCutKeyEnableChk.Set(CurrentLamp().LampShortCutEnable != 0 ? 1 : 0);
    p.LampShortCutKeyOutTxt = WholeText(CurrentLamp().LampShortCutCode);
    p.LampR.Set(SingleShown(CurrentLamp().LampColR));
    p.LampG.Set(SingleShown(CurrentLamp().LampColG));
    p.LampB.Set(SingleShown(CurrentLamp().LampColb));
    p.ScorpSwitchShown = strobeSwitches_(tabSwitch);
    // A reload has already filled the switch number box above; what follows belongs to the tab
    // switch.
    if (!tabSwitch) return;
    if (p.ScorpSwitchShown) {
        const render::LampRecord& lamp = CurrentLamp();
        // The list follows the record just for an enabled button with a number in the 64-switch
        // matrix. Switch 20, for example, selects entry 9.
        if (lamp.LampButtonEnable != 0 && lamp.LampButtonValue >= 0 && lamp.LampButtonValue <= 63)
            p.ScorpSwitchCombo.Set(ScorpSwitchEntry(lamp.LampButtonValue));
    } else {
        p.LampButtonNumTxt.Set(WholeText(CurrentLamp().LampButtonValue));
    }
}

void LayoutToolsModel::RefreshLampTools() {
    LoadLamp(false);
}

}  // namespace orvex::designer
