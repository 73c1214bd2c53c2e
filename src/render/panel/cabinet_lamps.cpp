// The cabinet lights: two fluorescent tubes and the triac-driven lamp, cut
// from the first lit background layer with a random flicker every frame.

#include <algorithm>
#include <cmath>

#include "render/panel/panel_renderer.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;
namespace RS = gfx::RS;

namespace {

// Maps canvas units to texture coordinates: 0 gives 0.0 and 2047 gives 1.0, so a lamp's canvas
// position also picks its place in the artwork.
constexpr float kArtworkScale = 1.0f / 2047.0f;
constexpr D3DColor kTubeOutline = 0xFF00FFFFu;
constexpr D3DColor kTriacOutline = 0xFF00FF00u;

// The level is clamped before it becomes unsigned; otherwise -1 would wrap to a huge value instead
// of giving black. Alpha is left at 0.
D3DColor Grey(int32_t level) {
    uint32_t v = uint32_t(std::clamp(level, 0, 255));
    return gfx::MakeARGB(0, v, v, v);
}

}  // namespace

// Takes a random whole step off the brightness. With a draw of 0.5, bright 200 and flicker 40 this
// gives floor(20) + 160 = 180, and a flicker of 0 gives the steady brightness. The sum is done in
// doubles and clamped before the cast, so extreme settings cannot overflow the integer.
int32_t PanelRenderer::FlickerLevel(int32_t bright, int32_t flicker) {
    const double r = double(random_.Rnd());
    const double level = std::floor(r * double(flicker)) + (double(bright) - double(flicker));
    return int32_t(std::clamp(level, 0.0, 255.0));
}

// Without a port pointer the port reads as 0, so no select bit can match and only a lamp marked
// always lit is drawn on the machine.
int32_t PanelRenderer::TriacPort() const {
    return Status.TriacPortORB != nullptr ? *Status.TriacPortORB : 0;
}

// Shared by both tubes; the procedure name is the caller's, so Guard is told which tube was being
// drawn. Filter, lamp, state reset and outline each run under a Guard of their own.
void PanelRenderer::RenderFlourescentLamp(FloLampRecord& tube, std::string_view procedure) {
    const LayoutSettings& settings = model_.Layout.Settings;
    const bool editMode = model_.Edit.EditMode != 0;
    const float left = ScreenX(tube.X);
    const float top = ScreenY(tube.Y);
    const float right = ScreenX(tube.X + float(tube.W));
    const float bottom = ScreenY(tube.Y + float(tube.H));

    Guard(procedure, [&] { SetFilter(uint32_t(Filters.LampsFilter)); });
    // A tube taller than the machine area lies beyond it, wherever it is.
    const bool beyond = tube.X > float(settings.LayoutMachineW) || tube.H > settings.LayoutMachineH;
    if (beyond) {
        // Beyond the machine area a tube appears only in edit mode, as a plain grey quad without
        // artwork. Enable is not consulted here, so a disabled tube still gets its quad, though
        // not its outline.
        if (editMode) {
            Guard(procedure, [&] {
                tube.Current = FlickerLevel(tube.Bright, tube.Flicker);
                SetRS(RS::AlphaTestEnable, 1);
                SetRS(RS::AlphaBlendEnable, 0);
                SetQuad(left, top, right, bottom, Grey(tube.Current));
                Bind(textures_.Components.AlphaPicture);
                DrawQuad();
            });
        }
    } else if (tube.Enable != 0) {
        Guard(procedure, [&] {
            // The quad shows the piece of the lit layer that lies at the tube's own position: X
            // 512 with W 256 runs from about 0.250 to 0.375 across the texture.
            const float u0 = tube.X * kArtworkScale;
            const float u1 = tube.X * kArtworkScale + float(tube.W) * kArtworkScale;
            const float v0 = tube.Y * kArtworkScale;
            const float v1 = tube.Y * kArtworkScale + float(tube.H) * kArtworkScale;
            tube.Current = FlickerLevel(tube.Bright, tube.Flicker);
            SetBlend(Blend::SrcColor, Blend::DestColor);
            SetRS(RS::AlphaTestEnable, 1);
            // The blend factors set above matter only when the tube's Blend flag is set; otherwise
            // the quad replaces what is beneath it wherever the alpha test passes.
            SetRS(RS::AlphaBlendEnable, tube.Blend != 0 ? 1 : 0);
            SetQuad(left, top, right, bottom, Grey(tube.Current), u0, v0, u1, v1);
            Bind(textures_.Layout.BackOnTextures[0]);
            DrawQuad();
        });
    }
    // Runs on every path, even when no lamp was drawn, so alpha testing and blending are off again
    // before anything else is drawn.
    Guard(procedure, [&] {
        SetBlend(Blend::SrcColor, Blend::DestColor);
        SetRS(RS::AlphaTestEnable, 0);
        SetRS(RS::AlphaBlendEnable, 0);
    });
    // Comes after the lamp so that the outline lies on top of it, and applies on the machine and
    // beyond it alike.
    if (editMode && tube.Enable != 0) {
        Guard(procedure, [&] {
            SetBlend(Blend::Zero, Blend::Zero);
            SetRS(RS::AlphaBlendEnable, 0);
            SetRS(RS::AlphaTestEnable, 1);
            Bind(textures_.Components.AlphaPicture);
            // The outline's right and bottom edges lie one pixel inside.
            DrawCanvasFrame(tube.X, tube.Y, tube.X + float(tube.W) - 1.0f,
                            tube.Y + float(tube.H) - 1.0f, kTubeOutline);
        });
    }
}

