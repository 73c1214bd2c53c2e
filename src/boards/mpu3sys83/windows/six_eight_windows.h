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

// The System 83 configuration window.
class SYS83ConfigModel {
  public:
    struct Targets {
        SYS83Options& Options;
        SYS83DipPorts& DipPorts;
        machine::RunControl& Run;
        machine::MeterTable& Meters;
        machine::SolenoidTable& Solenoids;
        std::array<render::LampRecord, 256>* Lamps;
        const int32_t& Profile;
    };
    explicit SYS83ConfigModel(Targets t) : t_(t) {}

    // Form_Load and Form_Activate: the controls from the current values.
    void InitialiseOptionsForm();
    void ClickDip(size_t dip, bool on);
    void ClickAuto(bool on);
    void SetFPSText(std::string_view text);
    void SetFadeText(std::string_view text);
    void SetGlowText(std::string_view text);
    void SetMinLevelText(std::string_view text);
    void ClickMeterList(size_t list, int32_t index);
    void ClickSolenoidList(size_t list, int32_t index);

    std::array<bool, kSYS83DipCount> Dips{};
    bool Auto = false;
    std::string FPSText = "24";
    std::string FadeText = "0";
    std::string GlowText = "0";
    std::string MinLevelText = "0";
    // Read when a coin is inserted; kept until the window is unloaded.
    std::string CoinDelayText = "200000";
    OutputLists Lists;

  private:
    Targets t_;
};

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
    // empty name becomes "Switch <n>" and is stored.
    void InitialiseSwitches();
    void ClickSwitch(int32_t sw, bool on);
    void SetSwitchName(int32_t sw, std::string_view name);
    void ClickTube(size_t tube, bool on);
    bool SwitchOn(int32_t sw) const;
    const std::string& SwitchName(int32_t sw) const;

    int32_t IOEnable = 0;

  private:
    machine::SwitchMatrix& switches_;
    const int32_t& profile_;
};

}  // namespace orvex::mpu3sys83
