// Emulated instructions per second of the 6800 interpreter on a flat bus,
// running a mix of indexed loads and stores, immediate arithmetic, direct
// read-modify-writes, stack pushes and pulls, subroutine calls and branches.
// Compared: the MPU3 instance with its debugger checks present but every
// check off, and one built without them. Goal: 150 M instructions a second.

#include <benchmark/benchmark.h>

#include <array>

#include "cpu6800/family_mix.h"
#include "cpu6800/m6800.h"

namespace {

using namespace orvex;

// At $C000; the reset vector points there.
constexpr std::array<uint8_t, 0x2B> kProgram = {
    0x8E, 0x0F, 0x00,  // C000 LDS  #$0F00
    0xCE, 0x20, 0x00,  // C003 LDX  #$2000   OUTER
    0xC6, 0x40,        // C006 LDAB #64
    0xA6, 0x00,        // C008 LDAA 0,X      LOOP
    0x8B, 0x03,        // C00A ADDA #3
    0xA7, 0x40,        // C00C STAA 64,X
    0x08,              // C00E INX
    0x37,              // C00F PSHB
    0x8D, 0x0E,        // C010 BSR  SUB
    0x33,              // C012 PULB
    0x5A,              // C013 DECB
    0x26, 0xF2,        // C014 BNE  LOOP
    0x96, 0x80,        // C016 LDAA $80
    0x8B, 0x01,        // C018 ADDA #1
    0x97, 0x80,        // C01A STAA $80
    0x20, 0xE5,        // C01C BRA  OUTER
    0x01, 0x01,        // C01E NOP, NOP
    0xD6, 0x81,        // C020 LDAB $81  SUB
    0x5C,              // C022 INCB
    0xD7, 0x81,        // C023 STAB $81
    0xC1, 0x40,        // C025 CMPB #$40
    0x23, 0x01,        // C027 BLS  C02A
    0x5F,              // C029 CLRB
    0x39,              // C02A RTS
};

struct NoChecksTraits : cpu6800::Mpu3Traits {
    static constexpr bool kDebugChecks = false;
};

template <class Traits>
void RunMix(benchmark::State& state) {
    cpu6800::bench::RunFamilyMix<cpu6800::M6800<cpu6800::FlatBus, Traits>, core::TechType::MPU3>(
        state, kProgram);
}

void BM_Cpu6800Mix(benchmark::State& state) {
    RunMix<cpu6800::Mpu3Traits>(state);
}
void BM_Cpu6800MixNoChecks(benchmark::State& state) {
    RunMix<NoChecksTraits>(state);
}

BENCHMARK(BM_Cpu6800Mix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpu6800MixNoChecks)->Unit(benchmark::kMillisecond);

}  // namespace
