/*
 * Sends mouse events to the input panel and checks where they end up: the front end, the machine's
 * switches, a rubber band, a reel or the chat overlay. The tests set layout records and host
 * flags, call the panel's handlers, and read the result from the shared layout, edit and chat
 * state or from the calls that host and front end recorded. The panel remembers presses between
 * calls, so the order of events within a test is part of what is checked.
 */
#include "panel_fixture.h"

namespace orvex::input::testing {
namespace {

class Dispatch : public PanelFixture {};

TEST_F(Dispatch, WithoutARunningMachineTheFrontEndTakesTheMouse) {
    Lamp(0, 0, 0, 100, 100).LampButtonEnable = 1;
    // Two states count as no machine: nothing running, and a mini game running. The lamp is an
    // enabled button so that switch 0 staying 0 proves the press did not get through to it.
    for (bool miniGame : {false, true}) {
        host.gameRunning = miniGame;
        host.miniGame = miniGame;
        frontEnd.calls.clear();
        panel.MouseDown(kLeftButton, 0, 50, 50);
        panel.MouseMove(kLeftButton, 0, 50, 60);
        panel.MouseUp(kLeftButton, 0, 50, 60);
        panel.PointerGone();
        EXPECT_EQ(frontEnd.calls, (std::vector<std::string>{"down 1", "move 1", "up 1", "gone"}));
        EXPECT_EQ(SwitchState(0), 0);
    }
    // A machine being played has no front-end look to undo.
    host.gameRunning = true;
    host.miniGame = false;
    frontEnd.calls.clear();
    panel.PointerGone();
    EXPECT_TRUE(frontEnd.calls.empty());
}

TEST_F(Dispatch, AFailingStepIsLoggedAndTheHandlerGoesOn) {
    host.gameRunning = false;
    frontEnd.failDown = true;
    panel.MouseDown(kLeftButton, 0, 5, 5);
    ASSERT_EQ(errors.Lines().size(), 1u);
    EXPECT_NE(errors.Lines().front().find("Mouse Down"), std::string::npos);
}

TEST_F(Dispatch, OnlyTheLeftButtonActsInPlayMode) {
    Lamp(0, 0, 0, 100, 100).LampButtonEnable = 1;
    panel.MouseDown(kRightButton, 0, 50, 50);
    panel.MouseDown(kMiddleButton, 0, 50, 50);
    EXPECT_EQ(SwitchState(0), 0);
    panel.MouseDown(kLeftButton, 0, 50, 50);
    EXPECT_EQ(SwitchState(0), 1);
}

TEST_F(Dispatch, AShiftPressInPlayModePressesAndOpensABand) {
    Lamp(3, 10, 10, 20, 20).LampButtonEnable = 1;
    // The switch follows the button value 4, not the lamp's number 3.
    layout.Lamps[3].LampButtonValue = 4;
    Lamp(5, 50, 50, 10, 10);
    panel.MouseDown(kLeftButton, kShiftMask, 15, 15);
    EXPECT_EQ(SwitchState(4), 1);
    EXPECT_EQ(edit.RubberBandActive, 1);
    // The band runs from (15, 15) to (100, 100). Lamp 3 starts at 10, outside it, so just lamp 5
    // is listed.
    panel.MouseUp(kLeftButton, 0, 100, 100);
    EXPECT_EQ(edit.RubberBandActive, 0);
    EXPECT_EQ(edit.MultiSelectActive, 1);
    EXPECT_EQ(host.multiSelList, std::vector<std::string>{"Lamp 5"});
    // A press without Shift ends both.
    panel.MouseDown(kLeftButton, 0, 500, 500);
    EXPECT_EQ(edit.MultiSelectActive, 0);
}

TEST_F(Dispatch, TheTopStripHoldsReelsStillUntilThePointerLeavesIt) {
    render::ReelRecord& reel = layout.Reels[0];
    reel.ReelType = 1;
    reel.ReelX = 0;
    reel.ReelY = 0;
    reel.ReelW = 100;
    reel.ReelH = 200;
    panel.MouseDown(kLeftButton, 0, 50, 100);
    panel.MouseMove(kLeftButton, 0, 50, 2);
    EXPECT_TRUE(panel.TopStripActive());
    EXPECT_EQ(reel.ReelDragPosition, 0);
    // Row 31 still holds the reel and row 32 lets go; the move that leaves the strip already turns
    // the reel.
    panel.MouseMove(kLeftButton, 0, 50, 31);
    EXPECT_EQ(reel.ReelDragPosition, 0);
    panel.MouseMove(kLeftButton, 0, 50, 32);
    EXPECT_FALSE(panel.TopStripActive());
    EXPECT_EQ(reel.ReelDragPosition, 8);
    // Entering below row 2 does not arm it.
    panel.MouseMove(kLeftButton, 0, 50, 3);
    EXPECT_FALSE(panel.TopStripActive());
}

class ChatOverlayMouse : public PanelFixture {
  protected:
    ChatOverlayMouse() {
        host.chatShown = true;
        chat.ChatX = 100;
        chat.ChatY = 600;
        chat.ChatWidth = 0;  // counts as 512
        chat.ChatHeight = 128;
    }
};

TEST_F(ChatOverlayMouse, SendButtonBoundsAreStrict) {
    const struct {
        float x, y;
        bool armed;
    } cases[] = {{104, 702, true},  {144, 724, true},  {103, 710, false},
                 {145, 710, false}, {120, 701, false}, {120, 725, false}};
    for (const auto& c : cases) {
        // No release comes between the rounds, so a press off the button must itself clear what an
        // earlier round armed. The points outside the button are still within the chat box, which
        // is why the focus is taken each time.
        panel.MouseDown(kLeftButton, 0, c.x, c.y);
        EXPECT_EQ(chat.ChatSendPressed != 0, c.armed) << c.x << "," << c.y;
        EXPECT_EQ(chat.ChatHasFocus, 1);
    }
}

TEST_F(ChatOverlayMouse, PressAndReleaseOnSendSendsAndTheClickGoesThrough) {
    Lamp(0, 100, 690, 50, 50).LampButtonEnable = 1;
    panel.MouseDown(kLeftButton, 0, 120, 710);
    EXPECT_EQ(SwitchState(0), 1);  // the lamp under the overlay is pressed too
    panel.MouseMove(kLeftButton, 0, 300, 300);
    panel.MouseUp(kLeftButton, 0, 120, 710);
    EXPECT_TRUE(host.Called("SendChatLine"));
    // A release one pixel right of the button sends nothing; it stays armed.
    host.calls.clear();
    panel.MouseDown(kLeftButton, 0, 120, 710);
    panel.MouseUp(kLeftButton, 0, 145, 710);
    EXPECT_FALSE(host.Called("SendChatLine"));
    EXPECT_EQ(chat.ChatSendPressed, 1);
}

TEST_F(ChatOverlayMouse, FocusFollowsLeftPressesInsideADrawnBox) {
    panel.MouseDown(kLeftButton, 0, 300, 650);
    EXPECT_EQ(chat.ChatHasFocus, 1);
    panel.MouseDown(kRightButton, 0, 300, 650);
    EXPECT_EQ(chat.ChatHasFocus, 0);
    panel.MouseDown(kLeftButton, 0, 300, 650);
    panel.MouseDown(kLeftButton, 0, 50, 50);
    EXPECT_EQ(chat.ChatHasFocus, 0);
    // A hidden overlay's last rectangle takes neither the focus nor the Send button.
    host.chatShown = false;
    panel.MouseDown(kLeftButton, 0, 120, 710);
    EXPECT_EQ(chat.ChatHasFocus, 0);
    EXPECT_EQ(chat.ChatSendPressed, 0);
}

}  // namespace
}  // namespace orvex::input::testing
