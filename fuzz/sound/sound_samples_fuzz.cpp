// The sound output's extra samples are files of the sounds folder, which
// the sound pack fills: any bytes in one must decode to a sample or be
// passed over, and a decoded sample must play. The input is "1pd1.mp3".

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/common/status_log.h"
#include "platform/audio/mixer.h"
#include "platform/message_box.h"
#include "sound/inline_sound.h"
#include "sound/sound_output.h"
#include "sound/sound_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex;
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-fuzz-samples-" + std::to_string(getpid()));
    static const bool made = std::filesystem::create_directories(folder) || true;
    (void)made;
    std::ofstream(folder / "1pd1.mp3", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    static std::string layoutName = "fuzz";
    static platform::RecordingMessageBoxes boxes;
    static core::ErrorList errors{layoutName, boxes};
    // One mixer serves every input (making one allocates every voice's
    // buffers); what an input makes in it is freed before the next.
    static platform::audio::Mixer mixer{platform::audio::Output::Manual};
    static const bool initialised = mixer.Init(-1, 48000, 0);
    if (!initialised) __builtin_trap();
    sound::SampleChannelState channels;
    const sound::SoundSettings settings;
    const int32_t soundSystemType = 0;
    sound::SoundOutput output(mixer, channels, settings, soundSystemType, folder, errors);
    output.InitBassSound();
    // Entry 11 is the file written above.
    output.PlayExtraSample(11, 1.0f, 0.0f);
    output.PlayExtraSampleAt(11, 0.5f, 8000, -1.0f);
    for (const platform::audio::Handle sample : output.ExtraSamples)
        if (sample != 0) mixer.SampleFree(sample);
    for (const platform::audio::Handle stream : {output.PSGStream, output.SynthStream})
        if (stream != 0) mixer.StreamFree(stream);
    // Cleared after the input, not before the next: an input that frees
    // what it made is not run a second time for a leak check.
    errors.Clear();
    boxes.shown.clear();
    return 0;
}
