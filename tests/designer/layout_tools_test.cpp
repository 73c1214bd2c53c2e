// The "Layout Tools" window: its number rules, the tab switch and each tab's
// boxes and lists as a user types into them.

#include <cmath>
#include <limits>

#include "designer/number_box.h"
#include "designer/selection.h"
#include "designer_fixture.h"

namespace orvex::designer::test {
namespace {

using Tools = DesignerFixture;

// Types into the boxes, lists and tabs of LayoutToolsModel and checks the shown text, the record's
// field and the edit state. Two plain tests cover number reading and the strobe list; the others
// run on DesignerFixture, whose layout and edit state the model shares with the test. A number box
// chooses the current record, and the tab's other boxes then load from it and write to it, so
// tests set the number before they type into a field. SelectedLamps() adds up the flags of the
// whole table, so a total of 1 beside one set flag shows that no other lamp stayed selected.
int32_t SelectedLamps(const render::LayoutModel& m) {
    int32_t count = 0;
    for (const auto& lamp : m.Lamps) count += lamp.LampSelected;
    return count;
}

TEST(DesignerNumbers, BoxesAreReadLeniently) {
    struct Case {
        const char* text;
        int32_t whole;
        float position;
    };
    // Whole numbers round halves to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5
    // gives -2. Text after the number is ignored, unreadable or empty text is 0, and &H starts a
    // hexadecimal number (1 * 16 + 15 = 31). Huge values stop at the int32_t limits, or at 1.0e7
    // either way for a position.
    const Case cases[] = {
        {"12.5", 12, 12.5f},
        {"13.5", 14, 13.5f},
        {"abc", 0, 0.0f},
        {"", 0, 0.0f},
        {" 7px", 7, 7.0f},
        {"&H1F", 31, 31.0f},
        {"-2.5", -2, -2.5f},
        {"1e99", std::numeric_limits<int32_t>::max(), 1.0e7f},
        {"-1e99", std::numeric_limits<int32_t>::min(), -1.0e7f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadWhole(c.text), c.whole) << c.text;
        EXPECT_EQ(ReadPosition(c.text), c.position) << c.text;
    }
    // Positions are shown rounded down, not toward zero, so -0.5 shows as "-1". SingleShown()
    // keeps the fraction.
    EXPECT_EQ(PositionText(100.7f), "100");
    EXPECT_EQ(PositionText(-0.5f), "-1");
    EXPECT_EQ(SingleShown(127.5f), "127.5");
}

TEST(DesignerNumbers, ScorpionSwitchListMapsStrobeAndDataLines) {
    const std::pair<const char*, int32_t> entries[] = {
        {"ST:1 DA:0", 8},  {"ST:2 DA:3", 19}, {"ST:7 DA:4", 60},  {"ST:8 DA:0", 5},
        {"ST:8 DA:3", 37}, {"ST:9 DA:4", 46}, {"ST:11 DA:4", 62},
    };
    for (const auto& [caption, number] : entries) {
        const int32_t entry = ScorpSwitchEntry(number);
        EXPECT_EQ(ScorpSwitchCaption(entry), caption);
        EXPECT_EQ(ScorpSwitchNumber(entry), number);
    }
    // Numbers without an entry give 0, which is also the entry of switch 8, so a caller cannot
    // tell the two apart by the result.
    for (int32_t none : {0, 1, 2, 3, 4, 39, 47, 55, 63}) EXPECT_EQ(ScorpSwitchEntry(none), 0);
    // An index outside the list, 55 above or -1 below, gives -1 instead of a switch number.
    EXPECT_EQ(ScorpSwitchNumber(55), -1);
    EXPECT_EQ(ScorpSwitchNumber(-1), -1);
}

TEST_F(Tools, CancelMethodsClearTheirKindButTheException) {
    layout.Lamps[3].LampSelected = layout.Lamps[5].LampSelected = 1;
    CancelLampSelections(layout, 5);
    EXPECT_EQ(layout.Lamps[5].LampSelected, 1);
    EXPECT_EQ(SelectedLamps(layout), 1);
    // 300 is no lamp's number, so no lamp is spared and the whole table is cleared.
    CancelLampSelections(layout, 300);
    EXPECT_EQ(SelectedLamps(layout), 0);

    layout.Segs7[1].Segs7Selected = 1;
    layout.Segs7[4].Segs7LedSelected[2] = layout.Segs7[7].Segs7LedSelected[2] = 1;
    // Digits and their single LEDs carry separate flags. This call clears the digit flags only,
    // and the next one clears the LED flags except LED 2 of digit 4.
    Cancel7SegSelections(layout, 9);
    EXPECT_EQ(layout.Segs7[1].Segs7Selected, 0);
    EXPECT_EQ(layout.Segs7[7].Segs7LedSelected[2], 1);
    layout.Segs7[1].Segs7Selected = 1;
    Cancel7SegIndSelections(layout, 4, 2);
    EXPECT_EQ(layout.Segs7[4].Segs7LedSelected[2], 1);
    EXPECT_EQ(layout.Segs7[7].Segs7LedSelected[2], 0);
    EXPECT_EQ(layout.Segs7[1].Segs7Selected, 1);
}

TEST_F(Tools, TabSwitchStoresTheKindAndHighlightsTheButton) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    // Kind 6 is stored like any other tab but has no panel, hence -1.
    m.FrameSelect(6);
    EXPECT_EQ(edit.EditKind, 6);
    EXPECT_EQ(m.PanelShown, -1);
    m.FrameSelect(0);
    EXPECT_TRUE(m.Highlighted[6]);  // "Twin" keeps its colour
    EXPECT_TRUE(m.Highlighted[0]);
    EXPECT_EQ(m.PanelShown, 0);

