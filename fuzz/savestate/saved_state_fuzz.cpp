// Saved-state files of one family of boards (chosen when the target is
// built: ORVEX_FUZZ_STATE_TECHS lists the tech types), through the public
// entry points: either the input whole as a state file, or a valid stream of
// the board with the input's patches applied (so the fuzzer reaches every
// block, not only the header). The reader is fuzzed, not the machine: one
// emulator per board serves every input and nothing runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "savestate/saved_states.h"

using namespace orvex;

namespace {

constexpr std::array kTechs{ORVEX_FUZZ_STATE_TECHS};

struct Rig {
    explicit Rig(core::TechType tech) {
        emu.InstallBoardServices({.clock = &clock});
        emu.CurrentTech = tech;
        boards = std::make_unique<emulator::EmulatorBoards>(emu);
        if (emulator::BoardSetup* setup = boards->Find(tech)) {
            setup->ReloadConfigWindow();
            setup->Reset();
        }
        base = states.BuildStream();
        if (base.empty()) __builtin_trap();
    }
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    emulator::Emulator emu{boxes};
    std::unique_ptr<emulator::EmulatorBoards> boards;
    savestate::SavedStates states{emu, nullptr, std::filesystem::temp_directory_path()};
    std::vector<uint8_t> base;
};

Rig& RigFor(size_t index) {
    static std::array<std::unique_ptr<Rig>, kTechs.size()> rigs;
    if (!rigs[index])
        rigs[index] = std::make_unique<Rig>(static_cast<core::TechType>(kTechs[index]));
    return *rigs[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Rig& rig = RigFor((data[0] >> 1) % kTechs.size());
    // The log is cleared after the load, not before the next: an input that
    // frees what it made is not run a second time for a leak check.
    if (data[0] & 1) {
        (void)rig.states.LoadStream(std::span(data + 1, size - 1));
        rig.emu.Log.ClearOutPutList();
        return 0;
    }
    // Patches of four bytes: a 24-bit offset into the stream, a value. They
    // go into the board's stream in place and come out again after the
    // load, which spares copying the whole stream for each input.
    std::vector<uint8_t>& stream = rig.base;
    std::vector<std::pair<size_t, uint8_t>> undo;
    undo.reserve(size / 4);
    for (size_t i = 1; i + 4 <= size; i += 4) {
        const size_t at = (size_t{data[i]} | size_t{data[i + 1]} << 8 | size_t{data[i + 2]} << 16) %
                          stream.size();
        undo.emplace_back(at, stream[at]);
        stream[at] = data[i + 3];
    }
    (void)rig.states.LoadStream(stream);
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) stream[it->first] = it->second;
    rig.emu.Log.ClearOutPutList();
    return 0;
}
