/*
 * Draws the front end's screens as textured quads and text, and works out how much of a screen
 * must be redrawn. RenderLayoutSelect is the entry: it sets the device state and the scale from
 * 2047 virtual units to pixels, then runs the current screen's procedure, so the quad helpers rely
 * on it. The Step methods move the pulse levels in the shared state, RedrawNeeded compares that
 * state with the one last drawn, and the area methods give the boxes an animation touches. Preview
 * pictures are decoded as separate jobs and become textures when TakePreviewPictures collects
 * them.
 */
#include "frontend/front_end_screens.h"

#include <algorithm>
#include <cmath>

#include "core/common/status_log.h"
#include "core/common/text_encoding.h"
#include "frontend/preview_fit.h"
#include "layoutfiles/game_viewer.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"
#include "render/panel/picture_aside.h"

namespace orvex::frontend {

namespace gfx = platform::gfx;

// Indexes run from 0 to kCreditNameCount inclusive, hence the extra element. Entry 0 is the line
// that comes before the names, and CreditsLine pages through it like a name. Adding a name means
// raising the count as well; a count set too high would leave empty lines at the end.
const std::array<std::string_view, kCreditNameCount + 1> CreditNames = {
    "In no particular order",
    "Everyone Who Builds Layouts",
    "Everyone Who Keeps Machines Running",
    "Everyone Who Tests And Reports",
    "The SDL Library",
    "The OpenGL Standard",
    "The Mesa Project",
    "The Dear ImGui Library",
    "The zlib Library",
    "The FreeImage Library",
    "The mpg123 Library",
    "The libsecret Library",
    "The LAME Encoder",
    "The GNU Compiler Collection",
    "The LLVM Project",
    "The CMake Build System",
    "The Ninja Build System",
    "The GoogleTest Framework",
    "The Google Benchmark Library",
    "The Debian Project",
    "The Linux Kernel",
    "The X.Org Foundation",
    "The freedesktop.org Project",
    "Every Arcade And Pub",
    "And You, For Playing",
};

void PanelRendererText::RenderText(std::string_view text, float x, float y, uint8_t positionMode,
                                   uint8_t font, D3DColor colour, int32_t alphaBlend, float scaleX,
                                   float scaleY, float maxWidth) {
    renderer_.RenderText(text, x, y, positionMode, font, colour, alphaBlend, scaleX, scaleY,
                         maxWidth);
}

float PanelRendererText::TextWidth(std::string_view text, float scaleX, float maxWidth) const {
    return renderer_.TextWidth(text, scaleX, maxWidth);
}

namespace {

constexpr uint8_t kVirtualMode = 15;
constexpr uint8_t kFontNormal = 16;
constexpr uint8_t kFontHover = 17;
constexpr uint8_t kFontPressed = 18;
constexpr D3DColor kWhite = RGB(255, 255, 255);
constexpr D3DColor kInfoBlue = RGB(48, 190, 240);
// Right of the paging buttons, below the last row.
// The library's note of packages it could not read: two lines between the
// paging buttons and the corner badge.
constexpr float kDamagedNoticeX = 1030.0f;
constexpr float kDamagedNoticeY = 1740.0f;
constexpr float kDamagedNoticeLine = 90.0f;
constexpr float kDamagedNoticeScale = 0.8f;
constexpr float kDamagedNoticeWidth = 640.0f;
// Turns virtual units into a fraction of the screen. At a width of 1920, one unit is 1920 / 2047 =
// 0.938 pixels, so x = 2047 falls on the right edge.
constexpr double kUnit = 0.000488519785051295;  // 1/2047

// The filter and blend numbers follow the Direct3D enumerations, since they are passed to the
// device as raw state values.
constexpr uint32_t kFilterNone = 0;
constexpr uint32_t kFilterAnisotropic = 3;
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendDestAlpha = 7;

// The credits: a heading and three names, one under another.
constexpr float kCreditsLeft = 200.0f;
constexpr float kCreditsLineStep = 300.0f;
constexpr float kCreditsScale = 4.0f;
constexpr int32_t kCreditsLines = 4;
// A line wider than this is narrowed to it.
constexpr float kCreditsWidth = 1648.0f;

// Front-end pictures.
constexpr int32_t kBackdrop = 0;
constexpr int32_t kMenuForeground = 1;
constexpr int32_t kMenuNormal = 2;
constexpr int32_t kMenuPressed = 3;
constexpr int32_t kMenuHover = 4;
constexpr int32_t kLogo = 5;
constexpr int32_t kTitleNormal = 6;
constexpr int32_t kTitleHover = 7;
constexpr int32_t kTitlePressed = 8;
constexpr int32_t kTitleCentre = 9;
constexpr int32_t kBadge = 10;
constexpr int32_t kTitleGlow = 11;
constexpr int32_t kLibraryOverlayB = 29;
constexpr int32_t kLibraryOverlayA = 32;
constexpr int32_t kLibraryBlended = 33;
constexpr int32_t kProfileBar = 34;
constexpr int32_t kInfoOverlay = 35;
// The element-1 picture, addressed beside the numbered front-end pictures.
constexpr int32_t kAlphaPicture = -1;

// Positions count from 1: in a two-letter text, 1 and 2 give the letters while 0 and 3 give a null
// character. LineLength can therefore probe past the end of the text.
char CharAt(const std::string& text, size_t position) {
    return position >= 1 && position <= text.size() ? text[position - 1] : '\0';
}

size_t LineLength(const std::string& text, size_t start) {
    // Starts at 60 characters and shrinks until the line's last character is a space, so a break
    // falls after a word and the space stays with its line. If the 58th character is the last
    // space within reach, the length is 58. At 5 the search stops whatever is there, so a run
    // without spaces yields 5.
    size_t length = 60;
    while (CharAt(text, start + length) != ' ' && length > 5) --length;
    return length;
}

std::string Part(const std::string& text, size_t from, size_t length) {
    // substr throws when the start lies beyond the end, which happens for short notes whose third
    // line starts past the text; those get an empty string.
    return from < text.size() ? text.substr(from, length) : std::string();
}

// The element numbers each screen needs. LoadScreenComponents unloads the rest, so a picture a
// screen draws must have its element in that screen's set.
constexpr std::array<int32_t, 7> kTitleSet{653, 659, 660, 661, 662, 664, 541};
constexpr std::array<int32_t, 7> kMenuSet{653, 654, 655, 656, 657, 663, 541};
constexpr std::array<int32_t, 3> kIntroSet{653, 658, 541};
constexpr std::array<int32_t, 3> kLoadingSet{541, 700, 1};

// Expands inclusive ranges into a flat array at compile time. N must equal the sum of the range
// lengths: the library has 1 + 1 + 21 + 19 = 42. Too small an N does not compile, as the write
// would leave the array; too large an N leaves zeros at the end, which would be loaded as element
// 0.
template <size_t N, class F>
constexpr std::array<int32_t, N> Build(F&& fill) {
    std::array<int32_t, N> a{};
    size_t i = 0;
    fill([&](int32_t first, int32_t last) {
        for (int32_t e = first; e <= last; ++e) a[i++] = e;
    });
    return a;
}

constexpr auto kLibrarySet = Build<42>([](auto add) {
    add(653, 653);
    add(663, 663);
    add(666, 686);
    add(525, 543);
});
// With the profile-row bar (picture 34, element 687): without it the rows are
// untextured white quads under white text, and the profile names cannot be
// read.
constexpr auto kInfoSet = Build<45>([](auto add) {
    add(1, 1);
    add(666, 686);
    add(653, 653);
    add(663, 663);
    add(687, 688);
    add(525, 543);
});
constexpr auto kCreditsSet = Build<18>([](auto add) {
    add(653, 653);
    add(525, 541);
});
constexpr auto kArcadeSet = Build<22>([](auto add) {
    add(653, 653);
    add(663, 663);
    add(541, 543);
    add(666, 681);
    add(689, 689);
});
constexpr auto kArcadeInfoSet = Build<26>([](auto add) {
    add(653, 653);
    add(663, 663);
    add(541, 543);
    add(666, 681);
    add(448, 451);
    add(690, 690);
});
constexpr auto kGameInfoSet = Build<31>([](auto add) {
    add(653, 653);
    add(663, 663);
    add(541, 543);
    add(1, 1);
    add(666, 681);
    add(691, 699);
});
constexpr auto kChallengeSet = Build<27>([](auto add) {
    add(701, 701);
    add(663, 663);
    add(541, 543);
    add(1, 1);
    add(666, 681);
    add(452, 456);
});

}  // namespace

// The spans point at constants with static lifetime, so callers may keep them. A screen without a
// case, such as the mini-games, gets an empty span and loads nothing.
std::span<const int32_t> ScreenComponentSet(int32_t screen) {
    switch (screen) {
        case Screen::Title: return kTitleSet;
        case Screen::MainMenu: return kMenuSet;
        case Screen::Library: return kLibrarySet;
        case Screen::LayoutInfo: return kInfoSet;
        case Screen::Intro: return kIntroSet;
        case Screen::Credits: return kCreditsSet;
        case Screen::ArcadeList: return kArcadeSet;
        case Screen::ArcadeInfo: return kArcadeInfoSet;
        case Screen::GameInfo: return kGameInfoSet;
        case Screen::Challenge: return kChallengeSet;
        case Screen::LayoutRunning: return kLoadingSet;
        default: return {};
    }
}

std::array<std::string, 3> WrapNotes(std::string& stored) {
    // Changes the caller's text: the trailing space gives the last word a break to end on. It is
    // added only when absent, so repeated drawing of the same notes does not lengthen them.
    if (stored.empty() || stored.back() != ' ') stored.push_back(' ');
    // Line lengths count characters, as the texts were written, not UTF-8 bytes.
    const std::string t = core::Utf8ToCp1252(stored);
    // Each line starts where the one before ended. With 100 characters and a first break at 58,
    // the second line takes the remaining 42, and the third would start at 118, past the end, so
    // it is empty. Text beyond the third line is dropped.
    const size_t a = LineLength(t, 0);
    size_t b = LineLength(t, a);
    if (t.size() < 120) b = 60;
    size_t c = LineLength(t, a + b);
    if (t.size() < 180) c = 60;
    return {core::Cp1252ToUtf8(Part(t, 0, a)), core::Cp1252ToUtf8(Part(t, a, b)),
            core::Cp1252ToUtf8(Part(t, a + b, c))};
}

std::string GameStatusText(int32_t code) {
    switch (code) {
        case 0: return "Being Played";
        case 1: return "Available To Play";
        default: return {};
    }
}

std::string RomStatusText(int32_t code) {
    switch (code) {
        case 0: return "Found In Library";
        case 1: return "Not Found!";
        case 2: return "No ROMs Assigned!";
        default: return {};
    }
}

std::array<std::string, 2> DamagedPackagesNotice(size_t count) {
    return {std::to_string(count) + (count == 1 ? " layout package" : " layout packages") +
                " could not be read:",
            "see Debug > Error Log."};
}

std::string LayoutStatusText(int32_t code) {
    switch (code) {
        case 0: return "Found In Library";
        case 1: return "Not Found!";
        default: return {};
    }
}

void FrontEndScreens::LoadScreenComponents() {
    // Unloading comes first, since the sweep would otherwise remove what was just loaded. It
    // starts at 2, so element 1 stays in place from one screen to the next.
    for (int32_t element = 2; element <= 780; ++element)
        if (hooks_.UnloadComponentElement) hooks_.UnloadComponentElement(element);
    for (int32_t element : ScreenComponentSet(state_.ScreenState))
        if (hooks_.LoadComponentElement) hooks_.LoadComponentElement(element);
}

void FrontEndScreens::RS(uint32_t state, uint32_t value) {
    Guard([&] { device_.SetRenderState(state, value); });
}

// Sets both switches, as Blended does, so the result does not depend on what the previous quad
// left behind.
void FrontEndScreens::AlphaTested() {
    RS(gfx::RS::AlphaBlendEnable, 0);
    RS(gfx::RS::AlphaTestEnable, 1);
}

void FrontEndScreens::Blended() {
    RS(gfx::RS::AlphaBlendEnable, 1);
    RS(gfx::RS::AlphaTestEnable, 0);
}

// Takes pixels, in the order left, top, right, bottom. The corners go in as top left, top right,
// bottom left, bottom right, which a two-triangle strip needs to cover the rectangle. The shared
// quad_ buffer is overwritten by each call.
void FrontEndScreens::PixelQuad(float left, float top, float right, float bottom, D3DColor colour,
                                const gfx::TexturePtr& texture, float u0, float v0, float u1,
                                float v1) {
    Guard([&] {
        quad_[0] = render::CreateTLVertex(left, top, 0, 1, colour, 0, u0, v0);
        quad_[1] = render::CreateTLVertex(right, top, 0, 1, colour, 0, u1, v0);
        quad_[2] = render::CreateTLVertex(left, bottom, 0, 1, colour, 0, u0, v1);
        quad_[3] = render::CreateTLVertex(right, bottom, 0, 1, colour, 0, u1, v1);
        device_.SetTexture(0, texture);
        device_.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad_.data(),
                                sizeof(gfx::TLVertex));
    });
}

