// Reference pictures through the GL device on an offscreen back buffer. The
// expected pixels are worked out here from the device's rules (pixel centres
// on integers, stage 0 = texture x diffuse with texture alpha, back buffer
// without alpha) and compared with a small tolerance for the rasteriser.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <SDL.h>

#include "gfx/picture_files.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/gl_device.h"

namespace orvex::platform::gfx {
namespace {

constexpr uint32_t kSize = 64;

int ChannelDiff(D3DColor a, D3DColor b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

#define EXPECT_PIXEL(image, x, y, expected, tolerance)                                   \
    EXPECT_LE(ChannelDiff((image).Pixel(x, y), expected), tolerance)                     \
        << "pixel (" << (x) << ", " << (y) << ") is " << std::hex << (image).Pixel(x, y) \
        << ", expected " << (expected)

TLVertex V(float x, float y, D3DColor diffuse, float u = 0, float v = 0) {
    return {x, y, 0.0f, 1.0f, diffuse, 0, u, v};
}

struct Quad {
    TLVertex v[4];
};

// Corners top-left, top-right, bottom-left, bottom-right, as the renderers
// give them.
Quad MakeQuad(float left, float top, float right, float bottom, D3DColor diffuse) {
    return {{V(left, top, diffuse, 0, 0), V(right, top, diffuse, 1, 0),
             V(left, bottom, diffuse, 0, 1), V(right, bottom, diffuse, 1, 1)}};
}

class GlDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            device = GlDevice::CreateOffscreen(kSize, kSize);
        } catch (const GfxError& e) {
            FAIL() << "no OpenGL 3.3 context (run under xvfb-run): " << e.what();
        }
        device->SetVertexShader(FVF::TLVertex);
        device->Clear(ClearFlags::Target, 0, 1.0f, 0);
        device->BeginScene();
    }

    void Draw(const Quad& q) {
        device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.v, sizeof(TLVertex));
    }

    Image Finish() {
        device->EndScene();
        return device->ReadBackBuffer();
    }

    TexturePtr MakeTexture(const Image& picture, D3DColor colorKey = 0) {
        auto bytes = test::PngBytes(picture);
        return device->CreateTextureFromFileInMemoryEx(
            bytes, 0, 0, kD3DXDefault, 0, Format::Unknown, Pool::Managed, ImageFilter::Point,
            ImageFilter::Point, colorKey);
    }

    std::unique_ptr<GlDevice> device;
};

TEST_F(GlDeviceTest, QuadCoversThePixelsWhoseCentresLieInside) {
    Draw(MakeQuad(8, 8, 16, 16, 0xFFFFFFFF));
    Image image = Finish();
    const D3DColor white = 0xFFFFFF, black = 0;
    struct Case {
        uint32_t x, y;
        D3DColor colour;
    } cases[] = {{8, 8, white}, {15, 15, white}, {15, 8, white},  {8, 15, white},
                 {7, 8, black}, {8, 7, black},   {16, 15, black}, {15, 16, black}};
    for (const Case& c : cases) EXPECT_PIXEL(image, c.x, c.y, c.colour, 0);
}

TEST_F(GlDeviceTest, TexelsLandOnPixelsOnlyWithTheHalfPixelShift) {
    Image picture{4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}};
    device->SetTexture(0, MakeTexture(picture));
    // Point sampling with the classic -0.5 offset maps texel n to pixel n.
    Draw(MakeQuad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFF));
    // Linear sampling of a quad on integer corners lands between texels.
    device->SetTextureStageState(0, TSS::MagFilter, TexFilter::Linear);
    device->SetTextureStageState(0, TSS::MinFilter, TexFilter::Linear);
    Draw(MakeQuad(0, 4, 4, 5, 0xFFFFFFFF));
    Image image = Finish();
    for (uint32_t x = 0; x < 4; ++x) EXPECT_PIXEL(image, x, 0, picture.Pixel(x, 0) & 0xFFFFFF, 0);
    EXPECT_PIXEL(image, 1, 4, 0x808000u, 3);  // halfway red-green
    EXPECT_PIXEL(image, 2, 4, 0x008080u, 3);  // halfway green-blue
}

