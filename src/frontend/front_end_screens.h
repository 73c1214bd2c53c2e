#pragma once
// The front-end screens drawn into the panel window while no machine runs:
// the common frame, the title and main menu, the local library and a
// layout's information screen, the intro and credits, with the intro timer's
// fade and the screen component sets. The online screens and the running-game
// overlays plug in through FrontEndScreenHooks.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/status_log.h"
#include "frontend/front_end_state.h"
#include "online/message_buffer.h"
#include "platform/gfx/device.h"

namespace orvex::layoutfiles {
class GameViewer;
}
namespace orvex::online {
struct Lobby;
class MiniGames;
struct MiniGameState;
}  // namespace orvex::online
namespace orvex::render {
class PanelRenderer;
class PanelTextures;
class PictureAside;
}  // namespace orvex::render

namespace orvex::frontend {

using platform::gfx::D3DColor;

// RGB(r, g, b) of the screens: r + 256 g + 65536 b, alpha byte 0.
constexpr D3DColor RGB(uint32_t r, uint32_t g, uint32_t b) {
    return r + 256u * g + 65536u * b;
}
// The same with the alpha byte 0xFF.
constexpr D3DColor OpaqueRGB(uint32_t r, uint32_t g, uint32_t b) {
    return RGB(r, g, b) | 0xFF000000u;
}
inline constexpr D3DColor kWhiteColour = 0xFFFFFFFFu;  // the literal -1

inline constexpr int32_t kCreditNameCount = 24;
// Shown from entry 1; entry 0 is never shown.
extern const std::array<std::string_view, kCreditNameCount + 1> CreditNames;

// Where the screens' texts go: the panel renderer's RenderText, or a
// recorder in tests.
class FrontEndText {
  public:
    virtual ~FrontEndText() = default;
    virtual void RenderText(std::string_view text, float x, float y, uint8_t positionMode,
                            uint8_t font, D3DColor colour, int32_t alphaBlend, float scaleX,
                            float scaleY, float maxWidth) = 0;
    // How far right of x the glyphs of RenderText's same text reach, in
    // virtual units.
    virtual float TextWidth(std::string_view text, float scaleX, float maxWidth) const = 0;
};

class PanelRendererText final : public FrontEndText {
  public:
    explicit PanelRendererText(render::PanelRenderer& renderer) : renderer_(renderer) {}
    void RenderText(std::string_view text, float x, float y, uint8_t positionMode, uint8_t font,
                    D3DColor colour, int32_t alphaBlend, float scaleX, float scaleY,
                    float maxWidth) override;
    float TextWidth(std::string_view text, float scaleX, float maxWidth) const override;

