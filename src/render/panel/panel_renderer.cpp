// Frame composition and the drawing helpers every panel routine shares.

#include "render/panel/panel_renderer.h"

#include <algorithm>
#include <cstdio>

#include "core/common/vb_numbers.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;
namespace RS = gfx::RS;
namespace TSS = gfx::TSS;

namespace {

constexpr std::string_view kRenderError1 = "Render Error 1";
constexpr std::string_view kRenderError2 = "Render Error 2";
// In the units of the virtual screen, not in pixels.
constexpr float kStatusLineStep = 60.0f;
constexpr float kStatusScale = 0.6f;
constexpr D3DColor kStatusColour = 0xFFFFFFFFu;

}  // namespace

TLVertex CreateTLVertex(float x, float y, float z, float rhw, D3DColor diffuse, D3DColor specular,
                        float tu, float tv) {
    return TLVertex{x, y, z, rhw, diffuse, specular, tu, tv};
}

// The model is copied, but its layout, view, edit, strobe and error members are references. The
// renderer therefore sees live changes, and the objects behind them must outlive it, as must the
// device, the textures and the random source.
PanelRenderer::PanelRenderer(gfx::Device& device, PanelTextures& textures, PanelModel model,
                             core::Random& random)
    : device_(device), textures_(textures), model_(model), random_(random) {}

void PanelRenderer::SetComponentRenderers(PanelComponentRenderers* renderers) {
    // The renderers are not owned and must stay alive while set; nullptr goes back to the built-in
    // set, so renderers_ is never null.
    renderers_ = renderers != nullptr ? renderers : &defaultRenderers_;
}

float PanelRenderer::ScreenX(float canvasX) const {
    // Scrolling is taken off before scaling, so it counts in canvas units: canvas 300 with scroll
    // 100 and scale 0.5 lands on pixel 100.
    return (canvasX - float(model_.View.ScrollX)) * model_.View.Scale;
}

float PanelRenderer::ScreenY(float canvasY) const {
    return (canvasY - float(model_.View.ScrollY)) * model_.View.Scale;
}

void PanelRenderer::SetQuad(float left, float top, float right, float bottom, D3DColor diffuse,
                            float u0, float v0, float u1, float v1) {
    // Coordinates are already screen pixels, with z 0 and rhw 1. The corner order matters: a strip
    // builds its two triangles from vertices 0-1-2 and 1-2-3, and another order would leave part
    // of the rectangle bare.
    QuadVertices[0] = CreateTLVertex(left, top, 0.0f, 1.0f, diffuse, 0, u0, v0);
    QuadVertices[1] = CreateTLVertex(right, top, 0.0f, 1.0f, diffuse, 0, u1, v0);
    QuadVertices[2] = CreateTLVertex(left, bottom, 0.0f, 1.0f, diffuse, 0, u0, v1);
    QuadVertices[3] = CreateTLVertex(right, bottom, 0.0f, 1.0f, diffuse, 0, u1, v1);
}

void PanelRenderer::SetLines(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                             float y3, D3DColor colour) {
    // Points 0-1 and 2-3 form two separate lines. They are taken as screen pixels; unlike
    // DrawCanvasFrame, no scroll or scale is applied here.
    LineVertices[0] = CreateTLVertex(x0, y0, 0.0f, 1.0f, colour, 0, 0, 0);
    LineVertices[1] = CreateTLVertex(x1, y1, 0.0f, 1.0f, colour, 0, 0, 0);
    LineVertices[2] = CreateTLVertex(x2, y2, 0.0f, 1.0f, colour, 0, 0, 0);
    LineVertices[3] = CreateTLVertex(x3, y3, 0.0f, 1.0f, colour, 0, 0, 0);
}

