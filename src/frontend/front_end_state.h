#pragma once
// The front end's program-wide values: the screen shown, the navigation
// marks the mouse handlers keep and the screens draw, and the animation
// levels of the intro, credits, title button and corner badge.

#include <cstdint>
#include <string>

namespace orvex::frontend {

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

// Item numbers beside the rows and menu buttons 1 to 16.
namespace Item {
inline constexpr int32_t None = 0;
inline constexpr int32_t ChallengeButton = 26;
inline constexpr int32_t Back = 28;
inline constexpr int32_t PreviousPage = 29;
inline constexpr int32_t NextPage = 30;
}  // namespace Item

// Rows each list screen shows; each pages by its own row count.
inline constexpr int32_t kLibraryRows = 16;
inline constexpr int32_t kProfileRows = 16;
inline constexpr int32_t kArcadeRows = 15;
inline constexpr int32_t kArcadeGameRows = 9;

struct NavigationState {
    int32_t FrontEndHoverItem = 0;
    int32_t FrontEndPressedItem = 0;
    int32_t FrontEndScroll = 0;
    int32_t SelectedLibraryIndex = 0;
    int32_t SelectedArcadeIndex = 0;
    int32_t SelectedGameIndex = 0;
    std::string FrontEndMessage;
    int32_t StartButtonEnabled = 0;
    int32_t BackButtonEnabled = 0;
};

struct IntroState {
    float IntroFadeLevel = 0.0f;
    int32_t IntroFadeRising = 1;
    int32_t CreditsPage = -2;
    bool IntroTimerEnabled = false;
};

struct FrontEndState {
    int32_t ScreenState = Screen::Intro;
    int32_t OfflineMode = 0;
    NavigationState Nav;
    IntroState Intro;
    uint8_t LastReportedScreenState = 0;
    int32_t TitlePulse = 0;
    int32_t TitlePulseRising = 0;
    int32_t CornerBadgeLevel = 0;
    int32_t CornerBadgeRising = 0;
    // Present flags of the preview pictures: side art 4, background off 2,
    // background on 0 1.
    int32_t PreviewPresent = 0;
};

}  // namespace orvex::frontend