// Takes virtual units, and both x values before both y values, unlike PixelQuad. A picture number
// outside the table draws an untextured quad in the given colour; kNone is static so that the
// reference bound to it stays valid.
void FrontEndScreens::Quad(float x1, float x2, float y1, float y2, D3DColor colour, int32_t picture,
                           float u0, float v0, float u1, float v1) {
    static const gfx::TexturePtr kNone;
    const auto& pictures = textures_.Components.FrontEndPictures;
    const gfx::TexturePtr& texture =
        picture == kAlphaPicture ? textures_.Components.AlphaPicture
        : picture >= 0 && picture < static_cast<int32_t>(pictures.size())
            ? pictures[static_cast<size_t>(picture)]
            : kNone;
    PixelQuad(x1 * ScreenScaleX, y1 * ScreenScaleY, x2 * ScreenScaleX, y2 * ScreenScaleY, colour,
              texture, u0, v0, u1, v1);
}

void FrontEndScreens::FullScreenQuad(D3DColor colour, int32_t picture) {
    // The picture number is used as an index without a range check, so it must be one of the
    // numbered pictures; kAlphaPicture, being negative, works with Quad only.
    const auto& pictures = textures_.Components.FrontEndPictures;
    PixelQuad(0, 0, ResolutionX, ResolutionY, colour, pictures[static_cast<size_t>(picture)]);
}

