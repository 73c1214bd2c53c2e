#pragma once
// A processor core's flat test bus that records every access once
// `recording` is set: the 6800 family's and the 6809's fixtures share it.

#include <cstdint>
#include <vector>

namespace orvex::core::test {

struct Access {
    char kind;  // 'r' byte read, 'R' word read, 'w' byte write, 'W' word write
    uint16_t address;
    bool operator==(const Access&) const = default;
};

template <class FlatBus>
struct RecordingBus : FlatBus {
    bool recording = false;
    std::vector<Access> accesses;

    uint8_t Read8(uint16_t a) noexcept {
        if (recording) accesses.push_back({'r', a});
        return FlatBus::Read8(a);
    }
    uint16_t Read16(uint16_t a) noexcept {
        if (recording) accesses.push_back({'R', a});
        return FlatBus::Read16(a);
    }
    void Write8(uint16_t a, uint8_t v) noexcept {
        if (recording) accesses.push_back({'w', a});
        FlatBus::Write8(a, v);
    }
    void Write16(uint16_t a, uint16_t v) noexcept {
        if (recording) accesses.push_back({'W', a});
        FlatBus::Write16(a, v);
    }
};

}  // namespace orvex::core::test
