#include "boards/scorpion/scorpion_options.h"

namespace orvex::scorpion {

std::span<const std::string_view> Scorp2OptionWriteOrder() {
    static constexpr std::array<std::string_view, 28> kOrder = {
        "UseDisplayPort", "FPSDefault",  "MinDimLevel",  "AutoSpeed",   "BackDoor",
        "CashDoor",       "CoinDelay",   "FadeTime",     "GlowTime",    "CashToken",
        "Tuppence",       "Level10",     "Level20",      "Level100",    "Level1002",
        "Token1",         "Token2",      "CashTokenVal", "TuppenceVal", "Level10Val",
        "Level20Val",     "Level100Val", "Level1002Val", "Token1Val",   "Token2Val",
        "Refill",         "RS232",       "MDM"};
    return kOrder;
}

std::span<const std::string_view> Scorp1OptionWriteOrder() {
    static constexpr std::array<std::string_view, 27> kOrder = {
        "FPSDefault", "MinDimLevel", "AutoSpeed",   "BackDoor",     "CashDoor",     "CoinDelay",
        "FadeTime",   "GlowTime",    "CashToken",   "Tuppence",     "Level10",      "Level20",
        "Level100",   "Level1002",   "Token1",      "Token2",       "CashTokenVal", "TuppenceVal",
        "Level10Val", "Level20Val",  "Level100Val", "Level1002Val", "Token1Val",    "Token2Val",
        "Refill",     "RS232",       "MDM"};
    return kOrder;
}

}  // namespace orvex::scorpion
