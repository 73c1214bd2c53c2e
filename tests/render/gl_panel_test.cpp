// Reference pictures of whole panel frames through the GL device: a layout
// folder is loaded as textures, the frame composed offscreen and read back.
// Expected pixels follow from the artwork and the blend rules, compared with
// a small tolerance for the rasteriser.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/temp_folder.h"
#include "gfx/picture_files.h"
#include "platform/gfx/gfx_error.h"
#include "platform/message_box.h"
#include "render/panel/headless_panel.h"

namespace orvex::render {
namespace {

namespace gfx = platform::gfx;
namespace fs = std::filesystem;

int ChannelDiff(gfx::D3DColor a, gfx::D3DColor b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

#define EXPECT_PIXEL(image, x, y, expected)                                              \
    EXPECT_LE(ChannelDiff((image).Pixel(x, y), expected), 3)                             \
        << "pixel (" << (x) << ", " << (y) << ") is " << std::hex << (image).Pixel(x, y) \
        << ", expected " << (expected)

// The reel of the test layout: a red block under the background's window,
// drawn through the device as a reel renderer would.
class RedReel final : public PanelComponentRenderers {
  public:
    gfx::Device* device = nullptr;
    void RenderNormalVerticalReelDisabledLamping(int32_t) override {
        device->SetRenderState(gfx::RS::AlphaBlendEnable, 0);
        device->SetRenderState(gfx::RS::AlphaTestEnable, 0);
        device->SetTexture(0, nullptr);
        const gfx::D3DColor red = 0xFFFF0000;
        gfx::TLVertex v[4] = {{40, 40, 0, 1, red, 0, 0, 0},
                              {216, 40, 0, 1, red, 0, 1, 0},
                              {40, 216, 0, 1, red, 0, 0, 1},
                              {216, 216, 0, 1, red, 0, 1, 1}};
        device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, v, sizeof(gfx::TLVertex));
    }
};

void WritePicture(const fs::path& path, const gfx::Image& picture) {
    auto bytes = gfx::test::PngBytes(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 16 x 16 grey with a black (colour-keyed) window over texels 4 to 11.
gfx::Image BackgroundWithWindow() {
    gfx::Image picture{16, 16, std::vector<gfx::D3DColor>(256, 0xFF808080)};
    for (uint32_t y = 4; y < 12; ++y)
        for (uint32_t x = 4; x < 12; ++x) picture.pixels[y * 16 + x] = 0xFF000000;
    return picture;
}

class GlPanelTest : public ::testing::Test {
  protected:
    GlPanelTest() {
        fs::create_directories(instance);
        fs::create_directories(components);
        WritePicture(instance / "0BackOff.png", BackgroundWithWindow());
        WritePicture(instance / "0BackOn0.png",
                     gfx::Image{16, 16, std::vector<gfx::D3DColor>(256, 0xFFFFFF00)});
        layout.Settings.LayoutMachineW = 2047;
        layout.Settings.LayoutMachineH = 2047;
        layout.Settings.LayoutBackBright = 255;
        view.Scale = 0.125f;  // the canvas fills the 256 x 256 back buffer
        layout.Reels[0].ReelType = 1;
        for (auto& lamp : layout.Lamps) lamp.LampDrawType = 0;
        LampRecord& lamp = layout.Lamps[1];  // lamp 0 is drawn twice a frame
        lamp.LampDrawType = 3;
        lamp.LampLit = 1;
        lamp.LampW = lamp.LampH = 256;
        lamp.LampBlendable = 1;
        lamp.LampColR = lamp.LampColG = lamp.LampColb = 255;
        lamp.LampBrightness = 255;
        sources.instanceFolder = instance;
        sources.componentsFolder = components;
        sources.lamps = &layout.Lamps;
    }

    void SetUp() override {
        try {
            panel = std::make_unique<HeadlessPanel>(
                PanelModel{layout, view, edit, strobe, [this] { return displays; }, errors}, 256,
                256, random);
        } catch (const gfx::GfxError& e) {
            FAIL() << "no OpenGL 3.3 context (run under xvfb-run): " << e.what();
        }
        reel.device = &panel->Device();
        panel->Renderer().SetComponentRenderers(&reel);
        panel->LoadTextures(pack, sources, errors);
    }

    test::TempFolder folder;
    fs::path instance = folder.Path() / "Current" / "1";
    fs::path components = folder.Path() / "Components";
    platform::RecordingMessageBoxes boxes;
    std::string layoutName = "Test";
    core::ErrorList errors{layoutName, boxes};
    layoutfiles::ComponentPack pack{errors, boxes, components};
    LayoutModel layout;
    ViewState view;
    EditState edit;
    machine::LampStrobe strobe;
    PanelDisplays displays{AlphaStyle::MPU4, SegStyle::MPU4};
    core::SeededRandom random{99};
    TextureLoadSources sources;
    RedReel reel;
    std::unique_ptr<HeadlessPanel> panel;
};

TEST_F(GlPanelTest, ReelShowsThroughTheBackgroundsKeyedWindowAndTheLampBlendsOverIt) {
    gfx::Image frame = panel->Capture();
    ASSERT_EQ(frame.width, 256u);
    EXPECT_PIXEL(frame, 128, 128, 0xFF0000u);  // the reel, through the window
    EXPECT_PIXEL(frame, 70, 70, 0xFF0000u);
    EXPECT_PIXEL(frame, 50, 128, 0x808080u);   // the reel, hidden by the artwork
    EXPECT_PIXEL(frame, 230, 230, 0x808080u);  // the artwork alone
    // SRCCOLOR x yellow + DESTCOLOR x grey: (1 + 0.25, 1 + 0.25, 0.25).
    EXPECT_PIXEL(frame, 16, 16, 0xFFFF40u);
    EXPECT_PIXEL(frame, 40, 16, 0x808080u);  // beyond the lamp
}

TEST_F(GlPanelTest, BackgroundBrightnessDarkensTheArtwork) {
    layout.Settings.LayoutBackBright = 128;
    layout.Lamps[1].LampLit = 0;
    gfx::Image frame = panel->Capture();
    EXPECT_PIXEL(frame, 230, 230, 0x404040u);
    EXPECT_PIXEL(frame, 128, 128, 0xFF0000u);
}

// Show Map: the designer's preview of a Back On layer shows the layer's
// lamp map in its place, white where the layer has lamp art and the map's
// key colour left out; without it, the layer's own picture.
TEST_F(GlPanelTest, ShowMapDrawsTheLayersLampMapOverThePreview) {
    gfx::Image map{16, 16, std::vector<gfx::D3DColor>(256, 0xFF000000)};
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) map.pixels[y * 16 + x] = 0xFFFFFFFF;
    WritePicture(instance / "MapPic1.png", map);
    panel->Textures().Layout.MapTextures[0] =
        MakePictureTexture(panel->Device(), (instance / "MapPic1.png").string());
    edit.EditMode = 1;
    edit.EditBackPreview = 1;
    edit.EditBackImage = 3;  // "On Bitmap 1"

    edit.EditShowMap = 1;
    gfx::Image frame = panel->Capture();
    EXPECT_PIXEL(frame, 40, 40, 0xFFFFFFu);  // the lamp art's area
    EXPECT_PIXEL(frame, 120, 120, 0xFFFFFFu);
    EXPECT_PIXEL(frame, 200, 60, 0x000000u);  // no art: nothing drawn
    EXPECT_PIXEL(frame, 200, 200, 0x000000u);

    edit.EditShowMap = 0;
    frame = panel->Capture();
    EXPECT_PIXEL(frame, 40, 40, 0xFFFF00u);  // the Back On picture itself
    EXPECT_PIXEL(frame, 200, 200, 0xFFFF00u);
}

TEST_F(GlPanelTest, ScreenshotWritesTheComposedPanelAsPng) {
    fs::path png = folder.Path() / "out.png";
    for (int frame = 0; frame < 3; ++frame) panel->Renderer().Render();
    panel->WriteScreenshot(png);
    gfx::Image written = gfx::DecodePicture(gfx::ReadPictureFile(png.string()));
    ASSERT_EQ(written.width, 256u);
    ASSERT_EQ(written.height, 256u);
    EXPECT_PIXEL(written, 128, 128, 0xFF0000u);
    EXPECT_PIXEL(written, 230, 230, 0x808080u);
    EXPECT_THROW(panel->WriteScreenshot(folder.Path() / "missing" / "out.png"), gfx::GfxError);
}

}  // namespace
}  // namespace orvex::render
