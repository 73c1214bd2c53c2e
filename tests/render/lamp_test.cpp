// Lamp rendering by draw type and blend mode, the strobe's additive passes,
// markers beyond the machine area, the designer's labels and frames, and the
// cabinet lamps with their flicker.

#include <gmock/gmock.h>

#include <set>

#include "render/model/lamp_picture.h"
#include "render/panel_fixture.h"

namespace orvex::render::test {
namespace {

using ::testing::ElementsAre;

// Draws single lamps through RenderLampFromAlphaBack, and the cabinet lamps through their own
// routines, then checks the recorded quads, tints and blend states. The constructor opens the
// scene and supplies the artwork layer and the filler picture, so a test only has to fill a lamp
// record and call the renderer. Records, edit state and device states carry over from one case to
// the next within a test, and the loops clear only the device's log. The last test covers the
// class that decides which lamp changes a frame shows.
class LampTest : public PanelFixture {
  protected:
    LampTest() {
        textures.Layout.BackOnTextures[1] = Tex(0xFF00FF00);
        textures.Components.AlphaPicture = Tex(0xFFFFFFFF);
        device.BeginScene();
    }
    // Writes place, size, layer, brightness and colour, and returns the record for further
    // changes. Blend mode, selection, button, coin and group flags are left as they were, so a
    // case that needs them has to set them. LampBGSelect 1 picks the layer the constructor filled.
    LampRecord& Lamp(int32_t n, int32_t drawType, int32_t lit = 1) {
        LampRecord& l = layout.Lamps[size_t(n)];
        l.LampDrawType = drawType;
        l.LampLit = lit;
        l.LampX = 204.7f;
        l.LampY = 409.4f;
        l.LampW = 20;
        l.LampH = 40;
        l.LampBGSelect = 1;
        l.LampBrightness = 255;
        l.LampColR = l.LampColG = l.LampColb = 255;
        return l;
    }
    std::vector<gfx::PrimitiveType> Types() const {
        std::vector<gfx::PrimitiveType> types;
        for (const auto& d : Draws()) types.push_back(d.type);
        return types;
    }
};

// The tint is colour scaled by brightness and then held to a byte: 255 at brightness 131 gives
// 0x83 per channel, while 300 is held at 255 and -20 at 0. The quad samples the layer at the
// lamp's own canvas place divided by 2047, so the lit artwork lines up with the background under
// it.
TEST_F(LampTest, LitNewStyleLampIsItsRectangleOfTheLitArtworkTintedByColourAndBrightness) {
    struct Case {
        float r, g, b;
        double brightness;
        gfx::D3DColor diffuse;
    };
    for (Case c : {Case{255, 128, 0, 255, 0x00FF8000}, Case{255, 255, 255, 131, 0x00838383},
                   Case{300, 0, -20, 255, 0x00FF0000}}) {
        LampRecord& l = Lamp(5, 3);
        l.LampColR = c.r;
        l.LampColG = c.g;
        l.LampColb = c.b;
        l.LampBrightness = c.brightness;
        device.ClearLog();
        renderer.RenderLampFromAlphaBack(5);
        ASSERT_EQ(Draws().size(), 1u);
        const auto& v = Draws()[0].vertices;
        EXPECT_EQ(v[0].diffuse, c.diffuse) << std::hex << c.diffuse;
        EXPECT_EQ(Draws()[0].texture, textures.Layout.BackOnTextures[1].get());
        EXPECT_FLOAT_EQ(v[0].x, 204.7f);
        EXPECT_FLOAT_EQ(v[3].y, 449.4f);
        EXPECT_FLOAT_EQ(v[0].tu, 204.7f / 2047.0f);
        EXPECT_FLOAT_EQ(v[3].tv, 409.4f / 2047.0f + 40.0f / 2047.0f);
    }
}

// A blend mode with the enable flag and factors the lamp's draw must carry.
struct BlendCase {
    int32_t mode;
    uint32_t enable, src, dest;
};

class LampBlendTest : public LampTest, public ::testing::WithParamInterface<BlendCase> {};

// The device starts with 12, 13 and 7 as marker values, so any state the mode leaves alone shows
// up unchanged in the draw. Whatever the mode, the call ends with colour blending switched on
// again, because the lamps that follow rely on finding it.
TEST_P(LampBlendTest, BlendModeSetsTheFactorsAndTheTailRestoresColourBlending) {
    auto c = GetParam();
    device.SetRenderState(gfx::RS::SrcBlend, 12);
    device.SetRenderState(gfx::RS::DestBlend, 13);
    device.SetRenderState(gfx::RS::AlphaBlendEnable, 7);
    Lamp(2, 3).LampBlendable = c.mode;
    layout.Lamps[2].LampTransparent = 1;
    renderer.RenderLampFromAlphaBack(2);
    ASSERT_EQ(Draws().size(), 1u);
    const auto& states = Draws()[0].states.render;
    EXPECT_EQ(states[gfx::RS::AlphaBlendEnable], c.enable);
    EXPECT_EQ(states[gfx::RS::SrcBlend], c.src);
    EXPECT_EQ(states[gfx::RS::DestBlend], c.dest);
    EXPECT_EQ(states[gfx::RS::AlphaTestEnable], 1u);
    EXPECT_EQ(device.GetRenderState(gfx::RS::SrcBlend), gfx::Blend::SrcColor);
    EXPECT_EQ(device.GetRenderState(gfx::RS::DestBlend), gfx::Blend::DestColor);
    EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaBlendEnable), 1u);
}