  private:
    render::PanelRenderer& renderer_;
};

struct FrontEndScreenHooks {
    std::function<void(int32_t screen)> SendScreenState;
    std::function<void(int32_t element)> LoadComponentElement;
    std::function<void(int32_t element)> UnloadComponentElement;
    // Clears the current board's run flags under a mini-game screen.
    std::function<void()> PauseCurrentBoard;
    // The program's one generator, uniform in [0, 1): the bingo screen's
    // waiting card shows new numbers every frame.
    std::function<double()> Random;
    // A preview read a package of this format version.
    std::function<void(int32_t version)> PackageLookedAt;
};

// The three lines of a notes text on the information screen. Appends the
// space that ends every wrapped text to `stored` when it is missing.
std::array<std::string, 3> WrapNotes(std::string& stored);

std::string GameStatusText(int32_t code);
// Money as the front end's screens write it: the plain decimal form, 20 or 2.5.
std::string PlainPounds(online::Currency amount);
std::string RomStatusText(int32_t code);
std::string LayoutStatusText(int32_t code);
// The local library's two lines about packages left out of it.
std::array<std::string, 2> DamagedPackagesNotice(size_t count);

// The component elements LoadScreenComponents loads for a screen, in order.
std::span<const int32_t> ScreenComponentSet(int32_t screen);

// Whether the screen draws the corner badge, whose level steps each frame.
bool DrawsCornerBadge(int32_t screen);

// What a render tick must draw, from the state last drawn and the state now.
enum class Redraw {
    None,       // nothing visible changed
    Animation,  // only the pulse or the badge, by enough to be seen
    Full,
};
// The badge's brightness and the title's pulse step this much before they
// are drawn again: a level or two at a time is not seen, and each frame
// costs a software renderer dearly. Either is drawn at its ends.
inline constexpr int32_t kBadgeDrawStep = 8;
inline constexpr int32_t kPulseDrawStep = 15;
Redraw RedrawNeeded(const FrontEndState* drawn, const FrontEndState& now);

// What the online screens draw from: the server's lists and details, the
// last library check, and the local layout library, where a game's package
// and its preview pictures are looked up.
struct OnlineScreenData {
    const online::Lobby* lobby = nullptr;
    const std::array<uint8_t, 4>* libraryCheck = nullptr;
    const std::filesystem::path* layoutsFolder = nullptr;
    // Bingo, the raffle and the wheel; the spin screen turns the wheel.
    online::MiniGames* miniGames = nullptr;
};

class FrontEndScreens {
  public:
    FrontEndScreens(platform::gfx::Device& device, render::PanelTextures& textures,
                    FrontEndText& text, FrontEndState& state, layoutfiles::GameViewer& viewer,
                    core::ErrorList& errors, FrontEndScreenHooks hooks)
        : device_(device),
          textures_(textures),
          text_(text),
          state_(state),
          viewer_(viewer),
          errors_(errors),
          hooks_(std::move(hooks)) {}

    void RenderLayoutSelect();
    // Whether the current screen's animation frame may be drawn by
    // RenderAnimationOnly over the last frame, without clearing: the
    // intro's logo covers the same pixels at every level and replaces them.
    bool AnimationDrawsAlone() const;
    // The frame's animated pictures alone, under the frame's states.
    void RenderAnimationOnly();
    void LoadScreenComponents();
    // One render tick of the title's pulse and the corner badge, on the
    // screens that show them. Drawing does not step them, so a tick whose
    // change cannot be seen need not be drawn.
    void StepAnimations();
    // The back-buffer pixels the current screen's animation covers (the
    // pulse, the badge, the intro's logo, the credits' names), or nothing on
    // a screen without one.
    std::optional<platform::gfx::PixelRect> AnimatedArea() const;
    // The same pixels as areas drawn one by one: the boxes of the intro's
    // logo, a box for each line of the credits, or the one area; none on a
    // screen without an animation.
    std::vector<platform::gfx::PixelRect> AnimatedAreas() const;

    // The selected layout's preview pictures, read out of its package in
    // memory; and their release. They are read and decoded on a thread of
    // their own: TakePreviewPictures makes their textures once decoded.
    void LoadPreviewGfx(int32_t listPosition);
    void LoadPreviewGfxFromPackage(const std::filesystem::path& package);
    void ReleasePreviewGfx();
    // Makes the textures of the previews decoded since the last call; run
    // before each frame. True while previews are still being decoded.
    bool TakePreviewPictures();
    // Waits for the previews being decoded (at most the wait) and makes
    // their textures.
    void FinishPreviewPictures(std::chrono::milliseconds wait);

    // The online screens' data; without it they draw empty lists.
    void SetOnlineData(const OnlineScreenData* data) { online_ = data; }
    // Makes the arcade picture's texture and the game's previews when new
    // ones came from the server; run before each frame.
    void TakeOnlinePictures();

