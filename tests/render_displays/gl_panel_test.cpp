// A layout with a reel, an alphanumeric display, a seven-segment digit and
// a dot matrix drawn through the GL device on an offscreen back buffer, with
// pictures made here, read back at points where each component must show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gfx/picture_files.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/gl_device.h"
#include "platform/message_box.h"
#include "render/displays/display_renderers.h"
#include "render/panel/device_setup.h"

namespace orvex::render::test {
namespace {

namespace gfx = platform::gfx;

constexpr uint32_t kSize = 256;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;  // the colour key: transparent

int ChannelDiff(D3DColor a, D3DColor b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

#define EXPECT_PIXEL(image, x, y, expected)                                              \
    EXPECT_LE(ChannelDiff((image).Pixel(x, y), expected), 3)                             \
        << "pixel (" << (x) << ", " << (y) << ") is " << std::hex << (image).Pixel(x, y) \
        << ", expected " << (expected)

class GlPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            device = gfx::GlDevice::CreateOffscreen(kSize, kSize);
        } catch (const gfx::GfxError& e) {
            GTEST_FAIL() << "no OpenGL 3.3 context (run under xvfb-run): " << e.what();
        }
        SetDefaultStates(*device, 0);
        filters.AlphaDisplayFilter = filters.DotMatrixFilter = filters.ReelsFilter =
            filters.Segs7Filter = gfx::TexFilter::Point;
        textures.SetDevice(device.get());
        renderers = std::make_unique<DisplayRenderers>(
            DisplayContext{*device, textures, layout, view, edit, filters,
                           [] { return PanelDisplays{}; }, errors});
        BuildLayout();
    }

    // A picture of w x h filled by a predicate: white where it holds, the
    // transparent key elsewhere (or the given background).
    template <class F>
    gfx::TexturePtr Picture(uint32_t w, uint32_t h, F inside, uint32_t on = kOpaqueWhite,
                            uint32_t off = kBlack) {
        gfx::Image picture{w, h, std::vector<D3DColor>(size_t(w) * h)};
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) picture.pixels[y * w + x] = inside(x, y) ? on : off;
        return MakePictureTextureFromMemory(*device, gfx::test::PngBytes(picture));
    }

    void BuildLayout() {
        auto all = [](uint32_t, uint32_t) { return true; };
        textures.Components.AlphaPicture = Picture(1, 1, all);

        // Reel 0: a band whose first half is red and second half green.
        ReelRecord& reel = layout.Reels[0];
        reel.ReelType = 1;
        reel.ReelX = 10.0f;
        reel.ReelY = 10.0f;
        reel.ReelW = 60;
        reel.ReelH = 100;
        reel.ReelSteps = 96;
        reel.ReelVisSeg = 18;
        reel.ReelSymbolBright = 255;
        reel.ReelBackBright = 255;
        textures.Layout.ReelMaskTextures[0] = Picture(
            4, 96, [](uint32_t, uint32_t y) { return y < 48; }, 0xFFFF0000u, 0xFF00FF00u);
        textures.Layout.ReelTextures[0] = Picture(4, 96, [](uint32_t, uint32_t) { return false; });

        // The alphanumeric display: "1" in character 0 (segments of bits 7
        // and 11: the centre verticals), tinted blue by the red setting.
        AlphaRecord& alpha = layout.Alphas[0];
        alpha.AlphaX = 100.0f;
        alpha.AlphaY = 150.0f;
        alpha.AlphaW = 10;
        alpha.AlphaH = 20;
        alpha.AlphaVisible = 1;
        alpha.AlphaColourR = 255;
        alpha.AlphaBackBright = 10;
        alpha.AlphaBrightness = 31;
        alpha.AlphaChars.fill(32);
        alpha.AlphaChars[0] = 49;
        alpha.AlphaPunct.fill(kAlphaNoMark);
        auto& set0 = textures.Layout.AlphaSegTextures[0];
        set0[0] = Picture(10, 20, all, 0xFF404040u);
        set0[8] = Picture(10, 20, [](uint32_t x, uint32_t y) { return x >= 4 && x < 6 && y < 10; });
        set0[12] =
            Picture(10, 20, [](uint32_t x, uint32_t y) { return x >= 4 && x < 6 && y >= 10; });

        // A seven-segment digit with its top bar (slot 1) driven.
        Segs7Record& digit = layout.Segs7[0];
        digit.Segs7X = 10.0f;
        digit.Segs7Y = 150.0f;
        digit.Segs7W = 30;
        digit.Segs7H = 50;
        digit.Segs7Visible = int32_t(Segs7Kind::SevenSeg);
        digit.Segs7BackBright = 255;
        digit.Segs7SegLit[1] = 1;
        textures.Layout.SevenSegTextures[0] = Picture(30, 50, all, 0xFF202020u);
        textures.Layout.SevenSegTextures[2] =
            Picture(30, 50, [](uint32_t, uint32_t y) { return y < 6; });

        // The dot matrix with dot (0, 0) lit green over a blue glass.
        DotMatRecord& dm = layout.DotMat;
        dm.DotMatX = 100.0f;
        dm.DotMatY = 60.0f;
        dm.DotMatW = 2;
        dm.DotMatH = 2;
        dm.DotMatVisible = 1;
        dm.DotMatColourG = 255;
        dm.DotMatGlassColourB = 0x40;
        textures.Layout.SevenSegGlassTexture = Picture(1, 1, all);
        dots.DotMatrixDots[0] = 1;
        renderers->SetDotMatrix(&dots);
    }

    gfx::Image DrawFrame() {
        device->Clear(gfx::ClearFlags::Target, 0, 1.0f, 0);
        device->BeginScene();
        renderers->RenderNormalVerticalReelDisabledLamping(0);
        renderers->RenderMPU4AlphaDisplay_2D(0);
        renderers->RenderMPU47SegDisplay(0);
        renderers->RenderDotMatrix();
        device->EndScene();
        return device->ReadBackBuffer();
    }

    std::unique_ptr<gfx::GlDevice> device;
    platform::RecordingMessageBoxes boxes;
    std::string layoutName = "GL";
    core::ErrorList errors{layoutName, boxes};
    LayoutModel layout;
    ViewState view;
    EditState edit;
    FilterSettings filters;
    PanelTextures textures;
    DotMatrixView dots;
    std::unique_ptr<DisplayRenderers> renderers;
};