void PanelRenderer::DrawCanvasFrame(float left, float top, float right, float bottom,
                                    D3DColor colour) {
    // One line list holds two edges, so the four sides take two draws through the same buffer. On
    // return it holds the left and right edges.
    float l = ScreenX(left);
    float t = ScreenY(top);
    float r = ScreenX(right);
    float b = ScreenY(bottom);
    // Corners in the unit square: top-left, top-right, bottom-left,
    // bottom-right gives the top and bottom edges; the second order the sides.
    LineVertices = {
        CreateTLVertex(l, t, 0, 1, colour, 0, 0, 0), CreateTLVertex(r, t, 0, 1, colour, 0, 1, 0),
        CreateTLVertex(l, b, 0, 1, colour, 0, 0, 1), CreateTLVertex(r, b, 0, 1, colour, 0, 1, 1)};
    DrawLines();
    LineVertices = {
        CreateTLVertex(l, t, 0, 1, colour, 0, 0, 0), CreateTLVertex(l, b, 0, 1, colour, 0, 0, 1),
        CreateTLVertex(r, t, 0, 1, colour, 0, 1, 0), CreateTLVertex(r, b, 0, 1, colour, 0, 1, 1)};
    DrawLines();
}

void PanelRenderer::DrawQuad() {
    // The count is of triangles, not vertices: two of them from the four corners.
    device_.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, QuadVertices.data(),
                            sizeof(TLVertex));
}

void PanelRenderer::DrawLines() {
    device_.DrawPrimitiveUP(gfx::PrimitiveType::LineList, 2, LineVertices.data(), sizeof(TLVertex));
}

void PanelRenderer::SetFilter(uint32_t filter) {
    device_.SetTextureStageState(0, TSS::MagFilter, filter);
    device_.SetTextureStageState(0, TSS::MinFilter, filter);
}

void PanelRenderer::SetBlend(uint32_t src, uint32_t dest) {
    // Sets the factors only; they take effect when AlphaBlendEnable is on, which callers switch
    // separately.
    device_.SetRenderState(RS::SrcBlend, src);
    device_.SetRenderState(RS::DestBlend, dest);
}

void PanelRenderer::SetRS(uint32_t state, uint32_t value) {
    device_.SetRenderState(state, value);
}

void PanelRenderer::Bind(const TexturePtr& texture) {
    device_.SetTexture(0, texture);
}

PanelDisplays PanelRenderer::Shown() const {
    // With no callback set, the default PanelDisplays is used.
    return model_.Displays ? model_.Displays() : PanelDisplays{};
}

// Draws the displays on one side of the machine's right edge. Compose calls it once before the
// background and once after, so those inside the machine lie under the artwork and those beyond it
// are not covered.
void PanelRenderer::RenderDisplays(bool machineArea) {
    const LayoutModel& layout = model_.Layout;
    float machineW = float(layout.Settings.LayoutMachineW);
    // The two tests are opposites, so a display belongs to one pass only; one exactly on the edge
    // counts as inside.
    auto inArea = [&](float x) { return machineArea ? x <= machineW : x > machineW; };
    const PanelDisplays shown = Shown();
    const AlphaStyle alpha = shown.Alpha;
    const SegStyle seg = shown.Segs;

    if (alpha != AlphaStyle::None) {
        for (int32_t d = 0; d < kAlphaCount; ++d) {
            if (!inArea(layout.Alphas[size_t(d)].AlphaX)) continue;
            // Guarded per display, so one that throws does not keep the rest from being drawn.
            Guard(kRenderError1, [&] {
                if (alpha == AlphaStyle::MPU4)
                    renderers_->RenderMPU4AlphaDisplay_2D(d);
                else
                    renderers_->RenderScorp2AlphaDisplay_2D(d);
            });
        }
    }
    if (seg != SegStyle::None) {
        for (int32_t d = 0; d < kSegs7Count; ++d) {
            const Segs7Record& digit = layout.Segs7[size_t(d)];
            // Records of another kind are passed over; the single LED groups have their own loop
            // in Compose.
            if (digit.Segs7Visible != int32_t(Segs7Kind::SevenSeg) || !inArea(digit.Segs7X))
                continue;
            Guard(kRenderError1, [&] {
                if (seg == SegStyle::MPU4)
                    renderers_->RenderMPU47SegDisplay(d);
                else
                    renderers_->RenderScorp27SegDisplay(d);
            });
        }
    }
    // Tied to the machine pass, as otherwise both calls would draw it.
    if (machineArea && shown.DotMatrix)
        Guard(kRenderError1, [&] { renderers_->RenderDotMatrix(); });
}

