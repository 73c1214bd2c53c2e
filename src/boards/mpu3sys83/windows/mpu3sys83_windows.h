#pragma once
// The models of the 6800 boards' configuration and switch windows.
//
// The configuration windows ("Barcrest MPU3 Configuration", "BFM System 83
// Configuration") mirror the board's option record and the current
// profile's meter and payout kinds: one output per kind, the clicked list
// winning over any other that names the same output. The System 83 switch
// window ("BFM System83 IO") presses and names switches 0-39, inserts coins
// on the coin switches for the configuration window's coin delay, and sets
// the coin-tube sensors.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "boards/mpu3sys83/mpu3sys83_options.h"
#include "machine/io_records.h"
#include "render/model/lamp_record.h"
#include "render/model/layout_settings.h"

namespace orvex::mpu3sys83 {

inline constexpr size_t kMeterLists = 6;     // Cash In, Cash Out, Token In, Token Out, Refill, VTP
inline constexpr size_t kSolenoidLists = 8;  // 2p, 10p, 20p, 50p, £1, 10p Tok, 20p Tok, 20p Tok 2

// Each list's index: -1 nothing chosen, 0 "Not Used", k output k - 1.
struct OutputLists {
    std::array<int32_t, kMeterLists> Meter{-1, -1, -1, -1, -1, -1};
    std::array<int32_t, kSolenoidLists> Solenoid{-1, -1, -1, -1, -1, -1, -1, -1};
};

// A click on meter list `list` (kind list + 1) choosing `index`.
void ClickMeterList(OutputLists& lists, size_t list, int32_t index, machine::MeterTable& meters,
                    int32_t profile);
void ClickSolenoidList(OutputLists& lists, size_t list, int32_t index,
                       machine::SolenoidTable& solenoids, int32_t profile);
// The lists from the profile's outputs 0-7, lowest output first; a kind
// carried twice stays on the lower output, and a kind only outputs 8-15
// carried is dropped.
void InitialiseOutputLists(OutputLists& lists, machine::MeterTable& meters,
                           machine::SolenoidTable& solenoids, int32_t profile);

// The MPU3's DIP switches 1-16 in the switch matrix.
inline constexpr std::array<int32_t, 16> kMPU3DipSwitches = {39, 38, 37, 36, 35, 34, 47, 46,
                                                             55, 54, 53, 52, 51, 50, 63, 62};
// The MPU3 "% Key" list: index 1-15 is the key value on switches 48-51 (bit
// 0 on 48); 0 "None" and anything else clear them.
void SetPercentKey(machine::SwitchMatrix& switches, int32_t profile, int32_t index);

// The leading decimal number of a text, 0 when there is none.
int32_t ValOf(std::string_view text);

// What the two configuration windows share: the meter and payout lists,
// the lamp, speed and graphic options. `Options` is the board's option
// record. A text box's value takes effect through its setter, as a typed
// edit would.
template <class Options>
class ConfigModelBase {
  public:
    struct Shared {
        Options& Record;
        machine::RunControl& Run;
        machine::MeterTable& Meters;
        machine::SolenoidTable& Solenoids;
        std::array<render::LampRecord, 256>* Lamps;
        render::LayoutSettings* Settings;
        const int32_t& Profile;
    };
    explicit ConfigModelBase(Shared s) : s_(s) {}

    void SetFPSText(std::string_view text);
    void SetFadeText(std::string_view text);
    void SetGlowText(std::string_view text);
    void SetMinLevelText(std::string_view text);
    // The box and the scroll bar follow each other; a value past 0-255 is
    // corrected in the box.
    void SetBackBrightText(std::string_view text);
    void SetBackBrightScroll(int32_t value);
    void ClickSideArt(bool on);
    void ClickMeterList(size_t list, int32_t index);
    void ClickSolenoidList(size_t list, int32_t index);
    // The coin pulse the switch window's and the panel's coins last for.
    int32_t CoinDelay() const { return ValOf(CoinDelayText); }

    bool Auto = false;
    std::string FPSText = "24";
    std::string FadeText = "0";
    std::string GlowText = "0";
    std::string MinLevelText = "0";
    std::string BackBrightText = "0";
    int32_t BackBrightScroll = 0;
    bool SideArt = false;
    // Read when a coin is inserted; kept until the window is unloaded.
    std::string CoinDelayText = "200000";
    OutputLists Lists;

  protected:
    // Steps the two windows share: the lists, the lamp times, the FPS and
    // the graphic options. A box is set through its setter only when the
    // value differs from what it shows, as a loaded window's boxes change.
    void InitialiseShared();
    Shared s_;
};

// The MPU3 configuration window.
class MPU3ConfigModel : public ConfigModelBase<MPU3Options> {
  public:
    struct Targets {
        Shared Common;
        machine::SwitchMatrix& Switches;
        std::array<int32_t, machine::kProfileCount>& DecalPercent;
    };
    explicit MPU3ConfigModel(Targets t)
        : ConfigModelBase(t.Common), switches_(t.Switches), decalPercent_(t.DecalPercent) {}

    // Form_Load and Form_Activate: the controls from the current values.
    void InitialiseOptionsForm();
    // A DIP box sets its switch in the matrix, then the window reloads.
    void ClickDip(size_t dip, bool on);
    void ClickAuto(bool on);
    // Index 1-15 is the key value on switches 48-51; the index is stored.
    void ClickPercentKey(int32_t index);
    void ClickDisplayPort(int32_t index);
    void SetMeterSenseText(std::string_view text);
    void SetTriacSenseText(std::string_view text);
    void SetMeterMaskText(std::string_view text);
    void SetTriacMaskText(std::string_view text);

