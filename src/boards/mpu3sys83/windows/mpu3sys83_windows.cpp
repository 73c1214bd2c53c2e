/*
 * Keeps the configuration and switch windows in step with the option records, run control, lamp
 * and layout settings, output tables and switch matrix. A typed text or a click goes through a
 * method that updates the shown value and the stored one together. Loading runs the other way:
 * InitialiseOptionsForm reads the stored values and puts those that need applying through the same
 * methods. The meter and payout lists share ClickList, which reassigns the outputs on each click.
 * The switch windows hold copies of states and names, so a change made directly in the matrix
 * shows only after the next refresh.
 */
#include "boards/mpu3sys83/windows/mpu3sys83_windows.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "boards/common/slice_loop.h"
#include "core/common/helpers.h"

namespace orvex::mpu3sys83 {

namespace {

// The one rule of both list kinds: the kind leaves every output that held
// it, the lists in their order assign their outputs (a later list wins over
// an earlier one naming the same output), and the clicked list wins last.
template <class Table, class Record, size_t N>
void ClickList(std::array<int32_t, N>& lists, size_t list, int32_t index, Table& table,
               int32_t profile, int32_t Record::*enable, int32_t Record::*select) {
    // An index above 8 is stored as the list's choice but names no output, so like 0 it only takes
    // the kind away.
    if (list >= N || index < 0) return;
    lists[list] = index;
    const auto kind = static_cast<int32_t>(list) + 1;
    // All 16 outputs are searched although a list can assign only the first 8, so a kind held by
    // outputs 8-15 leaves them at the first click on its list.
    for (int32_t o = 0; o < 16; ++o) {
        Record& r = table.At(o, profile);
        if (r.*select == kind) r.*select = r.*enable = 0;
    }
    // A list that lost its output keeps its index and gets the output back when the winner moves
    // away. With lists 0 and 2 both at 3, output 2 takes kind 1, then kind 3. When list 2 moves to
    // 5, kind 3 goes to output 4 and this pass gives output 2 to kind 1 again.
    for (size_t l = 0; l < N; ++l) {
        if (lists[l] <= 0 || lists[l] > 8) continue;
        Record& r = table.At(lists[l] - 1, profile);
        r.*enable = 255;
        r.*select = static_cast<int32_t>(l) + 1;
    }
    // The pass above lets a higher list override the clicked one, so its assignment is repeated:
    // clicking list 0 to 3 while list 2 holds 3 must leave output 2 with kind 1.
    if (index == 0 || index > 8) return;
    Record& r = table.At(index - 1, profile);
    r.*enable = 255;
    r.*select = kind;
}

// "300" becomes "255" and "-5" becomes "0". Text whose value is in range is not rewritten, so
// "12.6" stays in the box as typed.
void ClampText(std::string& text, int32_t top) {
    const int32_t v = ValOf(text);
    if (v > top) text = std::to_string(top);
    if (v < 0) text = "0";
}

}  // namespace

// strtod takes the longest number at the start, so "24 fps" gives 24 and "1e3" gives 1000. Under
// the default rounding mode a half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t ValOf(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string s(text.substr(i));
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The 2e9 bound keeps the result inside int32_t, whose top is 2147483647; converting a double
    // beyond that range is undefined.
    if (end == s.c_str() || !std::isfinite(v) || std::fabs(v) > 2e9) return 0;
    return static_cast<int32_t>(std::nearbyint(v));
}

void ClickMeterList(OutputLists& lists, size_t list, int32_t index, machine::MeterTable& meters,
                    int32_t profile) {
    ClickList(lists.Meter, list, index, meters, profile, &machine::MeterRecord::MeterEnable,
              &machine::MeterRecord::MeterSelect);
}

void ClickSolenoidList(OutputLists& lists, size_t list, int32_t index,
                       machine::SolenoidTable& solenoids, int32_t profile) {
    ClickList(lists.Solenoid, list, index, solenoids, profile, &machine::CoinRecord::CoinEnabled,
              &machine::CoinRecord::CoinSelect);
}