float PanelRenderer::StatusLinesTop() const {
    // Placement 0 moves the lines down below the chat height: 200 gives 201. Any other placement
    // starts them at 2, whether or not the chat box is shown.
    return Chat.ChatPlacement != 0 ? 2.0f : float(int16_t(Chat.ChatHeight + 1));
}

bool PanelRenderer::ChatBoxShown() const {
    return model_.View.ShortcutHelpHeld == 0 && Status.OfflineMode == 0 && Chat.ShowChat != 0 &&
           Chat.ClassicChat == 0;
}

// Must follow the same rules as RenderStatusLines and Compose; a change of line step, scale or
// chat conditions there has to be made here as well.
float PanelRenderer::TopLinesBottom(bool machineFrame) const {
    const ViewState& view = model_.View;
    const bool chatShown =
        machineFrame ? ChatBoxShown()
                     : Status.OfflineMode == 0 && Chat.ShowChat != 0 && Chat.ClassicChat == 0;
    float bottom = 0.0f;
    const auto place = ChatPlacement(Chat.ChatPlacement);
    const bool alongTop = place == ChatPlacement::TopLeft || place == ChatPlacement::Top ||
                          place == ChatPlacement::TopRight;
    if (chatShown && alongTop)
        bottom = float(Chat.ChatHeight != 0 ? Chat.ChatHeight : kChatDefaultHeight);
    // Zero, one or two lines, as the speed meter and the message each take one.
    const int32_t lines = (view.SpeedMeterOn != 0 ? 1 : 0) + (view.MessageShown != 0 ? 1 : 0);
    if (machineFrame && lines > 0) {
        // The top of the lowest line: with both lines and a start of 2 it is 2 + 60 = 62. Adding
        // the scaled glyph height and multiplying by ResY / 2047 turns its bottom into back buffer
        // rows.
        const float last = StatusLinesTop() + kStatusLineStep * float(lines - 1);
        const float lineBottom =
            (last + kGlyphHeight * kStatusScale) * Resolution.ResY / kVirtualScreen;
        bottom = std::max(bottom, lineBottom);
    }
    return std::clamp(bottom, 0.0f, Resolution.ResY);
}

// The message moves up to the first line when the speed meter is off, because y advances only for
// a line that is in use.
void PanelRenderer::RenderStatusLines() {
    const ViewState& view = model_.View;
    float y = StatusLinesTop();
    // Run for each line, so neither depends on the states left by the other or by the panel
    // drawing before.
    auto lineStates = [&] {
        SetBlend(Blend::SrcAlpha, Blend::DestAlpha);
        SetRS(RS::AlphaBlendEnable, 1);
        SetRS(RS::AlphaTestEnable, 0);
    };
    if (view.SpeedMeterOn != 0) {
        Guard(kRenderError1, [&] {
            lineStates();
            std::string speed = core::SingleText(Status.ShownSpeed);
            char line[96];
            // The speed is cut, not rounded, to four characters: a text of 12.345 shows as 12.3.
            // With that limit the whole line stays well within the buffer, so n can serve as its
            // length; a negative result from snprintf becomes an empty line.
            int n = std::snprintf(line, sizeof line, "CPU Speed: %.*sMhz - FPS: %d",
                                  int(std::min<size_t>(speed.size(), 4)), speed.c_str(),
                                  Status.FramesPerEmuSecond);
            RenderText(std::string_view(line, size_t(std::max(n, 0))), 2.0f, y,
                       TextPosition::VirtualScreen, kPanelFont, kStatusColour, 1, kStatusScale,
                       kStatusScale, 0.0f);
        });
        // Outside the guarded step, so the message keeps its place even when drawing the speed
        // fails.
        y += kStatusLineStep;
    }
    if (view.MessageShown != 0) {
        Guard(kRenderError1, [&] {
            lineStates();
            RenderText(view.MessageText, 2.0f, y, TextPosition::VirtualScreen, kPanelFont,
                       kStatusColour, 1, kStatusScale, kStatusScale, 0.0f);
        });
    }
}