void FrontEndScreens::Text(std::string_view text, float x, float y, uint8_t font, D3DColor colour,
                           float scaleX, float scaleY, float maxWidth, int32_t blend) {
    Guard([&] {
        text_.RenderText(text, x, y, kVirtualMode, font, colour, blend, scaleX, scaleY, maxWidth);
    });
}

// Pressed wins over hover when an item is both. The three values are passed through as they are,
// so the same choice serves picture numbers and font numbers.
int32_t FrontEndScreens::Look(int32_t item, int32_t pressed, int32_t hover, int32_t normal) const {
    if (state_.Nav.FrontEndPressedItem == item) return pressed;
    if (state_.Nav.FrontEndHoverItem == item) return hover;
    return normal;
}

// Moves one level per call between 200 and 255 and turns round on overshoot. From 255 while
// rising, the step to 256 is pulled back to 255 and the direction flips, so each end is held for
// two calls.
void FrontEndScreens::StepCornerBadge() {
    int32_t& level = state_.CornerBadgeLevel;
    if (state_.CornerBadgeRising != 0) {
        if (++level > 255) {
            level = 255;
            state_.CornerBadgeRising = 0;
        }
    } else if (--level < 200) {
        level = 200;
        state_.CornerBadgeRising = 1;
    }
}

// Compares against the state last drawn, not the last frame's, so that small steps skipped by one
// frame add up until they are worth drawing. The caller must update its copy only when it draws.
Redraw RedrawNeeded(const FrontEndState* drawn, const FrontEndState& now) {
    if (drawn == nullptr) return Redraw::Full;
    // The mini-games move every frame (the wheel, the waiting card) and
    // their state lives outside the front end's.
    if (now.ScreenState == Screen::Bingo || now.ScreenState == Screen::Raffle ||
        now.ScreenState == Screen::Spin)
        return Redraw::Full;
    // The animation levels are made equal in a copy, so that whatever still differs is a real
    // change and asks for a full redraw. An animation field left out of this list would force a
    // full redraw whenever it moved.
    FrontEndState still = now;
    still.TitlePulse = drawn->TitlePulse;
    still.TitlePulseRising = drawn->TitlePulseRising;
    still.CornerBadgeLevel = drawn->CornerBadgeLevel;
    still.CornerBadgeRising = drawn->CornerBadgeRising;
    // The intro's logo and the credits' names fade a level at a tick; every
    // level is drawn, within the area they cover.
    const bool fading = now.ScreenState == Screen::Intro || now.ScreenState == Screen::Credits;
    // The fade is levelled out only on the two screens that show it; elsewhere a change of fade
    // counts as an ordinary difference.
    if (fading) {
        still.Intro.IntroFadeLevel = drawn->Intro.IntroFadeLevel;
        still.Intro.IntroFadeRising = drawn->Intro.IntroFadeRising;
    }
    if (!(still == *drawn)) return Redraw::Full;
    if (fading && now.Intro.IntroFadeLevel != drawn->Intro.IntroFadeLevel) return Redraw::Animation;
    // A level counts as visible once it is a whole step from the drawn one, or when it reaches
    // either end. Without the second test, the last short step to 255 or to the low end might
    // never be shown.
    auto seen = [](int32_t level, int32_t was, int32_t step, int32_t low) {
        return std::abs(level - was) >= step || (level != was && (level == low || level == 255));
    };
    if (seen(now.CornerBadgeLevel, drawn->CornerBadgeLevel, kBadgeDrawStep, 200) ||
        seen(now.TitlePulse, drawn->TitlePulse, kPulseDrawStep, 190))
        return Redraw::Animation;
    return Redraw::None;
}