// Rebuilds the lists by replaying clicks, which also tidies the tables. With kind 4 on outputs 2
// and 5, the click for output 2 clears both and sets output 2 again, so the scan finds nothing
// left on 5.
void InitialiseOutputLists(OutputLists& lists, machine::MeterTable& meters,
                           machine::SolenoidTable& solenoids, int32_t profile) {
    lists = OutputLists{};
    for (int32_t i = 0; i < 8; ++i) {
        const machine::MeterRecord& m = meters.At(i, profile);
        if (m.MeterEnable != 0 && m.MeterSelect >= 1 && m.MeterSelect <= 6 &&
            lists.Meter[static_cast<size_t>(m.MeterSelect - 1)] != i + 1)
            ClickMeterList(lists, static_cast<size_t>(m.MeterSelect - 1), i + 1, meters, profile);
        const machine::CoinRecord& c = solenoids.At(i, profile);
        if (c.CoinEnabled != 0 && c.CoinSelect >= 1 && c.CoinSelect <= 8 &&
            lists.Solenoid[static_cast<size_t>(c.CoinSelect - 1)] != i + 1)
            ClickSolenoidList(lists, static_cast<size_t>(c.CoinSelect - 1), i + 1, solenoids,
                              profile);
    }
    // A list still at -1 gets a "Not Used" click, which also strips its kind from outputs 8-15 and
    // from outputs that carry it while disabled.
    for (size_t l = 0; l < kMeterLists; ++l)
        if (lists.Meter[l] < 0) ClickMeterList(lists, l, 0, meters, profile);
    for (size_t l = 0; l < kSolenoidLists; ++l)
        if (lists.Solenoid[l] < 0) ClickSolenoidList(lists, l, 0, solenoids, profile);
}

// Key 10 is binary 1010, so switches 49 and 51 close and 48 and 50 open.
void SetPercentKey(machine::SwitchMatrix& switches, int32_t profile, int32_t index) {
    const int32_t key = index >= 1 && index <= 15 ? index : 0;
    for (int32_t b = 0; b < 4; ++b) switches.At(48 + b, profile).State = (key >> b) & 1;
}

// Text without a number reads as 0 and so gives 60. The box keeps what was typed until a load
// finds that it differs from the record.
template <class Options>
void ConfigModelBase<Options>::SetFPSText(std::string_view text) {
    FPSText = std::string(text);
    int32_t fps = ValOf(text);
    if (fps == 0) fps = 60;
    s_.Record.FPSDefault = fps;
    s_.Run.CyclesPerFrame = boards::FixedFrameLength(1000000, fps);
}

// Every lamp in the table takes the new time, replacing any time of its own. Without a lamp table
// only the record changes.
template <class Options>
void ConfigModelBase<Options>::SetFadeText(std::string_view text) {
    FadeText = std::string(text);
    s_.Record.FadeTime = ValOf(text);
    if (s_.Lamps)
        for (render::LampRecord& lamp : *s_.Lamps) lamp.LampFadeTime = s_.Record.FadeTime;
}

template <class Options>
void ConfigModelBase<Options>::SetGlowText(std::string_view text) {
    GlowText = std::string(text);
    s_.Record.GlowTime = ValOf(text);
    if (s_.Lamps)
        for (render::LampRecord& lamp : *s_.Lamps) lamp.LampGlowTime = s_.Record.GlowTime;
}

// The record is read from the corrected box, not from the argument, so both stay within 0-255.
template <class Options>
void ConfigModelBase<Options>::SetMinLevelText(std::string_view text) {
    MinLevelText = std::string(text);
    ClampText(MinLevelText, 255);
    s_.Record.MinDimLevel = ValOf(MinLevelText);
}

// The clamp comes first so that box, scroll bar and layout setting agree: "300" leaves all three
// at 255.
template <class Options>
void ConfigModelBase<Options>::SetBackBrightText(std::string_view text) {
    BackBrightText = std::string(text);
    ClampText(BackBrightText, 255);
    BackBrightScroll = ValOf(BackBrightText);
    if (s_.Settings) s_.Settings->LayoutBackBright = BackBrightScroll;
}

template <class Options>
void ConfigModelBase<Options>::SetBackBrightScroll(int32_t value) {
    SetBackBrightText(std::to_string(value));
}

template <class Options>
void ConfigModelBase<Options>::ClickSideArt(bool on) {
    SideArt = on;
    if (s_.Settings) s_.Settings->LayoutSideArt = on ? 1 : 0;
}

template <class Options>
void ConfigModelBase<Options>::ClickMeterList(size_t list, int32_t index) {
    // The namespace is needed here, as the bare name would find this member instead of the free
    // function.
    mpu3sys83::ClickMeterList(Lists, list, index, s_.Meters, s_.Profile);
}

template <class Options>
void ConfigModelBase<Options>::ClickSolenoidList(size_t list, int32_t index) {
    mpu3sys83::ClickSolenoidList(Lists, list, index, s_.Solenoids, s_.Profile);
}

