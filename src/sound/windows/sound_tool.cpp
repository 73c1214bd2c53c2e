/*
 * Runs the sound tool: loads the sound ROMs, shows them as hex text, and has their samples decoded
 * into a grid and a coloured map. MenuLoadSound_Click drives the whole chain, and SoundSystemType,
 * set on the way, decides which sample table the later steps read. The decoder reports back
 * through callbacks that fill Grid, SampleBoxes, Caption and the status list. A row number means
 * the same sample in the tables and the map boxes, and CurrentRow carries it to PlaySample.
 * Playing only writes channel state; no stream is touched here.
 */
#include "sound/windows/sound_tool.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <system_error>

#include "core/common/helpers.h"
#include "core/common/vb_numbers.h"
#include "platform/message_box.h"

namespace orvex::sound {

namespace {

// Splits a decoder row at its tabs. An empty cell between two tabs is kept, but getline yields
// nothing after a final tab, so a row can have fewer cells than the header has columns.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    return cells;
}

// Red is the low byte: Rgb(0, 54, 0) is 54 * 256 = 13824. Parts are not masked, so each must be 0
// to 255 or it spills into its neighbour; DisplayRomMap clamps its shades for this.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

}  // namespace

// The handlers capture this, so the tool must stay at one address while its controls are in use.
// Ticking the hex box makes the window 3240 twips taller.
SoundTool::SoundTool(SoundSystem& sound, platform::MessageBoxes& boxes)
    : s_(sound), boxes_(boxes) {
    ROMHexChk.SetHandler([this] { Height = ROMHexChk.Value() ? 11580 : 8340; });
    MemFill.SetHandler([this] { MemoryView(); });
    MemSizeText.SetHandler([this] { MemoryView(); });
}

// Each start-up step has its own try block, so a missing folder or a failed audio start does not
// keep the later steps from running.
void SoundTool::Form_Load() {
    // Set before the work, so a step that fails is not retried by the next EnsureLoaded.
    loaded_ = true;
    try {
        std::error_code error;
        std::filesystem::create_directories(s_.Folders.exports, error);
    } catch (const std::exception&) {
    }
    try {
        if (readSetting) {
            s_.Channels.Inline.PlayOnClick =
                static_cast<int32_t>(core::RoundHalfEven(core::Val(readSetting("PlayOnClick"))));
            s_.Channels.Inline.PlayChannelOnClick = static_cast<int16_t>(
                core::RoundHalfEven(core::Val(readSetting("PlayChannelOnClick"))));
        }
    } catch (const std::exception&) {
    }
    InitialiseGrid();
    // The step tables are constant data built into the program.
    s_.Tables.NECPageSamples.fill(0);
    try {
        s_.Output.InitBassSound();
    } catch (const std::exception&) {
    }
}

// Only hides the boxes; their colour, position and width stay until the decoder places them and
// DisplayRomMap shades them again.
void SoundTool::InitialiseGrid() {
    for (SampleBox& box : SampleBoxes) box.visible = false;
    Grid.clear();
    CurrentRow = 0;
}

