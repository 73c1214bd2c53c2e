#include "chips/ym2413/ym_2413.h"

#include <algorithm>

namespace orvex::chips {

// Our own voicing of the instruments the chip names: violin, guitar, piano,
// flute, clarinet, oboe, trumpet, organ, horn, synthesizer, harpsichord,
// vibraphone, synth bass, acoustic bass, electric guitar; then bass drum,
// snare and hi-hat, tom and cymbal. Entry 0 is the user instrument's place.
const std::array<YMPatch, 19> kYMPatches = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0x61, 0x61, 0x1C, 0x07, 0xE2, 0x71, 0x24, 0x17},  // violin
    {0x13, 0x41, 0x14, 0x0C, 0xF8, 0xF2, 0x23, 0x33},  // guitar
    {0x13, 0x01, 0x10, 0x05, 0xFB, 0xF1, 0x35, 0x24},  // piano
    {0x31, 0x61, 0x0D, 0x07, 0xB7, 0x72, 0x14, 0x06},  // flute
    {0x22, 0x21, 0x1E, 0x06, 0xE1, 0x75, 0x16, 0x17},  // clarinet
    {0x21, 0x61, 0x1B, 0x06, 0x74, 0x75, 0x24, 0x16},  // oboe
    {0x21, 0x61, 0x14, 0x06, 0xB2, 0x81, 0x16, 0x17},  // trumpet
    {0x23, 0x21, 0x14, 0x05, 0x92, 0x80, 0x02, 0x03},  // organ
    {0x61, 0x21, 0x0B, 0x06, 0x62, 0x74, 0x14, 0x05},  // horn
    {0x41, 0x61, 0x0C, 0x05, 0xE4, 0x72, 0x14, 0x26},  // synthesizer
    {0x13, 0x01, 0x96, 0x0E, 0xFC, 0xF2, 0x25, 0x23},  // harpsichord
    {0x15, 0x11, 0x0E, 0x10, 0xF5, 0xF4, 0x22, 0x23},  // vibraphone
    {0x01, 0x01, 0x14, 0x05, 0xF3, 0xF6, 0x24, 0x13},  // synth bass
    {0x11, 0x01, 0x0A, 0x06, 0xF3, 0xF3, 0x15, 0x13},  // acoustic bass
    {0x21, 0x41, 0x13, 0x07, 0xF2, 0xF3, 0x24, 0x17},  // electric guitar
    {0x01, 0x01, 0x1A, 0x06, 0xDF, 0xF8, 0x6A, 0x6D},  // bass drum
    {0x01, 0x01, 0x00, 0x00, 0xC8, 0xD8, 0xA7, 0x68},  // hi-hat (modulator), snare (carrier)
    {0x05, 0x01, 0x00, 0x00, 0xF8, 0xAA, 0x59, 0x55},  // tom (modulator), cymbal (carrier)
}};

YM2413::YM2413() {
    BuildTables();
    YMInitialize(kYMClock, kYMOutputRate);
    YMReset();
}

void YM2413::YMInitialize(int32_t clockHz, int32_t rateHz) {
    clockHz_ = clockHz > 72 ? clockHz : kYMClock;
    rateHz_ = rateHz > 0 ? rateHz : kYMOutputRate;
}

void YM2413::YMReset() {
    State = YM2413State{};
    paramsStale_ = true;
    for (int32_t op = 0; op < kYMOperators; ++op)
        State.EnvLevel[static_cast<size_t>(op)] = 127 << 16;
}

YMPatch YM2413::PatchOf(int32_t channel) const {
    YMPatch user{};
    const int32_t instrument = (State.Regs[static_cast<size_t>(0x30 + channel)] >> 4) & 15;
    if (Rhythm() && channel >= 6) return kYMPatches[static_cast<size_t>(16 + channel - 6)];
    if (instrument != 0) return kYMPatches[static_cast<size_t>(instrument)];
    for (size_t i = 0; i < 8; ++i) user[i] = static_cast<uint8_t>(State.Regs[i]);
    return user;
}

YM2413::OpParams YM2413::Params(int32_t op) const {
    const int32_t ch = op / 2;
    const bool carrier = (op & 1) != 0;
    const YMPatch& p = PatchOf(ch);
    const int32_t c = carrier ? 1 : 0;
    OpParams o{};
    o.am = (p[static_cast<size_t>(c)] >> 7) & 1;
    o.vib = (p[static_cast<size_t>(c)] >> 6) & 1;
    o.egt = (p[static_cast<size_t>(c)] >> 5) & 1;
    o.ksr = (p[static_cast<size_t>(c)] >> 4) & 1;
    o.mul = p[static_cast<size_t>(c)] & 15;
    o.ksl = (p[static_cast<size_t>(2 + c)] >> 6) & 3;
    o.wave = carrier ? (p[3] >> 4) & 1 : (p[3] >> 3) & 1;
    o.fb = carrier ? 0 : p[3] & 7;
    o.ar = (p[static_cast<size_t>(4 + c)] >> 4) & 15;
    o.dr = p[static_cast<size_t>(4 + c)] & 15;
    o.sl = (p[static_cast<size_t>(6 + c)] >> 4) & 15;
    o.rr = p[static_cast<size_t>(6 + c)] & 15;
    const int32_t vol = State.Regs[static_cast<size_t>(0x30 + ch)];
    if (!carrier) {
        o.tl = (p[2] & 0x3F) * 2;  // 0.75 dB steps in 0.375 dB units
        // In rhythm mode the hi-hat and tom take the volume register's high nibble.
        if (Rhythm() && (ch == 7 || ch == 8)) o.tl = ((vol >> 4) & 15) * 8;
    } else {
        o.tl = (vol & 15) * 8;  // 3 dB steps
    }
    return o;
}