TEST_F(GlPanelTest, EveryComponentShowsWhereItIsPlaced) {
    gfx::Image frame = DrawFrame();
    EXPECT_TRUE(errors.Lines().empty());

    EXPECT_PIXEL(frame, 40, 60, 0xFFFF0000u);  // reel window: the band's first steps
    EXPECT_PIXEL(frame, 75, 60, kBlack);       // beside the reel

    // Alpha character 0 in the rightmost cell (240-250): a blue segment
    // added to the back (0x40 x 40 / 255 in blue).
    EXPECT_PIXEL(frame, 245, 155, 0xFF0000FFu);
    EXPECT_PIXEL(frame, 245, 165, 0xFF0000FFu);
    EXPECT_PIXEL(frame, 241, 155, 0xFF00000Au);
    EXPECT_PIXEL(frame, 95, 160, 0xFF00000Au);  // a space: back only

    EXPECT_PIXEL(frame, 25, 152, 0xFFFFFFFFu);  // the digit's driven top bar
    EXPECT_PIXEL(frame, 25, 180, 0xFF202020u);  // its back

    EXPECT_PIXEL(frame, 101, 61, 0xFF00FF40u);   // lit dot over the glass
    EXPECT_PIXEL(frame, 105, 61, 0xFF000040u);   // dark dot: glass only
    EXPECT_PIXEL(frame, 230, 102, 0xFF000040u);  // the glass ends before x 231, y 103
    EXPECT_PIXEL(frame, 232, 102, kBlack);
}

TEST_F(GlPanelTest, TurningTheReelMovesTheBand) {
    layout.Reels[0].ReelPosition = 48;
    gfx::Image frame = DrawFrame();
    EXPECT_PIXEL(frame, 40, 60, 0xFF00FF00u);
}

}  // namespace
}  // namespace orvex::render::test