// Mode 0 turns blending off and leaves both factors alone. Modes 1 to 4 set all three states. Mode
// 5 is unknown and touches none, so the 7 comes through.
INSTANTIATE_TEST_SUITE_P(
    Modes, LampBlendTest,
    ::testing::Values(BlendCase{0, 0, 12, 13},
                      BlendCase{1, 1, gfx::Blend::SrcColor, gfx::Blend::DestColor},
                      BlendCase{2, 1, gfx::Blend::SrcColor, gfx::Blend::InvDestColor},
                      BlendCase{3, 1, gfx::Blend::SrcAlpha, gfx::Blend::DestAlpha},
                      BlendCase{4, 1, gfx::Blend::SrcAlpha, gfx::Blend::InvDestAlpha},
                      BlendCase{5, 7, 12, 13}));

// The number of additive passes grows with LastLitOnTime, and each limit is exclusive: 80000 gives
// 2 draws and 80001 gives 3, 170000 gives 4 and 170001 gives 5. With both factors at One each pass
// adds the full artwork again, so more passes look brighter.
TEST_F(LampTest, LitStrobeAddsTheArtworkMoreOftenTheLongerItWasOn) {
    Lamp(77, 3);
    strobe.StrobeLit[1] = 255;
    for (auto [onTime, draws] :
         {std::pair{80000, 2}, {80001, 3}, {110001, 4}, {170000, 4}, {170001, 5}}) {
        strobe.LastLitOnTime = onTime;
        device.ClearLog();
        renderer.RenderLampFromAlphaBack(77);
        ASSERT_EQ(Draws().size(), size_t(draws)) << onTime;
        for (const auto& d : Draws()) {
            EXPECT_EQ(d.vertices[0].diffuse, 0xFFFFFFFFu);
            EXPECT_EQ(d.states.render[gfx::RS::SrcBlend], gfx::Blend::One);
            EXPECT_EQ(d.states.render[gfx::RS::DestBlend], gfx::Blend::One);
            EXPECT_EQ(d.states.render[gfx::RS::AlphaBlendEnable], 1u);
        }
    }
    // With its own column dark and another one lit, the lamp falls back to its single ordinary
    // draw. This catches a column worked out by the wrong rule.
    strobe.StrobeLit[1] = 0;
    strobe.StrobeLit[13 % 8] = 255;  // lamp 77's column is 1, not 77 div 8
    device.ClearLog();
    renderer.RenderLampFromAlphaBack(77);
    EXPECT_EQ(Draws().size(), 1u);
}

