/*
 * Connects the System 83 configuration and switch windows to the option record, run control,
 * lamps, output tables and switch matrix. Each configuration setter keeps the typed text and
 * writes its value through t_, and loading the form replays most stored values through those
 * setters. Meter and payout clicks meet in ClickList, which works out the outputs' kinds again
 * from all the lists. The switch window keeps no copy of states or names: it reads and writes the
 * matrix directly.
 */
#include "boards/mpu3sys83/windows/six_eight_windows.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace orvex::mpu3sys83 {

namespace {

// The one rule of both list kinds: the kind leaves every output that held
// it, the lists in their order assign their outputs (a later list wins over
// an earlier one naming the same output), and the clicked list wins last.
template <class Table, class Record, size_t N>
void ClickList(std::array<int32_t, N>& lists, size_t list, int32_t index, Table& table,
               int32_t profile, int32_t Record::*enable, int32_t Record::*select) {
    if (list >= N || index < 0) return;
    // The choice is stored before the passes below, as they work from the whole set of lists.
    lists[list] = index;
    const auto kind = static_cast<int32_t>(list) + 1;
    // The old holder must be cleared first, or moving a kind from output 1 to output 4 would leave
    // it on both.
    for (int32_t o = 0; o < 16; ++o) {
        Record& r = table.At(o, profile);
        if (r.*select == kind) r.*select = r.*enable = 0;
    }
    // Replaying all the lists returns an output to a list that was overridden earlier. If lists 1
    // and 4 both hold 6, output 5 ends with kind 5; once list 4 goes to 0, output 5 takes kind 2
    // again.
    for (size_t l = 0; l < N; ++l) {
        if (lists[l] <= 0 || lists[l] > 8) continue;
        Record& r = table.At(lists[l] - 1, profile);
        r.*enable = 255;
        r.*select = static_cast<int32_t>(l) + 1;
    }
    // Needed when a higher list names the same output, since the pass above would leave that
    // list's kind there.
    if (index == 0 || index > 8) return;
    Record& r = table.At(index - 1, profile);
    r.*enable = 255;
    r.*select = kind;
}

// Only a value out of range rewrites the text. A word reads as 0 and so stays in the box.
void ClampText(std::string& text, int32_t top) {
    const int32_t v = ValOf(text);
    if (v > top) text = std::to_string(top);
    if (v < 0) text = "0";
}

}  // namespace

// The view need not end in a null, which strtod requires, so the number is read from a copy.
int32_t ValOf(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string s(text.substr(i));
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // No number, an infinity, a NaN or a size beyond 2e9 all read as 0, so the cast below cannot
    // overflow.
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

// Outputs are taken in rising order and each click removes the kind from the others, so the lowest
// enabled holder keeps it. An output found with any nonzero enable ends with 255.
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
    // Index 0 is passed through a real click so that kinds without an enabled output among the
    // first eight are cleared from the table, not just shown as unused.
    for (size_t l = 0; l < kMeterLists; ++l)
        if (lists.Meter[l] < 0) ClickMeterList(lists, l, 0, meters, profile);
    for (size_t l = 0; l < kSolenoidLists; ++l)
        if (lists.Solenoid[l] < 0) ClickSolenoidList(lists, l, 0, solenoids, profile);
}

// Key 6 is binary 0110: switches 49 and 50 are set, 48 and 51 cleared.
void SetPercentKey(machine::SwitchMatrix& switches, int32_t profile, int32_t index) {
    const int32_t key = index >= 1 && index <= 15 ? index : 0;
    for (int32_t b = 0; b < 4; ++b)
        switches.At(48 + b, profile).State = (key >> b) & 1;
}

// The setters run even when nothing changed, so each load gives every lamp the record's fade and
// glow times.
void SYS83ConfigModel::InitialiseOptionsForm() {
    for (size_t i = 0; i < Dips.size(); ++i) ClickDip(i, t_.Options.DIPs[i] != 0);
    InitialiseOutputLists(Lists, t_.Meters, t_.Solenoids, t_.Profile);
    SetFadeText(std::to_string(t_.Options.FadeTime));
    SetGlowText(std::to_string(t_.Options.GlowTime));
    SetMinLevelText(std::to_string(t_.Options.MinDimLevel));
    // Assigned directly, so loading leaves CyclesPerFrame alone and a stored 0 shows as "0"
    // instead of becoming 60.
    FPSText = std::to_string(t_.Options.FPSDefault);
}

