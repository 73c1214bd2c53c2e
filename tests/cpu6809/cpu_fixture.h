#pragma once
// A 6809 instance on a recording flat bus, with the log, debugger settings
// and halt counter that the checks report to.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "core/recording_bus.h"
#include "cpu6809/flat_bus.h"
#include "cpu6809/m6809.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6809::test {

using core::test::Access;
using RecordingBus = core::test::RecordingBus<FlatBus>;

template <class Traits = CommonTraits, class Bus = RecordingBus>
struct Machine {
    core::TechType tech = core::TechType::Scorpion2;
    core::MessageLog log{tech};
    debugger::DebuggerSettings debug;
    int halts = 0;
    Bus bus;
    M6809<Bus, Traits> cpu{bus, {log, debug}};

    Machine() {
        log.SetHaltHandlers([this](core::TechType) { ++halts; }, [] {});
    }
    Machine(const Machine&) = delete;

    void Load(uint16_t at, std::initializer_list<int> bytes) {
        for (int b : bytes) bus.Write8(at++, static_cast<uint8_t>(b));
    }
    // Places code at `at`, points pc there and runs one step.
    void Run(uint16_t at, std::initializer_list<int> bytes) {
        Load(at, bytes);
        cpu.regs.pc = at;
        cpu.Execute6809();
    }
    std::string LastLine() const { return log.LastLine(); }
};

}  // namespace orvex::cpu6809::test
