// Frames per second of a busy panel frame through the GL device: a blended,
// alpha-tested background, six reel strips, and 256 blended lamp quads over
// 32 lamp pictures (so the texture changes from one lamp to the next) or
// over one picture (so the lamps batch). Run under xvfb-run or with SDL's
// offscreen video driver. BM_IntroFrame gives the CPU time (all threads) of
// one whole frame of the front end's intro.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"

namespace orvex::platform::gfx {
namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

struct Scene {
    std::unique_ptr<GlDevice> device;
    TexturePtr background;
    TexturePtr reel;
    std::vector<TexturePtr> lamps;
};

// Textures come from files, as the program's own do.
TexturePtr TextureOf(GlDevice& device, const Image& picture) {
    std::string path = "/tmp/orvex_bench_gfx_" + std::to_string(getpid()) + ".png";
    WritePng(picture, path);
    auto texture =
        device.CreateTextureFromFileEx(path, 0, 0, kD3DXDefault, 0, Format::Unknown, Pool::Managed,
                                       ImageFilter::Point, ImageFilter::Point, 0xFF000000);
    std::remove(path.c_str());
    return texture;
}

TexturePtr Texture(GlDevice& device, uint32_t w, uint32_t h, D3DColor colour) {
    Image picture{w, h, std::vector<D3DColor>(size_t(w) * h, colour)};
    for (uint32_t i = 0; i < w * h; i += 7) picture.pixels[i] = 0xFF000000;  // keyed holes
    return TextureOf(device, picture);
}

void Quad(GlDevice& device, float l, float t, float r, float b, D3DColor colour, float v0 = 0,
          float v1 = 1) {
    TLVertex q[4] = {{l, t, 0, 1, colour, 0, 0, v0},
                     {r, t, 0, 1, colour, 0, 1, v0},
                     {l, b, 0, 1, colour, 0, 0, v1},
                     {r, b, 0, 1, colour, 0, 1, v1}};
    device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(TLVertex));
}

void DrawFrame(Scene& s, int frame) {
    GlDevice& d = *s.device;
    d.Clear(ClearFlags::Target, 0, 1.0f, 0);
    d.BeginScene();
    // Reels: wrapping bands scrolled a little every frame.
    d.SetTextureStageState(0, TSS::MagFilter, TexFilter::Linear);
    d.SetTextureStageState(0, TSS::MinFilter, TexFilter::Linear);
    d.SetRenderState(RS::AlphaBlendEnable, 0);
    d.SetRenderState(RS::AlphaTestEnable, 0);
    d.SetTexture(0, s.reel);
    for (int r = 0; r < 6; ++r) {
        float x = 100.0f + float(r) * 130.0f;
        float v = float((frame * 3 + r * 17) % 100) / 100.0f;
        Quad(d, x, 200, x + 120, 500, 0xFFFFFFFF, v, v + 0.3f);
    }
    // Background with transparent windows.
    d.SetTextureStageState(0, TSS::MagFilter, TexFilter::Point);
    d.SetTextureStageState(0, TSS::MinFilter, TexFilter::Point);
    d.SetRenderState(RS::SrcBlend, Blend::SrcColor);
    d.SetRenderState(RS::DestBlend, Blend::DestColor);
    d.SetRenderState(RS::AlphaTestEnable, 1);
    d.SetTexture(0, s.background);
    Quad(d, 0, 0, float(kWidth), float(kHeight), 0xFFE0E0E0);
    // Lamps, blended.
    d.SetRenderState(RS::SrcBlend, Blend::SrcAlpha);
    d.SetRenderState(RS::DestBlend, Blend::DestAlpha);
    d.SetRenderState(RS::AlphaBlendEnable, 1);
    d.SetRenderState(RS::AlphaTestEnable, 0);
    for (int i = 0; i < 256; ++i) {
        d.SetTexture(0, s.lamps[size_t(i) % s.lamps.size()]);
        float x = float(i % 16) * 62.0f + 8.0f, y = float(i / 16) * 46.0f + 8.0f;
        Quad(d, x, y, x + 56, y + 40, ((i + frame) & 1) ? 0xFFFFFFFF : 0x80FFFFFF);
    }
    d.EndScene();
    d.Present();
}