    void RenderTitleScreen();
    void RenderMainMenuScreen();
    void RenderLocalLibraryScreen();
    void RenderLayoutInfoScreen();
    void RenderIntroScreen();
    void RenderCreditsScreen();
    void RenderArcadeListScreen();
    void RenderArcadeInfoScreen();
    void RenderGameInfoScreen();
    void RenderChallengeScreen();
    void RenderBingoScreen();
    void RenderRaffleScreen();
    void RenderSpinScreen();
    // The loading layout's intro art over the whole window, while a layout
    // (255) or a challenge game (254) loads.
    void RenderLoadingPicture();
    // The wheel's corners as the last spin frame placed them, in pixels:
    // top-left, top-right, bottom-left, bottom-right of the unrotated square.
    std::array<std::pair<float, float>, 4> WheelCorners{};

    // The back buffer's size in pixels, the display settings' resolution.
    float ResolutionX = 1024.0f;
    float ResolutionY = 768.0f;
    float ScreenScaleX = 0.0f;
    float ScreenScaleY = 0.0f;

  private:
    std::vector<platform::gfx::PixelRect> LogoAreas() const;
    std::vector<platform::gfx::PixelRect> CreditsAreas() const;
    std::string_view CreditsLine(int32_t line) const;
    bool animationOnly_ = false;
    template <class F>
    void Guard(F&& step) {
        try {
            step();
        } catch (...) {
            errors_.LogCurrentException(procedure_);
        }
    }
    // The mini-game screens report their failed steps under their own
    // procedure's name for as long as one of them draws.
    class ProcedureScope {
      public:
        ProcedureScope(const char*& current, const char* name)
            : current_(current), outer_(current) {
            current_ = name;
        }
        ~ProcedureScope() { current_ = outer_; }
        ProcedureScope(const ProcedureScope&) = delete;
        ProcedureScope& operator=(const ProcedureScope&) = delete;

      private:
        const char*& current_;
        const char* outer_;
    };
    void RS(uint32_t state, uint32_t value);
    void AlphaTested();
    void Blended();
    // A quad of virtual units.
    void Quad(float x1, float x2, float y1, float y2, D3DColor colour, int32_t picture,
              float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    void FullScreenQuad(D3DColor colour, int32_t picture);
    // A quad of virtual units with one of the games' pictures.
    void GamesQuad(float x1, float x2, float y1, float y2, D3DColor colour, int32_t picture);
    void PixelQuad(float left, float top, float right, float bottom, D3DColor colour,
                   const platform::gfx::TexturePtr& texture, float u0 = 0, float v0 = 0,
                   float u1 = 1, float v1 = 1);
    // Blended text unless `blend` is 0, which draws it alpha-tested.
    void Text(std::string_view text, float x, float y, uint8_t font, D3DColor colour, float scaleX,
              float scaleY, float maxWidth, int32_t blend = 1);
    void CornerBadge();
    // The states every mini-game frame opens with.
    void MiniGameStates();
    void BingoWaiting();
    void BingoGame(const online::MiniGameState& g);
    void StepCornerBadge();
    void PagingButton(int32_t item, bool disabled);
    void StepTitlePulse();
    // Five marks of a rating 0 to 100 between two rows.
    void RatingMarks(int32_t rating, float top, float bottom);
    // The share of a preview picture the information screens show: the
    // native size of the layout last opened in the local library.
    std::pair<float, float> LibraryPreviewExtent() const;
    // The picture slot of the look of an item: pressed, hover or normal.
    int32_t Look(int32_t item, int32_t pressed, int32_t hover, int32_t normal) const;

    platform::gfx::Device& device_;
    render::PanelTextures& textures_;
    FrontEndText& text_;
    FrontEndState& state_;
    layoutfiles::GameViewer& viewer_;
    core::ErrorList& errors_;
    FrontEndScreenHooks hooks_;
    std::array<platform::gfx::TLVertex, 4> quad_{};
    const OnlineScreenData* online_ = nullptr;
    const char* procedure_ = "RenderLayoutSelect";
    uint64_t seenPicture_ = 0;
    uint64_t seenDetails_ = 0;
    // The previews being decoded; released with the screens.
    std::shared_ptr<render::PictureAside> previews_;
};

}  // namespace orvex::frontend
