/*
 * Ties the settings form's controls to the running machine's data in both directions. Handlers
 * installed by the constructor carry a changed control into the option record, the switch inputs,
 * the lamps or the run settings, and the fill reads those values back into the controls. The board
 * kind given at construction selects the M1 or the System 85 record throughout, so that board's
 * record has to be present. A fill can itself set off handlers, which is why the order of some
 * steps matters.
 */
#include "boards/m1sys85/windows/m1sys85_config_form.h"

#include <string>

#include "boards/common/slice_loop.h"

namespace orvex::m1sys85 {

// The profile is passed on as a callback holding a reference, so the output lists follow a later
// profile change; the number it refers to must outlive the form. The handlers capture this, so the
// form must stay at its address once built.
ConfigFormModel::ConfigFormModel(Board6809 kind, const ConfigTargets& targets,
                                 std::function<void()> refreshSwitchWindow)
    : OutputKindLists(targets.Meters, targets.Solenoids,
                      [&profile = targets.CurrentProfile] { return profile; }),
      kind_(kind),
      data_(targets),
      refreshSwitchWindow_(std::move(refreshSwitchWindow)) {
    InstallHandlers();
}

int32_t ConfigFormModel::Profile() const {
    return data_.CurrentProfile;
}

// The M1 has the two groups of eight the other way round: box 0 is input 56 and box 7 is 63, then
// box 8 is 48 and box 15 is 55. On the System 85 box 0 is input 48 and box 15 is 63.
int32_t ConfigFormModel::DIPInput(int32_t box) const {
    if (kind_ == Board6809::System85) return 48 + box;
    return box < 8 ? 56 + box : 48 + (box - 8);
}

void ConfigFormModel::InstallHandlers() {
    const bool m1 = kind_ == Board6809::M1;
    // Writes one of the two times to every lamp; isFade picks which, and the other argument is
    // ignored.
    auto setFade = [this](int32_t fade, int32_t glow, bool isFade) {
        for (render::LampRecord& lamp : data_.Layout.Lamps) {
            if (isFade)
                lamp.LampFadeTime = fade;
            else
                lamp.LampGlowTime = glow;
        }
    };
    if (m1) {
        Hopper1Chk.SetHandler([this] { data_.M1->HopperEnable = Hopper1Chk.Value(); });
        PercentKeyCombo.SetHandler([this] {
            const int32_t e = PercentKeyCombo.Value();
            // Keys 1 to 15 are spread as four bits over the inputs, lowest bit first: key 5
            // (binary 0101) sets inputs 16 and 22 and clears 17 and 23. Any other choice clears
            // all four, yet the choice itself is what gets stored for the profile.
            const int32_t v = e >= 1 && e <= 15 ? e : 0;
            const int32_t inputs[4] = {16, 17, 22, 23};
            for (int32_t b = 0; b < 4; ++b)
                data_.Switches.At(inputs[b], Profile()).State = (v >> b) & 1;
            data_.Keys.DecalPercent[static_cast<size_t>(Profile())] = e;
        });
        auto doorBox = [this](core::Control<std::string>& box, int32_t m1sys85::M1Config::*field) {
            // The handler captures the box and the field, not the local doorBox, so it stays valid
            // after this method returns.
            box.SetHandler(
                [this, &box, field] { data_.M1->*field = boards::ClampedBox(box, 0, 63, false); });
        };
        doorBox(MainSw, &m1sys85::M1Config::BackDoor);
        doorBox(CashSw, &m1sys85::M1Config::CashDoor);
        doorBox(RefillSw, &m1sys85::M1Config::Refill);
    } else {
        AvoidDescramChk.SetHandler(
            [this] { data_.SYS85->AvoidDescramble = AvoidDescramChk.Value(); });
    }
    for (size_t i = 0; i < DIPs.size(); ++i) {
        DIPs[i].SetHandler([this, i] {
            const int32_t input = DIPInput(static_cast<int32_t>(i));
            data_.Switches.At(input, Profile()).State = DIPs[i].Value() != 0 ? 1 : 0;
            if (kind_ != Board6809::M1) return;
            if (refreshSwitchWindow_) refreshSwitchWindow_();
            FillConfigForm();
        });
    }
    DefaultFPSTxt.SetHandler([this, m1] {
        int32_t& fps = m1 ? data_.M1->FPSDefault : data_.SYS85->FPSDefault;
        fps = BoxNumber(DefaultFPSTxt.Value());
        // fps refers to the option record, so the replacement for zero is stored there too, before
        // the frame length is worked out from it.
        if (fps == 0) fps = 60;
        data_.Run.CyclesPerFrame = boards::FixedFrameLength(m1 ? 2000000 : 1000000, fps);
    });
    AutoSpeedChk.SetHandler([this, m1] {
        const int32_t v = AutoSpeedChk.Value();
        data_.Run.AutoSpeed = v;
        if (m1) {
            data_.M1->AutoSpeed = v;
        } else {
            data_.SYS85->AutoSpeed = v;
            data_.SYS85->FPSDefault = BoxNumber(DefaultFPSTxt.Value());
        }
    });
    MinLevelTxt.SetHandler([this, m1] {
        const int32_t n = boards::ClampedBox(MinLevelTxt, 0, 255, true);
        (m1 ? data_.M1->MinDimLevel : data_.SYS85->MinDimLevel) = n;
    });
    FadeTimeTxt.SetHandler([this, m1, setFade] {
        const int32_t n = BoxNumber(FadeTimeTxt.Value());
        (m1 ? data_.M1->FadeTime : data_.SYS85->FadeTime) = n;
        setFade(n, 0, true);
    });
    GlowTimeTxt.SetHandler([this, m1, setFade] {
        const int32_t n = BoxNumber(GlowTimeTxt.Value());
        (m1 ? data_.M1->GlowTime : data_.SYS85->GlowTime) = n;
        setFade(0, n, false);
    });
    SideArtEnableChk.SetHandler(
        [this] { data_.Layout.Settings.LayoutSideArt = SideArtEnableChk.Value(); });
    BackBrightTxt.SetHandler([this] {
        const int32_t n = boards::ClampedBox(BackBrightTxt, 0, 255, true);
        // The box and the scroll bar set each other; the exchange ends once both hold the same
        // number, as a Set without a change runs no handler.
        BackBrightScroll.Set(n);
        data_.Layout.Settings.LayoutBackBright = n;
    });
    BackBrightScroll.SetHandler([this] {
        BackBrightTxt.Set(std::to_string(BackBrightScroll.Value()));
        data_.Layout.Settings.LayoutBackBright = BackBrightScroll.Value();
    });
}

void ConfigFormModel::FillConfigForm() {
    const bool m1 = kind_ == Board6809::M1;
    const int32_t p = Profile();
    // A changed DIP box runs its handling, which on the M1 fills again; the
    // second fill finds every box as it stands and stops there.
    for (size_t i = 0; i < DIPs.size(); ++i)
        DIPs[i].Set(data_.Switches.At(DIPInput(static_cast<int32_t>(i)), p).State != 0 ? 1 : 0);
    FillKinds(8);
    if (m1) {
        Hopper1Chk.Set(data_.M1->HopperEnable);
        // If the stored key differs from the one shown, the combo's handler runs and puts the
        // stored key on the profile's four inputs.
        PercentKeyCombo.Set(data_.Keys.DecalPercent[static_cast<size_t>(p)]);
    }
    const int32_t fade = m1 ? data_.M1->FadeTime : data_.SYS85->FadeTime;
    const int32_t glow = m1 ? data_.M1->GlowTime : data_.SYS85->GlowTime;
    const int32_t minDim = m1 ? data_.M1->MinDimLevel : data_.SYS85->MinDimLevel;
    const int32_t fps = m1 ? data_.M1->FPSDefault : data_.SYS85->FPSDefault;
    // A changed text runs its handler here too, so filling in a different fade or glow time also
    // writes it to every lamp.
    FadeTimeTxt.Set(std::to_string(fade));
    GlowTimeTxt.Set(std::to_string(glow));
    MinLevelTxt.Set(std::to_string(minDim));
    DefaultFPSTxt.Set(std::to_string(fps));
    SideArtEnableChk.Set(data_.Layout.Settings.LayoutSideArt);
    BackBrightTxt.Set(std::to_string(data_.Layout.Settings.LayoutBackBright));
    if (m1) {
        MainSw.Set(std::to_string(data_.M1->BackDoor));
        CashSw.Set(std::to_string(data_.M1->CashDoor));
        RefillSw.Set(std::to_string(data_.M1->Refill));
    }
}

void ConfigFormModel::SetUp() {
    // The fill has to come first: on the System 85 the auto speed handler copies the frame rate
    // box into FPSDefault, and before a fill that box would not yet hold the stored rate.
    FillConfigForm();
    AutoSpeedChk.Set(1);
}

}  // namespace orvex::m1sys85
