#pragma once
// The register record of the HD6303Y (HD6303YCPU), in the order the debugger
// and any state walk it. Every field is a 32-bit signed integer; each flag
// holds 0 or its own bit weight, so the condition byte is their sum, and D is
// never stored: it is A x 256 + B.
//
// The 34 cells behind the on-chip register addresses 00-21 are plain storage
// here; which reads and writes reach them is the memory map's business.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/common/state_visit.h"
#include "cpu6800/family_basics.h"

namespace orvex::cpu6303 {

namespace Flag = cpu6800::Flag;

inline constexpr size_t kRegisterCells = 34;
// Marks a cell the processor reset leaves alone.
inline constexpr int32_t kKept = -1;

// One on-chip register cell: its name, at the address equal to its index,
// and its reset value.
struct RegisterCell {
    std::string_view name;
    int32_t resetValue;
};

inline constexpr std::array<RegisterCell, kRegisterCells> kRegisterCellTable = {{
    {"P1DDR", 0xFE},  {"P2DDR", 0x00},   {"PORT1", kKept}, {"PORT2", kKept}, {"P3DDR", 0xFE},
    {"P4DDR", 0x00},  {"PORT3", kKept},  {"PORT4", kKept}, {"TCSR1", 0x00},  {"FRCH", 0x00},
    {"FRCL", 0x00},   {"OCR1H", 0xFF},   {"OCR1L", 0xFF},  {"ICRH", 0x00},   {"ICRL", 0x00},
    {"TCSR2", 0x10},  {"RMCR", 0xC0},    {"TRCSR1", 0x20}, {"RDR", 0x00},    {"TDR", kKept},
    {"RP5CR", 0xF8},  {"PORT5", kKept},  {"P6DDR", 0x00},  {"PORT6", kKept}, {"PORT7", kKept},
    {"OCR2H", 0xFF},  {"OCR2L", 0xFF},   {"TCSR3", 0x20},  {"TCONR", 0xFF},  {"T2CNT", 0x00},
    {"TRCSR2", 0x28}, {"TSTREG", kKept}, {"P5DDR", 0x00},  {"P6CSR", 0x07},
}};

struct HD6303YRegisters {
    int32_t Running = 0;      // carried by saved states; the Castle's run flags live elsewhere
    int32_t InstrCycles = 0;  // cycles of the last step
    int32_t TotalCycles = 0;  // since the last processor reset, 0 to 999,999,999
    int32_t H = 0;
    int32_t I = 0;
    int32_t N = 0;
    int32_t Z = 0;
    int32_t V = 0;
    int32_t C = 0;
    int32_t X = 0;
    int32_t S = 0;
    int32_t PC = 0;
    int32_t A = 0;
    int32_t B = 0;
    std::array<int32_t, kRegisterCells> Cells{};  // on-chip register file, address order

    int32_t D() const { return A * 256 + B; }
    void SetD(int32_t value) {
        A = (value & 0xFF00) >> 8;
        B = value & 0xFF;
    }
    // Bits 7 and 6 are 0: callers add them where they read as 1 (TPA).
    int32_t ComposeCC() const { return H + I + N + Z + V + C; }
    void DecomposeCC(int32_t cc) { core::SplitFlags(cc, H, I, N, Z, V, C); }
    // The flag cells in condition-byte order, H first.
    static constexpr cpu6800::FlagCells<HD6303YRegisters> Flags() {
        using R = HD6303YRegisters;
        return {&R::H, &R::I, &R::N, &R::Z, &R::V, &R::C};
    }

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Running", Running);
        v(1, "InstrCycles", InstrCycles);
        v(2, "TotalCycles", TotalCycles);
        v(3, "H", H);
        v(4, "I", I);
        v(5, "N", N);
        v(6, "Z", Z);
        v(7, "V", V);
        v(8, "C", C);
        v(9, "X", X);
        v(10, "S", S);
        v(11, "PC", PC);
        v(12, "A", A);
        v(13, "B", B);
        for (size_t i = 0; i < kRegisterCells; ++i)
            v(14 + static_cast<int32_t>(i), kRegisterCellTable[i].name, Cells[i]);
    }
};

inline constexpr int kHD6303YRegisterFields = 14 + static_cast<int>(kRegisterCells);
static_assert(core::CheckedCells<HD6303YRegisters>() == kHD6303YRegisterFields);

}  // namespace orvex::cpu6303
