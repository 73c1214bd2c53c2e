// The channel refill, the stream set-up and the volume window's model, over
// an audio library that records what it is asked to do.

#include <gtest/gtest.h>

#include <map>

#include "core/common/status_log.h"
#include "platform/message_box.h"
#include "sound/sound_system.h"
#include "sound/windows/volume_form.h"

namespace orvex::sound {
namespace {

namespace audio = platform::audio;

// Keeps its streams in a map by handle, so a test can read back what the code under test created,
// pushed and set. Calls on a handle that isn't in the map report failure (-1 or false), except
// ChannelStop, which reports success. Nothing is played, and the sample calls all give handle 0.
class RecordingAudio final : public audio::AudioLibrary {
  public:
    struct Stream {
        uint32_t speakers = 0;
        std::vector<int16_t> data;
        std::map<audio::Attribute, float> attributes;
        bool playing = false;
    };
    uint32_t GetVersion() const override { return audio::kLibraryVersion; }
    bool Init(int32_t, uint32_t, uint32_t) override { return true; }
    bool Free() override { return true; }
    int32_t ErrorGetCode() const override { return 0; }
    audio::Handle StreamCreate(uint32_t, uint32_t, uint32_t flags) override {
        // The counter goes up before use, so the first handle is 1 and 0 stays free to mean "no
        // stream". The flags are stored as given, which lets a test tell a left stream from a
        // right one.
        streams[++next].speakers = flags;
        return next;
    }
    bool StreamFree(audio::Handle h) override { return streams.erase(h) != 0; }
    int64_t StreamPutData(audio::Handle h, std::span<const int16_t> s) override {
        auto it = streams.find(h);
        if (it == streams.end()) return -1;
        it->second.data.insert(it->second.data.end(), s.begin(), s.end());
        return 0;
    }
    int64_t ChannelGetData(audio::Handle h) const override {
        // Any live stream reports the same settable figure, whatever was pushed to it. A test
        // therefore picks the fill level itself instead of having to drain a stream.
        return streams.count(h) ? queued : -1;
    }
    bool ChannelPlay(audio::Handle h, bool) override {
        // The check has to come before the indexing: operator[] would add an empty stream for an
        // unknown handle and upset the count of streams that the tests compare.
        if (!streams.count(h)) return false;
        streams[h].playing = true;
        return true;
    }
    bool ChannelStop(audio::Handle) override { return true; }
    bool ChannelIsActive(audio::Handle) const override { return false; }
    bool ChannelSetAttribute(audio::Handle h, audio::Attribute a, float v) override {
        if (!streams.count(h)) return false;
        streams[h].attributes[a] = v;
        return true;
    }
    std::optional<float> ChannelGetAttribute(audio::Handle, audio::Attribute) const override {
        return std::nullopt;
    }
    audio::Handle SampleLoad(std::span<const uint8_t>, uint32_t, uint32_t) override { return 0; }
    audio::Handle SampleLoadFile(const std::filesystem::path&, uint32_t, uint32_t) override {
        return 0;
    }
    audio::Handle SampleCreate(std::shared_ptr<const audio::DecodedSound>, uint32_t,
                               uint32_t) override {
        return 0;
    }
    bool SampleFree(audio::Handle) override { return true; }
    audio::Handle SampleGetChannel(audio::Handle, bool) override { return 0; }

    std::map<audio::Handle, Stream> streams;
    audio::Handle next = 0;
    int64_t queued = 0;
};

class Channels : public ::testing::Test {
  protected:
    Channels() : sound(fake, settings, {"/nonexistent", "/nonexistent", "/nonexistent"}, errors) {}
    RecordingAudio::Stream& Left(int c) {
        // Indexing adds an entry when the handle is unknown, so call this only once the channel
        // has its stream. The reference stays good while other streams come and go, until this one
        // is erased.
        return fake.streams[sound.Channels.Inline.StreamL[static_cast<size_t>(c)]];
    }
    RecordingAudio::Stream& Right(int c) {
        return fake.streams[sound.Channels.Inline.StreamR[static_cast<size_t>(c)]];
    }
    // Sets only the row and the playing flag. The row's sample count and decoded data must be in
    // the tables before the next UpdateSound.
    void StartTable(int c, int32_t row) {
        InlineSound& in = sound.Channels.Inline;
        sound.Channels.CurrentSample[static_cast<size_t>(c)] = row;
        in.Playing[static_cast<size_t>(c)] = 1;
    }

