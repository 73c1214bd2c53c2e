#pragma once
// The Scorpion 1 I/O registers, declared once: each answers on its single
// address. The write decoder, the write trace's names and Peek read this
// table; RAM (0000-1FFF), the paged window (6000-7FFF) and ROM (4000 and
// up) are decided by comparisons in scorp1_board.h.

#include <array>
#include <cstdint>
#include <string_view>

namespace orvex::scorpion {

enum class Scorp1Port : uint8_t {
    Reels23,
    Reels01,
    Alpha,
    Meters,
    Payout,
    Mux1,
    LampsA,
    LampsB,
    AYData,
    AYAddress,
    Acia,
    DataPort,
    Mux2,
    LampsAOdd,
    LampsBOdd,
    Page,
    OkiLatchOrReels45,
    OkiStartOrNec,
    Reels45,
};

struct Scorp1Register {
    int32_t address;
    Scorp1Port port;
    std::string_view writeName;  // "" for the write trace's "UNKNOWN!"
    bool tab;
};

inline constexpr std::array<Scorp1Register, 19> kScorp1Registers = {{
    {0x2000, Scorp1Port::Reels23, "REELS1/2", false},
    {0x2200, Scorp1Port::Reels01, "REELS3/4", false},
    {0x2400, Scorp1Port::Alpha, "ALPHA", true},
    {0x2600, Scorp1Port::Meters, "METERS", true},
    {0x2800, Scorp1Port::Payout, "", false},
    {0x2A00, Scorp1Port::Mux1, "MUX1", true},
    {0x2A01, Scorp1Port::LampsA, "LAMPS1", true},
    {0x2A02, Scorp1Port::LampsB, "LAMPS2", true},
    {0x3001, Scorp1Port::AYData, "AY8910", true},
    {0x3201, Scorp1Port::AYAddress, "AY8910", true},
    {0x3406, Scorp1Port::Acia, "ACIA", true},
    {0x3407, Scorp1Port::DataPort, "ACIA", true},
    {0x3408, Scorp1Port::Mux2, "MUX2", true},
    {0x3409, Scorp1Port::LampsAOdd, "LAMPS3", true},
    {0x340A, Scorp1Port::LampsBOdd, "LAMPS4", true},
    {0x3600, Scorp1Port::Page, "PAGE Latch", false},
    {0x3800, Scorp1Port::OkiLatchOrReels45, "REELS5", true},
    {0x3801, Scorp1Port::OkiStartOrNec, "NEC", true},
    {0x3900, Scorp1Port::Reels45, "REELS6", true},
}};

// A write the passes' clocking can see: everything but the lamp columns,
// their latches, the ROM page and the unwired ACIA register. The board's
// quiet run hands over what it owes before one.
constexpr bool Scorp1PortTimed(Scorp1Port port) {
    switch (port) {
        case Scorp1Port::Mux1:
        case Scorp1Port::Mux2:
        case Scorp1Port::LampsA:
        case Scorp1Port::LampsB:
        case Scorp1Port::LampsAOdd:
        case Scorp1Port::LampsBOdd:
        case Scorp1Port::Page:
        case Scorp1Port::Acia: return false;
        default: return true;
    }
}

constexpr const Scorp1Register* Scorp1RegisterAt(int32_t address) {
    for (const Scorp1Register& r : kScorp1Registers)
        if (r.address == address) return &r;
    return nullptr;
}

}  // namespace orvex::scorpion