// The box, the record and the port bit change together; a DIP number past the end changes none of
// them.
void SYS83ConfigModel::ClickDip(size_t dip, bool on) {
    if (dip >= Dips.size()) return;
    Dips[dip] = on;
    t_.Options.DIPs[dip] = on ? 1 : 0;
    SetSYS83DipBit(t_.DipPorts, static_cast<int32_t>(dip), on ? 1 : 0);
}

// The FPS text goes to the record as it stands: a 0 stays 0 here.
void SYS83ConfigModel::ClickAuto(bool on) {
    Auto = on;
    t_.Run.AutoSpeed = t_.Options.AutoSpeed = on ? 1 : 0;
    t_.Options.FPSDefault = ValOf(FPSText);
}

void SYS83ConfigModel::SetFPSText(std::string_view text) {
    FPSText = std::string(text);
    int32_t fps = ValOf(text);
    // Zero, negative and unreadable values become 60, which also keeps the division below from
    // dividing by zero.
    if (fps <= 0) fps = 60;
    t_.Options.FPSDefault = fps;
    // Whole-number division drops the remainder: 24 gives 41666 cycles and 60 gives 16666.
    t_.Run.CyclesPerFrame = 1000000 / fps;
}

void SYS83ConfigModel::SetFadeText(std::string_view text) {
    FadeText = std::string(text);
    t_.Options.FadeTime = ValOf(text);
    // The lamp table is optional; without it the time is kept in the record alone.
    if (t_.Lamps)
        for (render::LampRecord& lamp : *t_.Lamps) lamp.LampFadeTime = t_.Options.FadeTime;
}

void SYS83ConfigModel::SetGlowText(std::string_view text) {
    GlowText = std::string(text);
    t_.Options.GlowTime = ValOf(text);
    if (t_.Lamps)
        for (render::LampRecord& lamp : *t_.Lamps) lamp.LampGlowTime = t_.Options.GlowTime;
}

// The value is read after the clamp, so "400" stores 255.
void SYS83ConfigModel::SetMinLevelText(std::string_view text) {
    MinLevelText = std::string(text);
    ClampText(MinLevelText, 255);
    t_.Options.MinDimLevel = ValOf(MinLevelText);
}

void SYS83ConfigModel::ClickMeterList(size_t list, int32_t index) {
    mpu3sys83::ClickMeterList(Lists, list, index, t_.Meters, t_.Profile);
}

void SYS83ConfigModel::ClickSolenoidList(size_t list, int32_t index) {
    mpu3sys83::ClickSolenoidList(Lists, list, index, t_.Solenoids, t_.Profile);
}

// The default name is written into the matrix itself, so it stays there for the profile like a
// typed one.
void SYS83IOModel::InitialiseSwitches() {
    for (int32_t i = 0; i < kSwitches; ++i) {
        machine::SwitchRecord& s = switches_.At(i, profile_);
        if (s.Name.empty()) s.Name = "Switch " + std::to_string(i);
    }
}

void SYS83IOModel::ClickSwitch(int32_t sw, bool on) {
    if (sw >= 0 && sw < kSwitches) switches_.At(sw, profile_).State = on ? 1 : 0;
}

void SYS83IOModel::SetSwitchName(int32_t sw, std::string_view name) {
    if (sw >= 0 && sw < kSwitches) switches_.At(sw, profile_).Name = std::string(name);
}

void SYS83IOModel::ClickTube(size_t tube, bool on) {
    if (tube < kTubeSwitches.size()) ClickSwitch(kTubeSwitches[tube], on);
}

// Reads the matrix at each call, so a state set elsewhere shows without a reload.
bool SYS83IOModel::SwitchOn(int32_t sw) const {
    return switches_.At(sw, profile_).State != 0;
}

const std::string& SYS83IOModel::SwitchName(int32_t sw) const {
    return switches_.At(sw, profile_).Name;
}

}  // namespace orvex::mpu3sys83