    // The order of these members matters: errors is built from layoutName and boxes, and sound,
    // last, from fake, settings and errors.
    RecordingAudio fake;
    SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    SoundSystem sound;
};

TEST_F(Channels, StreamsFollowTheSoundSystem) {
    struct Case {
        int32_t type;
        int channels;
    };
    // Pairs a sound system type with the number of channels that should get a left and a right
    // stream. One fixture runs through all the cases, so streams left over from an earlier type
    // would show up in the later counts.
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{4, 8}, Case{16, 1}, Case{127, 1}}) {
        SCOPED_TRACE(c.type);
        sound.Roms.SoundSystemType = c.type;
        sound.Output.InitBassSound();
        const audio::Handle psg = sound.Output.PSGStream, synth = sound.Output.SynthStream;
        // A second set-up must keep the PSG and synth handles, which are compared below, and must
        // leave no extra channel streams behind.
        sound.Output.InitBassSound();
        int created = 0;
        for (int ch = 0; ch < kSampleChannels; ++ch) {
            const bool has = sound.Channels.Inline.StreamL[static_cast<size_t>(ch)] != 0;
            EXPECT_EQ(has, sound.Channels.Inline.StreamR[static_cast<size_t>(ch)] != 0);
            created += has;
            if (has) {
                EXPECT_EQ(Left(ch).speakers, audio::kSpeakerFrontLeft);
                EXPECT_EQ(Right(ch).speakers, audio::kSpeakerFrontRight);
                EXPECT_TRUE(Left(ch).playing);
            }
        }
        EXPECT_EQ(created, c.channels);
        EXPECT_EQ(sound.Output.PSGStream, psg);
        EXPECT_EQ(sound.Output.SynthStream, synth);
        EXPECT_EQ(fake.streams[psg].attributes[audio::Attribute::Frequency], 64000.0f);
        // Two streams per channel plus the PSG and synth ones: type 4 gives 2 * 8 + 2 = 18.
        // StreamFree erases from the map, so a replaced pair that was never freed would raise this
        // number.
        EXPECT_EQ(fake.streams.size(), static_cast<size_t>(2 * c.channels + 2));
    }
}

TEST_F(Channels, RefillTopsUpToTheTarget) {
    sound.Roms.SoundSystemType = 2;
    // A missing stream rebuilds the streams and decodes nothing.
    sound.Refill.RefillChannel(0);
    ASSERT_NE(sound.Channels.Inline.StreamL[0], 0u);
    EXPECT_TRUE(Left(0).data.empty());
    struct Case {
        int64_t queued;
        size_t values;
    };
    // The target is 2000 queued, and each unit short of it brings four values per stream: (2000 -
    // 0) * 4 = 8000 and (2000 - 1999) * 4 = 4. At the target or above it nothing is pushed.
    for (const Case& c : {Case{0, 8000}, Case{1999, 4}, Case{2000, 0}, Case{2001, 0}}) {
        Left(0).data.clear();
        Right(0).data.clear();
        fake.queued = c.queued;
        sound.Refill.RefillChannel(0);
        EXPECT_EQ(Left(0).data.size(), c.values) << c.queued;
    }
    // An idle channel pushes silence to both streams.
    Left(0).data.clear();
    Right(0).data.clear();
    sound.Refill.UpdateSound(0, 1000);
    // A step makes two values per stream, so 1000 steps give 2000.
    EXPECT_EQ(Left(0).data, std::vector<int16_t>(2000, 0));
    EXPECT_EQ(Right(0).data.size(), 2000u);
}

TEST_F(Channels, TableSampleEndsOnTheRightPass) {
    // Notes the channel of every end call in order, so the test sees how many times the end was
    // reported as well as for which channel.
    struct Ended final : ChannelChips {
        void ChannelEnded(int32_t c) override { ended.push_back(c); }
        void NECSampleEnded() override {}
        void YMZChannelEnded(int32_t) override {}
        std::vector<int32_t> ended;
    } chips;
    sound.Refill.SetChips(&chips);
    sound.Roms.SoundSystemType = 1;
    sound.Output.InitBassSound();
    SampleRow& row = sound.Tables.OKISampleTable[5];
    row.Samples = 10;
    row.Rate = 12000;
    // Ten samples and one closing zero: the decoded row holds one value more than its Samples
    // count.
    sound.Tables.DecodedSamples[5] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    StartTable(1, 5);
    // Eight steps make 16 values. The ten samples fill the first five steps, the other six values
    // are silence, and the three steps after the end agree with the three end calls expected
    // below.
    sound.Refill.UpdateSound(1, 8);
    const std::vector<int16_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Left(1).data, expected);
    EXPECT_EQ(Left(1).attributes[audio::Attribute::Frequency], 12000.0f);
    EXPECT_EQ(chips.ended, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(sound.Channels.Inline.EndOfSample[1], 1);
}

