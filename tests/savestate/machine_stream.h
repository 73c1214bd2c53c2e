#pragma once
// The stream State > Save writes of an Emulator's running board: the whole
// of a board's state as one description, for tests that hold two machines
// to the same state.

#include <cstdint>
#include <vector>

#include "emulator/emulator.h"
#include "savestate/saved_states.h"

namespace orvex::test {

inline std::vector<uint8_t> MachineStream(emulator::Emulator& emu) {
    savestate::SavedStates states(emu, nullptr, {});
    return states.BuildStream();
}

}  // namespace orvex::test
