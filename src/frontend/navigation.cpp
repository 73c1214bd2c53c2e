/*
 * Turns pointer events on the front-end screens into item numbers, screen changes and calls to the
 * shell's hooks. A press and a move store the item under the pointer in the shared navigation
 * state, and a release usually acts when it falls inside the rectangle of the item that was
 * pressed. Rectangles are kept in virtual units and scaled to the window when tested, always for
 * the current screen, so tests must come before a screen change. Lists share one scroll value,
 * which is set back to 0 when an entry is opened. Work outside the state goes through hooks, and a
 * hook that is not set is skipped.
 */
#include "frontend/navigation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "layoutfiles/game_viewer.h"
#include "platform/message_box.h"

namespace orvex::frontend {

namespace {

// Virtual units, with both x values before both y values; the brace lists below rely on that
// order.
struct Rect {
    float x1, x2, y1, y2;
};

constexpr Rect kBackRect{0, 250, 1723, 1973};
constexpr Rect kPreviousRect{500, 750, 1723, 1973};
constexpr Rect kNextRect{750, 1000, 1723, 1973};
constexpr Rect kStartRect{1547, 1847, 1400, 1700};
// The game and challenge screens have their Back button here instead of in the bottom bar.
constexpr Rect kInfoBackRect{250, 500, 1450, 1700};
// Shared by bingo's call button and the wheel's stop button, and equal to the square where
// mini_game_screens.cpp draws them.
constexpr Rect kMiniGameRect{1550, 1850, 896, 1196};
// The information screen's preview backing, the biggest thing on it.
constexpr Rect kPreviewRect{1107, 1751, 17, 497};

// Rows of a list: item r (from 1) at top + step (r - 1).
constexpr Rect Row(int32_t r, float x1, float x2, float top, float step, float height) {
    // Library row 3 starts at 101 * 2 + 113 = 315 and ends at 404. Row 4 starts at 416, and a
    // click in the gap between them hits nothing.
    const float y = step * static_cast<float>(r - 1) + top;
    return {x1, x2, y, y + height};
}

// Items of each screen in hit-test order.
constexpr std::array<int32_t, 1> kTitleItems{1};
constexpr std::array<int32_t, 6> kMenuItems{1, 2, 3, 4, 5, 6};
// The rows come first, then the two paging buttons and Back. An item must be listed here to be
// hovered or pressed, even if RegionOf has a rectangle for it.
constexpr std::array<int32_t, 19> kLibraryItems{1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                11, 12, 13, 14, 15, 16, 29, 30, 28};
constexpr std::array<int32_t, 18> kProfileItems{1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                10, 11, 12, 13, 14, 15, 16, 17, 28};
constexpr std::array<int32_t, 18> kArcadeItems{1,  2,  3,  4,  5,  6,  7,  8,  9,
                                               10, 11, 12, 13, 14, 15, 29, 30, 28};
constexpr std::array<int32_t, 13> kGamesItems{1, 2, 3, 4, 5, 6, 7, 8, 9, 29, 30, 28, 26};
constexpr std::array<int32_t, 2> kStartItems{1, 28};

// The items that can be hit on a screen. The spans point at arrays of static lifetime, and a
// screen not named here gets an empty one, so ItemAt finds nothing on it.
std::span<const int32_t> ItemsOf(int32_t screen) {
    switch (screen) {
        case Screen::Title: return kTitleItems;
        case Screen::MainMenu: return kMenuItems;
        case Screen::Library: return kLibraryItems;
        case Screen::LayoutInfo: return kProfileItems;
        case Screen::ArcadeList: return kArcadeItems;
        case Screen::ArcadeInfo: return kGamesItems;
        case Screen::GameInfo:
        case Screen::Challenge: return kStartItems;
        case Screen::Bingo:
        case Screen::Spin: return kTitleItems;
        default: return {};
    }
}

// Gives an item's rectangle on a screen. A case that ends in break goes on to the bottom bar's
// shared buttons; one that ends in nullopt has no such buttons or has placed its own Back.
std::optional<Rect> RegionOf(int32_t screen, int32_t item) {
    const bool row = item >= 1 && item <= 16;
    switch (screen) {
        case Screen::Title:
            if (item == 1) return Rect{656, 1536, 1392, 1664};
            break;
        case Screen::MainMenu:
            if (item >= 1 && item <= 6) return Row(item, 106, 1951, 401, 222, 210);
            break;
        case Screen::Library:
            if (row) return Row(item, 11, 500, 113, 101, 89);
            break;
        case Screen::LayoutInfo:
            if (row) return Row(item, 105, 790, 182, 75, 60);
            if (item == Item::Preview) return kPreviewRect;
            if (item == Item::Back) return kBackRect;
            return std::nullopt;
        case Screen::ArcadeList:
            if (item >= 1 && item <= kArcadeRows) return Row(item, 30, 620, 312, 95, 80);
            break;
        case Screen::ArcadeInfo:
            if (item >= 1 && item <= kArcadeGameRows) return Row(item, 30, 610, 882, 95, 80);
            if (item == Item::ChallengeButton) return Rect{250, 500, 1723, 1973};
            break;
        case Screen::GameInfo:
        case Screen::Challenge:
            if (item == 1) return kStartRect;
            // Returned here, before the shared switch could give Back its place in the bottom bar.
            if (item == Item::Back) return kInfoBackRect;
            return std::nullopt;
        case Screen::Bingo:
        case Screen::Spin:
            if (item == 1) return kMiniGameRect;
            return std::nullopt;
        default: return std::nullopt;
    }
    switch (item) {
        case Item::Back: return kBackRect;
        case Item::PreviousPage: return kPreviousRect;
        case Item::NextPage: return kNextRect;
        default: return std::nullopt;
    }
}

// On these screens a press or move leaves the stored items as they were. Releases are not filtered
// by this, so a click can still end the intro or the credits.
bool PressMoveIgnored(int32_t screen) {
    return screen == 4 || screen == Screen::Intro || screen == Screen::Credits ||
           screen == Screen::Unused9 || screen == Screen::Raffle || screen > Screen::Challenge;
}

// Calling an empty std::function throws, so a hook that was not set is passed over here.
template <class F, class... A>
void Call(const std::function<F>& hook, A&&... args) {
    if (hook) hook(std::forward<A>(args)...);
}

// Without the hook the answer is the type's default value: a count of 0, which makes a list empty,
// or false.
template <class R>
R Ask(const std::function<R()>& hook) {
    return hook ? hook() : R{};
}

}  // namespace

// Tests a point in pixels against the item's rectangle on the current screen. At a width of 1024
// the Back button's right edge, 250, falls at about 125.06 pixels. The comparisons are strict, so
// a point on the edge shared by two buttons belongs to neither.
bool FrontEndNavigation::Inside(int32_t item, float x, float y) const {
    const auto rect = RegionOf(state_.ScreenState, item);
    if (!rect) return false;
    const float ux = static_cast<float>(ResolutionWidth * (1.0 / 2047.0));
    const float uy = static_cast<float>(ResolutionHeight * (1.0 / 2047.0));
    return rect->x1 * ux < x && x < rect->x2 * ux && rect->y1 * uy < y && y < rect->y2 * uy;
}

// The first hit in list order wins; a point outside all the items gives None.
int32_t FrontEndNavigation::ItemAt(float x, float y) const {
    for (int32_t item : ItemsOf(state_.ScreenState))
        if (Inside(item, x, y)) return item;
    return Item::None;
}

// A press on an empty place stores None, which also replaces whatever an earlier unfinished click
// left behind.
void FrontEndNavigation::FrontEndMouseDown(int32_t, int32_t, float x, float y) {
    if (!PressMoveIgnored(state_.ScreenState)) state_.Nav.FrontEndPressedItem = ItemAt(x, y);
}

void FrontEndNavigation::FrontEndMouseMove(int32_t, int32_t, float x, float y) {
    if (!PressMoveIgnored(state_.ScreenState)) state_.Nav.FrontEndHoverItem = ItemAt(x, y);
}

// Forgets the press too, so a release that comes later does not complete the click.
void FrontEndNavigation::FrontEndPointerGone() {
    state_.Nav.FrontEndHoverItem = Item::None;
    state_.Nav.FrontEndPressedItem = Item::None;
}

// The screen number is set before the hook runs, so the hook finds the new screen in the state.
// The pressed item and the scroll are left to the caller.
void FrontEndNavigation::ChangeScreen(int32_t screen) {
    state_.ScreenState = screen;
    Call(hooks_.LoadScreenComponents);
}

// Finishes a click according to the current screen. The list and information screens clear the
// pressed item themselves, mostly once the click is complete; after an unfinished one it stays
// until the next press.
void FrontEndNavigation::FrontEndMouseUp(int32_t, int32_t, float x, float y) {
    NavigationState& nav = state_.Nav;
    switch (state_.ScreenState) {
        case Screen::Title:
            // Any pressed item will do here, as the title has just the one.
            if (Inside(1, x, y) && nav.FrontEndPressedItem != 0) {
                ChangeScreen(Screen::MainMenu);
                Call(hooks_.EnableMenus);
            }
            nav.FrontEndPressedItem = 0;
            break;
        case Screen::MainMenu:
            ReleaseMainMenu(x, y);
            nav.FrontEndPressedItem = 0;
            break;
        case Screen::Library: ReleaseLibrary(x, y); break;
        case Screen::LayoutInfo: ReleaseLayoutInfo(x, y); break;
        case 4:
        case Screen::Intro:
        case Screen::Credits:
            // A release anywhere leaves these screens without a hit test, and the intro's timer is
            // stopped along with it.
            ChangeScreen(Screen::Title);
            state_.Intro.IntroTimerEnabled = false;
            nav.FrontEndPressedItem = 0;
            break;
        case Screen::ArcadeList: ReleaseArcadeList(x, y); break;
        case Screen::ArcadeInfo: ReleaseArcadeInfo(x, y); break;
        case Screen::Unused9: nav.FrontEndPressedItem = 0; break;
        case Screen::GameInfo: ReleaseStartScreen(x, y, false); break;
        case Screen::Challenge: ReleaseStartScreen(x, y, true); break;
        case Screen::Bingo:
            if (Inside(1, x, y) && nav.FrontEndPressedItem == 1) {
                Call(hooks_.CallForBingo);
                nav.FrontEndPressedItem = 0;
            }
            break;
        case Screen::Spin:
            // The hook is asked last, after the click itself has been confirmed. If the wheel is
            // not waiting for a stop, or the hook is not set, the release does nothing.
            if (Inside(1, x, y) && nav.FrontEndPressedItem == 1 && Ask(hooks_.SpinWaitingForStop)) {
                Call(hooks_.StopSpin);
                nav.FrontEndPressedItem = 0;
            }
            break;
        default: break;
    }
}

// FrontEndMouseUp clears the pressed item after this returns, so the early return below needs no
// clearing of its own.
void FrontEndNavigation::ReleaseMainMenu(float x, float y) {
    NavigationState& nav = state_.Nav;
    const int32_t pressed = nav.FrontEndPressedItem;
    if (Inside(1, x, y) && pressed == 1) {
        nav.FrontEndScroll = 0;
        ChangeScreen(Screen::Library);
    } else if (Inside(2, x, y)) {
        // Offline, the release ends here with no request sent and no change of screen.
        if (state_.OfflineMode != 0) return;
        // The list is requested on a release over this item wherever the press began; the screen
        // changes when the press began here as well.
        Call(hooks_.SendRequestArcadeList);
        if (pressed == 2) {
            nav.FrontEndScroll = 0;
            ChangeScreen(Screen::ArcadeList);
        }
    } else if (Inside(3, x, y) && pressed == 3) {
        // The library is put up first, so it is the current screen when the wizard opens.
        ChangeScreen(Screen::Library);
        Call(hooks_.ShowWizard);
    } else if (Inside(6, x, y) && pressed == 6) {
        Call(hooks_.UnloadMainWindow);
    }
}

// Opens the clicked layout, turns the page or goes back. Each branch needs the release to fall on
// the item that was pressed.
void FrontEndNavigation::ReleaseLibrary(float x, float y) {
    NavigationState& nav = state_.Nav;
    const int32_t pressed = nav.FrontEndPressedItem;
    const int32_t count = viewer_.List().Count();
    if (pressed >= 1 && pressed <= kLibraryRows && Inside(pressed, x, y)) {
        // Positions count from 0 and rows from 1: with a scroll of 16, row 3 is position 18.
        const int32_t position = nav.FrontEndScroll + pressed - 1;
        // A row below the last layout is blank, and a click on it changes nothing.
        if (position >= static_cast<int32_t>(viewer_.Lists()[0].size())) return;
        // The pressed item and the old screen are still in the state here, so a frame drawn now
        // can show the row pressed before the layout and its previews are loaded.
        Call(hooks_.DrawNow);
        viewer_.SelectLayout(position);
        nav.SelectedLibraryIndex = position;
        // The information screen reads the same scroll as an offset into its profiles, so the
        // library's value must not carry over.
        nav.FrontEndScroll = 0;
        nav.FrontEndPressedItem = 0;
        Call(hooks_.LoadPreviewGfx, position);
        ChangeScreen(Screen::LayoutInfo);
    } else if (pressed == Item::PreviousPage && Inside(pressed, x, y)) {
        if (nav.FrontEndScroll > 0)
            nav.FrontEndScroll = std::max(0, nav.FrontEndScroll - kLibraryRows);
        nav.FrontEndPressedItem = 0;
    } else if (pressed == Item::NextPage && Inside(pressed, x, y)) {
        // With 40 layouts the scroll goes 0, 16, 32 and stops, since 32 is not below 40 - 16 = 24;
        // the last page then shows eight.
        if (nav.FrontEndScroll < count - kLibraryRows) nav.FrontEndScroll += kLibraryRows;
        nav.FrontEndPressedItem = 0;
    } else if (pressed == Item::Back && Inside(pressed, x, y)) {
        ChangeScreen(Screen::MainMenu);
        nav.FrontEndPressedItem = 0;
    }
}

// Starts the chosen profile of the selected layout or returns to the library. The preview picture
// counts as the first profile row.
void FrontEndNavigation::ReleaseLayoutInfo(float x, float y) {
    NavigationState& nav = state_.Nav;
    const int32_t pressed = nav.FrontEndPressedItem;
    const bool row = pressed >= 1 && pressed <= kProfileRows;
    if ((row || pressed == Item::Preview) && Inside(pressed, x, y)) {
        // A newcomer clicks the machine's picture: it starts the first row's profile.
        const int32_t profile = nav.FrontEndScroll + (row ? pressed - 1 : 0);
        Call(hooks_.DrawNow);
        // The layout is selected again before its profile, so the profile is chosen within the
        // layout this screen shows.
        viewer_.SelectLayout(nav.SelectedLibraryIndex);
        viewer_.SelectProfile(profile);
        const layoutfiles::LocalGameRecord* record = viewer_.RecordAt(nav.SelectedLibraryIndex);
        // The first profile is exempt from this test, and the upper bound keeps the index inside
        // ProfileName. Without a record the test is passed over and the start goes ahead.
        if (record && profile > 0 && profile < layoutfiles::kLocalProfiles &&
            record->ProfileName[static_cast<size_t>(profile)] == "Empty") {
            boxes_.Show("You cannot load an empty profile", platform::MsgBoxButtons::OK, "Orvex");
            // The screen stays up after the message, so the press is cleared to let the row lose
            // its pressed look.
            nav.FrontEndPressedItem = 0;
            return;
        }
        nav.FrontEndScroll = 0;
        // The previews are released and the new state is sent before the game is started.
        Call(hooks_.ReleasePreviewGfx);
        Call(hooks_.SendScreenState, 11);
        Call(hooks_.PlaySelected);
    } else if (pressed == Item::Back && Inside(pressed, x, y)) {
        // The scroll was set to 0 when the layout was opened, and the library's former page is not
        // restored here.
        ChangeScreen(Screen::Library);
        nav.FrontEndPressedItem = 0;
    }
}

// Works as ReleaseLibrary does, with the list's length asked from a hook on each release.
void FrontEndNavigation::ReleaseArcadeList(float x, float y) {
    NavigationState& nav = state_.Nav;
    const int32_t pressed = nav.FrontEndPressedItem;
    const int32_t count = Ask(hooks_.ArcadeCount);
    if (pressed >= 1 && pressed <= kArcadeRows && Inside(pressed, x, y)) {
        // Nothing is listed at this scroll, which covers an empty list and a missing count hook.
        if (nav.FrontEndScroll >= count) return;
        Call(hooks_.DrawNow);
        nav.SelectedArcadeIndex = nav.FrontEndScroll + pressed - 1;
        nav.FrontEndScroll = 0;
        nav.FrontEndPressedItem = 0;
        // The last page may be partly filled: with 20 arcades and a scroll of 15, row 5 is index
        // 19 and opens, while row 6 is index 20 and does not.
        if (nav.SelectedArcadeIndex < count) {
            ChangeScreen(Screen::ArcadeInfo);
            Call(hooks_.SendRequestArcadeInfo, nav.SelectedArcadeIndex);
        }
    } else if (pressed == Item::PreviousPage && Inside(pressed, x, y)) {
        if (nav.FrontEndScroll > 0)
            nav.FrontEndScroll = std::max(0, nav.FrontEndScroll - kArcadeRows);
        nav.FrontEndPressedItem = 0;
    } else if (pressed == Item::NextPage && Inside(pressed, x, y)) {
        if (nav.FrontEndScroll < count - kArcadeRows) nav.FrontEndScroll += kArcadeRows;
        nav.FrontEndPressedItem = 0;
    } else if (pressed == Item::Back && Inside(pressed, x, y)) {
        ChangeScreen(Screen::MainMenu);
        nav.FrontEndPressedItem = 0;
    }
}

// Handles the arcade's game list and its challenge button. Nine rows are shown but a page moves by
// eight, so the ninth game of one page is the first of the next.
void FrontEndNavigation::ReleaseArcadeInfo(float x, float y) {
    NavigationState& nav = state_.Nav;
    const int32_t pressed = nav.FrontEndPressedItem;
    const int32_t count = Ask(hooks_.ArcadeGameCount);
    if (pressed >= 1 && pressed <= kArcadeGameRows && Inside(pressed, x, y)) {
        if (nav.FrontEndScroll >= count) return;
        Call(hooks_.DrawNow);
        nav.SelectedGameIndex = nav.FrontEndScroll + pressed - 1;
        nav.FrontEndScroll = 0;
        nav.FrontEndPressedItem = 0;
        if (nav.SelectedGameIndex < count) {
            Call(hooks_.SendRequestGameDetails);
            ChangeScreen(Screen::GameInfo);
        }
    } else if (pressed == Item::PreviousPage && Inside(pressed, x, y)) {
        // Steps of eight from 0 keep the scroll a multiple of eight, so this test is enough to
        // keep it from going below 0.
        if (nav.FrontEndScroll >= kArcadeGamePage) nav.FrontEndScroll -= kArcadeGamePage;
        nav.FrontEndPressedItem = 0;
    } else if (pressed == Item::NextPage && Inside(pressed, x, y)) {
        // With 16 games the scroll goes from 0 to 8 and stops there, as 8 is not below 16 - 8;
        // that page shows games 9 to 16.
        if (nav.FrontEndScroll < count - kArcadeGamePage) nav.FrontEndScroll += kArcadeGamePage;
        nav.FrontEndPressedItem = 0;
    } else if (pressed == Item::Back && Inside(pressed, x, y)) {
        ChangeScreen(Screen::ArcadeList);
        nav.FrontEndPressedItem = 0;
    } else if (pressed == Item::ChallengeButton && Inside(pressed, x, y) &&
               hooks_.SendRequestChallengeDetails) {  // none until the challenge screen exists
        Call(hooks_.SendRequestChallengeDetails);
        ChangeScreen(Screen::Challenge);
        nav.FrontEndPressedItem = 0;
    }
}

// Returns the first reason that applies, or an empty text when the start may go ahead. The order
// decides which message the player sees if several things are missing.
std::string FrontEndNavigation::StartRefusal(bool challenge) const {
    // A status of 1 is the one that lets a game start; a challenge has no chosen game to ask about
    // and skips this.
    if (!challenge && Ask(hooks_.ChosenGameStatus) != 1) return "Game Already In Use";
    const LibraryCheckResult check = Ask(hooks_.LastLibraryCheck);
    if (check.DotMatrix == 1) return "Dot Matrix ROMs Not In Library";
    // Any nonzero value refuses here, whereas the other three checks refuse on exactly 1.
    if (check.ProgramRoms != 0) return "Program ROMs Not In Library";
    if (check.SoundRoms == 1) return "Sound ROMs Not In Library";
    if (check.Layout == 1) return "Layout Not In Library";
    return {};
}

// Serves both the game and the challenge screen; the flag picks the refusal rules and the request
// to send.
void FrontEndNavigation::ReleaseStartScreen(float x, float y, bool challenge) {
    NavigationState& nav = state_.Nav;
    const int32_t pressed = nav.FrontEndPressedItem;
    if (pressed == 1 && Inside(1, x, y)) {
        nav.FrontEndPressedItem = 0;
        // Checked before the button's state, so a refusal is shown even while the start button is
        // disabled.
        if (std::string refusal = StartRefusal(challenge); !refusal.empty()) {
            nav.FrontEndMessage = std::move(refusal);
        } else if (nav.StartButtonEnabled != 0) {
            nav.FrontEndMessage = "Requesting Game Start";
            // Disabled along with the request, so a second click does not send another one while
            // this is pending.
            nav.StartButtonEnabled = 0;
            nav.BackButtonEnabled = 0;
            nav.FrontEndScroll = 0;
            Call(challenge ? hooks_.SendRequestChallengeStart : hooks_.SendRequestGameStart);
        }
    } else if (pressed == Item::Back && Inside(Item::Back, x, y)) {
        // Set directly rather than through ChangeScreen, so that the arcade's details are
        // requested between the change of number and the loading of the components.
        state_.ScreenState = Screen::ArcadeInfo;
        Call(hooks_.SendRequestArcadeInfo, nav.SelectedArcadeIndex);
        Call(hooks_.LoadScreenComponents);
        nav.FrontEndPressedItem = 0;
    }
}

}  // namespace orvex::frontend
