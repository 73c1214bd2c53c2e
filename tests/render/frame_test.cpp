// Frame composition: layering order, the platform's display renderers, the
// preview frame, status lines and overlays, and the small whole-canvas and
// window routines (background, shortcut help, reel dispatch, selection lines,
// designer overlays).

#include <gmock/gmock.h>

#include "render/panel_fixture.h"

namespace orvex::render::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = gfx::RecordedCall::Kind;

// Sets up layout, texture, view and edit records, has the renderer draw them on a recording
// device, and checks which draws came out, in what order and under which states. Reels, alphas and
// digits go to a spy that logs each call by name and index, so their order can be compared with
// the device's own draws. Where a routine is to draw outside a whole Render, the test opens the
// scene first, and the log is cleared when a later drawing must be read on its own. Each texture a
// test hands in serves as an identity: a draw is recognised by the pointer it was made with.
class FrameTest : public PanelFixture {
  protected:
    // The index of the first draw that used `texture`.
    size_t DrawOf(const gfx::TexturePtr& texture) const {
        for (size_t i = 0; i < Draws().size(); ++i)
            if (Draws()[i].texture == texture.get()) return i;
        // SIZE_MAX stands for "not drawn". It is larger than any index, so a caller that compares
        // positions must rule it out first, or a missing draw would pass as one that came last.
        return SIZE_MAX;
    }
};

// The machine area is 1000 wide here, and the edge itself still belongs to it: X 1000 is drawn
// before the background and 1000.5 after it. Digits with Segs7Visible 2 go to the LED renderer,
// and digit 1 is called after the background although its X is 1.
TEST_F(FrameTest, ComponentsOfTheMachineAreaLieBehindTheBackgroundAndTheSideAreaInFront) {
    textures.Layout.BackOffTexture = Tex(0xFF808080);
    layout.Reels[0].ReelType = 1;
    layout.Reels[0].ReelX = 100;
    layout.Reels[1].ReelType = 1;
    layout.Reels[1].ReelX = 1000;  // on the edge: machine area
    layout.Reels[2].ReelType = 1;
    layout.Reels[2].ReelX = 1000.5f;
    layout.Alphas[0].AlphaX = 10;
    layout.Alphas[1].AlphaX = 1500;
    layout.Segs7[0].Segs7Visible = 1;
    layout.Segs7[0].Segs7X = 1000;
    layout.Segs7[1].Segs7Visible = 2;
    layout.Segs7[1].Segs7X = 1;
    layout.Segs7[2].Segs7Visible = 0;
    layout.Segs7[3].Segs7Visible = 1;
    layout.Segs7[3].Segs7X = 1200;
    // The remaining digits are switched off so that only the four set above can add names to the
    // exact list compared below.
    for (int32_t d = 4; d < kSegs7Count; ++d) layout.Segs7[size_t(d)].Segs7Visible = 0;

    renderer.Render();

    EXPECT_THAT(spy.Names(),
                ElementsAre("NVDisabled(0)", "NVDisabled(1)", "MPU4Alpha(0)", "MPU47Seg(0)",
                            "NVDisabled(2)", "MPU4LEDs(1)", "MPU4Alpha(1)", "MPU47Seg(3)"));
    size_t background = DrawOf(textures.Layout.BackOffTexture);
    ASSERT_NE(background, SIZE_MAX);
    // drawsBefore is compared with the background's index in the draw log. If the background is
    // draw 0, a component called earlier has 0 draws before it and one called later at least 1,
    // which is why the first group uses "at most" and the second "greater than".
    for (size_t i = 0; i < 4; ++i) EXPECT_LE(spy.calls[i].drawsBefore, background) << i;
    for (size_t i = 4; i < spy.calls.size(); ++i) EXPECT_GT(spy.calls[i].drawsBefore, background);

    // The frame's bracket: the target is cleared to colour 0 before the scene opens, and the scene
    // is closed before the single Present. Both ends are checked by position, so a call slipped in
    // before the clear or after EndScene fails the test.
    const auto& calls = device.Calls();
    EXPECT_EQ(calls.front().kind, Kind::Clear);
    EXPECT_EQ(calls.front().state, gfx::ClearFlags::Target);
    EXPECT_EQ(calls.front().value, 0u);
    EXPECT_EQ(calls[1].kind, Kind::BeginScene);
    EXPECT_EQ(calls[calls.size() - 2].kind, Kind::EndScene);
    EXPECT_EQ(calls.back().kind, Kind::Present);
    EXPECT_EQ(device.PresentCount(), 1u);
}

