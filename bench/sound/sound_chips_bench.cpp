// The cost of one emulated second of each sound chip at its busiest: every
// channel keyed. The AY and YM2413 render a second of their 64 kHz output;
// the OKI, NEC and YMZ280B take the per-instruction ticks of a 1.72 MHz
// board (one instruction every four cycles) and feed their channels a
// second of samples through the channel refill. Goal: each under 2 % of one
// core, that is under 20 ms per iteration.

#include <benchmark/benchmark.h>

#include "core/common/status_log.h"
#include "emulator/mpu4_sound.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;
namespace audio = platform::audio;

// Takes every stream and push and keeps nothing: the bench measures the chips.
class NullAudio final : public audio::AudioLibrary {
  public:
    uint32_t GetVersion() const override { return audio::kLibraryVersion; }
    bool Init(int32_t, uint32_t, uint32_t) override { return true; }
    bool Free() override { return true; }
    int32_t ErrorGetCode() const override { return 0; }
    audio::Handle StreamCreate(uint32_t, uint32_t, uint32_t) override { return ++next_; }
    bool StreamFree(audio::Handle) override { return true; }
    int64_t StreamPutData(audio::Handle, std::span<const int16_t> s) override {
        return static_cast<int64_t>(2 * s.size());
    }
    int64_t ChannelGetData(audio::Handle) const override { return 0; }
    bool ChannelPlay(audio::Handle, bool) override { return true; }
    bool ChannelStop(audio::Handle) override { return true; }
    bool ChannelIsActive(audio::Handle) const override { return true; }
    bool ChannelSetAttribute(audio::Handle, audio::Attribute, float) override { return true; }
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

  private:
    audio::Handle next_ = 0;
};

constexpr int32_t kInstructionsPerSecond = 1720000 / 4;

struct Rig {
    explicit Rig(int32_t soundSystem) {
        sound.Roms.SoundSystemType = soundSystem;
        sound.Output.InitBassSound();
        board.AttachBoard(&ptm, &log);
    }
    NullAudio nullAudio;
    sound::SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log{tech};
    sound::SoundSystem sound{nullAudio, settings, {"", "", ""}, errors};
    chips::PTMState ptm;
    emulator::MPU4SoundBoard board{sound};
};

void AY8910Second(benchmark::State& state) {
    Rig rig(0);
    chips::AY8910& ay = rig.board.AY();
    ay.AY8912_init(chips::kAYOnMPU4);
    const int regs[][2] = {{0, 0xF4}, {2, 0x80}, {3, 1}, {4, 0x33}, {6, 7}, {7, 0x00},
                           {8, 0x1F}, {9, 0x0F}, {10, 0x1C}, {11, 0x40}, {13, 0x0E}};
    for (const auto& r : regs) ay.WriteRegister(r[0], r[1]);
    std::vector<int16_t> buffer(chips::kPSGOutputRate + 1);
    for (auto _ : state) {
        ay.Render(chips::kPSGOutputRate, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(AY8910Second)->Unit(benchmark::kMillisecond);

void YM2413Second(benchmark::State& state) {
    chips::YM2413 ym;
    auto write = [&ym](int r, int v) {
        ym.YMWriteReg(r);
        ym.YMWriteData(v);
    };
    for (int ch = 0; ch < 9; ++ch) {
        write(0x30 + ch, (1 + ch) << 4);
        write(0x10 + ch, 0x40 + 16 * ch);
        write(0x20 + ch, 0x19);
    }
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < chips::kYMOutputRate; ++i) sum += ym.YMGetByte();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(YM2413Second)->Unit(benchmark::kMillisecond);

// A one-second sample at `rate` in row `row` of the OKI or NEC table.
void LongSample(Rig& rig, sound::SampleRow& row, int32_t r, int32_t rate) {
    row.Samples = rate;
    row.Rate = rate;
    row.Divider = 1720000 / rate;
    rig.sound.Tables.DecodedSamples[static_cast<size_t>(r)].assign(static_cast<size_t>(rate + 1),
                                                                   1000);
}

void OKISecond(benchmark::State& state) {
    Rig rig(1);
    LongSample(rig, rig.sound.Tables.OKISampleTable[5], 5, 16000);
    LongSample(rig, rig.sound.Tables.OKISampleTable[6], 6, 16000);
    chips::OKI6376& oki = rig.board.OKI();
    oki.State.Buf = 5;
    for (auto _ : state) {
        oki.StartChannel(0, 5, 0, 0);
        oki.StartChannel(1, 6, 0, 0);
        for (int i = 0; i < kInstructionsPerSecond; ++i) rig.board.TickOki(4);
        // A second at 16 kHz: two values per refill step.
        for (int k = 0; k < 8; ++k) {
            rig.sound.Refill.UpdateSound(0, 1000);
            rig.sound.Refill.UpdateSound(1, 1000);
        }
    }
}
BENCHMARK(OKISecond)->Unit(benchmark::kMillisecond);

void NECSecond(benchmark::State& state) {
    Rig rig(2);
    LongSample(rig, rig.sound.Tables.NECSampleTable[3], 3, 16000);
    chips::NEC7759& nec = rig.board.NEC();
    for (auto _ : state) {
        nec.State.Tune = 3;
        nec.StartChannel(0, 0, 0);
        for (int i = 0; i < kInstructionsPerSecond; ++i) rig.board.TickNec(4);
        for (int k = 0; k < 8; ++k) rig.sound.Refill.UpdateSound(0, 1000);
    }
}
BENCHMARK(NECSecond)->Unit(benchmark::kMillisecond);

void YMZ280BSecond(benchmark::State& state) {
    Rig rig(4);
    chips::YMZ280B& ymz = rig.board.YMZ();
    for (int32_t a = 0; a < 0x10000; ++a)
        rig.sound.Roms.SoundROM[static_cast<size_t>(a)] = static_cast<uint8_t>(a * 29);
    auto write = [&ymz](int r, int v) {
        ymz.SelectRegister(r);
        ymz.WriteRegister(v);
    };
    write(0xFF, 0x80);
    for (int c = 0; c < 8; ++c) {
        write(0x00 + 4 * c, 0xFF);
        write(0x40 + 4 * c, c);          // start c x 256
        write(0x41 + 4 * c, c + 1);      // loop between (c + 1) x 256 and (c + 4) x 256
        write(0x42 + 4 * c, c + 4);
        write(0x43 + 4 * c, 0xF0);       // end far beyond
        write(0x01 + 4 * c, 0x90);       // key on, looping
    }
    for (auto _ : state) {
        // 44.1 kHz on each channel: two nibbles per step.
        for (int c = 0; c < 8; ++c)
            for (int k = 0; k < 11; ++k) rig.sound.Refill.UpdateSound(c, 2005);
    }
}
BENCHMARK(YMZ280BSecond)->Unit(benchmark::kMillisecond);

}  // namespace
