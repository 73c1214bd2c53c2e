#pragma once
// The MPU4's address map below the ROM window, declared once. RAM
// (0000-07FF), the banked ROM (1000-FFFF) and the six main-board PIAs keep
// their inline fast paths in the decoder; the table drives the decoder's
// slow path, the side-effect-free Peek and the debugger's address names.

#include <array>
#include <cstdint>
#include <string_view>

namespace orvex::mpu4 {

enum class MPU4Device : uint8_t {
    BankLatch,  // unit: latch 0 or 1
    SoundPIA,   // PIA record 0 on the sound board
    PTM,        // unit: PTM record
    Hopper,     // the hopper port
    MainPIA,    // unit: PIA record 1-6
};

struct MPU4DeviceRange {
    int32_t first;
    int32_t last;
    MPU4Device device;
    int32_t unit;
    // The bank latches read back only at their first and last addresses.
    bool readable;
    // The unit number the debugger's register names show.
    int32_t nameUnit;
    // A fixed debugger name; empty: the device's register names.
    std::string_view name;
};

inline constexpr std::string_view kUnknownDevice = "Unknown! ";

// In address order; an address in none of them is no device.
inline constexpr std::array<MPU4DeviceRange, 15> kMPU4DeviceMap{{
    {0x0850, 0x0850, MPU4Device::BankLatch, 0, true, 0, "Bankswitch SW1"},
    {0x0851, 0x0857, MPU4Device::BankLatch, 0, false, 0, kUnknownDevice},
    {0x0858, 0x0858, MPU4Device::BankLatch, 0, false, 0, "Bankswitch SW2"},
    {0x0870, 0x0877, MPU4Device::BankLatch, 1, false, 0, kUnknownDevice},
    {0x0878, 0x0878, MPU4Device::BankLatch, 1, true, 0, "Bankswitch SW3"},
    {0x0880, 0x0883, MPU4Device::SoundPIA, 0, true, 0, {}},
    {0x08C0, 0x08C7, MPU4Device::PTM, 1, true, 0, {}},
    {0x08E0, 0x08EF, MPU4Device::Hopper, 0, true, 0, "\tHopper"},
    {0x0900, 0x0907, MPU4Device::PTM, 0, true, 1, {}},
    {0x0A00, 0x0A03, MPU4Device::MainPIA, 1, true, 1, {}},
    {0x0B00, 0x0B03, MPU4Device::MainPIA, 2, true, 2, {}},
    {0x0C00, 0x0C03, MPU4Device::MainPIA, 3, true, 3, {}},
    {0x0D00, 0x0D03, MPU4Device::MainPIA, 4, true, 4, {}},
    {0x0E00, 0x0E03, MPU4Device::MainPIA, 5, true, 5, {}},
    {0x0F00, 0x0F03, MPU4Device::MainPIA, 6, true, 6, {}},
}};

constexpr bool DeviceMapInOrder() {
    for (size_t i = 0; i < kMPU4DeviceMap.size(); ++i) {
        const MPU4DeviceRange& r = kMPU4DeviceMap[i];
        if (r.first > r.last || r.first < 0x0800 || r.last > 0x0FFF) return false;
        if (i > 0 && kMPU4DeviceMap[i - 1].last >= r.first) return false;
    }
    return true;
}
static_assert(DeviceMapInOrder(), "device ranges overlap or leave the I/O window");

constexpr const MPU4DeviceRange* FindMPU4Device(int32_t address) {
    for (const MPU4DeviceRange& r : kMPU4DeviceMap) {
        if (address < r.first) return nullptr;
        if (address <= r.last) return &r;
    }
    return nullptr;
}

// The six main-board PIAs, the most used devices, at 0A00-0F03.
constexpr bool IsMainPiaAddress(int32_t address) {
    return address >= 0x0A00 && address <= 0x0F03 && (address & 0xFC) == 0;
}

// Record number of the main-board PIA at 0A00-0F00.
constexpr int32_t MainPia(int32_t address) {
    return ((address >> 8) & 0x0F) - 0x0A + 1;
}

}  // namespace orvex::mpu4