void PanelRenderer::RenderFlourescentLamp1() {
    RenderFlourescentLamp(model_.Layout.FloLamp1, "RenderFlourescentLamp1");
}

void PanelRenderer::RenderFlourescentlamp2() {
    RenderFlourescentLamp(model_.Layout.FloLamp2, "RenderFlourescentlamp2");
}

void PanelRenderer::RenderTriacLamp() {
    constexpr std::string_view kName = "RenderTriacLamp";
    TriacLampRecord& triac = model_.Layout.TriacLamp;
    const LayoutSettings& settings = model_.Layout.Settings;
    const bool editMode = model_.Edit.EditMode != 0;
    // Select is a bit mask: with 0x06 on the port, a Select of 0x04 is driven and one of 0x08 is
    // not. Several bits in Select match when at least one of them is set.
    const bool driven = (TriacPort() & triac.Select) != 0;
    const float left = ScreenX(triac.X);
    const float top = ScreenY(triac.Y);
    const float right = ScreenX(triac.X + float(triac.W));
    const float bottom = ScreenY(triac.Y + float(triac.H));

    Guard(kName, [&] { SetFilter(uint32_t(Filters.LampsFilter)); });
    const bool beyond =
        triac.X > float(settings.LayoutMachineW) || triac.H > settings.LayoutMachineH;
    if (beyond) {
        // Out here the lamp must really be driven by the port; being marked always lit is not
        // enough by itself.
        if (editMode && driven) {
            Guard(kName, [&] {
                triac.Current = FlickerLevel(triac.Bright, triac.Flicker);
                SetBlend(Blend::SrcColor, Blend::DestColor);
                SetRS(RS::AlphaTestEnable, 1);
                SetRS(RS::AlphaBlendEnable, 0);
                SetQuad(left, top, right, bottom, Grey(triac.Current));
                Bind(textures_.Components.AlphaPicture);
                DrawQuad();
            });
        }
    } else if (triac.Enable != 0 && (triac.Select == kTriacAlwaysLit || driven)) {
        Guard(kName, [&] {
            const float u0 = triac.X * kArtworkScale;
            const float u1 = triac.X * kArtworkScale + float(triac.W) * kArtworkScale;
            const float v0 = triac.Y * kArtworkScale;
            const float v1 = triac.Y * kArtworkScale + float(triac.H) * kArtworkScale;
            // Current changes only in frames that draw the lamp, so while the port bit is off it
            // keeps the last level drawn.
            triac.Current = FlickerLevel(triac.Bright, triac.Flicker);
            SetBlend(Blend::SrcColor, Blend::DestColor);
            SetRS(RS::AlphaTestEnable, 1);
            SetRS(RS::AlphaBlendEnable, triac.Blend != 0 ? 1 : 0);
            SetQuad(left, top, right, bottom, Grey(triac.Current), u0, v0, u1, v1);
            Bind(textures_.Layout.BackOnTextures[0]);
            DrawQuad();
        });
    }
    // The outline ignores the port, so an enabled lamp can be found and edited while it is dark.
    // Cyan marks one that is always lit, green one that waits for its port bit.
    if (editMode && triac.Enable != 0) {
        Guard(kName, [&] {
            SetBlend(Blend::Zero, Blend::Zero);
            SetRS(RS::AlphaBlendEnable, 0);
            SetRS(RS::AlphaTestEnable, 1);
            Bind(textures_.Components.AlphaPicture);
            DrawCanvasFrame(triac.X, triac.Y, triac.X + float(triac.W) - 1.0f,
                            triac.Y + float(triac.H) - 1.0f,
                            triac.Select == kTriacAlwaysLit ? kTubeOutline : kTriacOutline);
        });
    }
}

}  // namespace orvex::render
