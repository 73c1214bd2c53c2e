#pragma once
// The demo machines' sound ROMs: samples synthesised here (a bell tone, a
// chord and a spoken-like sweep) and encoded for the boards' sample chips
// by the chips' own ADPCM step routines, so what the emulator decodes is
// what was meant. The same inputs always give the same bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::demogen {

// The samples every sound ROM holds, by number (1 first).
inline constexpr int kSampleBell = 1;   // a bell tone: the game starting
inline constexpr int kSampleChord = 2;  // a major chord: a win
inline constexpr int kSampleSweep = 3;  // a spoken-like sweep: a coin
// The bell's fundamental, the loudest partial of its spectrum.
inline constexpr double kBellHz = 600.0;
// The rate the samples are made at and meant to play at.
inline constexpr int kSampleRate = 16000;

// The synthesised samples, each -1 to 1 at kSampleRate.
std::vector<float> Bell();
std::vector<float> Chord();
std::vector<float> Sweep();

// An OKI MSM6376 sound ROM: one bank, the sample table of 112 entries at 0
// (samples 1-3 above, 16 kHz, the others a short silence), then the
// samples in blocks of ADPCM, padded to 128 KB.
std::vector<uint8_t> OkiSoundRom();
// A YMZ280B sound ROM in the Scorpion 2 table's form: 20 entries of 16
// bytes at 0 (samples 1-3 above at 16 kHz; the others a short silence)
// followed by the samples' 4-bit ADPCM, padded to 128 KB.
std::vector<uint8_t> YmzSoundRom();

inline constexpr std::string_view kOkiSoundRomName = "orvex_demo_oki.bin";
inline constexpr std::string_view kYmzSoundRomName = "orvex_demo_ymz.bin";

// Writes both ROMs into outFolder; an empty string, else why it failed.
std::string WriteSoundRoms(const std::filesystem::path& outFolder);

}  // namespace orvex::demogen
