/*
 * Runs an emulated machine with no window for a set number of frames and reports its final state
 * as JSON, files and an exit status. RunHeadless reads the arguments and takes one of three paths:
 * a layout package, an MPU4 from ROM files, or another board from ROM files. Each path builds an
 * Emulator, gives it a fake clock and a FrameLimit as its frame sink, loads and starts the board,
 * then runs slices until the sink stops it. Services go in before loading and come out, through
 * SoundLeave, before the recorded sound is destroyed.
 */
#include "headless/headless_runner.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "boards/mpu4/mpu4_config.h"
#include "boards/mpu4/windows/mpu4_config_items.h"
#include "core/common/paths.h"
#include "core/shell/versions.h"
#include "emulator/board_kit.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "headless/headless_audio.h"
#include "headless/headless_screenshot.h"
#include "input/coin_signals.h"
#include "layoutfiles/layout_load_save.h"
#include "layoutfiles/package.h"
#include "machine/option_text.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/message_box.h"
#include "render/model/lamp_record.h"
#include "savestate/saved_states.h"

namespace orvex::tools {

namespace {

// Takes decimal, or hexadecimal after 0x: "31" and "0x1F" both give 31. A minus sign is accepted,
// but a plus sign or a space is not. Empty text, a bare "0x" and a number beyond 64 bits give
// nothing.
std::optional<int64_t> ParseInt(std::string_view text) {
    int64_t value = 0;
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it can't use without calling that an error, so the
    // end pointer has to be compared as well. Without it "12a" would pass as 12.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "N=V" into its two numbers.
std::optional<std::pair<int64_t, int64_t>> ParsePair(std::string_view text) {
    // The split is at the first '=', and both sides must be whole numbers: "5=0x1" gives 5 and 1,
    // while "5=1=2" fails because "1=2" is left as the second number.
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto a = ParseInt(text.substr(0, eq));
    const auto b = ParseInt(text.substr(eq + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// The panel's coin kinds: a coin lamp's coin type, which each board maps to
// its own coin inputs.
constexpr const std::array<std::string_view, 9>& kCoinKinds = render::LampCoinTypeNames;

// Compares without regard to case, byte by byte. The lengths are compared first because std::equal
// reads as many characters of b as a has. The casts keep tolower defined for bytes of 0x80 and
// above where char is signed.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A list item given by its index or its text.
template <size_t N>
std::optional<int32_t> ListIndex(const std::array<std::string_view, N>& items,
                                 std::string_view text) {
    // Text that is a number counts as an index and nothing else: with nine items "8" is the last
    // one, and "9" fails without being looked up as a name. A name such as "70%" is not a whole
    // number, so it goes on to the search by text.
    if (const auto n = ParseInt(text)) {
        if (*n >= 0 && *n < static_cast<int64_t>(N)) return static_cast<int32_t>(*n);
        return std::nullopt;
    }
    for (size_t i = 0; i < N; ++i)
        if (SameText(items[i], text)) return static_cast<int32_t>(i);
    return std::nullopt;
}

// Numbers each item as ListIndex accepts it, for the help text: two items None and 70% give 0
// "None", 1 "70%".
template <size_t N>
std::string ListText(const std::array<std::string_view, N>& items) {
    std::string text;
    for (size_t i = 0; i < N; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(i) + " \"" + std::string(items[i]) + "\"";
    }
    return text;
}

// The key plugs of the configuration window, in the switches they set.
struct KeyChoice {
    std::string_view option;
    std::string_view what;
    // Both ends belong to the plug. ApplySwitchesAndKeys uses the range to find the --switch
    // requests a plug may have overruled.
    int32_t firstSwitch;
    int32_t lastSwitch;
};
// The position in this table is the key number used by MachineRequests::keys, KeyIndex and
// KeyCombo. Reordering or adding a row means changing the two switch statements with it, or a
// plug's text would be looked up in another plug's list.
constexpr std::array<KeyChoice, 3> kKeyChoices = {{
    {"--stake", "stake key", 5, 7},
    {"--jackpot", "jackpot key", 8, 11},
    {"--percent", "percent key", 12, 15},
}};

// Looks the text up in the list that belongs to row `key` of kKeyChoices. The default branch
// stands for row 2, the percent key.
std::optional<int32_t> KeyIndex(size_t key, std::string_view text) {
    switch (key) {
        case 0: return ListIndex(mpu4::kStakeKeyItems, text);
        case 1: return ListIndex(mpu4::kJackpotKeyItems, text);
        default: return ListIndex(mpu4::kPercentKeyItems, text);
    }
}

// Returns the model's own control, not a copy, so setting it has its effect on the machine. The
// cases follow the same row order as KeyIndex.
core::Control<int32_t>& KeyCombo(mpu4::MPU4ConfigModel& config, size_t key) {
    switch (key) {
        case 0: return config.StakeKeyCombo;
        case 1: return config.JPKeyCombo;
        default: return config.PercentKeyCombo;
    }
}

std::string JsonString(std::string_view text) {
    std::string s = "\"";
    for (const char c : text) {
        // The unsigned copy matters for the control character test: where char is signed, a byte
        // of 0x80 or more would be negative and so count as below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20) {
            // The escape takes six characters and the terminating null, so eight bytes are enough.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            s += buf;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

// Writes what `value` returns for each item without quoting it, so the callback must return a
// number or text that is already valid JSON. An empty range gives [].
template <class Range, class Value>
void JsonArray(std::ostream& out, const Range& range, Value value) {
    out << '[';
    bool first = true;
    for (const auto& item : range) {
        if (!first) out << ',';
        first = false;
        out << value(item);
    }
    out << ']';
}

// Why a run ended before its last frame, for the JSON and the exit status.
struct Halt {
    std::string reason;  // the log line that stopped the board, if any
    std::string box;     // the text of a box shown on the way, if any
};

// How far the log and the shown boxes had got when a run started.
struct RunMarks {
    // Both counts are taken just before the first slice. HaltOf looks past them, so that messages
    // from loading or from the coin are not given as the reason for a stop.
    size_t lines = 0;
    size_t boxes = 0;
};

// Why a run that ended after `frames` of the `wanted` frames stopped early,
// told on `err` as well; nothing when it ran them all.
std::optional<Halt> HaltOf(emulator::Emulator& emu, const platform::RecordingMessageBoxes& boxes,
                           RunMarks before, int64_t frames, int64_t wanted, std::ostream& err) {
    // The frame count alone decides whether the run was cut short. A run of 0 frames is therefore
    // complete at once, although its board is stopped before any slice of the loop.
    if (frames >= wanted) return std::nullopt;
    Halt halt;
    // The line that stopped the board is the last before the board's own
    // "STOPPED" lines.
    const std::vector<std::string>& lines = emu.Log.OutPutList();
    // The list starts afresh when it grows too long.
    const size_t first = lines.size() >= before.lines ? before.lines : 0;
    // Stands when the run added no log line other than the board's own "STOPPED" lines.
    halt.reason = "the board stopped";
    for (size_t i = lines.size(); i > first; --i) {
        if (!lines[i - 1].starts_with(core::LogLevel::Stopped)) {
            halt.reason = lines[i - 1];
            break;
        }
    }
    // A box shown before the run is not the run's, so the count must have grown. Of several new
    // boxes the last one is taken.
    if (boxes.shown.size() > before.boxes) halt.box = boxes.shown.back().text;
    err << "orvex-headless: the machine stopped after " << frames << " of " << wanted
        << " frames: " << halt.reason << (halt.box.empty() ? "" : " (box: " + halt.box + ")")
        << "\n";
    return halt;
}

// The "halted" value: null, or why the run stopped.
void PrintHalt(std::ostream& out, const std::optional<Halt>& halt) {
    if (!halt) {
        out << "null";
        return;
    }
    out << "{\"reason\":" << JsonString(halt->reason) << ",\"box\":" << JsonString(halt->box)
        << "}";
}

// The start of a run's JSON: the board, how far it ran and why it stopped.
void PrintRunHead(std::ostream& out, const emulator::Emulator& emu, int64_t frames, int64_t cycles,
                  const std::optional<Halt>& halt) {
    // Opens the JSON object and leaves it open. The parts printed after this start with their own
    // comma, and the caller writes the closing brace, so this must come first.
    out << "{\"tech\":" << static_cast<int32_t>(emu.CurrentTech) << ",\"frames\":" << frames
        << ",\"cycles\":" << cycles << ",\"halted\":";
    PrintHalt(out, halt);
}

// Every lamp's level and every 7-segment digit's lit segments.
void PrintLampsAndDigits(std::ostream& out, const emulator::Emulator& emu) {
    out << ",\"lamps\":";
    // LampLevel is printed as stored, with no scaling, in the order of the layout's lamp records.
    JsonArray(out, emu.Layout.Lamps, [](const render::LampRecord& l) { return l.LampLevel; });
    out << ",\"segs7\":";
    JsonArray(out, emu.Layout.Segs7, [](const render::Segs7Record& d) {
        // Each digit becomes an inner array built as text, because JsonArray writes the callback's
        // result as it is. Any nonzero segment counts as lit.
        std::string s = "[";
        for (size_t i = 0; i < d.Segs7SegLit.size(); ++i) {
            if (i != 0) s += ',';
            s += d.Segs7SegLit[i] != 0 ? '1' : '0';
        }
        return s + "]";
    });
}

// A reel's opto as the board's multiplexed opto reads it: lit inside the
// window from ReelOptoS up to ReelOptoE, the other way round when inverted.
int32_t OptoLit(const chips::ReelDriveState& reel) {
    // The start of the window belongs to it and the end does not. With a window from 4 to 8,
    // position 7 is lit and position 8 is dark; a nonzero ReelOptoInv swaps the two. A window
    // whose start is not below its end holds no position, so it reads 0, or 1 when inverted.
    const bool inside =
        reel.ReelOptoS <= reel.ReelPositionWrapped && reel.ReelPositionWrapped < reel.ReelOptoE;
    return inside != (reel.ReelOptoInv != 0) ? 1 : 0;
}

// Prints the MPU4's full state, chip by chip. It reads the MPU4 kit's board directly, so it suits
// only a run of that board; the others go through PrintBoardJson. Fields kept per profile are read
// for the current profile.
void PrintJson(std::ostream& out, emulator::Emulator& emu, int64_t frames, int64_t cycles,
               const std::optional<Halt>& halt) {
    mpu4::MPU4Board& board = MPU4KitOf(emu).Board();
    const int32_t profile = emu.CurrentProfile;
    const cpu6809::M6809Registers& r = board.CPU().regs;
    PrintRunHead(out, emu, frames, cycles, halt);
    out << ",\"cpu\":{";
    // Holding each register as int32_t makes it print as a number whatever its own width, where a
    // byte would be written as a character. The condition codes appear twice: composed into CC,
    // and as separate flags.
    const std::pair<const char*, int32_t> regs[] = {{"A", r.A},
                                                    {"B", r.B},
                                                    {"DP", r.dp},
                                                    {"X", r.X},
                                                    {"Y", r.Y},
                                                    {"U", r.U},
                                                    {"S", r.S},
                                                    {"PC", r.pc},
                                                    {"CC", r.ComposeCC()},
                                                    {"E", r.E},
                                                    {"F", r.F},
                                                    {"H", r.H},
                                                    {"I", r.I},
                                                    {"N", r.N},
                                                    {"Z", r.Z},
                                                    {"V", r.V},
                                                    {"C", r.C},
                                                    {"TotalCycles", r.TotalCycles},
                                                    {"InstrCycles", r.InstrCycles}};
    bool first = true;
    for (const auto& [name, value] : regs) {
        out << (first ? "" : ",") << '"' << name << "\":" << value;
        first = false;
    }
    out << "}";
    PrintLampsAndDigits(out, emu);
    // The report covers the layout's first alphanumeric display and no other.
    const render::AlphaRecord& alpha = emu.Layout.Alphas[0];
    // Joins the characters in the order the record stores them, which is by position. The "text"
    // field beside it comes from the board's AlphaText instead, so the two can run in opposite
    // directions.
    std::string positions;
    for (const int32_t code : alpha.AlphaChars) positions += mpu4::MPU4Board::AlphaCharText(code);
    out << ",\"alpha\":{\"text\":" << JsonString(board.AlphaText())
        << ",\"positions\":" << JsonString(positions) << ",\"brightness\":" << alpha.AlphaBrightness
        << "}";
    out << ",\"reels\":";
    JsonArray(out, emu.Layout.Reels,
              [](const render::ReelRecord& reel) { return reel.ReelPosition; });
    out << ",\"reel_optos\":";
    // The optos come from the board's own reel drive states, while the positions above come from
    // the panel's reel records.
    JsonArray(out, board.ReelStates(), OptoLit);
    out << ",\"meters\":[";
    for (int32_t m = 0; m < machine::kMeterCount; ++m)
        out << (m ? "," : "") << emu.Meters.At(m, profile).MeterValue;
    out << "],\"coins_paid\":[";
    for (int32_t c = 0; c < machine::kSolenoidCount; ++c)
        out << (c ? "," : "") << emu.Solenoids.At(c, profile).CoinsPaid;
    const chips::MPU4HopperLines& hopper = board.Hopper().Lines;
    out << "],\"hoppers\":{\"coins\":[" << hopper.HopperCoins1 << "," << hopper.HopperCoins2
        << "],\"motors\":[" << hopper.HopperMotor1 << "," << hopper.HopperMotor2 << "],\"optos\":["
        << hopper.HopperOpto1 << "," << hopper.HopperOpto2 << "]}";
    out << ",\"switches\":[";
    for (int32_t sw = 0; sw < machine::kSwitchCount; ++sw)
        out << (sw ? "," : "") << emu.Switches.At(sw, profile).State;
    out << "],\"pias\":";
    JsonArray(out, board.PIA().PIAs, [](const chips::PIAState& p) {
        // CA2 and CB2 report the output side of those two lines, taken from CA2Out and CB2Out.
        const std::pair<const char*, int32_t> cells[] = {
            {"CRA", p.CRA},   {"CRB", p.CRB},  {"DDRA", p.DDRA},  {"DDRB", p.DDRB},
            {"IRA", p.IRA},   {"IRB", p.IRB},  {"ORA", p.ORA},    {"ORB", p.ORB},
            {"CA1", p.CA1},   {"CB1", p.CB1},  {"CA2", p.CA2Out}, {"CB2", p.CB2Out},
            {"IRQA", p.IRQA}, {"IRQB", p.IRQB}};
        std::string s = "{";
        for (const auto& [name, value] : cells) {
            // The text starts as a single brace, so a length above 1 means a cell has already been
            // written and a comma is due.
            if (s.size() > 1) s += ',';
            s += std::string("\"") + name + "\":" + std::to_string(value);
        }
        return s + "}";
    });
    out << ",\"ptms\":";
    JsonArray(out, board.PTM().PTMs, [](const chips::PTMState& t) {
        // Each three-timer group becomes one array in index order, so the same position in CR,
        // Latch, Counter and Output belongs to the same timer.
        const auto triple = [](const chips::PTMTriple& v) {
            return "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," +
                   std::to_string(v[2]) + "]";
        };
        return "{\"CR\":" + triple(t.CR) + ",\"Latch\":" + triple(t.Latch) +
               ",\"Counter\":" + triple(t.Counter) + ",\"Output\":" + triple(t.Output) +
               ",\"Status\":" + std::to_string(t.Status) + "}";
    });
    out << ",\"ram\":\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Dumps 0x800 bytes, which makes 4,096 hexadecimal digits with no separators. The high half of
    // a byte comes first: 0x3F is written as 3F, so the byte at address a starts at digit 2a.
    for (size_t a = 0; a < 0x800; ++a) {
        const uint8_t b = emu.Memory().RAMSpace[a];
        out << kHex[b >> 4] << kHex[b & 15];
    }
    out << "\",\"log\":";
    JsonArray(out, emu.Log.OutPutList(), [](const std::string& line) { return JsonString(line); });
    out << "}\n";
}

// The Scorpion 2's dot-matrix board: fitted or not, its 21 rows of 65 dots
// as strings of 0 and 1, its Status latch, ring positions and processor.
void PrintDotMatrixJson(std::ostream& out, const dotmatrix::DotMatrixBoard& dmd) {
    const dotmatrix::DotMatrixState& s = dmd.State();
    // Writes one more field into the object already open, so it starts with a comma and closes
    // only its own brace.
    out << ",\"dotmatrix\":{\"enabled\":" << (dmd.Enabled() ? "true" : "false")
        << ",\"running\":" << (dmd.CpuRunning() ? "true" : "false") << ",\"status\":" << s.Status
        << ",\"read_pos\":" << s.ReadPos << ",\"write_pos\":" << s.WritePos << ",\"cpu\":{";
    const cpu6809::M6809Registers& r = dmd.CPU().regs;
    out << "\"pc\":" << r.pc << ",\"s\":" << r.S << ",\"total_cycles\":" << r.TotalCycles
        << "},\"dots\":[";
    for (int32_t row = 0; row < dotmatrix::kRows; ++row) {
        std::string line;
        // The dots lie row after row in one array: with 65 columns, row 2 column 3 is element 2 *
        // 65 + 3 = 133. A nonzero dot is written as 1 whatever its value.
        for (int32_t c = 0; c < dotmatrix::kColumns; ++c)
            line += s.Dots.DotMatrixDots[size_t(row * dotmatrix::kColumns + c)] != 0 ? '1' : '0';
        out << (row ? "," : "") << JsonString(line);
    }
    out << "],\"ram\":\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Only the first 512 bytes of this board's RAM are printed, and the RAM must hold at least
    // that many for first() to be valid.
    for (const uint8_t b : dmd.RAM().first(0x200)) out << kHex[b >> 4] << kHex[b & 15];
    out << "\"}";
}

// A reel's opto from the reel's position on the panel and its opto window,
// for the boards that drive the panel's reels.
int32_t LayoutOptoLit(const render::ReelRecord& reel) {
    // The same half-open window and inversion as OptoLit, applied to the position shown on the
    // panel because these boards' own reel states are not read here.
    const bool inside = reel.ReelOptoS <= reel.ReelPosition && reel.ReelPosition < reel.ReelOptoE;
    return inside != (reel.ReelOptoInv != 0) ? 1 : 0;
}

// The display's characters by position 0-15 from its text in reading order,
// which starts at position 15 unless the layout reverses the display; one
// character (one UTF-8 sequence) a position.
std::string PositionsOf(std::string_view text, bool reversed) {
    // The pieces are views into `text` and are joined into a new string before returning, so the
    // result doesn't depend on the caller's text staying alive.
    std::vector<std::string_view> characters;
    for (size_t i = 0; i < text.size();) {
        // A byte of the form 10xxxxxx continues the character before it, so the loop takes such
        // bytes along: the two bytes of a pound sign stay together when the order is reversed.
        // Starting at 1 guarantees progress even when a piece begins with a continuation byte.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        characters.push_back(text.substr(i, n));
        i += n;
    }
    // Reading order starts at the highest position, so the usual display has to be turned round:
    // text "AB" gives positions "BA". A layout that reverses the display already reads from
    // position 0.
    if (!reversed) std::reverse(characters.begin(), characters.end());
    std::string positions;
    for (const std::string_view c : characters) positions += c;
    return positions;
}

// Any board through its interface: the records every machine shares, the
// processor's registers, the board's counters, its display text and RAM.
void PrintBoardJson(std::ostream& out, emulator::Emulator& emu, const boards::Board& board,
                    int64_t frames, int64_t cycles, const std::optional<Halt>& halt) {
    const int32_t profile = emu.CurrentProfile;
    PrintRunHead(out, emu, frames, cycles, halt);
    out << ",\"cpu\":{";
    bool first = true;
    // The names come from the board, so the set of registers differs from one platform to the
    // next.
    for (const boards::NamedValue& reg : board.Registers()) {
        out << (first ? "" : ",") << JsonString(std::string(reg.Name)) << ':' << reg.Value;
        first = false;
    }
    out << "}";
    // Counters become fields of the outer object, next to "cpu", and so their names must not clash
    // with the fixed field names.
    for (const boards::NamedValue& counter : board.Counters())
        out << ',' << JsonString(std::string(counter.Name)) << ':' << counter.Value;
    PrintLampsAndDigits(out, emu);
    const render::AlphaRecord& alpha = emu.Layout.Alphas[0];
    // A board that returns no display text gets no "alpha" field at all, rather than one with
    // empty text.
    const std::string text = board.DisplayText();
    if (!text.empty()) {
        // A board with its own display controller lays its positions out.
        emulator::BoardKit* kit = emu.KitFor(emu.CurrentTech);
        // With a character display in the kit, the positions are read from the display's own
        // state. Otherwise they are worked out from the text in reading order, which is why
        // PositionsOf needs the layout's AlphaReverse.
        const bool controller = kit != nullptr && kit->CharacterDisplay() != nullptr;
        const std::string positions =
            controller ? scorpion::ScorpAlphaLine(Scorp2KitOf(emu).Alpha().State, true)
                       : PositionsOf(text, alpha.AlphaReverse != 0);
        out << ",\"alpha\":{\"text\":" << JsonString(text)
            << ",\"positions\":" << JsonString(positions)
            << ",\"brightness\":" << alpha.AlphaBrightness << "}";
    }
    out << ",\"reels\":";
    JsonArray(out, emu.Layout.Reels,
              [](const render::ReelRecord& reel) { return reel.ReelPosition; });
    out << ",\"reel_optos\":";
    JsonArray(out, emu.Layout.Reels, LayoutOptoLit);
    out << ",\"meters\":[";
    for (int32_t m = 0; m < machine::kMeterCount; ++m)
        out << (m ? "," : "") << emu.Meters.At(m, profile).MeterValue;
    out << "],\"coins_paid\":[";
    for (int32_t c = 0; c < machine::kSolenoidCount; ++c)
        out << (c ? "," : "") << emu.Solenoids.At(c, profile).CoinsPaid;
    out << "],\"switches\":[";
    for (int32_t sw = 0; sw < machine::kSwitchCount; ++sw)
        out << (sw ? "," : "") << emu.Switches.At(sw, profile).State;
    out << "]";
    // The choice goes by the platform's panel displays, not by whether a dot-matrix board is
    // fitted; that is told by "enabled" inside the field.
    if (emulator::PanelDisplaysOf(emu.CurrentTech).DotMatrix)
        PrintDotMatrixJson(out, emu.DotMatrix());
    out << ",\"ram\":\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const uint8_t b : board.WorkRAM()) out << kHex[b >> 4] << kHex[b & 15];
    out << "\",\"log\":";
    JsonArray(out, emu.Log.OutPutList(), [](const std::string& line) { return JsonString(line); });
    out << "}\n";
}

// The window shows one frame per present at 60 Hz: each frame the run's
// wall clock moves on by that much, so the boards' 20 ms speed windows
// close as they do in the window, and the results never depend on the host.
constexpr platform::Clock::Duration kFramePeriod =
    std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(1.0 / 60));

// Counts the emulated frames and stops the board at the last one; the stop
// pass's own refresh is not a frame of the run, whoever stopped the board.
class FrameLimit final : public boards::FrameSink {
  public:
    // Keeps a reference to the clock, so the clock must outlive the sink. The run paths declare
    // the clock first for that reason.
    FrameLimit(int64_t limit, platform::FakeClock& clock) : limit_(limit), clock_(clock) {}
    void Render() override {
        // Drops refreshes after the last frame and those of a board that has already stopped. With
        // a limit of 3, the third call counts and stops the board, and a fourth returns here with
        // the count and the clock unchanged.
        if (frames_ >= limit_ || (board_ && !board_->Running())) return;
        // Time moves before the frame is counted and only for frames that count, so the run's
        // clock stands at the number of frames times kFramePeriod.
        clock_.Advance(kFramePeriod);
        if (++frames_ >= limit_ && board_) board_->Stop();
    }
    // The board is not owned. Both run loops set it before their first slice, because without it
    // the sink can count frames but has nothing to stop.
    void SetBoard(boards::Board* board) { board_ = board; }
    int64_t Frames() const { return frames_; }

  private:
    int64_t limit_;
    platform::FakeClock& clock_;
    int64_t frames_ = 0;
    boards::Board* board_ = nullptr;
};

// The cycles from one reading of a processor's running total to the next. A
// total below the last one wrapped when the last was within a slice of the
// wrap; otherwise a reset (a watchdog's) brought it back to 0, and only the
// cycles since the reset are known.
int64_t CyclesBetween(int64_t last, int64_t now, int64_t wrap) {
    // The total never seems to go back in normal running, so a smaller value means a wrap or a
    // reset. If last was 10 below the wrap and now is 5, the answer is 15 cycles. If last was far
    // below the wrap, the answer is 5, counted from the reset. Equal readings give 0.
    if (now >= last) return now - last;
    // Sets how near the wrap the last reading must be to count as wrapped: eight times the longest
    // frame. A reset within that distance of the wrap can't be told from a wrap.
    constexpr int64_t kLongestSlice = 8 * static_cast<int64_t>(machine::kLongestFrame);
    return last <= wrap && wrap - last <= kLongestSlice ? now + wrap - last : now;
}

// A folder of its own for one run, removed with it.
class TemporaryFolder {
  public:
    // The folder exists once the constructor returns. mkdtemp replaces the six X characters in
    // place, so it needs a writable string, and path_ takes the name only after that.
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvex-headless-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    // Uses the form of remove_all that reports through an error code, so a file that can't be
    // removed doesn't throw out of the destructor. Whatever the run left in the folder goes with
    // it.
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder when it went out of scope, while the first object was still
    // using it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A layout load without windows: only the textures matter, and only when a
// screenshot is asked for.
class HeadlessLoadHooks final : public layoutfiles::LayoutLoadHooks {
  public:
    // Both callbacks may be empty, and then their step does nothing. RunLayout passes lambdas that
    // refer to its local variables, so the hooks must not outlive that call.
    HeadlessLoadHooks(std::function<void()> loadTextures, std::function<void()> loadSoundROMs)
        : loadTextures_(std::move(loadTextures)), loadSoundROMs_(std::move(loadSoundROMs)) {}
    void LoadTexturesFromFiles() override {
        if (loadTextures_) loadTextures_();
    }
    // The hooks with empty bodies stand for window, menu and statistics work that a run without a
    // window has no use for.
    void SetMainCaption(std::string_view) override {}
    void CreateMaps() override {}
    void LoadSoundROMs() override {
        if (loadSoundROMs_) loadSoundROMs_();
    }
    void LoadDotMatrixROMs() override {}
    void EnableLayoutMenus() override {}
    void UncheckDoorSwitchMenu() override {}
    void UncheckRefillSwitchMenu() override {}
    void SetStatisticsBoxes(int32_t, int32_t, int32_t) override {}
    void StartMachineStatistics(layoutfiles::DateTime) override {}
    void DisableRenderTimer() override {}
    // A fixed time keeps the run's results independent of the host.
    layoutfiles::DateTime Now() override { return 0.0; }

  private:
    std::function<void()> loadTextures_;
    std::function<void()> loadSoundROMs_;
};

// Prints the status log first and then the error list, each in its own order. It clears neither,
// so a second call would print the same lines again.
void PrintLogs(std::ostream& err, const emulator::Emulator& emu) {
    for (const std::string& line : emu.Log.OutPutList()) err << line << "\n";
    for (const std::string& line : emu.Errors.Lines()) err << line << "\n";
}

// Runs the started board until the frame limit stops it; the cycles run. The
// recorded sound, if any, keeps pace with the cycles of each slice.
int64_t RunFrames(mpu4::MPU4Board& board, FrameLimit& sink, int64_t frames, HeadlessAudio* audio) {
    // The sink must know the board before the first slice, since it is the sink that ends the loop
    // below at the frame limit.
    sink.SetBoard(&board);
    int64_t cycles = 0;
    int32_t lastTotal = board.CPU().regs.TotalCycles;
    // With a limit of 0 the sink returns before it gets to its own Stop, so the board is stopped
    // here; otherwise the loop would have no frame limit to end it.
    if (frames == 0) board.Stop();
    while (board.Running()) {
        board.RunSlice();
        const int32_t total = board.CPU().regs.TotalCycles;
        // The register total wraps, so the cycles are added up from differences into a 64-bit sum.
        // Reading after each slice keeps a wrap close enough to the last reading for CyclesBetween
        // to recognise it.
        const int64_t delta = CyclesBetween(lastTotal, total, cpu6809::kTotalCyclesWrap);
        cycles += delta;
        if (audio) audio->Advance(delta);
        lastTotal = total;
    }
    // One more slice after the board has stopped lets the stop pass run. The sink ignores its
    // refresh, and its cycles are neither counted nor passed to the sound.
    board.RunSlice();
    return cycles;
}

// The boards' sound lives on the run's recorded sound side, which goes
// before the Emulator does: the boards leave it first.
struct SoundLeave {
    // Locals are destroyed in reverse order, so this object must be declared after both the
    // Emulator and the sound: its destructor then runs while both still exist. Installing an empty
    // set also takes the clock and the frame sink away.
    emulator::Emulator& emu;
    ~SoundLeave() { emu.InstallBoardServices({}); }
};

// What the command line asks of the machine once it is loaded.
struct MachineRequests {
    // Kept in the order given and applied in that order, so a switch named twice ends with its
    // last value.
    std::vector<std::pair<int64_t, int64_t>> switches;
    // Has one place for each row of kKeyChoices. An empty one means the plug was not asked for and
    // its switches are left alone, which differs from choosing item 0.
    std::array<std::optional<int32_t>, kKeyChoices.size()> keys{};
    std::optional<int32_t> coin;
    int64_t frames = 0;
    bool json = false;
    std::optional<std::filesystem::path> audio;
    std::optional<std::filesystem::path> state;
};

// The saved state after the run, the stream State > Save writes, with the
// recorded sound's chips where the run recorded sound.
bool WriteState(emulator::Emulator& emu, HeadlessAudio* audio, const std::filesystem::path& file,
                std::ostream& err) {
    // A null sound pointer stands for a run that records no sound. The state is built after the
    // stop pass, so it holds the stopped machine.
    savestate::SavedStates states(emu, audio ? &audio->Sound() : nullptr, {});
    const std::vector<uint8_t> bytes = states.BuildStream();
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // Closing before the test matters, because bytes still in the buffer reach the file only now
    // and a full disk may show up no earlier. A file that could not be opened fails the same test,
    // since writing to it keeps the stream's error set.
    stream.close();
    if (!stream) {
        err << "orvex-headless: cannot write " << file.string() << "\n";
        return false;
    }
    return true;
}

// What a run leaves in files: the recorded sound and the saved state.
bool WriteRunFiles(emulator::Emulator& emu, HeadlessAudio* audio, const MachineRequests& run,
                   std::ostream& err) {
    // Finishes the recording first, and a failure there leaves the saved state unwritten. Finish
    // is called only where sound was recorded.
    if (audio && run.audio && !audio->Finish()) {
        err << "orvex-headless: cannot write " << run.audio->string() << "\n";
        return false;
    }
    // No --state request counts as success, because then there is nothing to write.
    return !run.state || WriteState(emu, audio, *run.state, err);
}

// The value of the last --option NAME=V that names `name`.
std::optional<int64_t> OptionValue(const std::vector<std::string>& options, std::string_view name) {
    // A later option replaces an earlier one: AutoSpeed=1 followed by AutoSpeed=0 gives 0. If the
    // last one has no readable number the result is empty, even when an earlier one was good.
    // Names are matched without regard to case.
    std::optional<int64_t> value;
    for (const std::string& option : options) {
        const size_t eq = option.find('=');
        if (eq != std::string::npos && SameText(std::string_view(option).substr(0, eq), name))
            value = ParseInt(std::string_view(option).substr(eq + 1));
    }
    return value;
}

// Sets the switches and then the key plugs, which set switches of their own:
// a --switch a key plug changes is reported, and the plug's value stands.
void ApplySwitchesAndKeys(emulator::Emulator& emu, const MachineRequests& run, std::ostream& err) {
    // The switch numbers were checked against kSwitchCount while the arguments were read, so they
    // can be used as they are. A state other than 0 is stored as 1.
    const int32_t profile = emu.CurrentProfile;
    for (const auto& [sw, state] : run.switches)
        emu.Switches.At(static_cast<int32_t>(sw), profile).State = state != 0 ? 1 : 0;
    for (size_t k = 0; k < kKeyChoices.size(); ++k) {
        // Plugs that were not asked for are skipped, so their switches keep what --switch or the
        // configuration gave them.
        if (!run.keys[k]) continue;
        core::Control<int32_t>& combo = KeyCombo(MPU4KitOf(emu).Config(), k);
        // The plug is set even when the list already shows it.
        combo.Set(mpu4::kNoSelection);
        // This is the change that sets the plug's switches. Going through kNoSelection first makes
        // it a change even when the wanted item was already selected.
        combo.Set(*run.keys[k]);
        const KeyChoice& key = kKeyChoices[k];
        for (const auto& [sw, state] : run.switches) {
            // For --stake, whose switches are 5 to 7, a request for switch 6 is compared and one
            // for switch 9 is passed over.
            if (sw < key.firstSwitch || sw > key.lastSwitch) continue;
            // Reads the switch back after the plug has acted, so the note appears only where the
            // result differs from the request. Asking for --switch 6=1 with a plug that also sets
            // 6 to 1 says nothing.
            const int32_t now = emu.Switches.At(static_cast<int32_t>(sw), profile).State;
            if (now != (state != 0 ? 1 : 0)) {
                err << "orvex-headless: note: " << key.option << " sets switch " << sw << " to "
                    << now << ", over --switch " << sw << "=" << state << " (the " << key.what
                    << " sets switches " << key.firstSwitch << "-" << key.lastSwitch << ")\n";
            }
        }
    }
}

// A coin of the panel's kind `coin`, signalled to the running board as the
// panel signals it (the coin delay included); false when the board has no
// input for that kind.
bool DropCoin(emulator::Emulator& emu, int32_t coin) {
    // A platform without a registry entry gets default wiring. The signal is then worked out from
    // the wiring and the coin kind, so this function holds no rules of its own about which board
    // takes which coin.
    const emulator::BoardEntry* entry = emulator::FindBoardEntry(emu.CurrentTech);
    const input::CoinWiring wiring = entry != nullptr ? entry->Facts->Coins : input::CoinWiring{};
    const input::CoinSignal signal =
        input::CoinSignalFor(wiring, coin, MPU4KitOf(emu).Options.MarsType);
    // Returning before anything is signalled leaves the machine as it was, so the caller can still
    // refuse the request.
    if (signal.Kind == input::CoinSignalKind::None) return false;
    emu.DropCoin(signal);
    return true;
}

// Inserts the coin, runs the frames and prints the result. Exit status 3
// when the board stopped before its last frame.
int RunMachine(emulator::Emulator& emu, platform::RecordingMessageBoxes& boxes, FrameLimit& sink,
               const MachineRequests& run, std::ostream& out, std::ostream& err,
               const std::function<bool()>& afterRun = {}, HeadlessAudio* audio = nullptr) {
    // The board must already be started. The order from here is coin, frames, files, halt reason,
    // afterRun and JSON, and a failure to write a file ends the call with status 1 before any JSON
    // is printed.
    mpu4::MPU4Board& board = MPU4KitOf(emu).Board();
    if (run.coin) {
        DropCoin(emu, *run.coin);
        if (audio) audio->PlayCoin();
    }
    // Both marks are taken after the coin and before the first slice, so lines the coin adds to
    // the log are not taken for the reason of a stop.
    const size_t boxesBefore = boxes.shown.size();
    const size_t linesBefore = emu.Log.OutPutList().size();
    const int64_t cycles = RunFrames(board, sink, run.frames, audio);
    // The files are written even when the board stopped early. If writing fails, status 1 is
    // returned in place of the 3 for an early stop.
    if (!WriteRunFiles(emu, audio, run, err)) return 1;

    const std::optional<Halt> halt =
        HaltOf(emu, boxes, {linesBefore, boxesBefore}, sink.Frames(), run.frames, err);
    // An empty afterRun is skipped. One that fails gives status 1 with no JSON, though HaltOf has
    // by then told of an early stop on err.
    if (afterRun && !afterRun()) return 1;
    if (run.json) PrintJson(out, emu, sink.Frames(), cycles, halt);
    return halt ? 3 : 0;
}

// Declared ahead because RunLayout calls it and stands before its definition.
int RunBoardMachine(emulator::Emulator& emu, boards::Board& board,
                    platform::RecordingMessageBoxes& boxes, FrameLimit& sink,
                    const MachineRequests& run, std::ostream& out, std::ostream& err,
                    HeadlessAudio* audio);

struct LayoutRun {
    std::filesystem::path package;
    // When empty, the program folder is found from the environment. Both the components and the
    // ROM files are looked up under it.
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> screenshot;
};

// Loads a layout package as the loader does, into a working folder of the
// run's own, runs it and writes the screenshot after the last frame.
int RunLayout(const LayoutRun& layout, const MachineRequests& run, std::ostream& out,
              std::ostream& err) {
    // With an error code, a path that can't be examined is reported as a missing package and
    // doesn't throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(layout.package, ec)) {
        err << "orvex-headless: no layout package " << layout.package.string() << "\n";
        return 1;
    }
    const core::Paths home = layout.home
                                 ? core::Paths(*layout.home)
                                 : core::Paths::FromEnvironment(platform::SystemEnvironment());

    // The order of these locals is also their lifetime. They go in reverse: the services leave the
    // boards, the sound ends, the temporary folder it works in is removed, then sink and clock go,
    // and last the Emulator and the boxes it was built with.
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    FrameLimit sink(run.frames, clock);
    const TemporaryFolder temporary;
    std::unique_ptr<HeadlessAudio> audio;
    if (run.audio)
        audio =
            std::make_unique<HeadlessAudio>(home.Components(), home.LibrariesROMs(),
                                            temporary.Path() / "audio", *run.audio, emu->Errors);
    // Installed before the layout is loaded, so that the boards have the fake clock and the frame
    // sink by the time they run. Null sound and samples mean a run that records nothing.
    emu->InstallBoardServices({.clock = &clock,
                               .sound = audio ? &audio->Sound() : nullptr,
                               .samples = audio ? &audio->Samples() : nullptr,
                               .frames = &sink});
    const SoundLeave leave{*emu};

    // The panel is made before loading because the texture hook uses it during the load. It stays
    // null without --screenshot, and the later steps test it for that.
    std::unique_ptr<ScreenshotPanel> panel;
    if (layout.screenshot) {
        try {
            panel = MakeScreenshotPanel(*emu, boxes);
        } catch (const std::exception& e) {
            err << "orvex-headless: cannot render the panel: " << e.what() << "\n";
            return 1;
        }
    }

    // Builds the program's folder structure inside the temporary folder, with one instance
    // numbered 1. The package is unpacked into that instance's current folder, and LoadLayout is
    // given the same number, so the two must agree.
    const core::Paths instance(temporary.Path());
    instance.CreateFolders(1);
    const std::filesystem::path current = *instance.Current(1);

    layoutfiles::LayoutFileData data;
    layoutfiles::LayoutPackage package(emu->Errors);
    // A result of 0 is the failure. The reasons are in the emulator's logs, so those are printed
    // before giving up.
    if (package.ExtractPackageToCurrent(layout.package, current) == 0) {
        err << "orvex-headless: cannot read layout package " << layout.package.string() << "\n";
        PrintLogs(err, *emu);
        return 1;
    }
    emu->LayoutFileName = layout.package.stem().string();

    // Starts as true so that a run without a screenshot, where the hook returns before loading
    // anything, passes withPictures.
    bool picturesLoaded = true;
    HeadlessLoadHooks hooks(
        [&] {
            if (!panel) return;
            // Gathers the number of symbols for each reel from the layout data. This is read when
            // the loader calls the hook, not when the hook is made, because `data` is still being
            // filled by the load.
            std::array<int32_t, render::kReelCount> symbols{};
            for (size_t r = 0; r < symbols.size(); ++r)
                symbols[r] = data.BandGeometry[r].NumSymbols;
            picturesLoaded =
                panel->LoadTextures(layout.package, current, home.Components(), symbols);
        },
        [&] {
            if (audio) audio->LoadSoundROMs(data.Sound.SndRom);
        });
    emulator::EmulatorBoards boards(*emu);
    // The loader is given references to these locals, so they must stay in place until the load is
    // over.
    layoutfiles::LayoutLoadSave loader({*emu, data, package, instance, hooks, boards});
    loader.RomFolder = home.LibrariesROMs();
    loader.TracksEdits = false;  // the run ends without saving the layout
    loader.LoadLayout("1");
    // The recording needs the board's clock rate, and it is asked for only after the load, when
    // CurrentTech names the layout's platform.
    if (audio) {
        if (const emulator::BoardKit* kit = emu->KitFor(emu->CurrentTech))
            audio->SetCyclesPerSecond(kit->Facts().CyclesPerSecond);
    }
    // What the load refused is said even when the machine runs without it.
    for (const std::string& line : emu->Errors.Lines()) err << line << "\n";
    // A screenshot without the layout's pictures is no picture of it: the
    // run goes on, and fails at its end.
    const auto withPictures = [&](int status) {
        // Turns only a success into a failure: a run that stopped early keeps its 3, since the
        // first problem says more than the missing pictures.
        if (picturesLoaded || status != 0) return status;
        err << "orvex-headless: the pictures of " << layout.package.string()
            << " did not all load\n";
        return 1;
    };

    // A machine runs over whatever image it has when its program does not
    // load; a run of that would report a program that never ran.
    if (const emulator::BoardKit* kit = emu->KitFor(emu->CurrentTech);
        kit != nullptr && !kit->LastLoadBuilt()) {
        // The log is printed with the message because it holds what the board said while loading.
        // Nothing has run at this point, so no JSON and no screenshot are made.
        err << "orvex-headless: the layout's program ROMs did not load\n";
        for (const std::string& line : emu->Log.OutPutList()) err << line << "\n";
        return 1;
    }

    // The MPU4 runs on the path that reports its chips one by one; every
    // other board through its interface.
    boards::Board* running = emu->BoardFor(emu->CurrentTech);
    // The cast gives null both for another type of board and when there is no board at all, so the
    // branch below still has to test `running` itself.
    auto* mpu4Board = dynamic_cast<mpu4::MPU4Board*>(running);
    if (mpu4Board == nullptr && running && running->Running()) {
        // Switches are set after the load, so they win over what the layout brought.
        for (const auto& [sw, state] : run.switches)
            emu->Switches.At(static_cast<int32_t>(sw), emu->CurrentProfile).State = state != 0;
        const int status = RunBoardMachine(*emu, *running, boxes, sink, run, out, err, audio.get());
        // An exception from drawing or writing the picture is not caught here. It goes up to
        // RunHeadless, which prints its text and returns 1; by then the JSON has already been
        // printed.
        if (panel) panel->Write(*layout.screenshot);
        return withPictures(status);
    }
    // Reached by a missing board, by another board that isn't running and by an MPU4 that isn't
    // running, since the branch above took the others.
    if (mpu4Board == nullptr || !mpu4Board->Running()) {
        err << "orvex-headless: the layout's machine did not start\n";
        for (const std::string& line : emu->Log.OutPutList()) err << line << "\n";
        return 1;
    }
    ApplySwitchesAndKeys(*emu, run, err);
    // The screenshot is handed over as the afterRun step, so it is drawn after the last slice and
    // before the JSON. Its own try block turns an exception into false, which RunMachine answers
    // with status 1.
    return withPictures(RunMachine(
        *emu, boxes, sink, run, out, err,
        [&] {
            if (!panel) return true;
            try {
                panel->Write(*layout.screenshot);
                return true;
            } catch (const std::exception& e) {
                err << "orvex-headless: cannot write " << layout.screenshot->string() << ": "
                    << e.what() << "\n";
                return false;
            }
        },
        audio.get()));
}

// Runs a started board other than the MPU4 for the frames asked and prints
// its state.
int RunBoardMachine(emulator::Emulator& emu, boards::Board& board,
                    platform::RecordingMessageBoxes& boxes, FrameLimit& sink,
                    const MachineRequests& run, std::ostream& out, std::ostream& err,
                    HeadlessAudio* audio) {
    // A coin the board has no input for ends the run here with status 2, before any frame. Without
    // a coin request, DropCoin is not called.
    if (run.coin && !DropCoin(emu, *run.coin)) {
        err << "orvex-headless: tech " << static_cast<int32_t>(emu.CurrentTech)
            << " has no coin input for coin kind " << *run.coin << " (see orvex-headless --help)\n";
        return 2;
    }
    if (run.coin && audio) audio->PlayCoin();
    // The loop that follows does what RunFrames does for the MPU4, but reads the cycles through
    // the board's interface.
    sink.SetBoard(&board);
    const size_t linesBefore = emu.Log.OutPutList().size();
    const size_t boxesBefore = boxes.shown.size();
    int64_t cycles = 0;
    // Read before the first slice so that cycles spent earlier, while loading or starting, stay
    // out of the run's count.
    int64_t lastTotal = board.Cycles().Total;
    // As in RunFrames, the sink never stops a board whose limit is 0.
    if (run.frames == 0) board.Stop();
    while (board.Running()) {
        board.RunSlice();
        const boards::CycleCount now = board.Cycles();
        // The board supplies its own wrap together with the total, since the platforms need not
        // share one processor or one counter.
        const int64_t delta = CyclesBetween(lastTotal, now.Total, now.Wrap);
        cycles += delta;
        if (audio) audio->Advance(delta);
        lastTotal = now.Total;
    }
    board.RunSlice();
    if (!WriteRunFiles(emu, audio, run, err)) return 1;
    const std::optional<Halt> halt =
        HaltOf(emu, boxes, {linesBefore, boxesBefore}, sink.Frames(), run.frames, err);
    // The number of frames comes from the sink, not from the request, so an early stop shows the
    // frames that were really run.
    if (run.json) PrintBoardJson(out, emu, board, sink.Frames(), cycles, halt);
    return halt ? 3 : 0;
}

// The meter outputs (kind 1-6) and payout outputs (coin 1-8) of profile 0
// that --meter and --payout assign; an empty text when every pair is valid.
std::string AssignOutputs(emulator::Emulator& emu,
                          const std::vector<std::pair<int64_t, int64_t>>& meters,
                          const std::vector<std::pair<int64_t, int64_t>>& payouts) {
    // Stops at the first bad pair and returns its text, such as "bad meter 3=7". Pairs before it
    // have already been applied, so a caller must not go on to run the machine after an error.
    for (const auto& [meter, kind] : meters) {
        // Find gives null for an output that doesn't exist, so the output number needs no range
        // check of its own. The records belong to profile 0 whatever the current profile is.
        machine::MeterRecord* rec = emu.Meters.Find(static_cast<int32_t>(meter), 0);
        if (!rec || kind < 1 || kind > 6)
            return "bad meter " + std::to_string(meter) + "=" + std::to_string(kind);
        rec->MeterEnable = 255;
        rec->MeterSelect = static_cast<int32_t>(kind);
    }
    // Works as the loop above, but the coin may be 1 to 8 where a meter kind may be 1 to 6.
    for (const auto& [output, coin] : payouts) {
        machine::CoinRecord* rec = emu.Solenoids.Find(static_cast<int32_t>(output), 0);
        if (!rec || coin < 1 || coin > 8)
            return "bad payout " + std::to_string(output) + "=" + std::to_string(coin);
        rec->CoinEnabled = 255;
        rec->CoinSelect = static_cast<int32_t>(coin);
    }
    return {};
}

// A board other than the MPU4 from its ROM files: options, switches, meter
// and payout outputs, then the frames.
int RunBoard(core::TechType tech, const std::filesystem::path& folder,
             const std::array<std::string, 4>& names,
             const std::optional<std::filesystem::path>& dmdRom,
             const std::vector<std::string>& options,
             const std::vector<std::pair<int64_t, int64_t>>& meters,
             const std::vector<std::pair<int64_t, int64_t>>& payouts, const MachineRequests& run,
             std::ostream& out, std::ostream& err) {
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    FrameLimit sink(run.frames, clock);
    const TemporaryFolder temporary;
    std::unique_ptr<HeadlessAudio> audio;
    // The extra sounds come from the program's components folder, while the board's sound ROMs are
    // looked for beside the program ROMs. The environment is consulted only when sound is
    // recorded.
    if (run.audio) {
        const core::Paths program = core::Paths::FromEnvironment(platform::SystemEnvironment());
        audio = std::make_unique<HeadlessAudio>(program.Components(), folder, temporary.Path(),
                                                *run.audio, emu->Errors);
    }
    emu->InstallBoardServices({.clock = &clock,
                               .sound = audio ? &audio->Sound() : nullptr,
                               .samples = audio ? &audio->Samples() : nullptr,
                               .frames = &sink});
    const SoundLeave leave{*emu};
    // Set before the options and switches are applied, because later steps such as DropCoin look
    // the board up through CurrentTech.
    emu->CurrentTech = tech;
    emulator::EmulatorBoards boards(*emu);
    // `tech` comes from a registry entry that RunHeadless found, so a setup for it is expected and
    // the result is used without a test.
    emulator::BoardSetup& setup = *boards.Find(tech);
    // Options are applied one at a time in the order given, and the first bad one ends the run
    // with status 2 before any ROM is read.
    for (const std::string& option : options) {
        switch (setup.SetOption(option)) {
            case machine::OptionTextError::None: break;
            // A record without an AutoSpeed entry reports an unknown name, and that is accepted
            // here when the value is a number. The setting itself is made after the reset below.
            case machine::OptionTextError::Name:
                // The automatic-speed switch is every board's, whether or
                // not its option record keeps a copy.
                if (OptionValue({option}, "AutoSpeed")) break;
                err << "orvex-headless: unknown option name in " << option << "\n";
                return 2;
            default: err << "orvex-headless: bad --option " << option << "\n"; return 2;
        }
    }
    for (const auto& [sw, state] : run.switches)
        emu->Switches.At(static_cast<int32_t>(sw), emu->CurrentProfile).State = state != 0 ? 1 : 0;
    if (const std::string bad = AssignOutputs(*emu, meters, payouts); !bad.empty()) {
        err << "orvex-headless: " << bad << " (see orvex-headless --help)\n";
        return 2;
    }
    // From here the order counts: options and switches are in place before the configuration
    // window is reloaded, the ROMs are loaded after that, and the reset comes last before the
    // start.
    setup.ReloadConfigWindow();
    setup.TickAutoSpeed();
    // A bare file name has an empty parent path, so "." is used to mean the current folder.
    setup.LoadROMs({folder.empty() ? std::filesystem::path(".") : folder, names});
    // The second processor's ROM goes in before the reset, so that the reset finds both programs
    // in place.
    if (dmdRom) {
        const std::filesystem::path dmdFolder = dmdRom->parent_path();
        if (!emu->DotMatrix().LoadDotMatrixROM(dmdFolder.empty() ? "." : dmdFolder,
                                               {dmdRom->filename().string()})) {
            PrintLogs(err, *emu);
            return 1;
        }
    }
    setup.Reset();
    // The reset turns automatic speed on, as in the window; the command line
    // turns it off after it, in the option record too.
    if (OptionValue(options, "AutoSpeed") == 0) {
        // The running value and the board's option record are both set, so that neither still says
        // 1. Doing this before the reset would have no lasting effect.
        emu->Run.AutoSpeed = 0;
        setup.SetOption("AutoSpeed=0");
    }
    // Fetched after the reset and used for the rest of the run; the kit is asked again below
    // whether its program was really loaded.
    boards::Board& board = *emu->BoardFor(tech);
    // The board would run over a cleared image: a program that never
    // loaded is reported, not run.
    if (!emu->KitFor(tech)->LastLoadBuilt() || !board.Start()) {
        PrintLogs(err, *emu);
        return 1;
    }
    const int status = RunBoardMachine(*emu, board, boxes, sink, run, out, err, audio.get());
    // Names the option that loads a program as it is, and is empty for boards without one. The
    // note is printed only when the board stopped early and that option wasn't given; given as 0
    // still counts as given, since the test is for a value and not for its size.
    const std::string_view plain = emu->KitFor(tech)->Facts().PlainProgramOption;
    if (status == 3 && !plain.empty() && !OptionValue(options, plain))
        err << "orvex-headless: note: a " << core::PlatformName(static_cast<int32_t>(tech))
            << " program that is not scrambled (our test programs and demos) runs only with "
               "--option "
            << plain << "=1, which their layouts set\n";
    return status;
}

// The platform list, the MPU4's option names and the item lists are taken from the tables used
// when the arguments are read, so they follow changes there. The remaining text is fixed and has
// to be changed by hand with the code.
void PrintUsage(std::ostream& out) {
    out << "usage: orvex-headless --tech N --rom FILE [--rom FILE ...] [--option NAME=VALUE ...]\n"
           "                      [--meter N=KIND ...] [--payout N=COIN ...] [MACHINE OPTIONS]\n"
           "                      --frames N [--json]\n"
           "       orvex-headless --layout PACKAGE.oxd [--home DIR] [MACHINE OPTIONS]\n"
           "                      [--screenshot FILE.png] --frames N [--json]\n"
           "       orvex-headless --help | --version\n"
           "\n"
           "Runs a machine without a window, for N emulated frames, and prints its state as\n"
           "one JSON object (--json). Each frame moves the run's wall clock on by 1/60 s, as\n"
           "the window's presents do at 60 Hz: the boards' speed rules (automatic speed, or\n"
           "FPSDefault with it off) act as in the window, and a run gives the same result on\n"
           "any host.\n"
           "\n"
           "  --tech N           the platform:";
    // Runs over the registry, so a platform that gains an entry appears in the help without a
    // change here.
    for (const emulator::BoardEntry& e : emulator::BoardEntries()) {
        const auto number = static_cast<int32_t>(e.Tech);
        out << (number == 0 ? " " : ", ") << number << " " << core::PlatformName(number);
    }
    out << "\n"
           "  --rom FILE         a program ROM, up to four, all in one folder, in bank order\n"
           "  --dmd-rom FILE     with --tech 3: the dot-matrix board's ROM; the JSON then\n"
           "                     shows its 21 rows of 65 dots\n"
           "  --option NAME=V    sets an option of the board's option record before the\n"
           "                     start, as a layout's keys do; an array option takes\n"
           "                     NAME[i]=V. The MPU4's names:\n"
        << machine::OptionNamesText<mpu4::MPU4Options>(21)
        << "                     the other boards take the names of their own records.\n"
           "                     Every board's reset turns automatic speed on, as in the\n"
           "                     window; AutoSpeed=0 (taken by every board) turns it off\n"
           "                     after the reset: a frame is then the board's clock over\n"
           "                     FPSDefault (0 counts as 60; the Castle keeps 60) once\n"
           "                     the first speed window has closed.\n"
           "                     MDM=1 (Scorpion 2 and 1) loads the program as it is,\n"
           "                     without the board's descrambling: a Scorpion program\n"
           "                     that is not scrambled, our test programs and demos among\n"
           "                     them, stops at once without it. A layout sets its own\n"
           "                     options (the Scorpion demos set MDM).\n"
           "  --meter N=KIND     counts the pulses of meter output N (0-15) as KIND 1-6:\n"
           "                     Cash In, Cash Out, Token In, Token Out, Refill, VTP\n"
           "  --payout N=COIN    pays the coins of payout output N (0-15) as COIN 1-8: 2p,\n"
           "                     10p, 20p, 50p, 1 pound, 10p token, 20p token, 20p token 2\n"
           "  --layout FILE.oxd  loads a layout package with its own options, as the window\n"
           "                     loads it; its ROMs come from Libraries/ROMs of the program\n"
           "                     folder (--home DIR, else as Orvex finds it)\n"
           "  --screenshot FILE  draws the panel after the last frame into FILE (PNG)\n"
           "  --frames N         the emulated frames to run\n"
           "  --audio FILE.wav   records what the machine plays as a 16-bit stereo WAV file,\n"
           "                     one second per million processor cycles: the extra\n"
           "                     sounds (coin, meter clicks, payouts) and the board's own\n"
           "                     sound chips and sound ROMs' samples\n"
           "  --state FILE       writes the machine's saved state after the last frame: the\n"
           "                     stream State > Save writes, for every board\n"
           "  --json             prints the result\n"
           "  -h, --help         print this help and exit\n"
           "  --version          print the version and exit\n"
           "\n"
           "Machine options, applied once the machine is loaded, in this order:\n"
           "  --switch N=S       sets switch N (0-63) of the current profile to S (0 or 1)\n"
           "  --stake KEY        the MPU4's stake key plug (switches 5-7), by index or name:\n"
           "                     "
        << ListText(mpu4::kStakeKeyItems)
        << "\n"
           "  --jackpot KEY      the MPU4's jackpot key plug (switches 8-11):\n"
           "                     "
        << ListText(mpu4::kJackpotKeyItems)
        << "\n"
           "  --percent KEY      the MPU4's percent key plug (switches 12-15): 0 \"None\",\n"
           "                     1 \"70%\" up to 15 \"98%\" in steps of 2%\n"
           "                     A key plug sets its switches over any --switch; each switch\n"
           "                     so changed is noted on standard error.\n"
           "  --coin KIND        inserts one coin after the reset, by number or name, as a\n"
           "                     coin lamp of that coin type on the panel does:\n"
           "                     "
        << ListText(kCoinKinds)
        << "\n"
           "                     The MPU4 takes all nine; the other boards take kinds 0-5\n"
           "                     on their coin lines (the System 85 0-3), held for the\n"
           "                     configuration window's Coin Delay (loaded with the\n"
           "                     machine, as a layout load loads it), else for the\n"
           "                     board's own coin pulse; the Castle takes none\n"
           "\n"
           "The JSON fields (every board prints every field it has):\n"
           "  tech, frames, cycles  the platform, the frames run (fewer when the machine\n"
           "                     stopped) and the processor cycles they took; a reset (a\n"
           "                     watchdog's) counts from its return to 0\n"
           "  halted             null, or {reason, box} when the machine stopped before the\n"
           "                     last frame: the log line that stopped it (\"the board\n"
           "                     stopped\" without one) and the text of a box it showed\n"
           "  cpu                the processor's registers and flags by their debug names\n"
           "  irq_entries, ...   boards other than the MPU4: the board's own counters\n"
           "                     (MPU3, Castle: irq_entries; System 83: nmi_entries and\n"
           "                     irq_entries; Scorpions: irq_entries, firq_entries and\n"
           "                     watchdog_resets; M1: nmi_entries, irq_entries,\n"
           "                     firq_entries and watchdog_resets; System 85:\n"
           "                     nmi_entries, irq_entries and firq_entries)\n"
           "  lamps              256 lamp levels, -63 (dark) to 63 (fully lit); the System\n"
           "                     83 refreshes lamps 0-127 only, 128-255 keep 0\n"
           "  segs7              40 seven-segment digits, each 8 cells: segments a-g, then\n"
           "                     the point; 1 lit, 0 dark\n"
           "  alpha              every board (the Castle's program never writes its\n"
           "                     display, so it keeps the layout's characters):\n"
           "                     text: the 16 characters left to right as the display\n"
           "                     shows them (character 0 is rightmost unless the layout\n"
           "                     sets AlphaReverse), each in the board's own character\n"
           "                     table; the Scorpions show a character's point or comma\n"
           "                     as a '.' or ',' after it; positions: the same by position\n"
           "                     0-15; brightness: 0-31\n"
           "  reels              6 reel positions, in steps\n"
           "  reel_optos         6 reel optos, 1 lit: on the MPU4 as the board's opto reads\n"
           "                     them, on the other boards from the reel's position in its\n"
           "                     opto window\n"
           "  meters             16 meter counts; coins_paid: 16 coin outputs' counts\n"
           "  hoppers            MPU4: coins paid by hoppers 1 and 2; motors and optos\n"
           "  switches           64 switch states of the current profile\n"
           "  pias               MPU4: 7 PIAs: control, direction, input and output\n"
           "                     registers, the control lines and the interrupt flags\n"
           "  ptms               MPU4: 2 PTMs: control registers, latches, counters and\n"
           "                     outputs of the three timers, and the status register\n"
           "  dotmatrix          Scorpion 2: the dot-matrix board (see --dmd-rom)\n"
           "  ram                the board's work RAM as hexadecimal (the MPU4's 2,048\n"
           "                     bytes)\n"
           "  log                the status log\n"
           "\n"
           "Exit status: 0 the run ended on its last frame, 1 the machine could not be\n"
           "loaded or a file not written, 2 bad arguments, 3 the machine stopped early (the\n"
           "JSON is still printed).\n";
}

}  // namespace

// Results, help and version go to `out`, and problems and notes to `err`, so the JSON can be read
// without filtering. The return value is the process's exit status.
int RunHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Returns 2 as well as printing, so that a check can report and leave in a single return
    // statement.
    const auto usage = [&](const std::string& problem) {
        err << "orvex-headless: " << problem << " (see orvex-headless --help)\n";
        return 2;
    };
    std::optional<int64_t> tech;
    std::optional<int64_t> frames;
    std::vector<std::filesystem::path> roms;
    std::vector<std::string> options;
    std::vector<std::pair<int64_t, int64_t>> meters;
    std::vector<std::pair<int64_t, int64_t>> payouts;
    std::optional<std::filesystem::path> layout;
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> dmdRom;
    MachineRequests run;
    // Arguments are taken from left to right. Options for a single value keep the last one given,
    // while --rom, --option, --switch, --meter and --payout collect all of theirs.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Acts as soon as it is reached, so arguments after it are not looked at, but a mistake
        // before it is reported first.
        if (a == "--help" || a == "-h") {
            PrintUsage(out);
            return 0;
        }
        if (a == "--version") {
            out << "orvex-headless " << shell::VersionText(shell::EmulatorVersion) << "\n";
            return 0;
        }
        if (a == "--json") {
            run.json = true;
            continue;
        }
        const auto key = std::find_if(kKeyChoices.begin(), kKeyChoices.end(),
                                      [&](const KeyChoice& k) { return k.option == a; });
        // The name is searched for with a space after it, so a shortened name is not found: "--ro
        // " doesn't occur in the list, while "--rom " does.
        const bool known =
            key != kKeyChoices.end() ||
            std::string_view(
                "--tech --frames --coin --rom --layout --home "
                "--screenshot --option --switch --meter --payout --audio --dmd-rom --state ")
                    .find(a + " ") != std::string_view::npos;
        // The test for the leading dashes is needed because the search accepts the tail of a name:
        // "rom" followed by a space also occurs inside "--rom ".
        if (!known || !a.starts_with("--")) return usage("unknown argument " + a);
        if (i + 1 >= args.size()) return usage(a + " needs a value");
        // The next argument is taken as the value whatever it looks like, and the index moves past
        // it so that it isn't read again as an option.
        const std::string& v = args[++i];
        if (key != kKeyChoices.end()) {
            // The distance from the start of the table is the row number KeyIndex expects, and
            // also the place in run.keys.
            const auto k = static_cast<size_t>(key - kKeyChoices.begin());
            run.keys[k] = KeyIndex(k, v);
            if (!run.keys[k]) return usage("unknown " + std::string(key->what) + " " + v);
        } else if (a == "--tech") {
            tech = ParseInt(v);
            if (!tech) return usage("bad platform number " + v);
        } else if (a == "--frames") {
            // 0 is a valid count: the machine is loaded, started and stopped, and its state is
            // printed.
            frames = ParseInt(v);
            if (!frames || *frames < 0) return usage("bad frame count " + v);
        } else if (a == "--coin") {
            run.coin = ListIndex(kCoinKinds, v);
            if (!run.coin) return usage("unknown coin kind " + v);
        } else if (a == "--rom") {
            // The order on the command line is kept, and it becomes the order of the names given
            // to the board.
            roms.emplace_back(v);
        } else if (a == "--layout") {
            layout = v;
        } else if (a == "--home") {
            home = v;
        } else if (a == "--screenshot") {
            screenshot = v;
        } else if (a == "--dmd-rom") {
            dmdRom = v;
        } else if (a == "--audio") {
            run.audio = v;
        } else if (a == "--state") {
            run.state = v;
        } else if (a == "--option") {
            options.push_back(v);
        } else {  // --switch, --meter, --payout
            // What is left at this point are the three options that take two numbers.
            const auto pair = ParsePair(v);
            if (!pair) return usage("bad " + a + " " + v + ", wanted N=V");
            if (a == "--switch") {
                // Switches are checked here because they are later used directly as indexes. Meter
                // and payout numbers are checked in AssignOutputs, which can ask the machine's
                // records.
                if (pair->first < 0 || pair->first >= machine::kSwitchCount)
                    return usage("no switch " + std::to_string(pair->first));
                run.switches.push_back(*pair);
            } else if (a == "--meter") {
                meters.push_back(*pair);
            } else {
                payouts.push_back(*pair);
            }
        }
    }
    if (!frames) return usage("--frames N is missing");
    run.frames = *frames;
    // Asked before anything is loaded, so a build that can't draw fails at once and not after a
    // long run.
    if (screenshot && !ScreenshotsAvailable()) {
        err << "orvex-headless: --screenshot needs a build with the GUI libraries "
               "(configure with ORVEX_GUI=ON)\n";
        return 2;
    }
    if (layout) {
        // A layout brings its own platform, ROMs and options, so naming any of them as well is
        // refused and not silently ignored.
        if (tech || !roms.empty() || !options.empty() || !meters.empty() || !payouts.empty() ||
            dmdRom)
            return usage("--layout takes no --tech, --rom, --option, --meter or --payout");
        // Failures such as a temporary folder that can't be made arrive as exceptions, and become
        // a message and status 1.
        try {
            return RunLayout({*layout, home, screenshot}, run, out, err);
        } catch (const std::exception& e) {
            err << "orvex-headless: " << e.what() << "\n";
            return 1;
        }
    }
    if (screenshot || home) return usage("--screenshot and --home go with --layout");
    if (!tech) return usage("--tech or --layout is missing");
    // The limit of four comes from the `names` array, which has four places.
    if (roms.empty() || roms.size() > 4) return usage("give one to four --rom files");
    // The range is checked before the cast, so a number such as -1 never becomes a TechType. A
    // number within the range can still have no entry, which gives the same message.
    const emulator::BoardEntry* entry =
        *tech >= 0 && *tech < core::kTechTypeCount
            ? emulator::FindBoardEntry(static_cast<core::TechType>(*tech))
            : nullptr;
    if (entry == nullptr) {
        err << "orvex-headless: tech " << *tech << " is not emulated; these are:";
        for (const emulator::BoardEntry& e : emulator::BoardEntries()) {
            const auto number = static_cast<int32_t>(e.Tech);
            err << ' ' << number << " (" << core::PlatformName(number) << ')';
        }
        err << "\n";
        return 2;
    }
    const std::filesystem::path folder = roms.front().parent_path();
    std::array<std::string, 4> names{};
    for (size_t i = 0; i < roms.size(); ++i) {
        // Paths are compared as written, without asking the file system: "roms/a.bin" and
        // "./roms/b.bin" count as different folders even though they are the same one.
        if (roms[i].parent_path() != folder) {
            err << "orvex-headless: the ROM files must share one folder\n";
            return 2;
        }
        // Places beyond the files given stay empty strings.
        names[i] = roms[i].filename().string();
    }
    // The MPU4, whose key plugs the run sets, runs on its own path below.
    if (!entry->Facts->KeyPlugs) {
        // A plug request on another board is refused because RunBoard has no step that would apply
        // it.
        if (std::any_of(run.keys.begin(), run.keys.end(),
                        [](const auto& k) { return k.has_value(); }))
            return usage("the key plugs --stake, --jackpot and --percent are the MPU4's");
        if (dmdRom && !entry->Facts->SecondProcessor)
            return usage("--dmd-rom goes with --tech 3 (Scorpion 2)");
        return RunBoard(entry->Tech, folder, names, dmdRom, options, meters, payouts, run, out,
                        err);
    }

    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    // A clock that never moves keeps every frame at its configured length:
    // the run is unthrottled and its results do not depend on the host.
    platform::FakeClock clock;
    // The sink takes the number of frames now, so run.frames must be set before this.
    FrameLimit sink(run.frames, clock);
    const TemporaryFolder temporary;
    std::unique_ptr<HeadlessAudio> audio;
    if (run.audio) {
        const core::Paths program = core::Paths::FromEnvironment(platform::SystemEnvironment());
        audio = std::make_unique<HeadlessAudio>(program.Components(), folder, temporary.Path(),
                                                *run.audio, emu->Errors);
    }
    emu->InstallBoardServices({.clock = &clock,
                               .sound = audio ? &audio->Sound() : nullptr,
                               .samples = audio ? &audio->Samples() : nullptr,
                               .frames = &sink});
    const SoundLeave leave{*emu};
    // The first option that can't be applied ends the run. Returning from here is in order with
    // services already installed, because `leave` takes them out again.
    for (const std::string& option : options) {
        switch (machine::SetOptionText(MPU4KitOf(*emu).Options, option)) {
            case machine::OptionTextError::None: break;
            case machine::OptionTextError::Name: return usage("unknown option name in " + option);
            case machine::OptionTextError::Value: return usage("bad value in --option " + option);
            case machine::OptionTextError::Form:
                return usage("bad --option " + option + ", wanted NAME=V or NAME[i]=V");
        }
    }
    if (const std::string bad = AssignOutputs(*emu, meters, payouts); !bad.empty())
        return usage(bad);

    // Loading the configuration window applies the options to the machine as
    // a layout load does (lamp times, speed, key switches).
    MPU4KitOf(*emu).Config();
    // Comes after the configuration is loaded, which sets switches of its own, and before the
    // reset and start, so the program finds the requested switches from its first instruction.
    ApplySwitchesAndKeys(*emu, run, err);
    mpu4::MPU4Board& board = MPU4KitOf(*emu).Board();
    // The folder and the names only tell the board where to look, so both must be set before
    // LoadROMs reads the files.
    board.SetRomFolder(folder.empty() ? std::filesystem::path(".") : folder);
    board.SetProgramRomNames(names);
    // The result is kept and tested after the reset, together with the start.
    const bool loaded = board.LoadROMs();
    board.Reset();
    // The reset turns automatic speed on behind the window's box, which the
    // load left showing the option; the command line turns it off after
    // the reset, so that box and machine agree again.
    if (OptionValue(options, "AutoSpeed") == 0)
        emu->Run.AutoSpeed = MPU4KitOf(*emu).Options.AutoSpeed = 0;
    // When loading failed, Start is not called at all, since the second test is skipped. In both
    // cases the log holds the reason, so it is printed in place of a result.
    if (!loaded || !board.Start()) {
        for (const std::string& line : emu->Log.OutPutList()) err << line << "\n";
        return 1;
    }
    // The empty braces stand for no afterRun step: a screenshot needs a layout, so there is
    // nothing to draw on this path.
    return RunMachine(*emu, boxes, sink, run, out, err, {}, audio.get());
}

}  // namespace orvex::tools