TEST_F(GlDeviceTest, StageZeroModulatesColourAndTakesTextureAlpha) {
    device->Clear(ClearFlags::Target, 0xFF204060, 1.0f, 0);
    Image picture{2, 1, {0x80C86432, 0xFFC86432}};
    device->SetTexture(0, MakeTexture(picture));
    device->SetRenderState(RS::AlphaBlendEnable, 1);
    device->SetRenderState(RS::SrcBlend, Blend::SrcAlpha);
    device->SetRenderState(RS::DestBlend, Blend::InvSrcAlpha);
    // Diffuse alpha 0 must not matter: the texture's alpha decides.
    Draw(MakeQuad(-0.5f, -0.5f, 1.5f, 0.5f, 0x0080FFFF));
    Image image = Finish();
    // Texel (C8, 64, 32) x diffuse (80, FF, FF) = (64, 64, 32).
    EXPECT_PIXEL(image, 1, 0, 0x646432u, 2);
    // Half of that over the cleared (20, 40, 60).
    EXPECT_PIXEL(image, 0, 0, MakeARGB(0, 0x42, 0x52, 0x49), 3);
}

TEST_F(GlDeviceTest, AlphaTestPassesOnlyFullyOpaqueTexelsAndColourKeyMakesHoles) {
    device->Clear(ClearFlags::Target, 0xFF0000FF, 1.0f, 0);
    Image picture{3, 1, {0xFEFFFFFF, 0xFFFFFFFF, 0xFF000000}};
    device->SetTexture(0, MakeTexture(picture, 0xFF000000));
    device->SetRenderState(RS::AlphaRef, 255);
    device->SetRenderState(RS::AlphaFunc, Cmp::GreaterEqual);
    device->SetRenderState(RS::AlphaTestEnable, 1);
    Draw(MakeQuad(-0.5f, -0.5f, 2.5f, 0.5f, 0xFFFFFFFF));
    Image image = Finish();
    EXPECT_PIXEL(image, 0, 0, 0x0000FFu, 0);  // alpha 254: fails the test
    EXPECT_PIXEL(image, 1, 0, 0xFFFFFFu, 0);
    EXPECT_PIXEL(image, 2, 0, 0x0000FFu, 0);  // keyed black: a hole
}

TEST_F(GlDeviceTest, BlendFactorsReadDestinationAlphaAsOne) {
    struct Case {
        uint32_t src, dest;
        D3DColor expected;
    } cases[] = {
        {Blend::SrcAlpha, Blend::DestAlpha, 0x963232},     // src + dest
        {Blend::SrcAlpha, Blend::InvDestAlpha, 0x640000},  // src only
        {Blend::Zero, Blend::DestColor, 0x0A0A0A},         // dest x dest
        {Blend::DestColor, Blend::Zero, 0x140000},         // src x dest
    };
    for (const Case& c : cases) {
        device->Clear(ClearFlags::Target, 0xFF323232, 1.0f, 0);
        device->SetRenderState(RS::AlphaBlendEnable, 1);
        device->SetRenderState(RS::SrcBlend, c.src);
        device->SetRenderState(RS::DestBlend, c.dest);
        Draw(MakeQuad(0, 0, 4, 4, 0xFF640000));
        Image image = device->ReadBackBuffer();
        EXPECT_PIXEL(image, 1, 1, c.expected, 2) << "blend " << c.src << "/" << c.dest;
    }
    device->EndScene();
}

TEST_F(GlDeviceTest, VertexColoursAreArgbAndMirroredQuadsAreCulled) {
    Draw(MakeQuad(0, 0, 8, 8, 0xFF102030));
    Quad mirrored = MakeQuad(10, 0, 18, 8, 0xFFFFFFFF);
    std::swap(mirrored.v[0], mirrored.v[1]);
    std::swap(mirrored.v[2], mirrored.v[3]);
    Draw(mirrored);
    Quad alsoMirrored = MakeQuad(20, 0, 28, 8, 0xFFFFFFFF);
    std::swap(alsoMirrored.v[0], alsoMirrored.v[1]);
    std::swap(alsoMirrored.v[2], alsoMirrored.v[3]);
    device->SetRenderState(RS::CullMode, Cull::None);
    Draw(alsoMirrored);
    Image image = Finish();
    EXPECT_PIXEL(image, 4, 4, 0x102030u, 0);
    EXPECT_PIXEL(image, 14, 4, 0u, 0);
    EXPECT_PIXEL(image, 24, 4, 0xFFFFFFu, 0);
}

TEST_F(GlDeviceTest, LineListDrawsPixelRowsFromIntegerCoordinates) {
    TLVertex lines[4] = {V(2, 20, 0xFFFFFF00), V(10, 20, 0xFFFFFF00), V(30, 2, 0xFF00FFFF),
                         V(30, 12, 0xFF00FFFF)};
    device->DrawPrimitiveUP(PrimitiveType::LineList, 2, lines, sizeof(TLVertex));
    Image image = Finish();
    for (uint32_t x = 2; x < 10; ++x) EXPECT_PIXEL(image, x, 20, 0xFFFF00u, 0);
    EXPECT_PIXEL(image, 5, 19, 0u, 0);
    EXPECT_PIXEL(image, 5, 21, 0u, 0);
    for (uint32_t y = 2; y < 12; ++y) EXPECT_PIXEL(image, 30, y, 0x00FFFFu, 0);
    EXPECT_PIXEL(image, 29, 6, 0u, 0);
}

