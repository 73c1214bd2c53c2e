// A layout package built here (our MPU4 demo program, a generated Layout.gam
// and pictures made in code) run by the headless runner for a few frames and
// drawn into a screenshot, sampled where each component must show.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "headless/headless_runner.h"
#include "layoutfiles/layout_file.h"
#include "layoutfiles/package.h"
#include "platform/gfx/image.h"
#include "platform/message_box.h"

// Once the GL driver's threads have run, the leak checker's thread-stopping
// tracer crashes at this program's exit; the panel's leaks are looked for by
// the other GL tests.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer calls this function for its options at start-up, before main, so the
    // setting needs no environment variable. It turns off the leak check and leaves the other
    // memory checks as they are.
    return "detect_leaks=0";
}

namespace orvex::tools::test {
namespace {

namespace fs = std::filesystem;
namespace gfx = platform::gfx;

// The colours are 0xAARRGGBB: red sits at bit 16, green at 8 and blue at 0, which are the shifts
// passed to Channel.
constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;  // the colour key: transparent
constexpr uint32_t kDark = 0xFF303030u;
constexpr uint32_t kYellow = 0xFFFFFF00u;

// Canvas places; the panel shows the canvas at scale 1 without scrolling.
struct Box {
    int x, y, w, h;
    // The right and bottom edges are outside, so kReel covers x 64 to 159. The casts keep the
    // comparison signed, as mixing int and uint32_t would turn a negative x into a huge number.
    bool Inside(uint32_t px, uint32_t py) const {
        return int(px) >= x && int(px) < x + w && int(py) >= y && int(py) < y + h;
    }
};
// The reel, display and digit boxes must lie on multiples of 8, because the background has one
// texel for 8 canvas pixels. A box off that grid would get a window that does not fit it.
constexpr Box kReel{64, 64, 96, 160};
constexpr int kAlphaCellW = 32;
constexpr Box kAlpha{256, 64, kAlphaCellW, 48};
constexpr Box kDigitLit{256, 192, 48, 80};   // digit 1 shows "1"
constexpr Box kDigitDark{320, 192, 48, 80};  // digit 8 is not driven
constexpr Box kLampLit{64, 320, 64, 64};     // lamp 18
constexpr Box kLampDark{160, 320, 64, 64};   // lamp 19
constexpr Box kTriacLamp{448, 320, 64, 64};  // on triac output 4
// The background picture covers the 2048-pixel canvas at 8 pixels a texel.
constexpr uint32_t kBackSize = 256;
constexpr uint32_t kBackScale = 2048 / kBackSize;

template <class F>
gfx::Image Picture(uint32_t w, uint32_t h, F colourAt) {
    gfx::Image picture{w, h, std::vector<gfx::D3DColor>(size_t(w) * h)};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) picture.pixels[size_t(y) * w + x] = colourAt(x, y);
    return picture;
}

gfx::Image Filled(uint32_t w, uint32_t h, uint32_t colour) {
    return Picture(w, h, [colour](uint32_t, uint32_t) { return colour; });
}

// A white block in the middle of a cell, transparent around it.
gfx::Image CentreBlock(uint32_t w, uint32_t h) {
    // The block spans the middle half each way. In a 32 by 48 cell it is x 8 to 23 and y 12 to 35,
    // so the centre sample at (16, 24) falls well away from its edge.
    return Picture(w, h, [w, h](uint32_t x, uint32_t y) {
        return x >= w / 4 && x < w * 3 / 4 && y >= h / 4 && y < h * 3 / 4 ? kWhite : kBlack;
    });
}

// Gives the largest difference among red, green and blue; alpha is left out. Between 0xFF808080
// and 0xFF888080 it is 8, which still passes the tests' limit of 8.
int ChannelDiff(gfx::D3DColor a, gfx::D3DColor b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

int Channel(gfx::D3DColor c, int shift) {
    return int((c >> shift) & 0xFF);
}

class LayoutScreenshotTest : public ::testing::Test {
  protected:
    // The layout names its program by file name, so the copies in Libraries/ROMs must bear the
    // names handed to BuildPackage.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvex-headless-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer. root is set after it succeeds; if it fails, TearDown gets an empty path
        // and deletes nothing.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root / "home";
        fs::create_directories(home / "Libraries" / "ROMs");
        fs::copy_file(fs::path(ORVEX_BINARY_DIR) / "tests/roms/mpu4/mpu4_demo.bin",
                      home / "Libraries" / "ROMs" / "demo.p1");
        fs::copy_file(fs::path(ORVEX_BINARY_DIR) / "tests/roms/mpu4/mpu4_triac.bin",
                      home / "Libraries" / "ROMs" / "triac.p1");
        package = root / "Demo.oxd";
        BuildPackage("demo.p1", package);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The layout on the program `rom`, written to `out`.
    void BuildPackage(const std::string& rom, const fs::path& out) {
        // Both packages are built in this one folder. A second call overwrites the layout and the
        // pictures, and the files stay after packing, which lets a test add to them and pack
        // again.
        const fs::path folder = root / "layout";
        fs::create_directories(folder);
        platform::RecordingMessageBoxes boxes;
        auto emu = std::make_unique<emulator::Emulator>(boxes);
        layoutfiles::LayoutFileData data;
        render::LayoutModel& layout = emu->Layout;
        layout.Settings.LayoutName = "Demo";
        layout.Settings.LayoutMachineW = 1024;
        layout.Settings.LayoutMachineH = 768;
        layout.Settings.LayoutBackBright = 255;
        data.Profiles[0].DecalName = "Standard";
        data.Profiles[0].ProRom[0] = rom;

        render::ReelRecord& reel = layout.Reels[0];
        reel.ReelType = 1;
        reel.ReelX = float(kReel.x);
        reel.ReelY = float(kReel.y);
        reel.ReelW = kReel.w;
        reel.ReelH = kReel.h;
        reel.ReelSteps = 96;
        reel.ReelVisSeg = 18;
        reel.ReelSymbolBright = 255;
        reel.ReelBackBright = 255;

        render::AlphaRecord& alpha = layout.Alphas[0];
        alpha.AlphaX = float(kAlpha.x);
        alpha.AlphaY = float(kAlpha.y);
        alpha.AlphaW = kAlpha.w;
        alpha.AlphaH = kAlpha.h;
        alpha.AlphaVisible = 1;
        alpha.AlphaColourR = alpha.AlphaColourG = alpha.AlphaColourB = 63;
        alpha.AlphaBackBright = 255;

        for (const auto& [index, box] : {std::pair{1, kDigitLit}, std::pair{8, kDigitDark}}) {
            render::Segs7Record& digit = layout.Segs7[size_t(index)];
            digit.Segs7X = float(box.x);
            digit.Segs7Y = float(box.y);
            digit.Segs7W = box.w;
            digit.Segs7H = box.h;
            digit.Segs7Visible = int32_t(render::Segs7Kind::SevenSeg);
            digit.Segs7BackBright = 255;
        }
        for (const auto& [index, box] : {std::pair{18, kLampLit}, std::pair{19, kLampDark}}) {
            render::LampRecord& lamp = layout.Lamps[size_t(index)];
            lamp.LampX = float(box.x);
            lamp.LampY = float(box.y);
            lamp.LampW = box.w;
            lamp.LampH = box.h;
            lamp.LampDrawType = int32_t(render::LampDrawType::NewDX);
            lamp.LampColR = lamp.LampColG = lamp.LampColb = 255.0f;
        }
        render::TriacLampRecord& triac = layout.TriacLamp;
        triac.X = float(kTriacLamp.x);
        triac.Y = float(kTriacLamp.y);
        triac.W = kTriacLamp.w;
        triac.H = kTriacLamp.h;
        triac.Enable = 1;
        triac.Select = 4;
        triac.Bright = 255;
        layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(*emu, data, 0);
        // The stream is a temporary, closed at the semicolon, so the text is on disk before
        // SaveOxdFile reads the folder. Binary mode keeps the line ends as WriteLayoutText made
        // them.
        std::ofstream(folder / "Layout.gam", std::ios::binary)
            << layoutfiles::WriteLayoutText(targets, 0.0);

        // Grey with transparent windows for the reel, the display and the digits.
        gfx::WritePng(
            Picture(kBackSize, kBackSize,
                    [](uint32_t x, uint32_t y) {
                        // A texel is judged by the canvas point at its corner: texel (8, 8) stands
                        // for (64, 64), the first one inside the reel window.
                        const uint32_t cx = x * kBackScale;
                        const uint32_t cy = y * kBackScale;
                        const Box alphaRow{kAlpha.x, kAlpha.y, 16 * kAlphaCellW, kAlpha.h};
                        // The lamps get no window, so plain grey shows where a lamp is unlit. The
                        // display needs all 16 cells cut out, x 256 to 767, while kAlpha is just
                        // the first cell.
                        for (const Box& b : {kReel, alphaRow, kDigitLit, kDigitDark})
                            if (b.Inside(cx, cy)) return kBlack;
                        return kGrey;
                    }),
            (folder / "0BackOff.png").string());
        // The band: red on its first half, green on its second.
        gfx::WritePng(
            Picture(4, 96, [](uint32_t, uint32_t y) { return y < 48 ? 0xFFFF0000u : 0xFF00FF00u; }),
            (folder / "ReelMask1.png").string());
        // This picture is wholly in the colour key, so the red or green sampled in the reel window
        // comes from the band.
        gfx::WritePng(Filled(4, 96, kBlack), (folder / "Reel1.png").string());
        gfx::WritePng(Filled(kAlpha.w, kAlpha.h, kDark), (folder / "AlphaSeg0.png").string());
        // The sixteen segment pictures carry the same centre block, so the centre of a cell turns
        // white whichever segments the character lights, and the test needs no knowledge of their
        // shapes.
        for (int k = 1; k <= 16; ++k) {
            gfx::WritePng(CentreBlock(kAlpha.w, kAlpha.h),
                          (folder / ("AlphaSeg" + std::to_string(k) + ".png")).string());
        }
        gfx::WritePng(Filled(kDigitLit.w, kDigitLit.h, kDark), (folder / "7Seg0.png").string());
        for (int k = 1; k <= 8; ++k) {
            gfx::WritePng(CentreBlock(kDigitLit.w, kDigitLit.h),
                          (folder / ("7Seg" + std::to_string(k) + ".png")).string());
        }
        // The lit artwork: a lit lamp shows its part of it, yellow.
        gfx::WritePng(Filled(kBackSize, kBackSize, kYellow), (folder / "0BackOn0.png").string());

        // Profile 0's saved RAM, which the program leaves alone at $0200.
        std::string ram(2048, '\0');
        // The two bytes differ from the zeros around them and from each other, so a lost, shifted
        // or swapped load shows up in the RAM dump.
        ram[0x200] = '\xA5';
        ram[0x201] = '\x5A';
        std::ofstream(folder / "RAM0.ram", std::ios::binary) << ram;

        layoutfiles::LayoutPackage writer(emu->Errors);
        ASSERT_TRUE(writer.SaveOxdFile(folder, out)) << emu->Errors.Lines().size();
    }

    struct Run {
        int status = 0;
        std::string out;
        std::string err;
    };
    Run Headless(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        Run r;
        r.status = RunHeadless(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    fs::path root;
    fs::path home;
    fs::path package;
};

TEST_F(LayoutScreenshotTest, PackageRunsAndEveryComponentShows) {
    const fs::path png = root / "out.png";
    const Run r = Headless({"--layout", package.string(), "--home", home.string(), "--frames", "12",
                            "--screenshot", png.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"frames\":12,"), std::string::npos) << r.out;
    // The text has 16 characters, one for each cell: six spaces, then O at index 6, the cell
    // sampled as lit below, while index 0 is the blank one.
    EXPECT_NE(r.out.find("\"text\":\"      OMED XEVRO\""), std::string::npos) << r.out;
    const size_t ram = r.out.find("\"ram\":\"");
    ASSERT_NE(ram, std::string::npos);
    // The key and its opening quote take 7 characters, and a byte prints as two hex digits, so
    // address 0x200 starts 1024 digits in. Four digits cover the two bytes that BuildPackage put
    // in RAM0.ram.
    EXPECT_EQ(r.out.substr(ram + 7 + 2 * 0x200, 4), "A55A");

    const gfx::Image shot = gfx::DecodePicture(gfx::ReadPictureFile(png.string()));
    // The picture has the layout's own 1024 by 768 size, which lets canvas coordinates serve as
    // picture coordinates below. The size is asserted before the sampling, as a smaller picture
    // would not hold the points.
    ASSERT_EQ(shot.width, 1024u);
    ASSERT_EQ(shot.height, 768u);
    const auto at = [&](int x, int y) { return shot.Pixel(uint32_t(x), uint32_t(y)); };
    const auto centre = [&](const Box& b) { return at(b.x + b.w / 2, b.y + b.h / 2); };

    EXPECT_LE(ChannelDiff(at(600, 600), kGrey), 8) << std::hex << at(600, 600);

    // The reel window shows the band, red or green, through the background.
    const gfx::D3DColor band = centre(kReel);
    // Where the reel rests is not fixed here, so either half of the band will do. The low blue
    // asked for next rules out white, which would pass this check.
    EXPECT_GT(std::max(Channel(band, 16), Channel(band, 8)), 200) << std::hex << band;
    EXPECT_LT(Channel(band, 0), 60) << std::hex << band;

    // Character 6 ("O") is lit; character 0 is a space, its back only.
    const Box lit{kAlpha.x + 6 * kAlphaCellW, kAlpha.y, kAlphaCellW, kAlpha.h};
    const Box space{kAlpha.x, kAlpha.y, kAlphaCellW, kAlpha.h};
    // Cell 6 starts at 256 + 6 * 32 = 448, which puts its centre at (464, 88). The dark back has
    // 48 in red, well under the limit of 100 for the space.
    EXPECT_GT(Channel(centre(lit), 16), 150) << std::hex << centre(lit);
    EXPECT_LT(Channel(centre(space), 16), 100) << std::hex << centre(space);

    EXPECT_LE(ChannelDiff(centre(kDigitLit), kWhite), 8) << std::hex << centre(kDigitLit);
    // The undriven digit must show its own back, 48 a channel. That is 80 away from the grey, so
    // bare background would not pass for it.
    EXPECT_LE(ChannelDiff(centre(kDigitDark), kDark), 8) << std::hex << centre(kDigitDark);

    // Lamp 18 lit shows the yellow artwork at its brightness; lamp 19 leaves
    // the background.
    const gfx::D3DColor lamp = centre(kLampLit);
    EXPECT_GT(Channel(lamp, 16), 120) << std::hex << lamp;
    EXPECT_GT(Channel(lamp, 8), 120) << std::hex << lamp;
    // The background's red and green of 128 would pass the two checks above; low blue is what
    // proves that the yellow artwork is showing.
    EXPECT_LT(Channel(lamp, 0), 40) << std::hex << lamp;
    EXPECT_LE(ChannelDiff(centre(kLampDark), kGrey), 8) << std::hex << centre(kLampDark);
}

// The cabinet lamp on triac output 4 lights in the picture while the
// machine drives that output, and stays dark while it does not.
TEST_F(LayoutScreenshotTest, TheTriacLampFollowsTheMachinesTriacPort) {
    const fs::path triacPackage = root / "Triac.oxd";
    BuildPackage("triac.p1", triacPackage);
    struct Case {
        const fs::path* package;
        bool lit;
    };
    // Both packages share the layout and the pictures and differ in the program, so a change in
    // the lamp comes from what the machine does. Yellow and grey are 128 apart in blue, far beyond
    // the limit of 8.
    for (const Case& k : {Case{&package, false}, Case{&triacPackage, true}}) {
        SCOPED_TRACE(k.package->filename().string());
        const fs::path png = root / "triac.png";
        const Run r = Headless({"--layout", k.package->string(), "--home", home.string(),
                                "--frames", "2", "--screenshot", png.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const gfx::Image shot = gfx::DecodePicture(gfx::ReadPictureFile(png.string()));
        const gfx::D3DColor lamp = shot.Pixel(uint32_t(kTriacLamp.x + kTriacLamp.w / 2),
                                              uint32_t(kTriacLamp.y + kTriacLamp.h / 2));
        EXPECT_LE(ChannelDiff(lamp, k.lit ? kYellow : kGrey), 8) << std::hex << lamp;
    }
}

// Wrong use of the options gives status 2 and a package that fails to load gives 1, while a
// refused sound ROM is reported with status 0. Messages are matched in part, so the rest of the
// text may vary.
TEST_F(LayoutScreenshotTest, ProblemsGiveClearErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string pkg = package.string();
    const Case cases[] = {
        {{"--layout", (root / "missing.oxd").string(), "--frames", "1"}, 1, "no layout package"},
        // No ROMs in this program folder: the program cannot load.
        {{"--layout", pkg, "--home", (root / "empty").string(), "--frames", "1"},
         1,
         "program ROMs did not load"},
        {{"--layout", pkg, "--tech", "0", "--frames", "1"}, 2, "--layout takes no --tech"},
        {{"--tech", "0", "--rom", "x.bin", "--frames", "1", "--screenshot", "a.png"},
         2,
         "go with --layout"},
    };
    for (const Case& c : cases) {
        const Run r = Headless(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Packages with bytes after their last element or cut short, and a
    // layout whose sound ROM climbs out of the ROM folder: each named.
    const auto stored = [&] {
        // A lambda called on the spot reads the whole package as raw bytes and closes the file on
        // return. The bad copies are made from these bytes, so the good package stays unchanged.
        std::ifstream in(package, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // 1u << 20 is 1048576, the byte count the message below must name.
    std::ofstream(root / "Padded.oxd", std::ios::binary) << stored << std::string(1u << 20, 'j');
    std::ofstream(root / "Cut.oxd", std::ios::binary) << stored.substr(0, stored.size() - 1);
    {
        const fs::path folder = root / "layout";
        // Adds a line to the Layout.gam that SetUp left in the folder. It stays there and also
        // goes into Broken.oxd further down, where status 1 must still come from the picture, as a
        // refused sound ROM alone gives 0.
        std::ofstream(folder / "Layout.gam", std::ios::binary | std::ios::app)
            << "SndRom, 0, ../escape.bin\r\n";
        platform::RecordingMessageBoxes boxes;
        std::string name;
        core::ErrorList errors(name, boxes);
        layoutfiles::LayoutPackage writer(errors);
        ASSERT_TRUE(writer.SaveOxdFile(folder, root / "Escape.oxd"));
    }
    const Case files[] = {
        {{"Padded.oxd"}, 1, "Damaged layout package: 1048576 bytes follow its last element"},
        {{"Cut.oxd"}, 1, "Damaged layout package: cut short, its last element ends at byte"},
        {{"Escape.oxd"},
         0,
         "SndRom: \"../escape.bin\" is not a file name in the ROM folder; the sound ROM is "
         "refused"},
    };
    for (const Case& c : files) {
        const Run r = Headless(
            {"--layout", (root / c.args[0]).string(), "--home", home.string(), "--frames", "1"});
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
    }

    // A picture of the layout's own that does not load fails a screenshot
    // run, which still draws what it has.
    {
        const fs::path folder = root / "layout";
        // No line is added to the layout text for this picture; its presence in the package is
        // enough for the loader to try it.
        std::ofstream(folder / "SideArt.png", std::ios::binary) << "not a picture";
        platform::RecordingMessageBoxes boxes;
        std::string name;
        core::ErrorList errors(name, boxes);
        layoutfiles::LayoutPackage writer(errors);
        ASSERT_TRUE(writer.SaveOxdFile(folder, root / "Broken.oxd"));
        const fs::path png = root / "broken.png";
        const Run broken = Headless({"--layout", (root / "Broken.oxd").string(), "--home",
                                     home.string(), "--frames", "1", "--screenshot", png.string()});
        EXPECT_EQ(broken.status, 1) << broken.err;
        EXPECT_NE(broken.err.find("LoadTexturesFromFiles"), std::string::npos) << broken.err;
        EXPECT_NE(broken.err.find("Broken.oxd did not all load"), std::string::npos) << broken.err;
        EXPECT_TRUE(fs::exists(png));
    }

    // A file that is not a package.
    std::ofstream(root / "junk.oxd") << "not a package";
    const Run r = Headless(
        {"--layout", (root / "junk.oxd").string(), "--home", home.string(), "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace orvex::tools::test
