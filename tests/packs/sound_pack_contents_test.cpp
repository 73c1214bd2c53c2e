/*
 * Checks the generated sound pack from three sides: its entries decode as MP3, the program's own
 * unpacker writes them out as files, and generating it again gives the same bytes. The decoding
 * helper reduces each MP3 to its rate, channels and length, which the first test compares with the
 * generator's constants. One further test skips the pack and compares the synthesised samples
 * directly.
 */
#include <gtest/gtest.h>
#include <mpg123.h>

#include <set>
#include <string>
#include <vector>

#include "built_packs.h"
#include "core/common/status_log.h"
#include "layoutfiles/sound_pack.h"
#include "packgen/sound_art.h"
#include "platform/message_box.h"

namespace orvex::packs {
namespace {

// The defaults double as the result of a decoder that could not be opened.
struct DecodedSound {
    long rate = 0;
    int channels = 0;
    size_t frames = 0;
    bool ok = false;
};

// Decodes a whole MP3 held in memory.
DecodedSound DecodeMp3(const std::vector<uint8_t>& mp3) {
    DecodedSound out;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (handle == nullptr || mpg123_open_feed(handle) != MPG123_OK) {
        if (handle != nullptr) mpg123_delete(handle);
        return out;
    }
    std::vector<unsigned char> pcm(1 << 16);
    size_t done = 0;
    // This call hands over the whole file. The calls in the loop pass no input and only drain what
    // the decoder still holds, one buffer at a time.
    int result = mpg123_decode(handle, mp3.data(), mp3.size(), pcm.data(), pcm.size(), &done);
    size_t bytes = done;
    int encoding = 0;
    while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
        // A new format is reported before the samples that use it, so rate and channels are known
        // by the time the length is worked out.
        if (result == MPG123_NEW_FORMAT)
            mpg123_getformat(handle, &out.rate, &out.channels, &encoding);
        result = mpg123_decode(handle, nullptr, 0, pcm.data(), pcm.size(), &done);
        bytes += done;
    }
    // Asking for more input is the normal end here, since everything was fed at the start; any
    // other code that ends the loop is a failure.
    out.ok = result == MPG123_NEED_MORE && out.channels > 0 && encoding == MPG123_ENC_SIGNED_16;
    // A frame is one 16-bit sample per channel, so 2304 bytes of mono are 1152 frames.
    out.frames = out.channels > 0 ? bytes / (2 * static_cast<size_t>(out.channels)) : 0;
    mpg123_delete(handle);
    return out;
}

TEST(BuiltSoundPack, HoldsEveryPlayableSound) {
    layoutfiles::SoundPackReader reader(BuiltSoundPack());
    EXPECT_EQ(reader.Version(), layoutfiles::RequiredSoundPackVersion);
    int32_t expectedId = 0;
    while (const auto entry = reader.Next()) {
        // Ids must run 0, 1, 2 without a gap, and the test stops at the first that does not.
        ASSERT_EQ(entry->id, expectedId) << "a sound is missing";
        ASSERT_TRUE(entry->error.empty()) << entry->error;
        const DecodedSound sound = DecodeMp3(entry->data);
        const std::string name = layoutfiles::SoundElementName(entry->id);
        EXPECT_TRUE(sound.ok) << name;
        EXPECT_EQ(sound.rate, packgen::kSoundSampleRate) << name;
        EXPECT_EQ(sound.channels, 1) << name;
        // Effects and calls are short: from a click to a two-second jingle.
        EXPECT_GT(sound.frames, static_cast<size_t>(packgen::kSoundSampleRate / 50)) << name;
        // Together with the check before it, this keeps each length strictly between 20 ms and two
        // seconds.
        EXPECT_LT(sound.frames, static_cast<size_t>(2 * packgen::kSoundSampleRate)) << name;
        ++expectedId;
    }
    // The loop cannot notice sounds missing from the end of the pack; this count does.
    EXPECT_EQ(expectedId, layoutfiles::kSoundElementCount);
}

class SoundPackInProgram : public TempFolderTest {};

// Start-up unpacks the pack into the sounds folder under the names the sound
// system loads.
TEST_F(SoundPackInProgram, UnpacksEveryFileByName) {
    const fs::path pack = root / "Sound.spf";
    std::ofstream(pack, std::ios::binary)
        .write(reinterpret_cast<const char*>(BuiltSoundPack().data()),
               static_cast<std::streamsize>(BuiltSoundPack().size()));
    std::string layoutName = "Test";
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors(layoutName, boxes);
    layoutfiles::SoundPack sounds(errors, boxes);
    fs::create_directories(root / "sounds");
    EXPECT_EQ(sounds.LoadSndFile(pack, root / "sounds"), layoutfiles::kSoundElementCount);
    EXPECT_TRUE(errors.Lines().empty());
    std::set<std::string> written;
    for (const auto& file : fs::directory_iterator(root / "sounds")) {
        // The unpack's own record of what it wrote is not a sound.
        if (file.path().filename().string().starts_with('.')) continue;
        written.insert(file.path().filename().string());
    }
    for (const char* name : {"1Pd1.mp3", "1Pd13.mp3", "Click1.mp3", "Coin Out 0.mp3",
                             "Coin Out 1.mp3", "rej1.mp3", "rej12.mp3", "0-1.mp3", "0-94.mp3"}) {
        EXPECT_TRUE(written.contains(name)) << name;
    }
    // Two sounds unpacked under one name would leave a single file, and the total would fall
    // short.
    EXPECT_EQ(written.size(), static_cast<size_t>(layoutfiles::kSoundElementCount));
}

// Every ball has its own call, so players can tell the numbers apart.
TEST(SoundSynthesis, BallCallsDifferFromEachOther) {
    std::set<std::vector<int16_t>> calls;
    // The set drops repeats, so the 90 ids from 28 to 117 leave 90 entries only if no two calls
    // have identical samples.
    for (int32_t id = 28; id < 118; ++id) calls.insert(packgen::SynthesiseSound(id));
    EXPECT_EQ(calls.size(), 90u);
}

TEST(SoundPackGeneration, IsReproducible) {
    // The second pack is built in this process, so a value that varies from run to run would show
    // up here as a difference.
    EXPECT_TRUE(packgen::BuildSoundPack() == BuiltSoundPack());
}

}  // namespace
}  // namespace orvex::packs