TEST_F(GlDeviceTest, DrawsSharingStatesAreBatchedInOrderAndRedundantChangesAreFree) {
    auto texture = MakeTexture(Image{1, 1, {0xFFFFFFFF}});
    device->SetTexture(0, texture);
    for (int i = 0; i < 50; ++i) {
        device->SetTexture(0, texture);
        device->SetRenderState(RS::AlphaBlendEnable, 0);
        device->SetTextureStageState(0, TSS::MagFilter, TexFilter::Point);
        Draw(MakeQuad(float(i % 8) * 4, 0, float(i % 8) * 4 + 4, 4, 0xFFFF0000));
    }
    // A state change splits the batch, and the later draw still lands on top.
    device->SetRenderState(RS::AlphaBlendEnable, 1);
    device->SetRenderState(RS::SrcBlend, Blend::One);
    device->SetRenderState(RS::DestBlend, Blend::Zero);
    Draw(MakeQuad(0, 0, 4, 4, 0xFF0000FF));
    Image image = Finish();
    const auto& counters = device->GetCounters();
    EXPECT_EQ(counters.drawCalls, 51u);
    EXPECT_EQ(counters.glDraws, 2u);
    EXPECT_EQ(counters.textureBinds, 1u);
    EXPECT_PIXEL(image, 1, 1, 0x0000FFu, 0);
    EXPECT_PIXEL(image, 5, 1, 0xFF0000u, 0);
}

// A logged frame that differs from the last in draws near each other and
// far apart redraws only the areas they cover, blended under and over
// others, and leaves the picture a whole frame would, with and without
// multisampling.
TEST(GlDeviceAreas, AFrameRedrawnInItsChangedAreasShowsWhatAWholeFrameWould) {
    for (uint32_t samples : {0u, 4u}) {
        std::unique_ptr<GlDevice> device;
        try {
            device = GlDevice::CreateOffscreen(320, 64, samples);
        } catch (const GfxError& e) {
            FAIL() << "no OpenGL 3.3 context (run under xvfb-run): " << e.what();
        }
        auto draw = [&](const Quad& q) {
            device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.v, sizeof(TLVertex));
        };
        auto frame = [&](bool changed, bool mustShow) {
            device->LogFrame(mustShow);
            device->SetVertexShader(FVF::TLVertex);
            device->Clear(ClearFlags::Target, 0xFF204060, 1.0f, 0);
            device->BeginScene();
            device->SetRenderState(RS::AlphaBlendEnable, 1);
            device->SetRenderState(RS::SrcBlend, Blend::SrcAlpha);
            device->SetRenderState(RS::DestBlend, Blend::InvSrcAlpha);
            draw(MakeQuad(0, 0, 320, 40, 0x80FF0000));
            draw(MakeQuad(20, 20, 28, 28, changed ? 0x80FFFF00 : 0xFFFFFFFF));
            draw(MakeQuad(24, 24, 60, 60, 0x8000FF00));
            draw(MakeQuad(280, 4, 300.5f, 12, changed ? 0xFF00FFFF : 0xFF0000FF));
            device->SetRenderState(RS::AlphaBlendEnable, 0);
            device->EndScene();
            device->Present();
            return device->ReadBackBuffer();
        };
        const Image before = frame(false, false);
        const Image partial = frame(true, false);
        EXPECT_EQ(device->LastFrameAreas().size(), 2u) << samples;
        EXPECT_NE(partial.Pixel(21, 21), before.Pixel(21, 21)) << samples;
        EXPECT_NE(partial.Pixel(290, 8), before.Pixel(290, 8)) << samples;
        const Image whole = frame(true, true);
        EXPECT_TRUE(device->LastFrameAreas().empty()) << samples;
        EXPECT_EQ(partial.pixels, whole.pixels) << samples;
    }
}