TEST_F(Channels, StereoDelayHoldsTheRightStreamBack) {
    sound.Roms.SoundSystemType = 1;
    settings.StereoEnable = 1;
    sound.Output.InitBassSound();
    SampleRow& row = sound.Tables.OKISampleTable[3];
    row.Samples = 1000;
    sound.Tables.DecodedSamples[3].resize(1001);
    // Sample i holds i + 1, so a value in a stream tells which sample it came from, and 0 can only
    // be silence or the closing entry.
    for (int i = 0; i < 1000; ++i) sound.Tables.DecodedSamples[3][static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    StartTable(0, 3);
    // With a delay of 3 the right stream opens with three zeros and then runs three values behind:
    // right[3] is 1 and right[196] is sample 193, whose value is 194. From there right[197] is
    // expected to be 0, while the left stream is not delayed, so left[199] is 200.
    sound.Channels.Inline.StereoCurrentDelay[0] = 3;
    sound.Refill.UpdateSound(0, 100);
    const std::vector<int16_t>& right = Right(0).data;
    ASSERT_EQ(right.size(), 200u);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 0);
    EXPECT_EQ(right[3], 1);
    EXPECT_EQ(right[196], 194);
    EXPECT_EQ(right[197], 0);
    EXPECT_EQ(Left(0).data[199], 200);
}

TEST_F(Channels, YmzLoopsWhileKeyedAndStopsAtTheEnd) {
    struct Status final : ChannelChips {
        void ChannelEnded(int32_t) override {}
        void NECSampleEnded() override {}
        // Gathers the ended channels as bits, so channel 2 shows as 1 << 2 = 4.
        void YMZChannelEnded(int32_t c) override { status |= 1 << c; }
        int32_t status = 0;
    } chips;
    sound.Refill.SetChips(&chips);
    sound.Roms.SoundSystemType = 4;
    sound.Output.InitBassSound();
    InlineSound& in = sound.Channels.Inline;
    in.StartAddr[2] = in.PositionL[2] = 0x100;
    in.StartLoop[2] = 0x102;
    in.EndLoop[2] = 0x104;
    in.EndAddr[2] = 0x108;
    in.Looping[2] = 1;
    in.KeyOn[2] = 1;
    in.Playing[2] = 1;
    in.Rate[2] = 255;
    // Ten steps: 100 to 103, then 102 and 103 three times over.
    sound.Refill.UpdateSound(2, 10);
    // The first pass takes four steps and three rounds of the loop take two each, ten in all. The
    // position rests on 0x104, the loop's end, because the jump back to 0x102 belongs to the next
    // step.
    EXPECT_EQ(in.LoopCount[2], 3);
    EXPECT_EQ(in.PositionL[2], 0x104);
    EXPECT_EQ(Left(2).attributes[audio::Attribute::Frequency], 44100.0f);
    EXPECT_EQ(chips.status, 0);
    // With the key released the loop is left and play runs on from 0x104 to the end at 0x108. That
    // is four steps, well inside the ten asked for, so the channel stops and reports its end
    // during this call.
    in.KeyOn[2] = 0;
    sound.Refill.UpdateSound(2, 10);
    EXPECT_EQ(chips.status, 1 << 2);
    EXPECT_EQ(in.Playing[2], 0);
    EXPECT_EQ(Left(2).data, Right(2).data);
}

// The callback counts how often the form applies its settings. The form is declared last because
// it takes the settings and its callback writes to applied, so both must exist first.
class Volume : public ::testing::Test {
  protected:
    Volume()
        : form(settings, [this] { ++applied; }) {}
    SoundSettings settings;
    int applied = 0;
    VolumeForm form;
};

