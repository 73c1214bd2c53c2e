/*
 * Maps System 83 DIP switches onto the two port images and lists the option fields each board's
 * layout writer saves, shared fields first and the board's own after them.
 */
#include "boards/mpu3sys83/mpu3sys83_options.h"

namespace orvex::mpu3sys83 {

void SetSYS83DipBit(SYS83DipPorts& ports, int32_t dip, int32_t value) {
    if (dip < 0 || dip >= kSYS83DipCount) return;
    int32_t& port = dip < 8 ? ports.PortAIn : ports.PortBIn;
    // The low three bits give the place within the bank: DIP 10 is bit 2 of port B, mask 4.
    const int32_t mask = 1 << (dip & 7);
    port = value != 0 ? (port | mask) : (port & ~mask);
}

std::span<const std::string_view> MPU3OptionWriteOrder() {
    // The hopper pair is read but never written back: nothing on this board
    // uses it.
    static constexpr auto kOrder =
        boards::JoinArrays(boards::SharedOptionWriteOrder<true>(),
                           std::array<std::string_view, 5>{"MeterSense", "TriacSense", "MeterMask",
                                                           "TriacMask", "Display"});
    // The array is static, so the span outlives the call.
    return kOrder;
}

std::span<const std::string_view> SYS83OptionWriteOrder() {
    static constexpr auto kOrder = boards::JoinArrays(boards::SharedOptionWriteOrder<false>(),
                                                      std::array<std::string_view, 1>{"DIPs"});
    return kOrder;
}

}  // namespace orvex::mpu3sys83
