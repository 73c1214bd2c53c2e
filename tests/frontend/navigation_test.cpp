/*
 * Drives FrontEndNavigation with presses, moves and releases at window points and checks the
 * screen, scroll position and selection that result. The shared fixture turns its hooks into lines
 * in log, so a test reads back both which calls were made and in what order. Tests set the screen
 * number by hand, click, and compare state, the viewer's selection and log. The paging and start
 * button cases build a state and a navigation object for each case instead, so that no state
 * carries over from the case before.
 */
#include "frontend/navigation.h"

#include <gtest/gtest.h>

#include "layoutfiles/game_viewer.h"
#include "library_fixture.h"
#include "platform/message_box.h"

namespace orvex::frontend::test {
namespace {

// Window pixel of a virtual point on a 2047 x 2047 window: one unit a pixel.
struct At {
    float x, y;
};

class NavigationTest : public ::testing::Test {
  protected:
    NavigationTest() {
        // The screen number is read when the hook runs, so "load 1" in the log shows that the
        // screen had already changed to the main menu when its components were asked for.
        hooks.LoadScreenComponents = [this] { log.push_back(Tag("load ", state.ScreenState)); };
        hooks.DrawNow = [this] { log.push_back("draw now"); };
        hooks.EnableMenus = [this] { log.push_back("menus"); };
        hooks.ShowWizard = [this] { log.push_back("wizard"); };
        hooks.UnloadMainWindow = [this] { log.push_back("unload"); };
        hooks.LoadPreviewGfx = [this](int32_t p) { log.push_back(Tag("preview ", p)); };
        hooks.ReleasePreviewGfx = [this] { log.push_back("release preview"); };
        hooks.PlaySelected = [this] { log.push_back("play"); };
        hooks.SendScreenState = [this](int32_t s) { log.push_back(Tag("report ", s)); };
        hooks.SendRequestArcadeList = [this] { log.push_back("arcade list"); };
        hooks.SendRequestArcadeInfo = [this](int32_t a) { log.push_back(Tag("arcade ", a)); };
        // Both counts are read at the moment of the call, so a test may set arcades or games at
        // any time before the click that needs them.
        hooks.ArcadeCount = [this] { return arcades; };
        hooks.ArcadeGameCount = [this] { return games; };
    }

    // Built on first use, so whatever a test puts in state, viewer or hooks before its first Nav()
    // call is there at construction. The size is set just that once, which lets a test choose
    // another one afterwards without the next click undoing it.
    FrontEndNavigation& Nav() {
        if (!nav) {
            nav.emplace(state, viewer, boxes, hooks);
            nav->ResolutionWidth = 2047;
            nav->ResolutionHeight = 2047;
        }
        return *nav;
    }
    void Click(At press, At release) {
        Nav().FrontEndMouseDown(1, 0, press.x, press.y);
        Nav().FrontEndMouseUp(1, 0, release.x, release.y);
    }
    void Click(At at) { Click(at, at); }
    // Numbers from 100 keep the file names equally long, so their alphabetical order is the order
    // they were made in: l102 comes before l110, while l2 would come after l10. Profiles 0 and 3
    // are both named "Empty", which the profile tests rely on.
    void Library(int count) {
        for (int i = 0; i < count; ++i) {
            lib.AddPackage(Tag("l", 100 + i) + ".oxd",
                           NamedLayout(Tag("L", i), "DecalName,0,Empty\r\nDecalName,3,Empty\r\n"));
        }
        viewer.ScanLayouts();
    }