    m.FrameSelect(2);
    EXPECT_TRUE(m.BounceFrameShown && m.GfxOptsFrameShown);
    EXPECT_FALSE(m.Highlighted[0]);
    m.FrameSelect(3);
    EXPECT_FALSE(m.BounceFrameShown || m.GfxOptsFrameShown);

    // Opening the segment tab fills both number boxes with 0 and selects digit 0 without anything
    // being typed.
    m.FrameSelect(1);
    EXPECT_EQ(m.Segs.SegNumTxt.Value(), "0");
    EXPECT_EQ(m.Segs.IndividualNumTxt.Value(), "0");
    EXPECT_EQ(layout.Segs7[0].Segs7Selected, 1);

    EXPECT_EQ(m.DotMat.ToolTip, "");
    // A refresh alone leaves the tooltip empty; choosing tab 5 is what sets it.
    m.RefreshDotMatrixTools();
    EXPECT_EQ(m.DotMat.ToolTip, "");
    m.FrameSelect(5);
    EXPECT_EQ(m.DotMat.ToolTip, "True");
    // The window's load ticked the side art.
    EXPECT_EQ(edit.EditBackImage, 1);
}

TEST_F(Tools, LampNumberBoxChoosesAndSelectsTheLamp) {
    struct Case {
        const char* typed;
        const char* shown;
        size_t lamp;
    };
    // Only numbers outside 0 to 255 are rewritten in the box. Other text stays as typed and is
    // just read: "abc" chooses lamp 0, and "13.5" rounds to the even 14.
    const Case cases[] = {{"300", "255", 255},
                          {"-5", "0", 0},
                          {"abc", "abc", 0},
                          {"12.5", "12.5", 12},
                          {"13.5", "13.5", 14}};
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    for (const Case& c : cases) {
        // A marker width, so the width box shows whether the chosen lamp was loaded.
        layout.Lamps[c.lamp].LampW = 17;
        // Moves to another lamp first, so the typed text is a real change and there is an old
        // selection to clear.
        m.Lamp.LampNumTxt.Set("99");
        m.Lamp.LampNumTxt.Set(c.typed);
        EXPECT_EQ(m.Lamp.LampNumTxt.Value(), c.shown) << c.typed;
        EXPECT_EQ(layout.Lamps[c.lamp].LampSelected, 1) << c.typed;
        EXPECT_EQ(SelectedLamps(layout), 1) << c.typed;
        EXPECT_EQ(m.Lamp.LampWTxt.Value(), "17") << c.typed;
        // Removes the marker, so a 17 in the next case can come only from that case's lamp.
        layout.Lamps[c.lamp].LampW = 0;
    }
    m.Lamp.LampNumTxt.Set("255");
    // The buttons stop at either end and do not wrap round.
    m.LampUp();
    EXPECT_EQ(m.Lamp.LampNumTxt.Value(), "255");
    m.Lamp.LampNumTxt.Set("0");
    m.LampDown();
    EXPECT_EQ(m.Lamp.LampNumTxt.Value(), "0");
    m.LampUp();
    EXPECT_EQ(layout.Lamps[1].LampSelected, 1);
    EXPECT_EQ(SelectedLamps(layout), 1);
}

TEST_F(Tools, LampBoxesWriteTheirFieldsWithTheirClamps) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    m.Lamp.LampNumTxt.Set("7");
    render::LampRecord& lamp = layout.Lamps[7];
    struct Case {
        TextBox* box;
        const char* typed;
        const char* shown;
        float* field;
        float stored;
    };
    // Colours are clamped to 0 to 255 and the box is rewritten to match. Positions keep the typed
    // text and store the number read from it, fraction included.
    const Case cases[] = {
        {&m.Lamp.LampG, "300", "255", &lamp.LampColG, 255.0f},
        {&m.Lamp.LampG, "12.5", "12.5", &lamp.LampColG, 12.5f},
        {&m.Lamp.LampR, "-3", "0", &lamp.LampColR, 0.0f},
        {&m.Lamp.LampXTxt, "100.7", "100.7", &lamp.LampX, 100.7f},
        {&m.Lamp.LampYTxt, "12abc", "12abc", &lamp.LampY, 12.0f},
    };
    for (const Case& c : cases) {
        c.box->Set(c.typed);
        EXPECT_EQ(c.box->Value(), c.shown) << c.typed;
        EXPECT_EQ(*c.field, c.stored) << c.typed;
    }
    // Height is a whole number, and the half goes to the even 20.
    m.Lamp.LampHTxt.Set("20.5");
    EXPECT_EQ(lamp.LampH, 20);
    // The switch number never leaves the 64-switch matrix.
    m.Lamp.LampButtonNumTxt.Set("99");
    EXPECT_EQ(lamp.LampButtonValue, 63);
    m.Lamp.LampButtonNumTxt.Set("-4");
    EXPECT_EQ(lamp.LampButtonValue, 0);

