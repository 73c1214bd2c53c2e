// The challenge and mini-game screens drawn through the GL device from fixed
// data and read back: each picture lands where the screen puts it, the
// wheel turned by its angle. Pictures are plain colours (the wheel has a
// colour a quarter) so a pixel tells which one is drawn there; the
// rasteriser gets a small tolerance.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "frontend/front_end_screens.h"
#include "gfx/picture_files.h"
#include "layoutfiles/game_viewer.h"
#include "library_fixture.h"
#include "online/lobby.h"
#include "online/online_client.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/gl_device.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "render/panel/device_setup.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"

// After the intro's area frames the leak checker's own thread tracer faults
// while it walks the main thread (in the checker, not in a leak: it does so
// even when asked to check in the middle of the test), so a process that ran
// that test skips the check; the other tests keep it.
namespace {
bool leakCheckFaults = false;
}
extern "C" int __lsan_is_turned_off() {
    return leakCheckFaults ? 1 : 0;
}

namespace orvex::frontend::test {
namespace {

namespace gfx = platform::gfx;

constexpr uint32_t kSize = 256;  // 2047 virtual units across

class NoText final : public FrontEndText {
  public:
    void RenderText(std::string_view, float, float, uint8_t, uint8_t, D3DColor, int32_t, float,
                    float, float) override {}
    float TextWidth(std::string_view, float, float) const override { return 0.0f; }
};

int ChannelDiff(gfx::D3DColor a, gfx::D3DColor b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// Picture colours, 0xRRGGBB.
constexpr gfx::D3DColor kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
constexpr gfx::D3DColor kBackdrop = 0x204060, kButton = 0x80C040, kOther = 0x604020;

class GlScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            device = gfx::GlDevice::CreateOffscreen(kSize, kSize);
        } catch (const gfx::GfxError& e) {
            FAIL() << "no OpenGL 3.3 context (run under xvfb-run): " << e.what();
        }
        render::SetDefaultStates(*device, 0);
        textures.emplace(device.get());
        screens.emplace(*device, *textures, text, state, viewer, errors, FrontEndScreenHooks{});
        screens->ResolutionX = kSize;
        screens->ResolutionY = kSize;
        data.lobby = &lobby;
        data.libraryCheck = &check;
        data.layoutsFolder = &layouts;
        data.miniGames = &client.Mini;
        screens->SetOnlineData(&data);
        // Everything not named below draws in one plain colour.
        for (auto& t : textures->Components.GameBackgrounds) t = Solid(kOther);
        for (auto& t : textures->Components.FrontEndPictures) t = Solid(kOther);
    }
    void TearDown() override { std::filesystem::remove_all(settingsFolder); }

