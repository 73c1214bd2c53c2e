#pragma once
// Pieces the configuration, switch and hardware windows of several boards
// share: the number a text box holds, the lists that put each meter and
// coin kind on one output of the current profile, and the register boxes
// of a 6809 hardware window.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "boards/common/debug6809.h"
#include "core/common/control.h"
#include "cpu6809/registers.h"
#include "machine/io_records.h"

namespace orvex::boards {

inline constexpr int32_t kNoEntry = -1;
inline constexpr std::array<std::string_view, 6> kMeterListLabels = {
    "Cash In", "Cash Out", "Token In", "Token Out", "Refill", "VTP"};
inline constexpr std::array<std::string_view, 8> kSolenoidListLabels = {
    "2p", "10p", "20p", "50p", "£1", "10p Tok", "20p Tok", "20p Tok 2"};
inline constexpr std::array<const char*, 9> kMeterEntries = {
    "Not Used",  "Meters 1",  "Meters 2",  "Meters 4",  "Meters 8",
    "Meters 16", "Meters 32", "Meters 64", "Meters 128"};
inline constexpr std::array<const char*, 9> kTriacEntries = {
    "Not Used",  "Triacs 1",  "Triacs 2",  "Triacs 4",  "Triacs 8",
    "Triacs 16", "Triacs 32", "Triacs 64", "Triacs 128"};
inline constexpr std::array<const char*, 16> kPercentKeyEntries = {
    "None", "70%", "72%", "74%", "76%", "78%", "80%", "82%",
    "84%",  "86%", "88%", "90%", "92%", "94%", "96%", "98%"};
inline constexpr std::array<std::string_view, 6> kCoinCaptions = {"£1",  "50p",    "20p",
                                                                  "10p", "Coin 5", "Coin 6"};
inline constexpr std::array<int32_t, 6> kCoinBits = {8, 4, 2, 1, 16, 32};

// A box's number: the number the text starts with (blanks skipped, &H and
// &O read), to the nearest whole 32-bit number, halves to the even one;
// text without a number, or one past the 32-bit range, reads 0.
int32_t BoxNumber(std::string_view text);

// A box that must hold low..high: text past a bound is rewritten to that
// bound (which runs the box's handling again) and the bounded number is
// returned. `highFirst` tests the upper bound first.
int32_t ClampedBox(core::Control<std::string>& box, int32_t low, int32_t high,
                   bool highFirst = true);

// The meter and coin-output lists of a configuration window: each list is
// one kind, its entry 1-8 the output (bit 0-7 of the board's meter or
// payout byte), 0 "Not Used", kNoEntry while nothing is chosen. A chosen
// entry puts its kind on that output and takes it off every other output
// of the current profile.
class OutputKindLists {
  public:
    OutputKindLists(machine::MeterTable& meters, machine::SolenoidTable& solenoids,
                    std::function<int32_t()> profile);
    OutputKindLists(const OutputKindLists&) = delete;
    OutputKindLists& operator=(const OutputKindLists&) = delete;

    std::array<core::Control<int32_t>, 6> MeterLists;
    std::array<core::Control<int32_t>, 8> SolenoidLists;

    // Takes kind `kind` off every output, then gives each list's output its
    // kind again, in kind order.
    void UpdateMeterKinds(int32_t kind);
    void UpdateSolenoidKinds(int32_t kind);
    // The fill: for outputs 0 to `outputs` - 1 in rising order, the list of
    // each output's meter kind, then of its coin, gets that output; lists
    // still unchosen afterwards show "Not Used".
    void FillKinds(int32_t outputs);

  private:
    machine::MeterTable& meters_;
    machine::SolenoidTable& solenoids_;
    std::function<int32_t()> profile_;
};

// The register boxes of a 6809 hardware window, as texts.
struct RegisterBoxes6809 {
    std::string RegA = "00", RegB = "00", RegDP = "0";
    std::string RegPC = "0000", RegX = "0000", RegY = "0000", RegU = "0000", RegS = "0000";
    std::string DBugCC = "00000000";
    std::string TotalCyclesOut = "0", InstructionCyclesOut = "0";

    // The processor's fields as the refresh left them: registers in
    // upper-case hex, the flags as eight digits E first, counts decimal.
    void ShowProcessor(const ProcessorView6809& view);
    // Writes the boxes into the processor: the registers read as
    // hexadecimal, unmasked; each flag from its digit of the CC box, a
    // missing or non-digit character reading as 0.
    void ApplyRegisters(cpu6809::M6809Registers& r) const;
};

}  // namespace orvex::boards
