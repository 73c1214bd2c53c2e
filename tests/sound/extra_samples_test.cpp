// The extra sounds come from files of the sounds folder: each is read and
// decoded once, and a file too large to be one is named in the error list
// and left unplayed without being read, while the others still load. A file
// is found whatever the letter case of its name.

#include <gtest/gtest.h>

#include <fstream>

#include "core/common/status_log.h"
#include "core/temp_folder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sample_decode.h"
#include "platform/message_box.h"
#include "sound/sound_system.h"

namespace orvex::sound {
namespace {

namespace audio = platform::audio;

TEST(ExtraSamples, AFileOverTheCapIsNamedAndOthersStillLoad) {
    test::TempFolder folder;
    const std::vector<int16_t> tone(2000, 4000);
    const std::vector<uint8_t> wav = audio::EncodeWav(tone, 1, 22050);
    std::ofstream(folder.Path() / "Rej1.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    // Sparse: no disk is spent, and a reader that read it whole would take
    // the whole cap in memory.
    const std::filesystem::path big = folder.Path() / "1pd1.mp3";
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, kMaxExtraSampleFileSize + 1);

    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    SoundSettings settings;
    std::string layoutName = "fuzz";
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    SoundSystem sound(mixer, settings, {folder.Path(), folder.Path(), folder.Path()}, errors);
    sound.Output.InitBassSound();

    EXPECT_NE(sound.Output.ExtraSamples[0], 0u);   // Rej1.mp3
    EXPECT_EQ(sound.Output.ExtraSamples[11], 0u);  // 1pd1.mp3
    ASSERT_EQ(errors.Lines().size(), 1u);
    const std::string& line = errors.Lines().front();
    EXPECT_NE(line.find(big.string()), std::string::npos) << line;
    EXPECT_NE(line.find("too large to be a sound"), std::string::npos) << line;

    // Loading again asks the file no more, and says so no more.
    sound.Output.InitBassSound();
    EXPECT_EQ(errors.Lines().size(), 1u);
}

TEST(ExtraSamples, NamesAreFoundInAnyLetterCase) {
    test::TempFolder folder;
    const std::vector<int16_t> tone(2000, 4000);
    const std::vector<uint8_t> wav = audio::EncodeWav(tone, 1, 22050);
    // Entry 1 is "Rej2.mp3", 29 "Coin Out 1.mp3", 34 "click1.mp3", 45 "0-2.mp3";
    // a name that differs in more than case ("Rej4.mp3.bak") names none.
    for (const char* name : {"rej2.MP3", "COIN OUT 1.mp3", "click1.mp3", "Rej4.mp3.bak", "0-2.Mp3"})
        std::ofstream(folder.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));

    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    SoundSettings settings;
    std::string layoutName = "fuzz";
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    SoundSystem sound(mixer, settings, {folder.Path(), folder.Path(), folder.Path()}, errors);
    sound.Output.InitBassSound();

    const std::array<audio::Handle, kExtraSamples>& loaded = sound.Output.ExtraSamples;
    for (const int32_t entry : {1, 29, 33, 34, 45}) EXPECT_NE(loaded[entry], 0u) << entry;
    for (const int32_t entry : {0, 2, 3, 11, 24, 44, 46}) EXPECT_EQ(loaded[entry], 0u) << entry;
    EXPECT_TRUE(errors.Lines().empty());
}

}  // namespace
}  // namespace orvex::sound
