#pragma once
// The model of the ROM search window ("Search", `MPU4SearchFrm`): a text or
// a byte string looked for in one 64 KB page of the program ROM image, and
// a jump of the main debugger's memory viewer to a hit.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::debugger {

class MainDebugModel;

class RomSearchModel {
  public:
    static constexpr int kText = 0;  // "Search ASCII String in ROM only"
    static constexpr int kHex = 1;   // "Search Hex in ROM only"

    RomSearchModel(emulator::Emulator& emu, MainDebugModel& main);

    core::Control<std::string> StringTxt, HexTxt;
    std::array<core::Control<std::string>, 2> SearchBank;
    std::array<int32_t, 2> SearchBanks{};

    struct Hit {
        std::string text;  // the address as DecToHex shows it
        int32_t address;
    };
    std::array<std::vector<Hit>, 2> Results;
    // The selected result of each list; -1 none.
    std::array<int32_t, 2> Selected{-1, -1};

    void CMDGo_Click(int frame);
    void CMDJump_Click(int frame);

    // The byte search's pattern: a leading "0" when the length is odd, then
    // each pair of characters as one hex byte.
    static std::vector<uint8_t> HexPattern(std::string_view text);

  private:
    emulator::Emulator& emu_;
    MainDebugModel& main_;
};

}  // namespace orvex::debugger
