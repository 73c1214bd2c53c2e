// A logged frame is sent exactly as the same calls made directly would be,
// and a frame that repeats the last one sent is dropped.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/picture_files.h"
#include "platform/gfx/recording_device.h"

namespace orvex::platform::gfx {
namespace {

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
    const TLVertex quad[4] = {{f.x, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                              {f.x + 8, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                              {f.x, 8, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                              {f.x + 8, 8, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    d.SetVertexShader(FVF::TLVertex);
    d.Clear(ClearFlags::Target, 0xFF102030, 1.0f, 0);
    d.BeginScene();
    d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(TLVertex));
    d.SetRenderState(RS::AlphaBlendEnable, 1);
    d.SetRenderState(RS::SrcBlend, f.blend);
    d.SetTexture(0, f.texture);
    d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(TLVertex));
    d.SetRenderState(RS::AlphaBlendEnable, 0);
    d.SetTexture(0, nullptr);
    d.EndScene();
    d.Present();
}

TEST(FrameLog, ASentFrameMatchesTheDirectOneAndOnlyARepeatIsDropped) {
    RecordingDevice direct(64, 64);
    RecordingDevice logged(64, 64);
    const Frame a{WhiteTexture(logged)};
    Draw(direct, {WhiteTexture(direct)});
    logged.LogFrame(false);
    Draw(logged, a);
    EXPECT_FALSE(logged.LastFrameRepeated());
    ASSERT_EQ(logged.Calls().size(), direct.Calls().size());
    ASSERT_EQ(logged.Draws().size(), direct.Draws().size());
    for (size_t i = 0; i < direct.Draws().size(); ++i) {
        const auto& lv = logged.Draws()[i].vertices;
        const auto& dv = direct.Draws()[i].vertices;
        ASSERT_EQ(lv.size(), dv.size());
        EXPECT_EQ(std::memcmp(lv.data(), dv.data(), lv.size() * sizeof(TLVertex)), 0) << i;
        EXPECT_EQ(logged.Draws()[i].states.render, direct.Draws()[i].states.render) << i;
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
        logged.LogFrame(false);
        Draw(logged, c.last);
        logged.ClearLog();
        const uint32_t presents = logged.PresentCount();
        logged.LogFrame(c.mustShow);
        Draw(logged, c.next);
        EXPECT_EQ(logged.LastFrameRepeated(), c.repeated) << c.what;
        EXPECT_EQ(logged.Calls().empty(), c.repeated) << c.what;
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