// Draw type 2 uses a picture per lamp and has one for the unlit state too, so it draws in both,
// unlike a new-style lamp. It sets no alpha test of its own: the 1 put on the device beforehand is
// still there in the draw.
TEST_F(LampTest, OldStyleLampShowsItsOwnPictureAndInheritsTheStates) {
    textures.Layout.LampTextures[9] = Tex(0xFF0000FF);
    textures.Layout.LampOffTextures[9] = Tex(0xFF000080);
    Lamp(9, 2).LampBrightness = 130.5;
    device.SetRenderState(gfx::RS::AlphaTestEnable, 1);
    renderer.RenderLampFromAlphaBack(9);
    layout.Lamps[9].LampLit = 0;
    renderer.RenderLampFromAlphaBack(9);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].texture, textures.Layout.LampTextures[9].get());
    EXPECT_EQ(Draws()[1].texture, textures.Layout.LampOffTextures[9].get());
    EXPECT_EQ(Draws()[0].vertices[0].diffuse, 0x00828282u);  // 130.5 rounds to even
    EXPECT_EQ(Draws()[0].states.render[gfx::RS::AlphaTestEnable], 1u);
    // SrcColor is the source factor a lamp call leaves behind, so the second draw depends on the
    // first having run.
    EXPECT_EQ(Draws()[1].states.render[gfx::RS::SrcBlend], gfx::Blend::SrcColor);
}

// A lamp counts as beyond the area only when its X exceeds the width or its Y the height. Exactly
// 1000 is inside, and so are negative places. Outside, the artwork is replaced by a filler quad.
TEST_F(LampTest, MachineAreaEdgeDecidesBetweenArtworkAndMarker) {
    layout.Settings.LayoutMachineW = 1000;
    layout.Settings.LayoutMachineH = 800;
    struct Case {
        float x, y;
        bool marker;
    };
    for (Case c : {Case{1000, 10, false}, Case{1000.5f, 10, true}, Case{-50, -50, false},
                   Case{10, 800.5f, true}}) {
        LampRecord& l = Lamp(4, 3);
        l.LampX = c.x;
        l.LampY = c.y;
        l.LampBrightness = 200.4;
        device.ClearLog();
        renderer.RenderLampFromAlphaBack(4);
        ASSERT_EQ(Draws().size(), 1u) << c.x << "," << c.y;
        if (c.marker) {
            EXPECT_EQ(Draws()[0].texture, textures.Components.AlphaPicture.get());
            // The marker ignores the lamp's colour: a white lamp at 200.4 still gives yellow, 200
            // or 0xC8 in red and green and 0 in blue.
            EXPECT_EQ(Draws()[0].vertices[0].diffuse, 0x00C8C800u);
            EXPECT_EQ(Draws()[0].states.render[gfx::RS::AlphaTestEnable], 1u);
            EXPECT_EQ(Draws()[0].states.render[gfx::RS::AlphaBlendEnable], 0u);
        } else {
            EXPECT_EQ(Draws()[0].texture, textures.Layout.BackOnTextures[1].get());
        }
    }
}

// A frame is two line lists. Draw type 0 gets one only beyond the machine area, where it would
// otherwise be impossible to find; type 1 has a frame but no picture; type 3 is framed lit or
// unlit, with the lit picture drawn first so that the frame stays on top.
TEST_F(LampTest, EditModeFramesAndLabelsByDrawTypeAndPlace) {
    edit.EditMode = 1;
    using P = gfx::PrimitiveType;
    struct Case {
        int32_t drawType, lit;
        float x;
        std::vector<P> draws;
    };
    for (const Case& c :
         {Case{3, 0, 10, {P::LineList, P::LineList}}, Case{0, 1, 10, {}},
          Case{0, 1, 1500, {P::LineList, P::LineList}}, Case{1, 1, 10, {P::LineList, P::LineList}},
          Case{3, 1, 10, {P::TriangleStrip, P::LineList, P::LineList}}}) {
        LampRecord& l = Lamp(6, c.drawType, c.lit);
        l.LampX = c.x;
        device.ClearLog();
        renderer.RenderLampFromAlphaBack(6);
        EXPECT_EQ(Types(), c.draws) << c.drawType << " " << c.lit << " " << c.x;
    }
}

