// The mixer's cost for one emulated second: 8 sample voices playing and 2
// push streams fed in 20 ms blocks, mixed at 48 kHz in device-sized pieces
// with the window thread's pump between them. Goal: under 1 % of one core,
// that is under 10 ms per iteration.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "platform/audio/mixer.h"

namespace {

using namespace orvex::platform::audio;

std::vector<int16_t> Tone(double hz, uint32_t rate, size_t count) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * hz * i / rate));
    return out;
}

void MixerEmulatedSecond(benchmark::State& state) {
    constexpr uint32_t kMixRate = 48000;
    constexpr size_t kDeviceFrames = 1024;
    Mixer mixer(Output::Manual);
    mixer.Init(-1, kMixRate, 0);
    DecodedSound sound{Tone(440, 44100, 44100 * 3), 44100};
    const Handle sample =
        mixer.SampleCreate(std::make_shared<const DecodedSound>(sound), 20, kSampleOverrideOldest);
    const Handle left = mixer.StreamCreate(16000, 1, kSpeakerFrontLeft);
    const Handle right = mixer.StreamCreate(16000, 1, kSpeakerFrontRight);
    mixer.ChannelPlay(left, false);
    mixer.ChannelPlay(right, false);
    const std::vector<int16_t> block = Tone(1000, 16000, 320);  // 20 ms
    std::vector<int16_t> out(kDeviceFrames * 2);
    std::vector<Handle> voices(8);
    for (auto _ : state) {
        state.PauseTiming();
        // Voices that ended are played anew: eight play all through.
        for (size_t v = 0; v < voices.size(); ++v) {
            if (mixer.ChannelIsActive(voices[v])) continue;
            voices[v] = mixer.SampleGetChannel(sample, true);
            mixer.ChannelSetAttribute(voices[v], Attribute::Frequency, 40000.0f + 1000.0f * v);
            mixer.ChannelPlay(voices[v], false);
        }
        state.ResumeTiming();
        size_t mixed = 0, pushed = 0;
        while (mixed < kMixRate) {
            // The emulation keeps its streams 20 ms ahead of the device.
            while (pushed * 3 <= mixed + kDeviceFrames) {
                mixer.StreamPutData(left, block);
                mixer.StreamPutData(right, block);
                pushed += 320;
            }
            mixer.Pump();
            mixer.Render(out.data(), kDeviceFrames);
            mixed += kDeviceFrames;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MixerEmulatedSecond)->Unit(benchmark::kMillisecond);

}  // namespace
