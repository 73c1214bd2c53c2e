#pragma once
// The MPU3 address map, declared once: the slow path of the decoder, Peek
// and the debugger's address names all read this table. The inline RAM and
// ROM paths of mpu3_board.h decode the same ranges with two comparisons.

#include <array>
#include <cstdint>
#include <string_view>

namespace orvex::mpu3 {

enum class MPU3Device : uint8_t { RAM, ROM, PTM, PIA, Unused };

struct MPU3DeviceRange {
    int32_t first;
    int32_t last;
    MPU3Device device;
    int32_t unit;  // the PIA's number 1-4; 0 otherwise
    std::string_view name;
};

// RAM at 0000 and again at 8000; ROMSpace 8000-FFFF shows through every
// address that is neither RAM nor I/O (0800-7FFF shows ROMSpace 8800-FFFF).
// The PTM's eight registers repeat every 32 bytes, each PIA's four every 4.
inline constexpr std::array<MPU3DeviceRange, 10> kMPU3Devices = {{
    {0x0000, 0x07FF, MPU3Device::RAM, 0, "RAM"},
    {0x0800, 0x7FFF, MPU3Device::ROM, 0, "ROM"},
    {0x8000, 0x87FF, MPU3Device::RAM, 0, "RAM"},
    {0x8800, 0x8FFF, MPU3Device::PTM, 0, "PTM1"},
    {0x9000, 0x97FF, MPU3Device::PIA, 1, "PIA1"},
    {0x9800, 0x9FFF, MPU3Device::PIA, 2, "PIA2"},
    {0xA000, 0xA7FF, MPU3Device::PIA, 3, "PIA3"},
    {0xA800, 0xAFFF, MPU3Device::PIA, 4, "PIA4"},
    {0xB000, 0xBFFF, MPU3Device::Unused, 0, ""},
    {0xC000, 0xFFFF, MPU3Device::ROM, 0, "ROM"},
}};

constexpr bool RangesCoverMemory() {
    int32_t next = 0;
    for (const MPU3DeviceRange& r : kMPU3Devices) {
        if (r.first != next || r.last < r.first) return false;
        next = r.last + 1;
    }
    return next == 0x10000;
}
static_assert(RangesCoverMemory(), "the MPU3 map has a gap or an overlap");

constexpr const MPU3DeviceRange& MPU3DeviceAt(int32_t address) {
    for (const MPU3DeviceRange& r : kMPU3Devices)
        if (address <= r.last) return r;
    return kMPU3Devices.back();
}

// The PTM register an address selects (address bits 2-4), and a PIA's.
constexpr int32_t PTMRegister(int32_t address) {
    return (address & 0x1F) >> 2;
}
constexpr int32_t PIARegister(int32_t address) {
    return address & 3;
}

}  // namespace orvex::mpu3