// Each side of the label is the smaller of the lamp's side and 32. The 20 x 40 lamp at (10, 20)
// gets a 20 x 32 label ending at (30, 52), while its frame runs the full height to 60.
TEST_F(LampTest, LabelIsAtMost32SquareAndTheFrameFollowsTheLampsEdges) {
    edit.EditMode = 1;
    for (int n = 0; n < 2; ++n)
        textures.Components.NumberedPictures[size_t(n)] = Tex(0xFF000001 + n);
    textures.Components.NumberedPictures[6] = Tex(0xFF000010);
    renderer.LampsShowHide = LampLabelMode::Number;
    // The lamp is unlit so that no picture of its own comes before the label in the log.
    LampRecord& l = Lamp(6, 3, 0);
    l.LampX = 10;
    l.LampY = 20;
    renderer.RenderLampFromAlphaBack(6);
    ASSERT_EQ(Draws().size(), 3u);
    const auto& label = Draws()[0];
    EXPECT_EQ(label.type, gfx::PrimitiveType::TriangleStrip);
    EXPECT_EQ(label.texture, textures.Components.NumberedPictures[6].get());
    EXPECT_FLOAT_EQ(label.vertices[3].x, 30.0f);
    EXPECT_FLOAT_EQ(label.vertices[3].y, 52.0f);
    EXPECT_EQ(label.vertices[0].diffuse, 0xFFFFFFFFu);
    const auto& edges = Draws()[1].vertices;
    EXPECT_FLOAT_EQ(edges[1].x, 30.0f);
    EXPECT_FLOAT_EQ(edges[2].y, 60.0f);
    EXPECT_EQ(edges[0].diffuse, 0xFFFF0000u);
    EXPECT_EQ(Draws()[1].states.render[gfx::RS::SrcBlend], gfx::Blend::Zero);
    EXPECT_EQ(Draws()[1].states.render[gfx::RS::AlphaTestEnable], 1u);
    EXPECT_FLOAT_EQ(Draws()[2].vertices[1].x, 10.0f);  // the left edge runs down
    EXPECT_FLOAT_EQ(Draws()[2].vertices[1].y, 60.0f);

    renderer.LampsShowHide = LampLabelMode::Brightness;
    // A level below zero must not be used as an index into the numbered pictures; -12 shows
    // picture 0.
    l.LampLevel = -12;
    edit.EditKind = int32_t(EditKind::Reel);
    device.ClearLog();
    renderer.RenderLampFromAlphaBack(6);
    ASSERT_EQ(Draws().size(), 1u);  // label only: the frame belongs to the Lamp tab
    EXPECT_EQ(Draws()[0].texture, textures.Components.NumberedPictures[0].get());
}

// The colours are tried in a fixed order: membership of the multi-selection gives blue even for a
// selected lamp, then selected gives white, button yellow and coin magenta, with red for the rest.
// The first case sets all three flags to show that selection wins.
TEST_F(LampTest, FrameColourShowsSelectionButtonCoinAndMultiSelection) {
    edit.EditMode = 1;
    struct Case {
        int32_t selected, button, coin;
        bool inMulti;
        gfx::D3DColor colour;
    };
    for (Case c : {Case{1, 1, 1, false, 0xFFFFFFFF}, Case{0, 1, 1, false, 0xFFFFFF00},
                   Case{0, 0, 1, false, 0xFFFF00FF}, Case{0, 0, 0, false, 0xFFFF0000},
                   Case{1, 0, 0, true, 0xFF0000FF}}) {
        LampRecord& l = Lamp(40, 3, 0);
        l.LampSelected = c.selected;
        l.LampButtonEnable = c.button;
        l.LampCoinEnable = c.coin;
        edit.MultiSelectActive = 1;
        edit.MultiSelLampCount = 2;
        edit.MultiSelLamps = {};
        edit.MultiSelLamps[0] = 3;
        // The lamp is put in the second slot so that the search has to go past the first. With 41
        // there the multi-selection is still active but does not contain lamp 40, and the ordinary
        // colours apply.
        edit.MultiSelLamps[1] = c.inMulti ? 40 : 41;
        device.ClearLog();
        renderer.RenderLampFromAlphaBack(40);
        ASSERT_EQ(Draws().size(), 2u);
        EXPECT_EQ(Draws()[0].vertices[0].diffuse, c.colour);
    }
}

// The lamp is lit and edit mode is on, so both its picture and its frame would be due; LampInGroup
// suppresses the two together.
TEST_F(LampTest, GroupedLampIsSkipped) {
    edit.EditMode = 1;
    Lamp(8, 3).LampInGroup = 1;
    renderer.RenderLampFromAlphaBack(8);
    EXPECT_TRUE(Draws().empty());
}

