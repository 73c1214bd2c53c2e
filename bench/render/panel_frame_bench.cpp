// The cost of one panel frame of a busy layout: 256 lit lamps (type 3 over
// the lit artwork, every eighth a picture of its own), six band reels, two
// alphanumeric displays and sixteen seven-segment digits, cabinet lamps and
// the speed line. The displays and reels are stand-ins drawing a few quads
// each, as their renderers do. Composition is timed on the recording device
// (which also copies every call) and on a device that discards the calls;
// frames per second are timed through GL on an offscreen back buffer (run
// under xvfb-run).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "core/common/random.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/message_box.h"
#include "render/panel/device_setup.h"
#include "render/panel/headless_panel.h"
#include "render/panel/panel_renderer.h"

namespace orvex::render {
namespace {

namespace gfx = platform::gfx;

class DiscardingDevice final : public gfx::Device {
  public:
    DiscardingDevice() : gfx::Device(Params()) {}
    gfx::Image ReadBackBuffer() override { return {}; }

  protected:
    void OnClear(uint32_t, gfx::D3DColor) override {}
    void OnPresent() override {}
    void OnRenderState(uint32_t, uint32_t, bool) override {}
    void OnTextureStageState(uint32_t, uint32_t, uint32_t, bool) override {}
    void OnTexture(uint32_t, bool) override {}
    void OnDraw(gfx::PrimitiveType, uint32_t, const gfx::TLVertex*) override {}
    gfx::TexturePtr OnCreateTexture(gfx::Image, uint32_t, const std::string&) override {
        return nullptr;
    }

  private:
    // Static, because it is called for the base class's constructor, before this object exists.
    // The size is the same as the recording device's, so both compose for the same back buffer.
    static gfx::PresentParameters Params() {
        gfx::PresentParameters p;
        p.BackBufferWidth = 1024;
        p.BackBufferHeight = 768;
        return p;
    }
};

// Draws a few quads per component through the device.
class StandIns final : public PanelComponentRenderers {
  public:
    explicit StandIns(gfx::Device& device) : device_(device) {}
    void RenderMPU4AlphaDisplay_2D(int32_t d) override { Quads(16, 300.0f + 40.0f * float(d)); }
    void RenderMPU47SegDisplay(int32_t d) override { Quads(8, 400.0f + 4.0f * float(d)); }
    void RenderNormalVerticalReelNormalLamping(int32_t r) override {
        Quads(3, 100.0f + 20.0f * float(r));
    }

