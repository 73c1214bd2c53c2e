/*
 * Turns a sound ROM set into 16-bit samples, one column per table row. DecodeFor picks the reader
 * for the board's sound type: the OKI and NEC readers unpack their block streams themselves, while
 * the four YMZ readers only gather starts, ends and rates and leave the decode to
 * DecodeYMZEntries. A sample must pass WithinBudget before Finish stores it, exports it and shows
 * it. The step functions carry the running signal in a shared AdpcmState, so a reader resets that
 * state before each sample.
 */
#include "sound/sample_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/common/helpers.h"
#include "core/common/vb_numbers.h"

namespace orvex::sound {

namespace {

// Each step is about a tenth larger than the one before; OKIIndex, held to 0 to 48, picks one.
constexpr std::array<int32_t, 49> kOKIStepSizes = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
// Indexed by a nibble's low three bits: small differences shrink the step, large ones grow it
// quickly.
constexpr std::array<int32_t, 8> kOKIIndexChange = {-1, -1, -1, -1, 2, 4, 6, 8};

// Rows go by state, columns by the nibble's low three bits. The sign is bit 3 and is applied by
// the code.
constexpr int32_t kNECDelta[16][8] = {
    {0, 0, 1, 2, 3, 5, 7, 10},         {0, 1, 2, 3, 4, 6, 8, 13},
    {0, 1, 2, 4, 5, 7, 10, 15},        {0, 1, 3, 4, 6, 9, 13, 19},
    {0, 2, 3, 5, 8, 11, 15, 23},       {0, 2, 4, 7, 10, 14, 19, 29},
    {0, 3, 5, 8, 12, 16, 22, 33},      {1, 4, 7, 10, 15, 20, 29, 43},
    {1, 4, 8, 13, 18, 25, 35, 53},     {1, 6, 10, 16, 22, 31, 43, 64},
    {2, 7, 12, 19, 27, 37, 51, 76},    {2, 9, 16, 24, 34, 46, 64, 96},
    {3, 11, 19, 29, 41, 57, 79, 117},  {4, 13, 24, 36, 50, 69, 96, 143},
    {4, 16, 29, 44, 62, 85, 118, 175}, {6, 20, 36, 54, 76, 104, 144, 214}};
// Both halves are equal because the sign bit has no say in the next state.
constexpr std::array<int32_t, 16> kNECStateChange = {-1, -1, 0, 0, 1, 2, 2, 3,
                                                     -1, -1, 0, 0, 1, 2, 2, 3};
// Factors in 256ths: 230 shrinks the step to about 0.9 of itself, 614 grows it about 2.4 times.
constexpr std::array<int32_t, 8> kYMZStepScale = {230, 230, 230, 230, 307, 409, 512, 614};

// Gives the odd numbers from -15 to 15: nibble 0 is 1, 7 is 15, 8 is -1. No nibble stands for
// zero, so even a zero byte moves the signal.
int32_t YMZDiff(int32_t nibble) {
    const int32_t magnitude = (nibble & 7) * 2 + 1;
    return (nibble & 8) ? -magnitude : magnitude;
}

int32_t Round(double v) {
    return static_cast<int32_t>(core::RoundHalfEven(v));
}

// Cuts and does not round: the text 1.23789 becomes 1.237.
std::string FirstFive(float seconds) {
    return core::SingleText(seconds).substr(0, 5);
}

}  // namespace

// A length of 0 makes a channel treat the row as ended at once. Starts and rates stay, and so do
// the YMZ rows, which get cleared one by one as they are decoded.
void SampleTables::Clear() {
    for (SampleRow& row : OKISampleTable) row.Bytes = row.Samples = 0;
    for (SampleRow& row : NECSampleTable) row.Bytes = row.Samples = 0;
    for (auto& column : DecodedSamples) column.clear();
}

// The index is not checked and must lie in 0 to 48.
int32_t OKIStepSize(int32_t index) {
    return kOKIStepSizes[static_cast<size_t>(index)];
}
// Takes a whole nibble, 0 to 15, unchecked.
int32_t NECStateChange(int32_t nibble) {
    return kNECStateChange[static_cast<size_t>(nibble)];
}
int32_t NECDelta(int32_t state, int32_t nibble) {
    const int32_t delta = kNECDelta[state][nibble & 7];
    return (nibble & 8) ? -delta : delta;
}
// Unlike YMZStep this does not mask: the caller passes the low three bits only, 0 to 7.
int32_t YMZStepScale(int32_t nibble) {
    return kYMZStepScale[static_cast<size_t>(nibble)];
}
int32_t YMZDifference(int32_t nibble) {
    return YMZDiff(nibble);
}

// Adds an eighth of the step plus the parts chosen by bits 0 to 2, each divided on its own, then
// moves the index for the next nibble. From rest, nibble 7 gives 2 + 4 + 8 + 16 = 30 and moves the
// index from 0 to 8, a step of 34.
int32_t OKIStep(AdpcmState& s, int32_t nibble) {
    const int32_t step = kOKIStepSizes[static_cast<size_t>(s.OKIIndex)];
    int32_t difference = step / 8;
    if (nibble & 1) difference += step / 4;
    if (nibble & 2) difference += step / 2;
    if (nibble & 4) difference += step;
    if (nibble & 8) difference = -difference;
    s.OKISignal = std::clamp(s.OKISignal + difference, -2048, 2048);
    s.OKIIndex = std::clamp(s.OKIIndex + kOKIIndexChange[static_cast<size_t>(nibble & 7)], 0, 48);
    return s.OKISignal;
}

// The delta comes from the state before it moves. From rest, nibble 7 adds 10, takes the state to
// 3 and returns 10 * 128 = 1280. The sample is held to 255 either way, so the output stays within
// 32640.
int32_t NECStep(AdpcmState& s, int32_t nibble) {
    nibble &= 15;
    const int32_t delta = kNECDelta[s.NECState][nibble & 7];
    s.NECSample += (nibble & 8) ? -delta : delta;
    s.NECState = std::clamp(s.NECState + kNECStateChange[static_cast<size_t>(nibble)], 0, 15);
    s.NECSample = std::clamp(s.NECSample, -255, 255);
    s.NECOutput = std::clamp(s.NECSample * 128, -32768, 32767);
    return s.NECOutput;
}

// The signal moves by the old step, and only then is the step scaled. From signal 0 and step 127,
// nibble 7 gives 127 * 15 / 8 = 238 and a new step of 127 * 614 / 256 = 304. Both divisions drop
// the fraction, so their order after the multiplications matters. Channel numbers wrap at 8.
int32_t YMZStep(AdpcmState& s, int32_t channel, int32_t nibble) {
    const auto c = static_cast<size_t>(channel & 7);
    int32_t& signal = s.YMZSignal[c];
    int32_t& step = s.YMZStep[c];
    signal = std::clamp(signal + step * YMZDiff(nibble & 15) / 8, -32768, 32767);
    step = std::clamp(step * kYMZStepScale[static_cast<size_t>(nibble & 7)] / 256, 127, 24576);
    return signal;
}

// A zero byte at the step's floor and the signal's ceiling leaves both as
// they are and gives the ceiling twice: the rest of a run of zeros needs no
// stepping. Tables that point into cleared sound memory decode such runs of
// up to a quarter of a million bytes.
void DecodeYMZBytes(AdpcmState& s, const uint8_t* bytes, size_t count, int16_t* out) {
    // Runs on channel 0's signal and step, which the caller sets beforehand, and needs room for 2
    // * count values in out.
    constexpr int16_t kCeiling = 32767;
    constexpr int32_t kFloor = 127;
    for (size_t i = 0; i < count; ++i) {
        const int32_t b = bytes[i];
        // Nibble 0 would add 127 / 8 = 15 and be clamped back to the ceiling, and 127 * 230 / 256
        // = 114 would be raised back to the floor, so skipping the steps leaves the state exact.
        if (b == 0 && s.YMZSignal[0] == kCeiling && s.YMZStep[0] == kFloor) {
            size_t end = i;
            uint64_t word = 0;
            while (end + 8 <= count && (std::memcpy(&word, bytes + end, 8), word == 0)) end += 8;
            while (end < count && bytes[end] == 0) ++end;
            // Filled by doubling what is filled: a few copies, not a store
            // per value.
            int16_t* run = out + 2 * i;
            const size_t values = 2 * (end - i);
            run[0] = kCeiling;
            // A copy is never longer than what is already filled, so source and target do not
            // overlap. For six values the copies are 1, 2 and 2 long.
            for (size_t filled = 1; filled < values; filled *= 2)
                std::memcpy(run + filled, run, std::min(filled, values - filled) * sizeof(int16_t));
            // The loop's own increment then lands on the first byte after the run.
            i = end - 1;
            continue;
        }
        out[2 * i] = static_cast<int16_t>(YMZStep(s, 0, b >> 4));
        out[2 * i + 1] = static_cast<int16_t>(YMZStep(s, 0, b & 15));
    }
}

std::string YesNoText(int32_t value) {
    return value != 0 ? "Yes" : "No";
}

// Builds a whole PCM wave file in memory: a 44-byte header, then the frames with their channels
// interleaved. Each element of data is one channel; a column shorter than frames is filled out
// with zeros, and a negative frame count gives a header alone.
std::vector<uint8_t> CreateWaveArray(const std::vector<std::vector<int16_t>>& data, int32_t frames,
                                     int32_t rate, int32_t bits) {
    const auto channels = static_cast<int32_t>(data.size());
    frames = std::max(frames, 0);
    // Only 8 and 16 bits are written; anything else is written as 16.
    if (bits != 8) bits = 16;
    const int32_t blockAlign = channels * bits / 8;
    const int64_t dataSize = static_cast<int64_t>(frames) * blockAlign;
    std::vector<uint8_t> out(static_cast<size_t>(44 + dataSize));
    // Writes the lowest byte first, as the format wants on any machine: 0x1234 in two bytes is 34
    // 12.
    auto put = [&out](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto tag = [&out](size_t at, const char* t) {
        std::copy(t, t + 4, out.begin() + static_cast<std::ptrdiff_t>(at));
    };
    tag(0, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 + dataSize - 8.
    put(4, static_cast<uint32_t>(dataSize + 36), 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    put(16, 16, 4);
    // Format 1 is plain PCM, which is why the chunk before it is 16 bytes long.
    put(20, 1, 2);
    put(22, static_cast<uint32_t>(channels), 2);
    put(24, static_cast<uint32_t>(rate), 4);
    // Bytes per second: 16000 Hz in two 16-bit channels gives 64000.
    put(28, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    put(32, static_cast<uint32_t>(blockAlign), 2);
    put(34, static_cast<uint32_t>(bits), 2);
    tag(36, "data");
    put(40, static_cast<uint32_t>(dataSize), 4);
    for (int32_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c) {
            const auto& column = data[static_cast<size_t>(c)];
            const int16_t v =
                static_cast<size_t>(f) < column.size() ? column[static_cast<size_t>(f)] : 0;
            // With two 16-bit channels, frame 1 of the second channel lands at 44 + 4 + 2 = 50.
            const size_t at = 44 + static_cast<size_t>(f) * static_cast<size_t>(blockAlign) +
                              static_cast<size_t>(c * bits / 8);
            put(at, static_cast<uint16_t>(v), bits / 8);
        }
    }
    return out;
}

// Failures are not reported: an error from remove is dropped, and a stream that did not open
// ignores the write.
void WriteWaveFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::remove(path, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The budget starts afresh for each set, so samples of an earlier load do not count against this
// one. A type without a case decodes nothing and leaves the tables as they are.
void SampleDecoder::DecodeFor(int32_t soundSystemType) {
    decodedValues_ = 0;
    switch (soundSystemType) {
        case 1: DecodeOKISamples(); return;
        case 2: DecodeNECSamples(); return;
        case 4: DecodeScorp2Table(); return;
        case 8: DecodeEpoch1Table(); return;
        case 32: DecodeEpoch2Table(); return;
        case 16: DecodeScorp4Table(); return;
        default: return;
    }
}

void SampleDecoder::Begin(const std::string& captionSuffix) {
    if (out_.initialiseGrid) out_.initialiseGrid();
    if (out_.setCaption) out_.setCaption(std::string(kSoundToolCaption) + " - " + captionSuffix);
}

std::string SampleDecoder::RomText(int64_t address, int32_t length) const {
    std::string text;
    for (int32_t i = 0; i < length; ++i) text += core::DecAsciiConv(roms_.B(address + i));
    return text;
}

// Charges a sample's values to the running total, or logs it and returns false. Callers then empty
// the row. A refused sample costs nothing, so a smaller one after it can still pass.
bool SampleDecoder::WithinBudget(int32_t row, int64_t values) {
    // Real tables do not overlap, so twice the ROM set's bytes (two values a
    // byte) bounds all their samples together; a little more for tiny sets.
    const int64_t budget = 2 * static_cast<int64_t>(roms_.SoundROMTotalSize) + kMaxSampleValues;
    if (values > kMaxSampleValues || decodedValues_ + values > budget) {
        Log(SoundLine("WARNING", 2,
                      "Sample " + std::to_string(row) + " skipped: " + std::to_string(values) +
                          " values exceed the sample tables"));
        return false;
    }
    decodedValues_ += values;
    return true;
}

// Expects Start, End, Rate, Bytes and Samples to be set already, and works out Seconds itself. The
// column is stored first, since the export is made from a copy of it.
void SampleDecoder::Finish(int32_t row, SampleRow& entry, bool okiOrNec, bool gridRow,
                           std::span<const int16_t> buffer) {
    const auto r = static_cast<size_t>(row);
    std::vector<int16_t>& column = t_.DecodedSamples[r];
    column.assign(
        buffer.begin(),
        buffer.begin() + std::min<size_t>(buffer.size(), static_cast<size_t>(entry.Samples)));
    // OKI and NEC columns carry one value more than decoded: a zero.
    if (okiOrNec) column.push_back(0);
    t_.DecodedLength = entry.Samples;

    const std::filesystem::path wav = exportFolder_ / (std::to_string(row) + ".wav");
    if (!exportFolder_.empty()) {
        std::vector<std::vector<int16_t>> stereo{column, column};
        // The resize drops the extra zero of OKI and NEC columns, so the file holds just the
        // decoded values, the same on both sides.
        stereo[0].resize(static_cast<size_t>(entry.Samples));
        stereo[1].resize(static_cast<size_t>(entry.Samples));
        WriteWaveFile(wav, CreateWaveArray(stereo, entry.Samples, entry.Rate, 16));
    }

    float seconds =
        entry.Rate != 0 ? static_cast<float>(entry.Samples) / static_cast<float>(entry.Rate) : 0.0f;
    // Samples under 800 bytes get a fixed short time in place of the computed one.
    if (entry.Bytes < 800) seconds = okiOrNec ? 0.1f : 0.09f;
    // Going through the cut text makes the stored number agree with what the grid shows.
    if (okiOrNec) seconds = static_cast<float>(core::Val(FirstFive(seconds)));
    entry.Seconds = seconds;

    if (gridRow && out_.addRow) {
        std::error_code error;
        const auto wavSize = std::filesystem::file_size(wav, error);
        const std::string kb = error ? "0" : std::to_string(wavSize / 1024);
        out_.addRow(std::to_string(row) + "\t" + core::DoDecHex24(entry.Start) + "\t" +
                    core::DoDecHex24(entry.End) + "\t" + std::to_string(entry.Samples) + "\t" +
                    std::to_string(entry.Bytes) + "\t" + kb + "KB\t" + std::to_string(entry.Rate) +
                    "\t" + std::to_string(entry.Bank) + "\t" + std::to_string(entry.Index) + "\t" +
                    FirstFive(seconds) + "\t" + (okiOrNec ? YesNoText(entry.Dummy) : "No"));
    }
    // At least 1, so that an empty set does not divide by zero.
    const double total = std::max(roms_.SoundROMTotalSize, 1);
    const int32_t w = out_.mapWidth;
    // In floating point: a 24-bit offset times the map's width overflows 32 bits.
    const int32_t left = Round(entry.Start * static_cast<double>(w) / total);
    // Both edges are rounded before the width is taken, so samples that touch in memory touch on
    // the map. With a width of 1000 and a total of 0x80000, a sample from 0x40000 to 0x60000 has
    // edges 500 and 750: its box starts at 620 and is 250 wide.
    const int32_t right = Round(entry.End * static_cast<double>(w) / total);
    if (out_.placeBox) out_.placeBox(row, 120 + left, right - left);
}

// Works in two passes: the first reads every bank's table into rows, the second follows each row's
// start and decodes its blocks.
void SampleDecoder::DecodeOKISamples() {
    Begin(roms_.SoundROMNames[0]);
    const int64_t total = roms_.SoundROMTotalSize;
    auto rowOf = [](int32_t bank, int32_t s) { return bank * kOKISamplesPerBank + s; };
    const int32_t banks = std::min<int32_t>(roms_.OKIBankCount, kBanks);
    for (int32_t b = 0; b < banks; ++b) {
        const int64_t t = roms_.OKIBankStarts[static_cast<size_t>(b)];
        t_.OKISamplesPerBank[static_cast<size_t>(b)] = kOKISamplesPerBank;
        for (int32_t s = 0; s <= kOKISamplesPerBank; ++s) {
            const int32_t row = rowOf(b, s);
            if (row >= kSampleRows) break;
            const int32_t e0 = roms_.B(t + 4 * s), e1 = roms_.B(t + 4 * s + 1),
                          e2 = roms_.B(t + 4 * s + 2);
            SampleRow& entry = t_.OKISampleTable[static_cast<size_t>(row)];
            // The top two bits of an entry pick the rate and the other 22 bits are the address.
            // Bytes 81 23 45 give select 2, so 8000 Hz with divider 16, at offset 0x012345.
            const int32_t select = e0 >> 6;
            entry.Rate = (16 - 4 * select) * 1000;
            entry.Divider = std::array<int32_t, 4>{8, 10, 16, 8}[static_cast<size_t>(select)];
            // Bank b begins b halves of the total into memory: with a total of 0x80000, bank 1
            // adds 0x40000.
            entry.Start = Round(static_cast<double>(b) * static_cast<double>(total) / 2) +
                          ((e0 & 0x3F) * 65536 + e1 * 256 + e2);
        }
    }
    std::vector<int16_t> buffer;
    t_.SampleTableCount = 0;
    for (int32_t b = 0; b < banks; ++b) {
        for (int32_t s = 0; s <= kOKISamplesPerBank; ++s) {
            const int32_t row = rowOf(b, s);
            if (row >= kSampleRows) {
                Log(SoundLine("WARNING", 2,
                              "Bank " + std::to_string(b) + " holds more samples than the table"));
                break;
            }
            SampleRow& entry = t_.OKISampleTable[static_cast<size_t>(row)];
            adpcm_.OKISignal = adpcm_.OKIIndex = 0;
            buffer.clear();
            int64_t p = entry.Start;
            int32_t bytes = 0;
            bool tooLong = false;
            // A header byte leads each block. 0xFF means 127 data bytes with another block to
            // follow; anything else means its low seven bits plus one, and ends the sample. FF and
            // later 83 give 127 + 4 = 131 bytes, or 262 values.
            for (;;) {
                const int32_t h = roms_.B(p);
                const int32_t count = h == 0xFF ? 127 : (h & 0x7F) + 1;
                ++p;
                for (int32_t i = 0; i < count; ++i, ++p) {
                    // A byte yields two values, so room for both is checked before either is
                    // added.
                    if (buffer.size() + 2 > static_cast<size_t>(kMaxSampleValues)) {
                        tooLong = true;
                        break;
                    }
                    const int32_t data = roms_.B(p);
                    // The signal stays within 2048 either way, so eight times it fits 16 bits.
                    buffer.push_back(static_cast<int16_t>(OKIStep(adpcm_, data >> 4) * 8));
                    buffer.push_back(static_cast<int16_t>(OKIStep(adpcm_, data & 15) * 8));
                    ++bytes;
                }
                // The test on p ends a chain of 0xFF headers that runs off the sound memory.
                if (h != 0xFF || tooLong || p >= kSoundROMSize) break;
            }
            entry.Bank = b;
            entry.Index = s;
            entry.Bytes = bytes;
            entry.Samples = 2 * bytes;
            entry.End = static_cast<int32_t>(std::min<int64_t>(p, kSoundROMSize));
            entry.Dummy = entry.Samples < 20 ? 255 : 0;
            ++t_.SampleTableCount;
            // The one more is the zero that Finish adds to the column.
            if (tooLong || !WithinBudget(row, entry.Samples + 1)) {
                // Called for its log line: the count is over the limit, so it is refused and
                // nothing is charged.
                if (tooLong) WithinBudget(row, kMaxSampleValues + 1);
                entry.Samples = entry.Bytes = 0;
                t_.DecodedSamples[static_cast<size_t>(row)].clear();
                continue;
            }
            // Entry 0 of a bank is decoded and placed on the map but kept out of the grid.
            Finish(row, entry, true, s != 0, buffer);
        }
    }
    if (banks > 0) {
        // Row 0 becomes two values of silence plus the extra zero. This must come after the
        // decode, which writes row 0 as well.
        SampleRow& silence = t_.OKISampleTable[0];
        silence.Samples = 2;
        silence.Bytes = 2;
        silence.Rate = 16000;
        silence.Start = silence.End = t_.OKISampleTable[1].Start;
        t_.DecodedSamples[0].assign(3, 0);
    }
}

// Reads the set in pages of 0x20000 bytes, each with its own header and table of start words. Rows
// are numbered through all pages from 1, and NECSampleLookup leads from a sample number and page
// to its row.
void SampleDecoder::DecodeNECSamples() {
    Begin(roms_.SoundROMNames[0]);
    // Samples no page supplies then lead to row 0, the silent one.
    for (auto& row : t_.NECSampleLookup) row.fill(0);
    const int64_t total = roms_.SoundROMTotalSize;
    auto word = [this](int64_t a) { return roms_.B(a) << 8 | roms_.B(a + 1); };
    int32_t row = 0;
    std::vector<int16_t> buffer;
    // The division drops a part page at the end: a total of 0x50000 gives two pages.
    for (int32_t a = 0; a < total / 0x20000 && int64_t{a} * 0x20000 <= total; ++a) {
        const int64_t base = int64_t{a} * 0x20000;
        // The first byte is the number of the last sample, not the count, so the loop below runs
        // from 0 to n inclusive.
        const int32_t n = roms_.B(base);
        t_.NECPageCount = n;
        const std::string page = std::to_string(a);
        if (a >= kBanks) {
            Log(SoundLine("WARNING", 2, "Page " + page + " beyond the sample tables skipped"));
            continue;
        }
        if (roms_.B(base + 1) != 0x5A || roms_.B(base + 2) != 0xA5 || roms_.B(base + 3) != 0x69 ||
            roms_.B(base + 4) != 0x55) {
            Log(SoundLine("WARNING", 2, "Invalid Header in Page " + page));
            continue;
        }
        Log(SoundLine("SOUND", 2, "Valid Header in Page " + page));
        if (n == 0) {
            Log(SoundLine("WARNING", 2, "0 Samples in Page " + page));
            continue;
        }
        Log(SoundLine("SOUND", 2, std::to_string(n) + " Samples in Page " + page));
        t_.NECPageSamples[static_cast<size_t>(a)] = n;
        for (int32_t l = 0; l <= n; ++l) {
            if (row + 1 >= kNECRows) {
                Log(SoundLine("WARNING", 2, "More samples than the table holds; the rest skipped"));
                return;
            }
            ++row;
            SampleRow& entry = t_.NECSampleTable[static_cast<size_t>(row)];
            // The table holds addresses halved: word 0x0100 in page 1 means 0x20000 + 0x200 =
            // 0x20200.
            entry.Start = static_cast<int32_t>(base + 2 * word(base + 5 + 2 * l));
            // A sample is read up to the start of the next one, and the last one up to the page's
            // final byte.
            const int64_t end = std::min<int64_t>(
                l < n ? base + 2 * word(base + 7 + 2 * l) : base + 0x1FFFF, kSoundROMSize);
            adpcm_.NECSample = adpcm_.NECState = 0;
            buffer.clear();
            int64_t p = int64_t{entry.Start} + 1;
            int32_t repeat = 0;
            int64_t repeatAt = 0;
            bool seen = false;
            int32_t rate = 0;
            int32_t bytes = 0;
            bool tooLong = false;
            // Decodes count nibbles, high half first, and leaves p on the next whole byte. With an
            // odd count the last byte's low half is skipped: three nibbles use up two bytes.
            auto nibbles = [&](int32_t count) {
                for (int32_t k = 0; k < count; ++k) {
                    if (buffer.size() >= static_cast<size_t>(kMaxSampleValues)) {
                        tooLong = true;
                        return;
                    }
                    int32_t nibble = 0;
                    if (k % 2 == 0) {
                        nibble = roms_.B(p) >> 4;
                        ++bytes;
                    } else {
                        nibble = roms_.B(p) & 15;
                        ++p;
                    }
                    buffer.push_back(static_cast<int16_t>(NECStep(adpcm_, nibble)));
                }
                if (count % 2 == 1) ++p;
            };
            while (p < end && !tooLong) {
                // Going back to the same command replays it as many times as the repeat asks.
                if (repeat > 0) {
                    p = repeatAt;
                    --repeat;
                }
                const int32_t c = roms_.B(p++);
                // The top two bits of a command byte choose its kind.
                switch (c >> 6) {
                    case 1:
                        // Low bits of 0x13 give 160000 / 20 = 8000 Hz.
                        rate = Round(160000.0 / ((c & 0x1F) + 1));
                        nibbles(256);
                        break;
                    case 2: {
                        rate = Round(160000.0 / ((c & 0x1F) + 1));
                        // The length byte is one less than the count, so it covers 1 to 256
                        // nibbles.
                        const int32_t count = roms_.B(p++) + 1;
                        nibbles(count);
                        break;
                    }
                    case 3:
                        // 0xC2 sets 3, and the command after it is then played three times in all.
                        repeat = (c & 7) + 1;
                        repeatAt = p;
                        break;
                    default:
                        // A zero ends the sample only after another command; as the first command
                        // it gives silence of no length. The break leaves just the switch, so p is
                        // moved to the end to stop the loop.
                        if (c == 0 && seen) {
                            p = end;
                            break;
                        }
                        adpcm_.NECSample = adpcm_.NECState = 0;
                        // The state was just cleared, so nibble 0 adds nothing and every value is
                        // 0. Command 5 gives 100 of them.
                        for (int32_t k = 0; k < (c & 0x3F) * 20 && !tooLong; ++k) {
                            if (buffer.size() >= static_cast<size_t>(kMaxSampleValues)) {
                                tooLong = true;
                                break;
                            }
                            NECStep(adpcm_, 0);
                            buffer.push_back(static_cast<int16_t>(NECStep(adpcm_, 0)));
                        }
                        break;
                }
                seen = true;
            }
            entry.Bank = a;
            entry.Index = l;
            // Set before the sample can be refused, so a refused one still leads to its own row,
            // which has length 0.
            t_.NECSampleLookup[static_cast<size_t>(l)][static_cast<size_t>(a)] = row;
            t_.SampleTableCount = row;
            // The last sample has no following start to end at, so its end is worked out from the
            // data bytes it decoded.
            if (l == n)
                entry.End = entry.Start + bytes;
            else
                entry.End = static_cast<int32_t>(end);
            if (buffer.empty() || tooLong ||
                !WithinBudget(row, static_cast<int64_t>(buffer.size()) + 1)) {
                if (tooLong) WithinBudget(row, kMaxSampleValues + 1);
                entry.Bytes = entry.Samples = 0;
                t_.DecodedSamples[static_cast<size_t>(row)].clear();
                continue;
            }
            // A row has one rate, so the last data block's rate stands for the whole sample.
            entry.Rate = rate;
            entry.Bytes = bytes;
            entry.Samples = static_cast<int32_t>(buffer.size());
            Finish(row, entry, true, true, buffer);
        }
    }
    if (row >= 1) {
        // Row 0 is silence here too, and the decode leaves it free by starting at row 1.
        SampleRow& silence = t_.NECSampleTable[0];
        silence.Samples = 2;
        silence.Bytes = 2;
        silence.Rate = 8000;
        silence.Start = silence.End = t_.NECSampleTable[1].Start;
        t_.DecodedSamples[0].assign(3, 0);
    }
}

// Shared by the four YMZ readers. Rows start at 1, and an entry that is refused keeps its row with
// length 0, so later samples keep their numbers.
void SampleDecoder::DecodeYMZEntries(const std::vector<YMZEntry>& entries) {
    // Left uninitialised: the decode writes every value it hands on, and
    // clearing up to a million values for each table cost more than the
    // decode.
    std::unique_ptr<int16_t[]> buffer;
    size_t room = 0;
    int32_t row = 0;
    for (const YMZEntry& e : entries) {
        if (row + 1 >= kSampleRows) {
            Log(SoundLine("WARNING", 2, "More samples than the table holds; the rest skipped"));
            break;
        }
        ++row;
        SampleRow& entry = t_.YMZSampleTable[static_cast<size_t>(row)];
        entry = SampleRow{};
        entry.Index = row;
        // The end is exclusive and may equal the size of the sound memory. Equal start and end
        // pass as an empty sample.
        const bool inside = e.start >= 0 && e.end >= e.start && e.end <= kSoundROMSize;
        // Clamped even when the entry is refused, since 64-bit sums from the tables need not fit
        // the row's fields.
        entry.Start = static_cast<int32_t>(std::clamp<int64_t>(e.start, 0, kSoundROMSize));
        entry.End = static_cast<int32_t>(std::clamp<int64_t>(e.end, 0, kSoundROMSize));
        entry.Rate = static_cast<int32_t>(std::clamp<int64_t>(e.rate, 0, 1000000));
        t_.NumSamples = t_.SampleTableCount = row;
        if (!inside) {
            Log(SoundLine(
                "WARNING", 2,
                "Sample " + std::to_string(row) + " lies outside the sound memory; skipped"));
            t_.DecodedSamples[static_cast<size_t>(row)].clear();
            continue;
        }
        entry.Bytes = entry.End - entry.Start;
        entry.Samples = 2 * entry.Bytes;
        if (!WithinBudget(row, entry.Samples)) {
            entry.Samples = entry.Bytes = 0;
            t_.DecodedSamples[static_cast<size_t>(row)].clear();
            continue;
        }
        // The same start values the live decode gives a channel at its start address.
        adpcm_.YMZSignal[0] = 0;
        adpcm_.YMZStep[0] = 127;
        const auto values = static_cast<size_t>(entry.Samples);
        // The buffer only grows, so a table needs few allocations; its old contents are not kept.
        if (values > room) {
            buffer = std::make_unique_for_overwrite<int16_t[]>(values);
            room = values;
        }
        DecodeYMZBytes(adpcm_, roms_.SoundROM.data() + entry.Start,
                       static_cast<size_t>(entry.Bytes), buffer.get());
        // Only the first values entries of the buffer belong to this sample; a longer earlier one
        // may have left more behind them.
        Finish(row, entry, false, true, {buffer.get(), values});
    }
}

void SampleDecoder::DecodeScorp2Table() {
    Begin(roms_.SoundROMNames[0]);
    std::vector<YMZEntry> entries;
    auto b = [this](int64_t a) { return int64_t{roms_.B(a)}; };
    // Entries are 16 bytes long and the table ends where byte 1 is not 0x20. The bytes of start
    // and end alternate: start in 2, 4 and 6, end in 3, 5 and 7. A rate byte of 127 gives 128 *
    // 172.2656, rounded to 22050.
    for (int64_t at = 0; b(at + 1) == 0x20 && entries.size() < kSampleRows; at += 16)
        entries.push_back({b(at + 2) << 16 | b(at + 4) << 8 | b(at + 6),
                           b(at + 3) << 16 | b(at + 5) << 8 | b(at + 7),
                           Round(static_cast<double>(b(at) + 1) * 172.2656)});
    DecodeYMZEntries(entries);
}

namespace {
// Widened before the shifts, so a first byte of 0x80 or more stays positive: the result runs from
// 0 to 0xFFFFFFFF.
int64_t Be32(const SoundROMState& r, int64_t a) {
    return int64_t{r.B(a)} << 24 | int64_t{r.B(a + 1)} << 16 | int64_t{r.B(a + 2)} << 8 |
           r.B(a + 3);
}
}  // namespace

// The first word is one more than the number of entries, and a word of 0 or 1 gives none. Entries
// are 13 bytes long from byte 15 on: start, length and rate in four bytes each, the last byte
// unread. The third entry lies at 15 + 26 = 41.
void SampleDecoder::DecodeEpoch1Table() {
    Begin(RomText(Be32(roms_, 2), 72));
    const int32_t count = std::min((roms_.B(0) << 8 | roms_.B(1)) - 1, kSampleRows);
    std::vector<YMZEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t at = 15 + 13 * int64_t{i};
        const int64_t start = Be32(roms_, at);
        // The sum is made in 64 bits, so a huge length cannot wrap round to a valid end;
        // DecodeYMZEntries then refuses the entry.
        entries.push_back({start, start + Be32(roms_, at + 4), Be32(roms_, at + 8)});
    }
    DecodeYMZEntries(entries);
}

// Uses the same 13-byte entries and count rule as DecodeEpoch1Table, but they begin right after
// the count word, and the caption comes from the ROM name.
void SampleDecoder::DecodeEpoch2Table() {
    Begin(roms_.SoundROMNames[0]);
    const int32_t count = std::min((roms_.B(0) << 8 | roms_.B(1)) - 1, kSampleRows);
    std::vector<YMZEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t at = 2 + 13 * int64_t{i};
        const int64_t start = Be32(roms_, at);
        entries.push_back({start, start + Be32(roms_, at + 4), Be32(roms_, at + 8)});
    }
    DecodeYMZEntries(entries);
}

// The first four bytes point to a header: 32 bytes of text at its start, and from byte 53 entries
// of 18 bytes, with the start in bytes 0 to 2, the end in 12 to 14 and the rate in 16.
void SampleDecoder::DecodeScorp4Table() {
    const int64_t p = Be32(roms_, 0);
    Begin(RomText(p, 32));
    auto b = [this](int64_t a) { return int64_t{roms_.B(a)}; };
    std::vector<YMZEntry> entries;
    for (int64_t at = p + 53; entries.size() < kSampleRows && at < kSoundROMSize; at += 18) {
        const int64_t start = b(at) << 16 | b(at + 1) << 8 | b(at + 2);
        const int64_t end = b(at + 12) << 16 | b(at + 13) << 8 | b(at + 14);
        // Both addresses must be 0xFFFFFF to end the table; one alone is taken as an entry.
        if (start == 0xFFFFFF && end == 0xFFFFFF) break;
        // The rate byte is used without adding one, so 128 gives 22050 Hz here.
        entries.push_back({start, end, Round(static_cast<double>(b(at + 16)) * 172.265625)});
    }
    DecodeYMZEntries(entries);
}

}  // namespace orvex::sound
