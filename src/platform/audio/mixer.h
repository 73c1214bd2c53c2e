#pragma once
// Our audio library: a fixed pool of voices mixed into one stereo output.
// A voice is a push stream or one playback of a sample. The window thread
// converts every voice's data to the mixing rate (a cubic interpolator
// stepping at the fixed ratio of the two rates) and appends it to the
// voice's ring; the side that plays the mix (an SDL audio
// device's thread, or the capture device on the window thread) only reads
// the rings and a few atomics, so it never blocks and never allocates.
// Without a usable audio device the mixer runs silent and says so once.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_library.h"
#include "platform/audio/sample_decode.h"

namespace orvex::platform::audio {

// One producer, one consumer; 16-bit values; the capacity a power of two.
class SampleRing {
  public:
    explicit SampleRing(size_t capacity);
    size_t Write(const int16_t* data, size_t count);
    size_t WriteSilence(size_t count);
    size_t Read(int16_t* out, size_t count);
    // Read, but a stretch that lies wholly past the last values Write
    // stored is silence known without a look: it is passed over, nothing
    // copied, and `heard` comes back false. Otherwise as Read, `heard` true.
    size_t Read(int16_t* out, size_t count, bool& heard);
    size_t Size() const;
    size_t Space() const { return capacity_ - Size(); }
    // Consumer side: drops everything queued.
    void Flush();
    // Only while no consumer reads the ring.
    void Reset();

  private:
    // Left unset: every place is written (a value or a silence) before it is
    // read, so a voice never used costs no memory.
    std::unique_ptr<int16_t[]> data_;
    size_t capacity_;
    size_t mask_;
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
    // Where the last values Write stored end: everything written from
    // there on was silence. The producer moves it, before `write_`; the
    // consumer reads it after `write_`, so it never sees it behind.
    std::atomic<size_t> heardEnd_{0};
};

enum class Output {
    Device,  // an SDL audio device plays the mix on its own thread
    Manual,  // the owner renders the mix (the capture device, benchmarks)
};

class Mixer final : public AudioLibrary {
  public:
    static constexpr size_t kVoices = 96;
    static constexpr size_t kSamples = 256;
    static constexpr size_t kRingValues = 1u << 15;

    explicit Mixer(Output output = Output::Device);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t GetVersion() const override { return kLibraryVersion; }
    bool Init(int32_t device, uint32_t frequency, uint32_t flags) override;
    bool Free() override;
    int32_t ErrorGetCode() const override { return error_; }

    Handle StreamCreate(uint32_t frequency, uint32_t channels, uint32_t flags) override;
    bool StreamFree(Handle stream) override;
    int64_t StreamPutData(Handle stream, std::span<const int16_t> samples) override;
    int64_t StreamPutSilence(Handle stream, size_t count) override;
    int64_t ChannelGetData(Handle channel) const override;

    bool ChannelPlay(Handle channel, bool restart) override;
    bool ChannelStop(Handle channel) override;
    bool ChannelIsActive(Handle channel) const override;
    bool ChannelSetAttribute(Handle channel, Attribute attribute, float value) override;
    std::optional<float> ChannelGetAttribute(Handle channel, Attribute attribute) const override;

    Handle SampleLoad(std::span<const uint8_t> image, uint32_t max, uint32_t flags) override;
    Handle SampleLoadFile(const std::filesystem::path& file, uint32_t max, uint32_t flags) override;
    Handle SampleCreate(std::shared_ptr<const DecodedSound> sound, uint32_t max,
                        uint32_t flags) override;
    bool SampleFree(Handle sample) override;
    Handle SampleGetChannel(Handle sample, bool onlyNew) override;

    // Tops up the voices' rings and returns ended voices to the pool. The
    // top-level loop calls it every turn; the calls above call it too.
    void Pump();
    // Mixes `frames` stereo frames (left, right interleaved) from the rings.
    // The device's thread calls it, or the owner in manual output.
    void Render(int16_t* out, size_t frames);