// The badge's stepping and its redraw area both depend on this list. A screen that draws the badge
// but is missing here would show it frozen.
bool DrawsCornerBadge(int32_t screen) {
    switch (screen) {
        case Screen::MainMenu:
        case Screen::Library:
        case Screen::LayoutInfo:
        case Screen::ArcadeList:
        case Screen::ArcadeInfo:
        case Screen::GameInfo:
        case Screen::Bingo:
        case Screen::Raffle:
        case Screen::Spin:
        case Screen::Challenge: return true;
        default: return false;
    }
}

// The badge steps once per frame of a screen that draws it, drawn or not:
// a frame the window leaves as it was still moves the level on.
void FrontEndScreens::StepAnimations() {
    if (state_.ScreenState == Screen::Title) StepTitlePulse();
    if (DrawsCornerBadge(state_.ScreenState)) StepCornerBadge();
}

std::optional<platform::gfx::PixelRect> FrontEndScreens::AnimatedArea() const {
    // The scale is worked out afresh because this can be asked for before a render has set
    // ScreenScaleX and ScreenScaleY.
    const auto scaleX = static_cast<float>(ResolutionX * kUnit);
    const auto scaleY = static_cast<float>(ResolutionY * kUnit);
    // Whole pixels around the quad, so that its filtered edge is redrawn too.
    auto area = [&](float x1, float x2, float y1, float y2) {
        return platform::gfx::PixelRect{
            std::max(0, static_cast<int32_t>(std::floor(x1 * scaleX)) - 1),
            std::max(0, static_cast<int32_t>(std::floor(y1 * scaleY)) - 1),
            static_cast<int32_t>(std::ceil(x2 * scaleX)) + 1,
            static_cast<int32_t>(std::ceil(y2 * scaleY)) + 1};
    };
    // The same box as the glow and button quads in RenderTitleScreen, and the two must change
    // together. At 1920 pixels wide, 656 falls at 615.3 and gives a left edge of 614, while 1392
    // falls at 1305.6 and gives a right edge of 1307.
    if (state_.ScreenState == Screen::Title) return area(656, 1392, 1536, 1664);
    // The box around all of a screen's animated boxes.
    const auto around = [](const std::vector<platform::gfx::PixelRect>& boxes)
        -> std::optional<platform::gfx::PixelRect> {
        if (boxes.empty()) return std::nullopt;
        platform::gfx::PixelRect all = boxes.front();
        for (const platform::gfx::PixelRect& a : boxes)
            all = {std::min(all.Left, a.Left), std::min(all.Top, a.Top),
                   std::max(all.Right, a.Right), std::max(all.Bottom, a.Bottom)};
        return all;
    };
    if (state_.ScreenState == Screen::Intro) return around(LogoAreas());
    if (state_.ScreenState == Screen::Credits) return around(CreditsAreas());
    // Matches the 350-unit corner that CornerBadge fills.
    if (DrawsCornerBadge(state_.ScreenState)) return area(2047 - 350, 2047, 2047 - 350, 2047);
    return std::nullopt;
}

void FrontEndScreens::CornerBadge() {
    AlphaTested();
    // The level serves as a grey vertex colour, so the badge picture dims and brightens with it.
    // Alpha testing is left on afterwards, and a caller that wants blending must switch it back.
    const auto l = static_cast<uint32_t>(state_.CornerBadgeLevel);
    PixelQuad(ResolutionX - 350.0f * ScreenScaleX, ResolutionY - 350.0f * ScreenScaleY, ResolutionX,
              ResolutionY, RGB(l, l, l), textures_.Components.FrontEndPictures[kBadge]);
}

void FrontEndScreens::PagingButton(int32_t item, bool disabled) {
    switch (item) {
        case Item::Back: Quad(0, 250, 1723, 1973, kWhite, Look(item, 18, 17, 16)); break;
        case Item::PreviousPage:
            // A disabled button has a picture of its own and skips Look, so hovering or pressing
            // does not change how it appears.
            Quad(500, 750, 1723, 1973, kWhite, disabled ? 25 : Look(item, 15, 14, 13));
            break;
        case Item::NextPage:
            Quad(750, 1000, 1723, 1973, kWhite, disabled ? 28 : Look(item, 24, 23, 22));
            break;
        default: break;
    }
}

// Swings between 190 and 255 in steps of 5, 13 steps each way. The level is clamped before the
// direction flips, so a start value that is not a multiple of 5 still stays within the range.
void FrontEndScreens::StepTitlePulse() {
    int32_t& pulse = state_.TitlePulse;
    if (state_.TitlePulseRising != 0) {
        pulse += 5;
        if (pulse > 255) {
            pulse = 255;
            state_.TitlePulseRising = 0;
        }
    } else {
        pulse -= 5;
        if (pulse < 190) {
            pulse = 190;
            state_.TitlePulseRising = 1;
        }
    }
}

