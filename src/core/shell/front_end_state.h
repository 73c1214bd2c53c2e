#pragma once
// The front end's program-wide values, kept with the shell because the
// launcher starts the intro, the panel timers leave a game back to the menu
// and the mouse wheel scrolls the library: the screen shown, the navigation
// marks the mouse handlers keep and the screens draw, and the animation
// levels of the intro, credits, title button and corner badge.

#include <cstdint>
#include <functional>
#include <string>

namespace orvex::shell {

// ScreenState values.
namespace Screen {
inline constexpr int32_t Title = 0;
inline constexpr int32_t MainMenu = 1;
inline constexpr int32_t Library = 2;
inline constexpr int32_t LayoutInfo = 3;
inline constexpr int32_t Intro = 5;
inline constexpr int32_t Credits = 6;
inline constexpr int32_t ArcadeList = 7;
inline constexpr int32_t ArcadeInfo = 8;
inline constexpr int32_t Unused9 = 9;
inline constexpr int32_t GameInfo = 10;
inline constexpr int32_t Bingo = 11;
inline constexpr int32_t Raffle = 12;
inline constexpr int32_t Spin = 13;
inline constexpr int32_t Challenge = 14;
inline constexpr int32_t ChallengeRunning = 254;
inline constexpr int32_t LayoutRunning = 255;
}  // namespace Screen

struct NavigationState {
    int32_t FrontEndHoverItem = 0;
    int32_t FrontEndPressedItem = 0;
    // First entry shown of the list screen up.
    int32_t FrontEndScroll = 0;
    int32_t SelectedLibraryIndex = 0;
    int32_t SelectedArcadeIndex = 0;
    int32_t SelectedGameIndex = 0;
    std::string FrontEndMessage;
    int32_t StartButtonEnabled = 0;
    int32_t BackButtonEnabled = 0;

    bool operator==(const NavigationState&) const = default;
};

struct IntroState {
    float IntroFadeLevel = 0.0f;
    int32_t IntroFadeRising = 1;
    int32_t CreditsPage = -2;
    bool IntroTimerEnabled = false;

    bool operator==(const IntroState&) const = default;
};

struct FrontEndState {
    int32_t ScreenState = Screen::Intro;
    int32_t OfflineMode = 0;
    NavigationState Nav;
    IntroState Intro;
    // Entries of the local layout list, set by each library scan.
    int32_t ListCount = 0;
    uint8_t LastReportedScreenState = 0;
    int32_t TitlePulse = 0;
    int32_t TitlePulseRising = 0;
    int32_t CornerBadgeLevel = 0;
    int32_t CornerBadgeRising = 0;
    // Present flags of the preview pictures: side art 4, background off 2,
    // background on 0 1.
    int32_t PreviewPresent = 0;
    // Counts the online lists' changes, so that a screen showing them is
    // drawn again when the server sends new ones.
    uint64_t OnlineListsVersion = 0;

    // The screens draw from this state alone: an unchanged copy is an
    // unchanged picture, which the loop need not draw again.
    bool operator==(const FrontEndState&) const = default;
};

// One tick of the intro timer: the fade rises to 255 and falls to 0, then
// the intro gives way to the credits, whose pages of three names follow one
// fade each until the last page (CreditsPage past 24) gives way to the
// title. A change of screen calls loadScreenComponents. True once the title
// is reached, when the timer is to stop.
bool IntroTimerTick(FrontEndState& frontEnd, const std::function<void()>& loadScreenComponents);

}  // namespace orvex::shell
