#include "demogen/sound_roms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "sound/sample_tables.h"

namespace orvex::demogen {

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kRomSize = 128 * 1024;

// An envelope: a 10 ms rise, then an exponential fall to `tail` at the end.
float Envelope(size_t i, size_t n, double tail) {
    const double t = double(i) / kSampleRate;
    const double rise = std::min(1.0, t / 0.010);
    return float(rise * std::pow(tail, double(i) / double(n)));
}

std::vector<float> Partials(double seconds, const std::vector<std::pair<double, double>>& partials,
                            double tail) {
    const size_t n = size_t(seconds * kSampleRate);
    std::vector<float> out(n);
    double sum = 0;
    for (const auto& [hz, level] : partials) sum += level;
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        for (const auto& [hz, level] : partials)
            v += level * std::sin(2 * kPi * hz * double(i) / kSampleRate);
        out[i] = float(0.9 * v / sum) * Envelope(i, n, tail);
    }
    return out;
}

// A 16-bit value of a sample, with the encoder's target scale.
int32_t Scaled(float v, int32_t full) {
    return int32_t(std::lround(std::clamp(v, -1.0f, 1.0f) * float(full)));
}

// Encodes a sample a nibble at a time: each nibble is the one whose decoded
// value, by the chip's own step routine, comes closest to the sample.
template <class Step>
std::vector<uint8_t> EncodeNibbles(const std::vector<float>& pcm, int32_t full, Step step) {
    sound::AdpcmState state;
    state.YMZStep[0] = 127;
    std::vector<uint8_t> bytes((pcm.size() + 1) / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const int32_t target = Scaled(pcm[i], full);
        int32_t best = 0;
        int64_t bestError = -1;
        sound::AdpcmState bestState;
        for (int32_t nibble = 0; nibble < 16; ++nibble) {
            sound::AdpcmState trial = state;
            const int64_t error = std::abs(int64_t(step(trial, nibble)) - target);
            if (bestError < 0 || error < bestError) {
                bestError = error;
                best = nibble;
                bestState = trial;
            }
        }
        state = bestState;
        bytes[i / 2] |= uint8_t(i % 2 == 0 ? best << 4 : best);
    }
    return bytes;
}

void Put24(std::vector<uint8_t>& rom, size_t at, uint32_t value) {
    rom[at] = uint8_t(value >> 16);
    rom[at + 1] = uint8_t(value >> 8);
    rom[at + 2] = uint8_t(value);
}

std::vector<std::vector<float>> DemoSamples() {
    return {Bell(), Chord(), Sweep()};
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

std::vector<float> Bell() {
    return Partials(0.6, {{kBellHz, 1.0}, {2 * kBellHz, 0.35}, {3 * kBellHz, 0.15}}, 0.08);
}

std::vector<float> Chord() {
    // C major: C5, E5, G5 and the octave.
    return Partials(0.8, {{523.25, 1.0}, {659.26, 0.9}, {783.99, 0.9}, {1046.5, 0.4}}, 0.15);
}

// A voice-like sound: a pulse train whose pitch glides up and down under
// two resonances that sweep as a vowel moves from "a" to "i".
std::vector<float> Sweep() {
    const size_t n = size_t(0.7 * kSampleRate);
    std::vector<float> out(n);
    double phase = 0;
    std::array<double, 2> y1{};
    std::array<double, 2> y2{};
    float peak = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        const double pitch = 130 + 70 * std::sin(kPi * t);
        phase += pitch / kSampleRate;
        double x = 0;
        if (phase >= 1) {
            phase -= 1;
            x = 1;
        }
        const std::array<double, 2> formants = {700 - 400 * t, 1200 + 1100 * t};
        double v = 0;
        for (size_t f = 0; f < 2; ++f) {
            const double r = 0.97;
            const double c = 2 * r * std::cos(2 * kPi * formants[f] / kSampleRate);
            const double y = x + c * y1[f] - r * r * y2[f];
            y2[f] = y1[f];
            y1[f] = y;
            v += y;
        }
        out[i] = float(v);
        peak = std::max(peak, std::abs(out[i]));
    }
    for (size_t i = 0; i < n; ++i) out[i] = out[i] / peak * 0.9f * Envelope(i, n, 0.3);
    return out;
}

