/*
 * Builds a whole panel renderer in memory, so that a test can set plain data members, render, and
 * look at what came out. The renderer's own drawings land in the recording device's log, while its
 * calls to component renderers land in the spy's list. The two records share one clock: at each
 * call the spy takes the draw count from the same device the renderer draws on. Spelled works
 * backwards from the logged quads to text, using the renderer's own glyph tables.
 */
#pragma once
// A panel renderer over the recording device, with the layout data it reads,
// small solid textures to tell drawings apart, and a spy in place of the
// display and reel renderers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/picture_files.h"
#include "platform/gfx/recording_device.h"
#include "platform/message_box.h"
#include "render/panel/device_setup.h"
#include "render/panel/panel_renderer.h"

namespace orvex::render::test {

namespace gfx = platform::gfx;

// Logs each component renderer call with the number of draws made so far,
// so a test sees where it fell among the renderer's own drawings.
class SpyRenderers final : public PanelComponentRenderers {
  public:
    explicit SpyRenderers(const gfx::RecordingDevice& device) : device_(device) {}

    struct Call {
        std::string name;
        // A value of 3 puts the call after Draws()[2] and before Draws()[3].
        size_t drawsBefore;
    };
    std::vector<Call> calls;
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Call& c : calls) names.push_back(c.name);
        return names;
    }

    // None of these overrides draws anything, so the spy itself never moves the draw count that it
    // records.
    void RenderMPU4AlphaDisplay_2D(int32_t d) override { Log("MPU4Alpha", d); }
    void RenderScorp2AlphaDisplay_2D(int32_t d) override { Log("Scorp2Alpha", d); }
    void RenderMPU47SegDisplay(int32_t d) override { Log("MPU47Seg", d); }
    void RenderScorp27SegDisplay(int32_t d) override { Log("Scorp27Seg", d); }
    void RenderMPU4LEDs(int32_t d) override { Log("MPU4LEDs", d); }
    void RenderDotMatrix() override { Log("DotMatrix", -1); }
    void RenderNormalVerticalReelDisabledLamping(int32_t r) override { Log("NVDisabled", r); }
    void RenderNormalVerticalReelNormalLamping(int32_t r) override { Log("NVNormal", r); }
    void RenderNormalVerticalReelDualColLamping(int32_t r) override { Log("NVDualCol", r); }
    void RenderNormalVerticalReelFlourescentLamping(int32_t r) override { Log("NVFlo", r); }
    void RenderNormalHorizontalReelDisabledLamping(int32_t r) override { Log("NHDisabled", r); }
    void RenderNormalHorizontalReelNormalLamping(int32_t r) override { Log("NHNormal", r); }
    void RenderNormalHorizontalReelDualColLamping(int32_t r) override { Log("NHDualCol", r); }
    void RenderNormalHorizontalReelFlourescentLamping(int32_t r) override { Log("NHFlo", r); }
    void RenderDiscReelDisabledLamping(int32_t r) override { Log("DiscDisabled", r); }
    void RenderDiscReelSingleLamping(int32_t r) override { Log("DiscSingle", r); }
    void RenderDiscReelDoubleLamping(int32_t r) override { Log("DiscDouble", r); }
    void RenderBeltVerticalReelDisabledLamping(int32_t r) override { Log("BVDisabled", r); }
    void RenderBeltVerticalReelNormalLamping(int32_t r) override { Log("BVNormal", r); }
    void RenderBeltHorizontalReelDisabledLamping(int32_t r) override { Log("BHDisabled", r); }
    void RenderBeltHorizontalReelNormalLamping(int32_t r) override { Log("BHNormal", r); }
    void RenderDiceReel(int32_t r) override { Log("Dice", r); }

  private:
    void Log(const char* name, int32_t index) {
        std::string entry = name;
        // An index of 2 gives "MPU4LEDs(2)", while the -1 passed for the dot matrix leaves the
        // bare name "DotMatrix".
        if (index >= 0) entry.append("(").append(std::to_string(index)).append(")");
        calls.push_back({entry, device_.Draws().size()});
    }
    const gfx::RecordingDevice& device_;
};

class PanelFixture : public ::testing::Test {
  protected:
    PanelFixture() {
        SetDefaultStates(device, 0);
        renderer.Resolution = {2047.0f, 2047.0f};
        renderer.SetComponentRenderers(&spy);
        layout.Settings.LayoutMachineW = 1000;
        layout.Settings.LayoutMachineH = 800;
        // The default states set above go through the same device, so the log is emptied last and
        // a test starts with none of the set-up in it.
        device.ClearLog();
    }

    // A 1 x 1 texture of one colour.
    gfx::TexturePtr Tex(gfx::D3DColor colour) {
        gfx::Image picture{1, 1, {colour}};
        auto bytes = gfx::test::PngBytes(picture);
        return device.CreateTextureFromFileInMemoryEx(bytes, 0, 0, 1, 0, 0, gfx::Pool::Managed,
                                                      gfx::ImageFilter::None,
                                                      gfx::ImageFilter::None, 0);
    }

    const std::vector<gfx::RecordedDraw>& Draws() const { return device.Draws(); }

    // The text a run of glyph quads spells, read back from their strip offsets.
    std::string Spelled(size_t first, size_t count) const {
        std::string text;
        for (size_t i = first; i < first + count && i < Draws().size(); ++i) {
            // A texture coordinate is a fraction of the strip's width, so multiplying by that
            // width and rounding gives back the whole texel offset despite float error. This
            // relies on vertex 0 lying on the glyph's left edge.
            int32_t offset = int32_t(std::lround(Draws()[i].vertices[0].tu * kFontStripWidth));
            // Glyphs of zero width are passed over, since they could share an offset with a
            // visible one. The lowest matching code wins, and a quad that matches no glyph adds
            // nothing, so the text comes out shorter than count.
            for (int c = 0; c < 256; ++c)
                if (renderer.Font.GlyphWidth[size_t(c)] != 0 &&
                    renderer.Font.GlyphOffset[size_t(c)] == offset) {
                    text += char(c);
                    break;
                }
        }
        return text;
    }

    // Members are built in the order declared, which matters here: errors needs layoutName and
    // boxes, textures needs device, and renderer and spy need what stands above them.
    platform::RecordingMessageBoxes boxes;
    std::string layoutName = "Test";
    core::ErrorList errors{layoutName, boxes};
    LayoutModel layout;
    ViewState view;
    EditState edit;
    machine::LampStrobe strobe;
    // The MPU4's displays.
    PanelDisplays displays{AlphaStyle::MPU4, SegStyle::MPU4};
    gfx::RecordingDevice device{2047, 2047};
    PanelTextures textures{&device};
    core::SeededRandom random{1234};
    // The lambda reads displays at the time it is called, so a test can still change them after
    // the renderer is built.
    PanelRenderer renderer{
        device, textures,
        PanelModel{layout, view, edit, strobe, [this] { return displays; }, errors}, random};
    SpyRenderers spy{device};
};

}  // namespace orvex::render::test