void SoundTool::MenuLoadSound_Click() {
    EnsureLoaded();
    OutPutList.clear();
    Enabled = true;
    SoundROMState& roms = s_.Roms;
    SoundROMLoader loader(roms, s_.Folders.roms, [this](const std::string& line) { SoundOutMSG(line); });
    // The load runs before its result text is made, so the lines it logs come ahead of the result
    // in the list.
    SoundOutMSG(loader.SoundLoadResultText(loader.LoadSoundROMs()));
    // Nothing was named to load. Type 0 also stops PlaySample from picking a sample or rewinding
    // the channel.
    if (roms.SoundROMCount == kNoSlotNamed) {
        roms.SoundSystemType = 0;
        return;
    }
    // SoundSystemText stores the detected type as well as describing it, so this must come before
    // the tests of SoundSystemType below.
    SoundOutMSG(loader.SoundSystemText(loader.DetectSoundSystem()));
    if (roms.SoundSystemType == kLoadAborted) {
        SoundOutMSG(SoundLine("FAILURE", 2, "ROM Load Aborted"));
        MemoryView();
        return;
    }
    // The order check comes before the hex view and the decode, so both work on the bytes as they
    // stand after any swap.
    if (roms.SoundSystemType == 1)
        loader.CheckROMOrder([this] {
            return boxes_.Show("Some ROMs appear to be loaded backwards. Would you like them "
                               "swapped round now?",
                               platform::MsgBoxButtons::YesNo, "Sound Tool") ==
                   platform::MsgBoxResult::Yes;
        });
    MemoryView();
    DecodeOutput output;
    output.initialiseGrid = [this] { InitialiseGrid(); };
    output.addRow = [this](std::string row) { Grid.push_back(Cells(row)); };
    output.placeBox = [this](int32_t row, int32_t left, int32_t width) {
        // A row beyond the 225 boxes still gets its line in Grid, but no place on the map.
        if (row < 0 || row >= kBoxes) return;
        SampleBox& box = SampleBoxes[static_cast<size_t>(row)];
        box.visible = true;
        box.left = left;
        box.width = width;
    };
    output.setCaption = [this](std::string caption) { Caption = std::move(caption); };
    output.log = [this](const std::string& line) { SoundOutMSG(line); };
    output.mapWidth = kMapWidth;
    SampleDecoder(roms, s_.Tables, s_.Adpcm, s_.Folders.exports, std::move(output))
        .DecodeFor(roms.SoundSystemType);
    // Comes after the decode because the shades are worked out from the sample tables. Row 255
    // lies past the last box, so nothing is highlighted.
    DisplayRomMap(255);
}

// Builds a hex dump from the typed start address and count. With the defaults, 0 and 160, that is
// ten rows of 16 bytes, or fewer if less ROM data is loaded.
void SoundTool::MemoryView() {
    const SoundROMState& roms = s_.Roms;
    const int64_t a = core::HexToDec(MemFill.Value());
    const double countValue = core::Val(MemSizeText.Value());
    // A count is bounded by the sound memory, so a typed number cannot ask
    // for more text than the memory holds.
    const int64_t count = std::isfinite(countValue)
                              ? std::clamp<int64_t>(static_cast<int64_t>(core::RoundHalfEven(countValue)),
                                                    0, kSoundROMSize)
                              : 0;
    std::string text = "          x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF 0123456789ABCDEF";
    std::string chars;
    int64_t pending = 0;
    if (a % 16 != 0) {
        // Start 0x13 gives k = 3: nine spaces stand in for the three bytes left out, at three
        // columns each, so the first byte falls under x3. The mask keeps k in 0 to 15 for a
        // negative address too, where a remainder would be negative.
        const int64_t k = a & 15;
        text += "\n" + core::DoDecHex32(static_cast<int32_t>(a)) + ":" + std::string(static_cast<size_t>(3 * k), ' ');
        pending = k;
    }
    // Stops at the end of the loaded data, not of the sound memory, so an address past it lists no
    // bytes.
    const int64_t end = std::min<int64_t>(a + count, roms.SoundROMTotalSize);
    for (int64_t i = std::max<int64_t>(a, 0); i < end; ++i) {
        const int32_t byte = roms.B(i);
        if (i % 16 == 0) {
            // A row's characters stand to the right of its bytes, so they are held back until the
            // next row begins. The pending spaces move a partial first row's characters under
            // their own columns.
            text += std::string(static_cast<size_t>(pending), ' ') + " " + chars + "\n";
            pending = 0;
            text += core::DoDecHex32(static_cast<int32_t>(i)) + ": " + core::DoDecHex8(byte);
            chars = core::DecAsciiConv(byte);
        } else {
            text += " " + core::DoDecHex8(byte);
            chars += core::DecAsciiConv(byte);
        }
    }
    MemViewer = std::move(text);
}

