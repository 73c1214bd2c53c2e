// The demo machine as the build makes it: our game's ROM and the generated
// layout package, run by the headless runner.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/paths.h"
#include "demogen/demo_layout.h"
#include "demogen/sound_roms.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "headless/headless_runner.h"
#include "input/coin_signals.h"
#include "layoutfiles/game_viewer.h"
#include "layoutfiles/layout_load_save.h"
#include "layoutfiles/package.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#ifdef ORVEX_DEMO_SCREENSHOT
#include "platform/gfx/image.h"
#endif

namespace orvex::demogen::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDemoDir = fs::path(ORVEX_BINARY_DIR) / "demo";
const std::string kCoin10p = "3";
const std::string kFrames = "300";

// RAM places of the game, as demo_game.asm lays them out.
constexpr size_t kCredits = 0x100;
constexpr size_t kState = 0x104;
constexpr size_t kWin = 0x106;
constexpr size_t kSpins = 0x10C;
constexpr size_t kReelTargets = 0x113;  // then every 4 bytes

std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The integers of the JSON array that follows key.
std::vector<int> IntArray(const std::string& json, const std::string& key) {
    std::vector<int> values;
    const size_t at = json.find("\"" + key + "\":[");
    if (at == std::string::npos) return values;
    std::istringstream in(json.substr(at + key.size() + 4));
    int v = 0;
    char sep = ',';
    while (sep == ',' && in >> v) {
        values.push_back(v);
        in >> sep;
    }
    return values;
}

std::vector<uint8_t> Ram(const std::string& json) {
    std::vector<uint8_t> ram;
    const size_t at = json.find("\"ram\":\"");
    if (at == std::string::npos) return ram;
    for (size_t i = at + 7; i + 1 < json.size() && json[i] != '"'; i += 2)
        ram.push_back(uint8_t(std::stoi(json.substr(i, 2), nullptr, 16)));
    return ram;
}

std::string AlphaText(const std::string& json) {
    const std::string key = "\"alpha\":{\"text\":\"";
    const size_t at = json.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    return json.substr(from, json.find('"', from) - from);
}

class DemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvex-demo-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root / "home";
        fs::create_directories(home / "Libraries" / "ROMs");
        fs::copy_file(kDemoDir / kDemoRomName, home / "Libraries" / "ROMs" / kDemoRomName);
        const fs::path packs = fs::path(ORVEX_BINARY_DIR) / "packs";
        fs::create_directories(home / "Components");
        for (const char* pack : {"Components.cpf", "Sound.spf"})
            if (fs::exists(packs / pack)) fs::copy_file(packs / pack, home / "Components" / pack);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    struct Run {
        int status = 0;
        std::string out;
        std::string err;
    };
    static Run Headless(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        Run r;
        r.status = tools::RunHeadless(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    fs::path root;
    fs::path home;
};

TEST_F(DemoTest, PackageShowsTextLampsDigitsAndReels) {
    struct Case {
        bool coin;
        std::string text;
        bool startLit;
        std::vector<int> units;  // segments of digit 1, highest bit first
    };
    const Case cases[] = {
        {false, "ORVEX DEMO CR 00", false, {0, 0, 1, 1, 1, 1, 1, 1}},
        {true, "ORVEX DEMO CR 01", true, {0, 0, 0, 0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> args = {"--layout", (kDemoDir / kDemoPackageName).string(),
                                         "--home",   home.string(),
                                         "--frames", kFrames,
                                         "--json"};
        if (c.coin) args.insert(args.end(), {"--coin", kCoin10p});
        const Run r = Headless(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(AlphaText(r.out), c.text);

        const std::vector<int> lamps = IntArray(r.out, "lamps");
        ASSERT_GE(lamps.size(), 8u);
        EXPECT_EQ(lamps[kDemoStartLamp] > 0, c.startLit) << lamps[kDemoStartLamp];
        EXPECT_EQ(lamps[kDemoCreditLamp] > 0, c.startLit) << lamps[kDemoCreditLamp];
        EXPECT_LT(lamps[kDemoWinLamp], 0);
        EXPECT_LT(lamps[kDemoSpinLamp], 0);

        const size_t segs = r.out.find("\"segs7\":[[");
        ASSERT_NE(segs, std::string::npos);
        EXPECT_EQ(r.out.substr(segs + 9, 17), "[0,0,1,1,1,1,1,1]");  // digit 0 shows 0
        std::string units = "[";
        for (int bit : c.units) units += std::to_string(bit) + ",";
        units.back() = ']';
        EXPECT_EQ(r.out.substr(segs + 27, 17), units);

        const std::vector<int> reels = IntArray(r.out, "reels");
        ASSERT_GE(reels.size(), size_t(kDemoReels));
        for (int i = 0; i < kDemoReels; ++i) EXPECT_EQ(reels[size_t(i)], 0) << "reel " << i;
    }
}

// The headless runner holds switches only for a bare ROM, so the spins run
// the ROM with the layout's coin pulse and lamp times. The game seeds its
// symbol generator with "LDA #seed / STA SEED"; other seeds give the other
// lines of the pay table.
TEST_F(DemoTest, CoinAndStartPlayOneSpinThatPaysWhatItShows) {
    const std::vector<uint8_t> seedLoad = {0x86, 0x5A, 0xB7, 0x01, 0x07};
    const std::vector<uint8_t> built = ReadAll(kDemoDir / kDemoRomName);
    const auto seedAt = std::search(built.begin(), built.end(), seedLoad.begin(), seedLoad.end());
    ASSERT_NE(seedAt, built.end());
    struct Case {
        uint8_t seed;
        int win;
    };
    const Case cases[] = {{0x5A, 0}, {13, 2}, {19, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.seed));
        std::vector<uint8_t> rom = built;
        rom[size_t(seedAt - built.begin()) + 1] = c.seed;
        const fs::path file = root / kDemoRomName;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
        const Run r = Headless(
            {"--tech", "0", "--rom", file.string(), "--option", "CoinDelay=130000", "--option",
             "GlowTime=1000", "--option", "FadeTime=100000", "--coin", "0", "--switch",
             std::to_string(kDemoStartSwitch) + "=1", "--frames", kFrames, "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<uint8_t> ram = Ram(r.out);
        ASSERT_EQ(ram.size(), 0x800u);
        // One coin, one spin while the button stays held, and the reels at rest.
        EXPECT_EQ(ram[kSpins], 1);
        EXPECT_EQ(ram[kState], 0);
        EXPECT_EQ(ram[kWin], c.win);
        EXPECT_EQ(ram[kCredits], c.win);
        EXPECT_EQ(AlphaText(r.out), "ORVEX DEMO CR " + std::to_string(100 + c.win).substr(1));
        const std::vector<int> lamps = IntArray(r.out, "lamps");
        ASSERT_GE(lamps.size(), 8u);
        EXPECT_EQ(lamps[kDemoWinLamp] > 0, c.win > 0) << lamps[kDemoWinLamp];

        // Each reel rests where its drawn symbol is on the win line.
        const std::vector<int> reels = IntArray(r.out, "reels");
        ASSERT_GE(reels.size(), size_t(kDemoReels));
        std::vector<int> symbols;
        for (int i = 0; i < kDemoReels; ++i) {
            symbols.push_back(ram[kReelTargets + 4 * size_t(i)]);
            EXPECT_EQ(reels[size_t(i)], symbols.back() * kDemoReelSteps / kDemoSymbols)
                << "reel " << i;
        }
        const int shown = symbols[0] != symbols[1] ? 0 : symbols[1] == symbols[2] ? 20 : 2;
        EXPECT_EQ(shown, c.win);
    }
}

TEST(DemoPackage, SameSourcesGiveTheSameBytes) {
    std::string pattern = (fs::temp_directory_path() / "orvex-demogen-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    EXPECT_EQ(WriteDemoPackage(root / "a", ORVEX_DEMO_FONT), "");
    const std::vector<uint8_t> made = ReadAll(root / "a" / kDemoPackageName);
    EXPECT_FALSE(made.empty());
    EXPECT_EQ(made, ReadAll(kDemoDir / kDemoPackageName));
    // A font that is not there is an error, not a package.
    EXPECT_NE(WriteDemoPackage(root / "b", root / "missing.ttf"), "");
    EXPECT_FALSE(fs::exists(root / "b" / kDemoPackageName));
    std::error_code ec;
    fs::remove_all(root, ec);
}

// What the library and information screens show of each demo machine; the
// preview shows the machine's part of the background picture.
TEST(DemoPackage, EveryDemoNamesItsMakerYearAndMachineSize) {
    platform::RecordingMessageBoxes boxes;
    layoutfiles::GameViewer viewer(kDemoDir, kDemoDir, boxes);
    viewer.ScanLayouts();
    ASSERT_EQ(viewer.Records().size(), 8u);
    for (const layoutfiles::LocalGameRecord& r : viewer.Records()) {
        SCOPED_TRACE(r.LayoutName);
        EXPECT_EQ(r.Author, "Orvex");
        EXPECT_EQ(r.Manufacturer, "Orvex");
        EXPECT_EQ(r.Year, "2026");
        EXPECT_EQ(r.MachineWidth, 1024);
        EXPECT_EQ(r.MachineHeight, 768);
    }
}

#ifdef ORVEX_DEMO_SCREENSHOT
TEST_F(DemoTest, ScreenshotShowsThePanel) {
    const fs::path png = root / "demo.png";
    const Run r = Headless({"--layout", (kDemoDir / kDemoPackageName).string(), "--home",
                            home.string(), "--frames", "50", "--screenshot", png.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const platform::gfx::Image shot =
        platform::gfx::DecodePicture(platform::gfx::ReadPictureFile(png.string()));
    ASSERT_EQ(shot.width, 1024u);
    ASSERT_EQ(shot.height, 768u);
    // The reel windows show the band's light paper where the panel is dark.
    const auto brightness = [&](uint32_t x, uint32_t y) {
        const uint32_t c = shot.Pixel(x, y);
        return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
    };
    EXPECT_GT(brightness(250, 260), 600);
    EXPECT_LT(brightness(60, 200), 300);
}

// A Scorpion 1's letters are drawn from its own display controller, as the
// window draws them.
TEST_F(DemoTest, ScreenshotShowsTheScorpion1Letters) {
    fs::copy_file(kDemoDir / kScorp1DemoRomName, home / "Libraries" / "ROMs" / kScorp1DemoRomName);
    const fs::path png = root / "scorp1.png";
    const Run r = Headless({"--layout", (kDemoDir / kScorp1DemoPackageName).string(), "--home",
                            home.string(), "--frames", "20", "--screenshot", png.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const platform::gfx::Image shot =
        platform::gfx::DecodePicture(platform::gfx::ReadPictureFile(png.string()));
    ASSERT_EQ(shot.width, 1024u);
    int lit = 0;
    for (uint32_t y = 96; y < 152; ++y)
        for (uint32_t x = 224; x < 800; ++x) {
            const uint32_t c = shot.Pixel(x, y);
            lit += int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF) > 600;
        }
    // "INSERT COIN    0": hundreds of pixels of lit segments.
    EXPECT_GT(lit, 300);
}
#endif

}  // namespace
}  // namespace orvex::demogen::test

namespace orvex::demogen::test {
namespace {

// The MPU3 demo loads as a layout, starts its board and asks for a coin,
// showing the credit in the display's last place; a pressed START without
// credit leaves the chase dark.
TEST_F(DemoTest, Mpu3PackageRunsItsGame) {
    fs::copy_file(kDemoDir / kMPU3DemoRomName, home / "Libraries" / "ROMs" / kMPU3DemoRomName);
    const Run r = Headless({"--layout", (kDemoDir / kMPU3DemoPackageName).string(), "--home",
                            home.string(), "--switch", std::to_string(kMPU3DemoStartSwitch) + "=1",
                            "--frames", "100", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"tech\":1"), std::string::npos);
    EXPECT_EQ(AlphaText(r.out), "  INSERT COIN  0");
    const std::vector<int> lamps = IntArray(r.out, "lamps");
    ASSERT_GE(lamps.size(), 16u);
    EXPECT_LE(lamps[kMPU3DemoStartLamp], 0);
    for (int i = 0; i < 8; ++i) EXPECT_LE(lamps[size_t(kMPU3DemoFirstChaseLamp + i)], 0);
}

// `--coin` drops a coin on whichever board the layout runs, as the panel's
// coin lamp does: each demo lights its CREDIT lamp for it, and stays dark
// without one. A coin kind the board has no input for is refused.
TEST_F(DemoTest, AHeadlessCoinReachesEveryBoard) {
    struct Case {
        std::string_view package;
        std::string_view rom;
        int creditLamp;
    };
    const Case cases[] = {
        {kMPU3DemoPackageName, kMPU3DemoRomName, kMPU3DemoCreditLamp},
        {kM1DemoPackageName, kM1DemoRomName, kMPU3DemoCreditLamp},
        {kSYS85DemoPackageName, kSYS85DemoRomName, kMPU3DemoCreditLamp},
        {kSYS83DemoPackageName, kSYS83DemoRomName, kMPU3DemoCreditLamp},
        {kScorp2DemoPackageName, kScorp2DemoRomName, kScorp2DemoCreditLamp},
        {kScorp1DemoPackageName, kScorp1DemoRomName, kMPU3DemoCreditLamp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package));
        fs::copy_file(kDemoDir / c.rom, home / "Libraries" / "ROMs" / c.rom,
                      fs::copy_options::overwrite_existing);
        const auto credit = [&](const std::vector<std::string>& coin) {
            std::vector<std::string> args = {"--layout", (kDemoDir / c.package).string(),
                                             "--home",   home.string(),
                                             "--frames", "100",
                                             "--json"};
            args.insert(args.end(), coin.begin(), coin.end());
            const Run r = Headless(args);
            EXPECT_EQ(r.status, 0) << r.err;
            const std::vector<int> lamps = IntArray(r.out, "lamps");
            return lamps.size() > size_t(c.creditLamp) ? lamps[size_t(c.creditLamp)] : -99;
        };
        EXPECT_LE(credit({}), 0);
        EXPECT_GT(credit({"--coin", kCoin10p}), 0);
    }
    const Run refused = Headless({"--layout", (kDemoDir / kSYS85DemoPackageName).string(), "--home",
                                  home.string(), "--frames", "1", "--coin", "S10 Coin 1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("no coin input for coin kind 6"), std::string::npos) << refused.err;
}

// The Scorpion 2 demo loads as a layout, starts its board and asks for a
// coin; START without credit plays nothing.
TEST_F(DemoTest, Scorp2PackageRunsItsGame) {
    fs::copy_file(kDemoDir / kScorp2DemoRomName, home / "Libraries" / "ROMs" / kScorp2DemoRomName);
    const Run r = Headless(
        {"--layout", (kDemoDir / kScorp2DemoPackageName).string(), "--home", home.string(),
         "--switch", std::to_string(kScorp2DemoStartSwitch) + "=1", "--frames", "60", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"tech\":3"), std::string::npos);
    const std::vector<int> lamps = IntArray(r.out, "lamps");
    ASSERT_GE(lamps.size(), 16u);
    EXPECT_LE(lamps[kScorp2DemoStartLamp], 0);
    EXPECT_LE(lamps[kScorp2DemoCreditLamp], 0);
    for (int i = 0; i < 8; ++i) EXPECT_LE(lamps[size_t(kScorp2DemoFirstChaseLamp + i)], 0);
    // The layout names a dot-matrix ROM, so the board stays fitted though
    // its file is missing: the text goes to the dots, none to the alphas.
    EXPECT_NE(r.out.find("\"dotmatrix\":{\"enabled\":true"), std::string::npos);
    EXPECT_EQ(AlphaText(r.out), "                ");
}

// With its dot-matrix ROM installed the demo's text shows on the dots: the
// first glyph row of "INSERT COIN    0", drawn twice from row 6.
TEST_F(DemoTest, Scorp2DotMatrixShowsTheGameText) {
    for (std::string_view rom : {kScorp2DemoRomName, kScorp2DemoDotRomName})
        fs::copy_file(kDemoDir / rom, home / "Libraries" / "ROMs" / rom);
    const Run r = Headless({"--layout", (kDemoDir / kScorp2DemoPackageName).string(), "--home",
                            home.string(), "--frames", "20", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t dots = r.out.find("\"dots\":[");
    ASSERT_NE(dots, std::string::npos);
    const std::string rows = r.out.substr(dots, 23 * 68);
    const std::string glyphTop =
        "\"###.#.#..##.###.##..###......##..#..###.#.#.................###..\"";
    std::string ones = glyphTop;
    for (char& c : ones) c = c == '#' ? '1' : (c == '.' ? '0' : c);
    const size_t row6 = 8 + 6 * 68;
    EXPECT_EQ(rows.substr(row6, 67), ones) << rows;
    EXPECT_EQ(rows.substr(row6 + 68, 67), ones) << rows;
    EXPECT_EQ(AlphaText(r.out), "                ");
}

}  // namespace
}  // namespace orvex::demogen::test

namespace orvex::demogen::test {
namespace {

// A 16-bit PCM WAV file's first channel, and its rate.
struct Recording {
    uint32_t rate = 0;
    std::vector<float> samples;
};

Recording ReadWav(const fs::path& file) {
    const std::vector<uint8_t> bytes = ReadAll(file);
    const auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    Recording wav;
    uint32_t channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + long(at), bytes.begin() + long(at + 4));
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) break;
        if (id == "fmt ") {
            channels = uint32_t(bytes[body + 2]) | uint32_t(bytes[body + 3]) << 8;
            wav.rate = u32(body + 4);
        } else if (id == "data" && channels > 0) {
            for (size_t i = body; i + 2 * channels <= body + size; i += 2 * channels)
                wav.samples.push_back(float(int16_t(bytes[i] | bytes[i + 1] << 8)) / 32768.0f);
        }
        at = body + size + (size & 1);
    }
    return wav;
}

// The power of one frequency over the samples (Goertzel).
double PowerAt(const std::vector<float>& s, double hz, uint32_t rate) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double a = 0;
    double b = 0;
    for (float x : s) {
        const double c = x + k * a - b;
        b = a;
        a = c;
    }
    return (a * a + b * b - k * a * b) / double(s.size() * s.size());
}

// The power spectrum between 100 Hz and 4 kHz, in steps of 2 Hz.
std::vector<std::pair<double, double>> Spectrum(const std::vector<float>& s, uint32_t rate) {
    std::vector<std::pair<double, double>> powers;
    for (double hz = 100; hz <= 4000; hz += 2) powers.emplace_back(hz, PowerAt(s, hz, rate));
    return powers;
}

// Every demo that makes its board's own sound, played as a person would: a
// coin, then START (held from the reset: each demo plays while it is held
// and a credit waits). The run records what the machine plays without the
// sound pack, so what is heard comes from the board's own chips: it must be
// loud enough, every tone the game programs or the sound ROM's sample
// holds must stand out of the spectrum, and the loudest must be one of
// them. The display shows the game running, and the meters counted the
// coin and the game.
TEST_F(DemoTest, StartPlaysTheBoardsOwnSound) {
    fs::remove(home / "Components" / "Sound.spf");
    // The bell of the sound ROMs at the rate each chip plays it: the OKI on
    // the MPU4 at its timer's 128199 / 8 Hz, on the M1 at 16 kHz; the
    // YMZ280B at (92 + 1) x 44100 / 256 Hz.
    const double mpu4Bell = kBellHz * (128199.0 / 8) / kSampleRate;
    const double ymzBell = kBellHz * (93 * 44100.0 / 256) / kSampleRate;
    struct Case {
        std::string_view package;
        std::vector<std::string_view> roms;
        int startSwitch;
        std::vector<double> tones;  // what the chips play, Hz
        std::string_view playText;  // what the display shows while the game runs
        int meterCount;             // pulses counted on meters 0-2 together
        double clockHz;             // the board's processor cycles a second
    };
    // The recording lasts the run's emulated time: 60 frames are 0.67 s on
    // the MPU4 to 0.97 s on the Scorpions. The M1 demo's note is heard only
    // from about half a second in (the coin counted, then START), and every
    // demo's game still runs at the end.
    const std::string kSoundFrames = "60";
    const std::string_view oki = kOkiSoundRomName;
    const Case cases[] = {
        {kDemoPackageName,
         {kDemoRomName, oki},
         kDemoStartSwitch,
         {mpu4Bell},
         "ORVEX DEMO CR 00",
         2,
         1720000},
        {kMPU3DemoPackageName,
         {kMPU3DemoRomName},
         kMPU3DemoStartSwitch,
         {694.4},
         "  GOOD LUCK    0",
         2,
         1000000},
        {kSYS83DemoPackageName,
         {kSYS83DemoRomName},
         kSYS83DemoStartSwitch,
         {434.0},
         "  GOOD LUCK     ",
         2,
         1000000},
        {kSYS85DemoPackageName,
         {kSYS85DemoRomName},
         kSYS85DemoStartSwitch,
         {694.4},
         "GOOD LUCK       ",
         2,
         1000000},
        {kM1DemoPackageName,
         {kM1DemoRomName, oki},
         kM1DemoStartSwitch,
         {kBellHz, 440.0},
         "GOOD LUCK       ",
         2,
         2000000},
        {kScorp2DemoPackageName,
         {kScorp2DemoRomName, kScorp2DemoDotRomName, kYmzSoundRomName},
         kScorp2DemoStartSwitch,
         {ymzBell},
         "                ",  // the text goes to the dots
         2,
         2000000},
        {kScorp1DemoPackageName,
         {kScorp1DemoRomName},
         kScorp1DemoStartSwitch,
         {694.4},
         "GOOD LUCK      0",
         2,
         2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package));
        for (std::string_view rom : c.roms)
            fs::copy_file(kDemoDir / rom, home / "Libraries" / "ROMs" / rom,
                          fs::copy_options::overwrite_existing);
        const fs::path wav = root / "demo.wav";
        const Run r =
            Headless({"--layout", (kDemoDir / c.package).string(), "--home", home.string(),
                      "--coin", kCoin10p, "--switch", std::to_string(c.startSwitch) + "=1",
                      "--frames", kSoundFrames, "--audio", wav.string(), "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(AlphaText(r.out), c.playText);
        const std::vector<int> meters = IntArray(r.out, "meters");
        ASSERT_GE(meters.size(), 3u);
        EXPECT_EQ(meters[0] + meters[1] + meters[2], c.meterCount);

        const Recording heard = ReadWav(wav);
        ASSERT_GT(heard.rate, 0u);
        // The recording keeps pace with the board's own clock.
        const std::string cycles = "\"cycles\":";
        const size_t at = r.out.find(cycles);
        ASSERT_NE(at, std::string::npos) << r.out;
        const double ran = std::stod(r.out.substr(at + cycles.size()));
        EXPECT_NEAR(double(heard.samples.size()) / heard.rate, ran / c.clockHz, 0.02);
        ASSERT_GT(heard.samples.size(), heard.rate / 4);
        double sum = 0;
        for (float x : heard.samples) sum += double(x) * x;
        EXPECT_GT(std::sqrt(sum / double(heard.samples.size())), 0.01);

        const std::vector<std::pair<double, double>> spectrum = Spectrum(heard.samples, heard.rate);
        std::vector<double> powers;
        for (const auto& [hz, power] : spectrum) powers.push_back(power);
        std::nth_element(powers.begin(), powers.begin() + long(powers.size() / 2), powers.end());
        const double median = powers[powers.size() / 2];
        const auto near = [](double hz, double tone) { return std::abs(hz - tone) <= tone * 0.02; };
        for (double tone : c.tones) {
            double strongest = 0;
            for (const auto& [hz, power] : spectrum)
                if (near(hz, tone)) strongest = std::max(strongest, power);
            EXPECT_GT(strongest, 100 * median) << tone << " Hz";
        }
        const auto peak = std::max_element(spectrum.begin(), spectrum.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_TRUE(std::any_of(c.tones.begin(), c.tones.end(),
                                [&](double tone) { return near(peak->first, tone); }))
            << "the loudest is " << peak->first << " Hz";
    }
}

}  // namespace
}  // namespace orvex::demogen::test

namespace orvex::demogen::test {
namespace {

// A coin and START held, played to the end: the first game of every demo
// that chases its lamps wins (as does every third after it). The win lights
// WIN and says so, pays one 10p coin from the board's payout output 0 (its
// own solenoid or triac line, which counts the coin and sounds it), and
// meters 0-2 have counted the coin in, the game and the coin paid.
TEST_F(DemoTest, EveryChaseDemoPaysItsFirstGameAndCountsItsMeters) {
    // The Scorpion 2 demo's lamps are numbered as the other chase demos'.
    static_assert(kScorp2DemoWinLamp == kMPU3DemoWinLamp &&
                  kScorp2DemoFirstChaseLamp == kMPU3DemoFirstChaseLamp);
    struct Case {
        std::string_view package;
        std::string_view rom;
        int startSwitch;
        std::string_view winText;
        int chaseStop;  // the chase lamp the win stops on
    };
    const Case cases[] = {
        {kMPU3DemoPackageName, kMPU3DemoRomName, kMPU3DemoStartSwitch, "   WINNER !!   0", 7},
        {kM1DemoPackageName, kM1DemoRomName, kM1DemoStartSwitch, "WINNER          ", 0},
        {kSYS83DemoPackageName, kSYS83DemoRomName, kSYS83DemoStartSwitch, " INSERT COIN    ", 6},
        {kSYS85DemoPackageName, kSYS85DemoRomName, kSYS85DemoStartSwitch, "WINNER          ", 0},
        // Its text goes to the dot-matrix board its layout names.
        {kScorp2DemoPackageName, kScorp2DemoRomName, kScorp2DemoStartSwitch, "                ", 3},
    };
    fs::copy_file(kDemoDir / kScorp2DemoDotRomName,
                  home / "Libraries" / "ROMs" / kScorp2DemoDotRomName);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package));
        fs::copy_file(kDemoDir / c.rom, home / "Libraries" / "ROMs" / c.rom,
                      fs::copy_options::overwrite_existing);
        const Run r = Headless({"--layout", (kDemoDir / c.package).string(), "--home",
                                home.string(), "--coin", kCoin10p, "--switch",
                                std::to_string(c.startSwitch) + "=1", "--frames", "400", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(AlphaText(r.out), c.winText);
        const std::vector<int> lamps = IntArray(r.out, "lamps");
        ASSERT_GE(lamps.size(), 16u);
        EXPECT_GT(lamps[kMPU3DemoWinLamp], 0);
        EXPECT_GT(lamps[size_t(kMPU3DemoFirstChaseLamp + c.chaseStop)], 0);
        const std::vector<int> meters = IntArray(r.out, "meters");
        ASSERT_GE(meters.size(), 4u);
        EXPECT_EQ(std::vector<int>(meters.begin(), meters.begin() + 4),
                  (std::vector<int>{1, 1, 1, 0}));
        const std::vector<int> paid = IntArray(r.out, "coins_paid");
        ASSERT_GE(paid.size(), 2u);
        EXPECT_EQ(paid[0], 1);
        EXPECT_EQ(paid[1], 0);
    }
}

}  // namespace
}  // namespace orvex::demogen::test

namespace orvex::demogen::test {
namespace {

// A layout load with no window to tell.
class NoWindowHooks final : public layoutfiles::LayoutLoadHooks {
  public:
    void LoadTexturesFromFiles() override {}
    void SetMainCaption(std::string_view) override {}
    void CreateMaps() override {}
    void LoadSoundROMs() override {}
    void LoadDotMatrixROMs() override {}
    void EnableLayoutMenus() override {}
    void UncheckDoorSwitchMenu() override {}
    void UncheckRefillSwitchMenu() override {}
    void SetStatisticsBoxes(int32_t, int32_t, int32_t) override {}
    void StartMachineStatistics(layoutfiles::DateTime) override {}
    void DisableRenderTimer() override {}
    layoutfiles::DateTime Now() override { return 0.0; }
};

// Four coins dropped one after another on the coin slot, as a player feeds
// them, and START held: four games, of which the first and the fourth win
// and pay. Each demo is loaded from the library's package as the window
// loads it.
TEST_F(DemoTest, EveryThirdGameOfAChaseDemoWinsAgain) {
    struct Case {
        std::string_view package;
        std::string_view rom;
        int startSwitch;
    };
    const Case cases[] = {
        {kMPU3DemoPackageName, kMPU3DemoRomName, kMPU3DemoStartSwitch},
        {kM1DemoPackageName, kM1DemoRomName, kM1DemoStartSwitch},
        {kSYS83DemoPackageName, kSYS83DemoRomName, kSYS83DemoStartSwitch},
        {kSYS85DemoPackageName, kSYS85DemoRomName, kSYS85DemoStartSwitch},
        {kScorp2DemoPackageName, kScorp2DemoRomName, kScorp2DemoStartSwitch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package));
        fs::copy_file(kDemoDir / c.rom, home / "Libraries" / "ROMs" / c.rom,
                      fs::copy_options::overwrite_existing);
        platform::RecordingMessageBoxes boxes;
        emulator::Emulator emu(boxes);
        platform::FakeClock clock;
        emu.InstallBoardServices({.clock = &clock});
        const core::Paths instance(root / "work");
        instance.CreateFolders(1);
        layoutfiles::LayoutFileData data;
        layoutfiles::LayoutPackage package(emu.Errors);
        ASSERT_NE(package.ExtractPackageToCurrent(kDemoDir / c.package, *instance.Current(1)), 0);
        NoWindowHooks hooks;
        emulator::EmulatorBoards boards(emu);
        layoutfiles::LayoutLoadSave loader({emu, data, package, instance, hooks, boards});
        loader.RomFolder = home / "Libraries" / "ROMs";
        loader.LoadLayout("1");
        boards::Board* board = emu.BoardFor(emu.CurrentTech);
        ASSERT_TRUE(board != nullptr && board->Running());

        const auto meter = [&](int32_t m) {
            return emu.Meters.At(m, emu.CurrentProfile).MeterValue;
        };
        const auto paid = [&] { return emu.Solenoids.At(0, emu.CurrentProfile).CoinsPaid; };
        // Emulated frames, not time: enough for the longest chase many times over.
        int frames = 0;
        const auto runUntil = [&](const std::function<bool()>& done) {
            while (!done() && frames < 5000 && board->Running()) {
                board->RunSlice();
                ++frames;
            }
            return done();
        };
        emu.Switches.At(c.startSwitch, emu.CurrentProfile).State = 1;
        for (int coin = 0; coin < 4; ++coin) {
            emu.DropCoin(
                input::CoinSignalFor(emulator::FindBoardEntry(emu.CurrentTech)->Facts->Coins, 3,
                                     MPU4KitOf(emu).Options.MarsType));
            ASSERT_TRUE(runUntil([&] { return meter(0) == coin + 1 && !board->CoinBusy(); }))
                << "coin " << coin;
            // The coin line rests low a while before the next coin.
            const int rest = frames + 5;
            runUntil([&] { return frames >= rest; });
        }
        ASSERT_TRUE(runUntil([&] { return meter(1) == 4; })) << "four games";
        EXPECT_EQ(paid(), 1) << "the second and third games lose";
        ASSERT_TRUE(runUntil([&] { return paid() == 2 && meter(2) == 2; })) << "the fourth wins";
        EXPECT_EQ(meter(0), 4);
        EXPECT_EQ(meter(1), 4);
    }
}

}  // namespace
}  // namespace orvex::demogen::test