class CabinetLampTest : public LampTest {
  protected:
    CabinetLampTest() {
        textures.Layout.BackOnTextures[0] = Tex(0xFFFFFF00);
        layout.Settings.LayoutMachineW = 1000;
        layout.Settings.LayoutMachineH = 800;
    }
    // Flicker 0 makes the level equal Bright on every draw, which keeps the other tests exact.
    // Blend and Current are not reset here.
    FloLampRecord& Tube(int32_t enable = 1) {
        FloLampRecord& t = layout.FloLamp1;
        t.X = 10;
        t.Y = 10;
        t.W = 100;
        t.H = 20;
        t.Enable = enable;
        t.Bright = 255;
        t.Flicker = 0;
        return t;
    }
};

// The level is picked anew on each draw from Bright - Flicker up to Bright - 1: 200 and 50 give
// 150 to 199. Values below zero are held at 0, so 10 and 40 give 0 to 9. Without flicker the level
// is Bright itself, with nothing taken off.
TEST_F(CabinetLampTest, FlickerStaysBelowTheBrightestLevelAndWithinTheByte) {
    struct Case {
        int32_t bright, flicker, low, high;
    };
    for (Case c : {Case{200, 50, 150, 199}, Case{10, 40, 0, 9}, Case{255, 0, 255, 255}}) {
        FloLampRecord& t = Tube();
        t.Bright = c.bright;
        t.Flicker = c.flicker;
        std::set<int32_t> seen;
        // Both ends must turn up, which takes many draws. If 50 levels are equally likely, one
        // given end is missed in 400 draws about 3 times in 10000.
        for (int frame = 0; frame < 400; ++frame) {
            renderer.RenderFlourescentLamp1();
            seen.insert(t.Current);
        }
        EXPECT_EQ(*seen.begin(), c.low) << c.bright << "/" << c.flicker;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.bright << "/" << c.flicker;
    }
}

// The tube shows the part of layer 0 that lies under it, so its right edge samples at (10 + 100) /
// 2047. The outline runs to the last pixel inside the tube, 10 + 100 - 1 = 109 across and 10 + 20
// - 1 = 29 down, not to the quad's edge.
TEST_F(CabinetLampTest, TubeIsCutFromTheFirstLitLayerAndOutlinedInEditMode) {
    Tube().Blend = 1;
    renderer.Filters.LampsFilter = 2;
    edit.EditMode = 1;
    renderer.RenderFlourescentLamp1();
    ASSERT_EQ(Draws().size(), 3u);
    const auto& quad = Draws()[0];
    EXPECT_EQ(quad.texture, textures.Layout.BackOnTextures[0].get());
    EXPECT_EQ(quad.vertices[0].diffuse, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(quad.vertices[3].tu, 110.0f / 2047.0f);
    EXPECT_EQ(quad.states.render[gfx::RS::AlphaBlendEnable], 1u);
    EXPECT_EQ(quad.states.render[gfx::RS::AlphaTestEnable], 1u);
    EXPECT_EQ(quad.states.stage[0][gfx::TSS::MagFilter], 2u);
    std::vector<float> corners;
    for (const auto& v : Draws()[1].vertices) corners.insert(corners.end(), {v.x, v.y});
    EXPECT_THAT(corners, ElementsAre(10, 10, 109, 10, 10, 29, 109, 29));
    EXPECT_EQ(Draws()[1].vertices[0].diffuse, 0xFF00FFFFu);
}

// A disabled tube inside the machine area is left before its level is worked out, so Current stays
// 77. Once it counts as beyond the area the level is written even while it is disabled, and
// Current ends at Bright, 255.
TEST_F(CabinetLampTest, DisabledTubeKeepsItsLevelAndBeyondTheMachineAreaShowsOnlyInEditMode) {
    FloLampRecord& t = Tube(0);
    t.Current = 77;
    renderer.RenderFlourescentLamp1();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(t.Current, 77);
    EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaTestEnable), 0u);

    t.H = 801;  // taller than the machine area: beyond it wherever it lies
    renderer.RenderFlourescentLamp1();
    EXPECT_TRUE(Draws().empty());
    edit.EditMode = 1;
    renderer.RenderFlourescentLamp1();
    ASSERT_EQ(Draws().size(), 1u);  // the grey box, no outline while disabled
    EXPECT_EQ(Draws()[0].texture, textures.Components.AlphaPicture.get());
    EXPECT_EQ(t.Current, 255);
}

