/*
 * Gives tests a complete SoundSystem that needs no audio device or ROM folder. Chips and channels
 * push through the AudioLibrary interface into KeepingAudio, which files values and attributes
 * under the stream's handle. Tests find that handle in the sound side's own channel tables and
 * look the stream up in the public map. Nothing is ever consumed: the queue length stays as the
 * test set it, however much is pushed.
 */
#pragma once
// The sound side over an audio library that keeps every pushed value per
// stream, so a test reads exactly what a chip or channel produced. The
// queued bytes it reports are settable: the refills then push blocks of a
// known size.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "platform/message_box.h"
#include "sound/sound_system.h"

namespace orvex::soundchips::test {

namespace audio = platform::audio;

class KeepingAudio final : public audio::AudioLibrary {
  public:
    struct Stream {
        std::vector<int16_t> data;
        std::map<audio::Attribute, float> attributes;
    };
    uint32_t GetVersion() const override { return audio::kLibraryVersion; }
    bool Init(int32_t, uint32_t, uint32_t) override { return true; }
    bool Free() override { return true; }
    int32_t ErrorGetCode() const override { return 0; }
    audio::Handle StreamCreate(uint32_t, uint32_t, uint32_t) override {
        // Handles count up from 1 and are not reused, so 0 is left to mean no stream.
        streams[++next];
        return next;
    }
    // Freeing a stream discards its kept values too, so read them first.
    bool StreamFree(audio::Handle h) override { return streams.erase(h) != 0; }
    int64_t StreamPutData(audio::Handle h, std::span<const int16_t> s) override {
        auto it = streams.find(h);
        if (it == streams.end()) return -1;
        it->second.data.insert(it->second.data.end(), s.begin(), s.end());
        // The result is in bytes, two for each value; an unknown handle gives -1.
        return static_cast<int64_t>(2 * s.size());
    }
    int64_t ChannelGetData(audio::Handle h) const override {
        // One setting serves every live stream.
        return streams.count(h) ? queued : -1;
    }
    bool ChannelPlay(audio::Handle h, bool) override { return streams.count(h) != 0; }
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
    // The sample calls hand out no handles; only streams carry sound here.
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

class SoundChipsFixture : public ::testing::Test {
  protected:
    SoundChipsFixture()
        : sound(fake, settings, {"/nonexistent", "/nonexistent", "/nonexistent"}, errors) {}

    std::vector<int16_t>& Left(int c) {
        // Indexing the map adds an empty stream when the handle is unknown, so a channel without a
        // stream reads as no data.
        return fake.streams[sound.Channels.Inline.StreamL[static_cast<size_t>(c)]].data;
    }

    // The library, settings and errors come before sound, whose constructor takes them; members
    // are built in this order and destroyed in reverse.
    KeepingAudio fake;
    sound::SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    sound::SoundSystem sound;
};

}  // namespace orvex::soundchips::test