// Each stage state is drawn by a program made for it alone, up to 64 of
// them; past that, states share the program that reads them all from
// uniforms. A state draws the same pixels either way.
TEST(GlDevicePrograms, AStateDrawsTheSameByItsOwnProgramAndByTheSharedOne) {
    struct State {
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, alphaFunc;
    };
    // Operations 2-10; arguments diffuse 0, texture 2, factor 3, specular 4,
    // complement 0x10, alpha replicate 0x20; alpha functions 0 (off) to 8.
    const State states[] = {
        {4, 2, 0, 2, 2, 0, 0},        {2, 2, 0, 2, 2, 0, 7},    {3, 2, 0, 4, 2, 0, 5},
        {5, 2, 0, 4, 2, 0, 0},        {6, 2, 4, 5, 2, 4, 2},    {7, 2, 3, 3, 2, 3, 0},
        {8, 0x12, 0, 7, 0x22, 3, 4},  {9, 4, 0x32, 9, 2, 0, 6}, {10, 2, 0x10, 10, 3, 2, 3},
        {2, 0x22, 0, 6, 0x12, 4, 1},  {1, 2, 0, 1, 2, 0, 8},    {11, 2, 0, 4, 2, 0, 0},
    };
    const Image pattern{4, 4, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF,
                               0x80FFFF00, 0xFF00FFFF, 0x20FF00FF, 0xFF000000,
                               0xC0102030, 0xFF405060, 0x40708090, 0xFFA0B0C0,
                               0x00FFFFFF, 0xFF0000FF, 0x60C0FF40, 0xFFFF0000}};
    auto draw = [](GlDevice& d, const State& s) {
        d.SetTextureStageState(0, TSS::ColorOp, s.colorOp);
        d.SetTextureStageState(0, TSS::ColorArg1, s.colorArg1);
        d.SetTextureStageState(0, TSS::ColorArg2, s.colorArg2);
        d.SetTextureStageState(0, TSS::AlphaOp, s.alphaOp);
        d.SetTextureStageState(0, TSS::AlphaArg1, s.alphaArg1);
        d.SetTextureStageState(0, TSS::AlphaArg2, s.alphaArg2);
        d.SetRenderState(RS::AlphaTestEnable, s.alphaFunc != 0);
        if (s.alphaFunc != 0) d.SetRenderState(RS::AlphaFunc, s.alphaFunc);
        // Colours that change across the quad, so every argument differs
        // from pixel to pixel.
        TLVertex v[4] = {V(2, 2, 0xFF20C040, 0, 0), V(30, 2, 0x80FF8000, 1, 0),
                         V(2, 30, 0x40FFFFFF, 0, 1), V(30, 30, 0xC0101010, 1, 1)};
        v[0].specular = 0xFF804020;
        v[1].specular = 0x40FFFFFF;
        v[2].specular = 0x80008080;
        v[3].specular = 0xFF000000;
        d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(TLVertex));
    };
    auto picture = [&](GlDevice& d, bool fillFirst) {
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), d.Context());
        auto bytes = test::PngBytes(pattern);
        d.SetTexture(0, d.CreateTextureFromFileInMemoryEx(bytes, 0, 0, kD3DXDefault, 0,
                                                          Format::Unknown, Pool::Managed,
                                                          ImageFilter::Point, ImageFilter::Point, 0));
        d.SetVertexShader(FVF::TLVertex);
        d.SetTextureStageState(0, TSS::MagFilter, TexFilter::Linear);
        d.SetTextureStageState(0, TSS::MinFilter, TexFilter::Linear);
        d.SetRenderState(RS::TextureFactor, 0x80C04020);
        d.SetRenderState(RS::AlphaRef, 0x80);
        d.SetRenderState(RS::AlphaBlendEnable, 1);
        d.SetRenderState(RS::SrcBlend, Blend::SrcAlpha);
        d.SetRenderState(RS::DestBlend, Blend::InvSrcAlpha);
        d.BeginScene();
        // 64 other states take every program of a state's own.
        if (fillFirst)
            for (uint32_t k = 0; k < 64; ++k) draw(d, {4, 2, 64 + k, 2, 2, 0, 0});
        std::vector<Image> pictures;
        for (const State& s : states) {
            d.Clear(ClearFlags::Target, 0xFF204060, 1.0f, 0);
            draw(d, s);
            pictures.push_back(d.ReadBackBuffer());
        }
        d.EndScene();
        return pictures;
    };
    auto own = GlDevice::CreateOffscreen(32, 32);
    auto shared = GlDevice::CreateOffscreen(32, 32);
    const std::vector<Image> byOwn = picture(*own, false);
    EXPECT_EQ(own->GetCounters().programsMade, std::size(states));
    const std::vector<Image> byShared = picture(*shared, true);
    EXPECT_EQ(shared->GetCounters().programsMade, 64u);
    for (size_t i = 0; i < std::size(states); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(byOwn[i].pixels, byShared[i].pixels);
    }
    // The states draw pictures of their own, not one blank.
    std::set<std::vector<D3DColor>> unlike;
    for (const Image& p : byOwn) unlike.insert(p.pixels);
    EXPECT_GE(unlike.size(), std::size(states) - 2);
}