void FrontEndScreens::RenderLayoutSelect() {
    RS(gfx::RS::MultisampleAntialias, 0);
    RS(gfx::RS::EdgeAntialias, 0);
    Guard([&] {
        device_.SetTextureStageState(0, gfx::TSS::MagFilter, kFilterNone);
        device_.SetTextureStageState(0, gfx::TSS::MinFilter, kFilterNone);
    });
    RS(gfx::RS::SrcBlend, kBlendSrcAlpha);
    RS(gfx::RS::DestBlend, kBlendDestAlpha);

    // Must be set before a screen's procedure runs: Quad and the badge multiply by these, and a
    // changed resolution takes effect here.
    ScreenScaleX = static_cast<float>(ResolutionX * kUnit);
    ScreenScaleY = static_cast<float>(ResolutionY * kUnit);

    const int32_t screen = state_.ScreenState;
    // Reports a screen once when it changes, not on each frame. The stored number is a single
    // byte, so this holds for screen numbers from 0 to 255.
    if (static_cast<int32_t>(state_.LastReportedScreenState) != screen) {
        Guard([&] {
            if (hooks_.SendScreenState) hooks_.SendScreenState(screen);
        });
        state_.LastReportedScreenState = static_cast<uint8_t>(screen & 0xFF);
    }

    // The screens drawn without alpha blending, each by its procedure.
    struct OpaqueScreen {
        int32_t screen;
        void (FrontEndScreens::*render)();
    };
    // A screen listed here is drawn and the function returns, so a case for it in the switch below
    // would not be reached.
    static constexpr OpaqueScreen kOpaqueScreens[] = {
        {Screen::Title, &FrontEndScreens::RenderTitleScreen},
        {Screen::LayoutInfo, &FrontEndScreens::RenderLayoutInfoScreen},
        {Screen::Credits, &FrontEndScreens::RenderCreditsScreen},
        {Screen::ArcadeList, &FrontEndScreens::RenderArcadeListScreen},
        {Screen::ArcadeInfo, &FrontEndScreens::RenderArcadeInfoScreen},
        {Screen::GameInfo, &FrontEndScreens::RenderGameInfoScreen},
        {Screen::Challenge, &FrontEndScreens::RenderChallengeScreen},
    };
    for (const OpaqueScreen& opaque : kOpaqueScreens) {
        if (opaque.screen != screen) continue;
        RS(gfx::RS::AlphaBlendEnable, 0);
        (this->*opaque.render)();
        return;
    }
    switch (screen) {
        case Screen::MainMenu:
            RS(gfx::RS::MultisampleAntialias, 0);
            RenderMainMenuScreen();
            break;
        case Screen::Library:
            RS(gfx::RS::MultisampleAntialias, 0);
            RenderLocalLibraryScreen();
            break;
        case Screen::Intro:
            // Drawing the intro switches on the timer that its fade depends on; the credits do the
            // same.
            state_.Intro.IntroTimerEnabled = true;
            RenderIntroScreen();
            break;
        case Screen::Bingo:
        case Screen::Raffle:
        case Screen::Spin:
            if (screen == Screen::Bingo) RenderBingoScreen();
            if (screen == Screen::Raffle) RenderRaffleScreen();
            if (screen == Screen::Spin) RenderSpinScreen();
            // Runs after each mini-game frame, so the board is asked to pause for as long as one
            // of these screens is being drawn.
            Guard([&] {
                if (hooks_.PauseCurrentBoard) hooks_.PauseCurrentBoard();
            });
            break;
        case Screen::ChallengeRunning:
        case Screen::LayoutRunning:
            RS(gfx::RS::MultisampleAntialias, 1);
            RenderLoadingPicture();
            break;
        default: break;
    }
}

void FrontEndScreens::RenderTitleScreen() {
    RS(gfx::RS::AlphaTestEnable, 1);
    FullScreenQuad(kWhiteColour, kBackdrop);
    AlphaTested();
    Quad(512, 1536, 200, 1224, kWhiteColour, kTitleCentre);
    // Clamped before the cast, since a negative level would turn into a huge unsigned value.
    const auto p = static_cast<uint32_t>(std::clamp(state_.TitlePulse, 0, 255));
    const int32_t hover = state_.Nav.FrontEndHoverItem;
    const int32_t pressed = state_.Nav.FrontEndPressedItem;
    // The glow follows the pulse only while nothing is hovered; under the pointer it stays at full
    // white.
    Quad(656, 1392, 1536, 1664, hover != 0 ? OpaqueRGB(255, 255, 255) : OpaqueRGB(p, p, p),
         kTitleGlow);
    Blended();
    // The pressed look needs hover as well, so a press whose pointer has left the button shows the
    // normal picture.
    const int32_t look = hover != 0 && pressed != 0 ? kTitlePressed
                         : hover != 0               ? kTitleHover
                                                    : kTitleNormal;
    Quad(656, 1392, 1536, 1664, kWhiteColour, look);
}

void FrontEndScreens::RenderMainMenuScreen() {
    RS(gfx::RS::EdgeAntialias, 0);
    // Replaces the unfiltered sampling that RenderLayoutSelect set a moment before; screens that
    // do not ask for this keep the unfiltered one.
    Guard([&] {
        device_.SetTextureStageState(0, gfx::TSS::MagFilter, kFilterAnisotropic);
        device_.SetTextureStageState(0, gfx::TSS::MinFilter, kFilterAnisotropic);
    });
    RS(gfx::RS::SrcBlend, kBlendSrcAlpha);
    RS(gfx::RS::DestBlend, kBlendDestAlpha);
    AlphaTested();
    FullScreenQuad(kWhite, kBackdrop);
    AlphaTested();
    FullScreenQuad(kWhite, kMenuForeground);
    CornerBadge();
    Blended();
    for (int32_t i = 1; i <= 6; ++i) {
        // Buttons are 210 units high with a gap of 12: the first spans 401 to 611 and the sixth
        // 1511 to 1721.
        const float top = 401.0f + 222.0f * static_cast<float>(i - 1);
        // The second entry is greyed while offline; its hover and pressed pictures still apply.
        const D3DColor colour = i == 2 && state_.OfflineMode != 0 ? RGB(128, 128, 128) : kWhite;
        // The texture coordinates equal the button's own place on the screen, because the button
        // pictures are laid out as whole screens. The first button samples from 401 / 2047 = 0.196
        // to 611 / 2047 = 0.298 down the picture.
        Quad(106, 1951, top, top + 210, colour, Look(i, kMenuPressed, kMenuHover, kMenuNormal),
             static_cast<float>(106 * kUnit), static_cast<float>(top * kUnit),
             static_cast<float>(1951 * kUnit), static_cast<float>((top + 210) * kUnit));
    }
}