    gfx::TexturePtr Picture(const gfx::Image& picture) {
        auto bytes = gfx::test::PngBytes(picture);
        return device->CreateTextureFromFileInMemoryEx(
            bytes, 0, 0, gfx::kD3DXDefault, 0, gfx::Format::Unknown, gfx::Pool::Managed,
            gfx::ImageFilter::Point, gfx::ImageFilter::Point, 0);
    }
    gfx::TexturePtr Solid(gfx::D3DColor rgb, uint32_t alpha = 0xFF) {
        return Picture(gfx::Image{8, 8, std::vector<gfx::D3DColor>(64, rgb | alpha << 24)});
    }
    // Red, green, blue and white quarters: top-left, top-right, bottom-left,
    // bottom-right.
    gfx::TexturePtr Quarters() {
        gfx::Image picture{16, 16, std::vector<gfx::D3DColor>(256)};
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                picture.pixels[y * 16 + x] =
                    0xFF000000u | (y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite));
        return Picture(picture);
    }
    // A backdrop whose every pixel differs from its neighbours, so a stale
    // or shifted pixel under a redrawn area shows.
    gfx::TexturePtr GradientBackdrop() {
        gfx::Image backdrop{64, 64, std::vector<gfx::D3DColor>(64 * 64)};
        for (uint32_t i = 0; i < 64 * 64; ++i)
            backdrop.pixels[i] = 0xFF000000u | (i % 64) * 4 << 16 | (i / 64) * 4 << 8 | 0x60;
        return Picture(backdrop);
    }
    // A fade step from each level to the next drawn in its areas only shows
    // what a whole frame at the new level shows (and the levels differ).
    static void ExpectFadeStepsShowWholeFrames(const std::function<gfx::Image(float)>& whole,
                                               const std::function<gfx::Image(float)>& step) {
        for (const auto& [from, to] : {std::pair{0.0f, 1.0f}, {200.0f, 37.0f}, {254.0f, 255.0f}}) {
            const gfx::Image expected = whole(to);
            whole(from);
            const gfx::Image shown = step(to);
            EXPECT_EQ(shown.pixels, expected.pixels) << from << " to " << to;
            EXPECT_NE(whole(from).pixels, expected.pixels) << from << " to " << to;
        }
    }
    gfx::TexturePtr& Games(size_t n) { return textures->Components.GameBackgrounds[n]; }
    gfx::TexturePtr& FrontEnd(size_t n) { return textures->Components.FrontEndPictures[n]; }

    gfx::Image Draw(int32_t screen) {
        state.ScreenState = screen;
        device->Clear(gfx::ClearFlags::Target, 0, 1.0f, 0);
        device->BeginScene();
        screens->RenderLayoutSelect();
        device->EndScene();
        return device->ReadBackBuffer();
    }

    struct Expect {
        uint32_t x, y;
        gfx::D3DColor rgb;
        const char* what;
    };
    void Check(const gfx::Image& image, std::initializer_list<Expect> expected) {
        for (const Expect& e : expected)
            EXPECT_LE(ChannelDiff(image.Pixel(e.x, e.y), e.rgb), 3)
                << e.what << ": pixel (" << e.x << ", " << e.y << ") is " << std::hex
                << image.Pixel(e.x, e.y) << ", expected " << e.rgb;
    }

    std::unique_ptr<gfx::GlDevice> device;
    std::optional<render::PanelTextures> textures;
    NoText text;
    FrontEndState state;
    TempLibrary lib;
    platform::RecordingMessageBoxes boxes;
    std::string layoutName;
    core::ErrorList errors{layoutName, boxes};
    layoutfiles::GameViewer viewer{lib.Layouts(), lib.Roms(), boxes};
    std::optional<FrontEndScreens> screens;
    online::Lobby lobby;
    std::array<uint8_t, 4> check{};
    std::filesystem::path layouts = lib.Layouts();
    std::filesystem::path settingsFolder =
        std::filesystem::temp_directory_path() / ("orvex-gl-screens-" + std::to_string(getpid()));
    platform::SettingsStore settings{settingsFolder / "settings.ini"};
    online::OnlineClient client{settings, boxes, errors, 10914};
    OnlineScreenData data;
};

TEST_F(GlScreensTest, ChallengeScreenShowsItsBackdropThroughTheFrameAndItsPlayButton) {
    Games(55) = Solid(kBackdrop);
    Games(56) = Solid(kButton);
    FrontEnd(48) = Solid(0, 0);  // a frame that lets everything through
    state.Nav.StartButtonEnabled = 1;
    Check(Draw(Screen::Challenge),
          {{40, 128, kBackdrop, "backdrop"}, {212, 194, kButton, "play button, normal look"}});
    Games(59) = Solid(kRed);
    state.Nav.StartButtonEnabled = 0;
    Check(Draw(Screen::Challenge), {{212, 194, kRed, "play button, disabled"}});
}

TEST_F(GlScreensTest, BingoShowsTheCardPanelTheLatestBallAndTheCallButton) {
    Games(8) = Solid(kBackdrop);
    Games(1) = Solid(kBlue);
    Games(32) = Solid(kWhite);  // balls 37 to 54
    Games(14) = Solid(kButton);
    Games(17) = Solid(kRed);
    auto& g = client.Mini.State;
    g.BingoStage = 1;
    g.BingoCallEnabled = 1;
    g.BallsCalled[0] = 40;
    g.BallsCalledCount = 1;
    Check(Draw(Screen::Bingo), {{10, 40, kBackdrop, "background"},
                                {128, 128, kBlue, "card panel"},
                                {37, 130, 0xDCDCDC, "ball 40 in RGB(220, 220, 220)"},
                                {212, 130, kButton, "call button"}});
    g.BingoCallEnabled = 0;
    Check(Draw(Screen::Bingo), {{212, 130, kRed, "call button, disabled"}});
}