// A setter that is skipped has no side effects either. With FadeTime 0 and the box at "0" the
// lamps keep their own fade times, and with FPSDefault equal to the box CyclesPerFrame is left as
// it is.
template <class Options>
void ConfigModelBase<Options>::InitialiseShared() {
    InitialiseOutputLists(Lists, s_.Meters, s_.Solenoids, s_.Profile);
    const auto put = [](std::string& shown, int32_t value, auto&& set) {
        const std::string text = std::to_string(value);
        if (text != shown) set(text);
    };
    put(FadeText, s_.Record.FadeTime, [this](const std::string& t) { SetFadeText(t); });
    put(GlowText, s_.Record.GlowTime, [this](const std::string& t) { SetGlowText(t); });
    // A stored level of 300 differs from a box showing "255", so the setter runs and writes 255
    // back to the record.
    put(MinLevelText, s_.Record.MinDimLevel, [this](const std::string& t) { SetMinLevelText(t); });
    put(FPSText, s_.Record.FPSDefault, [this](const std::string& t) { SetFPSText(t); });
    if (s_.Settings) {
        if ((s_.Settings->LayoutSideArt != 0) != SideArt)
            ClickSideArt(s_.Settings->LayoutSideArt != 0);
        put(BackBrightText, s_.Settings->LayoutBackBright,
            [this](const std::string& t) { SetBackBrightText(t); });
    }
}

// The template's bodies are in this source file, so each option record used with it needs its
// instantiation here for other files to link.
template class ConfigModelBase<MPU3Options>;
template class ConfigModelBase<SYS83Options>;

void MPU3ConfigModel::InitialiseOptionsForm() {
    for (size_t i = 0; i < Dips.size(); ++i)
        Dips[i] = switches_.At(kMPU3DipSwitches[i], s_.Profile).State != 0;
    InitialiseShared();
    // The array is indexed unchecked, so the profile must lie in 0 to kProfileCount - 1. A value
    // outside 0-15, or one already shown, leaves switches 48-51 alone.
    const int32_t percent = decalPercent_[static_cast<size_t>(s_.Profile)];
    if (percent != PercentKey && percent >= 0 && percent <= 15) ClickPercentKey(percent);
    const auto put = [](std::string& shown, std::string text, auto&& set) {
        if (text != shown) set(text);
    };
    put(MeterSenseText, std::to_string(s_.Record.MeterSense),
        [this](const std::string& t) { SetMeterSenseText(t); });
    put(TriacSenseText, std::to_string(s_.Record.TriacSense),
        [this](const std::string& t) { SetTriacSenseText(t); });
    put(MeterMaskText, core::DecToHex(s_.Record.MeterMask),
        [this](const std::string& t) { SetMeterMaskText(t); });
    put(TriacMaskText, core::DecToHex(s_.Record.TriacMask),
        [this](const std::string& t) { SetTriacMaskText(t); });
    // The buttons have no entry past "BWB".
    if (s_.Record.Display >= 0 && s_.Record.Display <= 2) DisplayPort = s_.Record.Display;
}

// Dips is not set here; the reload reads it back from the matrix. DIP index 8, for example, writes
// switch 55.
void MPU3ConfigModel::ClickDip(size_t dip, bool on) {
    if (dip >= Dips.size()) return;
    switches_.At(kMPU3DipSwitches[dip], s_.Profile).State = on ? 1 : 0;
    InitialiseOptionsForm();
}

void MPU3ConfigModel::ClickAuto(bool on) {
    Auto = on;
    s_.Run.AutoSpeed = s_.Record.AutoSpeed = on ? 1 : 0;
}

// The index is stored per profile, which lets a later load after a profile change find that
// profile's key again.
void MPU3ConfigModel::ClickPercentKey(int32_t index) {
    if (index < 0) return;
    PercentKey = index;
    SetPercentKey(switches_, s_.Profile, index);
    decalPercent_[static_cast<size_t>(s_.Profile)] = index;
}

void MPU3ConfigModel::ClickDisplayPort(int32_t index) {
    if (index < 0 || index > 2) return;
    DisplayPort = index;
    s_.Record.Display = index;
}

void MPU3ConfigModel::SetMeterSenseText(std::string_view text) {
    MeterSenseText = std::string(text);
    s_.Record.MeterSense = ValOf(text);
}

void MPU3ConfigModel::SetTriacSenseText(std::string_view text) {
    TriacSenseText = std::string(text);
    s_.Record.TriacSense = ValOf(text);
}

// The masks are typed and shown in hexadecimal, unlike the sense values, which go through ValOf.
void MPU3ConfigModel::SetMeterMaskText(std::string_view text) {
    MeterMaskText = std::string(text);
    s_.Record.MeterMask = core::HexToDec(text);
}

void MPU3ConfigModel::SetTriacMaskText(std::string_view text) {
    TriacMaskText = std::string(text);
    s_.Record.TriacMask = core::HexToDec(text);
}

// Sending each DIP through ClickDip rewrites the port bits too, and turns any nonzero record value
// into 1.
void SYS83ConfigModel::InitialiseOptionsForm() {
    for (size_t i = 0; i < Dips.size(); ++i) ClickDip(i, s_.Record.DIPs[i] != 0);
    InitialiseShared();
}