    // The background choice is enabled for draw type 3 and disabled again for 2.
    m.Lamp.LampVisCombo.Set(3);
    EXPECT_TRUE(m.Lamp.LampBGSelEnabled);
    m.Lamp.LampVisCombo.Set(2);
    EXPECT_FALSE(m.Lamp.LampBGSelEnabled);
    EXPECT_EQ(lamp.LampDrawType, 2);
    m.Lamp.LampButtonEnableChk.Set(1);
    EXPECT_TRUE(m.Lamp.SwitchEnabled);
    m.Lamp.LampButtonEnableChk.Set(0);
    EXPECT_FALSE(m.Lamp.SwitchEnabled);
}

TEST_F(Tools, LoadingWritesBackWhatTheBoxesShow) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    layout.Lamps[4].LampX = 100.7f;
    layout.Lamps[4].LampTransparent = -1;
    layout.Lamps[4].LampDrawType = 9;  // no entry in the list: kept
    m.Lamp.LampNumTxt.Set("4");
    // Loading puts "100" in the box, and that change of text writes 100 back over the 100.7. The
    // transparency list turns the -1 into 0 in the same way.
    EXPECT_EQ(layout.Lamps[4].LampX, 100.0f);
    EXPECT_EQ(layout.Lamps[4].LampTransparent, 0);
    EXPECT_EQ(m.Lamp.TransparencyOpt.Value(), 0);
    EXPECT_EQ(layout.Lamps[4].LampDrawType, 9);

    // The box already shows "100": the fraction stays.
    layout.Lamps[4].LampX = 100.7f;
    m.RefreshLampTools();
    EXPECT_EQ(layout.Lamps[4].LampX, 100.7f);
}

