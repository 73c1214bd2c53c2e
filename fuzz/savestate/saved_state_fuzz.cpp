// Saved-state files over a running MPU4: either the input whole as a state
// file, or a valid stream with the input's patches applied (so the fuzzer
// reaches every block, not only the header). A stream the loader takes is
// then run for a slice.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "platform/message_box.h"
#include "savestate/saved_states.h"

using namespace orvex;

namespace {

struct Rig {
    Rig() {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("orvex-state-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // NOPs from $C000 with the reset vector there.
        std::vector<uint8_t> image(0x4000, 0x12);
        image[0x3FFE] = 0xC0;
        image[0x3FFF] = 0x00;
        std::ofstream(folder / "prog.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        emu.MPU4().SetRomFolder(folder);
        emu.MPU4().SetProgramRomNames({"prog.bin", "", "", ""});
        emu.MPU4().LoadROMs();
        emu.MPU4().Reset();
        emu.MPU4().Start();
        emu.MPU4().RunSlice();
        base = states.BuildStream();
        std::filesystem::remove_all(folder);
    }
    platform::RecordingMessageBoxes boxes;
    emulator::Emulator emu{boxes};
    savestate::SavedStates states{emu, nullptr, std::filesystem::temp_directory_path()};
    std::vector<uint8_t> base;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    if (size < 1) return 0;
    std::vector<uint8_t> stream;
    if (data[0] & 1) {
        stream.assign(data + 1, data + size);
    } else {
        // Patches of four bytes: a 24-bit offset into the stream, a value.
        stream = rig.base;
        for (size_t i = 1; i + 4 <= size; i += 4) {
            const size_t at =
                (size_t{data[i]} | size_t{data[i + 1]} << 8 | size_t{data[i + 2]} << 16) %
                stream.size();
            stream[at] = data[i + 3];
        }
    }
    if (rig.states.LoadStream(stream).ok) {
        rig.emu.Run.CyclesPerFrame = std::min(rig.emu.Run.CyclesPerFrame, 20000);
        rig.emu.MPU4().RunSlice();
        (void)rig.states.BuildStream();
    }
    return 0;
}
