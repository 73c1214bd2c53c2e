#pragma once
// The audio library as the sound code calls it: start and stop with a version
// and error codes, 16-bit mono push streams with a settable rate, volume and
// pan, samples decoded once and played on channels of their own with a cap
// on simultaneous playbacks, and the queued-data query the channel refill
// works from. Handles are 32-bit numbers, 0 meaning none, so that the sound
// state can keep them as plain integers. Every call is made on the window
// thread; whatever plays the mix (a device's thread or the capture device)
// only reads what the calls leave in ring buffers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/sample_decode.h"

namespace orvex::platform::audio {

using Handle = uint32_t;

// Attribute numbers as the sound code names them.
enum class Attribute : int32_t { Frequency = 1, Volume = 2, Pan = 3 };

// Error codes of ErrorGetCode.
namespace Error {
inline constexpr int32_t Ok = 0;
inline constexpr int32_t Memory = 1;
inline constexpr int32_t FileOpen = 2;
inline constexpr int32_t Driver = 3;
inline constexpr int32_t BadHandle = 5;
inline constexpr int32_t Format = 6;
inline constexpr int32_t NotInitialised = 8;
inline constexpr int32_t AlreadyInitialised = 14;
inline constexpr int32_t NoChannel = 18;
inline constexpr int32_t IllegalParameter = 20;
inline constexpr int32_t Create = 37;
inline constexpr int32_t FileForm = 41;
inline constexpr int32_t Unknown = -1;
}  // namespace Error

// Stream and sample flags.
inline constexpr uint32_t kSampleOverrideOldest = 0x20000;  // beyond the cap, the oldest yields
inline constexpr uint32_t kUnicodeName = 0x80000000;
inline constexpr uint32_t kSpeakerFront = 0x1000000;
inline constexpr uint32_t kSpeakerFrontLeft = 0x11000000;
inline constexpr uint32_t kSpeakerFrontRight = 0x21000000;

// The version this layer reports: major 2, minor 4 in the high word, which
// is what start-up checks.
inline constexpr uint32_t kLibraryVersion = 0x02040000u;

inline constexpr int32_t HiWord(uint32_t value) {
    return static_cast<int32_t>(value >> 16);
}

class AudioLibrary {
  public:
    virtual ~AudioLibrary() = default;

    virtual uint32_t GetVersion() const = 0;
    // device -1 is the default output; frequency the preferred mixing rate.
    virtual bool Init(int32_t device, uint32_t frequency, uint32_t flags) = 0;
    virtual bool Free() = 0;
    virtual int32_t ErrorGetCode() const = 0;

    // A push stream of 16-bit mono samples at `frequency`; 0 on failure.
    virtual Handle StreamCreate(uint32_t frequency, uint32_t channels, uint32_t flags) = 0;
    virtual bool StreamFree(Handle stream) = 0;
    // Appends samples; the bytes queued afterwards, -1 for a bad handle.
    virtual int64_t StreamPutData(Handle stream, std::span<const int16_t> samples) = 0;
    // Appends `count` zero samples, as StreamPutData of as many zeros does;
    // a library may do it without the zeros being written out first.
    virtual int64_t StreamPutSilence(Handle stream, size_t count) {
        const std::vector<int16_t> zeros(count, 0);
        return StreamPutData(stream, zeros);
    }
    // Bytes of source data queued and not yet played, -1 for a bad handle.
    virtual int64_t ChannelGetData(Handle channel) const = 0;

    virtual bool ChannelPlay(Handle channel, bool restart) = 0;
    virtual bool ChannelStop(Handle channel) = 0;
    virtual bool ChannelIsActive(Handle channel) const = 0;
    virtual bool ChannelSetAttribute(Handle channel, Attribute attribute, float value) = 0;
    virtual std::optional<float> ChannelGetAttribute(Handle channel, Attribute attribute) const = 0;

    // A sample from an encoded file image (MP3 or WAV) with at most `max`
    // simultaneous playbacks; 0 on failure.
    virtual Handle SampleLoad(std::span<const uint8_t> image, uint32_t max, uint32_t flags) = 0;
    virtual Handle SampleLoadFile(const std::filesystem::path& file, uint32_t max,
                                  uint32_t flags) = 0;
    // A sample from sound already decoded, shared with its other handles.
    virtual Handle SampleCreate(std::shared_ptr<const DecodedSound> sound, uint32_t max,
                                uint32_t flags) = 0;
    virtual bool SampleFree(Handle sample) = 0;
    // A playback channel of the sample, not yet started; 0 when none is free.
    virtual Handle SampleGetChannel(Handle sample, bool onlyNew) = 0;
};

}  // namespace orvex::platform::audio