// One choice of display styles with the exact spy calls a frame must make for it, in drawing
// order.
struct TechCase {
    PanelDisplays displays;
    std::vector<std::string> calls;
};

class FrameTechTest : public FrameTest, public ::testing::WithParamInterface<TechCase> {};

TEST_P(FrameTechTest, EachPlatformDrawsItsOwnDisplays) {
    displays = GetParam().displays;
    layout.Alphas[0].AlphaX = 10;
    layout.Alphas[1].AlphaX = 1500;
    // One digit of each visible kind is left on, 5 as a seven-segment digit and 6 as an LED one,
    // so the table can show which styles draw the LED kind at all.
    for (auto& digit : layout.Segs7) digit.Segs7Visible = 0;
    layout.Segs7[5].Segs7Visible = 1;
    layout.Segs7[6].Segs7Visible = 2;
    renderer.Render();
    EXPECT_THAT(spy.Names(), ElementsAreArray(GetParam().calls));
}

// Alpha 0 at X 10 comes in the pass behind the background and alpha 1 at X 1500 in the one in
// front, so the two frame each list. Digit 6 appears only under SegStyle::MPU4; with Scorp2 digits
// it is passed over. The third display member adds the dot matrix, drawn before alpha 1. Default
// displays draw nothing, though the alphas and digits are still set in the layout.
INSTANTIATE_TEST_SUITE_P(
    Platforms, FrameTechTest,
    ::testing::Values(TechCase{{AlphaStyle::MPU4, SegStyle::MPU4},
                               {"MPU4Alpha(0)", "MPU47Seg(5)", "MPU4LEDs(6)", "MPU4Alpha(1)"}},
                      TechCase{{AlphaStyle::MPU4, SegStyle::Scorp2},
                               {"MPU4Alpha(0)", "Scorp27Seg(5)", "MPU4Alpha(1)"}},
                      TechCase{{AlphaStyle::Scorp2, SegStyle::Scorp2, true},
                               {"Scorp2Alpha(0)", "Scorp27Seg(5)", "DotMatrix", "Scorp2Alpha(1)"}},
                      TechCase{{AlphaStyle::Scorp2, SegStyle::Scorp2},
                               {"Scorp2Alpha(0)", "Scorp27Seg(5)", "Scorp2Alpha(1)"}},
                      TechCase{{}, {}}));

// With EditMode and EditBackPreview both on, Render draws the chosen picture and nothing else. The
// lit lamp, the reel and the rubber band are set up as things an ordinary edit frame would show,
// so a single draw and an empty spy prove that the preview takes the whole frame.
TEST_F(FrameTest, BackPicturePreviewReplacesThePanel) {
    textures.Layout.BackOffTexture = Tex(0xFF00FF00);
    layout.Lamps[3].LampDrawType = 2;
    layout.Lamps[3].LampLit = 1;
    layout.Lamps[3].LampW = layout.Lamps[3].LampH = 10;
    layout.Reels[0].ReelType = 1;
    edit.EditMode = 1;
    edit.EditBackPreview = 1;
    edit.EditBackImage = 2;
    edit.RubberBandActive = 1;

    renderer.Render();

    EXPECT_TRUE(spy.calls.empty());
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].texture, textures.Layout.BackOffTexture.get());
    // Vertex 3 is the bottom right corner, so the picture spans the full 2047 canvas.
    EXPECT_EQ(Draws()[0].vertices[3].x, 2047.0f);
}

