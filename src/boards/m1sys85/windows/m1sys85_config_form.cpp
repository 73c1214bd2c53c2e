#include "boards/m1sys85/windows/m1sys85_config_form.h"

#include "emulator/emulator.h"

namespace orvex::m1sys85 {

ConfigFormModel::ConfigFormModel(Board6809 kind, emulator::Emulator& emu,
                                 std::function<void()> refreshSwitchWindow)
    : OutputKindLists(emu.Meters, emu.Solenoids, [&emu] { return emu.CurrentProfile; }),
      kind_(kind),
      emu_(emu),
      refreshSwitchWindow_(std::move(refreshSwitchWindow)) {
    InstallHandlers();
}

int32_t ConfigFormModel::Profile() const { return emu_.CurrentProfile; }

int32_t ConfigFormModel::DIPInput(int32_t box) const {
    if (kind_ == Board6809::System85) return 48 + box;
    return box < 8 ? 56 + box : 48 + (box - 8);
}

void ConfigFormModel::InstallHandlers() {
    const bool m1 = kind_ == Board6809::M1;
    auto setFade = [this](int32_t fade, int32_t glow, bool isFade) {
        for (render::LampRecord& lamp : emu_.Layout.Lamps) {
            if (isFade)
                lamp.LampFadeTime = fade;
            else
                lamp.LampGlowTime = glow;
        }
    };
    if (m1) {
        Hopper1Chk.SetHandler([this] { emu_.M1Config.HopperEnable = Hopper1Chk.Value(); });
        PercentKeyCombo.SetHandler([this] {
            const int32_t e = PercentKeyCombo.Value();
            const int32_t v = e >= 1 && e <= 15 ? e : 0;
            const int32_t inputs[4] = {16, 17, 22, 23};
            for (int32_t b = 0; b < 4; ++b)
                emu_.Switches.At(inputs[b], Profile()).State = (v >> b) & 1;
            emu_.MPU4Keys.DecalPercent[static_cast<size_t>(Profile())] = e;
        });
        auto doorBox = [this](core::Control<std::string>& box, int32_t m1sys85::M1Config::*field) {
            box.SetHandler([this, &box, field] {
                emu_.M1Config.*field = boards::ClampedBox(box, 0, 63, false);
            });
        };
        doorBox(MainSw, &m1sys85::M1Config::BackDoor);
        doorBox(CashSw, &m1sys85::M1Config::CashDoor);
        doorBox(RefillSw, &m1sys85::M1Config::Refill);
    } else {
        AvoidDescramChk.SetHandler(
            [this] { emu_.SYS85Config.AvoidDescramble = AvoidDescramChk.Value(); });
    }
    for (size_t i = 0; i < DIPs.size(); ++i) {
        DIPs[i].SetHandler([this, i] {
            const int32_t input = DIPInput(static_cast<int32_t>(i));
            emu_.Switches.At(input, Profile()).State = DIPs[i].Value() != 0 ? 1 : 0;
            if (kind_ != Board6809::M1) return;
            if (refreshSwitchWindow_) refreshSwitchWindow_();
            FillConfigForm();
        });
    }
    DefaultFPSTxt.SetHandler([this, m1] {
        int32_t& fps = m1 ? emu_.M1Config.FPSDefault : emu_.SYS85Config.FPSDefault;
        fps = BoxNumber(DefaultFPSTxt.Value());
        if (fps == 0) fps = 60;
        // A negative rate would give the run loop no positive frame.
        const int32_t perSecond = m1 ? 2000000 : 1000000;
        emu_.Run.CyclesPerFrame = fps > 0 ? perSecond / fps : perSecond / 60;
    });
    AutoSpeedChk.SetHandler([this, m1] {
        const int32_t v = AutoSpeedChk.Value();
        emu_.Run.AutoSpeed = v;
        if (m1) {
            emu_.M1Config.AutoSpeed = v;
        } else {
            emu_.SYS85Config.AutoSpeed = v;
            emu_.SYS85Config.FPSDefault = BoxNumber(DefaultFPSTxt.Value());
        }
    });
    MinLevelTxt.SetHandler([this, m1] {
        const int32_t n = boards::ClampedBox(MinLevelTxt, 0, 255, true);
        (m1 ? emu_.M1Config.MinDimLevel : emu_.SYS85Config.MinDimLevel) = n;
    });
    FadeTimeTxt.SetHandler([this, m1, setFade] {
        const int32_t n = BoxNumber(FadeTimeTxt.Value());
        (m1 ? emu_.M1Config.FadeTime : emu_.SYS85Config.FadeTime) = n;
        setFade(n, 0, true);
    });
    GlowTimeTxt.SetHandler([this, m1, setFade] {
        const int32_t n = BoxNumber(GlowTimeTxt.Value());
        (m1 ? emu_.M1Config.GlowTime : emu_.SYS85Config.GlowTime) = n;
        setFade(0, n, false);
    });
    SideArtEnableChk.SetHandler(
        [this] { emu_.Layout.Settings.LayoutSideArt = SideArtEnableChk.Value(); });
    BackBrightTxt.SetHandler([this] {
        const int32_t n = boards::ClampedBox(BackBrightTxt, 0, 255, true);
        BackBrightScroll.Set(n);
        emu_.Layout.Settings.LayoutBackBright = n;
    });
    BackBrightScroll.SetHandler([this] {
        BackBrightTxt.Set(std::to_string(BackBrightScroll.Value()));
        emu_.Layout.Settings.LayoutBackBright = BackBrightScroll.Value();
    });
}

void ConfigFormModel::FillConfigForm() {
    const bool m1 = kind_ == Board6809::M1;
    const int32_t p = Profile();
    // A changed DIP box runs its handling, which on the M1 fills again; the
    // second fill finds every box as it stands and stops there.
    for (size_t i = 0; i < DIPs.size(); ++i)
        DIPs[i].Set(emu_.Switches.At(DIPInput(static_cast<int32_t>(i)), p).State != 0 ? 1 : 0);
    FillKinds(8);
    if (m1) {
        Hopper1Chk.Set(emu_.M1Config.HopperEnable);
        PercentKeyCombo.Set(emu_.MPU4Keys.DecalPercent[static_cast<size_t>(p)]);
    }
    const int32_t fade = m1 ? emu_.M1Config.FadeTime : emu_.SYS85Config.FadeTime;
    const int32_t glow = m1 ? emu_.M1Config.GlowTime : emu_.SYS85Config.GlowTime;
    const int32_t minDim = m1 ? emu_.M1Config.MinDimLevel : emu_.SYS85Config.MinDimLevel;
    const int32_t fps = m1 ? emu_.M1Config.FPSDefault : emu_.SYS85Config.FPSDefault;
    FadeTimeTxt.Set(std::to_string(fade));
    GlowTimeTxt.Set(std::to_string(glow));
    MinLevelTxt.Set(std::to_string(minDim));
    DefaultFPSTxt.Set(std::to_string(fps));
    SideArtEnableChk.Set(emu_.Layout.Settings.LayoutSideArt);
    BackBrightTxt.Set(std::to_string(emu_.Layout.Settings.LayoutBackBright));
    if (m1) {
        MainSw.Set(std::to_string(emu_.M1Config.BackDoor));
        CashSw.Set(std::to_string(emu_.M1Config.CashDoor));
        RefillSw.Set(std::to_string(emu_.M1Config.Refill));
    }
}

void ConfigFormModel::SetUp() {
    FillConfigForm();
    AutoSpeedChk.Set(1);
}

}  // namespace orvex::m1sys85
