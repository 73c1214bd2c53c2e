// "Extra Layout Tools": clone and swap, the bulk setters and grids, the
// layout details, the decal sets and the cabinet lamps.

#include "designer_fixture.h"

namespace orvex::designer::test {
namespace {

// Drives LayoutHelpersModel through its text fields, boxes and commands and checks what lands in
// the layout, the edit state, the decal names and the switch matrix. Each test builds its own
// model from Services(), which hands over the fixture's members, so a test can change a record or
// the profile after construction and the model works on the new value. The constructor names every
// decal slot "Empty", which marks it as free to AddDecalProfile(), and sets a 1200 by 900 machine,
// from which the unused-lamp and grid cases take their limits.
struct Helpers : DesignerFixture {
    Helpers() {
        decals.fill("Empty");
        layout.Settings.LayoutMachineW = 1200;
        layout.Settings.LayoutMachineH = 900;
    }
    LayoutHelpersModel::Services Services() {
        return {layout,
                edit,
                switches,
                profile,
                [this](int32_t set) -> std::string& { return decals[size_t(set)]; },
                boxes};
    }
};

TEST_F(Helpers, CloneAndSwapCopyWholeRecordsWithinTheTable) {
    LayoutHelpersModel m(Services());
    layout.Lamps[3].LampX = 30.0f;
    layout.Lamps[3].LampText = "three";
    layout.Lamps[4].LampX = 40.0f;
    m.Clone1Txt = "3";
    m.Clone2Txt = "9";
    m.CloneLamp();
    EXPECT_EQ(layout.Lamps[9].LampX, 30.0f);
    EXPECT_EQ(layout.Lamps[9].LampText, "three");
    // Lamp 3 still holds 30 and "three" after the clone, so 40 arriving there and "three" arriving
    // at lamp 4 shows that both records moved in full.
    m.Swap1Txt = "3";
    m.Swap2Txt = "4";
    m.SwapLamp();
    EXPECT_EQ(layout.Lamps[3].LampX, 40.0f);
    EXPECT_EQ(layout.Lamps[4].LampText, "three");
    // Both boxes now name lamp 3; swapping a lamp with itself must leave its record intact.
    m.Swap2Txt = "3";
    m.SwapLamp();
    EXPECT_EQ(layout.Lamps[3].LampX, 40.0f);

    struct Refusal {
        const char* from;
        const char* to;
        const char* message;
    };
    // With both boxes empty the source is the one reported, so it is checked before the target.
    // The range applies to either box: 256 fails as a target and -1 as a source.
    const Refusal refusals[] = {
        {"", "", "You must enter a lamp number to clone from"},
        {"5", "", "You must enter a lamp number to clone to"},
        {"5", "256", "Lamp numbers run from 0 to 255"},
        {"-1", "2", "Lamp numbers run from 0 to 255"},
    };
    // A copy by value, taken before the refused clones. Lamp 2 is compared afterwards because "-1"
    // to "2" is the refused pair with a target inside the table.
    const render::LayoutModel before = layout;
    for (const Refusal& r : refusals) {
        m.Clone1Txt = r.from;
        m.Clone2Txt = r.to;
        m.CloneLamp();
        EXPECT_EQ(LastMessage(), r.message);
        EXPECT_EQ(boxes.shown.back().title, "Orvex - Error");
    }
    EXPECT_EQ(layout.Lamps[2].LampX, before.Lamps[2].LampX);
    m.Swap1Txt = "";
    m.SwapLamp();
    EXPECT_EQ(LastMessage(), "You must enter a lamp number to swap from");
}

TEST_F(Helpers, HideUnusedLampsFollowsTheUnusedRule) {
    LayoutHelpersModel m(Services());
    struct Case {
        float x, y;
        int32_t h;
        bool hidden;
    };
    // A lamp at the origin, one past the machine's width (1300 > 1200) or one 1000 high on the
    // 900-high machine counts as unused. A y of 950 does not, and neither does an x of exactly
    // 1200, so the width test is strict.
    const Case cases[] = {{0, 0, 20, true},      {1300, 10, 20, true},   {100, 950, 20, false},
                          {100, 100, 20, false}, {100, 100, 1000, true}, {1200, 5, 20, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        render::LampRecord& lamp = layout.Lamps[i];
        lamp.LampX = cases[i].x;
        lamp.LampY = cases[i].y;
        // Every case starts out drawn, so a 0 afterwards can only come from the command.
        lamp.LampH = cases[i].h;
        lamp.LampDrawType = 3;
    }
    m.Vis(VisCommand::HideUnusedLamps);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(layout.Lamps[i].LampDrawType, cases[i].hidden ? 0 : 3) << i;
}

TEST_F(Helpers, GridsPlaceUnusedComponentsRightOfTheMachine) {
    LayoutHelpersModel m(Services());
    layout.Lamps[1].LampX = 50.0f;  // in use: keeps its place
    m.Vis(VisCommand::GridUnusedLamps);
    const float w = 1200.0f;
    struct Cell {
        size_t lamp;
        float x, y;
    };
    // The expected cells fit four blocks of 64 lamps, each 8 by 8 at a pitch of 26 (24 wide plus a
    // gap of 2). Lamp 255 is column 7, row 7 of the last block: 214 + 7 * 26 = 396. The cell
    // follows from the lamp's own number, so lamp 1 staying put leaves a gap and lamp 9 still
    // lands in column 1.
    for (const Cell& c : {Cell{0, w + 2, 2}, Cell{9, w + 28, 28}, Cell{64, w + 214, 2},
                          Cell{128, w + 2, 214}, Cell{255, w + 396, 396}}) {
        EXPECT_EQ(layout.Lamps[c.lamp].LampX, c.x) << c.lamp;
        EXPECT_EQ(layout.Lamps[c.lamp].LampY, c.y) << c.lamp;
        EXPECT_EQ(layout.Lamps[c.lamp].LampW, 24);
        EXPECT_EQ(layout.Lamps[c.lamp].LampDrawType, 3);
    }
    EXPECT_EQ(layout.Lamps[1].LampX, 50.0f);
    // Gridded lamps lie right of the machine and so count as unused again; a second run must put
    // them back in the same cells.
    const render::LayoutModel once = layout;
    m.Vis(VisCommand::GridUnusedLamps);
    for (size_t n = 0; n < layout.Lamps.size(); ++n)
        EXPECT_EQ(layout.Lamps[n].LampX, once.Lamps[n].LampX);

    // Digits go eight to a row at a pitch of 34, starting at y 500, below the lamp grid that ends
    // at 420. Digit 39 is column 7, row 4: 500 + 4 * 34 = 636.
    m.Vis(VisCommand::Grid7Segs);
    EXPECT_EQ(layout.Segs7[0].Segs7X, w + 2);
    EXPECT_EQ(layout.Segs7[0].Segs7Y, 500.0f);
    EXPECT_EQ(layout.Segs7[7].Segs7X, w + 240);
    EXPECT_EQ(layout.Segs7[39].Segs7Y, 636.0f);
    EXPECT_EQ(layout.Segs7[39].Segs7Visible, 1);

    m.Vis(VisCommand::SetReelsVisible);
    for (const auto& reel : layout.Reels) EXPECT_EQ(reel.ReelType, 1);
    m.Vis(VisCommand::SetLampsBlendable);
    for (const auto& lamp : layout.Lamps) EXPECT_EQ(lamp.LampBlendable, 1);
}

TEST_F(Helpers, DetailsApplyKeepsWhatIsLeftEmpty) {
    layout.Settings.LayoutManufactureYear = 1995;
    layout.Settings.LayoutNativeX = 1024;
    layout.Settings.LayoutAuthor = "Someone";
    LayoutHelpersModel m(Services());
    m.FrameSelect(3);
    EXPECT_EQ(m.ManuYearCombo, "1995");
    // "Select" as the year, 0 as a resolution and an empty author each mean "leave the stored
    // value", while the 600 beside the 0 is still written.
    m.ManuYearCombo = "Select";
    m.XRes = "0";
    m.YRes = "600";
    m.AuthNameTxt = "";
    m.LayNameTxt = "Edited";
    m.ManuCombo = "Maygay";
    m.LayVersionTxt = "1.5";
    m.DetailsApply();
    const render::LayoutSettings& s = layout.Settings;
    EXPECT_EQ(s.LayoutManufactureYear, 1995);
    EXPECT_EQ(s.LayoutNativeX, 1024);
    EXPECT_EQ(s.LayoutNativeY, 600);
    EXPECT_EQ(s.LayoutAuthor, "Someone");
    EXPECT_EQ(s.LayoutName, "Edited");
    EXPECT_EQ(s.LayoutManufacturerName, "Maygay");
    EXPECT_EQ(s.LayoutVersionNum, 1.5f);
}

TEST_F(Helpers, DecalSetsAreAddedRenamedAndFreed) {
    decals[0] = "One";
    decals[1] = "Two";
    switches.Find(5, 2)->State = 1;
    switches.Find(5, 3)->State = 1;
    LayoutHelpersModel m(Services());
    // The name goes into the first slot called "Empty", here 2. Adding a set also turns off switch
    // (5, 2) but leaves its neighbour (5, 3) alone.
    m.AddDecalProfile("\u00a315 - 25p - 86%");
    EXPECT_EQ(decals[2], "\u00a315 - 25p - 86%");
    EXPECT_EQ(switches.Find(5, 2)->State, 0);
    EXPECT_EQ(switches.Find(5, 3)->State, 1);
    EXPECT_EQ(decals[3], "Empty");

    // Rename and delete act on the current profile, read when they are called.
    profile = 2;
    m.RenameDecalSet("Renamed");
    EXPECT_EQ(m.DecalSetList[2], "Renamed");
    // Turned on again to show that deleting, unlike adding, leaves the switch as it is.
    switches.Find(5, 2)->State = 1;
    m.DeleteDecalProfile();
    EXPECT_EQ(decals[2], "Empty");
    EXPECT_EQ(switches.Find(5, 2)->State, 1);
    EXPECT_EQ(LastMessage(), "Please exit and save the layout (Escape Key)");

    decals[1] = "Two";
    // A queued No stops the deletion; the earlier one went ahead with no answer queued.
    boxes.answers.push_back(platform::MsgBoxResult::No);
    profile = 1;
    m.DeleteDecalProfile();
    EXPECT_EQ(decals[1], "Two");

    // With no slot left called "Empty", adding a set must not overwrite any name.
    decals.fill("Named");
    m.AddDecalProfile("Full");
    for (const auto& name : decals) EXPECT_EQ(name, "Named");
}

TEST_F(Helpers, CabinetLampBoxesRewriteOrHoldTheirRanges) {
    LayoutHelpersModel m(Services());
    m.FrameSelect(1);
    struct Case {
        TextBox* box;
        const char* typed;
        const char* shown;
        double stored;
        double (*field)(const render::LayoutModel&);
    };
    // Two rules are mixed here. Triac.X and Triac.Bright rewrite their text to the limit, while
    // the tube boxes and Triac.Flicker keep what was typed and clamp only the stored value: "3000"
    // stays in FloA.X over a stored 2048.
    const Case cases[] = {
        {&m.Triac.X, "3000", "2048", 2048,
         [](const render::LayoutModel& l) { return double(l.TriacLamp.X); }},
        {&m.FloA.X, "3000", "3000", 2048,
         [](const render::LayoutModel& l) { return double(l.FloLamp1.X); }},
        {&m.FloB.Flicker, "-5", "-5", 0,
         [](const render::LayoutModel& l) { return double(l.FloLamp2.Flicker); }},
        {&m.Triac.Flicker, "300", "300", 255,
         [](const render::LayoutModel& l) { return double(l.TriacLamp.Flicker); }},
        {&m.Triac.Bright, "-9", "0", 0,
         [](const render::LayoutModel& l) { return double(l.TriacLamp.Bright); }},
        {&m.FloA.W, "99.5", "99.5", 100,
         [](const render::LayoutModel& l) { return double(l.FloLamp1.W); }},
    };
    for (const Case& c : cases) {
        c.box->Set(c.typed);
        EXPECT_EQ(c.box->Value(), c.shown) << c.typed;
        EXPECT_EQ(c.field(layout), c.stored) << c.typed;
    }
    // A layout read since holds a tube outside its range; opening the tab
    // passes the loaded value through the box's rule even where the box
    // already shows that text.
    layout.FloLamp1.X = 3000;
    m.LoadCabinetLamps();
    EXPECT_EQ(m.FloA.X.Value(), "3000");
    EXPECT_EQ(layout.FloLamp1.X, 2048);
    // Entry 4 stores 16 and entry 8 stands for 255. A stored 3 matches no entry, so the list keeps
    // showing 8 and the record keeps its 3.
    m.TriacSelect.Set(4);
    EXPECT_EQ(layout.TriacLamp.Select, 16);
    layout.TriacLamp.Select = 255;
    m.LoadCabinetLamps();
    EXPECT_EQ(m.TriacSelect.Value(), 8);
    layout.TriacLamp.Select = 3;
    m.LoadCabinetLamps();
    EXPECT_EQ(m.TriacSelect.Value(), 8);
    EXPECT_EQ(layout.TriacLamp.Select, 3);
}

TEST_F(Helpers, AutoSizeAndOverlaySwitches) {
    LayoutHelpersModel m(Services());
    m.LampAutoSizeChk.Set(1);
    EXPECT_EQ(edit.LampAutoSizeEnabled, 1);
    m.LampAutoSizeChk.Set(0);
    EXPECT_EQ(edit.LampAutoSizeEnabled, 0);
}

TEST_F(Helpers, EditModeLeavesTheDecalsButtonLit) {
    LayoutHelpersModel m(Services());
    m.FrameSelect(4);
    m.EditModeEnded();
    m.EditModeStarted();
    EXPECT_EQ(m.FrameShown, 0);
    // Button 4 is still lit from the first FrameSelect(), because neither ending nor starting edit
    // mode puts it out.
    const std::array<bool, kHelperTabs> lit = {true, false, false, false, true};
    EXPECT_EQ(m.Highlighted, lit);
    // Ending edit mode resets buttons 0-3 only; choosing a tab resets all five.
    m.FrameSelect(2);
    // Choosing tab 2 put out button 4 and lit button 2, which lies in the range that ending edit
    // mode clears, so none stays lit.
    m.EditModeEnded();
    EXPECT_EQ(m.Highlighted, (std::array<bool, kHelperTabs>{}));
}

}  // namespace
}  // namespace orvex::designer::test