void YM2413::KeyOp(int32_t op, bool on) {
    const auto i = static_cast<size_t>(op);
    if (on && !State.KeyOn[i]) {
        State.Phase[i] = 0;
        State.EnvStage[i] = static_cast<int32_t>(YMEnvelope::Attack);
    } else if (!on && State.KeyOn[i]) {
        State.EnvStage[i] = static_cast<int32_t>(YMEnvelope::Release);
    }
    State.KeyOn[i] = on ? 1 : 0;
}

void YM2413::UpdateKeys() {
    const int32_t r = State.Regs[0x0E];
    for (int32_t ch = 0; ch < kYMChannels; ++ch) {
        bool key = (State.Regs[static_cast<size_t>(0x20 + ch)] & 0x10) != 0;
        if (Rhythm() && ch >= 6) {
            // Bass drum on channel 6; hi-hat and snare on 7; tom and cymbal on 8.
            if (ch == 6) key = (r & 0x10) != 0;
            if (ch == 7) {
                KeyOp(14, (r & 0x01) != 0);
                KeyOp(15, (r & 0x08) != 0);
                continue;
            }
            if (ch == 8) {
                KeyOp(16, (r & 0x04) != 0);
                KeyOp(17, (r & 0x02) != 0);
                continue;
            }
        }
        KeyOp(2 * ch, key);
        KeyOp(2 * ch + 1, key);
    }
}

void YM2413::YMWriteData(int32_t value) {
    const int32_t r = State.Address & 0x3F;
    value &= 0xFF;
    // Registers the chip does not decode take nothing.
    const bool used = r <= 0x0F || (r >= 0x10 && r <= 0x18) || (r >= 0x20 && r <= 0x28) ||
                      (r >= 0x30 && r <= 0x38);
    if (!used || State.Address > 0x3F) return;
    State.Regs[static_cast<size_t>(r)] = value;
    paramsStale_ = true;
    if (r == 0x0E || (r >= 0x20 && r <= 0x28)) UpdateKeys();
}

int16_t YM2413::YMGetByte() {
    // Positions in units of 1 / (72 x output rate): a chip sample is 72 x
    // output rate units long, an output value `clock` units.
    const int64_t chipSample = 72LL * rateHz_;
    YM2413State& s = State;
    while (s.ResampleAccumulator >= chipSample) {
        s.PreviousSample = s.NextSample;
        s.NextSample = Generate();
        s.ResampleAccumulator -= chipSample;
    }
    const int64_t v = s.PreviousSample + (static_cast<int64_t>(s.NextSample - s.PreviousSample) *
                                          s.ResampleAccumulator) /
                                             chipSample;
    s.ResampleAccumulator += clockHz_;
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

bool YM2413::LeapSilence(size_t values) {
    const YM2413State& s = State;
    if (values == 0 || s.PreviousSample != 0 || s.NextSample != 0 || s.ResampleAccumulator < 0 ||
        !Silent())
        return false;
    // Nothing sounds until the next register write: every value is 0, and
    // the chip samples that pass meanwhile are counted from the
    // resampler's position, which stays in [0, chipSample) between values.
    const int64_t chipSample = 72LL * rateHz_;
    const int64_t last =
        s.ResampleAccumulator + (static_cast<int64_t>(values) - 1) * int64_t{clockHz_};
    const int64_t samples = last / chipSample;
    SkipSilence(samples);
    State.ResampleAccumulator = last - samples * chipSample + clockHz_;
    return true;
}

void YM2413::YMGetBytes(std::span<int16_t> out) {
    for (size_t k = 0; k < out.size(); ++k) {
        // A chip whose envelopes have all ended stays silent.
        if (LeapSilence(out.size() - k)) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(k), out.end(), int16_t{0});
            return;
        }
        out[k] = YMGetByte();
    }
}

void YM2413::YM2413Update(platform::audio::AudioLibrary& audio, platform::audio::Handle& stream,
                          std::vector<int16_t>& buffer) {
    namespace a = platform::audio;
    constexpr int32_t kTarget = 32000;
    const int64_t queued = stream != 0 ? audio.ChannelGetData(stream) : -1;
    const int64_t q = queued < 0 ? -1 : 2 * queued;
    if (q >= kTarget) return;
    const int32_t n = q < 0 ? kTarget : static_cast<int32_t>(kTarget - q);
    if (q == 0) audio.ChannelPlay(stream, true);
    if (q < 0) {
        stream = audio.StreamCreate(kYMOutputRate, 1, a::kSpeakerFront);
        if (stream != 0) {
            audio.ChannelPlay(stream, true);
            audio.ChannelSetAttribute(stream, a::Attribute::Frequency,
                                      static_cast<float>(kYMOutputRate));
        }
        audio.ChannelPlay(stream, true);
    }
    // The chip runs one value ahead of what is queued. A silent one pushes
    // silence the library counts, with no block of zeros written and read
    // back.
    if (LeapSilence(static_cast<size_t>(n) + 1)) {
        if (stream != 0) audio.StreamPutSilence(stream, static_cast<size_t>(n));
        return;
    }
    if (buffer.size() < static_cast<size_t>(n + 1)) buffer.resize(static_cast<size_t>(n + 1));
    YMGetBytes(std::span<int16_t>(buffer.data(), static_cast<size_t>(n + 1)));
    if (stream != 0)
        audio.StreamPutData(stream,
                            std::span<const int16_t>(buffer.data(), static_cast<size_t>(n)));
}

}  // namespace orvex::chips
