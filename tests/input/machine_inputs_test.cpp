/*
 * Follows clicks, key presses and drags from the panel to the machine: switches that close, coins
 * that are signalled or refused, and reels that turn. The fixture tests place lamp or reel records
 * in the layout, send events through the panel, then read the switch matrix, the coin fake or the
 * reel's drag fields. The coin signal table is checked by calling CoinSignalFor directly.
 * GoogleTest builds a new fixture for each test, but within a test switches, coins in progress and
 * drags carry over, so the order of events matters.
 */
#include "panel_fixture.h"

namespace orvex::input::testing {
namespace {

using core::TechType;

class MachineInputs : public PanelFixture {
  protected:
    // Sets the enable value to 1, which works for keys and mouse alike. The record comes back by
    // reference so that a test can change one field in the same statement.
    render::LampRecord& Button(int32_t n, int32_t sw, float x, float y, int32_t w, int32_t h) {
        render::LampRecord& lamp = Lamp(n, x, y, w, h);
        lamp.LampButtonEnable = 1;
        lamp.LampButtonValue = sw;
        return lamp;
    }
    // Slots share one spot, canvas 500 to 520 both ways, so a click at 510, 510 lands on all the
    // slots a test has made.
    render::LampRecord& CoinSlot(int32_t n, int32_t type, int32_t key) {
        render::LampRecord& lamp = Lamp(n, 500, 500, 20, 20);
        lamp.LampCoinEnable = 1;
        lamp.LampCoinValue = type;
        lamp.LampShortCutCode = key;
        return lamp;
    }
    // Presses without releasing, so a switch it closes stays closed until the test opens it or
    // sends a MouseUp.
    void Click(float x, float y) { panel.MouseDown(kLeftButton, 0, x, y); }
};

TEST_F(MachineInputs, LampHitTestIsStrictInWindowPixels) {
    // Scrolling is subtracted before scaling: (300 - 100) * 2 = 400, and the width is 20 * 2 = 40.
    // In the other order the left edge would be 300 * 2 - 100 = 500 and the hits below would miss.
    view.Scale = 2.0f;
    view.ScrollX = 100;
    Button(0, 5, 300, 0, 20, 20);  // window x 400 to 440, y 0 to 40
    const struct {
        float x, y;
        int32_t pressed;
    } cases[] = {{400, 20, 0}, {400.5f, 20, 1}, {439.5f, 20, 1}, {440, 20, 0},
                 {420, 0, 0},  {420, 40, 0},    {420, 39, 1}};
    for (const auto& c : cases) {
        // A hit leaves the switch at 1, so without this reset the miss at 440 would read as
        // pressed from the hit before it.
        switches.At(5, 0).State = 0;
        Click(c.x, c.y);
        EXPECT_EQ(SwitchState(5), c.pressed) << c.x << "," << c.y;
    }
}

TEST_F(MachineInputs, OneClickPressesEveryLampUnderThePointer) {
    Button(3, 10, 0, 0, 50, 50);
    Button(7, 11, 10, 10, 50, 50);
    Button(9, 12, 10, 10, 50, 50).LampDrawType = 0;  // not drawn: not clickable
    // The point lies inside all three boxes, 0 to 50 and 10 to 60, so the draw type alone keeps
    // lamp 9 out.
    Click(20, 20);
    EXPECT_EQ(SwitchState(10), 1);
    EXPECT_EQ(SwitchState(11), 1);
    EXPECT_EQ(SwitchState(12), 0);
    // The undrawn lamp's shortcut key still works.
    layout.Lamps[9].LampShortCutCode = 'Q';
    panel.KeyDown('Q', 0);
    EXPECT_EQ(SwitchState(12), 1);
}

TEST_F(MachineInputs, OverlappingCoinLampsInsertOnlyTheLowerCoinButPressBothButtons) {
    Button(2, 20, 0, 0, 40, 40).LampCoinEnable = 1;
    layout.Lamps[2].LampCoinValue = 1;
    Button(4, 21, 0, 0, 40, 40).LampCoinEnable = 2;  // any value counts for the mouse
    layout.Lamps[4].LampCoinValue = 3;
    Click(10, 10);
    // One click signals one coin, type 1 of lamp 2, and drops type 3 of lamp 4, although both
    // switches close. ASSERT ends the test here if the list is empty, before its first entry is
    // read.
    ASSERT_EQ(coins.signals.size(), 1u);
    EXPECT_EQ(coins.signals[0].CoinType, 1);
    EXPECT_EQ(coins.lastCoinKind, 1);
    EXPECT_EQ(SwitchState(20), 1);
    EXPECT_EQ(SwitchState(21), 1);
}

TEST_F(MachineInputs, KeysNeedTheEnableValueOneAndSwitchNumbersOutsideTheMatrixAreIgnored) {
    Button(0, 30, 0, 0, 10, 10).LampButtonEnable = 2;
    layout.Lamps[0].LampShortCutCode = 'B';
    Button(1, 99, 0, 0, 10, 10).LampShortCutCode = 'B';  // no switch 99
    panel.KeyDown('B', 0);
    EXPECT_EQ(SwitchState(30), 0);
    // A key without a code (0) is not the "no shortcut" code of unbound lamps.
    Button(2, 31, 0, 0, 10, 10);
    panel.KeyDown(0, 0);
    EXPECT_EQ(SwitchState(31), 0);
    // The point is inside all three lamps. Lamp 0 closes switch 30 although its enable value 2
    // kept the key from doing so, and lamp 1's switch number 99 has to be skipped on the mouse
    // path as well.
    Click(5, 5);
    EXPECT_EQ(SwitchState(30), 1);
}

TEST(CoinSignals, EachWiringAndCoinType) {
    struct Case {
        CoinWiring wiring;
        int32_t type;
        int32_t mars;
        CoinSignalKind kind;
        int32_t value;
        bool delay;
    };
    using K = CoinSignalKind;
    constexpr CoinWiring kMars{CoinWiringKind::MarsPattern, 0};
    constexpr CoinWiring kSix{CoinWiringKind::CoinLines, 6};
    constexpr CoinWiring kFour{CoinWiringKind::CoinLines, 4};
    constexpr CoinWiring kNone{};
    // On coin lines, types 0 to 3 count down through 8, 4, 2, 1, while 4 and 5 give 1 << type, 16
    // and 32. A type beyond the number of lines has kind None but still sets the delay, so the two
    // results must be read separately. On Mars wiring 0, type 5 gives 0x80 >> 5 = 0x04. Types 6
    // and 8 go to the S10 mechanism as type - 6, without a delay.
    const Case cases[] = {
        {kMars, 0, 0, K::MarsPattern, 0x80, true},
        {kMars, 5, 0, K::MarsPattern, 0x04, true},
        {kMars, 0, 1, K::MarsPattern, 0x58, true},
        {kMars, 2, 1, K::MarsPattern, 0xD0, true},
        {kMars, 4, 1, K::MarsPattern, 0xF8, true},
        {kMars, 3, 7, K::MarsPattern, 0x00, true},  // unknown wiring ORs nothing
        {kMars, 6, 0, K::S10Mechanism, 0, false},
        {kMars, 8, 0, K::S10Mechanism, 2, false},
        {kMars, 9, 0, K::None, 0, false},
        {kMars, -1, 0, K::None, 0, false},
        {kSix, 0, 0, K::CoinLine, 8, true},
        {kSix, 3, 0, K::CoinLine, 1, true},
        {kSix, 4, 0, K::CoinLine, 16, true},
        {kSix, 5, 0, K::CoinLine, 32, true},
        {kSix, 1, 0, K::CoinLine, 4, true},
        {kSix, 6, 0, K::None, 0, true},
        {kFour, 2, 0, K::CoinLine, 2, true},
        {kFour, 4, 0, K::None, 0, true},
        {kNone, 0, 0, K::None, 0, false},
    };
    for (const Case& c : cases) {
        const CoinSignal s = CoinSignalFor(c.wiring, c.type, c.mars);
        const int kind = int(c.wiring.Kind);
        EXPECT_EQ(s.Kind, c.kind) << "wiring " << kind << " type " << c.type;
        EXPECT_EQ(s.Value, c.value) << "wiring " << kind << " type " << c.type;
        EXPECT_EQ(s.SetsDelay, c.delay) << "wiring " << kind << " type " << c.type;
    }
}

TEST_F(MachineInputs, OneCoinAtATimeWithSounds) {
    CoinSlot(0, 0, 'C');
    CoinSlot(1, 2, 'D');
    panel.KeyDown('C', 0);
    ASSERT_EQ(coins.signals.size(), 1u);
    EXPECT_TRUE(coins.inProgress);
    ASSERT_EQ(coins.samples.size(), 1u);
    // The sound for an accepted coin may be any index from 11 to 15, so the test checks the range
    // and not one number.
    EXPECT_GE(coins.samples[0], 11);
    EXPECT_LE(coins.samples[0], 15);
    // A key coin while the first is in progress is refused silently, but a
    // key press records its kind first.
    panel.KeyDown('D', 0);
    EXPECT_EQ(coins.signals.size(), 1u);
    EXPECT_EQ(coins.samples.size(), 1u);
    EXPECT_EQ(coins.lastCoinKind, 2);
    // A mouse coin records its kind only once accepted.
    coins.lastCoinKind = -1;
    // Both slots are under this point, so the -1 set just above would turn into 0 or 2 if a
    // refused mouse coin recorded its kind.
    Click(510, 510);
    EXPECT_EQ(coins.lastCoinKind, -1);
}

TEST_F(MachineInputs, AHeldKeyIsOneCoinWhileItsButtonStaysDown) {
    CoinSlot(0, 3, 'C').LampButtonEnable = 1;
    layout.Lamps[0].LampButtonValue = 7;
    panel.KeyDown('C', 0);
    ASSERT_EQ(coins.signals.size(), 1u);
    // If the flag stayed set, the repeats would be refused as coins arriving too early, and the
    // test could not tell that rule from the one for held keys.
    coins.inProgress = false;  // the first coin's delay and lockout have run out
    // Opened by hand so that the 1 read below can come only from the repeats: they go on pressing
    // the button although they insert no coin.
    switches.At(7, 0).State = 0;
    for (int i = 0; i < 5; ++i) panel.KeyDown('C', 0, true);
    EXPECT_EQ(coins.signals.size(), 1u);
    EXPECT_EQ(coins.samples.size(), 1u);
    EXPECT_EQ(SwitchState(7), 1);
    // Let go and pressed again: the next coin.
    panel.KeyUp('C', 0);
    panel.KeyDown('C', 0);
    EXPECT_EQ(coins.signals.size(), 2u);
}

TEST_F(MachineInputs, RejectedCoinsPlayARejectSoundOnly) {
    coins.reject = true;
    // Both refusals apply here. A coin in progress is refused silently, so the 20 sounds below
    // show that the reject flag is looked at first.
    coins.inProgress = true;
    CoinSlot(0, 1, 'C');
    for (int i = 0; i < 20; ++i) panel.KeyDown('C', 0);
    EXPECT_TRUE(coins.signals.empty());
    ASSERT_EQ(coins.samples.size(), 20u);
    for (int32_t s : coins.samples) {
        // Reject sounds use 0 to 7, apart from the 11 to 15 of accepted coins, so the index alone
        // tells the two outcomes apart.
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 7);
    }
}

TEST_F(MachineInputs, ChallengeAndBoardsWithoutCoinTimingLeaveTheInputFree) {
    CoinSlot(0, 0, 'C');
    host.challenge = true;
    // During a challenge the coin is dropped before it has any effect: no signal, no sound, and no
    // flag that could block the first coin afterwards.
    panel.KeyDown('C', 0);
    EXPECT_FALSE(coins.inProgress);
    EXPECT_TRUE(coins.signals.empty());
    EXPECT_TRUE(coins.samples.empty());

    host.challenge = false;
    // This board's wiring sets no delay, so the in-progress flag stays clear and two presses in a
    // row both count.
    tech = TechType::CastleRev1E;
    panel.KeyDown('C', 0);
    panel.KeyDown('C', 0);
    EXPECT_FALSE(coins.inProgress);
    EXPECT_EQ(coins.signals.size(), 2u);
    EXPECT_EQ(coins.samples.size(), 2u);
}

TEST_F(MachineInputs, AnMpu4MouseCoinRefreshesTheSwitchWindow) {
    CoinSlot(0, 0, 0);
    Click(510, 510);
    EXPECT_TRUE(host.Called("RefreshSwitchWindow"));
    // at(0) throws on an empty list, which GoogleTest reports as a failure, where plain indexing
    // would be undefined.
    EXPECT_EQ(coins.signals.at(0).Kind, CoinSignalKind::MarsPattern);
}

TEST_F(MachineInputs, ReleasesOfKeysAndTheMouse) {
    Button(0, 1, 0, 0, 10, 10).LampShortCutCode = 'X';
    Button(1, 2, 0, 0, 10, 10).LampShortCutCode = 'Y';
    panel.KeyDown('X', 0);
    panel.KeyDown('Y', 0);
    panel.KeyUp('X', kCtrlMask | kShiftMask);  // any modifier
    EXPECT_EQ(SwitchState(1), 0);
    EXPECT_EQ(SwitchState(2), 1);
    // Any mouse release, in edit mode and with any button, releases them all.
    edit.EditMode = 1;
    // The pointer is far from both lamps, so the release cannot depend on a hit test. A button
    // pressed and then left by the pointer would otherwise stay down.
    panel.MouseUp(kRightButton, 0, 900, 900);
    EXPECT_EQ(SwitchState(2), 0);
}

class ReelDrag : public PanelFixture {
  protected:
    // Refills the same record on each call but leaves its drag fields alone, so a drag must have
    // ended before the next case starts. The odd sizes 41 and 81 have the whole halves 20 and 40.
    render::ReelRecord& Reel(int32_t type, int32_t style, int32_t reverse) {
        render::ReelRecord& r = layout.Reels[0];
        r.ReelType = type;
        r.ReelStyle = style;
        r.ReelReverse = reverse;
        r.ReelX = 100;
        r.ReelY = 100;
        r.ReelW = 41;
        r.ReelH = 81;
        r.ReelPosition = 10;
        return r;
    }
};

TEST_F(ReelDrag, PositionFollowsThePointerInStepsOfEightPixels) {
    struct Case {
        int32_t type, style, reverse;
        float dx, dy;
        int32_t position;
    };
    // The offset is divided by 8 and cut towards zero: -16 turns 10 into 12, -15 gives 11 and -7
    // leaves 10. Upward raises the position unless the reel is reversed. Style 1 follows dx and
    // ignores dy, so -24 across gives 13. Type 4 can be grabbed but does not turn.
    const Case cases[] = {
        {1, 0, 0, 0, -16, 12}, {1, 0, 1, 0, -16, 8},  {1, 0, 0, 0, -7, 10},  {1, 0, 0, 0, 16, 8},
        {1, 0, 1, 0, 16, 12},  {3, 0, 0, 0, -15, 11}, {1, 1, 0, -24, 0, 13}, {1, 1, 0, 0, -24, 10},
        {2, 0, 0, 0, -16, 12}, {4, 0, 0, 0, -16, 10},
    };
    for (const Case& c : cases) {
        render::ReelRecord& r = Reel(c.type, c.style, c.reverse);
        const float gx = c.type == 2 ? 110 : 120;  // a disc is centred on its position
        const float gy = c.type == 2 ? 110 : 140;
        panel.MouseDown(kLeftButton, 0, gx, gy);
        ASSERT_EQ(r.ReelDragActive, 1) << c.type;
        panel.MouseMove(kLeftButton, 0, gx + c.dx, gy + c.dy);
        EXPECT_EQ(r.ReelDragPosition, c.position)
            << "type " << c.type << " style " << c.style << " reverse " << c.reverse;
        // The drag writes its own position field, so the reel's real position is still 10 while
        // the pointer moves.
        EXPECT_EQ(r.ReelPosition, 10);
        panel.MouseUp(kLeftButton, 0, gx, gy);
        EXPECT_EQ(r.ReelDragActive, 0);
    }
}

TEST_F(ReelDrag, GrabAreasAndEndingATurn) {
    render::ReelRecord& disc = Reel(2, 0, 0);  // centre 100,100; halves 20 and 40
    // The edge itself does not count: 100 - 20 = 80 misses, while 81 across and 61 down, one
    // inside 100 - 40 = 60, grabs the disc.
    panel.MouseDown(kLeftButton, 0, 80, 100);
    EXPECT_EQ(disc.ReelDragActive, 0);
    panel.MouseDown(kLeftButton, 0, 81, 61);
    EXPECT_EQ(disc.ReelDragActive, 1);
    // A move without the left button alone ends the turn.
    panel.MouseMove(kLeftButton | kRightButton, 0, 81, 40);
    EXPECT_EQ(disc.ReelDragActive, 0);

    render::ReelRecord& band = Reel(1, 0, 0);
    panel.MouseDown(kLeftButton, 0, 99, 120);
    EXPECT_EQ(band.ReelDragActive, 0);
    // Half a pixel inside the far corner, as a band starts at its position and runs to 100 + 41 =
    // 141 and 100 + 81 = 181.
    panel.MouseDown(kLeftButton, 0, 140.5f, 180.5f);
    EXPECT_EQ(band.ReelDragActive, 1);
    EXPECT_EQ(band.ReelDragGrabX, 140);  // halves go to the even neighbour
    EXPECT_EQ(band.ReelDragGrabY, 180);
}

}  // namespace
}  // namespace orvex::input::testing