// The same renderer draws first with the switch on, then with it off. The second pass matters: a
// renderer that only ever set the states to 1 would leave smoothing on after the user turned it
// off.
TEST_F(FrameTest, AntiAliasingFollowsTheViewSwitchEveryFrame) {
    for (int32_t on : {1, 0}) {
        view.AntiAliasOn = on;
        device.ClearLog();
        renderer.Render();
        // Entries 0 and 1 are the clear and the scene's start, so 2 and 3 are the first states set
        // in the frame, ahead of all drawing. The size check comes first because the indexing
        // below has no bounds check of its own.
        const auto& calls = device.Calls();
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[2], (gfx::RecordedCall{Kind::RenderState, 0, gfx::RS::MultisampleAntialias,
                                               uint32_t(on)}));
        EXPECT_EQ(calls[3],
                  (gfx::RecordedCall{Kind::RenderState, 0, gfx::RS::EdgeAntialias, uint32_t(on)}));
    }
}

class StatusLineTest : public FrameTest {
  protected:
    // Lamps are given draw type 0 so that they add no draws, and the font gets a texture of its
    // own because GlyphDraws tells text from the rest by that pointer alone.
    StatusLineTest() {
        for (auto& lamp : layout.Lamps) lamp.LampDrawType = 0;
        textures.Components.ReelLampMasksAndFonts[26] = Tex(0xFFFFFFFF);  // font 16
    }
    // The glyph draws of the status lines, which are the frame's font draws.
    std::vector<size_t> GlyphDraws() const {
        // One index per character, spaces included, in the order written. The results index
        // Draws(), so they hold only until the log is next cleared.
        std::vector<size_t> glyphs;
        for (size_t i = 0; i < Draws().size(); ++i)
            if (Draws()[i].texture == textures.Components.ReelLampMasksAndFonts[26].get())
                glyphs.push_back(i);
        return glyphs;
    }
};

// The speed is cut as text, not rounded to a width: 1.7234 becomes "1.72". The line has 28
// characters and the message 2, so 30 glyph draws are due, with the message starting at glyph 28.
// Its top lies at 62, which is 60 below the speed line's 2.
TEST_F(StatusLineTest, SpeedLineCutsTheSpeedAfterFourCharactersAndTheMessageFollows60Below) {
    view.SpeedMeterOn = 1;
    view.ShowMessage("Hi");
    renderer.Chat.ChatPlacement = 2;
    renderer.Status.ShownSpeed = 1.7234f;
    renderer.Status.FramesPerEmuSecond = 50;
    int32_t timerInterval = 0;
    // The callback is set after ShowMessage, so the 5000 it receives can only come from Render:
    // drawing the message is what starts its timer.
    renderer.StartMessageTimer = [&](int32_t ms) { timerInterval = ms; };

    renderer.Render();

    auto glyphs = GlyphDraws();
    const std::string speed = "CPU Speed: 1.72Mhz - FPS: 50";
    ASSERT_EQ(glyphs.size(), speed.size() + 2);
    EXPECT_EQ(Spelled(glyphs.front(), speed.size()), speed);
    EXPECT_EQ(Spelled(glyphs[speed.size()], 2), "Hi");
    EXPECT_FLOAT_EQ(Draws()[glyphs.front()].vertices[0].y, 2.0f);
    EXPECT_FLOAT_EQ(Draws()[glyphs[speed.size()]].vertices[0].y, 62.0f);
    EXPECT_FLOAT_EQ(Draws()[glyphs.front()].vertices[0].x, 2.0f);
    // Text is blended and drawn without the alpha test. These states are read from the draw
    // itself, not from the device afterwards, since later drawing in the same frame may change
    // them.
    const gfx::StateBlock& states = Draws()[glyphs.front()].states;
    EXPECT_EQ(states.render[gfx::RS::AlphaBlendEnable], 1u);
    EXPECT_EQ(states.render[gfx::RS::AlphaTestEnable], 0u);
    EXPECT_EQ(states.render[gfx::RS::DestBlend], gfx::Blend::DestAlpha);
    EXPECT_EQ(timerInterval, 5000);
}