TEST_F(Tools, ScorpionButtonLampsShowTheStrobeList) {
    strobeSwitches = true;
    strobeOnTab = true;
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    layout.Lamps[2].LampButtonEnable = 1;
    layout.Lamps[2].LampButtonValue = 37;
    m.Lamp.LampNumTxt.Set("2");
    m.FrameSelect(0);
    EXPECT_TRUE(m.Lamp.ScorpSwitchShown);
    EXPECT_EQ(ScorpSwitchCaption(m.Lamp.ScorpSwitchCombo.Value()), "ST:8 DA:3");
    // The list holds entry indexes, so the number is converted on the way in and the record
    // receives switch 62, not the index.
    m.Lamp.ScorpSwitchCombo.Set(ScorpSwitchEntry(62));
    EXPECT_EQ(layout.Lamps[2].LampButtonValue, 62);

    // A number without an entry shows the first, which stores 8.
    layout.Lamps[2].LampButtonValue = 3;
    m.FrameSelect(0);
    EXPECT_EQ(layout.Lamps[2].LampButtonValue, 8);
}

TEST_F(Tools, TheStrobeListFollowsTheBoardOnTabSwitchAndReload) {
    // Scorpion 2 shows the list either way; Scorpion 1 shows the number box
    // when the tab is chosen and the list once the lamp is loaded again,
    // with the entry the list last had.
    struct Case {
        const char* board;
        bool onTab, onReload;
    };
    const Case cases[] = {{"strobe names on tab", true, true},
                          {"strobe names on reload only", false, true},
                          {"switch numbers", false, false}};
    for (const Case& c : cases) {
        strobeOnTab = c.onTab;
        strobeSwitches = c.onReload;
        // Each case needs a fresh model, because the list keeps its last entry and must start with
        // no choice.
        LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
        layout.Lamps[1].LampButtonEnable = 1;
        layout.Lamps[1].LampButtonValue = 19;
        m.Lamp.LampNumTxt.Set("1");
        m.FrameSelect(0);
        EXPECT_EQ(m.Lamp.ScorpSwitchShown, c.onTab) << c.board;
        // The list's entry is loaded only when the tab switch shows the list; the number box gets
        // 19 either way.
        EXPECT_EQ(m.Lamp.ScorpSwitchCombo.Value(), c.onTab ? ScorpSwitchEntry(19) : kNoChoice)
            << c.board;
        EXPECT_EQ(m.Lamp.LampButtonNumTxt.Value(), "19") << c.board;
        // Loads lamp 2 without a tab switch. That decides only whether the list is shown, so its
        // entry is still the one for 19, or no choice in the cases where the tab switch hid the
        // list.
        m.LampUp();
        EXPECT_EQ(m.Lamp.ScorpSwitchShown, c.onReload) << c.board;
        EXPECT_EQ(m.Lamp.ScorpSwitchCombo.Value(), c.onTab ? ScorpSwitchEntry(19) : kNoChoice)
            << c.board;
    }
}

TEST_F(Tools, SetKbdWaitsForTheKeyOfTheShownLamp) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    m.Lamp.LampNumTxt.Set("7");
    m.SetKbd();
    EXPECT_EQ(LastMessage(), "select the main window and press the desired key");
    // The field holds the lamp's number plus one, so lamp 7 is stored as 8.
    EXPECT_EQ(edit.KeyCaptureLamp, 8);
}