std::vector<uint8_t> OkiSoundRom() {
    constexpr size_t kEntries = 112;
    constexpr uint32_t kSilence = 4 * kEntries;  // a one-byte block
    // The chip's detection wants sample 1 at 0x220.
    constexpr uint32_t kFirst = 0x220;
    std::vector<uint8_t> rom(kRomSize, 0);
    rom[kSilence] = 0x00;
    rom[kSilence + 1] = 0x88;  // the smallest steps up and down
    for (size_t s = 1; s < kEntries; ++s) Put24(rom, 4 * s, kSilence);
    uint32_t at = kFirst;
    const std::vector<std::vector<float>> samples = DemoSamples();
    for (size_t s = 0; s < samples.size(); ++s) {
        // 12-bit signal, 16 kHz (rate bits 0).
        const std::vector<uint8_t> data = EncodeNibbles(
            samples[s], 2047,
            [](sound::AdpcmState& st, int32_t nibble) { return sound::OKIStep(st, nibble); });
        Put24(rom, 4 * (s + 1), at);
        // Blocks of 127 bytes behind an FF header; the last says its length.
        for (size_t from = 0; from < data.size(); from += 127) {
            const size_t count = std::min<size_t>(127, data.size() - from);
            const bool last = from + count == data.size();
            if (at + 1 + count > rom.size()) throw std::runtime_error("OKI sound ROM too small");
            rom[at++] = last ? uint8_t(count - 1) : 0xFF;
            std::copy_n(data.begin() + long(from), count, rom.begin() + at);
            at += uint32_t(count);
        }
    }
    return rom;
}

std::vector<uint8_t> YmzSoundRom() {
    // The table's detection reads byte 1 of the first 20 entries.
    constexpr size_t kEntries = 20;
    constexpr uint32_t kFirst = 16 * kEntries;
    // (rate byte + 1) x 172.2656 Hz: 92 gives 16 kHz.
    constexpr uint8_t kRateByte = 92;
    std::vector<uint8_t> rom(kRomSize, 0);
    const auto entry = [&](size_t e, uint32_t start, uint32_t end) {
        uint8_t* p = rom.data() + 16 * e;
        p[0] = kRateByte;
        p[1] = 0x20;
        p[2] = uint8_t(start >> 16);
        p[3] = uint8_t(end >> 16);
        p[4] = uint8_t(start >> 8);
        p[5] = uint8_t(end >> 8);
        p[6] = uint8_t(start);
        p[7] = uint8_t(end);
    };
    uint32_t at = kFirst;
    const std::vector<std::vector<float>> samples = DemoSamples();
    for (size_t s = 0; s < samples.size(); ++s) {
        const std::vector<uint8_t> data = EncodeNibbles(
            samples[s], 32767,
            [](sound::AdpcmState& st, int32_t nibble) { return sound::YMZStep(st, 0, nibble); });
        if (at + data.size() > rom.size()) throw std::runtime_error("YMZ sound ROM too small");
        // Entry 0 is sample 1, as the game numbers them.
        entry(s, at, at + uint32_t(data.size()));
        std::copy(data.begin(), data.end(), rom.begin() + at);
        at += uint32_t(data.size());
    }
    // The rest: a byte of silence each.
    for (size_t e = samples.size(); e < kEntries; ++e) entry(e, at, at + 1);
    return rom;
}

std::string WriteSoundRoms(const fs::path& outFolder) {
    try {
        fs::create_directories(outFolder);
        WriteFile(outFolder / kOkiSoundRomName, OkiSoundRom());
        WriteFile(outFolder / kYmzSoundRomName, YmzSoundRom());
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace orvex::demogen
