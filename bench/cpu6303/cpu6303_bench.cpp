// Emulated instructions per second of the HD6303Y interpreter on a flat bus,
// running a mix of indexed loads and stores, immediate and 16-bit
// arithmetic, a bit instruction, stack pushes and pulls, subroutine calls and
// branches. Compared: the Castle instance with its debugger checks present
// but every check off, and one built without them. Goal: 150 M instructions
// a second.

#include <benchmark/benchmark.h>

#include <array>

#include "cpu6303/hd6303y.h"
#include "cpu6800/family_mix.h"

namespace {

using namespace orvex;

// At $C000; the reset vector points there.
constexpr std::array<uint8_t, 0x30> kProgram = {
    0x8E, 0x0F, 0x00,  // C000 LDS  #$0F00
    0xCE, 0x20, 0x00,  // C003 LDX  #$2000   OUTER
    0xC6, 0x40,        // C006 LDAB #64
    0xA6, 0x00,        // C008 LDAA 0,X      LOOP
    0x8B, 0x03,        // C00A ADDA #3
    0xA7, 0x40,        // C00C STAA 64,X
    0x08,              // C00E INX
    0x37,              // C00F PSHB
    0x8D, 0x13,        // C010 BSR  SUB
    0x33,              // C012 PULB
    0x5A,              // C013 DECB
    0x26, 0xF2,        // C014 BNE  LOOP
    0xDC, 0x80,        // C016 LDD  $80
    0xC3, 0x00, 0x01,  // C018 ADDD #1
    0xDD, 0x80,        // C01B STD  $80
    0x75, 0x01, 0x82,  // C01D EIM  #1,$82
    0x20, 0xE1,        // C020 BRA  OUTER
    0x01, 0x01, 0x01,  // C022 NOP x3
    0xD6, 0x83,        // C025 LDAB $83  SUB
    0x5C,              // C027 INCB
    0xD7, 0x83,        // C028 STAB $83
    0xC1, 0x40,        // C02A CMPB #$40
    0x23, 0x01,        // C02C BLS  C02F
    0x5F,              // C02E CLRB
    0x39,              // C02F RTS
};

template <class Traits>
void RunMix(benchmark::State& state) {
    cpu6800::bench::RunFamilyMix<cpu6303::HD6303Y<cpu6800::FlatBus, Traits>,
                                 core::TechType::CastleRev1E>(state, kProgram);
}

void BM_HD6303YMix(benchmark::State& state) {
    RunMix<cpu6303::CastleTraits>(state);
}
void BM_HD6303YMixNoChecks(benchmark::State& state) {
    RunMix<cpu6303::NoDebugTraits>(state);
}

BENCHMARK(BM_HD6303YMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HD6303YMixNoChecks)->Unit(benchmark::kMillisecond);

}  // namespace