TEST_F(GlScreensTest, RaffleTicketsKeepTheirPlaces) {
    Games(35) = Solid(kBackdrop);
    Games(40) = Solid(kButton);
    client.Mini.State.RaffleTickets[12] = 777;
    Check(Draw(Screen::Raffle), {{62, 97, kButton, "ticket 12, row 1 column 2"},
                                 {37, 97, kBackdrop, "place 11 holds no ticket"}});
}

TEST_F(GlScreensTest, TheSpinWheelIsDrawnTurnedByItsAngle) {
    Games(36) = Solid(kBackdrop);
    Games(2) = Quarters();
    Games(39) = Solid(kButton);
    Games(50) = Solid(kRed);
    auto& g = client.Mini.State;
    g.SpinSpeed = 0;  // the frame leaves the wheel where it is
    g.WheelAngle = 0;
    const gfx::Image upright = Draw(Screen::Spin);
    Check(upright, {{96, 64, kRed, "upright: red top-left"},
                    {160, 64, kGreen, "upright: green top-right"},
                    {96, 140, kBlue, "upright: blue bottom-left"},
                    {10, 200, kBackdrop, "lucky background"},
                    {212, 130, kRed, "stop button, inactive"}});
    g.WheelAngle = 90;
    Check(Draw(Screen::Spin), {{160, 64, kRed, "a quarter turn clockwise: red top-right"},
                               {96, 64, kBlue, "blue top-left"},
                               {160, 130, kGreen, "green bottom-right"},
                               {128, 175, kButton, "the picture below the wheel"}});
}

TEST_F(GlScreensTest, WhileALayoutOrAChallengeLoadsItsIntroArtFillsTheWindow) {
    // The intro art as the load makes it: from the working folder's
    // IntroArt.png, through the same picture loader.
    const std::filesystem::path file = lib.Layouts() / "IntroArt.png";
    {
        gfx::Image picture{16, 16, std::vector<gfx::D3DColor>(256)};
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                picture.pixels[y * 16 + x] =
                    0xFF000000u | (y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite));
        const auto bytes = gfx::test::PngBytes(picture);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    textures->Layout.IntroArtTexture = render::MakePictureTexture(*device, file.string());
    for (int32_t screen : {Screen::ChallengeRunning, Screen::LayoutRunning}) {
        SCOPED_TRACE(screen);
        Check(Draw(screen), {{32, 32, kRed, "top-left quarter"},
                             {224, 32, kGreen, "top-right quarter"},
                             {32, 224, kBlue, "bottom-left quarter"},
                             {224, 224, kWhite, "bottom-right quarter"}});
    }
    // A layout without intro art: the quad is drawn all the same, untextured.
    textures->Layout.IntroArtTexture.reset();
    Check(Draw(Screen::LayoutRunning), {{128, 128, kWhite, "the plain quad"}});
}

// A fade step on the intro redraws only the logo, in the boxes of its
// opaque texels, over the last frame: the picture is the whole frame's at
// that level. The logo (a disc, and a line under it apart from it) is
// stretched unevenly (narrowed across, widened down), its opaque texels
// ringed by half-transparent ones and holes, so a box a pixel short or a
// logo drawn over a stale pixel shows.
TEST_F(GlScreensTest, TheIntroLogoDrawnAloneInItsAreasShowsWhatAWholeFrameWould) {
    FrontEnd(0) = GradientBackdrop();
    gfx::Image logo{300, 100, std::vector<gfx::D3DColor>(300 * 100)};
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 300; ++x) {
            const int dx = int(x) - 170, dy = int(y) - 38;
            const int r2 = dx * dx * 9 / 100 + dy * dy;
            const bool line = y >= 80 && y < 86 && x >= 40 && x < 261;
            const uint32_t alpha = line || r2 < 400 ? ((x + y) % 11 == 0 ? 0 : 0xFF)
                                   : r2 < 500       ? 0x80
                                                    : 0;
            logo.pixels[y * 300 + x] = alpha << 24 | (x & 0xFF) << 16 | 0xC000 | (y * 2 & 0xFF);
        }
    FrontEnd(5) = Picture(logo);
    const auto whole = [&](float level) {
        state.Intro.IntroFadeLevel = level;
        return Draw(Screen::Intro);
    };
    const auto step = [&](float level) {
        state.Intro.IntroFadeLevel = level;
        EXPECT_TRUE(screens->AnimationDrawsAlone());
        for (const gfx::PixelRect& area : screens->AnimatedAreas()) {
            device->BeginAreaFrame(area);
            device->BeginScene();
            screens->RenderAnimationOnly();
            device->EndScene();
        }
        gfx::Image shown = device->ReadBackBuffer();
        device->Present();
        device->EndAreaFrame();
        return shown;
    };
    state.ScreenState = Screen::Intro;
    const std::vector<gfx::PixelRect> areas = screens->AnimatedAreas();
    ASSERT_EQ(areas.size(), 2u);
    int covered = 0;
    for (const gfx::PixelRect& a : areas) covered += (a.Right - a.Left) * (a.Bottom - a.Top);
    EXPECT_LT(covered, int(kSize * kSize) / 3);
    ExpectFadeStepsShowWholeFrames(whole, step);
    // Without a logo the quad is drawn untextured over everything.
    FrontEnd(5) = nullptr;
    EXPECT_TRUE(screens->AnimatedAreas().empty());
    leakCheckFaults = true;
}

