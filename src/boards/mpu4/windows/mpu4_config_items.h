/*
 * Holds the fixed texts of the configuration lists as compile-time string views, with no logic of
 * its own. Since the position is the value, inserting or reordering entries changes the meaning of
 * an index already held, while adding one at the end does not.
 */
#pragma once
// The items and captions of the MPU4 configuration window's lists, by list
// index: the index is what MPU4ConfigModel's list controls hold.

#include <array>
#include <string_view>

namespace orvex::mpu4 {

using std::string_view_literals::operator""sv;

// The order matches the rows of kMarsPattern, which MarsType indexes.
inline constexpr auto kMarsItems = std::array{"Parallel"sv, "B.C.O"sv};
inline constexpr auto kHopperItems =
    std::array{"Type 1"sv, "Type 2"sv, "Type 3"sv, "Type 4"sv, "Type 5"sv};
inline constexpr auto kSynthItems = std::array{"No Synth"sv, "AY 8910"sv, "YM 2413"sv};

// Every meter and solenoid list offers the board's 16 outputs.
inline constexpr auto kOutputItems = std::array{
    "Not Used"sv,  "Meters 1"sv,  "Meters 2"sv,   "Meters 4"sv,  "Meters 8"sv,  "Meters 16"sv,
    "Meters 32"sv, "Meters 64"sv, "Meters 128"sv, "Triacs 1"sv,  "Triacs 2"sv,  "Triacs 4"sv,
    "Triacs 8"sv,  "Triacs 16"sv, "Triacs 32"sv,  "Triacs 64"sv, "Triacs 128"sv};
// In the order of MPU4ConfigModel::MeterLists and SolenoidLists.
inline constexpr auto kMeterListCaptions =
    std::array{"Cash In"sv, "Cash Out"sv, "Token In"sv, "Token Out"sv, "Refill"sv, "VTP"sv};
inline constexpr auto kSolenoidListCaptions =
    std::array{"2p"sv, "10p"sv, "20p"sv, "50p"sv, "£1"sv, "10p Tok"sv, "20p Tok"sv, "20p Tok 2"sv};

inline constexpr auto kLinkedGameItems = std::array{"Master"sv, "Slave1"sv, "Slave2"sv, "Slave3"sv};
// UpdateMPU4Peripherals tests LampExtender for 0, 1 and 2 in this order.
inline constexpr auto kLampExtenderItems = std::array{"None"sv, "Small"sv, "Large"sv};
// After None the percentage is 68 plus twice the index, so index 1 is 70% and index 15 is 98%.
inline constexpr auto kPercentKeyItems =
    std::array{"None"sv, "70%"sv, "72%"sv, "74%"sv, "76%"sv, "78%"sv, "80%"sv, "82%"sv,
               "84%"sv,  "86%"sv, "88%"sv, "90%"sv, "92%"sv, "94%"sv, "96%"sv, "98%"sv};
inline constexpr auto kSegsExtenderItems = std::array{"None"sv, "Ext 1"sv, "Ext 2"sv, "Ext 3"sv};
inline constexpr auto kReelsExtenderItems = std::array{"3 / 4"sv, "5"sv, "6"sv};
// The M ranges fill indexes 0 to 4 and the A ranges 5 to 9, so index 7 is A2-5.
inline constexpr auto kReelsDriveItems =
    std::array{"M0-3"sv, "M1-4"sv, "M2-5"sv, "M3-6"sv, "M4-7"sv,
               "A0-3"sv, "A1-4"sv, "A2-5"sv, "A3-6"sv, "A4-7"sv};
inline constexpr auto kStakeKeyItems =
    std::array{"None"sv, "5p"sv, "10p"sv, "20p"sv, "25p"sv, "30p"sv, "50p"sv};
// The amounts have no even step, and index 4 (£6) and 5 (£6Tok) differ only by suffix, so a value
// cannot be computed from its index.
inline constexpr auto kJackpotKeyItems =
    std::array{"None"sv,  "£3"sv,  "£4"sv,  "£5"sv,  "£6"sv,     "£6Tok"sv, "£8"sv,
               "£8Tok"sv, "£10"sv, "£15"sv, "£25"sv, "£25LBO"sv, "£35"sv};

}  // namespace orvex::mpu4
