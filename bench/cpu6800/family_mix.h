#pragma once
// The harness of the 6800 family's interpreter benchmarks: a program at
// $C000 (the reset vector points there) run on a flat bus in batches of a
// million instructions; items are instructions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "cpu6800/family_basics.h"
#include "cpu6800/flat_bus.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6800::bench {

// `Core` is the family core over FlatBus; `Tech` names the log's board.
template <class Core, core::TechType Tech, size_t N>
void RunFamilyMix(benchmark::State& state, const std::array<uint8_t, N>& program) {
    core::TechType tech = Tech;
    core::MessageLog log(tech);
    debugger::DebuggerSettings debug;
    auto bus = std::make_unique<FlatBus>();
    std::copy(program.begin(), program.end(), bus->memory.begin() + 0xC000);
    bus->memory[0xFFFE] = 0xC0;
    bus->memory[0xFFFF] = 0x00;
    Core cpu(*bus, {log, debug});
    constexpr int kBatch = 1'000'000;
    if constexpr (requires { cpu.Execute6800(); }) {
        cpu.ResetRegisters(bus->Read16(Vector::Reset));
        for (auto _ : state) {
            for (int i = 0; i < kBatch; ++i) cpu.Execute6800();
            benchmark::DoNotOptimize(cpu.regs.A);
        }
    } else {
        cpu.ResetRegisters();
        for (auto _ : state) {
            for (int i = 0; i < kBatch; ++i) cpu.ExecuteCastle16303Y();
            benchmark::DoNotOptimize(cpu.regs.A);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace orvex::cpu6800::bench
