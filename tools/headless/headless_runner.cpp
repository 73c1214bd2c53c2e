#include "headless/headless_runner.h"

#include <stdlib.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

#include "core/common/paths.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_setup.h"
#include "headless/headless_screenshot.h"
#include "layoutfiles/layout_load_save.h"
#include "layoutfiles/package.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/message_box.h"

namespace orvex::tools {

namespace {

std::optional<int64_t> ParseInt(std::string_view text) {
    int64_t value = 0;
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "N=V" into its two numbers.
std::optional<std::pair<int64_t, int64_t>> ParsePair(std::string_view text) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto a = ParseInt(text.substr(0, eq));
    const auto b = ParseInt(text.substr(eq + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

bool SetOption(mpu4::MPU4Options& options, std::string_view text) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view name = text.substr(0, eq);
    const auto value = ParseInt(text.substr(eq + 1));
    if (!value) return false;
    int64_t index = 0;
    if (const size_t open = name.find('['); open != std::string_view::npos) {
        if (!name.ends_with(']')) return false;
        const auto i = ParseInt(name.substr(open + 1, name.size() - open - 2));
        if (!i) return false;
        index = *i;
        name = name.substr(0, open);
    }
    const auto* field = machine::FindFieldByName<mpu4::MPU4Options>(name);
    if (!field || index < 0 || index >= field->count) return false;
    return machine::WriteNumber(field->element(options, static_cast<int32_t>(index)),
                                static_cast<double>(*value));
}

std::string JsonString(std::string_view text) {
    std::string s = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            s += buf;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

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

void PrintJson(std::ostream& out, emulator::Emulator& emu, int64_t frames, int64_t cycles) {
    const mpu4::MPU4Board& board = emu.MPU4();
    const cpu6809::M6809Registers& r = board.CPU().regs;
    out << "{\"tech\":" << static_cast<int32_t>(emu.CurrentTech) << ",\"frames\":" << frames
        << ",\"cycles\":" << cycles << ",\"cpu\":{";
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
    out << "},\"lamps\":";
    JsonArray(out, emu.Layout.Lamps, [](const render::LampRecord& l) { return l.LampLevel; });
    out << ",\"segs7\":";
    JsonArray(out, emu.Layout.Segs7, [](const render::Segs7Record& d) {
        std::string s = "[";
        for (size_t i = 0; i < d.Segs7SegLit.size(); ++i) {
            if (i != 0) s += ',';
            s += d.Segs7SegLit[i] != 0 ? '1' : '0';
        }
        s += ']';
        return s;
    });
    const render::AlphaRecord& alpha = emu.Layout.Alphas[0];
    out << ",\"alpha\":{\"text\":" << JsonString(board.AlphaText())
        << ",\"brightness\":" << alpha.AlphaBrightness << "}";
    out << ",\"reels\":";
    JsonArray(out, emu.Layout.Reels,
              [](const render::ReelRecord& reel) { return reel.ReelPosition; });
    out << ",\"meters\":[";
    for (int32_t m = 0; m < machine::kMeterCount; ++m)
        out << (m ? "," : "") << emu.Meters.At(m, emu.CurrentProfile).MeterValue;
    out << "],\"ram\":\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t a = 0; a < 0x800; ++a) {
        const uint8_t b = emu.Memory().RAMSpace[a];
        out << kHex[b >> 4] << kHex[b & 15];
    }
    out << "\",\"log\":";
    JsonArray(out, emu.Log.OutPutList(), [](const std::string& line) { return JsonString(line); });
    out << "}\n";
}

// Counts the emulated frames and stops the board at the last one; the stop
// pass's own refresh is not a frame of the run.
class FrameLimit final : public mpu4::MPU4FrameSink {
  public:
    explicit FrameLimit(int64_t limit) : limit_(limit) {}
    void Render() override {
        if (frames_ >= limit_) return;
        if (++frames_ >= limit_ && board_) board_->Stop();
    }
    void SetBoard(boards::Board* board) { board_ = board; }
    int64_t Frames() const { return frames_; }

  private:
    int64_t limit_;
    int64_t frames_ = 0;
    boards::Board* board_ = nullptr;
};

// A folder of its own for one run, removed with it.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvex-headless-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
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
    explicit HeadlessLoadHooks(std::function<void()> loadTextures)
        : loadTextures_(std::move(loadTextures)) {}
    void LoadTexturesFromFiles() override {
        if (loadTextures_) loadTextures_();
    }
    void SetMainCaption(std::string_view) override {}
    void CreateMaps() override {}
    void LoadSoundROMs() override {}
    void LoadDotMatrixROMs() override {}
    void EnableLayoutMenus() override {}
    void UncheckDoorSwitchMenu() override {}
    void UncheckRefillSwitchMenu() override {}
    void SetStatisticsBoxes(int32_t, int32_t, int32_t) override {}
    void DisableRenderTimer() override {}
    // A fixed time keeps the run's results independent of the host.
    layoutfiles::DateTime Now() override { return 0.0; }

  private:
    std::function<void()> loadTextures_;
};

void PrintLogs(std::ostream& err, const emulator::Emulator& emu) {
    for (const std::string& line : emu.Log.OutPutList()) err << line << "\n";
    for (const std::string& line : emu.Errors.Lines()) err << line << "\n";
}

// Runs the started board until the frame limit stops it; the cycles run.
int64_t RunFrames(mpu4::MPU4Board& board, FrameLimit& sink, int64_t frames) {
    sink.SetBoard(&board);
    int64_t cycles = 0;
    int32_t lastTotal = board.CPU().regs.TotalCycles;
    if (frames == 0) board.Stop();
    while (board.Running()) {
        board.RunSlice();
        const int32_t total = board.CPU().regs.TotalCycles;
        int64_t delta = static_cast<int64_t>(total) - lastTotal;
        if (delta < 0) delta += cpu6809::kTotalCyclesWrap;
        cycles += delta;
        lastTotal = total;
    }
    board.RunSlice();
    return cycles;
}

struct LayoutRun {
    std::filesystem::path package;
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> screenshot;
    int64_t frames = 0;
    std::optional<int64_t> coin;
    bool json = false;
};

// Loads a layout package as the loader does, into a working folder of the
// run's own, runs it and writes the screenshot after the last frame.
int RunLayout(const LayoutRun& run, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(run.package, ec)) {
        err << "orvex-headless: no layout package " << run.package.string() << "\n";
        return 1;
    }
    const core::Paths home = run.home ? core::Paths(*run.home)
                                      : core::Paths::FromEnvironment(platform::SystemEnvironment());

    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    FrameLimit sink(run.frames);
    emu->InstallBoardServices({.clock = &clock, .frames = &sink});

    std::unique_ptr<ScreenshotPanel> panel;
    if (run.screenshot) {
        try {
            panel = MakeScreenshotPanel(*emu, boxes);
        } catch (const std::exception& e) {
            err << "orvex-headless: cannot render the panel: " << e.what() << "\n";
            return 1;
        }
    }

    const TemporaryFolder temporary;
    const core::Paths instance(temporary.Path());
    instance.CreateFolders(1);
    const std::filesystem::path current = *instance.Current(1);

    layoutfiles::LayoutFileData data;
    layoutfiles::LayoutPackage package(emu->Errors);
    if (package.ExtractPackageToCurrent(run.package, current) == 0) {
        err << "orvex-headless: cannot read layout package " << run.package.string() << "\n";
        PrintLogs(err, *emu);
        return 1;
    }
    emu->LayoutFileName = run.package.stem().string();

    HeadlessLoadHooks hooks([&] {
        if (!panel) return;
        std::array<int32_t, render::kReelCount> symbols{};
        for (size_t r = 0; r < symbols.size(); ++r) symbols[r] = data.BandGeometry[r].NumSymbols;
        panel->LoadTextures(current, home.Components(), symbols);
    });
    emulator::EmulatorBoards boards(*emu);
    layoutfiles::LayoutLoadSave loader({*emu, data, package, instance, hooks, boards});
    loader.RomFolder = home.LibrariesROMs();
    loader.LoadLayout("1");

    mpu4::MPU4Board& board = emu->MPU4();
    if (emu->CurrentTech != core::TechType::MPU4 || !board.Running()) {
        err << "orvex-headless: the layout's machine did not start\n";
        PrintLogs(err, *emu);
        return 1;
    }
    if (run.coin) board.InsertCoin(static_cast<int32_t>(*run.coin));
    const int64_t cycles = RunFrames(board, sink, run.frames);
    if (panel) {
        try {
            panel->Write(*run.screenshot);
        } catch (const std::exception& e) {
            err << "orvex-headless: cannot write " << run.screenshot->string() << ": " << e.what()
                << "\n";
            return 1;
        }
    }
    if (run.json) PrintJson(out, *emu, sink.Frames(), cycles);
    return 0;
}

}  // namespace

int RunHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto usage = [&] {
        err << "usage: orvex-headless --tech 0 --rom FILE [--rom FILE ...] "
               "[--option NAME=VALUE ...] [--switch N=1 ...] [--meter N=KIND ...] "
               "[--coin KIND] --frames N [--json]\n"
               "       orvex-headless --layout PACKAGE.oxd [--home DIR] [--coin KIND] "
               "--frames N [--screenshot FILE.png] [--json]\n";
        return 2;
    };
    std::optional<int64_t> tech;
    std::optional<int64_t> frames;
    std::optional<int64_t> coin;
    std::vector<std::filesystem::path> roms;
    std::vector<std::string> options;
    std::vector<std::pair<int64_t, int64_t>> switches;
    std::vector<std::pair<int64_t, int64_t>> meters;
    std::optional<std::filesystem::path> layout;
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> screenshot;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--json") {
            json = true;
        } else if (!hasValue) {
            return usage();
        } else if (a == "--tech") {
            tech = ParseInt(args[++i]);
        } else if (a == "--frames") {
            frames = ParseInt(args[++i]);
        } else if (a == "--coin") {
            coin = ParseInt(args[++i]);
            if (!coin) return usage();
        } else if (a == "--rom") {
            roms.emplace_back(args[++i]);
        } else if (a == "--layout") {
            layout = args[++i];
        } else if (a == "--home") {
            home = args[++i];
        } else if (a == "--screenshot") {
            screenshot = args[++i];
        } else if (a == "--option") {
            options.push_back(args[++i]);
        } else if (a == "--switch" || a == "--meter") {
            const auto pair = ParsePair(args[++i]);
            if (!pair) return usage();
            (a == "--switch" ? switches : meters).push_back(*pair);
        } else {
            return usage();
        }
    }
    if (screenshot && !ScreenshotsAvailable()) {
        err << "orvex-headless: --screenshot needs a build with the GUI libraries "
               "(configure with ORVEX_GUI=ON)\n";
        return 2;
    }
    if (layout) {
        if (tech || !roms.empty() || !options.empty() || !switches.empty() || !meters.empty() ||
            !frames || *frames < 0)
            return usage();
        try {
            return RunLayout({*layout, home, screenshot, *frames, coin, json}, out, err);
        } catch (const std::exception& e) {
            err << "orvex-headless: " << e.what() << "\n";
            return 1;
        }
    }
    if (screenshot || home) {
        err << "orvex-headless: --screenshot and --home go with --layout\n";
        return 2;
    }
    if (!tech || !frames || *frames < 0 || roms.empty() || roms.size() > 4) return usage();
    if (*tech != static_cast<int64_t>(core::TechType::MPU4)) {
        err << "orvex-headless: only tech 0 (MPU4) is emulated\n";
        return 2;
    }
    const std::filesystem::path folder = roms.front().parent_path();
    std::array<std::string, 4> names{};
    for (size_t i = 0; i < roms.size(); ++i) {
        if (roms[i].parent_path() != folder) {
            err << "orvex-headless: the ROM files must share one folder\n";
            return 2;
        }
        names[i] = roms[i].filename().string();
    }

    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    // A clock that never moves keeps every frame at its configured length:
    // the run is unthrottled and its results do not depend on the host.
    platform::FakeClock clock;
    FrameLimit sink(*frames);
    emu->InstallBoardServices({.clock = &clock, .frames = &sink});
    for (const std::string& option : options) {
        if (!SetOption(emu->MPU4Options, option)) {
            err << "orvex-headless: bad option " << option << "\n";
            return 2;
        }
    }
    for (const auto& [sw, state] : switches) {
        machine::SwitchRecord* rec = emu->Switches.Find(static_cast<int32_t>(sw), 0);
        if (!rec) {
            err << "orvex-headless: no switch " << sw << "\n";
            return 2;
        }
        rec->State = state != 0 ? 1 : 0;
    }
    for (const auto& [meter, kind] : meters) {
        machine::MeterRecord* rec = emu->Meters.Find(static_cast<int32_t>(meter), 0);
        if (!rec || kind < 1 || kind > 6) {
            err << "orvex-headless: bad meter " << meter << "=" << kind << "\n";
            return 2;
        }
        rec->MeterEnable = 255;
        rec->MeterSelect = static_cast<int32_t>(kind);
    }

    // Loading the configuration window applies the options to the machine as
    // a layout load does (lamp times, speed, key switches).
    emu->MPU4Config();
    mpu4::MPU4Board& board = emu->MPU4();
    board.SetRomFolder(folder.empty() ? std::filesystem::path(".") : folder);
    board.SetProgramRomNames(names);
    const bool loaded = board.LoadROMs();
    board.Reset();
    if (!loaded || !board.Start()) {
        for (const std::string& line : emu->Log.OutPutList()) err << line << "\n";
        return 1;
    }
    if (coin) board.InsertCoin(static_cast<int32_t>(*coin));
    const int64_t cycles = RunFrames(board, sink, *frames);
    const int64_t doneFrames = sink.Frames();
    if (json) PrintJson(out, *emu, doneFrames, cycles);
    return 0;
}

}  // namespace orvex::tools