// Placement 0 reserves the box's height whether or not the box is shown: with ChatHeight 200 the
// message starts at 201. Were the offset tied to ShowChat, the lines would jump each time the box
// is shown or hidden.
TEST_F(StatusLineTest, ChatBoxAtTopLeftPushesTheLinesBelowItEvenWhenNotDrawn) {
    view.ShowMessage("Hi");
    renderer.Chat.ChatPlacement = 0;
    renderer.Chat.ChatHeight = 200;
    renderer.Chat.ShowChat = 0;
    renderer.Render();
    auto glyphs = GlyphDraws();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(Draws()[glyphs[0]].vertices[0].y, 201.0f);
}

// Windows over the panel keep out of the rows the lines at its top take:
// those rows must hold every line and box drawn there, and be none while
// nothing is.
TEST_F(StatusLineTest, TheRowsKeptForTheTopLinesHoldAllTheyDraw) {
    renderer.Resolution = {1024.0f, 768.0f};
    // A texture separate from the font lets the loop below pick out the chat box's draws next to
    // the glyphs.
    textures.Components.AlphaPicture = Tex(0xFFFFFFFE);
    renderer.Status.ShownSpeed = 1.0f;
    struct Case {
        int32_t speed, message, chat, offline;
        int16_t placement, height;
    };
    // The cases combine each line alone, both together, and the box shown, hidden, at the bottom
    // or offline. In the one with height 300 the box is hidden but still pushes both lines down,
    // so the kept rows must include that gap.
    for (Case c : {Case{0, 0, 0, 0, 0, 0}, Case{1, 0, 0, 0, 2, 0}, Case{0, 1, 0, 0, 5, 0},
                   Case{1, 1, 0, 0, 3, 0}, Case{1, 1, 0, 0, 0, 300}, Case{0, 0, 1, 0, 1, 0},
                   Case{1, 0, 1, 0, 0, 90}, Case{1, 1, 1, 0, 0, 40}, Case{0, 0, 1, 0, 4, 0},
                   Case{0, 0, 1, 1, 0, 0}}) {
        view.SpeedMeterOn = c.speed;
        view.MessageShown = c.message;
        view.MessageText = "Saved";
        renderer.Chat.ShowChat = uint8_t(c.chat);
        renderer.Status.OfflineMode = c.offline;
        renderer.Chat.ChatPlacement = c.placement;
        renderer.Chat.ChatHeight = c.height;
        // The rows are asked for before the frame is drawn, as a window that must keep clear of
        // them would do, so the answer may not depend on anything Render works out.
        const float kept = renderer.TopLinesBottom(true);
        device.ClearLog();
        renderer.Render();
        // Reach is the lowest edge of any glyph or chat box vertex, and so the least number of
        // rows that must be kept. A box at the bottom would spoil it, but the only such case that
        // shows the box expects 0 and never uses reach.
        float reach = 0.0f;
        for (size_t i : GlyphDraws())
            for (const auto& v : Draws()[i].vertices) reach = std::max(reach, v.y);
        for (const auto& d : Draws())
            if (d.texture == textures.Components.AlphaPicture.get())
                for (const auto& v : d.vertices) reach = std::max(reach, v.y);
        const bool bottom = c.placement >= 3;
        // Nothing is kept when neither line is on and the box is hidden, offline or at the bottom,
        // which placements from 3 upwards mean.
        if (c.speed + c.message == 0 && (c.chat == 0 || c.offline != 0 || bottom)) {
            EXPECT_EQ(kept, 0.0f) << c.speed << c.message << c.chat << c.placement;
        } else {
            EXPECT_GE(kept, reach) << c.speed << c.message << c.chat << c.placement;
            // The upper bound stops the renderer from keeping far too much: at most 4 rows beyond
            // the drawing. Reach is raised to at least 1, so a case where nothing was measured
            // still allows up to 5.
            EXPECT_LE(kept, std::max(reach, 1.0f) + 4.0f)
                << c.speed << c.message << c.chat << c.placement;
        }
    }
    // A front-end screen draws the chat box and no status lines.
    view.SpeedMeterOn = 1;
    renderer.Chat.ShowChat = 0;
    // False asks for a front-end screen, where the speed meter counts for nothing even when on.
    // Only the box can then take rows, and it takes exactly its height: 100 gives 100.
    EXPECT_EQ(renderer.TopLinesBottom(false), 0.0f);
    renderer.Chat.ShowChat = 1;
    renderer.Status.OfflineMode = 0;
    renderer.Chat.ChatPlacement = 0;
    renderer.Chat.ChatHeight = 100;
    EXPECT_EQ(renderer.TopLinesBottom(false), 100.0f);
}

