#pragma once
// An HD6303Y on a recording flat bus, with the log and debugger settings the
// core reports to, and a halt counter.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/common/status_log.h"
#include "cpu6303/flat_bus.h"
#include "cpu6303/hd6303y.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6303::test {

struct Access {
    char kind;  // 'r' byte read, 'R' word read, 'w' byte write, 'W' word write
    uint16_t address;
    bool operator==(const Access&) const = default;
};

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

struct Machine {
    core::TechType tech = core::TechType::CastleRev1E;
    core::MessageLog log{tech};
    debugger::DebuggerSettings debug;
    int halts = 0;
    RecordingBus bus;
    HD6303Y<RecordingBus> cpu{bus, {log, debug}};

    Machine() {
        log.SetHaltHandlers([this](core::TechType) { ++halts; }, [] {});
    }
    Machine(const Machine&) = delete;

    // Places bytes at `at` and points PC there.
    void Load(uint16_t at, std::initializer_list<int> bytes) {
        uint16_t a = at;
        for (int b : bytes) bus.memory[a++] = static_cast<uint8_t>(b);
        cpu.regs.PC = at;
    }
    void Step() { cpu.ExecuteCastle16303Y(); }
    uint8_t Mem(uint16_t a) const { return bus.memory[a]; }
};

}  // namespace orvex::cpu6303::test
