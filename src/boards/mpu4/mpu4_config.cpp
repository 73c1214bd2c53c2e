/*
 * Ties the controls of the MPU4 settings form to the records the board runs on: options, switches,
 * meters, solenoids, sound and layout settings. The constructor installs handlers that write a
 * control's value into its record as soon as it changes. InitialiseOptionsForm goes the other way
 * and fills the controls from the records, which runs those same handlers, so loading the form
 * also writes to the records and its order matters. Meter and solenoid lists compete for shared
 * records, and two refresh functions settle who owns which.
 */
#include "boards/mpu4/mpu4_config.h"

#include <algorithm>
#include <cmath>

#include "boards/common/slice_loop.h"
#include "core/common/vb_numbers.h"

namespace orvex::mpu4 {

namespace {

// Jackpot key values by list index ("None", "£3", "£4", "£5", "£6", "£6Tok",
// "£8", "£8Tok", "£10", "£15", "£25", "£25LBO", "£35").
constexpr int32_t kJackpotKey[] = {0, 1, 2, 8, 3, 4, 5, 6, 7, 9, 10, 11, 12};
// Stake key values by list index ("None", "5p", "10p", "20p", "25p", "30p", "50p").
constexpr int32_t kStakeKey[] = {0, 0, 4, 2, 6, 1, 5};

// A 0-255 text box: out-of-range text is replaced by the limit.
int32_t ClampedText(core::Control<std::string>& box) {
    // The returned value is clamped separately from the text, so the caller stores a value in
    // range whatever the box shows: "300" gives 255 and "-5" gives 0.
    const int32_t n = TypedNumber(box.Value());
    if (n > 255) box.Set("255");
    if (n < 0) box.Set("0");
    return std::clamp(n, 0, 255);
}

}  // namespace

// Halves round to the even neighbour, so "2.5" gives 2 and "3.5" gives 4.
int32_t TypedNumber(const std::string& text) {
    const double v = core::RoundHalfEven(core::Val(text));
    // Written as a negated range test so that a NaN fails it too. Anything an int32_t cannot hold
    // becomes 0 instead of reaching the cast, which would be undefined for it.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return static_cast<int32_t>(v);
}

MPU4ConfigModel::MPU4ConfigModel(MPU4Board& board, boards::PriceKeyChoices& keys)
    : board_(board), m_(board.Machine()), keys_(keys) {
    // The lists start at kNoSelection, not 0, so that InitialiseOptionsForm can tell a list no
    // record has claimed from one already filled. This comes before InstallHandlers because
    // assigning a whole control afterwards would replace the one holding the handler.
    for (auto& list : MeterLists) list = core::Control<int32_t>{kNoSelection};
    for (auto& list : SolenoidLists) list = core::Control<int32_t>{kNoSelection};
    InstallHandlers();
}

// Spreads a key value over consecutive switches, lowest bit at firstSwitch, running upwards or, if
// descending, downwards. Zero bits are written too, so the previous key leaves nothing behind. The
// jackpot "£5" is key 8, binary 1000: switches 8 to 10 open and 11 closes. The stake "25p" is key
// 6, binary 110: switch 7 opens, 6 and 5 close.
void MPU4ConfigModel::ApplyKey(int32_t value, int32_t firstSwitch, int32_t bits, bool descending) {
    for (int32_t b = 0; b < bits; ++b) {
        const int32_t sw = descending ? firstSwitch - b : firstSwitch + b;
        m_.Switches.At(sw, Profile()).State = (value >> b) & 1;
    }
    ++SwitchWindowRefreshes;
}

void MPU4ConfigModel::InstallHandlers() {
    // This refers to the options record itself, so the handlers may capture it by reference and
    // use it after this function has returned. Loop indices are captured by value for the opposite
    // reason.
    MPU4Options& o = m_.Options;
    for (int32_t i = 0; i < 16; ++i) {
        DIPs[static_cast<size_t>(i)].SetHandler([this, i] {
            m_.Switches.At(machine::kFirstDipSwitch + i, Profile()).State =
                DIPs[static_cast<size_t>(i)].Value();
        });
    }
    MarsOpt.SetHandler([this, &o] { o.MarsType = MarsOpt.Value(); });
    for (size_t i = 0; i < S10MechIn.size(); ++i)
        S10MechIn[i].SetHandler(
            [this, &o, i] { o.S10Switches[i] = TypedNumber(S10MechIn[i].Value()); });
    for (size_t i = 0; i < S10DelayIn.size(); ++i)
        S10DelayIn[i].SetHandler(
            [this, &o, i] { o.S10Delay[i] = TypedNumber(S10DelayIn[i].Value()); });
    PrizeEnable.SetHandler([this, &o] { o.PrizeEnable = PrizeEnable.Value(); });
    SideArtEnableChk.SetHandler(
        [this] { m_.Layout.Settings.LayoutSideArt = SideArtEnableChk.Value(); });
    BackBrightTxt.SetHandler(
        [this] { m_.Layout.Settings.LayoutBackBright = ClampedText(BackBrightTxt); });
    HopperSelectCombo.SetHandler([this, &o] { o.HopperType = HopperSelectCombo.Value() + 1; });
    // HopperType is the list index plus one, and 0 while the hopper is off. The hopper list and
    // the solenoid frame are enabled in turn, never together.
    HopperEnableChk.SetHandler([this, &o] {
        const bool on = HopperEnableChk.Value() != 0;
        o.HopperEnable = on ? 1 : 0;
        HopperListEnabled = on;
        SolenoidsFrameEnabled = !on;
        o.HopperType = on ? HopperSelectCombo.Value() + 1 : 0;
    });
    AuxLockChk[0].SetHandler([this, &o] { o.AuxInv1 = AuxLockChk[0].Value() ? 1 : 0; });
    AuxLockChk[1].SetHandler([this, &o] { o.AuxInv2 = AuxLockChk[1].Value() ? 1 : 0; });
    FlipBankChk.SetHandler([this, &o] { o.FlipBank = FlipBankChk.Value(); });
    FlipBank2Chk.SetHandler([this, &o] { o.FlipBank2 = FlipBank2Chk.Value(); });
    AltBankSw.SetHandler([this, &o] {
        // The option is stored first because WireAltBank follows it.
        o.AltBank = AltBankSw.Value() ? 1 : 0;
        FlipBoxesEnabled = o.AltBank == 0;
        board_.WireAltBank();
    });
    DefaultFPSTxt.SetHandler([this, &o] {
        int32_t fps = TypedNumber(DefaultFPSTxt.Value());
        // Text without a number also reads as 0 and so selects 60.
        if (fps == 0) fps = 60;
        o.FPSDefault = fps;
        m_.Run.CyclesPerFrame = MPU4CyclesPerFrame(fps);
    });
    AutoSpeedChk.SetHandler([this, &o] {
        m_.Run.AutoSpeed = o.AutoSpeed = AutoSpeedChk.Value();
        // Switching either way starts again from the default rate, so a speed the automatic ladder
        // had reached does not remain after it is turned off.
        m_.Run.CyclesPerFrame = MPU4CyclesPerFrame(o.FPSDefault);
    });
    SynthOption.SetHandler([this] { m_.Sound.SoundSynthType = SynthOption.Value(); });
    AltDrive.SetHandler([this] { m_.Sound.SoundAlternate = AltDrive.Value(); });
    for (size_t k = 0; k < MeterLists.size(); ++k) {
        MeterLists[k].SetHandler([this, k] {
            const int32_t index = MeterLists[k].Value();
            if (index < 0 || index > machine::kMeterCount) return;
            const auto kind = static_cast<int32_t>(k) + 1;
            // The control already holds its new index here, so the refresh frees the meter this
            // list had before and claims the new one.
            UpdateMeterKinds(kind);
            // Claimed once more after the refresh: if a later list shows the same meter, the
            // refresh gave it to that list, and this makes the list just changed win. Index 0
            // means no meter, index n the record n - 1.
            if (index > 0) {
                machine::MeterRecord& rec = m_.Meters.At(index - 1, Profile());
                rec.MeterEnable = 255;
                rec.MeterSelect = kind;
            }
        });
    }
    for (size_t k = 0; k < SolenoidLists.size(); ++k) {
        SolenoidLists[k].SetHandler([this, k] {
            const int32_t index = SolenoidLists[k].Value();
            if (index < 0 || index > machine::kSolenoidCount) return;
            const auto kind = static_cast<int32_t>(k) + 1;
            UpdateSolenoidKinds(kind);
            if (index > 0) {
                machine::CoinRecord& rec = m_.Solenoids.At(index - 1, Profile());
                rec.CoinEnabled = 255;
                rec.CoinSelect = kind;
            }
        });
    }
    MinLevelTxt.SetHandler([this, &o] { o.MinDimLevel = ClampedText(MinLevelTxt); });
    GlowTimeTxt.SetHandler([this, &o] {
        o.GlowTime = TypedNumber(GlowTimeTxt.Value());
        // The time is copied into the lamp records, so one typed value replaces whatever times the
        // individual lamps had.
        for (render::LampRecord& lamp : m_.Layout.Lamps) lamp.LampGlowTime = o.GlowTime;
    });
    FadeTimeTxt.SetHandler([this, &o] {
        o.FadeTime = TypedNumber(FadeTimeTxt.Value());
        for (render::LampRecord& lamp : m_.Layout.Lamps) lamp.LampFadeTime = o.FadeTime;
    });
    LampMuxUpdateChk.SetHandler([this, &o] { o.MuxDrive = LampMuxUpdateChk.Value(); });
    LinkedGameCombo.SetHandler([this, &o] { o.LinkGameIdent = LinkedGameCombo.Value(); });
    LinkedGamesEnable.SetHandler([this, &o] {
        o.LinkGameEnable = LinkedGamesEnable.Value() ? 1 : 0;
        LinkedGameListEnabled = o.LinkGameEnable != 0;
    });
    ExtenderCombo.SetHandler([this, &o] {
        o.LampExtender = ExtenderCombo.Value();
        board_.ClearLamps();
    });
    CoinDelayTxt.SetHandler([this, &o] { o.CoinDelay = TypedNumber(CoinDelayTxt.Value()); });
    PercentKeyCombo.SetHandler([this] {
        const int32_t index = PercentKeyCombo.Value();
        ApplyKey(index >= 1 && index <= 15 ? index : 0, 12, 4, false);
        // The list index is remembered per profile, and the form is refilled from it rather than
        // from the switches.
        keys_.DecalPercent[static_cast<size_t>(Profile())] = index;
    });
    // The sense is inverted: a ticked box stores 0.
    GamLink7Check.SetHandler([this, &o] { o.Link7 = GamLink7Check.Value() ? 0 : 1; });
    SegsExtCombo.SetHandler([this, &o] { o.Seg7Extender = SegsExtCombo.Value(); });
    for (size_t i = 0; i < 2; ++i) {
        ReelsExtCombo[i].SetHandler([this, &o, i] {
            o.ReelExtender[i] = ReelsExtCombo[i].Value();
            // Depends on the first list alone, but is recomputed by both handlers.
            ReelsExt1Enabled = ReelsExtCombo[0].Value() == 1;
        });
    }
    StakeKeyCombo.SetHandler([this] {
        const int32_t index = StakeKeyCombo.Value();
        ApplyKey(index >= 0 && index <= 6 ? kStakeKey[index] : 0, 7, 3, true);
        // The index has to be kept because the switches cannot give it back: "None" and "5p" are
        // both key 0.
        keys_.DecalStake[static_cast<size_t>(Profile())] = index;
    });
    JPKeyCombo.SetHandler([this] {
        const int32_t index = JPKeyCombo.Value();
        ApplyKey(index >= 0 && index <= 12 ? kJackpotKey[index] : 0, 8, 4, false);
        keys_.DecalPrize[static_cast<size_t>(Profile())] = index;
    });
}

// Frees the meters carrying this kind, then lets the lists claim theirs again. If list 0 moves
// from meter index 3 to 5, record 2 is cleared and record 4 gets kind 1. The second pass covers
// the other lists as well, so a freed meter that another list still shows goes to that list. Where
// two lists show one meter, the later list wins.
void MPU4ConfigModel::UpdateMeterKinds(int32_t kind) {
    if (kind < 1 || kind > 6) return;
    for (int32_t m = 0; m < machine::kMeterCount; ++m) {
        machine::MeterRecord& rec = m_.Meters.At(m, Profile());
        if (rec.MeterSelect == kind) rec.MeterSelect = rec.MeterEnable = 0;
    }
    for (size_t k = 0; k < MeterLists.size(); ++k) {
        const int32_t index = MeterLists[k].Value();
        if (index <= 0 || index > machine::kMeterCount) continue;
        machine::MeterRecord& rec = m_.Meters.At(index - 1, Profile());
        rec.MeterEnable = 255;
        rec.MeterSelect = static_cast<int32_t>(k) + 1;
    }
}

// Works as UpdateMeterKinds does, with kinds 1 to 8 on the solenoid records.
void MPU4ConfigModel::UpdateSolenoidKinds(int32_t kind) {
    if (kind < 1 || kind > 8) return;
    for (int32_t c = 0; c < machine::kSolenoidCount; ++c) {
        machine::CoinRecord& rec = m_.Solenoids.At(c, Profile());
        if (rec.CoinSelect == kind) rec.CoinSelect = rec.CoinEnabled = 0;
    }
    for (size_t k = 0; k < SolenoidLists.size(); ++k) {
        const int32_t index = SolenoidLists[k].Value();
        if (index <= 0 || index > machine::kSolenoidCount) continue;
        machine::CoinRecord& rec = m_.Solenoids.At(index - 1, Profile());
        rec.CoinEnabled = 255;
        rec.CoinSelect = static_cast<int32_t>(k) + 1;
    }
}

void MPU4ConfigModel::InitialiseOptionsForm() {
    // A copy, because the handlers run below write to the live options while the remaining
    // controls are still to be filled from the loaded values.
    const MPU4Options o = m_.Options;
    const int32_t p = Profile();
    AltDrive.Set(m_.Sound.SoundAlternate);
    for (int32_t i = 0; i < 16; ++i)
        DIPs[static_cast<size_t>(i)].Set(m_.Switches.At(machine::kFirstDipSwitch + i, p).State);
    // Each record is read as the handlers of the outputs before it left it:
    // of two records carrying one kind, the first keeps it and the later one
    // is freed.
    for (int32_t i = 0; i < 16; ++i) {
        // A reference, not a copy, so that changes made by earlier handlers are seen. If records 2
        // and 7 both carry kind 3, setting the list to 3 for record 2 frees record 7, which then
        // fails the enable test.
        const machine::MeterRecord& meter = m_.Meters.At(i, p);
        if (meter.MeterEnable != 0 && meter.MeterSelect >= 1 && meter.MeterSelect <= 6)
            MeterLists[static_cast<size_t>(meter.MeterSelect - 1)].Set(i + 1);
        const machine::CoinRecord& coin = m_.Solenoids.At(i, p);
        if (coin.CoinEnabled != 0 && coin.CoinSelect >= 1 && coin.CoinSelect <= 8)
            SolenoidLists[static_cast<size_t>(coin.CoinSelect - 1)].Set(i + 1);
    }
    // A list that already shows an output keeps it, even one whose record a
    // later list has taken over.
    for (auto& list : MeterLists)
        if (list.Value() == kNoSelection) list.Set(0);
    for (auto& list : SolenoidLists)
        if (list.Value() == kNoSelection) list.Set(0);
    // A layout's frame rate of 0 shows as "0", whose handler takes it as 60.
    DefaultFPSTxt.Set(std::to_string(o.FPSDefault));
    BackBrightTxt.Set(std::to_string(m_.Layout.Settings.LayoutBackBright));
    MinLevelTxt.Set(std::to_string(o.MinDimLevel));
    GamLink7Check.Set(o.Link7 == 0 ? 1 : 0);
    ExtenderCombo.Set(o.LampExtender);
    SegsExtCombo.Set(o.Seg7Extender);
    ReelsExtCombo[0].Set(o.ReelExtender[0]);
    ReelsExtCombo[1].Set(o.ReelExtender[1]);
    CoinDelayTxt.Set(std::to_string(o.CoinDelay));
    PercentKeyCombo.Set(keys_.DecalPercent[static_cast<size_t>(p)]);
    StakeKeyCombo.Set(keys_.DecalStake[static_cast<size_t>(p)]);
    JPKeyCombo.Set(keys_.DecalPrize[static_cast<size_t>(p)]);
    FlipBankChk.Set(o.FlipBank);
    FlipBank2Chk.Set(o.FlipBank2);
    MarsOpt.Set(o.MarsType);
    for (size_t i = 0; i < 3; ++i) S10DelayIn[i].Set(std::to_string(o.S10Delay[i]));
    for (size_t i = 0; i < 12; ++i) S10MechIn[i].Set(std::to_string(o.S10Switches[i]));
    const int32_t system = board_.SoundSystemType();
    AltDriveEnabled = system == 2;
    AltDrive.Set(system == 2 ? m_.Sound.SoundAlternate : 0);
    // Cleared directly as well, so the setting is 0 whatever the box's handler did.
    if (system != 2) m_.Sound.SoundAlternate = 0;
    SynthOption.Set(
        m_.Sound.SoundSynthType == 1 || m_.Sound.SoundSynthType == 2 ? m_.Sound.SoundSynthType : 0);
    SideArtEnableChk.Set(m_.Layout.Settings.LayoutSideArt);
    // Type 0, no hopper, becomes index -1. The list is filled before the enable box, whose handler
    // derives the type from it.
    HopperSelectCombo.Set(o.HopperType - 1);
    HopperEnableChk.Set(o.HopperEnable);
    // Follows the frame-rate box because its handler computes from the stored rate, in which 0 has
    // already become 60.
    AutoSpeedChk.Set(o.AutoSpeed);
    AltBankSw.Set(o.AltBank);
    AuxLockChk[0].Set(o.AuxInv1);
    AuxLockChk[1].Set(o.AuxInv2);
    FadeTimeTxt.Set(std::to_string(o.FadeTime));
    GlowTimeTxt.Set(std::to_string(o.GlowTime));
    LampMuxUpdateChk.Set(o.MuxDrive);
    LinkedGamesEnable.Set(o.LinkGameEnable);
    LinkedGameCombo.Set(o.LinkGameIdent);
}

}  // namespace orvex::mpu4
