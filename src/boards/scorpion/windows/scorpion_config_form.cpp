/*
 * Links a Scorpion configuration window's controls to the objects named in its targets, without
 * needing the whole emulator. Edits flow out through the handlers to the settings, layout,
 * switches and run state; InitialiseOptionsForm brings the stored values back into the controls. A
 * control given a new value runs its handler, so filling the form also applies what it shows. The
 * constructor installs the handlers first for that reason.
 */
#include "boards/scorpion/windows/scorpion_config_form.h"

#include "boards/common/slice_loop.h"

namespace orvex::scorpion {

// The lambda binds to the profile variable instead of copying its number. A later profile change
// therefore reaches the lists, and the variable must outlive this model.
ScorpConfigFormModel::ScorpConfigFormModel(ScorpKind kind, const ScorpConfigTargets& targets,
                                           std::function<void()> refreshSwitchWindow)
    : OutputKindLists(targets.Meters, targets.Solenoids,
                      [&profile = targets.CurrentProfile] { return profile; }),
      kind_(kind),
      t_(targets),
      refreshSwitchWindow_(std::move(refreshSwitchWindow)) {
    InstallHandlers();
}

// Each handler reads its control's value when it runs and keeps a pointer to this model, so the
// model must not be moved or destroyed while the controls can still fire.
void ScorpConfigFormModel::InstallHandlers() {
    AutoSpeedChk.SetHandler([this] {
        t_.Run.AutoSpeed = AutoSpeedChk.Value();
        settings_.AutoSpeed = AutoSpeedChk.Value();
    });
    DefaultFPSTxt.SetHandler([this] {
        int32_t& fps = settings_.FPSDefault;
        fps = boards::BoxNumber(DefaultFPSTxt.Value());
        // An entry of 0 becomes 60 before the frame length is worked out from it.
        if (fps == 0) fps = 60;
        t_.Run.CyclesPerFrame = boards::FixedFrameLength(kScorpCyclesPerSecond, fps);
    });
    BackBrightScroll.SetHandler([this] {
        BackBrightTxt.Set(std::to_string(BackBrightScroll.Value()));
        t_.Layout.Settings.LayoutBackBright = BackBrightScroll.Value();
    });
    BackBrightTxt.SetHandler([this] {
        const int32_t n = boards::ClampedBox(BackBrightTxt, 0, 255);
        // Setting the bar runs its handler, which writes the number back into the box; once both
        // agree, neither changes and the calls stop.
        BackBrightScroll.Set(n);
        t_.Layout.Settings.LayoutBackBright = n;
    });
    for (int32_t e = 0; e < kScorpDIPBoxes; ++e) {
        DIPs[static_cast<size_t>(e)].SetHandler([this, e] {
            const int32_t sw = ScorpDIPSwitch(e);
            if (sw >= 0)
                t_.Switches.At(sw, t_.CurrentProfile).State =
                    DIPs[static_cast<size_t>(e)].Value() != 0 ? 1 : 0;
            // Refilling brings the rest of the form into line with the switch just written, which
            // is why the write comes first.
            InitialiseOptionsForm();
        });
    }
    FadeTimeTxt.SetHandler([this] {
        const int32_t n = boards::BoxNumber(FadeTimeTxt.Value());
        // Written to each lamp as well as to the setting, since the lamps hold their own times and
        // would otherwise keep the old one.
        for (render::LampRecord& lamp : t_.Layout.Lamps) lamp.LampFadeTime = n;
        settings_.FadeTime = n;
    });
    GlowTimeTxt.SetHandler([this] {
        const int32_t n = boards::BoxNumber(GlowTimeTxt.Value());
        for (render::LampRecord& lamp : t_.Layout.Lamps) lamp.LampGlowTime = n;
        settings_.GlowTime = n;
    });
    MinLevelTxt.SetHandler(
        [this] { settings_.MinDimLevel = boards::ClampedBox(MinLevelTxt, 0, 255); });
    ScrambleChk.SetHandler([this] { settings_.MDM = ScrambleChk.Value(); });
    PercentKeyCombo.SetHandler([this] {
        const int32_t e = PercentKeyCombo.Value();
        // An entry outside 1 to 15 counts as no key and sets the switches below to 0.
        const int32_t key = e >= 1 && e <= 15 ? e : 0;
        const int32_t p = t_.CurrentProfile;
        // Bit b of the key drives switch b of the list: entry 6, binary 110, leaves the first at 0
        // and sets the second and third to 1.
        for (size_t b = 0; b < kScorpPercentKeySwitches.size(); ++b)
            t_.Switches.At(kScorpPercentKeySwitches[b], p).State = (key >> b) & 1;
        // The callback is optional; it runs after the switches are written so that it finds their
        // new states.
        if (refreshSwitchWindow_) refreshSwitchWindow_();
        // Stored per profile, so each profile gets its own entry back when the form is filled.
        t_.Keys.DecalPercent[static_cast<size_t>(p)] = e;
    });
    Seg7Opt.SetHandler([this] { settings_.UseDisplayPort = Seg7Opt.Value(); });
    SideArtEnableChk.SetHandler(
        [this] { t_.Layout.Settings.LayoutSideArt = SideArtEnableChk.Value(); });
}

void ScorpConfigFormModel::InitialiseOptionsForm() {
    const int32_t p = t_.CurrentProfile;
    // A changed DIP box runs its handling, which fills again; the inner
    // fill finds every box as it stands and goes no deeper.
    for (int32_t e = 0; e < kScorpDIPBoxes; ++e) {
        const int32_t sw = ScorpDIPSwitch(e);
        if (sw >= 0) DIPs[static_cast<size_t>(e)].Set(t_.Switches.At(sw, p).State != 0 ? 1 : 0);
    }
    // The Scorpion 1 looks at all sixteen outputs; the lists name the first
    // eight, so a kind held only past them is taken off when its list
    // settles on "Not Used".
    FillKinds(kind_ == ScorpKind::Scorpion2 ? 8 : 16);
    // The display choice is used on the Scorpion 2 alone; on the Scorpion 1 the control keeps its
    // value.
    if (kind_ == ScorpKind::Scorpion2) Seg7Opt.Set(settings_.UseDisplayPort);
    PercentKeyCombo.Set(t_.Keys.DecalPercent[static_cast<size_t>(p)]);
    FadeTimeTxt.Set(std::to_string(settings_.FadeTime));
    GlowTimeTxt.Set(std::to_string(settings_.GlowTime));
    MinLevelTxt.Set(std::to_string(settings_.MinDimLevel));
    DefaultFPSTxt.Set(std::to_string(settings_.FPSDefault));
    SideArtEnableChk.Set(t_.Layout.Settings.LayoutSideArt);
    // Filling the text box also positions the scroll bar, through the box's handler.
    BackBrightTxt.Set(std::to_string(t_.Layout.Settings.LayoutBackBright));
    ScrambleChk.Set(settings_.MDM);
}

// Fills the form first and ticks "Auto" last; the fill does not set that box from the stored
// AutoSpeed.
void ScorpConfigFormModel::SetUp() {
    InitialiseOptionsForm();
    AutoSpeedChk.Set(1);
}

}  // namespace orvex::scorpion
