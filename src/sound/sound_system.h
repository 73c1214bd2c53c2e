#pragma once
// The sound side of one program run: sound memory, sample tables, channel
// state, the output streams and extra sounds, and the channel refill, over
// the audio library the program or a test hands in.

#include <filesystem>

#include "platform/audio/audio_library.h"
#include "sound/inline_sound.h"
#include "sound/sample_channels.h"
#include "sound/sample_tables.h"
#include "sound/sound_output.h"
#include "sound/sound_roms.h"
#include "sound/sound_settings.h"
#include "sound/windows/chip_debug.h"

namespace orvex::sound {

struct SoundFolders {
    std::filesystem::path roms;     // Libraries/ROMs
    std::filesystem::path sounds;   // Components/Sounds
    std::filesystem::path exports;  // Export
};

class SoundSystem {
  public:
    SoundSystem(platform::audio::AudioLibrary& audio, SoundSettings& settings,
                SoundFolders folders, core::ErrorList& errors)
        : Settings(settings),
          Folders(std::move(folders)),
          Output(audio, Channels, settings, Roms.SoundSystemType, Folders.sounds, errors),
          Refill(Channels, Roms, Tables, Adpcm, settings, Output) {}

    // The emulator clear's share: the OKI and NEC rows' sizes and all
    // decoded samples; the ROM names are the layout's.
    void ClearSoundTables() {
        Tables.Clear();
        Roms.SoundROMNames = {};
    }

    SoundSettings& Settings;
    SoundFolders Folders;
    SoundROMState Roms;
    SampleTables Tables;
    AdpcmState Adpcm;
    SampleChannelState Channels;
    SoundOutput Output;
    SampleChannels Refill;
    // The chip debug windows' enable switches.
    SoundDebugFlags DebugFlags;
};

}  // namespace orvex::sound