void PanelRenderer::Render() {
    Compose();
    Guard(kRenderError2, [&] { device_.Present(); });
    // Asked for after Present, on every frame that shows the message, and skipped when no callback
    // is set.
    if (model_.View.MessageShown != 0 && StartMessageTimer)
        Guard(kRenderError2, [&] { StartMessageTimer(kMessageTimerMs); });
}

// Draws back to front: what comes later lies over what came before, so the order of the calls is
// part of the picture. It stops short of Present so that a caller can still read the back buffer.
void PanelRenderer::Compose() {
    LayoutModel& layout = model_.Layout;
    // Taken before anything is drawn, so the lamp routines work from one picture for the whole
    // frame.
    lampPicture_.Take(layout.Lamps);
    // A destructor does the release, so it happens on every way out of the function, also when an
    // unguarded step throws.
    struct ReleaseLamps {
        LampPicture& picture;
        ~ReleaseLamps() { picture.Release(); }
    } releaseLamps{lampPicture_};
    const ViewState& view = model_.View;
    const EditState& edit = model_.Edit;
    float machineW = float(layout.Settings.LayoutMachineW);

    // Clear, BeginScene and the antialias states are separate steps: a failure in one is logged
    // and the next still runs.
    Guard(kRenderError1, [&] { device_.Clear(gfx::ClearFlags::Target, 0, 1.0f, 0); });
    Guard(kRenderError1, [&] { device_.BeginScene(); });
    Guard(kRenderError1, [&] {
        uint32_t aa = view.AntiAliasOn != 0 ? 1 : 0;
        SetRS(RS::MultisampleAntialias, aa);
        SetRS(RS::EdgeAntialias, aa);
    });

    // The designer's preview replaces the whole machine picture, but the status lines and the help
    // or chat box are still drawn over it.
    if (edit.EditMode != 0 && edit.EditBackPreview != 0) {
        RenderPreview();
    } else {
        // Reels and displays inside the machine come before the background, which is laid over
        // them.
        RenderSidArt();
        for (int32_t r = 0; r < kReelCount; ++r)
            if (layout.Reels[size_t(r)].ReelX <= machineW) RenderReel_2D(r);
        RenderDisplays(true);
        RenderBackground();
        RenderTriacLamp();
        RenderFlourescentLamp1();
        RenderFlourescentlamp2();
        // Reels beyond the machine edge wait until after the background, so it cannot cover them.
        // The test is the opposite of the one above, so no reel is drawn twice.
        for (int32_t r = 0; r < kReelCount; ++r)
            if (layout.Reels[size_t(r)].ReelX > machineW) RenderReel_2D(r);
        // Groups of eight LEDs exist on the boards that draw MPU4 digits,
        // wherever they lie.
        if (Shown().Segs == SegStyle::MPU4) {
            for (int32_t d = 0; d < kSegs7Count; ++d) {
                if (layout.Segs7[size_t(d)].Segs7Visible != int32_t(Segs7Kind::SingleLEDs))
                    continue;
                Guard(kRenderError1, [&] { renderers_->RenderMPU4LEDs(d); });
            }
        }
        RenderDisplays(false);
        // Lamps follow the background and both display passes, since they blend with what is
        // already on the target. The designer's frame and selection lines go on top of them.
        for (int32_t lamp = 0; lamp < kLampCount; ++lamp) RenderLampFromAlphaBack(lamp);
        RenderSelectedItemFrame();
        RenderSelectionLines();
    }

    RenderStatusLines();
    // The shortcut help takes the place of the chat box while its key is held.
    if (view.ShortcutHelpHeld != 0)
        RenderShortcuts();
    else if (ChatBoxShown())
        RenderChatWindow();

    Guard(kRenderError1, [&] { device_.EndScene(); });
}

}  // namespace orvex::render