TEST_F(Tools, ReelTabClampsAndFollowsTheType) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    m.FrameSelect(2);
    // Reels run from 0 to 5, so 7 becomes 5 and ReelUp() stays there. The empty text further down
    // reads as 0 and moves the selection to reel 0.
    m.Reel.ReelNumTxt.Set("7");
    EXPECT_EQ(m.Reel.ReelNumTxt.Value(), "5");
    EXPECT_EQ(layout.Reels[5].ReelSelected, 1);
    m.ReelUp();
    EXPECT_EQ(m.Reel.ReelNumTxt.Value(), "5");
    m.Reel.ReelNumTxt.Set("");
    EXPECT_EQ(layout.Reels[0].ReelSelected, 1);
    EXPECT_EQ(layout.Reels[5].ReelSelected, 0);

    const std::pair<const char*, const char*> bright[] = {{"300", "255"}, {"-7", "0"}};
    for (const auto& [typed, shown] : bright) {
        m.Reel.ReelBackBrightTxt.Set(typed);
        EXPECT_EQ(m.Reel.ReelBackBrightTxt.Value(), shown);
        EXPECT_EQ(WholeText(layout.Reels[0].ReelBackBright), shown);
    }

    // Written straight to the record, to show below what a change of type does to choices already
    // stored.
    layout.Reels[0].ReelStyle = 1;
    layout.Reels[0].ReelLightingStyle = 3;
    // The type decides what the style and lighting lists offer. For type 2 the style list shows no
    // choice, but the stored style must survive until the user picks one.
    m.Reel.ReelTypeCombo.Set(2);
    EXPECT_EQ(m.Reel.TypeFrame, 2);
    ASSERT_EQ(m.Reel.LightingItems.size(), 3u);
    EXPECT_EQ(m.Reel.LightingItems[1], "Single Ring");
    EXPECT_EQ(m.Reel.StyleItems[0], "No Option");
    EXPECT_EQ(m.Reel.ReelStyleCombo.Value(), kNoChoice);
    EXPECT_EQ(layout.Reels[0].ReelStyle, 1);  // kept until a choice
    // For type 2 this entry is "Single Ring", which disables the lamp boxes and relabels the first
    // value as not used.
    m.Reel.ReelLightingCombo.Set(1);
    EXPECT_FALSE(m.Reel.LampBoxesEnabled);
    EXPECT_EQ(m.Reel.VariLabel[0], "Not Used");

    // Back on type 1 the same lighting list has an entry 3, which names the value boxes for
    // brightness and brings up the Flo frame.
    m.Reel.ReelTypeCombo.Set(1);
    m.Reel.ReelLightingCombo.Set(3);
    EXPECT_EQ(m.Reel.VariLabel[1], "Symbol Bright");
    EXPECT_EQ(m.Reel.VariLabel[2], "Flo Bright");
    EXPECT_TRUE(m.Reel.FloFrameShown);
    m.Reel.ReelMaxOnTxt.Set("77");
    EXPECT_EQ(layout.Reels[0].ReelMaxOnBright, 77);

    layout.Reels[0].ReelX = 10.75f;
    // The refresh shows 10.75 as "10", and the changed text writes 10 back to the record.
    m.RefreshReelTools();
    EXPECT_EQ(layout.Reels[0].ReelX, 10.0f);
}

TEST_F(Tools, SegsTabWritesTheDigitOrTheChosenLed) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    m.FrameSelect(1);
    // Visibility 2 edits single LEDs: the position box then writes the chosen LED's whole-number
    // field (12.5 gives 12) and leaves the digit's own x alone.
    m.Segs.SegVisCombo.Set(2);
    EXPECT_TRUE(m.Segs.LedControlsEnabled);
    EXPECT_FALSE(m.Segs.SegLampNumEnabled);
    m.Segs.IndividualNumTxt.Set("3");
    m.Segs.SegXTxt.Set("12.5");
    EXPECT_EQ(layout.Segs7[0].Segs7X2[3], 12);
    EXPECT_EQ(layout.Segs7[0].Segs7X, 0.0f);
    // Option 1 is stored as -1, and a refresh must turn -1 back into option 1 without changing the
    // record.
    m.Segs.Seg7TranparencyOpt.Set(1);
    EXPECT_EQ(layout.Segs7[0].Segs7Transparency[3], -1);
    m.RefreshSegTools();
    EXPECT_EQ(m.Segs.Seg7TranparencyOpt.Value(), 1);
    EXPECT_EQ(layout.Segs7[0].Segs7Transparency[3], -1);

    // With visibility 1 the same boxes write the whole digit, whose x keeps its fraction while its
    // height is rounded to 12.
    m.Segs.SegVisCombo.Set(1);
    m.Segs.SegXTxt.Set("12.5");
    m.Segs.SegHTxt.Set("12.5");
    EXPECT_EQ(layout.Segs7[0].Segs7X, 12.5f);
    EXPECT_EQ(layout.Segs7[0].Segs7H, 12);
    m.Segs.Seg7GlassExtE.Set("256");
    EXPECT_EQ(m.Segs.Seg7GlassExtE.Value(), "255");
    m.Segs.SegLampNumTxt[6].Set("40");
    EXPECT_EQ(layout.Segs7[0].Segs7AsLamp[6], 40);

    // Digits run from 0 to 39 and the LEDs of a digit from 0 to 7. Numbers above are rewritten to
    // the last one, and SegUp() stays on digit 39.
    m.Segs.SegNumTxt.Set("45");
    EXPECT_EQ(m.Segs.SegNumTxt.Value(), "39");
    m.SegUp();
    EXPECT_EQ(layout.Segs7[39].Segs7Selected, 1);
    m.Segs.IndividualNumTxt.Set("9");
    EXPECT_EQ(m.Segs.IndividualNumTxt.Value(), "7");

    // Goes through 1 first so that the step to 0 is a change; 0 turns off all three groups of
    // controls.
    m.Segs.SegVisCombo.Set(1);
    m.Segs.SegVisCombo.Set(0);
    EXPECT_FALSE(m.Segs.LedControlsEnabled || m.Segs.DigitControlsEnabled ||
                 m.Segs.SegLampNumEnabled);
}

