// "Quick Settings Tools": ranges, ticked properties, lists without a choice
// and strict boxes.

#include "designer_fixture.h"

namespace orvex::designer::test {
namespace {

using Quick = DesignerFixture;

TEST_F(Quick, RangesAreCheckedAndHeldToTheirTable) {
    QuickSettingsModel m(layout, Strobe(), boxes, errors);
    m.Lamps.Change[2].Set(1);
    m.Lamps.LampHTxt.Set("30");
    m.StartNumTxt = "5";
    // Start 5 lies above end 2, so the whole run is refused: lamps 2 to 5 keep height 0 although
    // the property is ticked and 30 is typed.
    m.EndNumTxt = "2";
    m.ApplyLamps();
    EXPECT_EQ(LastMessage(), "Start value must be less than finish value");
    for (const auto& lamp : layout.Lamps) EXPECT_EQ(lamp.LampH, 0);

    // Equal ends are accepted, whatever the message says: 3 to 3 writes lamp 3 alone, and lamps 2
    // and 4 beside it stay at 0.
    m.StartNumTxt = "3";
    m.EndNumTxt = "3";
    m.ApplyLamps();
    EXPECT_EQ(layout.Lamps[3].LampH, 30);
    EXPECT_EQ(layout.Lamps[2].LampH, 0);
    EXPECT_EQ(layout.Lamps[4].LampH, 0);
    EXPECT_EQ(m.OutputLabel, "Changes applied successfully");

    // Numbers typed after the set was chosen never reach past the table.
    m.StartNumTxt = "250";
    // An end beyond the table is not refused like a reversed range; 250 to 900 still writes lamp
    // 255.
    m.EndNumTxt = "900";
    m.ApplyLamps();
    EXPECT_EQ(layout.Lamps[255].LampH, 30);

    // Choosing a set lowers the end to what that set allows, 255 to 39 and then to 5, but going
    // back to set 0 does not raise it again.
    m.EndNumTxt = "255";
    m.StartNumTxt = "0";
    m.ToolsSelectCombo.Set(1);
    EXPECT_EQ(m.EndNumTxt, "39");
    m.ToolsSelectCombo.Set(2);
    EXPECT_EQ(m.EndNumTxt, "5");
    m.ToolsSelectCombo.Set(0);
    EXPECT_EQ(m.EndNumTxt, "5");
}

TEST_F(Quick, NothingTickedStillReportsSuccess) {
    QuickSettingsModel m(layout, Strobe(), boxes, errors);
    // This has to be a copy, because ApplyLamps writes to layout itself and a reference would
    // compare the lamp with itself.
    const render::LayoutModel before = layout;
    m.ApplyLamps();
    EXPECT_EQ(m.OutputLabel, "Changes applied successfully");
    EXPECT_EQ(layout.Lamps[0].LampX, before.Lamps[0].LampX);
}

TEST_F(Quick, LampListWithoutAChoiceStopsAfterTheEarlierProperties) {
    QuickSettingsModel m(layout, Strobe(), boxes, errors);
    m.StartNumTxt = "0";
    m.EndNumTxt = "9";
    m.Lamps.Change[0].Set(1);
    m.Lamps.Change[4].Set(1);
    m.Lamps.Change[8].Set(1);
    // Only the leading number counts here: "12abc" is applied as 12.
    m.Lamps.LampXTxt.Set("12abc");
    m.Lamps.LampR.Set("99");
    m.ApplyLamps();
    EXPECT_EQ(LastMessage(), "You must select an option for Lamp Visibility");
    // Each property runs over the whole range before the next one starts. Had the lamps been the
    // outer loop, the missing choice would have stopped the run with only lamp 0 moved.
    for (size_t n = 0; n <= 9; ++n) EXPECT_EQ(layout.Lamps[n].LampX, 12.0f);
    EXPECT_EQ(layout.Lamps[0].LampColR, 0.0f);
    // The early stop also skips the success text, so the label stays empty.
    EXPECT_EQ(m.OutputLabel, "");
}

TEST_F(Quick, LampBoxesClampAndTheShortcutShowsItsCode) {
    QuickSettingsModel m(layout, Strobe(), boxes, errors);
    // Limits act as the text is set, before any apply: 5000 becomes 4096 at once, and 70 below
    // becomes 63.
    m.Lamps.LampXTxt.Set("5000");
    EXPECT_EQ(m.Lamps.LampXTxt.Value(), "4096");
    m.Lamps.LampButtonNumTxt.Set("70");
    EXPECT_EQ(m.Lamps.LampButtonNumTxt.Value(), "63");
    m.Lamps.LampShortCutTxt.Set("A");
    EXPECT_EQ(m.Lamps.LampShortCutKeyOutTxt, "65");
    m.Lamps.Change[14].Set(1);
    m.StartNumTxt = "1";
    m.EndNumTxt = "1";
    m.ApplyLamps();
    EXPECT_EQ(layout.Lamps[1].LampShortCutCode, 65);
}

TEST_F(Quick, ScorpionSwitchComesFromTheStrobeList) {
    strobeSwitches = true;
    QuickSettingsModel m(layout, Strobe(), boxes, errors);
    EXPECT_TRUE(m.ScorpSwitchShown);
    m.Lamps.Change[10].Set(1);
    m.StartNumTxt = m.EndNumTxt = "0";
    // ScorpSwitchEntry turns a switch number into its list entry, so the picks don't depend on
    // list positions. The second pass must replace the 19 left in lamp 0 with 46.
    const std::pair<int32_t, int32_t> picks[] = {{ScorpSwitchEntry(19), 19},
                                                 {ScorpSwitchEntry(46), 46}};
    for (const auto& [entry, number] : picks) {
        m.Lamps.ScorpSwitchCombo.Set(entry);
        m.ApplyLamps();
        EXPECT_EQ(layout.Lamps[0].LampButtonValue, number);
    }
}

TEST_F(Quick, LedGroupsTakeEachLedOfTheRange) {
    // The two displays differ in Segs7Visible to cover both paths: with 2 the LED range picks
    // entries of Segs7X2, with 1 the single Segs7X is written.
    layout.Segs7[1].Segs7Visible = 2;
    layout.Segs7[2].Segs7Visible = 1;
    QuickSettingsModel m(layout, Strobe(), boxes, errors);
    m.ToolsSelectCombo.Set(1);
    m.StartNumTxt = "1";
    m.EndNumTxt = "2";
    m.IndividualLEDStartTxt = "2";
    m.IndividualLEDEndTxt = "4";
    m.LEDs.Change[0].Set(1);
    m.LEDs.SegXTxt = "77.5";
    m.ApplyLEDs();
    // The per-LED positions hold 77.5 rounded to 78, while Segs7X keeps the fraction.
    for (size_t led = 0; led < 8; ++led)
        EXPECT_EQ(layout.Segs7[1].Segs7X2[led], led >= 2 && led <= 4 ? 78 : 0) << led;
    EXPECT_EQ(layout.Segs7[2].Segs7X, 77.5f);

    // Now the LED range is reversed, 5 to 4, while the display range 1 to 2 is still valid. The 2s
    // in the message are fixed text, not the typed values.
    m.IndividualLEDStartTxt = "5";
    m.ApplyLEDs();
    EXPECT_EQ(LastMessage(), "Start value 2 must be less than finish value 2");
}

TEST_F(Quick, StrictReelBoxesFailPerReelAndTheRestIsWritten) {
    QuickSettingsModel m(layout, Strobe(), boxes, errors);
    m.ToolsSelectCombo.Set(2);
    m.StartNumTxt = "0";
    m.EndNumTxt = "5";
    m.Reels.Change[7].Set(1);
    m.Reels.Change[20].Set(1);
    m.Reels.ReelMaxOffTxt = "44";
    m.ApplyReels();
    // One line for each of the reels 0 to 5: a box that can't be read fails reel by reel and
    // doesn't end the run, so 44 still reaches them all.
    EXPECT_EQ(errors.Lines().size(), 6u);
    EXPECT_NE(errors.Lines().front().find("ApplyReelsCmd"), std::string::npos);
    EXPECT_EQ(LastMessage(), "Changes were not successfull in all cases");
    for (const auto& reel : layout.Reels) {
        EXPECT_EQ(reel.ReelLampA, 0);
        EXPECT_EQ(reel.ReelMinOnBright, 44);
    }

    m.Reels.ReelTypeCombo.Set(2);
    // An assert rather than an expect, since the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(m.Reels.LightingItems.size(), 3u);
    EXPECT_EQ(m.Reels.LightingItems[0], "Disabled");
    m.Reels.ReelLightingCombo.Set(1);
    EXPECT_TRUE(m.Reels.LampsFrameShown);
}

}  // namespace
}  // namespace orvex::designer::test