void FrontEndScreens::RenderLocalLibraryScreen() {
    RS(gfx::RS::EdgeAntialias, 0);
    Guard([&] {
        device_.SetTextureStageState(0, gfx::TSS::MagFilter, kFilterAnisotropic);
        device_.SetTextureStageState(0, gfx::TSS::MinFilter, kFilterAnisotropic);
    });
    RS(gfx::RS::SrcBlend, kBlendSrcAlpha);
    RS(gfx::RS::DestBlend, kBlendDestAlpha);
    AlphaTested();
    FullScreenQuad(kWhite, kBackdrop);
    FullScreenQuad(kWhite, kLibraryOverlayA);
    FullScreenQuad(kWhite, kLibraryOverlayB);
    Blended();
    FullScreenQuad(kWhite, kLibraryBlended);
    CornerBadge();

    const layoutfiles::LocalGameList& list = viewer_.List();
    const int32_t top = state_.Nav.FrontEndScroll;
    AlphaTested();
    PagingButton(Item::PreviousPage, top == 0);
    // Next is disabled unless an entry lies beyond the last visible row; an empty list at scroll 0
    // disables both paging buttons.
    PagingButton(Item::NextPage, !(top + kLibraryRows < list.Count()));
    PagingButton(Item::Back, false);
    // A package that could not be read is left out of the list; the user is
    // told how many and where the reasons are.
    if (const size_t damaged = viewer_.DamagedPackages().size(); damaged > 0) {
        float y = kDamagedNoticeY;
        for (const std::string& line : DamagedPackagesNotice(damaged)) {
            Text(line, kDamagedNoticeX, y, kFontNormal, kInfoBlue, kDamagedNoticeScale,
                 kDamagedNoticeScale, kDamagedNoticeWidth);
            y += kDamagedNoticeLine;
        }
    }
    // Comes after the buttons and the notice, so an empty library still offers the way back and
    // says which packages failed to load.
    if (list.Count() < 1) return;

    for (int32_t i = 0; i < kLibraryRows; ++i) {
        const int32_t p = top + i;
        if (p < 0 || p >= list.Count()) continue;
        const layoutfiles::LocalGameEntry& e = list.Entries[static_cast<size_t>(p)];
        const float y = 101.0f * static_cast<float>(i) + 125.0f;
        // Item numbers follow the row on the page, starting at 1, and not the position in the
        // list: after paging, the first visible row is still item 1.
        const auto font = static_cast<uint8_t>(Look(i + 1, kFontPressed, kFontHover, kFontNormal));
        Text(e.LayoutName, 10, y, font, kWhite, 1, 1, 480);
        Text(e.Author, 512, y, font, kWhite, 1, 1, 312);
        Text(e.Manufacturer, 835, y, font, kWhite, 1, 1, 312);
        Text(e.PlatformName, 1159, y, font, kWhite, 1, 1, 312);
        Text(e.Year, 1483, y, font, kWhite, 1, 1, 138);
    }
}

void FrontEndScreens::RenderLayoutInfoScreen() {
    const int32_t selected = state_.Nav.SelectedLibraryIndex;
    layoutfiles::LocalGameList& list = viewer_.List();
    // May be null, in which case the preview is fitted with a default size and the ROM status
    // lines are left blank.
    const layoutfiles::LocalGameRecord* record = viewer_.RecordAt(selected);
    PreviewSize size;
    if (record)
        size = {record->NativeWidth, record->NativeHeight, record->MachineWidth,
                record->MachineHeight};
    const PreviewPlace place = FitPreview(size, 1107, 17, 1751, 497);

    RS(gfx::RS::AlphaTestEnable, 1);
    FullScreenQuad(kWhite, kBackdrop);
    CornerBadge();
    Quad(1107, 1751, 17, 497, 1u, kAlphaPicture, 0, 0, place.U1, place.V1);
    const render::LayoutTextures& layout = textures_.Layout;
    // Drawn in this order on the same place, so the picture with flag 1 ends up on top. The flags
    // are the job tags from LoadPreviewGfxFromPackage, and a picture whose flag is not set yet is
    // passed over.
    const std::array<std::pair<int32_t, const gfx::TexturePtr*>, 3> previews{{
        {4, &layout.PreviewSideArtTexture},
        {2, &layout.PreviewBackOffTexture},
        {1, &layout.PreviewBackOnTexture},
    }};
    for (const auto& [flag, texture] : previews) {
        if ((state_.PreviewPresent & flag) == 0) continue;
        PixelQuad(place.Left * ScreenScaleX, place.Top * ScreenScaleY, place.Right * ScreenScaleX,
                  place.Bottom * ScreenScaleY, kWhiteColour, *texture, 0, 0, place.U1, place.V1);
    }
    AlphaTested();
    // Laid over the previews once they are drawn, and under the text that follows.
    FullScreenQuad(kWhite, kInfoOverlay);

    if (selected >= 0 && selected < list.Count()) {
        layoutfiles::LocalGameEntry& e = list.Entries[static_cast<size_t>(selected)];
        const std::string programStatus = record ? record->ProgramRomStatus : std::string();
        const std::string soundStatus = record ? record->SoundRomStatus : std::string();
        Text(e.LayoutName, 10, 10, kFontNormal, kWhite, 2, 2, 900);
        const std::array<std::pair<std::string, float>, 8> lines{{
            {"Author: " + e.Author, 745},
            {"Manufacturer: " + e.Manufacturer, 825},
            {"Technology: " + e.PlatformName, 905},
            {"Year: " + e.Year, 985},
            {"Version: " + e.Version, 1065},
            {"Program ROMs: " + programStatus, 1145},
            {"Sound ROMs: " + soundStatus, 1225},
            {"Thanks To: " + e.ThankNames, 1305},
        }};
        for (const auto& [line, y] : lines) Text(line, 925, y, kFontNormal, kInfoBlue, 1, 1, 1000);
        // WrapNotes may add a space to the stored notes, which is why the list and the entry are
        // not const here.
        const auto machineNotes = WrapNotes(e.MachineNotes);
        const auto notes = WrapNotes(e.Notes);
        for (size_t n = 0; n < 3; ++n) {
            const float y = 1445.0f + 60.0f * static_cast<float>(n);
            Text(machineNotes[n], 1025, y, kFontNormal, kInfoBlue, 1, 1, 800);
            Text(notes[n], 90, y, kFontNormal, kInfoBlue, 1, 1, 800);
        }
    }

    for (int32_t i = 0; i < kProfileRows; ++i) {
        AlphaTested();
        const float y = 75.0f * static_cast<float>(i);
        Quad(65, 875, y + 190, y + 255, kWhite, kProfileBar);
        // Rows show the profiles from the scroll position on, numbered from 1: with scroll 4 the
        // top row reads "5: " and the fifth name. A position outside the stored profiles keeps its
        // number and has an empty name.
        const int32_t profile = state_.Nav.FrontEndScroll + i;
        std::string name;
        if (selected >= 0 && selected < list.Count() && profile >= 0 &&
            profile < layoutfiles::kLocalProfiles)
            name = list.Entries[static_cast<size_t>(selected)]
                       .ProfileNames[static_cast<size_t>(profile)];
        const auto font = static_cast<uint8_t>(Look(i + 1, kFontHover, kFontPressed, kFontNormal));
        Text(std::to_string(profile + 1) + ": " + name, 105, y + 182, font, kWhite, 1, 1, 740);
    }
    AlphaTested();
    PagingButton(Item::Back, false);
}