TEST_F(Tools, DispDmAndBackTabs) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    m.FrameSelect(3);
    m.Alpha.AlphaColGTxt.Set("300");
    EXPECT_EQ(m.Alpha.AlphaColGTxt.Value(), "255");
    EXPECT_EQ(layout.Alphas[0].AlphaColourG, 255);
    // There are two displays, so 7 becomes 1 and the selection moves off display 0.
    m.Alpha.AlphaNumTxt.Set("7");
    EXPECT_EQ(m.Alpha.AlphaNumTxt.Value(), "1");
    EXPECT_EQ(layout.Alphas[1].AlphaSelected, 1);
    EXPECT_EQ(layout.Alphas[0].AlphaSelected, 0);
    // Display 1 is chosen here, yet the background brightness is stored on display 0.
    m.Alpha.AlphaBackBright.Set("40");
    EXPECT_EQ(layout.Alphas[0].AlphaBackBright, 40);
    EXPECT_EQ(layout.Alphas[1].AlphaBackBright, 0);
    m.Alpha.GlassBackBright.Set("64");
    EXPECT_EQ(m.Alpha.GlassBackBright.Value(), "63");

    m.FrameSelect(5);
    // The matrix number accepts only 0.
    m.DotMat.DMNumTxt.Set("3");
    EXPECT_EQ(m.DotMat.DMNumTxt.Value(), "0");
    m.DotMat.GlassBlue.Set("-4");
    EXPECT_EQ(m.DotMat.GlassBlue.Value(), "0");

    m.FrameSelect(4);
    m.Back.MachineWTxt.Set("1200");
    EXPECT_EQ(layout.Settings.LayoutMachineW, 1200);
    EXPECT_FALSE(m.Back.ShowMapEnabled) << "before the preview is first on";
    // The import choice made before the preview goes on decides the stored back image, here 2.
    m.Back.SelectImport.Set(1);
    m.Back.BackPreviewChk.Set(1);
    EXPECT_EQ(edit.EditBackImage, 2);
    EXPECT_EQ(edit.EditBackPreview, 1);
    EXPECT_TRUE(m.Back.ShowMapEnabled);
    m.Back.ShowMapChk.Set(1);
    EXPECT_EQ(edit.EditShowMap, 1);
    // Turning the preview off also resets the back image, clears the map and disables its box, so
    // no map stays on without a preview.
    m.Back.BackPreviewChk.Set(0);
    EXPECT_EQ(edit.EditBackImage, 0);
    EXPECT_EQ(edit.EditBackPreview, 0);
    EXPECT_EQ(edit.EditShowMap, 0);
    EXPECT_FALSE(m.Back.ShowMapEnabled);
}

TEST_F(Tools, PanelClicksFillTheNumberBoxAndSwitchTab) {
    LayoutToolsModel m(layout, edit, ToolsStrobe(), boxes);
    // Set before the click, so the height box can show 140 only if the click loads reel 3.
    layout.Reels[3].ReelH = 140;
    // The arguments are the kind, the record's number and the LED within it; -1 stands where no
    // LED applies. The click stores the kind and loads the record as if its number had been typed.
    m.ShowToolTab(render::EditKind::Reel, 3, -1);
    EXPECT_EQ(edit.EditKind, 2);
    EXPECT_EQ(m.Reel.ReelHTxt.Value(), "140");
    m.ShowToolTab(render::EditKind::Segs, 6, 2);
    EXPECT_EQ(m.Segs.IndividualNumTxt.Value(), "2");
    EXPECT_EQ(layout.Segs7[6].Segs7LedSelected[2], 1);
    m.ShowToolTab(render::EditKind::DM, 0, -1);
    EXPECT_EQ(m.PanelShown, 5);
}

}  // namespace
}  // namespace orvex::designer::test