// A fade step on the credits clears and draws the screen again in each
// line's box only: the picture is the whole frame's at the new level. The
// glyphs are the renderer's own, from a font whose texels differ in colour
// and alpha, so a box short of a glyph's filtered edge shows.
TEST_F(GlScreensTest, TheCreditsDrawnInTheirLineAreasShowWhatAWholeFrameWould) {
    FrontEnd(0) = GradientBackdrop();
    gfx::Image font{1024, 16, std::vector<gfx::D3DColor>(1024 * 16)};
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 1024; ++x)
            font.pixels[y * 1024 + x] = ((x * 7 + y * 13) % 5 == 0 ? 0x40u : 0xFFu) << 24 |
                                        (x & 0xFF) << 16 | (y * 16) << 8 | 0x80;
    textures->Components.ReelLampMasksAndFonts[10 + 16] = Picture(font);

    render::LayoutModel layout;
    render::ViewState view;
    render::EditState edit;
    machine::LampStrobe strobe;
    core::SeededRandom random{1};
    render::PanelRenderer renderer{
        *device, *textures,
        render::PanelModel{layout, view, edit, strobe, [] { return render::PanelDisplays{}; },
                           errors},
        random};
    renderer.Resolution = {float(kSize), float(kSize)};
    PanelRendererText glyphs(renderer);
    FrontEndScreens credits(*device, *textures, glyphs, state, viewer, errors,
                            FrontEndScreenHooks{});
    credits.ResolutionX = kSize;
    credits.ResolutionY = kSize;
    state.ScreenState = Screen::Credits;
    state.Intro.CreditsPage = 3;
    const auto whole = [&](float level) {
        state.Intro.IntroFadeLevel = level;
        device->Clear(gfx::ClearFlags::Target, 0, 1.0f, 0);
        device->BeginScene();
        credits.RenderLayoutSelect();
        device->EndScene();
        return device->ReadBackBuffer();
    };
    const auto step = [&](float level) {
        state.Intro.IntroFadeLevel = level;
        for (const gfx::PixelRect& area : credits.AnimatedAreas()) {
            device->BeginAreaFrame(area);
            device->Clear(gfx::ClearFlags::Target, 0, 1.0f, 0);
            device->BeginScene();
            credits.RenderLayoutSelect();
            device->EndScene();
        }
        gfx::Image shown = device->ReadBackBuffer();
        device->Present();
        device->EndAreaFrame();
        return shown;
    };
    const std::vector<gfx::PixelRect> areas = credits.AnimatedAreas();
    ASSERT_EQ(areas.size(), 4u);
    // Neighbouring lines' glyphs overlap by some rows: the boxes share none,
    // and stop short of the screen's right edge with the glyphs.
    for (size_t n = 1; n < areas.size(); ++n) EXPECT_EQ(areas[n - 1].Bottom, areas[n].Top);
    for (const gfx::PixelRect& a : areas) EXPECT_LT(a.Right, int32_t(kSize) - 20);
    ExpectFadeStepsShowWholeFrames(whole, step);
}

}  // namespace
}  // namespace orvex::frontend::test
