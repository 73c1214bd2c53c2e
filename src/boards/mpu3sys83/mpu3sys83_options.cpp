#include "boards/mpu3sys83/mpu3sys83_options.h"

namespace orvex::mpu3sys83 {

void SetSYS83DipBit(SYS83DipPorts& ports, int32_t dip, int32_t value) {
    if (dip < 0 || dip >= kSYS83DipCount) return;
    int32_t& port = dip < 8 ? ports.PortAIn : ports.PortBIn;
    const int32_t mask = 1 << (dip & 7);
    port = value != 0 ? (port | mask) : (port & ~mask);
}

std::span<const std::string_view> MPU3OptionWriteOrder() {
    // The hopper pair is written back too: a save must not drop what the
    // layout held.
    static constexpr std::array<std::string_view, 33> kOrder = {
        "FPSDefault", "MinDimLevel",  "AutoSpeed",   "BackDoor",     "CashDoor",     "CoinDelay",
        "FadeTime",   "GlowTime",     "CashToken",   "Tuppence",     "Level10",      "Level20",
        "Level100",   "Level1002",    "Token1",      "Token2",       "CashTokenVal", "TuppenceVal",
        "Level10Val", "Level20Val",   "Level100Val", "Level1002Val", "Token1Val",    "Token2Val",
        "Refill",     "RS232",        "MeterSense",  "TriacSense",   "MeterMask",    "TriacMask",
        "Display",    "HopperEnable", "HopperType"};
    return kOrder;
}

std::span<const std::string_view> SYS83OptionWriteOrder() {
    static constexpr std::array<std::string_view, 28> kOrder = {
        "FPSDefault", "MinDimLevel", "AutoSpeed",    "BackDoor",     "CoinDelay",   "FadeTime",
        "GlowTime",   "CashToken",   "Tuppence",     "Level10",      "Level20",     "Level100",
        "Level1002",  "Token1",      "Token2",       "CashTokenVal", "TuppenceVal", "Level10Val",
        "Level20Val", "Level100Val", "Level1002Val", "Token1Val",    "Token2Val",   "Refill",
        "RS232",      "DIPs",        "HopperEnable", "HopperType"};
    return kOrder;
}

}  // namespace orvex::mpu3sys83