void SYS83ConfigModel::ClickDip(size_t dip, bool on) {
    if (dip >= Dips.size()) return;
    Dips[dip] = on;
    s_.Record.DIPs[dip] = on ? 1 : 0;
    SetSYS83DipBit(dipPorts_, static_cast<int32_t>(dip), on ? 1 : 0);
}

// The frame length is not recalculated: after "0" was typed the record goes from 60 to 0, while
// CyclesPerFrame stays as set for 60.
void SYS83ConfigModel::ClickAuto(bool on) {
    Auto = on;
    s_.Run.AutoSpeed = s_.Record.AutoSpeed = on ? 1 : 0;
    s_.Record.FPSDefault = ValOf(FPSText);
}

void NameSYS83Switches(machine::SwitchMatrix& switches, int32_t profile) {
    for (int32_t i = 0; i < SYS83IOModel::kSwitches; ++i) {
        machine::SwitchRecord& s = switches.At(i, profile);
        if (s.Name.empty()) s.Name = "Switch " + std::to_string(i);
    }
}

// The table's order gives the number: switch 34 becomes "DIP 6" and switch 47 "DIP 7".
void NameMPU3Switches(machine::SwitchMatrix& switches, int32_t profile) {
    for (size_t i = 0; i < kMPU3DipSwitches.size(); ++i)
        switches.At(kMPU3DipSwitches[i], profile).Name = "DIP " + std::to_string(i + 1);
}

// Naming comes first so that the copies taken below already hold the default names.
void SYS83IOModel::InitialiseSwitches() {
    NameSYS83Switches(switches_, profile_);
    for (int32_t i = 0; i < kSwitches; ++i) {
        const machine::SwitchRecord& s = switches_.At(i, profile_);
        boxes_[static_cast<size_t>(i)] = s.State != 0;
        names_[static_cast<size_t>(i)] = s.Name;
    }
}

void SYS83IOModel::ClickSwitch(int32_t sw, bool on) {
    if (sw < 0 || sw >= kSwitches) return;
    switches_.At(sw, profile_).State = on ? 1 : 0;
    boxes_[static_cast<size_t>(sw)] = on;
}

// An empty name is accepted and stays empty until InitialiseSwitches replaces it with the default.
void SYS83IOModel::SetSwitchName(int32_t sw, std::string_view name) {
    if (sw < 0 || sw >= kSwitches) return;
    switches_.At(sw, profile_).Name = std::string(name);
    names_[static_cast<size_t>(sw)] = std::string(name);
}

void SYS83IOModel::ClickTube(size_t tube, bool on) {
    if (tube < kTubeSwitches.size()) ClickSwitch(kTubeSwitches[tube], on);
}

// A number outside 0-39 makes at() throw std::out_of_range, a negative one too, since the cast
// makes it huge. The click methods ignore such numbers instead.
bool SYS83IOModel::SwitchOn(int32_t sw) const {
    return boxes_.at(static_cast<size_t>(sw));
}

const std::string& SYS83IOModel::SwitchName(int32_t sw) const {
    return names_.at(static_cast<size_t>(sw));
}

void MPU3IOModel::InitialiseSwitches() {
    NameMPU3Switches(switches_, profile_);
    RefreshSwitches();
}

// Names are copied but not given here, so a new name typed for a DIP switch survives a refresh and
// is lost at the next InitialiseSwitches.
void MPU3IOModel::RefreshSwitches() {
    for (int32_t i = 0; i < kSwitches; ++i) {
        const machine::SwitchRecord& s = switches_.At(i, profile_);
        boxes_[static_cast<size_t>(i)] = s.State != 0;
        names_[static_cast<size_t>(i)] = s.Name;
    }
}

void MPU3IOModel::ClickSwitch(int32_t sw, bool on) {
    if (sw < 0 || sw >= kSwitches) return;
    switches_.At(sw, profile_).State = on ? 1 : 0;
    boxes_[static_cast<size_t>(sw)] = on;
}

void MPU3IOModel::SetSwitchName(int32_t sw, std::string_view name) {
    if (sw < 0 || sw >= kSwitches) return;
    switches_.At(sw, profile_).Name = std::string(name);
    names_[static_cast<size_t>(sw)] = std::string(name);
}

bool MPU3IOModel::SwitchOn(int32_t sw) const {
    return boxes_.at(static_cast<size_t>(sw));
}

// The reference is to the window's own copy, so a later refresh or renaming changes the text
// behind it.
const std::string& MPU3IOModel::SwitchName(int32_t sw) const {
    return names_.at(static_cast<size_t>(sw));
}

}  // namespace orvex::mpu3sys83
