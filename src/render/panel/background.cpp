// The background artwork, the shortcut help, the reel dispatch and the edit
// mode's selection lines.

#include <algorithm>
#include <string>
#include <vector>

#include "render/panel/panel_renderer.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;
namespace RS = gfx::RS;

namespace {

// The bytes run alpha, red, green, blue from the top, so this is opaque blue and the next is
// opaque yellow.
constexpr D3DColor kRubberBandColour = 0xFF0000FFu;
constexpr D3DColor kMachineBorderColour = 0xFFFFFF00u;

}  // namespace

void PanelRenderer::RenderSelectionLines() {
    const EditState& edit = model_.Edit;
    if (edit.EditMode == 0) return;
    Guard("RenderSelectionLines", [&] {
        // This return leaves only the lambda, so the machine border below is still drawn when no
        // rubber band is active.
        if (edit.RubberBandActive == 0) return;
        // The corners are used as window positions, without the scroll and scale that the machine
        // border gets.
        const float l = edit.RubberBandStartX;
        const float t = edit.RubberBandStartY;
        const float r = edit.RubberBandEndX;
        const float b = edit.RubberBandEndY;
        Bind(textures_.Components.AlphaPicture);
        // Each call sets two lines, here the top and left edges; the second pair adds the right
        // and bottom ones.
        SetLines(l, t, r, t, l, t, l, b, kRubberBandColour);
        DrawLines();
        SetLines(r, t, r, b, l, b, r, b, kRubberBandColour);
        DrawLines();
    });
    Guard("RenderSelectionLines", [&] {
        const ViewState& view = model_.View;
        const LayoutSettings& settings = model_.Layout.Settings;
        // The left and top ends stay unscaled: only the right and bottom
        // edges are drawn, and they start off the window when scrolled.
        const float left = -float(view.ScrollX);
        const float top = -float(view.ScrollY);
        // The machine size is in canvas units, so it goes through scroll and scale and the border
        // follows the artwork.
        const float right = ScreenX(float(settings.LayoutMachineW));
        const float bottom = ScreenY(float(settings.LayoutMachineH));
        Bind(textures_.Components.AlphaPicture);
        SetLines(right, top, right, bottom, left, bottom, right, bottom, kMachineBorderColour);
        DrawLines();
    });
}

void PanelRenderer::RenderBackground() {
    constexpr std::string_view kName = "RenderBackground";
    Guard(kName, [&] { SetFilter(uint32_t(Filters.BackgroundFilter)); });
    Guard(kName, [&] {
        SetBlend(Blend::SrcColor, Blend::DestColor);
        // With blending off, the artwork replaces what is beneath it, and only the alpha test can
        // drop pixels.
        SetRS(RS::AlphaBlendEnable, 0);
        SetRS(RS::AlphaTestEnable, 1);
    });
    Guard(kName, [&] {
        // The brightness comes from the layout and must fit one 8-bit colour channel: 300 becomes
        // 255 and -5 becomes 0.
        uint32_t grey = uint32_t(std::clamp(model_.Layout.Settings.LayoutBackBright, 0, 255));
        // The quad spans the whole canvas, not the window, so scrolling and scaling move its
        // corners.
        SetQuad(ScreenX(0.0f), ScreenY(0.0f), ScreenX(kCanvasEdge), ScreenY(kCanvasEdge),
                gfx::MakeARGB(255, grey, grey, grey));
        Bind(textures_.Layout.BackOffTexture);
        DrawQuad();
    });
}

namespace {

// Names a Windows virtual-key code. Digits and capital letters have the same codes as their
// characters, so those convert directly.
std::string KeyName(int32_t code) {
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    // 112 gives F1 and 135 gives F24.
    if (code >= 112 && code <= 135) return "F" + std::to_string(code - 111);
    switch (code) {
        case 8: return "Backspace";
        case 9: return "Tab";
        case 13: return "Enter";
        case 32: return "Space";
        case 37: return "Left";
        case 38: return "Up";
        case 39: return "Right";
        case 40: return "Down";
        default: return "Key " + std::to_string(code);
    }
}

}  // namespace

// Lists each key once, in lamp order. A lamp with code 49, its button enabled and button value 3
// gives "1: button 3".
std::vector<std::string> MachineKeys(const LayoutModel& layout) {
    std::vector<std::string> keys;
    std::vector<int32_t> seen;
    for (const LampRecord& lamp : layout.Lamps) {
        const int32_t code = lamp.LampShortCutCode;
        // The enable fields must be exactly 1. A lamp skipped here is not marked as seen, so it
        // cannot hide a later lamp that uses the same key.
        if (code <= 0 || (lamp.LampCoinEnable != 1 && lamp.LampButtonEnable != 1)) continue;
        // The first usable lamp decides the text for a shared key; later ones add nothing.
        if (std::find(seen.begin(), seen.end(), code) != seen.end()) continue;
        seen.push_back(code);
        keys.push_back(KeyName(code) + ": " +
                       (lamp.LampCoinEnable == 1
                            ? std::string("coin")
                            : "button " + std::to_string(lamp.LampButtonValue)));
    }
    return keys;
}