    // Declaration order matters: viewer's initialiser uses lib and boxes, and nav is destroyed
    // before the state, viewer and boxes it was given.
    TempLibrary lib;
    platform::RecordingMessageBoxes boxes;
    layoutfiles::GameViewer viewer{lib.Layouts(), lib.Roms(), boxes};
    FrontEndState state;
    NavigationHooks hooks;
    std::optional<FrontEndNavigation> nav;
    std::vector<std::string> log;
    int32_t arcades = 0;
    int32_t games = 0;
};

// Points inside the items, in units of the 2047 square; they are pixels only at the fixture's own
// window size.
constexpr At kTitleButton{1000, 1500};
constexpr At kMenu1{500, 500};
constexpr At kMenu2{500, 700};
constexpr At kMenu3{500, 900};
constexpr At kMenu6{500, 1600};
constexpr At kPrevious{600, 1800};
constexpr At kNext{900, 1800};
constexpr At kBack{100, 1800};

TEST_F(NavigationTest, TitleButtonBordersOnA1024By768Display) {
    state.ScreenState = Screen::Title;
    Nav().ResolutionWidth = 1024;
    Nav().ResolutionHeight = 768;
    struct Case {
        float x, y;
        int32_t item;
    };
    // The pixels on either side of each border, where a unit is not a pixel. Pixel x 328 is unit
    // 655.7 and 329 is unit 657.7, so the left border at 656 falls between them; y 624 is unit
    // 1663.2 and 625 is 1665.9, around the lower border at 1664.
    const Case cases[] = {{328, 600, 0}, {329, 600, 1}, {768, 600, 1}, {769, 600, 0},
                          {500, 522, 0}, {500, 523, 1}, {500, 624, 1}, {500, 625, 0}};
    for (const Case& c : cases) EXPECT_EQ(Nav().ItemAt(c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST_F(NavigationTest, IntroAndCreditsEndOnAnyRelease) {
    for (int32_t screen : {Screen::Intro, Screen::Credits}) {
        state.ScreenState = screen;
        state.Intro.IntroTimerEnabled = true;
        Nav().FrontEndMouseDown(1, 0, 5, 5);
        EXPECT_EQ(state.Nav.FrontEndPressedItem, 0);  // press is ignored here
        Nav().FrontEndMouseUp(1, 0, 5, 5);
        EXPECT_EQ(state.ScreenState, Screen::Title);
        EXPECT_FALSE(state.Intro.IntroTimerEnabled);
    }
}

TEST_F(NavigationTest, TitleReleaseOpensTheMainMenu) {
    state.ScreenState = Screen::Title;
    Click({5, 5}, kTitleButton);  // pressed nothing
    EXPECT_EQ(state.ScreenState, Screen::Title);
    Click(kTitleButton);
    EXPECT_EQ(state.ScreenState, Screen::MainMenu);
    EXPECT_EQ(log, (std::vector<std::string>{"load 1", "menus"}));
    EXPECT_EQ(state.Nav.FrontEndPressedItem, 0);
}

TEST_F(NavigationTest, MainMenuActsOnlyOnThePressedButton) {
    state.ScreenState = Screen::MainMenu;
    state.Nav.FrontEndScroll = 7;
    // Released on another button: no action, but the press is forgotten.
    Click(kMenu3, kMenu1);
    EXPECT_EQ(state.ScreenState, Screen::MainMenu);
    EXPECT_EQ(state.Nav.FrontEndPressedItem, 0);
    Click(kMenu3);
    EXPECT_EQ(state.ScreenState, Screen::Library);
    EXPECT_EQ(state.Nav.FrontEndScroll, 7);  // the wizard entry keeps the scroll
    // The log runs from the start of the test, so it also shows that the mismatched click called
    // no hook.
    EXPECT_EQ(log, (std::vector<std::string>{"load 2", "wizard"}));
    state.ScreenState = Screen::MainMenu;
    Click(kMenu1);
    EXPECT_EQ(state.ScreenState, Screen::Library);
    EXPECT_EQ(state.Nav.FrontEndScroll, 0);
    state.ScreenState = Screen::MainMenu;
    log.clear();
    Click(kMenu6);
    EXPECT_EQ(log, (std::vector<std::string>{"unload"}));
}

TEST_F(NavigationTest, OnlineButton) {
    state.ScreenState = Screen::MainMenu;
    // Offline the button does nothing, yet the release still clears the pressed item.
    state.OfflineMode = 1;
    Click(kMenu2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(state.Nav.FrontEndPressedItem, 0);
    state.OfflineMode = 0;
    // The request goes out on the release alone, but the screen changes only when the press was on
    // the button too, as the next click shows.
    Click(kMenu1, kMenu2);  // request sent whatever was pressed
    EXPECT_EQ(log, (std::vector<std::string>{"arcade list"}));
    EXPECT_EQ(state.ScreenState, Screen::MainMenu);
    Click(kMenu2);
    EXPECT_EQ(state.ScreenState, Screen::ArcadeList);
}

TEST_F(NavigationTest, LibraryPagesBySixteen) {
    struct Case {
        int layouts;
        std::vector<At> clicks;
        int32_t scroll;
    };
    // A step is taken only if the new first position exists: with 20 layouts 16 is accepted and 32
    // refused, with 16 layouts 16 is refused, and with 17 it shows one last row.
    const Case cases[] = {
        {20, {kNext}, 16}, {20, {kNext, kNext}, 16}, {20, {kNext, kPrevious}, 0},
        {16, {kNext}, 0},  {17, {kNext}, 16},        {40, {kNext, kNext, kPrevious}, 16},
    };
    for (const Case& c : cases) {
        TempLibrary one;
        layoutfiles::GameViewer v{one.Layouts(), one.Roms(), boxes};
        for (int i = 0; i < c.layouts; ++i)
            one.AddPackage(Tag("l", 100 + i) + ".oxd", NamedLayout("L"));
        v.ScanLayouts();
        FrontEndState s;
        s.ScreenState = Screen::Library;
        FrontEndNavigation n{s, v, boxes, hooks};
        n.ResolutionWidth = n.ResolutionHeight = 2047;
        for (At at : c.clicks) {
            n.FrontEndMouseDown(1, 0, at.x, at.y);
            n.FrontEndMouseUp(1, 0, at.x, at.y);
        }
        EXPECT_EQ(s.Nav.FrontEndScroll, c.scroll) << c.layouts << " layouts";
    }
}

TEST_F(NavigationTest, LibraryRowOpensTheInformationScreen) {
    Library(20);
    state.ScreenState = Screen::Library;
    state.Nav.FrontEndScroll = 16;
    // Scroll 16 plus row 3 less 1 gives position 18; rows are 101 units apart.
    Click({100, 101 * 2 + 150});  // row 3: position 18
    EXPECT_EQ(state.ScreenState, Screen::LayoutInfo);
    EXPECT_EQ(state.Nav.SelectedLibraryIndex, 18);
    EXPECT_EQ(state.Nav.FrontEndScroll, 0);
    EXPECT_EQ(viewer.LayoutSelection(), 18);
    EXPECT_EQ(log, (std::vector<std::string>{"draw now", "preview 18", "load 3"}));
}

TEST_F(NavigationTest, LibraryRowPastTheEndDoesNothing) {
    Library(2);
    state.ScreenState = Screen::Library;
    Click({100, 101 * 4 + 150});  // row 5
    EXPECT_EQ(state.ScreenState, Screen::Library);
    // Position 4 does not exist in a list of 2. The pressed item stays set here, unlike after a
    // refused main menu button.
    EXPECT_EQ(state.Nav.FrontEndPressedItem, 5);
    EXPECT_TRUE(log.empty());
}

TEST_F(NavigationTest, EmptyProfilesAreRefusedButProfileZeroLoads) {
    Library(1);
    state.ScreenState = Screen::LayoutInfo;
    state.Nav.SelectedLibraryIndex = 0;
    // The row at y 425 is profile 3, counted from 0. It becomes the selected profile even though
    // loading it is refused.
    Click({200, 75 * 3 + 200});  // profile 3, "Empty"
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "You cannot load an empty profile");
    EXPECT_EQ(viewer.ProfileSelection(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"draw now"}));
    log.clear();
    // The name does not stop profile 0. The preview is released before screen 11 is reported and
    // the play hook runs.
    Click({200, 200});  // profile 0, also "Empty"
    EXPECT_EQ(viewer.ProfileSelection(), 0);
    EXPECT_TRUE(viewer.PlayEnabled());
    EXPECT_EQ(log, (std::vector<std::string>{"draw now", "release preview", "report 11", "play"}));
    // The play hook only logs here, so the information screen is still up and its back button can
    // be tried.
    Click(kBack);
    EXPECT_EQ(state.ScreenState, Screen::Library);
}

TEST_F(NavigationTest, ThePreviewPictureStartsTheFirstProfileAsItsRowDoes) {
    Library(1);
    state.ScreenState = Screen::LayoutInfo;
    state.Nav.SelectedLibraryIndex = 0;
    // Starts from profile 5, so that ending on 0 shows the click chose it.
    viewer.SelectProfile(5);
    Click({1400, 250});
    EXPECT_EQ(viewer.ProfileSelection(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"draw now", "release preview", "report 11", "play"}));
    log.clear();
    Click({1000, 250});  // beside the picture
    EXPECT_TRUE(log.empty());
}

TEST_F(NavigationTest, OnlineListsPage) {
    struct Case {
        int32_t screen;
        int32_t count;
        std::vector<At> clicks;
        int32_t scroll;
    };
    // Arcades page by 15: 31 entries allow steps to 15 and 30, and a third is refused because 45
    // is past the end. Games page by 8: 9 entries reach 8, and 17 reach 16.
    const Case cases[] = {
        {Screen::ArcadeList, 31, {kNext}, 15},
        {Screen::ArcadeList, 31, {kNext, kNext, kNext}, 30},
        {Screen::ArcadeList, 15, {kNext}, 0},
        {Screen::ArcadeList, 31, {kNext, kPrevious}, 0},
        // The games page by 8 of their 9 rows: the 9th row shows again.
        {Screen::ArcadeInfo, 8, {kNext}, 0},
        {Screen::ArcadeInfo, 9, {kNext}, 8},
        {Screen::ArcadeInfo, 9, {kNext, kNext}, 8},
        {Screen::ArcadeInfo, 17, {kNext, kNext}, 16},
        {Screen::ArcadeInfo, 17, {kNext, kNext, kPrevious}, 8},
        {Screen::ArcadeInfo, 9, {kNext, kPrevious}, 0},
    };
    for (const Case& c : cases) {
        FrontEndState s;
        s.ScreenState = c.screen;
        arcades = games = c.count;
        FrontEndNavigation n{s, viewer, boxes, hooks};
        n.ResolutionWidth = n.ResolutionHeight = 2047;
        for (At at : c.clicks) {
            n.FrontEndMouseDown(1, 0, at.x, at.y);
            n.FrontEndMouseUp(1, 0, at.x, at.y);
        }
        EXPECT_EQ(s.Nav.FrontEndScroll, c.scroll) << c.screen << " " << c.count;
    }
}

TEST_F(NavigationTest, ArcadeRowPastTheEndReturnsToTheFirstPageWithoutRequest) {
    arcades = 3;
    state.ScreenState = Screen::ArcadeList;
    Click({100, 95 * 4 + 350});  // row 5
    // The index is stored even though only 0 to 2 exist, so code that reads SelectedArcadeIndex
    // must not take it to be in range.
    EXPECT_EQ(state.Nav.SelectedArcadeIndex, 4);
    EXPECT_EQ(state.ScreenState, Screen::ArcadeList);
    EXPECT_EQ(log, (std::vector<std::string>{"draw now"}));
    Click({100, 95 * 1 + 350});  // row 2
    EXPECT_EQ(state.ScreenState, Screen::ArcadeInfo);
    EXPECT_EQ(log.back(), "arcade 1");
}

TEST_F(NavigationTest, StartButtonChecksInOrder) {
    struct Case {
        int32_t status;
        LibraryCheckResult check;
        int32_t enabled;
        const char* message;
        bool sent;
    };
    // After the status, the four values are judged by position. {1, 1, 1, 1} stops at the first,
    // {2, 2, 0, 0} passes the first and stops at the second, {0, 0, 1, 1} stops at the third and
    // {0, 0, 2, 1} at the fourth. A 2 is accepted in the first and third places but not in the
    // second.
    const Case cases[] = {
        {0, {}, 1, "Game Already In Use", false},
        {1, {1, 1, 1, 1}, 1, "Dot Matrix ROMs Not In Library", false},
        {1, {2, 2, 0, 0}, 1, "Program ROMs Not In Library", false},
        {1, {0, 0, 1, 1}, 1, "Sound ROMs Not In Library", false},
        {1, {0, 0, 2, 1}, 1, "Layout Not In Library", false},
        {1, {2, 0, 2, 0}, 1, "Requesting Game Start", true},
        {1, {}, 0, "", false},
    };
    for (const Case& c : cases) {
        FrontEndState s;
        s.ScreenState = Screen::GameInfo;
        s.Nav.StartButtonEnabled = c.enabled;
        bool sent = false;
        NavigationHooks h;
        h.ChosenGameStatus = [&] { return c.status; };
        h.LastLibraryCheck = [&] { return c.check; };
        h.SendRequestGameStart = [&] { sent = true; };
        FrontEndNavigation n{s, viewer, boxes, h};
        n.ResolutionWidth = n.ResolutionHeight = 2047;
        n.FrontEndMouseDown(1, 0, 1600, 1500);
        n.FrontEndMouseUp(1, 0, 1600, 1500);
        EXPECT_EQ(s.Nav.FrontEndMessage, c.message);
        EXPECT_EQ(sent, c.sent) << c.message;
        // A request that goes out switches the button off, and a button that is off sends nothing;
        // a refusal leaves it on for another try.
        EXPECT_EQ(s.Nav.StartButtonEnabled, c.sent ? 0 : c.enabled);
    }
}

// The pointer leaving the window, or going up to the menu bar, while it
// hovers over or holds a button: the button looks normal again, and a
// release after coming back does not act on the abandoned press.
TEST_F(NavigationTest, APointerThatLeavesLetsGoOfItsButton) {
    state.ScreenState = Screen::MainMenu;
    Nav().FrontEndMouseMove(0, 0, kMenu1.x, kMenu1.y);
    Nav().FrontEndMouseDown(1, 0, kMenu1.x, kMenu1.y);
    ASSERT_EQ(state.Nav.FrontEndHoverItem, 1);
    ASSERT_EQ(state.Nav.FrontEndPressedItem, 1);
    Nav().FrontEndPointerGone();
    EXPECT_EQ(state.Nav.FrontEndHoverItem, 0);
    EXPECT_EQ(state.Nav.FrontEndPressedItem, 0);
    // The same point as the press, so only the forgotten press keeps this release from acting.
    Nav().FrontEndMouseUp(1, 0, kMenu1.x, kMenu1.y);
    EXPECT_EQ(state.ScreenState, Screen::MainMenu);
    EXPECT_TRUE(log.empty());
}

TEST_F(NavigationTest, PressAndMoveAreIgnoredOnScreensWithoutItems) {
    for (int32_t screen : {4, Screen::Unused9, Screen::Raffle, 15, Screen::LayoutRunning}) {
        state.ScreenState = screen;
        // Unlikely starting values: they show that the calls leave both fields alone rather than
        // setting them to 0.
        state.Nav.FrontEndHoverItem = 7;
        state.Nav.FrontEndPressedItem = 8;
        Nav().FrontEndMouseMove(1, 0, 500, 500);
        Nav().FrontEndMouseDown(1, 0, 500, 500);
        EXPECT_EQ(state.Nav.FrontEndHoverItem, 7) << screen;
        EXPECT_EQ(state.Nav.FrontEndPressedItem, 8) << screen;
    }
    state.ScreenState = Screen::MainMenu;
    Nav().FrontEndMouseMove(1, 0, kMenu2.x, kMenu2.y);
    EXPECT_EQ(state.Nav.FrontEndHoverItem, 2);
}

}  // namespace
}  // namespace orvex::frontend::test