// Inside the machine area the lamp lights when Select shares a bit with the port: 4 against 4
// draws, 4 against 0 does not. Select 255 lights there even with the port at 0.
TEST_F(CabinetLampTest, TriacLampFollowsItsPortBit) {
    int32_t orb = 0;
    // The renderer holds a pointer to the port value, so changing orb between cases is enough and
    // the variable has to outlive the drawing.
    renderer.Status.TriacPortORB = &orb;
    TriacLampRecord& triac = layout.TriacLamp;
    triac = {10, 10, 20, 100, 1, 4, 255, 0, 0, 0};
    struct Case {
        int32_t select, orb;
        float x;
        int32_t edit;
        size_t draws;
        gfx::D3DColor outline;
    };
    // Beyond the area nothing shows outside edit mode. Inside it, the outline accounts for 2 draws
    // and the box for a third, which needs a shared port bit even with Select 255: port 0 gives 2
    // and port 2 gives 3. The outline is cyan with Select 255 and green with 8.
    for (Case c : {Case{4, 0, 10, 0, 0, 0}, Case{4, 4, 10, 0, 1, 0}, Case{255, 0, 10, 0, 1, 0},
                   Case{255, 0, 1500, 1, 2, 0xFF00FFFF}, Case{255, 2, 1500, 1, 3, 0xFF00FFFF},
                   Case{4, 4, 1500, 0, 0, 0}, Case{8, 0, 10, 1, 2, 0xFF00FF00}}) {
        triac.Select = c.select;
        triac.X = c.x;
        orb = c.orb;
        edit.EditMode = c.edit;
        device.ClearLog();
        renderer.RenderTriacLamp();
        ASSERT_EQ(Draws().size(), c.draws) << c.select << " " << c.orb << " " << c.x;
        if (c.outline != 0) {
            EXPECT_EQ(Draws().back().vertices[0].diffuse, c.outline);
        }
    }
}

// The picture a frame draws of a lamp: brightness moving within the band a
// multiplex phase moves it keeps the drawn one; a larger move, a lit flag
// that flips or a brightness that stood still for two frames is drawn.
TEST(LampPictureTest, HoldsThePhaseBandAndTakesWhatMovesOrSettles) {
    // One frame's lamp record, whether Take must report a change, and the brightness Shown must
    // then give.
    struct Step {
        int32_t lit;
        double brightness;
        bool changed;
        double drawn;
    };
    // Movement is measured from the drawn brightness, not from the last frame. 233 is 14 from the
    // drawn 247 and is held; 230 is only 3 further on but 17 from 247, so it is drawn. Standing
    // still also forces a redraw, but only if the value differs from the drawn one: the second 230
    // reports no change, the second 236 does.
    const Step steps[] = {
        {1, 247, true, 247},   // the first frame is drawn as it is
        {1, 237, false, 247},  // the multiplex's phase moves it
        {1, 247, false, 247},  // and back
        {1, 233, false, 247},
        {1, 230, true, 230},   // further than the band: drawn
        {1, 230, false, 230},  // it stood still: drawn as it is, as it was
        {1, 236, false, 230},
        {1, 236, true, 236},   // settled within the band: drawn exactly
        {0, 236, true, 236},   // the lit flag flips
    };
    std::array<LampRecord, kLampCount> lamps{};
    LampPicture picture;
    for (size_t i = 0; i < std::size(steps); ++i) {
        lamps[7].LampLit = steps[i].lit;
        lamps[7].LampBrightness = steps[i].brightness;
        // Take has to come first in each step, since it settles what Shown returns for that frame.
        // The lit flag is not held back: it follows the record at once.
        EXPECT_EQ(picture.Take(lamps), steps[i].changed) << "step " << i;
        EXPECT_EQ(picture.Shown(7, lamps[7]).LampBrightness, steps[i].drawn) << "step " << i;
        EXPECT_EQ(picture.Shown(7, lamps[7]).LampLit, steps[i].lit) << "step " << i;
    }
    // Outside a taken frame a lamp is drawn as its record says.
    picture.Release();
    // Changed after Release and without another Take, so 140 can only come straight from the
    // record passed in.
    lamps[7].LampBrightness = 140;
    EXPECT_EQ(picture.Shown(7, lamps[7]).LampBrightness, 140);
}

}  // namespace
}  // namespace orvex::render::test