bool FrontEndScreens::AnimationDrawsAlone() const {
    // Alpha-tested and unblended, the logo replaces the pixels of its
    // opaque texels whatever its level, and leaves the rest alone.
    return state_.ScreenState == Screen::Intro;
}

// Only the intro looks at animationOnly_, and leaves out its backdrop; another screen would be
// drawn in full. AnimationDrawsAlone says whether the current screen can be drawn this way.
void FrontEndScreens::RenderAnimationOnly() {
    animationOnly_ = true;
    RenderLayoutSelect();
    animationOnly_ = false;
}

void FrontEndScreens::RenderIntroScreen() {
    AlphaTested();
    if (!animationOnly_) FullScreenQuad(kWhite, kBackdrop);
    // The level is a float, so it is held to 0 to 255 and then cut to a whole number; 127.9 draws
    // as 127.
    const auto f = static_cast<uint32_t>(std::clamp(state_.Intro.IntroFadeLevel, 0.0f, 255.0f));
    FullScreenQuad(RGB(f, f, f), kLogo);
}

void FrontEndScreens::RenderLoadingPicture() {
    RS(gfx::RS::EdgeAntialias, 1);
    Guard([&] {
        device_.SetTextureStageState(0, gfx::TSS::MagFilter, kFilterAnisotropic);
        device_.SetTextureStageState(0, gfx::TSS::MinFilter, kFilterAnisotropic);
    });
    RS(gfx::RS::SrcBlend, kBlendSrcAlpha);
    RS(gfx::RS::DestBlend, kBlendDestAlpha);
    Blended();
    // The intro timer is left alone: here it would only step a fade this
    // picture does not read, and redraw the screens after the game for it.
    // A layout without intro art leaves the slot empty: the quad is drawn untextured.
    PixelQuad(0, 0, ResolutionX, ResolutionY, kWhite, textures_.Layout.IntroArtTexture);
}

void FrontEndScreens::RenderCreditsScreen() {
    RS(gfx::RS::AlphaTestEnable, 1);
    FullScreenQuad(kWhite, kBackdrop);
    state_.Intro.IntroTimerEnabled = true;
    Blended();
    // One colour is used for all four lines, so the heading fades along with the names.
    const auto f = static_cast<uint32_t>(std::clamp(state_.Intro.IntroFadeLevel, 0.0f, 255.0f));
    const D3DColor colour = RGB(f, f, f);
    for (int32_t line = 0; line < kCreditsLines; ++line)
        Text(CreditsLine(line), kCreditsLeft, kCreditsLineStep * static_cast<float>(line),
             kFontNormal, colour, kCreditsScale, kCreditsScale, kCreditsWidth);
}

// The heading, then the page's names.
std::string_view FrontEndScreens::CreditsLine(int32_t line) const {
    if (line == 0) return "With Special Thanks To";
    const int32_t entry = state_.Intro.CreditsPage + line - 1;
    return entry >= 0 && entry <= kCreditNameCount ? CreditNames[static_cast<size_t>(entry)]
                                                   : std::string_view();
}

// Each line's glyphs, whole pixels and one more on every side for their
// filtered edges: a fade step redraws these and not the gaps between them.
std::vector<platform::gfx::PixelRect> FrontEndScreens::CreditsAreas() const {
    std::vector<platform::gfx::PixelRect> areas;
    const auto scaleX = static_cast<float>(ResolutionX * kUnit);
    const auto scaleY = static_cast<float>(ResolutionY * kUnit);
    const auto width = static_cast<int32_t>(std::ceil(ResolutionX));
    const auto height = static_cast<int32_t>(std::ceil(ResolutionY));
    for (int32_t line = 0; line < kCreditsLines; ++line) {
        // Measured with the same scale and width limit as the drawing; other values would leave
        // the box too small or too large. Empty lines have no width and get no box.
        const float reach = text_.TextWidth(CreditsLine(line), kCreditsScale, kCreditsWidth);
        if (!(reach > 0.0f)) continue;
        const float top = kCreditsLineStep * static_cast<float>(line);
        const float foot = top + render::kGlyphHeight * kCreditsScale;
        const platform::gfx::PixelRect a{
            std::max(0, static_cast<int32_t>(std::floor(kCreditsLeft * scaleX)) - 1),
            std::max(0, static_cast<int32_t>(std::floor(top * scaleY)) - 1),
            std::min(width, static_cast<int32_t>(std::ceil((kCreditsLeft + reach) * scaleX)) + 1),
            std::min(height, static_cast<int32_t>(std::ceil(foot * scaleY)) + 1)};
        if (a.Right > a.Left && a.Bottom > a.Top) areas.push_back(a);
    }
    // A line's glyphs reach below the next line's top: the narrower of two
    // neighbours gives the rows they share up to the wider, whose box holds
    // them already, so that no pixel is drawn twice.
    for (size_t n = 1; n < areas.size(); ++n) {
        platform::gfx::PixelRect& above = areas[n - 1];
        platform::gfx::PixelRect& below = areas[n];
        if (above.Bottom <= below.Top) continue;
        // The boxes share their left edge, so the wider one covers the other's columns. If the
        // upper ends at row 320 with right edge 900, and the lower starts at 280 with right edge
        // 700, the lower is moved down to 320; were the upper the narrower, it would end at 280.
        if (above.Right >= below.Right)
            below.Top = above.Bottom;
        else
            above.Bottom = below.Top;
    }
    // Trimming can leave a box without height. These are removed after the loop, since erasing
    // inside it would upset the neighbour indexes.
    std::erase_if(areas, [](const platform::gfx::PixelRect& a) { return a.Bottom <= a.Top; });
    return areas;
}