    bool Initialised() const { return initialised_; }
    uint32_t MixRate() const { return mixRate_; }
    // True while an audio device (real or SDL's stand-in) plays the mix.
    bool DevicePlaying() const { return deviceId_ != 0; }
    // Live playbacks of a sample (started or not, not ended).
    size_t SampleChannels(Handle sample) const;
    // Voices taken from the pool.
    size_t VoicesInUse() const;

    // Copies every mixed frame into a ring the window thread drains.
    void StartCapture(double seconds);
    void StopCapture() { captureOn_.store(false, std::memory_order_release); }
    // Appends the frames mixed since the last drain (interleaved stereo).
    void DrainCapture(std::vector<int16_t>& into);

    // Where the one line about running silent goes.
    std::function<void(std::string_view)> Log;

  private:
    enum State : uint8_t { Vacant, Idle, Playing, Releasing, Released, Ended };
    enum class Kind : uint8_t { Stream, SampleChannel };

    struct Voice {
        Voice() : ring(kRingValues) {}
        SampleRing ring;
        std::atomic<uint8_t> state{Vacant};
        std::atomic<float> left{1.0f};
        std::atomic<float> right{1.0f};
        std::atomic<bool> producerDone{false};
        // Window thread only.
        Kind kind = Kind::Stream;
        uint32_t generation = 0;
        uint32_t speakers = 0;
        float volume = 1.0f;
        float pan = 0.0f;
        float frequency = 0.0f;
        // The interpolator: source rate, source values per mixing-rate value
        // and the position between the middle two of the last three source
        // values and the value still to come (both 32.32 fixed point).
        uint32_t convertRate = 0;
        uint64_t convertStep = 0;
        uint64_t convertPhase = 0;
        std::array<float, 3> history{};
        std::vector<int16_t> pending;
        size_t pendingPos = 0;
        // Silence waiting after `pending`, kept as a count: a stream at a
        // low rate turns a few values of silence into seconds of the mix.
        size_t pendingSilence = 0;
        size_t sample = 0;
        uint32_t sampleGeneration = 0;
        size_t samplePos = 0;
        bool sourceDone = false;
        bool restartWhenReleased = false;
        uint64_t order = 0;
        // ChannelGetData's last answer and what it was worked out from.
        mutable uint64_t askedValues = ~uint64_t{0};
        mutable uint32_t askedRate = 0;
        mutable int64_t askedBytes = 0;
    };
    struct Sample {
        std::shared_ptr<const DecodedSound> sound;
        uint32_t generation = 0;
        uint32_t max = 1;
        uint32_t flags = 0;
    };

    Voice* VoiceOf(Handle handle);
    const Voice* VoiceOf(Handle handle) const;
    Sample* SampleOf(Handle handle);
    Handle VoiceHandle(size_t index) const;
    bool Fail(int32_t code);
    bool Ok();
    Voice* TakeVoice(size_t& index);
    void Release(Voice& voice);
    void ApplyGains(Voice& voice);
    void SetConversion(Voice& voice, uint32_t sourceRate);
    void Convert(Voice& voice, const int16_t* data, size_t count);
    void ConvertSilence(Voice& voice, size_t count);
    void Feed(Voice& voice);
    void ResetSource(Voice& voice);
    bool OpenDevice(uint32_t frequency, std::string& why);
    void CloseDevice();
    size_t PendingValues(const Voice& voice) const;
    static void DeviceCallback(void* self, uint8_t* stream, int length);

    Output output_;
    bool initialised_ = false;
    int32_t error_ = Error::Ok;
    uint32_t mixRate_ = 48000;
    uint32_t deviceId_ = 0;
    bool sdlAudioStarted_ = false;
    // With no device at all, Pump discards what would have played.
    bool consumerless_ = false;
    uint64_t order_ = 0;
    std::array<std::unique_ptr<Voice>, kVoices> voices_;
    std::array<Sample, kSamples> samples_;
    std::vector<float> mix_;
    std::vector<int16_t> scratch_;
    // The first voice heard in a piece of the mix, held unmixed.
    std::vector<int16_t> solo_;
    // Convert's curve before it goes to 16 bits (window thread only).
    std::vector<float> curve_;
    std::unique_ptr<SampleRing> capture_;
    std::atomic<bool> captureOn_{false};
};

}  // namespace orvex::platform::audio
