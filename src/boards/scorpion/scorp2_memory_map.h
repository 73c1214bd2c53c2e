#pragma once
// The Scorpion 2 address map, declared once. The inline paths of
// scorp2_board.h decide RAM and ROM with two comparisons; the I/O area
// answers by register group (address AND 0xFFF0) for writes and by exact
// address for reads, as the tables below give.

#include <array>
#include <cstdint>
#include <string_view>

namespace orvex::scorpion {

enum class Scorp2Region : uint8_t { RAM, IO, ROM, PagedROM };

struct Scorp2RegionRange {
    int32_t first;
    int32_t last;
    Scorp2Region region;
};

inline constexpr std::array<Scorp2RegionRange, 5> kScorp2Regions = {{
    {0x0000, 0x1FFF, Scorp2Region::RAM},
    {0x2000, 0x3FFF, Scorp2Region::IO},
    {0x4000, 0x5FFF, Scorp2Region::ROM},
    {0x6000, 0x7FFF, Scorp2Region::PagedROM},
    {0x8000, 0xFFFF, Scorp2Region::ROM},
}};

constexpr bool Scorp2RegionsCoverMemory() {
    int32_t next = 0;
    for (const Scorp2RegionRange& r : kScorp2Regions) {
        if (r.first != next || r.last < r.first) return false;
        next = r.last + 1;
    }
    return next == 0x10000;
}
static_assert(Scorp2RegionsCoverMemory(), "the Scorpion 2 map has a gap or an overlap");

constexpr Scorp2Region Scorp2RegionAt(int32_t address) {
    for (const Scorp2RegionRange& r : kScorp2Regions)
        if (address <= r.last) return r.region;
    return Scorp2Region::ROM;
}

// The write registers of the I/O area. A group row answers on the 16
// addresses of its group; the 2320 and 2330 groups answer only on the
// exact addresses listed.
enum class Scorp2Port : uint8_t {
    Reels01,
    Reels23,
    Reels45,
    LampsA,
    LampsB,
    Control,
    LampEnable,
    TimerEnable,
    Inhibit,
    Payout,
    Triacs,
    Meters,
    Payscs,
    DataPort,
    AlphaData,
    AlphaReset,
    NecData,
    NecReset,
    YM2413,
    Page,
    YMZ280B,
    NamedOnly,
};

// Whether a write reaches what the loop clocks or an interrupt request: the
// reels, the display (its flash timer, the dot-matrix board), the sound
// chips, the meters and payouts, and the data port. The lamp columns,
// latches, page and timer enable are read only where the loop serves them.
constexpr bool Scorp2PortTimed(Scorp2Port port) {
    switch (port) {
        case Scorp2Port::LampsA:
        case Scorp2Port::LampsB:
        case Scorp2Port::LampEnable:
        case Scorp2Port::TimerEnable:
        case Scorp2Port::Inhibit:
        case Scorp2Port::Triacs:
        case Scorp2Port::Payscs:
        case Scorp2Port::Page:
        case Scorp2Port::NamedOnly: return false;
        default: return true;
    }
}

struct Scorp2WriteRegister {
    int32_t address;  // the group's base, or the exact address
    bool group;
    Scorp2Port port;
    std::string_view name;  // the write trace's name
    bool tab;               // the name is followed by a tab
};

inline constexpr std::array<Scorp2WriteRegister, 32> kScorp2WriteRegisters = {{
    {0x2000, true, Scorp2Port::Reels01, "REELS 1/2", false},
    {0x2100, true, Scorp2Port::Reels23, "REELS 3/4", false},
    {0x2200, true, Scorp2Port::Reels45, "REELS 5/6", false},
    {0x2300, true, Scorp2Port::LampsA, "LAMPS A", true},
    {0x2310, true, Scorp2Port::LampsB, "LAMPS B", true},
    {0x2324, false, Scorp2Port::Control, "", false},
    {0x2326, false, Scorp2Port::NamedOnly, "SPCS", true},
    {0x2328, false, Scorp2Port::LampEnable, "", false},
    {0x2329, false, Scorp2Port::TimerEnable, "", false},
    {0x232F, false, Scorp2Port::Inhibit, "Inhibits", false},
    {0x2330, false, Scorp2Port::Payout, "PAY LAT", true},
    {0x2331, false, Scorp2Port::Triacs, "TRIACS", true},
    {0x2332, false, Scorp2Port::NamedOnly, "WATCHDOG", false},
    {0x2333, false, Scorp2Port::Meters, "MECH METERS", false},
    {0x2336, false, Scorp2Port::NamedOnly, "???", true},
    {0x2337, false, Scorp2Port::NamedOnly, "VOLUME", true},
    {0x2338, false, Scorp2Port::Payscs, "PAYSCS", true},
    {0x2339, false, Scorp2Port::NamedOnly, "???", true},
    {0x2400, true, Scorp2Port::NamedOnly, "ACIA", true},
    {0x2500, true, Scorp2Port::DataPort, "ACIA", true},
    {0x2600, true, Scorp2Port::NamedOnly, "???", true},
    {0x2800, true, Scorp2Port::AlphaData, "ALPHA DATA", false},
    {0x2900, true, Scorp2Port::AlphaReset, "ALPHA RESET", false},
    {0x2A00, true, Scorp2Port::NecData, "NEC CTRL", false},
    {0x2B00, true, Scorp2Port::NecReset, "NEC LATCH", false},
    {0x2C00, true, Scorp2Port::NamedOnly, "", false},
    {0x2D00, true, Scorp2Port::YM2413, "", false},
    {0x2E00, true, Scorp2Port::Page, "PAGE", true},
    {0x30F0, true, Scorp2Port::YMZ280B, "", false},
    {0x3C00, true, Scorp2Port::NamedOnly, "MIC", true},
    // The rest of the 2320 and 2330 groups: no effect and an empty name.
    {0x2320, true, Scorp2Port::NamedOnly, "", false},
    {0x2330, true, Scorp2Port::NamedOnly, "", false},
}};

// The register of the table a write at an I/O address reaches: an exact
// address first, then its group of 16; -1 for none.
constexpr int32_t FindScorp2WriteRegister(int32_t address) {
    for (size_t i = 0; i < kScorp2WriteRegisters.size(); ++i) {
        const Scorp2WriteRegister& r = kScorp2WriteRegisters[i];
        if (!r.group && r.address == address) return static_cast<int32_t>(i);
    }
    const int32_t group = address & 0xFFF0;
    for (size_t i = 0; i < kScorp2WriteRegisters.size(); ++i) {
        const Scorp2WriteRegister& r = kScorp2WriteRegisters[i];
        if (r.group && r.address == group) return static_cast<int32_t>(i);
    }
    return -1;
}

// Every I/O address's register, looked up once: the program writes its
// ports thousands of times a second.
inline constexpr int32_t kScorp2IOBase = 0x2000;
inline constexpr int32_t kScorp2IOEnd = 0x4000;
// Built from the registers rather than by asking for every address, so it
// stays within every compiler's budget for constant evaluation: groups
// first, then exact addresses over them, each pass from the table's end so
// that the first entry for an address is the one left, as the look-up
// above finds.
inline constexpr auto kScorp2WriteIndex = [] {
    std::array<int8_t, kScorp2IOEnd - kScorp2IOBase> index{};
    index.fill(-1);
    for (const bool group : {true, false}) {
        for (size_t i = kScorp2WriteRegisters.size(); i-- > 0;) {
            const Scorp2WriteRegister& r = kScorp2WriteRegisters[i];
            if (r.group != group) continue;
            const int32_t count = group ? 16 : 1;
            for (int32_t a = r.address; a < r.address + count; ++a)
                if (a >= kScorp2IOBase && a < kScorp2IOEnd)
                    index[static_cast<size_t>(a - kScorp2IOBase)] = static_cast<int8_t>(i);
        }
    }
    return index;
}();
static_assert(kScorp2WriteRegisters.size() < 128);

// The register a write at an I/O address reaches; nullptr for none.
constexpr const Scorp2WriteRegister* Scorp2WriteRegisterAt(int32_t address) {
    if (address < kScorp2IOBase || address >= kScorp2IOEnd) return nullptr;
    const int32_t i = kScorp2WriteIndex[static_cast<size_t>(address - kScorp2IOBase)];
    return i < 0 ? nullptr : &kScorp2WriteRegisters[static_cast<size_t>(i)];
}

}  // namespace orvex::scorpion