TEST_F(Volume, ScrollAndMuteFollowEachOther) {
    form.UpdateForm();
    // The bar runs backwards, from 0 for full volume to 20 for silence: volume = (20 - position) /
    // 20, so 5 gives 0.75 and 10 gives 0.5.
    form.MachineVolumeScroll.Set(5);
    EXPECT_EQ(settings.MachineVol, 0.75f);
    EXPECT_GT(applied, 0);
    form.MachineVolumeScroll.Set(20);
    EXPECT_EQ(form.MuteMachineChk.Value(), 1);
    EXPECT_EQ(settings.MachineMute, 1);
    form.MachineVolumeScroll.Set(10);
    EXPECT_EQ(form.MuteMachineChk.Value(), 0);
    EXPECT_EQ(settings.MachineMute, 0);
    EXPECT_EQ(settings.MachineVol, 0.5f);
    form.MachineVolumeScroll.Set(4);
    // Ticking the box zeroes the volume but leaves the bar at 4, and unticking reads the bar
    // again: (20 - 4) / 20 = 0.8.
    form.MuteMachineChk.Set(1);
    EXPECT_EQ(settings.MachineVol, 0.0f);
    form.MuteMachineChk.Set(0);
    EXPECT_EQ(settings.MachineVol, 0.8f);
    form.ExtraSoundsScroll.Set(20);
    EXPECT_EQ(settings.ExtraMute, 1);
    EXPECT_EQ(settings.ExtraVol, 0.0f);
}

TEST_F(Volume, MutingAllAndBackGivesTheBarsVolumes) {
    settings.MachineVol = 0.8f;
    settings.ExtraVol = 0.5f;
    form.UpdateForm();  // as the launcher does
    form.SetAllMuted(true);
    EXPECT_EQ(settings.MachineVol, 0.0f);
    EXPECT_EQ(settings.ExtraVol, 0.0f);
    // Loading the window must not take the zeroed volumes for the user's choice. If the bar moved
    // to 20 here, the volume before muting would be lost and unmuting could not bring back 0.8.
    form.EnsureLoaded();  // the window shown while muted
    EXPECT_EQ(form.MachineVolumeScroll.Value(), 4);
    form.SetAllMuted(false);
    EXPECT_EQ(settings.MachineVol, 0.8f);
    EXPECT_EQ(settings.ExtraVol, 0.5f);
    EXPECT_EQ(settings.MachineMute, 0);
    EXPECT_EQ(settings.ExtraMute, 0);
}

TEST_F(Volume, SettingsAreShownClampedAndTheDelayBounded) {
    settings.MachineVol = 1.3f;
    settings.ExtraVol = 0.25f;
    settings.StereoDelay = 0;
    settings.StereoEnable = 1;
    form.UpdateForm();
    // 1.3 is cut to 1.0 in the settings themselves, which puts the bar at 0, and 0.25 puts the
    // other bar at 20 - 5 = 15. A stored delay of 0 is replaced by 300.
    EXPECT_EQ(settings.MachineVol, 1.0f);
    EXPECT_EQ(form.MachineVolumeScroll.Value(), 0);
    EXPECT_EQ(form.ExtraSoundsScroll.Value(), 15);
    EXPECT_EQ(form.StereoDelayVal.Value(), "300");
    EXPECT_EQ(settings.StereoDelay, 300);
    EXPECT_TRUE(form.StereoDelayEnabled);
    struct Typed {
        const char* text;
        const char* shown;
        int32_t stored;
    };
    // Typed text is rewritten only when its number falls outside 0 to 9999. Otherwise it stays as
    // typed and the leading whole number is stored: 2 for "2.5", 41 for "41abc", 0 for "abc". A
    // typed number below zero stores 0, not the 300 used when the settings are loaded.
    for (const Typed& t : {Typed{"12000", "9999", 9999}, Typed{"-5", "0", 0},
                           Typed{"2.5", "2.5", 2}, Typed{"41abc", "41abc", 41},
                           Typed{"abc", "abc", 0}, Typed{"1e400", "9999", 9999}}) {
        form.StereoDelayVal.Set(t.text);
        EXPECT_EQ(form.StereoDelayVal.Value(), t.shown) << t.text;
        EXPECT_EQ(settings.StereoDelay, t.stored) << t.text;
    }
    form.StereoChk.Set(0);
    EXPECT_FALSE(form.StereoDelayEnabled);
    EXPECT_EQ(settings.StereoEnable, 0);
}

TEST_F(Volume, SettingsWithoutVolumesShowMutedBoxes) {
    // Missing keys leave every value 0: the scroll bars move to the "Min"
    // end, whose events tick the boxes, and the mute flags follow them.
    settings.MachineVol = settings.ExtraVol = 0.0f;
    form.UpdateForm();
    EXPECT_EQ(form.MachineVolumeScroll.Value(), 20);
    EXPECT_EQ(form.MuteMachineChk.Value(), 1);
    EXPECT_EQ(settings.MachineMute, 1);
    EXPECT_EQ(form.MuteExtraChk.Value(), 1);
    EXPECT_EQ(settings.ExtraMute, 1);
    EXPECT_EQ(settings.MachineVol, 0.0f);
}

}  // namespace
}  // namespace orvex::sound