// Gives each bank its own hue and each sample in it a brighter shade with rising index. Shading
// starts at row 1 and ends at row 223 at the latest.
void SoundTool::DisplayRomMap(int32_t selected) {
    const SampleTables& t = s_.Tables;
    const int32_t type = s_.Roms.SoundSystemType;
    const int32_t last = std::min(t.SampleTableCount, 223);
    for (int32_t i = 1; i <= last; ++i) {
        int32_t bank = 0, index = 0, n = 0;
        if (type == 1) {
            const SampleRow& row = t.OKISampleTable[static_cast<size_t>(i)];
            bank = row.Bank;
            index = row.Index;
            n = bank >= 0 && bank < kBanks ? t.OKISamplesPerBank[static_cast<size_t>(bank)] : 0;
        } else if (type == 2) {
            // The NEC table is bounded by kNECRows, so the loop stops before reading past it.
            if (i >= kNECRows) break;
            const SampleRow& row = t.NECSampleTable[static_cast<size_t>(i)];
            bank = row.Bank;
            index = row.Index;
            n = bank >= 0 && bank < kBanks ? t.NECPageSamples[static_cast<size_t>(bank)] : 0;
        } else {
            const SampleRow& row = t.YMZSampleTable[static_cast<size_t>(i)];
            bank = row.Bank;
            index = row.Index;
            n = t.NumSamples;
        }
        // A bank without a count keeps the darkest shade.
        const int32_t s = n > 0 ? (200 / n) * index + 54 : 54;
        const int32_t u = n > 0 ? (127 / n) * index + 54 : 54;
        const int32_t cs = std::clamp(s, 0, 255), ct = std::clamp(u, 0, 255);
        SampleBox& box = SampleBoxes[static_cast<size_t>(i)];
        switch (bank) {
            case 0: box.colour = Rgb(cs, 0, 0); break;
            case 1: box.colour = Rgb(0, cs, 0); break;
            case 2: box.colour = Rgb(0, 0, cs); break;
            case 3: box.colour = Rgb(cs, cs, 0); break;
            case 4: box.colour = Rgb(0, cs, cs); break;
            case 5: box.colour = Rgb(cs, 0, cs); break;
            case 6: box.colour = Rgb(cs, ct, 0); break;
            case 7: box.colour = Rgb(0, cs, ct); break;
            // Banks above 7 have no hue, and their boxes keep the colour they had.
            default: break;
        }
    }
    // Done last, or the shading loop would paint over the white.
    if (selected >= 0 && selected < kBoxes && selected != 255)
        SampleBoxes[static_cast<size_t>(selected)].colour = Rgb(255, 255, 255);
}

void SoundTool::PlaySample(int32_t channel) {
    if (channel < 0 || channel >= kSampleChannels) return;
    InlineSound& in = s_.Channels.Inline;
    const auto c = static_cast<size_t>(channel);
    // With no sound system the channel keeps its sample and position, and only the restart below
    // applies.
    if (s_.Roms.SoundSystemType != 0) {
        s_.Channels.CurrentSample[c] = CurrentRow;
        in.PositionL[c] = in.PositionR[c] = 0;
    }
    in.SpareA[c] = 0;
    in.EndOfSample[c] = 0;
    in.Playing[c] = 1;
    // Delay counters start afresh with the sample, the stereo one from its setting and the echo
    // ones from 0.
    in.StereoCurrentDelay[c] = in.StereoDelay[c];
    in.EchoDelayL[c] = in.EchoDelayR[c] = 0;
}

void SoundTool::SampleInfo_Click(int32_t row) {
    // Must be set before PlaySample, which copies CurrentRow into the channel's current sample.
    CurrentRow = row;
    DisplayRomMap(row);
    PlaySample(0);
}

}  // namespace orvex::sound
