#pragma once
// A core of the 6800 family on a recording flat bus, with the log and
// debugger settings the core reports to and a halt counter; and the two
// whole-program checks every core of the family passes: the crasm-assembled
// self-checking program and orvex-singlestep's JSON format.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "core/recording_bus.h"
#include "cpu6800/family_basics.h"
#include "cpu6800/flat_bus.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6800::test {

using core::test::Access;
using RecordingBus = core::test::RecordingBus<FlatBus>;

// `Core` is the family core over RecordingBus; `Tech` names the log's board.
template <class Core, core::TechType Tech>
struct FamilyMachine {
    core::TechType tech = Tech;
    core::MessageLog log{tech};
    debugger::DebuggerSettings debug;
    int halts = 0;
    RecordingBus bus;
    Core cpu{bus, {log, debug}};

    FamilyMachine() {
        log.SetHaltHandlers([this](core::TechType) { ++halts; }, [] {});
    }
    FamilyMachine(const FamilyMachine&) = delete;

    // Places bytes at `at` and points PC there.
    void Load(uint16_t at, std::initializer_list<int> bytes) {
        uint16_t a = at;
        for (int b : bytes) bus.memory[a++] = static_cast<uint8_t>(b);
        cpu.regs.PC = at;
    }
    uint8_t Mem(uint16_t a) const { return bus.memory[a]; }

    // The core's own step and reset, by the names the boards call.
    void Step() {
        if constexpr (requires { cpu.Execute6800(); }) {
            cpu.Execute6800();
        } else {
            cpu.ExecuteCastle16303Y();
        }
    }
    void Reset() {
        if constexpr (requires { cpu.ResetRegisters(); }) {
            cpu.ResetRegisters();
        } else {
            cpu.ResetRegisters(bus.Read16(Vector::Reset));
        }
    }
};

// Runs the self-checking program (16 KB at C000, assembled under tests/roms)
// until it stops at its pass or fail loop, and expects the pass marker after
// `checks` checks.
template <class Machine>
void RunSelfCheck(Machine& m, const std::string& binary, int checks) {
    std::ifstream in(ORVEX_BINARY_DIR "/tests/roms/" + binary, std::ios::binary);
    ASSERT_TRUE(in) << "the crasm-assembled program is missing";
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(image.size(), 0x4000u);
    std::copy(image.begin(), image.end(), m.bus.memory.begin() + 0xC000);
    m.Reset();
    int32_t lastPC = -1;
    for (int i = 0; i < 100000 && m.cpu.regs.PC != lastPC; ++i) {
        lastPC = m.cpu.regs.PC;
        m.Step();
        ASSERT_NE(m.cpu.regs.InstrCycles, 0) << "undefined opcode before " << std::hex << lastPC;
    }
    EXPECT_EQ(m.Mem(0x40), 0x55) << "stopped in check " << int{m.Mem(0x41)};
    EXPECT_EQ(m.Mem(0x41), checks);
}

// Runs orvex-singlestep --cpu `cpu` on a file of two tests in the common
// JSON format: `passing` (one test object) and a NOP-like byte 01 at 0000
// expected to take 3 cycles, which fails as taking `oneByteCycles`.
inline void CheckSingleStep(const std::string& cpu, const std::string& passing, int oneByteCycles) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("orvex_singlestep_" + cpu + ".json");
    std::ofstream(file) << "[" << passing << R"(,
 {"name": "wrong", "initial": {"pc": 0, "s": 0, "x": 0, "a": 0, "b": 0, "cc": 0,
   "ram": [[0, 1]]},
  "final": {"pc": 1, "s": 0, "x": 0, "a": 0, "b": 0, "cc": 192}, "cycles": 3}
])";
    const std::string command =
        ORVEX_BINARY_DIR "/tools/singlestep/orvex-singlestep --cpu " + cpu + " " + file.string();
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    const int status = pclose(pipe.release());
    std::filesystem::remove(file);
    const std::string wrong = "wrong: cycles expected 3 got " + std::to_string(oneByteCycles) + ";";
    EXPECT_NE(out.find(wrong), std::string::npos) << out;
    EXPECT_NE(out.find("1 passed, 1 failed"), std::string::npos) << out;
    EXPECT_NE(status, 0);
}

}  // namespace orvex::cpu6800::test