// The held key wins over the chat box, so the two are not drawn in one frame. The box needs more
// than ShowChat: being offline or using the classic chat each suppress it, and neither brings up
// the help in its place.
TEST_F(FrameTest, ShortcutHelpTakesThePlaceOfTheChatBox) {
    textures.Components.FrontEndPictures[47] = Tex(0xFFFFFFFF);
    textures.Components.AlphaPicture = Tex(0xFFFFFFFE);
    renderer.Chat.ShowChat = 1;
    struct Case {
        int32_t f1, offline, classic;
        bool help, chat;
    };
    for (Case c : {Case{255, 0, 0, true, false}, Case{0, 0, 0, false, true},
                   Case{0, 1, 0, false, false}, Case{0, 0, 1, false, false}}) {
        view.ShortcutHelpHeld = c.f1;
        renderer.Status.OfflineMode = c.offline;
        renderer.Chat.ClassicChat = uint8_t(c.classic);
        device.ClearLog();
        renderer.Render();
        bool help = DrawOf(textures.Components.FrontEndPictures[47]) != SIZE_MAX;
        bool chat = false;
        // AlphaPicture is a general filler that other draws use too, so the pointer alone does not
        // prove a chat box. The box is told apart by its grey of 92 with alpha 0.
        for (const auto& d : Draws())
            chat |= d.texture == textures.Components.AlphaPicture.get() &&
                    d.vertices[0].diffuse == gfx::MakeARGB(0, 92, 92, 92);
        EXPECT_EQ(help, c.help) << c.f1 << c.offline << c.classic;
        EXPECT_EQ(chat, c.chat) << c.f1 << c.offline << c.classic;
    }
}

