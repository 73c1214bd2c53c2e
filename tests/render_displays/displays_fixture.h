/*
 * Gives a display test a recording device, a layout with view and edit state to change before it
 * calls a renderer, and readers that turn the logged draws into text. The constructor loads one
 * texture per slot and keeps its pointer with a label, and Describe and Textures look a draw's
 * texture up by that pointer. Default states are set and the scene is opened before the log is
 * cleared, so a test starts ready to draw with an empty log. TearDown fails the test for whatever
 * is still in the error list, so a test that provokes errors has to clear it.
 */
#pragma once
// The display and reel renderers over the recording device, with every
// texture slot they draw from holding a texture of its own, so a draw is
// told apart by the name of its texture. A draw reads back as one line:
//   "<texture> <SRC>/<DEST> B<blend> T<test> #<diffuse of vertex 0>".

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gfx/picture_files.h"
#include "platform/gfx/recording_device.h"
#include "platform/message_box.h"
#include "render/displays/display_renderers.h"
#include "render/panel/device_setup.h"

namespace orvex::render::test {

namespace gfx = platform::gfx;

class DisplaysFixture : public ::testing::Test {
  protected:
    DisplaysFixture() {
        Name(textures.Components.AlphaPicture, "Plain");
        for (size_t set = 0; set < kAlphaSets; ++set) {
            // Labels read "A<set>.<picture>", so picture 5 of set 2 is "A2.5".
            for (size_t p = 0; p < kAlphaSetPictures; ++p)
                Name(textures.Layout.AlphaSegTextures[set][p], Label(Label("A", set) + ".", p));
            Name(textures.Layout.AlphaGlassTextures[set], Label("AGlass", set));
        }
        for (size_t p = 0; p < kSevenSegPictures; ++p)
            Name(textures.Layout.SevenSegTextures[p], Label("Seg", p));
        Name(textures.Layout.SevenSegGlassTexture, "SegGlass");
        for (size_t l = 0; l < kBackOnLayers; ++l)
            Name(textures.Layout.BackOnTextures[l], Label("BackOn", l));
        for (size_t r = 0; r < kReelCount; ++r) {
            Name(textures.Layout.ReelTextures[r], Label("Reel", r));
            Name(textures.Layout.ReelMaskTextures[r], Label("ReelMask", r));
            Name(textures.Layout.ReelLampMaskTextures[r], Label("LampMask", r));
        }
        // Named after the loop, so slot 6 carries this label whatever kReelCount is.
        Name(textures.Layout.ReelLampMaskTextures[6], "MaskOff");
        SetDefaultStates(device, 0);
        device.BeginScene();
        device.ClearLog();
    }

    // Every draw of these tests is a valid call: nothing may reach the
    // error list.
    void TearDown() override {
        for (const std::string& line : errors.Lines()) ADD_FAILURE() << line;
    }

    const std::vector<gfx::RecordedDraw>& Draws() const { return device.Draws(); }

    std::string Describe(const gfx::RecordedDraw& d) const {
        // A draw without a texture, or with one that was not named here, reads as "none".
        auto it = names_.find(d.texture);
        const std::string tex = it == names_.end() ? "none" : it->second;
        char text[128];
        std::snprintf(text, sizeof text, "%s %s/%s B%u T%u #%08X", tex.c_str(),
                      BlendName(d.states.render[gfx::RS::SrcBlend]),
                      BlendName(d.states.render[gfx::RS::DestBlend]),
                      d.states.render[gfx::RS::AlphaBlendEnable],
                      d.states.render[gfx::RS::AlphaTestEnable], d.vertices[0].diffuse);
        return text;
    }

    std::vector<std::string> Described() const {
        std::vector<std::string> out;
        for (const auto& d : Draws()) out.push_back(Describe(d));
        return out;
    }

    // Just the texture names of the draws, lines shown as "lines".
    std::vector<std::string> Textures() const {
        std::vector<std::string> out;
        for (const auto& d : Draws()) {
            auto it = names_.find(d.texture);
            std::string name = it == names_.end() ? "none" : it->second;
            // Describe does not add this prefix, so a test that uses it has to check the primitive
            // type itself.
            out.push_back(d.type == gfx::PrimitiveType::LineList ? "lines:" + name : name);
        }
        return out;
    }

    // Gives the state the device is in now, after the renderer has finished; the states of a
    // single draw are kept in its RecordedDraw.
    uint32_t RenderState(uint32_t state) const { return device.GetRenderState(state); }

    // The order of these members matters: errors uses layoutName and boxes, textures uses the
    // device, and renderers refers to nearly all of them, so it comes last.
    platform::RecordingMessageBoxes boxes;
    std::string layoutName = "Test";
    core::ErrorList errors{layoutName, boxes};
    LayoutModel layout;
    ViewState view;
    EditState edit;
    FilterSettings filters;
    gfx::RecordingDevice device{1024, 768};
    PanelTextures textures{&device};
    DisplayRenderers renderers{DisplayContext{device, textures, layout, view, edit, filters,
                                              [] { return PanelDisplays{}; }, errors}};

  private:
    static std::string Label(std::string prefix, size_t number) {
        prefix += std::to_string(number);
        return prefix;
    }

    static const char* BlendName(uint32_t factor) {
        // Indexed by the Direct3D blend factor, which starts at 1 for ZERO; entry 0 and numbers
        // past the end show as "?".
        static constexpr const char* kNames[] = {
            "?",           "ZERO",      "ONE",          "SRCCOLOR",  "INVSRCCOLOR", "SRCALPHA",
            "INVSRCALPHA", "DESTALPHA", "INVDESTALPHA", "DESTCOLOR", "INVDESTCOLOR"};
        return factor < std::size(kNames) ? kNames[factor] : "?";
    }

    void Name(gfx::TexturePtr& slot, std::string name) {
        // The pictures are all the same grey pixel. What tells the textures apart is that every
        // call creates a new one, whose address is the key.
        gfx::Image picture{1, 1, {0xFF808080u}};
        auto bytes = gfx::test::PngBytes(picture);
        slot = device.CreateTextureFromFileInMemoryEx(bytes, 0, 0, 1, 0, 0, gfx::Pool::Managed,
                                                      gfx::ImageFilter::None,
                                                      gfx::ImageFilter::None, 0);
        names_[slot.get()] = std::move(name);
    }

    std::map<const gfx::Texture*, std::string> names_;
};

}  // namespace orvex::render::test