TEST_F(GlDeviceTest, ScreenshotRoundTripsThroughPng) {
    Draw(MakeQuad(0, 0, 32, 16, 0xFF336699));
    Image image = Finish();
    auto path = std::filesystem::path(::testing::TempDir()) / "gfx_screenshot.png";
    WritePng(image, path.string());
    Image again = DecodePicture(ReadPictureFile(path.string()));
    std::filesystem::remove(path);
    EXPECT_EQ(again.width, kSize);
    EXPECT_EQ(again.height, kSize);
    EXPECT_EQ(again.pixels, image.pixels);
    EXPECT_EQ(image.Pixel(40, 40), 0xFF000000u);  // opaque: no alpha in the back buffer
}

TEST(GlDeviceMultisample, ResolvedBackBufferKeepsSolidAreas) {
    std::unique_ptr<GlDevice> device;
    try {
        device = GlDevice::CreateOffscreen(kSize, kSize, 4);
    } catch (const GfxError& e) {
        FAIL() << "no OpenGL 3.3 context (run under xvfb-run): " << e.what();
    }
    device->SetVertexShader(FVF::TLVertex);
    device->Clear(ClearFlags::Target, 0, 1.0f, 0);
    device->BeginScene();
    Quad q = MakeQuad(8, 8, 24, 24, 0xFF00FF00);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.v, sizeof(TLVertex));
    device->EndScene();
    Image image = device->ReadBackBuffer();
    EXPECT_PIXEL(image, 16, 16, 0x00FF00u, 0);
    EXPECT_PIXEL(image, 30, 30, 0u, 0);
}

}  // namespace
}  // namespace orvex::platform::gfx