    std::array<bool, 16> Dips{};
    int32_t PercentKey = -1;  // -1 "Select"
    int32_t DisplayPort = 0;
    std::string MeterSenseText = "0", TriacSenseText = "0";
    std::string MeterMaskText = "0", TriacMaskText = "0";

  private:
    machine::SwitchMatrix& switches_;
    std::array<int32_t, machine::kProfileCount>& decalPercent_;
};

// The System 83 configuration window.
class SYS83ConfigModel : public ConfigModelBase<SYS83Options> {
  public:
    struct Targets {
        SYS83Options& Options;
        SYS83DipPorts& DipPorts;
        machine::RunControl& Run;
        machine::MeterTable& Meters;
        machine::SolenoidTable& Solenoids;
        std::array<render::LampRecord, 256>* Lamps;
        const int32_t& Profile;
        render::LayoutSettings* Settings = nullptr;
    };
    explicit SYS83ConfigModel(Targets t)
        : ConfigModelBase(
              Shared{t.Options, t.Run, t.Meters, t.Solenoids, t.Lamps, t.Settings, t.Profile}),
          dipPorts_(t.DipPorts) {}

    // Form_Load and Form_Activate: the controls from the current values.
    void InitialiseOptionsForm();
    void ClickDip(size_t dip, bool on);
    // Also takes the FPS text into the record as it stands: a 0 stays 0.
    void ClickAuto(bool on);

    std::array<bool, kSYS83DipCount> Dips{};

  private:
    SYS83DipPorts& dipPorts_;
};

// The names the switch windows give: the MPU3's names its DIP switches "DIP 1"
// to "DIP 16" whatever they were called; the System 83's calls each unnamed
// switch of 0-39 "Switch <n>".
void NameMPU3Switches(machine::SwitchMatrix& switches, int32_t profile);
void NameSYS83Switches(machine::SwitchMatrix& switches, int32_t profile);

// The System 83 switch window.
class SYS83IOModel {
  public:
    static constexpr int32_t kSwitches = 40;
    // Coin buttons "£1", "50p", "20p", "10p", "Token" close these switches.
    static constexpr std::array<int32_t, 5> kCoinSwitches = {0, 11, 10, 9, 8};
    // "Tube 1" - "Tube 3".
    static constexpr std::array<int32_t, 3> kTubeSwitches = {7, 6, 5};

    SYS83IOModel(machine::SwitchMatrix& switches, const int32_t& profile)
        : switches_(switches), profile_(profile) {}

    // Form_Load and Form_Activate: names and states from the matrix; an
    // empty name becomes "Switch <n>" and is stored. Between two of them
    // the boxes show the matrix as it then stood.
    void InitialiseSwitches();
    void ClickSwitch(int32_t sw, bool on);
    void SetSwitchName(int32_t sw, std::string_view name);
    void ClickTube(size_t tube, bool on);
    bool SwitchOn(int32_t sw) const;
    const std::string& SwitchName(int32_t sw) const;

    int32_t IOEnable = 0;
    // The lights, bit k lighting light k: shown always, following the
    // board only while "Enable" is ticked.
    int32_t MeterLEDs = 0, TriacLEDs = 0, StatusLEDs = 0;
    void RefreshLights(int32_t meters, int32_t triacs, int32_t status) {
        if (IOEnable == 0) return;
        MeterLEDs = meters;
        TriacLEDs = triacs;
        StatusLEDs = status;
    }

  private:
    machine::SwitchMatrix& switches_;
    const int32_t& profile_;
    std::array<bool, kSwitches> boxes_{};
    std::array<std::string, kSwitches> names_{};
};

// The MPU3 switch window.
class MPU3IOModel {
  public:
    static constexpr int32_t kSwitches = 64;
    // Coin buttons "£1", "50p", "20p", "10p", "Coin 5", "Coin 6" set these
    // bits of PIA 4's port B input.
    static constexpr std::array<int32_t, 6> kCoinBits = {1, 2, 4, 8, 16, 32};

    MPU3IOModel(machine::SwitchMatrix& switches, const int32_t& profile)
        : switches_(switches), profile_(profile) {}

    // Form_Load and Form_Activate: switches 34-39, 46-47, 50-55 and 62-63
    // of the current profile are named "DIP 1" to "DIP 16" in the DIP
    // table's order, whatever names they had.
    void InitialiseSwitches();
    void ClickSwitch(int32_t sw, bool on);
    void SetSwitchName(int32_t sw, std::string_view name);
    bool SwitchOn(int32_t sw) const;
    const std::string& SwitchName(int32_t sw) const;
    // The boxes take the states and names of the matrix (the window's own
    // load and activation, the panel's keys, the wizard); between two calls
    // they show the matrix as it then stood.
    void RefreshSwitches();

    int32_t IOEnable = 0;
    // The lights, shown always, following the board only while "Enable" is
    // ticked.
    int32_t MeterLEDs = 0, TriacLEDs = 0;
    void RefreshLights(int32_t meters, int32_t triacs) {
        if (IOEnable == 0) return;
        MeterLEDs = meters;
        TriacLEDs = triacs;
    }

  private:
    machine::SwitchMatrix& switches_;
    const int32_t& profile_;
    std::array<bool, kSwitches> boxes_{};
    std::array<std::string, kSwitches> names_{};
};

}  // namespace orvex::mpu3sys83
