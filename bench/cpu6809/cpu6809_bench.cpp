// Emulated instructions per second of the 6809 interpreter on a flat bus,
// running a mix of loops, indexed loads and stores, branches, 16-bit
// arithmetic and subroutine calls. Compared: the interpreter with its
// debugger checks present but every check off, the same instance stepping
// without them as a board's quiet run does once no check is wanted, and one
// built without them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "asm6809/asm6809.h"
#include "core/common/status_log.h"
#include "cpu6809/flat_bus.h"
#include "cpu6809/m6809.h"
#include "debugger/state/debugger_state.h"

namespace {

using namespace orvex;

constexpr const char* kProgram = R"(
        ORG     $1000
START   LDS     #$0F00
OUTER   LDX     #$2000
        LDY     #$3000
        LDB     #64
LOOP    LDA     ,X+
        ADDA    #3
        STA     ,Y+
        LDD     2,X
        ADDD    #$0101
        STD     4,Y
        CMPD    #$8000
        BHS     SKIP
        BSR     SUB
SKIP    LDB     $2090
        DECB
        STB     $2090
        BNE     LOOP
        LDB     #64
        STB     $2090
        LDU     #$2100
        LEAU    16,U
        JSR     SUB2
        BRA     OUTER
SUB     PSHS    A
        LDA     $2080
        INCA
        STA     $2080
        PULS    A,PC
SUB2    LDD     ,U
        SUBD    #1
        STD     ,U
        RTS
        ORG     $FFFE
        FDB     START
)";

struct NoChecksTraits : cpu6809::CommonTraits {
    static constexpr bool kDebugChecks = false;
};

template <class Traits, bool kChecks = true>
void RunMix(benchmark::State& state) {
    const tools::AssemblyResult assembled = tools::Assemble6809(kProgram);
    if (!assembled.errors.empty()) {
        state.SkipWithError(assembled.errors.front().c_str());
        return;
    }
    core::TechType tech = core::TechType::Scorpion2;
    core::MessageLog log(tech);
    debugger::DebuggerSettings debug;
    auto bus = std::make_unique<cpu6809::FlatBus>();
    std::copy(assembled.image.begin(), assembled.image.end(), bus->memory.begin() + assembled.base);
    bus->memory[0x2090] = 64;
    cpu6809::M6809<cpu6809::FlatBus, Traits> cpu(*bus, {log, debug});
    cpu.ResetRegisters(bus->Read16(cpu6809::Vector::Reset));
    constexpr int kBatch = 1'000'000;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) cpu.template Execute6809<kChecks>();
        benchmark::DoNotOptimize(cpu.regs.TotalCycles);
    }
    state.counters["instructions/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

void BM_InstructionMixChecksOff(benchmark::State& state) {
    RunMix<cpu6809::CommonTraits>(state);
}
void BM_InstructionMixUnchecked(benchmark::State& state) {
    RunMix<cpu6809::CommonTraits, false>(state);
}
void BM_InstructionMixWithoutChecks(benchmark::State& state) {
    RunMix<NoChecksTraits>(state);
}

BENCHMARK(BM_InstructionMixChecksOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstructionMixUnchecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstructionMixWithoutChecks)->Unit(benchmark::kMillisecond);

}  // namespace
