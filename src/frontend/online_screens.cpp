// The online arcade list, arcade information and game information screens,
// drawn from the lists the server sent.

#include <algorithm>
#include <cmath>

#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "frontend/front_end_screens.h"
#include "layoutfiles/game_viewer.h"
#include "online/lobby.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"

namespace orvex::frontend {

namespace gfx = platform::gfx;

namespace {

// These three rows go to Look in the order pressed, hover, normal, and the row it picks becomes
// the font of a list entry.
constexpr uint8_t kFont = 16;
constexpr uint8_t kFontPressedRow = 17;
constexpr uint8_t kFontHoverRow = 18;
constexpr D3DColor kWhite = RGB(255, 255, 255);
constexpr D3DColor kCyan = RGB(0, 255, 255);
constexpr D3DColor kTitleBlue = RGB(0, 100, 255);
constexpr D3DColor kBeingPlayed = RGB(63, 63, 255);
// Turns a size in picture pixels into a texture coordinate on a picture 2047 wide and high, so
// 2047 gives 1.0 and 1024 gives about 0.5.
constexpr double kUnit = 0.000488519785051295;  // 1/2047

constexpr int32_t kBackdrop = 0;
constexpr int32_t kAlphaPicture = -1;
constexpr int32_t kArcadeListFrame = 36;
constexpr int32_t kArcadeInfoFrame = 37;
constexpr int32_t kGameInfoFrame = 38;
constexpr int32_t kRatingMark = 41;
constexpr int32_t kPlayNormal = 43;
constexpr int32_t kPlayHover = 44;
constexpr int32_t kPlayPressed = 45;
constexpr int32_t kPlayDisabled = 46;
constexpr int32_t kInfoBackNormal = 16;
constexpr int32_t kInfoBackHover = 17;
constexpr int32_t kInfoBackPressed = 18;
// The size_t numbers here and below index Components.GameBackgrounds directly and are drawn with
// PixelQuad. The int32_t numbers are picture numbers handed to Quad or FullScreenQuad, so the two
// kinds can't be swapped.
constexpr size_t kChallengeNormal = 51;
constexpr size_t kChallengeHover = 52;
constexpr size_t kChallengePressed = 53;

constexpr int32_t kChallengeFrame = 48;
constexpr int32_t kBackDisabled = 26;
constexpr size_t kChallengeBackdrop = 55;
constexpr size_t kChallengePlayNormal = 56;
constexpr size_t kChallengePlayHover = 57;
constexpr size_t kChallengePlayPressed = 58;
constexpr size_t kChallengePlayDisabled = 59;

// Page sizes for the Next button's test only. The row loops run to kArcadeRows and kArcadeGameRows
// instead, so a change to the number of rows shown has to be made in both places.
constexpr int32_t kArcadePage = 16;
constexpr int32_t kGamePage = 8;

}  // namespace

// Compares the lobby's version counters with the last ones seen here, so a picture or a set of
// details is taken over once per change and a call with nothing new does no loading.
void FrontEndScreens::TakeOnlinePictures() {
    if (online_ == nullptr) return;
    const online::Lobby& lobby = *online_->lobby;
    render::LayoutTextures& layout = textures_.Layout;
    if (lobby.PictureVersion != seenPicture_) {
        // Marked as seen before the picture is decoded, so a bad picture is logged once and not
        // tried again until the server sends another.
        seenPicture_ = lobby.PictureVersion;
        // The arcade picture shares the side-art preview's slot: whichever
        // came last shows.
        try {
            // If creation throws, the assignment is never reached: the slot keeps its earlier
            // texture and PreviewPresent stays as it was.
            layout.PreviewSideArtTexture = device_.CreateTextureFromFileInMemoryEx(
                lobby.ArcadePicture, 640, 480, gfx::kD3DXDefault, 0, gfx::Format::Unknown,
                gfx::Pool::Managed, gfx::ImageFilter::Point, gfx::ImageFilter::Point,
                render::kColourKey);
            // Bit 4 stands for the side-art slot and is what the screens below test before drawing
            // it. The other preview bits are left alone.
            state_.PreviewPresent |= 4;
        } catch (...) {
            errors_.LogError("ReceiveArcadeGames", core::ErrorNumber::InvalidCall,
                             "the arcade's picture is not a picture this program can show");
        }
    }
    if (lobby.DetailsVersion != seenDetails_) {
        seenDetails_ = lobby.DetailsVersion;
        // Only the challenge screen takes its layout name from the challenge details. Any other
        // screen state reads the game details, so ScreenState must already be right when new
        // details are picked up.
        const std::string& name = state_.ScreenState == Screen::Challenge
                                      ? lobby.ChallengeDetails.layoutName
                                      : lobby.GameDetails.layoutName;
        // Comes before the library check, so new details release the old preview even when the
        // layout they name can't be loaded.
        ReleasePreviewGfx();
        const std::array<uint8_t, 4>& check = *online_->libraryCheck;
        // A check result of 0 means the layout is present. Without that, or without a layouts
        // folder, no package is opened.
        if (check[online::kLayoutCheck] == 0 && online_->layoutsFolder != nullptr)
            LoadPreviewGfxFromPackage(online::LayoutPackage(*online_->layoutsFolder, name));
    }
}

// Draws the backdrop, frame, buttons and headings first and the arcade rows last, so an empty list
// still gives a complete screen. With no online session the static empty lobby takes the place of
// the real one.
void FrontEndScreens::RenderArcadeListScreen() {
    static const online::Lobby kEmpty;
    const online::Lobby& lobby = online_ ? *online_->lobby : kEmpty;
    const auto& list = lobby.ArcadeList;
    NavigationState& nav = state_.Nav;
    AlphaTested();
    FullScreenQuad(kWhite, kBackdrop);
    FullScreenQuad(kWhite, kArcadeListFrame);
    CornerBadge();
    // The flag is true when there is nothing further that way. With 20 arcades, scroll 0 gives
    // Next false because 16 < 20, while scroll 16 gives true because 32 is past the end.
    PagingButton(Item::PreviousPage, nav.FrontEndScroll == 0);
    PagingButton(Item::NextPage, !(nav.FrontEndScroll + kArcadePage < list.Count));
    PagingButton(Item::Back, false);
    Text("Select An Arcade", 350, 10, kFont, kTitleBlue, 2, 2, 0);
    Text("Arcade Name", 70, 170, kFont, kCyan, 1, 1.5f, 590);
    Text("Host Name", 740, 170, kFont, kCyan, 1, 1.5f, 590);
    Text("Rating", 1310, 170, kFont, kCyan, 1, 1.5f, 370);
    Text("Number of Players", 1650, 170, kFont, kCyan, 1, 1.5f, 370);
    if (list.Count < 1) return;
    for (int32_t k = 0; k < kArcadeRows; ++k) {
        // A negative scroll is put back to 0 in the shared navigation state, not just for this
        // frame, so the index below can't go under zero.
        if (nav.FrontEndScroll < 0) nav.FrontEndScroll = 0;
        const int32_t e = nav.FrontEndScroll + k;
        // The last page may be short: with 20 arcades and a scroll of 16, only the rows for k from
        // 0 to 3 are drawn.
        if (e >= list.Count) continue;
        const auto& entry = list.At(e);
        const float y = 312.0f + 95.0f * static_cast<float>(k);
        // Row items are numbered from 1 because item 0 means nothing is under the pointer. Only
        // the name column changes font, while the other columns keep the normal one.
        const auto font = static_cast<uint8_t>(Look(k + 1, kFontPressedRow, kFontHoverRow, kFont));
        Text(entry.name, 30, y, font, kWhite, 1, 1, 590);
        Text(entry.hostName, 650, y, kFont, kWhite, 1, 1, 590);
        Text(std::to_string(entry.rating), 1260, y, kFont, kWhite, 1, 1, 370);
        Text(std::to_string(entry.players), 1650, y, kFont, kWhite, 1, 1, 370);
    }
}

// Lists the games of the chosen arcade under its picture. The picture goes down before the frame,
// and the rows come last because the function returns early when there is no arcade.
void FrontEndScreens::RenderArcadeInfoScreen() {
    static const online::Lobby kEmpty;
    const online::Lobby& lobby = online_ ? *online_->lobby : kEmpty;
    const auto& games = lobby.ArcadeGameList;
    NavigationState& nav = state_.Nav;
    const render::LayoutTextures& layout = textures_.Layout;
    AlphaTested();
    FullScreenQuad(kWhite, kBackdrop);
    const auto [u1, v1] = LibraryPreviewExtent();
    Quad(1370, 2016, 179, 660, 1u, kAlphaPicture, 0, 0, u1, v1);
    // The extent worked out above belongs to the selected library record, not to the arcade's
    // picture, so it isn't passed on here as it is for layout previews on the other screens.
    if ((state_.PreviewPresent & 4) != 0)
        PixelQuad(1370 * ScreenScaleX, 179 * ScreenScaleY, 2016 * ScreenScaleX, 660 * ScreenScaleY,
                  kWhiteColour, layout.PreviewSideArtTexture);
    FullScreenQuad(kWhite, kArcadeInfoFrame);
    CornerBadge();
    const auto& backs = textures_.Components.GameBackgrounds;
    // Look works in int32_t while the background array is indexed by size_t, hence the casts both
    // ways.
    const size_t challenge = static_cast<size_t>(
        Look(Item::ChallengeButton, static_cast<int32_t>(kChallengePressed),
             static_cast<int32_t>(kChallengeHover), static_cast<int32_t>(kChallengeNormal)));
    // PixelQuad takes left, top, right, bottom in window pixels, so layout units are multiplied by
    // the screen scale. Quad takes left, right, top, bottom in unscaled layout units; mixing up
    // the two orders misplaces the picture.
    PixelQuad(250 * ScreenScaleX, 1723 * ScreenScaleY, 500 * ScreenScaleX, 1973 * ScreenScaleY,
              kWhite, backs[challenge]);
    PagingButton(Item::PreviousPage, nav.FrontEndScroll == 0);
    PagingButton(Item::NextPage, !(nav.FrontEndScroll + kGamePage < games.Count));
    PagingButton(Item::Back, false);
    Text(lobby.ArcadeList.At(nav.SelectedArcadeIndex).name, 350, 10, kFont, kCyan, 2, 2, 0);
    Text("Arcade Information", 30, 175, kFont, kCyan, 1, 1.5f, 0);
    Text("Statistics", 930, 175, kFont, kCyan, 1, 1.5f, 340);
    Text("Machine Name", 55, 740, kFont, kCyan, 1, 1.5f, 590);
    Text("Layout Author", 640, 740, kFont, kCyan, 1, 1.5f, 590);
    Text("Settings", 1268, 740, kFont, kCyan, 1, 1.5f, 370);
    Text("Tech", 1730, 740, kFont, kCyan, 1, 1.5f, 370);
    // Tests the arcade list, not the game list. An arcade without games passes, and the range
    // check in the loop then leaves its rows blank.
    if (lobby.ArcadeList.Count < 1) return;
    for (int32_t k = 0; k < kArcadeGameRows; ++k) {
        const int32_t e = nav.FrontEndScroll + k;
        // Unlike the arcade list, a negative scroll is not corrected here; the rows that would
        // fall before the first game are skipped.
        if (e < 0 || e >= games.Count) continue;
        const auto& game = games.At(e);
        // Status 0 colours the whole row blue to show that the game is being played; other values
        // stay white.
        const D3DColor colour = game.status != 0 ? kWhite : kBeingPlayed;
        const float y = 882.0f + 95.0f * static_cast<float>(k);
        const auto font = static_cast<uint8_t>(Look(k + 1, kFontPressedRow, kFontHoverRow, kFont));
        Text(game.machineName, 30, y, font, colour, 1, 1, 580);
        Text(game.layoutAuthor, 650, y, kFont, colour, 1, 1, 580);
        Text(game.settings, 1260, y, kFont, colour, 1, 1, 355);
        Text(core::PlatformName(game.techType), 1650, y, kFont, colour, 1, 1, 355);
    }
}

// Joins two sources: the chosen entry of the game list gives name, status, settings and author,
// while the separately sent details give play counts, versions, ratings and thanks.
void FrontEndScreens::RenderGameInfoScreen() {
    static const online::Lobby kEmpty;
    static const std::array<uint8_t, 4> kNoCheck{};
    const online::Lobby& lobby = online_ ? *online_->lobby : kEmpty;
    const std::array<uint8_t, 4>& check = online_ ? *online_->libraryCheck : kNoCheck;
    const NavigationState& nav = state_.Nav;
    const auto& game = lobby.ArcadeGameList.At(nav.SelectedGameIndex);
    const auto& details = lobby.GameDetails;
    const render::LayoutTextures& layout = textures_.Layout;

    AlphaTested();
    FullScreenQuad(kWhite, kBackdrop);
    const auto [u1, v1] = LibraryPreviewExtent();
    Quad(1370, 2016, 179, 660, 1u, kAlphaPicture, 0, 0, u1, v1);
    // The order matters, since a later picture covers an earlier one in the same rectangle.
    // PreviewPresent 6 draws side art and then back off; with 7, back on ends up on top. Pointers
    // keep the table from copying the texture handles.
    const std::array<std::pair<int32_t, const gfx::TexturePtr*>, 3> previews{{
        {4, &layout.PreviewSideArtTexture},
        {2, &layout.PreviewBackOffTexture},
        {1, &layout.PreviewBackOnTexture},
    }};
    for (const auto& [flag, texture] : previews) {
        if ((state_.PreviewPresent & flag) == 0) continue;
        PixelQuad(1370 * ScreenScaleX, 179 * ScreenScaleY, 2016 * ScreenScaleX, 660 * ScreenScaleY,
                  kWhiteColour, *texture, 0, 0, u1, v1);
    }
    FullScreenQuad(kWhite, kGameInfoFrame);
    CornerBadge();
    Quad(250, 500, 1450, 1700, kWhite,
         Look(Item::Back, kInfoBackPressed, kInfoBackHover, kInfoBackNormal));

    Text(game.machineName, 30, 10, kFont, kWhite, 2, 2, 0);
    Text("Game Information", 90, 190, kFont, kWhite, 1.2f, 1.2f, 0);
    const std::string timesPlayed =
        details.timesPlayed == 0 ? "Not Yet Played" : std::to_string(details.timesPlayed);
    struct Line {
        std::string text;
        float x, y;
    };
    const std::string lastPlayed = online::FormatOleDate(details.lastPlayed);
    const std::array<Line, 12> lines{{
        {"Status: " + GameStatusText(game.status), 40, 310},
        {"Times Played: " + timesPlayed, 30, 405},
        {"Last Played: " + lastPlayed, 30, 500},
        {"Settings: " + game.settings, 30, 595},
        {"Layout: " + LayoutStatusText(check[online::kLayoutCheck]), 30, 690},
        {"Author: " + game.layoutAuthor, 30, 785},
        {"Manufacturer: " + game.manufacturer, 30, 880},
        {"Game Tech: " + std::string(core::PlatformName(game.techType)), 30, 975},
        {"Manufacture Year: " + std::to_string(details.manufactureYear), 30, 1070},
        {"Layout Version: " + std::to_string(details.layoutVersion), 30, 1165},
        {"Program ROMs: " + RomStatusText(check[online::kProgramCheck]), 30, 1260},
        {"Sound ROMs: " + RomStatusText(check[online::kSoundCheck]), 30, 1355},
    }};
    for (const Line& line : lines) Text(line.text, line.x, line.y, kFont, kWhite, 1, 1, 960);
    // The server's text "NULL" marks an absent value, so the line is left out. The challenge
    // scores use the same mark.
    if (details.thanks != "NULL")
        Text("Thanks To: " + details.thanks, 1050, 1260, kFont, kWhite, 1, 1, 720);
    Text("Maintainence Rating", 1050, 690, kFont, kWhite, 1, 1, 720);
    Text("Layout Rating - Vote Now", 1045, 980, kFont, kWhite, 1, 1, 720);

    RatingMarks(details.maintenanceRating, 770, 970);
    RatingMarks(details.layoutRating, 1060, 1260);
    RS(gfx::RS::AlphaBlendEnable, 0);
    RS(gfx::RS::AlphaTestEnable, 1);

    // A disabled start button ignores hover and press, because Look is asked only when
    // StartButtonEnabled is not 0.
    Quad(1547, 1847, 1400, 1700, kWhite,
         nav.StartButtonEnabled == 0 ? kPlayDisabled
                                     : Look(1, kPlayPressed, kPlayHover, kPlayNormal));
    Text(nav.FrontEndMessage, 520, 1520, kFont, kWhite, 1, 2, 1000);
}

// Follows the game information screen, but reads the challenge details and takes its backdrop and
// play button from GameBackgrounds. Its Back button can also be disabled.
void FrontEndScreens::RenderChallengeScreen() {
    static const online::Lobby kEmpty;
    static const std::array<uint8_t, 4> kNoCheck{};
    const online::Lobby& lobby = online_ ? *online_->lobby : kEmpty;
    const std::array<uint8_t, 4>& check = online_ ? *online_->libraryCheck : kNoCheck;
    const NavigationState& nav = state_.Nav;
    const auto& challenge = lobby.ChallengeDetails;
    const render::LayoutTextures& layout = textures_.Layout;
    const auto& backs = textures_.Components.GameBackgrounds;
    const float full = 2047.0f;

    AlphaTested();
    PixelQuad(0, 0, full * ScreenScaleX, full * ScreenScaleY, kWhite, backs[kChallengeBackdrop]);
    const auto [u1, v1] = LibraryPreviewExtent();
    Quad(1103, 1749, 20, 503, 1u, kAlphaPicture, 0, 0, u1, v1);
    const std::array<std::pair<int32_t, const gfx::TexturePtr*>, 3> previews{{
        {4, &layout.PreviewSideArtTexture},
        {2, &layout.PreviewBackOffTexture},
        {1, &layout.PreviewBackOnTexture},
    }};
    for (const auto& [flag, texture] : previews) {
        if ((state_.PreviewPresent & flag) == 0) continue;
        PixelQuad(1103 * ScreenScaleX, 20 * ScreenScaleY, 1749 * ScreenScaleX, 503 * ScreenScaleY,
                  kWhiteColour, *texture, 0, 0, u1, v1);
    }
    FullScreenQuad(kWhite, kChallengeFrame);
    CornerBadge();
    Quad(250, 500, 1450, 1700, kWhite,
         nav.BackButtonEnabled == 0
             ? kBackDisabled
             : Look(Item::Back, kInfoBackPressed, kInfoBackHover, kInfoBackNormal));

    Text(challenge.machineName + " Challenge", 70, 10, kFont, kWhite, 2, 2, 880);
    Text("High Scores", 1120, 560, kFont, kWhite, 2, 2, 780);
    Text("Settings: " + challenge.settings, 115, 175, kFont, kWhite, 1, 1, 780);
    Text("Credit Amount: \u00a3" + PlainPounds(challenge.creditAmount), 115, 250, kFont, kWhite, 1,
         1, 780);
    Text("End Time: " + online::FormatOleDate(challenge.endTime), 115, 325, kFont, kWhite, 1, 1,
         780);
    Text("Layout: " + LayoutStatusText(check[online::kLayoutCheck]), 115, 400, kFont, kWhite, 1, 1,
         780);
    Text("Program ROMs: " + RomStatusText(check[online::kProgramCheck]), 115, 475, kFont, kWhite, 1,
         1, 780);
    Text("Sound ROMs: " + RomStatusText(check[online::kSoundCheck]), 115, 550, kFont, kWhite, 1, 1,
         780);
    for (size_t i = 0; i < challenge.highScores.size(); ++i) {
        const auto& entry = challenge.highScores[i];
        const std::string number = std::to_string(i + 1);
        // A place nobody has taken carries the name "NULL" and reads, for the third place, "3: No
        // Score Yet".
        const std::string row =
            entry.name != "NULL"
                ? number + ": \u00a3" + PlainPounds(entry.score) + " - " + entry.name
                : number + ": No Score Yet";
        Text(row, 1120, 750.0f + 60.0f * static_cast<float>(i), kFont, kWhite, 1, 1, 780);
    }
    struct Line {
        const char* text;
        float y;
        float fit;
    };
    // The text is broken by hand at 60 units a line; the step from 1050 to 1170 leaves one line
    // blank before the price.
    static constexpr std::array<Line, 8> kRules{{
        {"Challenge Mode :-", 750, 780},
        {"Play a game with a set amount of credit", 810, 780},
        {"and win as much cash as possible before", 870, 780},
        {"you run out of credits. ", 930, 400},
        {"After the end date whoever has the highest", 990, 780},
        {"score wins the free plays jackpot.", 1050, 750},
        {"Each try costs \u00a31. You have unlimited tries.", 1170, 780},
        {"", 0, 0},
    }};
    // The empty last entry is skipped by its first character, so it draws nothing at 0, 0.
    for (const Line& line : kRules)
        if (line.text[0] != 0) Text(line.text, 115, line.y, kFont, kWhite, 1, 1, line.fit);
    Text("The Pot currently stands at \u00a3" + PlainPounds(challenge.pot), 115, 1300, kFont,
         kWhite, 1, 1, 780);
    // Set again after the text, so the play button is drawn with blending off whatever state the
    // text left.
    AlphaTested();
    RS(gfx::RS::AlphaBlendEnable, 0);
    const size_t play =
        nav.StartButtonEnabled == 0
            ? kChallengePlayDisabled
            : static_cast<size_t>(Look(1, static_cast<int32_t>(kChallengePlayPressed),
                                       static_cast<int32_t>(kChallengePlayHover),
                                       static_cast<int32_t>(kChallengePlayNormal)));
    PixelQuad(1547 * ScreenScaleX, 1400 * ScreenScaleY, 1847 * ScreenScaleX, 1700 * ScreenScaleY,
              kWhite, backs[play]);
    Text(nav.FrontEndMessage, 520, 1520, kFont, kWhite, 1, 2, 1000);
}

// Draws a rating as up to five marks worth 20 points each. A rating of 50 gives two full marks and
// half of the third; below 0 none is drawn, and from 100 up all five are full.
void FrontEndScreens::RatingMarks(int32_t rating, float top, float bottom) {
    RS(gfx::RS::AlphaBlendEnable, 0);
    RS(gfx::RS::AlphaTestEnable, 1);
    for (int32_t i = 0; i < 5; ++i) {
        const float left = 1045.0f + 200.0f * static_cast<float>(i);
        // A rating exactly on a boundary passes this test: at 40 the third mark gets f = 0 and so
        // a quad of no width.
        if (rating < 20 * i) continue;
        if (rating >= 20 * i + 20) {
            Quad(left, left + 200, top, bottom, kWhite, kRatingMark);
            continue;
        }
        const float f = static_cast<float>(rating - 20 * i);
        // A full mark is 200 units for 20 points, so 10 units a point. The texture is cut at the
        // same fraction, which crops the mark instead of squeezing it: f = 10 gives 100 units and
        // half the picture.
        Quad(left, left + 10 * f, top, bottom, kWhite, kRatingMark, 0, 0, f / 20.0f, 1);
    }
}

// Gives the part of the preview texture that the selected library game fills, as the right and
// bottom texture coordinates. A native size of 1024 by 768 gives about 0.500 and 0.375.
std::pair<float, float> FrontEndScreens::LibraryPreviewExtent() const {
    const layoutfiles::LocalGameRecord* record = viewer_.RecordAt(state_.Nav.SelectedLibraryIndex);
    // No record counts as size 0, which leads to the whole-picture case below.
    const float w = record ? static_cast<float>(record->NativeWidth) : 0.0f;
    const float h = record ? static_cast<float>(record->NativeHeight) : 0.0f;
    // Without a scanned size the whole picture shows.
    if (w <= 0.0f || h <= 0.0f) return {1.0f, 1.0f};
    return {static_cast<float>(w * kUnit), static_cast<float>(h * kUnit)};
}

}  // namespace orvex::frontend