// The picture is placed in window pixels, so the scale of 2 and the scroll of 50 must leave it
// alone. Its right edge is held at the window's 800 and it is 865 wide, so the left edge lies at
// 800 - 865 = -65, outside the window. Its 674 rows likewise run past the window's 600.
TEST_F(FrameTest, ShortcutHelpSitsAtTheWindowsTopRightWhateverTheView) {
    renderer.Resolution = {800.0f, 600.0f};
    view.Scale = 2.0f;
    view.ScrollX = 50;
    device.BeginScene();
    renderer.RenderShortcuts();
    ASSERT_EQ(Draws().size(), 1u);
    const auto& v = Draws()[0].vertices;
    EXPECT_FLOAT_EQ(v[0].x, -65.0f);
    EXPECT_FLOAT_EQ(v[0].y, 0.0f);
    EXPECT_FLOAT_EQ(v[3].x, 800.0f);
    EXPECT_FLOAT_EQ(v[3].y, 674.0f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    // Over the panel, not added to it: what lies under the picture is hidden.
    EXPECT_EQ(Draws()[0].states.render[gfx::RS::DestBlend], gfx::Blend::InvSrcAlpha);
}

// Keys are listed in lamp order, one entry per key. The first lamp on a key supplies the text, so
// Space reads "button 3" from lamp 4 and lamp 5 is dropped. A code needs the coin or the button
// flag to count; a button value alone, as on lamp 6, does not. Code 113 is the Windows virtual key
// F2.
TEST_F(StatusLineTest, ShortcutHelpListsTheMachinesOwnKeys) {
    auto lamp = [&](int i, int code, int coin, int button, int value) {
        render::LampRecord& l = layout.Lamps[size_t(i)];
        l.LampShortCutCode = code;
        l.LampCoinEnable = coin;
        l.LampButtonEnable = button;
        l.LampButtonValue = value;
    };
    lamp(3, 'C', 1, 0, 0);
    lamp(4, ' ', 0, 1, 3);
    lamp(5, ' ', 0, 1, 4);  // a second lamp on Space is the same key
    lamp(6, 'H', 0, 0, 9);  // a key that neither presses nor pays is no machine key
    lamp(7, 113, 0, 1, 12);
    EXPECT_EQ(render::MachineKeys(layout),
              (std::vector<std::string>{"C: coin", "Space: button 3", "F2: button 12"}));
    device.BeginScene();
    renderer.RenderShortcuts();
    // The three entries come to 35 characters, so more than 20 glyphs cannot come from one entry
    // alone, while the exact layout of the text stays free to change.
    EXPECT_GT(GlyphDraws().size(), 20u) << "the keys are written under the picture";
}

// The brightness becomes an opaque grey tint: 100 is 0x64 in each channel, giving 0xFF646464.
// Alpha test on with blending off is what lets the artwork hide components or leave them visible
// through its cut-outs, instead of mixing with them.
TEST_F(FrameTest, BackgroundCoversTheCanvasAtTheLayoutsGreyWithAlphaTest) {
    textures.Layout.BackOffTexture = Tex(0xFF808080);
    renderer.Filters.BackgroundFilter = 2;
    layout.Settings.LayoutBackBright = 100;
    device.BeginScene();
    renderer.RenderBackground();
    ASSERT_EQ(Draws().size(), 1u);
    const auto& d = Draws()[0];
    EXPECT_EQ(d.type, gfx::PrimitiveType::TriangleStrip);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.vertices[0].x, 0.0f);
    EXPECT_EQ(d.vertices[1].x, 2047.0f);
    EXPECT_EQ(d.vertices[2].y, 2047.0f);
    EXPECT_EQ(d.vertices[3].tu, 1.0f);
    EXPECT_EQ(d.vertices[0].diffuse, 0xFF646464u);
    EXPECT_EQ(d.states.render[gfx::RS::AlphaTestEnable], 1u);
    EXPECT_EQ(d.states.render[gfx::RS::AlphaBlendEnable], 0u);
    EXPECT_EQ(d.states.stage[0][gfx::TSS::MagFilter], 2u);
    EXPECT_EQ(d.states.stage[0][gfx::TSS::MinFilter], 2u);

    device.ClearLog();
    // The scroll is taken off before the scale is applied: the left edge is (0 - 100) x 0.5 = -50
    // and the bottom (2047 - 10) x 0.5 = 1018.5. The other order would give -100 for the left
    // edge.
    view.Scale = 0.5f;
    view.ScrollX = 100;
    view.ScrollY = 10;
    renderer.RenderBackground();
    EXPECT_FLOAT_EQ(Draws()[0].vertices[0].x, -50.0f);
    EXPECT_FLOAT_EQ(Draws()[0].vertices[3].y, 1018.5f);
}

// A reel's three selectors and the spy name they must lead to.
struct ReelCase {
    int32_t type, style, lighting;
    const char* renderer;  // nullptr: no renderer is called
};

class ReelDispatchTest : public FrameTest, public ::testing::WithParamInterface<ReelCase> {};

TEST_P(ReelDispatchTest, ReelTypeStyleAndLightingChooseTheRenderer) {
    auto c = GetParam();
    layout.Reels[4].ReelType = c.type;
    layout.Reels[4].ReelStyle = c.style;
    layout.Reels[4].ReelLightingStyle = c.lighting;
    // A value no case depends on, read back at the end to see that the reel filter reached the
    // sampler.
    renderer.Filters.ReelsFilter = 3;
    renderer.RenderReel_2D(4);
    if (c.renderer == nullptr) {
        EXPECT_TRUE(spy.calls.empty());
    } else {
        EXPECT_THAT(spy.Names(), ElementsAre(std::string(c.renderer) + "(4)"));
    }
    // Checked for every row, including those that call no renderer: the filter is set whether or
    // not the combination is known.
    EXPECT_EQ(device.GetTextureStageState(0, gfx::TSS::MagFilter), 3u);
}

