// A logged frame is sent exactly as the same calls made directly would be,
// and a frame that repeats the last one sent is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/picture_files.h"
#include "platform/gfx/recording_device.h"

namespace orvex::platform::gfx {
namespace {

// Each call decodes the picture anew and makes another texture on the given device, so two calls
// on one device give equal pixels in different objects. The repeat test relies on that for its
// "another texture" case.
TexturePtr WhiteTexture(Device& device) {
    return device.CreateTextureFromFileInMemoryEx(
        test::PngBytes(Image{1, 1, {0xFFFFFFFF}}), 0, 0, kD3DXDefault, 0, Format::Unknown,
        Pool::Managed, ImageFilter::Point, ImageFilter::Point, 0);
}

struct Frame {
    TexturePtr texture;
    float x = 0;
    uint32_t blend = Blend::SrcAlpha;
};

// A frame as a renderer draws one: a clear, two draws with a state change
// and a texture between them, the present.
void Draw(Device& d, const Frame& f) {
    // Corners run top-left, top-right, bottom-left, bottom-right, so a strip of two triangles
    // fills the 8 x 8 square. f.x shifts all four corners together.
    const TLVertex quad[4] = {{f.x, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                              {f.x + 8, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                              {f.x, 8, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                              {f.x + 8, 8, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    d.SetVertexShader(FVF::TLVertex);
    d.Clear(ClearFlags::Target, 0xFF102030, 1.0f, 0);
    d.BeginScene();
    d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(TLVertex));
    // The changes fall between two draws of the same quad, so a log that kept only the final
    // states, or applied them too early, would give one of the draws the wrong ones.
    d.SetRenderState(RS::AlphaBlendEnable, 1);
    d.SetRenderState(RS::SrcBlend, f.blend);
    d.SetTexture(0, f.texture);
    d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(TLVertex));
    // Blending and the texture are put back so that the next frame's first draw starts plain.
    // SrcBlend is not: it carries f.blend into the next frame.
    d.SetRenderState(RS::AlphaBlendEnable, 0);
    d.SetTexture(0, nullptr);
    d.EndScene();
    d.Present();
}

TEST(FrameLog, ASentFrameMatchesTheDirectOneAndOnlyARepeatIsDropped) {
    RecordingDevice direct(64, 64);
    RecordingDevice logged(64, 64);
    // The texture is made before LogFrame, so its creation is no part of the logged frame.
    const Frame a{WhiteTexture(logged)};
    Draw(direct, {WhiteTexture(direct)});
    logged.LogFrame(false);
    Draw(logged, a);
    EXPECT_FALSE(logged.LastFrameRepeated());
    ASSERT_EQ(logged.Calls().size(), direct.Calls().size());
    ASSERT_EQ(logged.Draws().size(), direct.Draws().size());
    for (size_t i = 0; i < direct.Draws().size(); ++i) {
        // The sizes must agree before memcmp, which reads lv.size() vertices from both buffers.
        const auto& lv = logged.Draws()[i].vertices;
        const auto& dv = direct.Draws()[i].vertices;
        ASSERT_EQ(lv.size(), dv.size());
        EXPECT_EQ(std::memcmp(lv.data(), dv.data(), lv.size() * sizeof(TLVertex)), 0) << i;
        EXPECT_EQ(logged.Draws()[i].states.render, direct.Draws()[i].states.render) << i;
        // Each device has a texture of its own, so the pointers can't match; only whether one was
        // set is compared.
        EXPECT_EQ(logged.Draws()[i].texture != nullptr, direct.Draws()[i].texture != nullptr);
    }

    const Frame moved{a.texture, 1.0f};
    const Frame otherBlend{a.texture, 0.0f, Blend::One};
    const Frame newTexture{WhiteTexture(logged)};
    struct Case {
        const char* what;
        Frame last, next;
        bool mustShow;
        bool repeated;
    } cases[] = {
        {"the same frame again", a, a, false, true},
        {"asked to be shown", a, a, true, false},
        {"a vertex moved", a, moved, false, false},
        {"a state differs", a, otherBlend, false, false},
        {"another texture of the same picture", a, newTexture, false, false},
    };
    for (const Case& c : cases) {
        // This first frame sets what the next is compared with. Its own calls are then cleared, so
        // Calls() afterwards holds only what the second frame sent.
        logged.LogFrame(false);
        Draw(logged, c.last);
        logged.ClearLog();
        const uint32_t presents = logged.PresentCount();
        logged.LogFrame(c.mustShow);
        Draw(logged, c.next);
        EXPECT_EQ(logged.LastFrameRepeated(), c.repeated) << c.what;
        EXPECT_EQ(logged.Calls().empty(), c.repeated) << c.what;
        // A dropped frame must not present either: the count stays as it was for a repeat and
        // grows by one for a frame that is sent.
        EXPECT_EQ(logged.PresentCount(), presents + (c.repeated ? 0 : 1)) << c.what;
    }

    // A frame drawn without the log in between leaves a picture the next
    // logged frame cannot be compared with.
    logged.LogFrame(false);
    Draw(logged, a);
    Draw(logged, moved);
    logged.LogFrame(false);
    Draw(logged, a);
    EXPECT_FALSE(logged.LastFrameRepeated());
}

}  // namespace
}  // namespace orvex::platform::gfx

namespace orvex::platform::gfx {
namespace {

// A panel of lamps: a clear, then one 8 x 8 quad per lamp, 64 pixels
// apart along a row; an unlit lamp draws nothing, a lit one its colour.
struct Lamps {
    std::vector<D3DColor> colours;  // 0: unlit
    D3DColor clear = 0xFF000000;
    uint32_t lastBlend = Blend::One;
};

void DrawLamps(Device& d, const Lamps& lamps) {
    d.SetVertexShader(FVF::TLVertex);
    d.Clear(ClearFlags::Target, lamps.clear, 1.0f, 0);
    d.BeginScene();
    for (size_t i = 0; i < lamps.colours.size(); ++i) {
        // An unlit lamp leaves no draw at all, so the draws after it move up one place compared
        // with a frame where it is lit.
        if (lamps.colours[i] == 0) continue;
        // Only the last lamp's draw gets this state, so a different lastBlend changes that draw
        // without touching its vertices.
        if (i + 1 == lamps.colours.size()) d.SetRenderState(RS::SrcBlend, lamps.lastBlend);
        const float x = 64.0f * float(i);
        const D3DColor c = lamps.colours[i];
        const TLVertex quad[4] = {{x, 0, 0, 1, c, 0, 0, 0},
                                  {x + 8, 0, 0, 1, c, 0, 1, 0},
                                  {x, 8, 0, 1, c, 0, 0, 1},
                                  {x + 8, 8, 0, 1, c, 0, 1, 1}};
        d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(TLVertex));
    }
    // Without this, a lastBlend other than One would reach the earlier lamps of the next frame and
    // change their draws too.
    d.SetRenderState(RS::SrcBlend, Blend::One);
    d.EndScene();
    d.Present();
}

TEST(FrameLog, AFrameThatChangesSomeDrawsRedrawsOnlyTheirArea) {
    // Ten lamps 64 pixels apart fill the width of 640. The expected areas reach 2 pixels before a
    // quad and 3 past it, cut at the edges: lamp 3 covers x 192 to 200, giving 190 to 203, and y 0
    // to 8 gives 0 to 11.
    RecordingDevice device(640, 11);
    device.drawsAreas = true;
    const D3DColor on = 0xFFFFFF00, dim = 0xFF808000;
    const Lamps lit{{on, on, on, on, on, on, on, on, on, on}};
    auto with = [&](size_t n, D3DColor c) {
        Lamps l = lit;
        l.colours[n] = c;
        return l;
    };
    // Lamps 2 and 4 share one area, 126 to 267, which also takes in the unchanged lamp 3. Lamp 4
    // is out, so lamps 2 and 3 are the two draws sent.
    Lamps twoNear = with(2, dim);
    twoNear.colours[4] = 0;
    // Lamp 9 dims and lamp 0 goes out at opposite ends, so the areas stay separate, lamp 9's
    // first. Only lamp 9 has a draw to send.
    Lamps twoApart = with(9, dim);
    twoApart.colours[0] = 0;
    Lamps otherBlend = lit;
    otherBlend.lastBlend = Blend::SrcAlpha;
    Lamps otherClear = lit;
    otherClear.clear = 0xFF000010;
    Lamps mostDim = lit;
    for (size_t i = 0; i < 9; ++i) mostDim.colours[i] = dim;
    struct Case {
        const char* what;
        Lamps next;
        std::vector<PixelRect> areas;  // none: the whole frame
        size_t drawsSent;
    } cases[] = {
        {"one lamp dims", with(3, dim), {{190, 0, 203, 11}}, 1},
        {"one lamp goes out", with(3, 0), {{190, 0, 203, 11}}, 0},
        {"two lamps near each other", twoNear, {{126, 0, 267, 11}}, 2},
        {"two lamps far apart", twoApart, {{574, 0, 587, 11}, {0, 0, 11, 11}}, 1},
        {"a state before the last draw", otherBlend, {{574, 0, 587, 11}}, 1},
        {"the clear colour", otherClear, {}, 10},
        {"most of the picture", mostDim, {}, 10},
    };
    for (const Case& c : cases) {
        // Every case starts again from the fully lit row, so the areas come from that case's
        // change alone and not from the case before.
        device.LogFrame(false);
        DrawLamps(device, lit);
        device.ClearLog();
        device.LogFrame(false);
        DrawLamps(device, c.next);
        EXPECT_FALSE(device.LastFrameRepeated()) << c.what;
        const auto& areas = device.LastFrameAreas();
        ASSERT_EQ(areas.size(), c.areas.size()) << c.what;
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i].Left, c.areas[i].Left) << c.what;
            EXPECT_EQ(areas[i].Top, c.areas[i].Top) << c.what;
            EXPECT_EQ(areas[i].Right, c.areas[i].Right) << c.what;
            EXPECT_EQ(areas[i].Bottom, c.areas[i].Bottom) << c.what;
        }
        EXPECT_EQ(device.Draws().size(), c.drawsSent) << c.what;
    }

    // A frame asked to be shown is drawn whole, and so is one after a
    // frame drawn without the log.
    device.LogFrame(false);
    DrawLamps(device, lit);
    device.LogFrame(true);
    DrawLamps(device, with(3, dim));
    EXPECT_TRUE(device.LastFrameAreas().empty());
    // The lit row goes out unlogged between two equal logged frames. Compared with the last logged
    // frame, the next would look like a repeat, though the picture now shows lamp 3 fully lit.
    DrawLamps(device, lit);
    device.LogFrame(false);
    DrawLamps(device, with(3, dim));
    EXPECT_TRUE(device.LastFrameAreas().empty());
}

}  // namespace
}  // namespace orvex::platform::gfx
