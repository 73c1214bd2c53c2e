/*
 * Writes the switch windows' standard names straight into one profile's records of the switch
 * matrix, replacing whatever the fixed positions held.
 */
#include "boards/m1sys85/windows/switch_names.h"

#include <string>

namespace orvex::m1sys85 {

namespace {
constexpr int32_t kSwitches = 64;
}

void NameM1Switches(machine::SwitchMatrix& switches, int32_t profile) {
    for (int32_t i = 0; i < kSwitches; ++i) {
        std::string& name = switches.At(i, profile).Name;
        // A name already present survives here unless a fixed label below replaces it.
        if (name.empty()) name = "Sw: " + std::to_string(i);
    }
    for (int32_t k = 0; k < 8; ++k) {
        switches.At(56 + k, profile).Name = "DIL " + std::to_string(k);
        switches.At(48 + k, profile).Name = "DIL " + std::to_string(k + 8);
    }
    switches.At(8, profile).Name = "TEST";
    switches.At(16, profile).Name = "% +2";
    switches.At(17, profile).Name = "% +4";
    switches.At(22, profile).Name = "% +8";
    switches.At(23, profile).Name = "% +16";
}

void NameSYS85Switches(machine::SwitchMatrix& switches, int32_t profile) {
    for (int32_t i = 40; i <= 45; ++i) switches.At(i, profile).Name = "OPTO";
    // The upper eight switches hold the lower numbers: k = 0 names switch 48 "DIP 9" and switch 56
    // "DIP 1".
    for (int32_t k = 0; k < 8; ++k) {
        switches.At(48 + k, profile).Name = "DIP " + std::to_string(9 + k);
        switches.At(56 + k, profile).Name = "DIP " + std::to_string(1 + k);
    }
}

}  // namespace orvex::m1sys85
