/*
 * Holds the working model of a Scorpion configuration window. InstallHandlers gives the controls
 * handlers that write to the settings, the layout, the switches or the run state, and
 * InitialiseOptionsForm fills the controls from the stored values. Setting a control to a new
 * value runs its handler, so a fill also pushes values into the running emulator. The handlers
 * must be in place before the first fill, which the constructor ensures.
 */
#include "boards/scorpion/windows/scorp_config_form.h"

#include "boards/common/slice_loop.h"
#include "emulator/emulator.h"

namespace orvex::scorpion {

namespace {

// Brings the two boards' separate option records into one form, so the handlers need not ask which
// board they serve.
ScorpSettings SettingsOf(ScorpKind kind, emulator::Emulator& emu) {
    return kind == ScorpKind::Scorpion2 ? ScorpSettings::Of(emu.Scorp2Options)
                                        : ScorpSettings::Of(emu.Scorp1Options);
}

}  // namespace

// The profile goes to the lists as a function, so they can follow a later change of profile. The
// function refers to the emulator, which must outlive this model.
ScorpConfigFormModel::ScorpConfigFormModel(ScorpKind kind, emulator::Emulator& emu,
                                           std::function<void()> refreshSwitchWindow)
    : OutputKindLists(emu.Meters, emu.Solenoids, [&emu] { return emu.CurrentProfile; }),
      kind_(kind),
      emu_(emu),
      settings_(SettingsOf(kind, emu)),
      refreshSwitchWindow_(std::move(refreshSwitchWindow)) {
    InstallHandlers();
}

// The handlers capture this model's address, so it must stay where it was built for as long as
// they can run.
void ScorpConfigFormModel::InstallHandlers() {
    AutoSpeedChk.SetHandler([this] {
        emu_.Run.AutoSpeed = AutoSpeedChk.Value();
        settings_.AutoSpeed = AutoSpeedChk.Value();
    });
    DefaultFPSTxt.SetHandler([this] {
        int32_t& fps = settings_.FPSDefault;
        fps = boards::BoundFrameRate(boards::BoxNumber(DefaultFPSTxt.Value()));
        // A rate of 0 is taken as 60, so FixedFrameLength is never given 0.
        if (fps == 0) fps = 60;
        emu_.Run.CyclesPerFrame = boards::FixedFrameLength(kScorpCyclesPerSecond, fps);
    });
    BackBrightScroll.SetHandler([this] {
        // The scroll bar and the text box set each other. Moving the bar to 200 writes "200" in
        // the box, whose handler sets the bar to 200 again; that is no change, and the exchange
        // ends.
        BackBrightTxt.Set(std::to_string(BackBrightScroll.Value()));
        emu_.Layout.Settings.LayoutBackBright = BackBrightScroll.Value();
    });
    BackBrightTxt.SetHandler([this] {
        const int32_t n = boards::ClampedBox(BackBrightTxt, 0, 255);
        BackBrightScroll.Set(n);
        emu_.Layout.Settings.LayoutBackBright = n;
    });
    for (int32_t e = 0; e < kScorpDIPBoxes; ++e) {
        DIPs[static_cast<size_t>(e)].SetHandler([this, e] {
            // A negative number means the box has no switch behind it; nothing is stored, but the
            // form is still refilled.
            const int32_t sw = ScorpDIPSwitch(e);
            if (sw >= 0)
                emu_.Switches.At(sw, emu_.CurrentProfile).State =
                    DIPs[static_cast<size_t>(e)].Value() != 0 ? 1 : 0;
            InitialiseOptionsForm();
        });
    }
    FadeTimeTxt.SetHandler([this] {
        const int32_t n = boards::BoxNumber(FadeTimeTxt.Value());
        // The lamps carry their own copy of the fade time, so both they and the setting are
        // written for the new value to act at once.
        for (render::LampRecord& lamp : emu_.Layout.Lamps) lamp.LampFadeTime = n;
        settings_.FadeTime = n;
    });
    GlowTimeTxt.SetHandler([this] {
        const int32_t n = boards::BoxNumber(GlowTimeTxt.Value());
        for (render::LampRecord& lamp : emu_.Layout.Lamps) lamp.LampGlowTime = n;
        settings_.GlowTime = n;
    });
    MinLevelTxt.SetHandler(
        [this] { settings_.MinDimLevel = boards::ClampedBox(MinLevelTxt, 0, 255); });
    ScrambleChk.SetHandler([this] { settings_.MDM = ScrambleChk.Value(); });
    PercentKeyCombo.SetHandler([this] {
        const int32_t e = PercentKeyCombo.Value();
        // Entry 0 and entries outside 1 to 15 clear all the key switches.
        const int32_t key = e >= 1 && e <= 15 ? e : 0;
        const int32_t p = emu_.CurrentProfile;
        // The key's lowest bit goes to the first switch: entry 5, binary 101, sets the first and
        // third to 1 and the second to 0.
        for (size_t b = 0; b < kScorpPercentKeySwitches.size(); ++b)
            emu_.Switches.At(kScorpPercentKeySwitches[b], p).State = (key >> b) & 1;
        if (refreshSwitchWindow_) refreshSwitchWindow_();
        // Keeps the chosen entry itself, not the masked key, so the next fill selects the same
        // line.
        emu_.MPU4Keys.DecalPercent[static_cast<size_t>(p)] = e;
    });
    Seg7Opt.SetHandler([this] { settings_.UseDisplayPort = Seg7Opt.Value(); });
    SideArtEnableChk.SetHandler(
        [this] { emu_.Layout.Settings.LayoutSideArt = SideArtEnableChk.Value(); });
}

void ScorpConfigFormModel::InitialiseOptionsForm() {
    const int32_t p = emu_.CurrentProfile;
    // A changed DIP box runs its handling, which fills again; the inner
    // fill finds every box as it stands and goes no deeper.
    for (int32_t e = 0; e < kScorpDIPBoxes; ++e) {
        const int32_t sw = ScorpDIPSwitch(e);
        if (sw >= 0) DIPs[static_cast<size_t>(e)].Set(emu_.Switches.At(sw, p).State != 0 ? 1 : 0);
    }
    // The Scorpion 1 looks at all sixteen outputs; the lists name the first
    // eight, so a kind held only past them is taken off when its list
    // settles on "Not Used".
    FillKinds(kind_ == ScorpKind::Scorpion2 ? 8 : 16);
    // Only the Scorpion 2 uses this setting, so the control is left untouched on the other board.
    if (kind_ == ScorpKind::Scorpion2) Seg7Opt.Set(settings_.UseDisplayPort);
    PercentKeyCombo.Set(emu_.MPU4Keys.DecalPercent[static_cast<size_t>(p)]);
    FadeTimeTxt.Set(std::to_string(settings_.FadeTime));
    GlowTimeTxt.Set(std::to_string(settings_.GlowTime));
    MinLevelTxt.Set(std::to_string(settings_.MinDimLevel));
    DefaultFPSTxt.Set(std::to_string(settings_.FPSDefault));
    SideArtEnableChk.Set(emu_.Layout.Settings.LayoutSideArt);
    // The scroll bar is not filled here; the text box's handler moves it.
    BackBrightTxt.Set(std::to_string(emu_.Layout.Settings.LayoutBackBright));
    ScrambleChk.Set(settings_.MDM);
}

void ScorpConfigFormModel::SetUp() {
    InitialiseOptionsForm();
    // The fill leaves this box alone, so "Auto" is ticked separately and ends up on whatever
    // AutoSpeed was stored.
    AutoSpeedChk.Set(1);
}

}  // namespace orvex::scorpion