// For types 1 and 3 the style picks vertical or horizontal and the lighting picks the variant.
// Type 2 ignores the style, as 7, 0 and 1 show, and type 4 ignores both. Each range ends
// differently: lighting 3 exists for type 1 but not for type 2, and 2 not for type 3. A
// combination outside the table calls nothing and raises no error here.
INSTANTIATE_TEST_SUITE_P(
    Table, ReelDispatchTest,
    ::testing::Values(ReelCase{1, 0, 0, "NVDisabled"}, ReelCase{1, 0, 1, "NVNormal"},
                      ReelCase{1, 0, 2, "NVDualCol"}, ReelCase{1, 0, 3, "NVFlo"},
                      ReelCase{1, 1, 0, "NHDisabled"}, ReelCase{1, 1, 1, "NHNormal"},
                      ReelCase{1, 1, 2, "NHDualCol"}, ReelCase{1, 1, 3, "NHFlo"},
                      ReelCase{2, 7, 0, "DiscDisabled"}, ReelCase{2, 0, 1, "DiscSingle"},
                      ReelCase{2, 1, 2, "DiscDouble"}, ReelCase{3, 0, 0, "BVDisabled"},
                      ReelCase{3, 0, 1, "BVNormal"}, ReelCase{3, 1, 0, "BHDisabled"},
                      ReelCase{3, 1, 1, "BHNormal"}, ReelCase{4, 9, 9, "Dice"},
                      ReelCase{0, 0, 0, nullptr}, ReelCase{5, 0, 0, nullptr},
                      ReelCase{1, 2, 0, nullptr}, ReelCase{1, 0, 4, nullptr},
                      ReelCase{2, 0, 3, nullptr}, ReelCase{3, 0, 2, nullptr}));

// The band is two line lists of two edges each, and the border a third. The end point is used as
// it stands, without sorting, so a drag to the left starts at 30 and runs to 10. Outside edit mode
// an active band draws nothing.
TEST_F(FrameTest, SelectionLinesDrawTheRubberBandAndTheMachineBorderInEditModeOnly) {
    textures.Components.AlphaPicture = Tex(0xFFFFFFFF);
    edit.RubberBandActive = 1;
    edit.RubberBandStartX = 30;
    edit.RubberBandStartY = 40;
    edit.RubberBandEndX = 10;  // dragged leftwards: the same edges, mirrored
    edit.RubberBandEndY = 90;
    device.BeginScene();
    renderer.RenderSelectionLines();
    EXPECT_TRUE(Draws().empty());

    edit.EditMode = 1;
    renderer.RenderSelectionLines();
    ASSERT_EQ(Draws().size(), 3u);
    // Flattens a draw's vertices to x, y pairs; in a line list each four numbers are one segment.
    auto ends = [&](size_t draw) {
        std::vector<float> xy;
        for (const auto& v : Draws()[draw].vertices) {
            xy.push_back(v.x);
            xy.push_back(v.y);
        }
        return xy;
    };
    EXPECT_THAT(ends(0), ElementsAre(30, 40, 10, 40, 30, 40, 30, 90));
    EXPECT_THAT(ends(1), ElementsAre(10, 40, 10, 90, 30, 90, 10, 90));
    // Only the right and bottom edges of the 1000 x 800 machine area are drawn, since the other
    // two coincide with the canvas's own edges at 0.
    EXPECT_THAT(ends(2), ElementsAre(1000, 0, 1000, 800, 0, 800, 1000, 800));
    EXPECT_EQ(Draws()[0].type, gfx::PrimitiveType::LineList);
    EXPECT_EQ(Draws()[0].vertices[0].diffuse, 0xFF0000FFu);
    EXPECT_EQ(Draws()[2].vertices[0].diffuse, 0xFFFFFF00u);
    EXPECT_EQ(Draws()[2].texture, textures.Components.AlphaPicture.get());
}