void PanelRenderer::RenderShortcuts() {
    constexpr std::string_view kName = "RenderShortcuts";
    // Over the panel and opaque where the picture is, so the reels and
    // displays under it do not show through.
    Guard(kName, [&] {
        SetBlend(Blend::SrcAlpha, Blend::InvSrcAlpha);
        SetRS(RS::AlphaBlendEnable, 1);
        SetRS(RS::AlphaTestEnable, 0);
    });
    Guard(kName, [&] {
        const float resX = Resolution.ResX;
        // The picture sits in the top right corner at a fixed pixel size, whatever the view's
        // scale.
        SetQuad(resX - kShortcutPictureW, 0.0f, resX, kShortcutPictureH, 0xFFFFFFFFu);
        Bind(textures_.Components.FrontEndPictures[kShortcutPicture]);
        DrawQuad();
    });
    // The machine's own keys on a dark strip along the bottom, four to a line.
    const std::vector<std::string> keys = MachineKeys(model_.Layout);
    // Without keys there is no strip and no title, only the picture.
    if (keys.empty()) return;
    constexpr size_t kPerLine = 4;
    constexpr float kLineStep = 60.0f;  // virtual-screen units, as the status lines
    // Rounds up to full lines and adds one for the title: 5 keys need 2 lines, so 3 in all.
    const size_t lines = (keys.size() + kPerLine - 1) / kPerLine + 1;
    // The strip grows upwards from the bottom edge, with 20 units to spare; 3 lines put its top
    // 200 units above the bottom.
    const float top = kVirtualScreen - kLineStep * static_cast<float>(lines) - 20.0f;
    Guard(kName, [&] {
        // The quad takes pixels while the text below takes virtual-screen units, so the same top
        // is converted for the quad only.
        const float pixelTop = top * Resolution.ResY / kVirtualScreen;
        // Black at alpha 208 of 255 lets the panel show faintly through, which relies on the
        // blending enabled at the start.
        SetQuad(0.0f, pixelTop, Resolution.ResX, Resolution.ResY, 0xD0000000u);
        Bind(nullptr);
        DrawQuad();
    });
    Guard(kName, [&] {
        RenderText("Machine keys", 10.0f, top + 10.0f, TextPosition::VirtualScreen, kPanelFont,
                   0xFFFFFF00u, 1, 0.6f, 0.6f, 0.0f);
        for (size_t i = 0; i < keys.size(); i += kPerLine) {
            std::string line;
            for (size_t k = i; k < keys.size() && k < i + kPerLine; ++k)
                line += (k > i ? "    " : "") + keys[k];
            // The added 1 keeps the first line for the title: keys from index 4 on are drawn at
            // top + 130.
            const float y = top + 10.0f + kLineStep * static_cast<float>(i / kPerLine + 1);
            RenderText(line, 10.0f, y, TextPosition::VirtualScreen, kPanelFont, 0xFFFFFFFFu, 1,
                       0.6f, 0.6f, 0.0f);
        }
    });
}

// Picks one drawing routine from the reel's type, style and lighting numbers. A combination that
// matches no test draws nothing, for example a band with lighting 4.
void PanelRenderer::RenderReel_2D(int32_t reel) {
    constexpr std::string_view kName = "RenderReel_2D";
    // Guards the array index below, and keeps a bad number from reaching the component renderers.
    if (reel < 0 || reel >= kReelCount) return;
    Guard(kName, [&] { SetFilter(uint32_t(Filters.ReelsFilter)); });
    Guard(kName, [&] {
        const ReelRecord& r = model_.Layout.Reels[size_t(reel)];
        PanelComponentRenderers& to = *renderers_;
        const int32_t light = r.ReelLightingStyle;
        // The case numbers are the values of the ReelType enum; a new type needs a case here as
        // well as its texts in the two name functions.
        switch (r.ReelType) {
            case 1:  // band
                if (r.ReelStyle == 0) {
                    if (light == 0) to.RenderNormalVerticalReelDisabledLamping(reel);
                    if (light == 1) to.RenderNormalVerticalReelNormalLamping(reel);
                    if (light == 2) to.RenderNormalVerticalReelDualColLamping(reel);
                    if (light == 3) to.RenderNormalVerticalReelFlourescentLamping(reel);
                } else if (r.ReelStyle == 1) {
                    if (light == 0) to.RenderNormalHorizontalReelDisabledLamping(reel);
                    if (light == 1) to.RenderNormalHorizontalReelNormalLamping(reel);
                    if (light == 2) to.RenderNormalHorizontalReelDualColLamping(reel);
                    if (light == 3) to.RenderNormalHorizontalReelFlourescentLamping(reel);
                }
                break;
            // Discs ignore ReelStyle, matching their single "No Option" text.
            case 2:  // disc
                if (light == 0) to.RenderDiscReelDisabledLamping(reel);
                if (light == 1) to.RenderDiscReelSingleLamping(reel);
                if (light == 2) to.RenderDiscReelDoubleLamping(reel);
                break;
            case 3:  // belt
                if (r.ReelStyle == 0) {
                    if (light == 0) to.RenderBeltVerticalReelDisabledLamping(reel);
                    if (light == 1) to.RenderBeltVerticalReelNormalLamping(reel);
                } else if (r.ReelStyle == 1) {
                    if (light == 0) to.RenderBeltHorizontalReelDisabledLamping(reel);
                    if (light == 1) to.RenderBeltHorizontalReelNormalLamping(reel);
                }
                break;
            // Dice use neither the style nor the lighting number.
            case 4: to.RenderDiceReel(reel); break;
            // Type 0, the invisible reel, ends here along with unknown types.
            default: break;
        }
    });
}

}  // namespace orvex::render
