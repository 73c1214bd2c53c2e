// Sound ROM detection and sample decoding over arbitrary ROM images, and the
// sound-file decoders over arbitrary files.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/audio/sample_decode.h"
#include "sound/sample_tables.h"
#include "sound/sound_roms.h"

using namespace orvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    if (data[0] == 0xA5) {
        (void)platform::audio::DecodeSoundFile(std::span(data + 1, size - 1));
        return 0;
    }
    static sound::SoundROMState roms;
    static sound::SampleTables tables;
    // Only what the last input placed is cleared: the other 4 MB stay zero.
    static size_t lastBody = 0;
    std::memset(roms.SoundROM.data(), 0, lastBody);
    // The first byte splits the rest into up to four slots.
    const int32_t slots = 1 + (data[0] & 3);
    const size_t body = std::min<size_t>(size - 1, sound::kSoundROMSize);
    roms.SoundROMNames = {"0", "1", "2", "3"};
    roms.SoundROMCount = slots;
    roms.SoundROMSizes = {};
    size_t placed = 0;
    for (int32_t s = 0; s < slots; ++s) {
        const size_t part = s + 1 == slots ? body - placed : body / static_cast<size_t>(slots);
        roms.SoundROMSizes[static_cast<size_t>(s)] = static_cast<int32_t>(part);
        placed += part;
    }
    std::memcpy(roms.SoundROM.data(), data + 1, body);
    lastBody = body;
    roms.SoundROMTotalSize = static_cast<int32_t>(body);
    sound::SoundROMLoader loader(roms, {}, {});
    (void)loader.SoundSystemText(loader.DetectSoundSystem());
    if (roms.SoundSystemType == 1) loader.CheckROMOrder([&] { return (data[0] & 4) != 0; });
    sound::AdpcmState adpcm;
    sound::SampleDecoder(roms, tables, adpcm, {}, {}).DecodeFor(roms.SoundSystemType);
    return 0;
}
