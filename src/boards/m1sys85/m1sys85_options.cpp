#include "boards/m1sys85/m1sys85_options.h"

namespace orvex::m1sys85 {

std::span<const std::string_view> M1OptionWriteOrder() {
    static constexpr std::array<std::string_view, 27> kOrder = {
        "FPSDefault", "MinDimLevel", "AutoSpeed",   "BackDoor",     "CashDoor",     "CoinDelay",
        "FadeTime",   "GlowTime",    "CashToken",   "Tuppence",     "Level10",      "Level20",
        "Level100",   "Level1002",   "Token1",      "Token2",       "CashTokenVal", "TuppenceVal",
        "Level10Val", "Level20Val",  "Level100Val", "Level1002Val", "Token1Val",    "Token2Val",
        "Refill",     "RS232",       "HopperEnable"};
    return kOrder;
}

std::span<const std::string_view> SYS85OptionWriteOrder() {
    static constexpr std::array<std::string_view, 26> kOrder = {
        "FPSDefault", "MinDimLevel", "AutoSpeed",    "BackDoor",     "CoinDelay",   "FadeTime",
        "GlowTime",   "CashToken",   "Tuppence",     "Level10",      "Level20",     "Level100",
        "Level1002",  "Token1",      "Token2",       "CashTokenVal", "TuppenceVal", "Level10Val",
        "Level20Val", "Level100Val", "Level1002Val", "Token1Val",    "Token2Val",   "Refill",
        "RS232",      "DIPs"};
    return kOrder;
}

}  // namespace orvex::m1sys85
