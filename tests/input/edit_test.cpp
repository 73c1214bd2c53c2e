/*
 * Checks how mouse presses, moves and releases select, move, resize and group layout components
 * while edit mode is on. A press decides what starts and notes it in the edit state; moves and the
 * release then change the layout records. Drag fields hold the component's index plus one, with 0
 * for no drag, and which records may change also depends on the current edit kind. Window points
 * become canvas points by dividing by the scale and adding the scroll.
 */
#include "panel_fixture.h"

namespace orvex::input::testing {
namespace {

using render::EditKind;

class EditMode : public PanelFixture {
  protected:
    EditMode() { edit.EditMode = 1; }
    void Press(int32_t shift, float x, float y) { panel.MouseDown(kLeftButton, shift, x, y); }
    render::LampRecord& SelectedLamp(int32_t n, float x, float y, int32_t w, int32_t h) {
        render::LampRecord& lamp = Lamp(n, x, y, w, h);
        lamp.LampSelected = 1;
        return lamp;
    }
    PointerShape LastPointer() const {
        return host.pointers.empty() ? PointerShape::Default : host.pointers.back();
    }
};

TEST_F(EditMode, PressOnASelectedLampStartsAMoveOrAnEdgeDrag) {
    SelectedLamp(7, 100, 100, 40, 40);
    struct Case {
        int32_t shift;
        float x, y;
        int32_t drag, left, bottom;
    };
    // The lamp spans 100 to 140 both ways, and lamp 7 appears as 8. The bottom band reaches to
    // both sides of its edge: y 138 and y 142 both grab it.
    const Case cases[] = {
        {kShiftMask, 102, 120, 8, 0, 0},  // inside the move area
        {kShiftMask, 101, 120, 0, 8, 0},  // on the move area's bound: left band
        {kCtrlMask, 120, 142, 0, 0, 8},   // any modifier counts as Shift
        {0, 120, 138, 0, 0, 8},           // bands need no Shift
        {0, 120, 120, 0, 0, 0},           // move area without Shift: no move
    };
    for (const Case& c : cases) {
        // A fresh edit state drops the drag that the round before started, while the lamp's
        // selected flag lives in the layout and stays.
        edit = render::EditState{};
        edit.EditMode = 1;
        Press(c.shift, c.x, c.y);
        EXPECT_EQ(edit.DragEnable, c.drag) << c.x << "," << c.y;
        EXPECT_EQ(edit.XEWResizeEnable, c.left) << c.x << "," << c.y;
        EXPECT_EQ(edit.NSResizeEnable, c.bottom) << c.x << "," << c.y;
    }
    // The last press fell through to click selection.
    EXPECT_TRUE(host.Called("ShowToolTab 0 7 -1"));
}

TEST_F(EditMode, ReelBottomBandReachesThreePixelsOut) {
    render::ReelRecord& reel = layout.Reels[1];
    reel.ReelType = 1;
    reel.ReelSelected = 1;
    reel.ReelX = 50;
    reel.ReelY = 50;
    reel.ReelW = 30;
    reel.ReelH = 60;
    // The bottom edge is at 50 + 60 = 110, so 113 is just out of reach and 112 is in.
    Press(0, 60, 113);
    EXPECT_EQ(LastPointer(), PointerShape::Default);
    EXPECT_EQ(edit.NSResizeEnable, 0);
    Press(0, 60, 112);
    EXPECT_EQ(edit.NSResizeEnable, 2);
    EXPECT_EQ(edit.NSResizeStaticStartVal, 60);
    EXPECT_EQ(LastPointer(), PointerShape::VerticalSize);
}

TEST_F(EditMode, ClickSelectionOrderAmongOverlappingComponents) {
    // Everything covers (50, 50); each round removes the winner.
    Lamp(9, 0, 0, 100, 100);
    Lamp(5, 0, 0, 100, 100);
    layout.Alphas[1].AlphaVisible = 1;
    // The width is that of one cell; sixteen of them reach x 160 and so cover the press.
    layout.Alphas[1].AlphaW = 10;
    layout.Alphas[1].AlphaH = 100;
    layout.Reels[3].ReelType = 1;
    layout.Reels[3].ReelW = 100;
    layout.Reels[3].ReelH = 100;
    layout.Segs7[4].Segs7Visible = 2;
    // An LED group is hit by its LEDs' own boxes, so LED 6 shows up as the last number of the
    // expected call.
    layout.Segs7[4].Segs7W2[6] = 100;
    layout.Segs7[4].Segs7H2[6] = 100;
    layout.Segs7[8].Segs7Visible = 1;
    layout.Segs7[8].Segs7W = 100;
    layout.Segs7[8].Segs7H = 100;
    layout.DotMat.DotMatVisible = 1;
    // The dot matrix is not sized in pixels: 5 by 5 still covers (50, 50).
    layout.DotMat.DotMatW = 5;
    layout.DotMat.DotMatH = 5;
    layout.Lamps[9].LampSelected = 1;
    layout.Reels[3].ReelSelected = 1;

    // The numbers are the kind, the record and the LED, or -1 where there is none. Lamps go before
    // the other kinds, and the lower index wins within a kind: lamp 5 before 9, digit 4 before 8.
    const std::vector<std::string> expected = {
        "ShowToolTab 0 5 -1", "ShowToolTab 0 9 -1", "ShowToolTab 3 1 -1", "ShowToolTab 2 3 -1",
        "ShowToolTab 1 4 6",  "ShowToolTab 1 8 -1", "ShowToolTab 5 0 -1"};
    // Entry i hides the winner of round i, so the two lists must keep the same length and order.
    const std::vector<std::function<void()>> hide = {[&] { layout.Lamps[5].LampDrawType = 0; },
                                                     [&] { layout.Lamps[9].LampDrawType = 0; },
                                                     [&] { layout.Alphas[1].AlphaVisible = 0; },
                                                     [&] { layout.Reels[3].ReelType = 0; },
                                                     [&] { layout.Segs7[4].Segs7Visible = 0; },
                                                     [&] { layout.Segs7[8].Segs7Visible = 0; },
                                                     [] {}};
    for (size_t i = 0; i < expected.size(); ++i) {
        host.calls.clear();
        edit.MultiSelectActive = 1;
        Press(0, 50, 50);
        // Comparing the whole list shows that a press selects one component and makes no further
        // call.
        EXPECT_EQ(host.calls, std::vector<std::string>{expected[i]}) << i;
        EXPECT_EQ(edit.MultiSelectActive, 0);
        if (i == 0) {
            // Lamp 5 wins, lamp 9 is deselected and the reel keeps its flag.
            EXPECT_EQ(layout.Lamps[5].LampSelected, 1);
            EXPECT_EQ(layout.Lamps[9].LampSelected, 0);
            EXPECT_EQ(layout.Reels[3].ReelSelected, 1);
            EXPECT_EQ(edit.EditKind, 0);
            layout.Lamps[5].LampSelected = 0;
        }
        if (i == 4) {
            EXPECT_EQ(layout.Segs7[4].Segs7Selected, 1);
            EXPECT_EQ(layout.Segs7[4].Segs7LedSelected[6], 1);
            layout.Segs7[4].Segs7LedSelected[6] = 0;
        }
        hide[i]();
    }
}

TEST_F(EditMode, AlphaDisplaySpansSixteenCells) {
    render::AlphaRecord& display = layout.Alphas[0];
    display.AlphaVisible = 1;
    display.AlphaX = 100;
    display.AlphaW = 10;
    display.AlphaH = 20;
    Press(0, 255, 10);  // in the last cell, between L + 150 and R = L + 160
    EXPECT_EQ(display.AlphaSelected, 1);
    EXPECT_EQ(edit.EditKind, static_cast<int32_t>(EditKind::Disp));
}

TEST_F(EditMode, EmptyCanvasOpensABandWithAModifierOrClearsTheMultiSelection) {
    edit.MultiSelectActive = 1;
    layout.Lamps[2].LampSelected = 1;
    Press(kCtrlMask, 300, 400);
    EXPECT_EQ(edit.RubberBandActive, 1);
    EXPECT_EQ(edit.MultiSelectActive, 1);
    EXPECT_FLOAT_EQ(edit.RubberBandStartX, 300.0f);
    Press(0, 300, 400);
    EXPECT_EQ(edit.RubberBandActive, 0);
    EXPECT_EQ(edit.MultiSelectActive, 0);
    EXPECT_EQ(layout.Lamps[2].LampSelected, 1);  // flags are never cleared here
}

TEST_F(EditMode, MovesSnapTheGrabOffsetDownToWholePixels) {
    view.Scale = 2.0f;
    render::LampRecord& lamp = SelectedLamp(0, 100, 50, 20, 20);
    Press(kShiftMask, 210, 120);
    // At scale 2 the press at 210 is canvas 105, which is 5 right of the lamp's X, hence -5.
    EXPECT_EQ(edit.EWDragStartVal, -5);
    // 217 is canvas 108.5; less 5 gives 103.5, which snaps down to 103. The release at 219 gives
    // 104.5 and so 104.
    panel.MouseMove(kLeftButton, kShiftMask, 217, 120);
    EXPECT_FLOAT_EQ(lamp.LampX, 103.0f);
    // Scrolling during the move does not shift it.
    view.ScrollX = 40;
    panel.MouseUp(kLeftButton, 0, 219, 120);
    EXPECT_FLOAT_EQ(lamp.LampX, 104.0f);
    EXPECT_EQ(edit.DragEnable, 0);
    EXPECT_EQ(LastPointer(), PointerShape::Default);
}

TEST_F(EditMode, EdgeDragsHaveNoMinimumAndMoveTheDraggedEdgeOnly) {
    render::LampRecord& lamp = SelectedLamp(0, 100, 100.4f, 40, 20);
    Press(0, 120, 120);  // bottom band (B = 120.4)
    ASSERT_EQ(edit.NSResizeEnable, 1);
    // Pulling the bottom up by 30 from a height of 20 leaves -10; nothing clamps it.
    panel.MouseMove(kLeftButton, 0, 120, 90);
    EXPECT_EQ(lamp.LampH, -10);
    panel.MouseUp(kLeftButton, 0, 120, 90);
    EXPECT_EQ(edit.NSResizeEnable, 0);
    // The size pointer stays until the next move.
    EXPECT_EQ(LastPointer(), PointerShape::VerticalSize);

    lamp.LampH = 20;
    Press(0, 120, 101);  // top band
    ASSERT_EQ(edit.YNSResizeEnable, 1);
    // Going 10 up adds 10 to the height and takes 10 from Y, so the bottom stays at 120.
    panel.MouseMove(kLeftButton, 0, 120, 91);
    EXPECT_EQ(lamp.LampH, 30);
    EXPECT_FLOAT_EQ(lamp.LampY, 90.0f);  // the press-time Y rounded, minus 10
    panel.MouseUp(kLeftButton, 0, 120, 91);

    Press(0, 140, 110);  // right band
    ASSERT_EQ(edit.EWResizeEnable, 1);
    // The release applies the last 10 pixels by itself, with no move before it.
    panel.MouseUp(kLeftButton, 0, 150, 110);
    EXPECT_EQ(lamp.LampW, 50);
    EXPECT_FLOAT_EQ(lamp.LampX, 100.0f);
}

TEST_F(EditMode, ADiscReelGrowsAboutItsCentre) {
    edit.EditKind = static_cast<int32_t>(EditKind::Reel);
    render::ReelRecord& disc = layout.Reels[0];
    disc.ReelType = 2;
    disc.ReelSelected = 1;
    disc.ReelX = 200;
    disc.ReelY = 200;
    disc.ReelW = 100;
    disc.ReelH = 100;
    // ReelX is the centre of a disc, so a width of 100 puts the right edge at 250.
    Press(0, 250, 200);  // right band at the centre + 50
    ASSERT_EQ(edit.EWResizeEnable, 1);
    panel.MouseUp(kLeftButton, 0, 260, 200);
    EXPECT_EQ(disc.ReelW, 110);
    EXPECT_FLOAT_EQ(disc.ReelX, 200.0f);
    Press(0, 146, 200);  // left band, now at the centre - 55
    ASSERT_EQ(edit.XEWResizeEnable, 1);
    // A left drag of 10 adds 10 to the width and also takes 10 off ReelX, where the right drag
    // left ReelX alone.
    panel.MouseUp(kLeftButton, 0, 136, 200);
    EXPECT_EQ(disc.ReelW, 120);
    EXPECT_FLOAT_EQ(disc.ReelX, 190.0f);
}

TEST_F(EditMode, AMoveOfAnLedGroupMovesOnlyThatLed) {
    edit.EditKind = static_cast<int32_t>(EditKind::Segs);
    render::Segs7Record& group = layout.Segs7[3];
    group.Segs7Visible = 2;
    group.Segs7Selected = 1;
    group.Segs7LedSelected[2] = 1;
    group.Segs7X2[2] = 10;
    group.Segs7Y2[2] = 10;
    group.Segs7W2[2] = 20;
    group.Segs7H2[2] = 20;
    group.Segs7X = 500;
    Press(kShiftMask, 20, 20);
    ASSERT_EQ(edit.DragEnable, 4);
    // The second field names the LED: 3 is LED 2 plus one, as 4 above is group 3 plus one.
    ASSERT_EQ(edit.DragEnable2, 3);
    panel.MouseMove(kLeftButton, kShiftMask, 25, 27);
    EXPECT_EQ(group.Segs7X2[2], 15);
    EXPECT_EQ(group.Segs7Y2[2], 17);
    EXPECT_FLOAT_EQ(group.Segs7X, 500.0f);
}

TEST_F(EditMode, ADragOfAnotherKindTouchesNoRecordOutsideTheCurrentKind) {
    SelectedLamp(9, 100, 100, 40, 40);
    edit.EditKind = static_cast<int32_t>(EditKind::Reel);  // the tab was switched by hand
    Press(kShiftMask, 120, 120);
    ASSERT_EQ(edit.DragEnable, 10);
    // The drag number 10 means lamp 9, but with the reel kind current it could be taken for reel
    // 9. The copy lets every reel be compared, not just that one.
    const render::LayoutModel before = layout;
    panel.MouseMove(kLeftButton, kShiftMask, 160, 160);
    panel.MouseUp(kLeftButton, 0, 160, 160);
    EXPECT_FLOAT_EQ(layout.Lamps[9].LampX, before.Lamps[9].LampX);
    for (size_t i = 0; i < layout.Reels.size(); ++i)
        EXPECT_FLOAT_EQ(layout.Reels[i].ReelX, before.Reels[i].ReelX);
}

class Band : public EditMode {
  protected:
    // The start must be clear of a listed component; there a Shift press would take hold of the
    // group instead of opening a band.
    void Drag(float x0, float y0, float x1, float y1) {
        Press(kShiftMask, x0, y0);
        panel.MouseMove(kLeftButton, kShiftMask, x1, y1);
        panel.MouseUp(kLeftButton, 0, x1, y1);
    }
};

TEST_F(Band, SelectsWhatItStrictlyEnclosesInAnyDirection) {
    Lamp(1, 100, 100, 10, 10);
    Lamp(2, 120, 100, 10, 10).LampDrawType = 0;  // hidden lamps are taken too
    Lamp(3, 90, 100, 10, 10);                    // its left edge touches the band
    layout.Segs7[0].Segs7X = 100;
    layout.Segs7[0].Segs7Y = 100;
    layout.Reels[5].ReelType = 2;  // a disc by its centred rectangle
    layout.Reels[5].ReelX = 150;
    layout.Reels[5].ReelY = 150;
    layout.Reels[5].ReelW = 20;
    layout.Reels[5].ReelH = 20;
    layout.DotMat.DotMatX = 100;
    layout.DotMat.DotMatY = 100;
    layout.DotMat.DotMatVisible = 1;
    // Alpha 0, at the canvas origin, lies outside.
    const std::vector<std::string> expected = {"Lamp 1", "Lamp 2", "Segs 0", "Reel 5"};
    // The band is x 90 to 200 and y 95 to 200. Lamp 3 starts at exactly 90 and is left out; the
    // disc spans 140 to 160 and is in. The list runs by kind, not by where things lie.
    Drag(90, 95, 200, 200);
    EXPECT_EQ(host.multiSelList, expected);
    EXPECT_EQ(edit.MultiSelectActive, 1);
    EXPECT_EQ(edit.MultiSelLampCount, 2);
    // Dragging back must replace the list, not add to it, and give the same result from the
    // opposite corner.
    Drag(200, 200, 90, 95);
    EXPECT_EQ(host.multiSelList, expected);
    EXPECT_EQ(edit.MultiSelReelCount, 1);
    EXPECT_EQ(edit.MultiSelReels[0], 5);
}

TEST_F(Band, ShiftDragOverAListedComponentMovesTheGroup) {
    view.Scale = 2.0f;
    SelectedLamp(1, 100, 100, 10, 10);
    render::Segs7Record& group = layout.Segs7[0];
    group.Segs7Visible = 2;
    group.Segs7X = 105;
    group.Segs7Y = 105;
    group.Segs7X2[0] = 105;
    // At scale 2 this band is 75 to 150 on the canvas, round the lamp and the group's X of 105.
    Drag(150, 150, 300, 300);
    ASSERT_EQ(edit.MultiSelLampCount, 1);
    ASSERT_EQ(edit.MultiSelSegCount, 1);
    host.pointers.clear();
    // Inside the selected, listed lamp: the group grab wins over a single move.
    Press(kShiftMask, 210, 210);
    EXPECT_EQ(edit.GroupMoveHit, 1);
    EXPECT_EQ(edit.DragEnable, 0);
    // The step of (5, 4) is (2.5, 2) on the canvas. A group move keeps the half pixel that a
    // single move would snap away, and it shifts the LED group's X but not the LED's own.
    panel.MouseMove(kLeftButton, kShiftMask, 215, 214);
    EXPECT_FLOAT_EQ(layout.Lamps[1].LampX, 102.5f);
    EXPECT_FLOAT_EQ(layout.Lamps[1].LampY, 102.0f);
    EXPECT_FLOAT_EQ(group.Segs7X, 107.5f);
    EXPECT_EQ(group.Segs7X2[0], 105);
    // Off the group nothing moves; back on it the step counts from the last move.
    panel.MouseMove(kLeftButton, kShiftMask, 600, 600);
    EXPECT_FLOAT_EQ(layout.Lamps[1].LampX, 102.5f);
    // From 215, the last move that counted, to 217 is 1 canvas pixel; the trip to 600 is not
    // added.
    panel.MouseMove(kLeftButton, kShiftMask, 217, 214);
    EXPECT_FLOAT_EQ(layout.Lamps[1].LampX, 103.5f);
}

TEST_F(EditMode, RightPressCentresTheSelectionOfTheCurrentKind) {
    view.Scale = 2.0f;
    view.ScrollX = 10;
    render::LampRecord& lamp = SelectedLamp(0, 0, 0, 20, 10);
    edit.LampAutoSizeEnabled = 1;
    host.autoSizeResult = 0;  // no lamp art under the pointer
    panel.MouseDown(kRightButton, 0, 100, 100);
    EXPECT_FLOAT_EQ(lamp.LampX, 0.0f);  // nothing without Shift
    panel.MouseDown(kRightButton, kShiftMask, 100, 100);
    EXPECT_TRUE(host.Called("LampAutoSize 0"));
    // The pointer is at canvas x 100 / 2 + 10 = 60 and y 50. Half the lamp's size of 20 by 10
    // comes off, giving 50 and 45.
    EXPECT_FLOAT_EQ(lamp.LampX, 50.0f);
    EXPECT_FLOAT_EQ(lamp.LampY, 45.0f);

    edit.EditKind = static_cast<int32_t>(EditKind::DM);
    layout.DotMat.DotMatVisible = 1;
    layout.DotMat.DotMatSelected = 1;
    layout.DotMat.DotMatW = 2;
    layout.DotMat.DotMatH = 3;
    panel.MouseDown(kRightButton, kShiftMask, 100, 100);
    // Half the display's size comes off again, but here 2 by 3 counts as 132 by 60 pixels.
    EXPECT_FLOAT_EQ(layout.DotMat.DotMatX, 60.0f - 66.0f);
    EXPECT_FLOAT_EQ(layout.DotMat.DotMatY, 50.0f - 30.0f);
}

TEST_F(EditMode, RightPressInPreviewOpensTheLampArtMenuOnlyOverOnLayers) {
    edit.EditBackPreview = 1;
    host.menuEnableResult = 1;
    edit.EditBackImage = 2;  // "Off Bitmap"
    panel.MouseDown(kRightButton, 0, 41, 61);
    EXPECT_FALSE(host.Called("OpenLampArtMenu"));
    edit.EditBackImage = 3;
    panel.MouseDown(kRightButton, 0, 41, 61);
    EXPECT_TRUE(host.Called("OpenLampArtMenu"));
    EXPECT_EQ(edit.SavedX, 41);
    EXPECT_EQ(edit.SavedY, 61);
}

TEST_F(EditMode, PointerFeedbackShowsWhatAPressWouldStart) {
    SelectedLamp(0, 100, 100, 40, 40);
    // Button 0 means that no button is held: these moves just pass over the lamp.
    panel.MouseMove(0, 0, 120, 139);
    EXPECT_EQ(LastPointer(), PointerShape::VerticalSize);
    panel.MouseMove(0, 0, 139, 120);
    EXPECT_EQ(LastPointer(), PointerShape::HorizontalSize);
    panel.MouseMove(0, 0, 120, 120);  // the move area needs Shift here, lamps too
    EXPECT_EQ(LastPointer(), PointerShape::Default);
    panel.MouseMove(0, kShiftMask, 120, 120);
    EXPECT_EQ(LastPointer(), PointerShape::Plus);
}

}  // namespace
}  // namespace orvex::input::testing
