// The sound chips under arbitrary register writes and sound ROMs: the first
// part of the input is the sound memory (decoded by the detected system's
// table reader), the rest a stream of three-byte commands for the AY, the
// YM2413, the OKI, the NEC and the YMZ280B, with channel refills between.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/common/status_log.h"
#include "emulator/mpu4_sound.h"
#include "platform/audio/mixer.h"
#include "platform/message_box.h"
#include "sound/sound_roms.h"

using namespace orvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static platform::audio::Mixer mixer{platform::audio::Output::Manual};
    static sound::SoundSettings settings;
    static std::string layoutName;
    static platform::RecordingMessageBoxes boxes;
    static core::ErrorList errors{layoutName, boxes};
    static core::TechType tech = core::TechType::MPU4;
    static core::MessageLog log{tech};
    static sound::SoundSystem sound(mixer, settings, {"", "", ""}, errors);
    static chips::PTMState ptm;
    static emulator::MPU4SoundBoard board(sound);
    board.AttachBoard(&ptm, &log);
    log.ClearOutPutList();

    // Byte 0-1: the ROM's length in KB (bounded); the ROM follows.
    const size_t romSize = std::min<size_t>(((data[0] << 8) | data[1]) * 1024u % 0x20000, size - 2);
    // One call: filled an element at a time, under the sanitizer's check of
    // each, the clearing took over a third of each input.
    std::memset(sound.Roms.SoundROM.data(), 0, 0x20000);
    std::memcpy(sound.Roms.SoundROM.data(), data + 2, romSize);
    sound.Roms.SoundROMTotalSize = static_cast<int32_t>(romSize);
    sound.Roms.SoundROMCount = 1;
    sound.Roms.SoundROMSizes = {static_cast<int32_t>(romSize), 0, 0, 0};
    sound.Roms.SoundROMNames = {"0", "", "", ""};
    sound::SoundROMLoader loader(sound.Roms, {}, {});
    (void)loader.SoundSystemText(loader.DetectSoundSystem());
    sound.Tables.Clear();
    sound::SampleDecoder(sound.Roms, sound.Tables, sound.Adpcm, {}, {})
        .DecodeFor(sound.Roms.SoundSystemType);
    ptm.Latch = {static_cast<int32_t>(data[2]), 0, static_cast<int32_t>(data[3] << 8 | data[2])};
    sound.Output.InitBassSound();

    board.InitAY();
    board.YMReset();
    board.ResetOki();
    board.ResetNec();
    board.YMZ().Reset();
    std::vector<int16_t> buffer(64);
    for (size_t i = 2 + romSize; i + 3 <= size; i += 3) {
        const int32_t op = data[i], a = data[i + 1], v = data[i + 2];
        switch (op % 12) {
            case 0: board.AY().WriteRegister(a, v); break;
            case 1: board.AY().Render(v % 63, buffer); break;
            case 2: board.YMWriteReg(a), board.YMWriteData(v); break;
            case 3:
                for (int k = 0; k < v; ++k) (void)board.YM().YMGetByte();
                break;
            case 4: board.OkiWriteData(v); break;
            case 5: board.OkiWriteControl(a & 1, (a >> 1) & 1, (a >> 2) & 1, (a >> 3) & 1); break;
            case 6: board.TickOki(v), board.TickNec(v); break;
            case 7: board.NecWritePort(v), board.NecWriteControl(a & 1, (a >> 1) & 1); break;
            case 8: board.NecSerialClock(v); break;
            case 9: board.YMZ().SelectRegister(a), board.YMZ().WriteRegister(v); break;
            case 10: (void)board.YMZ().ReadMemory(), (void)board.YMZ().ReadStatus(); break;
            default:
                // The refill as each system plays it.
                sound.Roms.SoundSystemType = (a & 1) ? 1 : (a & 2) ? 2 : 4;
                sound.Refill.UpdateSound(v & 7, 1 + (v >> 3) * 8);
                break;
        }
    }
    return 0;
}