void FrontEndScreens::LoadPreviewGfx(int32_t listPosition) {
    // The old textures go first, so a layout without previews does not show those of the one
    // selected before.
    ReleasePreviewGfx();
    LoadPreviewGfxFromPackage(viewer_.PackageAt(listPosition));
}

void FrontEndScreens::LoadPreviewGfxFromPackage(const std::filesystem::path& package) {
    // Drops the jobs of an earlier package, but not its finished textures or flags. A caller that
    // comes here directly must call ReleasePreviewGfx for that.
    previews_.reset();
    if (package.empty()) return;
    // An unreadable version only skips the hook; the pictures are tried all the same.
    if (const auto version = layoutfiles::ReadPackageVersion(package);
        version && hooks_.PackageLookedAt)
        hooks_.PackageLookedAt(*version);
    // The flag of each preview is its job's tag.
    std::vector<render::PictureAside::Job> jobs;
    // Pairs of package element and preview flag: element 31 is tagged 4, 300 is tagged 2 and 332
    // is tagged 1.
    for (const std::pair<int32_t, int32_t> preview :
         {std::pair{31, 4}, std::pair{300, 2}, std::pair{332, 1}}) {
        const int32_t element = preview.first;
        // The path and element are captured by value, because the job is kept after this loop and
        // its variables are gone. A missing element yields an empty image, which
        // TakePreviewPictures recognises by its zero width.
        jobs.push_back({preview.second, [package, element] {
                            const auto bytes = layoutfiles::ReadPackageElement(package, element);
                            if (!bytes) return gfx::Image{};
                            return render::DecodePreviewPicture(*bytes);
                        }});
    }
    previews_ = std::make_shared<render::PictureAside>(std::move(jobs));
}

// Meant to be called repeatedly: each call turns the pictures decoded so far into textures. True
// means that some are still to come; false means there is nothing left to wait for.
bool FrontEndScreens::TakePreviewPictures() {
    if (!previews_) return false;
    render::LayoutTextures& layout = textures_.Layout;
    for (render::PictureAside::Decoded& decoded : previews_->Take()) {
        gfx::TexturePtr* slot = decoded.tag == 4   ? &layout.PreviewSideArtTexture
                                : decoded.tag == 2 ? &layout.PreviewBackOffTexture
                                                   : &layout.PreviewBackOnTexture;
        // One picture's failure is logged and the loop goes on, so the other previews still
        // appear.
        if (decoded.error) {
            errors_.LogError("LoadPreviewGfx", decoded.error);
            continue;
        }
        if (decoded.image.width == 0) continue;
        try {
            *slot = device_.CreateTextureFromImage(std::move(decoded.image), "memory");
            // Set after the texture exists, so the flag does not announce a slot whose creation
            // failed.
            state_.PreviewPresent |= decoded.tag;
        } catch (...) {
            errors_.LogCurrentException("LoadPreviewGfx");
        }
    }
    if (!previews_->Finished()) return true;
    previews_.reset();
    return false;
}

void FrontEndScreens::FinishPreviewPictures(std::chrono::milliseconds wait) {
    // The wait has a limit. Pictures not ready by then stay with previews_, and a later
    // TakePreviewPictures can still collect them.
    if (previews_) previews_->WaitFor(wait);
    TakePreviewPictures();
}

void FrontEndScreens::ReleasePreviewGfx() {
    // Jobs are dropped before the textures, so that no late picture of the old layout is put into
    // the emptied slots. Clearing the flags keeps the info screen from drawing those slots.
    previews_.reset();
    render::LayoutTextures& layout = textures_.Layout;
    layout.PreviewSideArtTexture.reset();
    layout.PreviewBackOffTexture.reset();
    layout.PreviewBackOnTexture.reset();
    state_.PreviewPresent = 0;
}

std::vector<platform::gfx::PixelRect> FrontEndScreens::LogoAreas() const {
    // Only the logo's fully opaque texels pass its alpha test; the rest of
    // the screen shows the backdrop at every level. The logo is stretched
    // over the whole screen, each texel onto the pixels whose centres fall
    // in its span: a pixel more on every side keeps a box whole.
    std::vector<platform::gfx::PixelRect> areas;
    const gfx::TexturePtr& logo = textures_.Components.FrontEndPictures[kLogo];
    // Without a logo nothing fades, and the empty list tells callers so; it also avoids dividing
    // by a zero size.
    if (!logo || logo->Width() == 0 || logo->Height() == 0) return areas;
    // Texels are scaled to pixels by the ratio of the sizes. A logo 1024 wide on a 1920 screen
    // gives 1.875, so texels 100 to 200 cover 187.5 to 375 and the box runs from 186 to 376.
    const double sx = ResolutionX / double(logo->Width());
    const double sy = ResolutionY / double(logo->Height());
    const auto width = static_cast<int32_t>(std::ceil(ResolutionX));
    const auto height = static_cast<int32_t>(std::ceil(ResolutionY));
    for (const gfx::PixelRect& t : logo->OpaqueTexels())
        areas.push_back({std::max(0, static_cast<int32_t>(std::floor(t.Left * sx)) - 1),
                         std::max(0, static_cast<int32_t>(std::floor(t.Top * sy)) - 1),
                         std::min(width, static_cast<int32_t>(std::ceil(t.Right * sx)) + 1),
                         std::min(height, static_cast<int32_t>(std::ceil(t.Bottom * sy)) + 1)});
    return areas;
}

// Keeps the intro's and credits' boxes apart where AnimatedArea merges them into one, so the gaps
// between them need no redraw. A screen without animation gives an empty list.
std::vector<platform::gfx::PixelRect> FrontEndScreens::AnimatedAreas() const {
    if (state_.ScreenState == Screen::Intro) return LogoAreas();
    if (state_.ScreenState == Screen::Credits) return CreditsAreas();
    if (const auto area = AnimatedArea()) return {*area};
    return {};
}

}  // namespace orvex::frontend