void BusyFrame(benchmark::State& state, size_t lampPictures) {
    Scene s;
    try {
        s.device = GlDevice::CreateOffscreen(kWidth, kHeight);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    s.device->SetVertexShader(FVF::TLVertex);
    s.background = Texture(*s.device, 2048, 2048, 0xFF406080);
    s.reel = Texture(*s.device, 128, 1024, 0xFFC0A020);
    for (size_t i = 0; i < lampPictures; ++i)
        s.lamps.push_back(Texture(*s.device, 64, 48, MakeARGB(255, 40 + uint32_t(i) * 6, 200, 90)));
    int frame = 0;
    for (auto _ : state) DrawFrame(s, frame++);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    const auto& c = s.device->GetCounters();
    state.counters["gl_draws_per_frame"] = double(c.glDraws) / double(c.drawCalls) * 263.0;
}

void BM_BusyFrame32LampPictures(benchmark::State& state) {
    BusyFrame(state, 32);
}
void BM_BusyFrameOneLampPicture(benchmark::State& state) {
    BusyFrame(state, 1);
}

// The front end's intro: a backdrop and a logo, both 1024 x 1024 pictures
// alpha-tested over the whole 1024 x 768 screen, the logo's colour the fade
// level, which moves every frame. The logo is opaque in a disc and
// transparent elsewhere, with a soft rim.
TexturePtr IntroPicture(GlDevice& device, bool logo) {
    constexpr uint32_t kSide = 1024;
    Image picture{kSide, kSide, std::vector<D3DColor>(size_t(kSide) * kSide)};
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            D3DColor& p = picture.pixels[size_t(y) * kSide + x];
            if (!logo) {
                p = MakeARGB(255, 20 + x / 64, 30 + y / 40, 70 + (x + y) / 32);
                continue;
            }
            const float dx = float(x) - 512.0f, dy = float(y) - 430.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const uint32_t a = r < 215.0f ? 255 : r < 218.0f ? uint32_t(255 * (218.0f - r) / 3) : 0;
            p = MakeARGB(a, 240, 190 + (x & 31), 48 + (y & 63));
        }
    return TextureOf(device, picture);
}

void BM_IntroFrame(benchmark::State& state) {
    std::unique_ptr<GlDevice> device;
    try {
        device = GlDevice::CreateOffscreen(kWidth, kHeight);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    GlDevice& d = *device;
    d.SetVertexShader(FVF::TLVertex);
    d.SetRenderState(RS::AlphaRef, 255);
    d.SetRenderState(RS::AlphaFunc, Cmp::GreaterEqual);
    d.SetTextureStageState(0, TSS::MipFilter, TexFilter::None);
    d.SetTextureStageState(0, TSS::MagFilter, TexFilter::None);
    d.SetTextureStageState(0, TSS::MinFilter, TexFilter::None);
    const TexturePtr backdrop = IntroPicture(d, false);
    const TexturePtr logo = IntroPicture(d, true);
    uint32_t level = 0;
    for (auto _ : state) {
        level = (level + 2) % 256;
        d.Clear(ClearFlags::Target, 0, 1.0f, 0);
        d.BeginScene();
        d.SetRenderState(RS::AlphaBlendEnable, 0);
        d.SetRenderState(RS::AlphaTestEnable, 1);
        d.SetTexture(0, backdrop);
        Quad(d, 0, 0, float(kWidth), float(kHeight), 0xFFFFFFFF);
        d.SetTexture(0, logo);
        Quad(d, 0, 0, float(kWidth), float(kHeight), MakeARGB(255, level, level, level));
        d.EndScene();
        d.Present();
    }
}

BENCHMARK(BM_BusyFrame32LampPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusyFrameOneLampPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntroFrame)
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace orvex::platform::gfx