namespace orvex::platform::gfx {
namespace {

struct SdlWindow {
    SdlWindow() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            window =
                SDL_CreateWindow("gfx test", 0, 0, 96, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            video = true;
        }
    }
    ~SdlWindow() {
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
    bool video = false;
};

// The window's framebuffer as it stands, top row first.
Image ReadWindow(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Image shown{width, height, std::vector<D3DColor>(size_t(width) * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[((height - 1 - y) * width + x) * 4];
            shown.pixels[y * width + x] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    return shown;
}

// A 96 x 64 panel of one colour, presented whole or as the area alone.
void PresentPanel(GlDevice& device, D3DColor colour, std::optional<PixelRect> area) {
    device.Clear(ClearFlags::Target, 0xFF000000, 1.0f, 0);
    device.BeginScene();
    Quad q = MakeQuad(0, 0, 96, 64, colour);
    device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.v, sizeof(TLVertex));
    device.EndScene();
    device.PresentOnly(area);
    device.Present();
}

TEST(GlDirect3DTest, ReportsTheDriverAndCreatesAWindowedDeviceOfTheClientSize) {
    SdlWindow sdl;
    ASSERT_NE(sdl.window, nullptr) << "no window (run under xvfb-run): " << SDL_GetError();
    GlDirect3D d3d;
    ASSERT_EQ(d3d.GetAdapterCount(), 1u);
    EXPECT_NE(d3d.GetAdapterIdentifier(0, 0).Description[0], '\0');
    DeviceCaps caps = d3d.GetDeviceCaps(0, DeviceType::HAL);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_TRUE(caps.Caps2 & Caps::Caps2CanRenderWindowed);
    EXPECT_EQ(d3d.CheckDeviceMultiSampleType(0, DeviceType::HAL, Format::X8R8G8B8, true, 17),
              Result::InvalidCall);

    PresentParameters params;
    auto created = d3d.CreateDevice(0, DeviceType::HAL, sdl.window,
                                    CreateFlags::SoftwareVertexProcessing, params);
    EXPECT_EQ(params.BackBufferWidth, 96u);
    EXPECT_EQ(params.BackBufferHeight, 64u);
    auto* device = static_cast<GlDevice*>(created.get());
    int hookRuns = 0;
    device->SetPresentHook([&] { ++hookRuns; });
    device->SetVertexShader(FVF::TLVertex);
    for (int frame = 0; frame < 2; ++frame) {
        device->Clear(ClearFlags::Target, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        Quad q = MakeQuad(90, 60, 96, 64, 0xFFFF8000);
        device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.v, sizeof(TLVertex));
        device->EndScene();
        Image image = device->ReadBackBuffer();
        EXPECT_PIXEL(image, 95, 63, 0xFF8000u, 0) << "frame " << frame;
        EXPECT_PIXEL(image, 89, 63, 0u, 0);
        device->Present();
    }
    EXPECT_EQ(hookRuns, 2);
}

// A window of another shape than the panel has bars beside it. A frame that
// changes only an area must leave the rest of the window as the whole frame
// before it drew it (a present that cleared the window first showed a black
// window with only the changed area on it).
TEST(GlDirect3DTest, AnAreaOnlyPresentKeepsTheRestOfAWindowWithBars) {
    SdlWindow sdl;
    ASSERT_NE(sdl.window, nullptr) << "no window (run under xvfb-run): " << SDL_GetError();
    GlDirect3D d3d;
    PresentParameters params;
    auto created = d3d.CreateDevice(0, DeviceType::HAL, sdl.window,
                                    CreateFlags::SoftwareVertexProcessing, params);
    auto* device = static_cast<GlDevice*>(created.get());
    SDL_ShowWindow(sdl.window);
    SDL_SetWindowSize(sdl.window, 128, 64);
    Image shown;
    device->SetPresentHook([&] { shown = ReadWindow(128, 64); });
    device->SetVertexShader(FVF::TLVertex);
    auto frame = [&](D3DColor colour, std::optional<PixelRect> area) {
        PresentPanel(*device, colour, area);
    };
    // The window may get a fresh buffer at the first swap after a resize:
    // whatever is copied, the panel is never left black.
    frame(0xFF00FF00, std::nullopt);
    ASSERT_EQ(shown.width, 128u);
    EXPECT_PIXEL(shown, 64, 32, 0x00FF00u, 0);
    EXPECT_PIXEL(shown, 4, 32, 0u, 0) << "a bar beside the panel";
    frame(0xFFFF0000, PixelRect{0, 0, 8, 8});
    EXPECT_PIXEL(shown, 64, 32, 0xFF0000u, 0) << "a whole frame copied after the resize";

    // The panel sits at x 16..112; the area is its top-left 8 x 8 pixels.
    frame(0xFF0000FF, std::nullopt);
    frame(0xFFFF0000, PixelRect{0, 0, 8, 8});
    EXPECT_PIXEL(shown, 19, 3, 0xFF0000u, 0) << "the changed area";
    const D3DColor rest = device->KeepsWindowBuffer() ? 0x0000FFu : 0xFF0000u;
    EXPECT_PIXEL(shown, 64, 32, rest, 0) << "the panel outside the area";
    EXPECT_PIXEL(shown, 4, 32, 0u, 0) << "a bar beside the panel";
}

// The overlay (the menu bar over the panel's top rows) is drawn again only
// when it changed or the changed area reaches the rows it draws on: a small
// animation elsewhere leaves the window's copy of it as it was, and the
// window still shows it.
TEST(GlDirect3DTest, AnAreaOnlyPresentDrawsTheOverlayAgainOnlyWhenItOrItsRowsChanged) {
    SdlWindow sdl;
    ASSERT_NE(sdl.window, nullptr) << "no window (run under xvfb-run): " << SDL_GetError();
    GlDirect3D d3d;
    PresentParameters params;
    auto created = d3d.CreateDevice(0, DeviceType::HAL, sdl.window,
                                    CreateFlags::SoftwareVertexProcessing, params);
    auto* device = static_cast<GlDevice*>(created.get());
    if (!device->KeepsWindowBuffer()) GTEST_SKIP() << "the driver copies whole frames";
    // A menu bar of 8 rows over a panel of 96 x 64, which fits the window
    // below it exactly.
    constexpr int kTop = 8;
    SDL_ShowWindow(sdl.window);
    SDL_SetWindowSize(sdl.window, 96, 64 + kTop);
    device->SetPresentTop(kTop);
    uint64_t digest = 1;
    D3DColor overlayColour = 0xFF0000u;
    int hookRuns = 0;
    device->SetOverlayDigest([&] { return digest; });
    device->SetPresentHook([&] {
        ++hookRuns;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 64, 96, kTop);
        glClearColor(float((overlayColour >> 16) & 0xFF) / 255.0f,
                     float((overlayColour >> 8) & 0xFF) / 255.0f,
                     float(overlayColour & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    device->SetVertexShader(FVF::TLVertex);
    auto frame = [&](D3DColor colour, std::optional<PixelRect> area) {
        PresentPanel(*device, colour, area);
        return ReadWindow(96, 64 + kTop);
    };
    // Whole frames fill the window's buffer at its size first.
    frame(0xFF0000FF, std::nullopt);
    frame(0xFF0000FF, std::nullopt);
    ASSERT_EQ(hookRuns, 2);

    struct Case {
        const char* what;
        PixelRect area;  // back-buffer pixels; the panel starts kTop rows down
        bool overlayChanges;
        bool drawn;
    };
    const Case cases[] = {
        {"an area low on the panel", {40, 40, 48, 48}, false, false},
        {"the same area again", {40, 40, 48, 48}, false, false},
        {"the overlay changed", {40, 40, 48, 48}, true, true},
        {"an area at the panel's top rows", {40, 0, 48, 4}, false, true},
        {"an area low on the panel after them", {40, 40, 48, 48}, false, false},
    };
    D3DColor colour = 0xFF00FF00;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        colour ^= 0x00FFFF00;  // green and red in turn
        if (c.overlayChanges) {
            ++digest;
            overlayColour ^= 0xFFFF00u;
        }
        const int runs = hookRuns;
        const Image shown = frame(colour, c.area);
        EXPECT_EQ(hookRuns - runs, c.drawn ? 1 : 0);
        EXPECT_PIXEL(shown, 44, 2, overlayColour, 0) << "the overlay";
        EXPECT_PIXEL(shown, c.area.Left + 4, kTop + c.area.Top + 2, colour & 0xFFFFFFu, 0)
            << "the changed area";
        EXPECT_PIXEL(shown, 10, 30, 0x0000FFu, 0) << "the panel outside the area";
    }
}

}  // namespace
}  // namespace orvex::platform::gfx

namespace orvex::platform::gfx {
namespace {

// A small area frame in a window the panel fills at its own size is drawn
// straight onto the window, with no copy from the back buffer. Whatever the
// frame (edges on pixel centres and between them, blending, a culled quad,
// lines, a texture), the window shows below the menu bar exactly what a back
// buffer of its own shows for the same frames, through a changed overlay,
// areas in the overlay's rows, a window of another size and back, and a
// screenshot reads that same picture.
TEST(GlDirect3DTest, AnAreaDrawnOnTheWindowShowsWhatTheBackBufferWould) {
    SdlWindow sdl;
    ASSERT_NE(sdl.window, nullptr) << "no window (run under xvfb-run): " << SDL_GetError();
    GlDirect3D d3d;
    PresentParameters params;
    params.BackBufferWidth = 96;
    params.BackBufferHeight = 64;
    auto created = d3d.CreateDevice(0, DeviceType::HAL, sdl.window,
                                    CreateFlags::SoftwareVertexProcessing, params);
    auto* device = static_cast<GlDevice*>(created.get());
    if (!device->KeepsWindowBuffer()) GTEST_SKIP() << "the driver copies whole frames";
    // Each device draws in a context of its own, made current in turn.
    auto reference = GlDevice::CreateOffscreen(96, 64);
    SDL_Window* const referenceWindow = SDL_GL_GetCurrentWindow();
    auto use = [&](GlDevice& d) {
        SDL_GL_MakeCurrent(&d == device ? sdl.window : referenceWindow, d.Context());
    };
    constexpr int kTop = 8;
    SDL_ShowWindow(sdl.window);
    SDL_SetWindowSize(sdl.window, 96, 64 + kTop);
    device->SetPresentTop(kTop);
    uint64_t digest = 1;
    device->SetOverlayDigest([&] { return digest; });
    device->SetPresentHook([&] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 64, 96, kTop);
        glClearColor(float(digest & 1), 0.5f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    const Image pattern{4, 4, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                               0x80FFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF000000,
                               0xFF102030, 0xFF405060, 0x40708090, 0xFFA0B0C0,
                               0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}};
    auto texture = [&](GlDevice& d) {
        use(d);
        auto bytes = test::PngBytes(pattern);
        return d.CreateTextureFromFileInMemoryEx(bytes, 0, 0, kD3DXDefault, 0, Format::Unknown,
                                                 Pool::Managed, ImageFilter::Point,
                                                 ImageFilter::Point, 0);
    };
    const TexturePtr textures[2] = {texture(*device), texture(*reference)};

    // One frame: a backdrop, a textured and blended quad, then a "lamp"
    // whose place and colour the case sets, with a mirrored quad (culled)
    // and a line over it.
    struct Lamp {
        float left, top;
        D3DColor colour;
    };
    auto frame = [&](GlDevice& d, const TexturePtr& tex, bool mustShow, std::vector<Lamp> lamps) {
        use(d);
        auto draw = [&](const Quad& q) {
            d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.v, sizeof(TLVertex));
        };
        d.LogFrame(mustShow);
        d.SetVertexShader(FVF::TLVertex);
        d.Clear(ClearFlags::Target, 0xFF204060, 1.0f, 0);
        d.BeginScene();
        draw(MakeQuad(0, 0, 96, 64, 0xFF303030));
        d.SetTexture(0, tex);
        d.SetTextureStageState(0, TSS::MagFilter, TexFilter::Linear);
        d.SetRenderState(RS::AlphaBlendEnable, 1);
        d.SetRenderState(RS::SrcBlend, Blend::SrcAlpha);
        d.SetRenderState(RS::DestBlend, Blend::InvSrcAlpha);
        draw(MakeQuad(3.25f, 5.5f, 90.75f, 58.5f, 0xC0FFFFFF));
        d.SetTexture(0, nullptr);
        for (const Lamp& l : lamps) {
            draw(MakeQuad(l.left, l.top, l.left + 10, l.top + 7, l.colour));
            draw(MakeQuad(l.left + 2.5f, l.top + 1.5f, l.left + 7.5f, l.top + 5.5f, 0x80FFFFFF));
            Quad mirrored = MakeQuad(l.left, l.top, l.left + 5, l.top + 5, l.colour ^ 0xFFFFFF);
            std::swap(mirrored.v[0], mirrored.v[1]);
            std::swap(mirrored.v[2], mirrored.v[3]);
            draw(mirrored);
            TLVertex line[2] = {V(l.left, l.top + 3, l.colour ^ 0x00FF00),
                                V(l.left + 9, l.top + 6, l.colour ^ 0x00FF00)};
            d.DrawPrimitiveUP(PrimitiveType::LineList, 1, line, sizeof(TLVertex));
        }
        d.SetRenderState(RS::AlphaBlendEnable, 0);
        d.EndScene();
        d.Present();
    };
    auto check = [&](const char* what, bool mustShow, std::vector<Lamp> lamps, int width,
                     int height) {
        SCOPED_TRACE(what);
        frame(*reference, textures[1], mustShow, lamps);
        frame(*device, textures[0], mustShow, lamps);
        use(*reference);
        const Image expected = reference->ReadBackBuffer();
        use(*device);
        // The first swap at a new size may show a fresh buffer.
        if (width == 96 && height == 64 + kTop && std::string(what) != "a whole frame") {
            const Image shown = ReadWindow(96, 64 + kTop);
            int wrong = 0;
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 96; ++x)
                    wrong += (shown.Pixel(x, y + kTop) & 0xFFFFFFu) !=
                             (expected.Pixel(x, y) & 0xFFFFFFu);
            EXPECT_EQ(wrong, 0) << "panel pixels that differ from the back buffer's";
            const D3DColor overlay = (digest & 1) ? 0xFF8040u : 0x008040u;
            EXPECT_PIXEL(shown, 50, 3, overlay, 1) << "the overlay";
        }
        EXPECT_EQ(device->ReadBackBuffer().pixels, expected.pixels) << "the screenshot";
    };

    struct Case {
        const char* what;
        std::vector<Lamp> lamps;
        bool overlayChanges;
        bool onWindow;  // drawn on the window, with no copy of the back buffer
    };
    const Case cases[] = {
        {"a lamp low on the panel", {{40.5f, 40, 0xFFFF0000}}, false, true},
        {"the lamp again in another colour", {{40.5f, 40, 0xFF00FF00}}, false, true},
        {"two lamps far apart", {{40.5f, 40, 0xFF0000FF}, {70, 20.5f, 0xFFFFFF00}}, false, true},
        {"the overlay changed", {{40.5f, 40, 0xFFFF00FF}, {70, 20.5f, 0xFFFFFF00}}, true, false},
        {"a lamp in the overlay's rows",
         {{40.5f, 40, 0xFFFF00FF}, {70, 20.5f, 0xFFFFFF00}, {10, 0, 0xFF00FF00}}, false, false},
        {"lamps low again",
         {{40.5f, 40, 0xFF00FFFF}, {70, 20.5f, 0xFF800000}, {10, 0, 0xFF00FF00}}, false, true},
    };
    const int sizes[][2] = {{96, 64 + kTop}, {150, 120}, {96, 64 + kTop}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        SDL_SetWindowSize(sdl.window, size[0], size[1]);
        // Whole frames fill the window's buffer at its size first.
        check("a whole frame", true, {{40.5f, 40, 0xFF808080}}, size[0], size[1]);
        check("a whole frame again", true, {{40.5f, 40, 0xFF808080}}, size[0], size[1]);
        for (const Case& c : cases) {
            if (c.overlayChanges) ++digest;
            const auto counters = device->GetCounters();
            check(c.what, false, c.lamps, size[0], size[1]);
            const bool onWindow = c.onWindow && size[0] == 96;
            EXPECT_EQ(device->GetCounters().windowFrames - counters.windowFrames, onWindow ? 1u : 0u)
                << c.what;
            EXPECT_EQ(device->GetCounters().panelCopies - counters.panelCopies, onWindow ? 0u : 1u)
                << c.what;
        }
    }
}

}  // namespace
}  // namespace orvex::platform::gfx
