#pragma once
// The sample tables of the sound ROMs, the three ADPCM step routines and the
// WAV export. The decoder of the detected system reads the ROMs' own table,
// decodes each sample once (OKI and NEC play from that PCM; the YMZ280B
// decodes live and is decoded here for the tool only), writes it as a WAV
// file and lists it for the sound tool. Tables are outside input: addresses
// are bounded by the sound memory, a sample longer than the tables hold or
// beyond the decoding budget is skipped with its status line, and decoded
// samples are sized by what they hold, so a load never takes more than a
// few times the ROM set's own size.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sound/sound_roms.h"

namespace orvex::sound {

inline constexpr int32_t kMaxSampleValues = 524288;
inline constexpr int32_t kSampleRows = 224;
inline constexpr int32_t kNECRows = 128;
inline constexpr int32_t kBanks = 8;
inline constexpr int32_t kOKISamplesPerBank = 111;

struct SampleRow {
    int32_t Start = 0;
    int32_t End = 0;
    int32_t Samples = 0;
    int32_t Bytes = 0;
    int32_t Rate = 0;
    int32_t Bank = 0;
    int32_t Index = 0;
    float Seconds = 0.0f;
    int32_t Dummy = 0;
    int32_t Divider = 0;
};

struct SampleTables {
    std::array<SampleRow, kSampleRows> OKISampleTable{};
    std::array<int32_t, kBanks> OKISamplesPerBank{};
    std::array<SampleRow, kNECRows> NECSampleTable{};
    std::array<int32_t, kBanks> NECPageSamples{};
    std::array<std::array<int32_t, kBanks>, kNECRows> NECSampleLookup{};
    std::array<SampleRow, kSampleRows> YMZSampleTable{};
    int32_t NumSamples = 0;
    // One column per table row, each as long as its sample.
    std::array<std::vector<int16_t>, kSampleRows> DecodedSamples;
    int32_t DecodedLength = 0;
    int32_t NECPageCount = 0;
    int32_t SampleTableCount = 0;

    // The emulator clear's share.
    void Clear();
};

// The step routines' state: slot 0 of the OKI and NEC decoders, and the
// YMZ280B signal and step of each channel.
struct AdpcmState {
    int32_t OKISignal = 0;
    int32_t OKIIndex = 0;
    int32_t NECSample = 0;
    int32_t NECState = 0;
    int32_t NECOutput = 0;
    std::array<int32_t, 8> YMZSignal{};
    std::array<int32_t, 8> YMZStep{};
};

// The decoders' constant tables, which the saved states carry: an OKI step
// size (index 0-48), a NEC state change and delta (state and nibble 0-15),
// a YMZ280B step scale and difference (nibble 0-7 and 0-15).
int32_t OKIStepSize(int32_t index);
int32_t NECStateChange(int32_t nibble);
int32_t NECDelta(int32_t state, int32_t nibble);
int32_t YMZStepScale(int32_t nibble);
int32_t YMZDifference(int32_t nibble);

int32_t OKIStep(AdpcmState& s, int32_t nibble);
int32_t NECStep(AdpcmState& s, int32_t nibble);
int32_t YMZStep(AdpcmState& s, int32_t channel, int32_t nibble);
// `count` bytes of channel 0, high nibble first, into 2 * `count` values:
// what YMZStep gives nibble by nibble, and the same state after.
void DecodeYMZBytes(AdpcmState& s, const uint8_t* bytes, size_t count, int16_t* out);

std::string YesNoText(int32_t value);

// data[channel][frame], `frames` frames; bits 8 or 16.
std::vector<uint8_t> CreateWaveArray(const std::vector<std::vector<int16_t>>& data, int32_t frames,
                                     int32_t rate, int32_t bits);
// Failures leave the file missing.
void WriteWaveFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Where the decoders put what the sound tool shows.
struct DecodeOutput {
    std::function<void()> initialiseGrid;
    std::function<void(std::string)> addRow;
    // Box of a table row in the ROM map: left and width in map units.
    std::function<void(int32_t row, int32_t left, int32_t width)> placeBox;
    std::function<void(std::string)> setCaption;
    SoundLog log;
    int32_t mapWidth = 600;
};

inline constexpr std::string_view kSoundToolCaption = "OKI MS6376 / NEC 7759 / YMZ 280B Sound Tool";

// An empty export folder writes no WAV files.
class SampleDecoder {
  public:
    SampleDecoder(const SoundROMState& roms, SampleTables& tables, AdpcmState& adpcm,
                  std::filesystem::path exportFolder, DecodeOutput output)
        : roms_(roms),
          t_(tables),
          adpcm_(adpcm),
          exportFolder_(std::move(exportFolder)),
          out_(std::move(output)) {}

    // The decoder of `SoundSystemType`; none for 0 and the aborted load.
    void DecodeFor(int32_t soundSystemType);

    void DecodeOKISamples();
    void DecodeNECSamples();
    void DecodeScorp2Table();
    void DecodeEpoch1Table();
    void DecodeEpoch2Table();
    void DecodeScorp4Table();

  private:
    struct YMZEntry {
        int64_t start, end, rate;
    };
    void Begin(const std::string& captionSuffix);
    void Log(const std::string& line) {
        if (out_.log) out_.log(line);
    }
    // The common steps once `buffer` holds a sample's values.
    void Finish(int32_t row, SampleRow& entry, bool okiOrNec, bool gridRow,
                std::span<const int16_t> buffer);
    bool WithinBudget(int32_t row, int64_t values);
    void DecodeYMZEntries(const std::vector<YMZEntry>& entries);
    std::string RomText(int64_t address, int32_t length) const;

    const SoundROMState& roms_;
    SampleTables& t_;
    AdpcmState& adpcm_;
    std::filesystem::path exportFolder_;
    DecodeOutput out_;
    int64_t decodedValues_ = 0;
};

}  // namespace orvex::sound