  private:
    // Each quad is a draw call of its own, a strip of two triangles 8 units wide at steps of 10.
    // Sixteen of them cover x from 0 to 158.
    void Quads(int count, float y) {
        for (int i = 0; i < count; ++i) {
            const float x = 10.0f * float(i);
            gfx::TLVertex v[4] = {{x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {x + 8, y, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                  {x, y + 8, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                  {x + 8, y + 8, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
            device_.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, v, sizeof(gfx::TLVertex));
        }
    }
    gfx::Device& device_;
};

// The model handed to the renderers is built from this object's members, so it is declared first
// in each benchmark and destroyed last.
struct BusyLayout {
    BusyLayout() {
        LayoutSettings& s = layout.Settings;
        s.LayoutMachineW = 1400;
        s.LayoutMachineH = 1000;
        s.LayoutBackBright = 255;
        for (int32_t n = 0; n < kLampCount; ++n) {
            LampRecord& l = layout.Lamps[size_t(n)];
            // Every eighth lamp must match the ones the GL benchmark gives a picture to, which it
            // picks in steps of 8.
            l.LampDrawType = n % 8 == 0 ? 2 : 3;
            l.LampLit = 1;
            // A grid of 32 lamps a row in cells of 40 by 30, so lamps of 32 by 24 do not overlap.
            // Lamp 70 is in column 6 of row 2, at x 240 and y 60.
            l.LampX = float(40 * (n % 32));
            l.LampY = float(30 * (n / 32));
            l.LampW = 32;
            l.LampH = 24;
            // Cycles of 4 and 5 make neighbouring lamps differ in both settings; a pair of values
            // comes back after 20 lamps.
            l.LampBGSelect = n % 4;
            l.LampBlendable = n % 5;
            l.LampTransparent = 1;
            l.LampColR = l.LampColG = l.LampColb = 255;
            l.LampBrightness = 200;
        }
        for (int32_t r = 0; r < kReelCount; ++r) {
            layout.Reels[size_t(r)].ReelType = 1;
            layout.Reels[size_t(r)].ReelLightingStyle = 1;
            layout.Reels[size_t(r)].ReelX = float(200 * r);
        }
        for (int32_t d = 0; d < 16; ++d) layout.Segs7[size_t(d)].Segs7Visible = 1;
        layout.FloLamp1 = {0, 0, 20, 500, 1, 0, 220, 40, 0, 1};
        layout.FloLamp2 = {0, 900, 20, 500, 1, 0, 220, 40, 0, 1};
        layout.TriacLamp = {600, 900, 40, 40, 1, 255, 255, 20, 0, 0};
        strobe.StrobeLit[2] = 255;
        strobe.LastLitOnTime = 90000;
        view.SpeedMeterOn = 1;
    }
    PanelModel Model() {
        return {layout,
                view,
                edit,
                strobe,
                [] { return PanelDisplays{AlphaStyle::MPU4, SegStyle::MPU4}; },
                errors};
    }

    // Members are initialised in the order they are declared, so this and the layout's name must
    // stay above the error list, which is built from both.
    platform::RecordingMessageBoxes boxes;
    std::string layoutName = "Bench";
    core::ErrorList errors{layoutName, boxes};
    LayoutModel layout;
    ViewState view;
    EditState edit;
    machine::LampStrobe strobe;
    // A fixed seed, so that each run draws the same random sequence.
    core::SeededRandom random{7};
};

// Takes a function that makes the device, so that the device's concrete type is known at compile
// time and the recording device can be told apart in the loop.
template <class MakeDevice>
void ComposeFrames(benchmark::State& state, MakeDevice make) {
    BusyLayout busy;
    auto device = make();
    SetDefaultStates(*device, 0);
    PanelTextures textures(device.get());
    PanelRenderer renderer(*device, textures, busy.Model(), busy.random);
    StandIns standIns(*device);
    renderer.SetComponentRenderers(&standIns);
    renderer.Status.ShownSpeed = 1.72f;
    renderer.Status.FramesPerEmuSecond = 50;
    for (auto _ : state) {
        renderer.Render();
        // Without this the log would grow with every frame and the later ones would pay for it.
        // The clearing is inside the timed loop, so it is part of the recording figure.
        if constexpr (std::is_same_v<decltype(device), std::unique_ptr<gfx::RecordingDevice>>)
            device->ClearLog();
    }
    // A rate counter is divided by the time measured: 1000 frames in half a second show as 2000
    // frames/s.
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ComposeFrameRecording(benchmark::State& state) {
    ComposeFrames(state, [] { return std::make_unique<gfx::RecordingDevice>(1024, 768); });
}
BENCHMARK(BM_ComposeFrameRecording);

void BM_ComposeFrameDiscarding(benchmark::State& state) {
    ComposeFrames(state, [] { return std::make_unique<DiscardingDevice>(); });
}
BENCHMARK(BM_ComposeFrameDiscarding);

// MakePictureTexture loads from a path, so the picture goes through a temporary PNG that is
// removed once loaded. Every seventh pixel is black, so the picture is not one flat colour; at
// size 32 that is 147 of 1024 pixels.
gfx::TexturePtr Solid(gfx::Device& device, uint32_t size, gfx::D3DColor colour) {
    gfx::Image picture{size, size, std::vector<gfx::D3DColor>(size_t(size) * size, colour)};
    for (size_t i = 0; i < picture.pixels.size(); i += 7) picture.pixels[i] = 0xFF000000;
    std::string path = "/tmp/orvex_bench_render_" + std::to_string(size) + ".png";
    gfx::WritePng(picture, path);
    auto texture = MakePictureTexture(device, path);
    std::remove(path.c_str());
    return texture;
}

void BM_PanelFramesGl(benchmark::State& state) {
    BusyLayout busy;
    std::unique_ptr<HeadlessPanel> panel;
    // Creating the panel can throw, and the benchmark is then reported as skipped with the reason
    // while the others still run.
    try {
        panel = std::make_unique<HeadlessPanel>(busy.Model(), 1024, 768, busy.random);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    busy.view.Scale = 0.5f;
    gfx::Device& device = panel->Device();
    LayoutTextures& t = panel->Textures().Layout;
    // The textures belong to the panel's own device, so they can be made only once the panel
    // exists. All loading is done before the timed loop.
    t.BackOffTexture = Solid(device, 512, 0xFF606060);
    for (auto& layer : t.BackOnTextures) layer = Solid(device, 512, 0xFFFFC040);
    for (int32_t n = 0; n < kLampCount; n += 8)
        t.LampTextures[size_t(n)] = Solid(device, 32, 0xFF40FF40);
    panel->Textures().Components.ReelLampMasksAndFonts[26] = Solid(device, 64, 0xFFFFFFFF);
    StandIns standIns(device);
    panel->Renderer().SetComponentRenderers(&standIns);
    for (auto _ : state) panel->Renderer().Render();
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Measured in wall time, since GL work done in other threads or on the graphics hardware would not
// show in this thread's CPU time.
BENCHMARK(BM_PanelFramesGl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvex::render
