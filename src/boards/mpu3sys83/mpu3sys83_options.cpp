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
    static constexpr auto kOrder = boards::JoinArrays(
        boards::SharedOptionWriteOrder<true>(),
        std::array<std::string_view, 7>{"MeterSense", "TriacSense", "MeterMask", "TriacMask",
                                        "Display", "HopperEnable", "HopperType"});
    return kOrder;
}

std::span<const std::string_view> SYS83OptionWriteOrder() {
    static constexpr auto kOrder =
        boards::JoinArrays(boards::SharedOptionWriteOrder<false>(),
                           std::array<std::string_view, 3>{"DIPs", "HopperEnable", "HopperType"});
    return kOrder;
}

}  // namespace orvex::mpu3sys83