// Without side art the draw is skipped but the alpha states are still set, so code that runs
// afterwards finds the same states either way. With it, the picture covers the canvas in white
// with a tint alpha of 0.
TEST_F(FrameTest, SideArtIsDrawnOnlyWhenTheLayoutHasIt) {
    textures.Layout.SideArtTexture = Tex(0xFF102030);
    device.BeginScene();
    renderer.RenderSidArt();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaTestEnable), 1u);
    EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaBlendEnable), 0u);

    layout.Settings.LayoutSideArt = 1;
    renderer.RenderSidArt();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].texture, textures.Layout.SideArtTexture.get());
    EXPECT_EQ(Draws()[0].vertices[0].diffuse, 0x00FFFFFFu);
    EXPECT_EQ(Draws()[0].vertices[3].x, 2047.0f);
}

// Choice 1 is the side art, 2 the unlit background, 7 the intro art, and those from 3 select a lit
// layer by choice - 3, so 5 is layer 2. EditShowMap swaps that layer's picture for its lamp map.
TEST_F(FrameTest, PreviewShowsTheChosenBackPicture) {
    auto& t = textures.Layout;
    t.SideArtTexture = Tex(1);
    t.BackOffTexture = Tex(2);
    t.BackOnTextures[2] = Tex(3);
    t.MapTextures[2] = Tex(4);
    t.IntroArtTexture = Tex(5);
    struct Case {
        int32_t image, showMap;
        const gfx::Texture* texture;
    };
    device.BeginScene();
    // The order matters for the last entry: 9 binds nothing itself, so it shows the intro art that
    // case 7 left bound. ClearLog empties the record of calls but not the device's bindings.
    for (Case c : {Case{1, 0, t.SideArtTexture.get()}, Case{2, 0, t.BackOffTexture.get()},
                   Case{5, 0, t.BackOnTextures[2].get()}, Case{5, 1, t.MapTextures[2].get()},
                   Case{7, 0, t.IntroArtTexture.get()},
                   // An unknown choice draws with whatever texture is bound.
                   Case{9, 0, t.IntroArtTexture.get()}}) {
        edit.EditBackImage = c.image;
        edit.EditShowMap = c.showMap;
        device.ClearLog();
        renderer.RenderPreview();
        ASSERT_EQ(Draws().size(), 1u) << c.image;
        EXPECT_EQ(Draws()[0].texture, c.texture) << c.image;
    }
    // Choice 0 draws nothing at all, unlike the unknown choice 9, which still draws.
    edit.EditBackImage = 0;
    device.ClearLog();
    renderer.RenderPreview();
    EXPECT_TRUE(Draws().empty());
}

// Exactly one lamp is redrawn. With 7 and 9 both selected the higher index wins, and with none
// selected the result falls back to lamp 0, so an empty selection is not an empty drawing.
TEST_F(FrameTest, SelectedItemFrameRedrawsTheHighestSelectedLampOrLampZero) {
    for (int32_t n : {0, 7, 9}) {
        layout.Lamps[size_t(n)].LampDrawType = 2;
        layout.Lamps[size_t(n)].LampLit = 1;
        textures.Layout.LampTextures[size_t(n)] = Tex(gfx::D3DColor(0xFF000000 + n + 1));
    }
    device.BeginScene();
    renderer.RenderSelectedItemFrame();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].texture, textures.Layout.LampTextures[0].get());

    layout.Lamps[7].LampSelected = 1;
    layout.Lamps[9].LampSelected = 1;
    device.ClearLog();
    renderer.RenderSelectedItemFrame();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].texture, textures.Layout.LampTextures[9].get());
}

// An exception from one component must not cost the frame: it is caught, logged once under the
// name of the routine that called the component, and the frame still reaches its Present.
TEST_F(FrameTest, AFailingComponentIsLoggedAndTheFrameGoesOn) {
    struct Throwing final : PanelComponentRenderers {
        void RenderNormalVerticalReelDisabledLamping(int32_t) override {
            throw core::OrvexError(5, "Invalid procedure call");
        }
    } throwing;
    renderer.SetComponentRenderers(&throwing);
    layout.Reels[0].ReelType = 1;
    renderer.Render();
    ASSERT_EQ(errors.Lines().size(), 1u);
    EXPECT_NE(errors.Lines()[0].find("RenderReel_2D"), std::string::npos);
    EXPECT_EQ(device.PresentCount(), 1u);
}

}  // namespace
}  // namespace orvex::render::test
