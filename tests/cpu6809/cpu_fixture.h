#pragma once
// A 6809 instance on a recording flat bus, with the log, debugger settings
// and halt counter that the checks report to.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "cpu6809/flat_bus.h"
#include "cpu6809/m6809.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6809::test {

struct Access {
    char kind;  // 'r' byte read, 'R' word read, 'w' byte write, 'W' word write
    uint16_t address;
    bool operator==(const Access&) const = default;
};

// Flat memory that records every access after `recording` is set.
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
