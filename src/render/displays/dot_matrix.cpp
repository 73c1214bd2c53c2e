// The dot-matrix component: a glass one pitch larger than the grid each way,
// then one quad per lit dot, each its cell less the border.

#include <algorithm>

#include "render/displays/display_renderers.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;

namespace {

constexpr std::string_view kName = "RenderDotMatrix";

// Each setting is clamped before the cast to unsigned, so a negative value becomes 0 and 300
// becomes 255 instead of spilling into another channel.
D3DColor Colour(int32_t r, int32_t g, int32_t b) {
    return gfx::MakeARGB(0, uint32_t(std::clamp(r, 0, 255)), uint32_t(std::clamp(g, 0, 255)),
                         uint32_t(std::clamp(b, 0, 255)));
}

}  // namespace

// The steps are guarded one by one, so a dot that fails to draw is logged and the next one still
// gets its turn. The filter and the closing states are set even for a hidden component.
void DisplayRenderers::RenderDotMatrix() {
    const DotMatRecord& d = ctx_.Layout.DotMat;
    Guard(kName, [&] { SetFilter(ctx_.Filters.DotMatrixFilter); });
    if (d.DotMatVisible != 0) {
        const float pitchW = float(d.DotMatW);
        const float pitchH = float(d.DotMatH);
        Guard(kName, [&] { SetStates({Blend::SrcAlpha, Blend::SrcAlpha, true, false}); });
        Guard(kName, [&] {
            // With DotMatX 100, a pitch of 4 and a DotMatGlassW of 4, the glass runs from 96 to
            // 100 + 264 + 4 - 1 = 367.
            SetQuad(quad_, ScreenX(d.DotMatX - float(d.DotMatGlassW)),
                    ScreenY(d.DotMatY - float(d.DotMatGlassH)),
                    ScreenX(d.DotMatX + 66.0f * pitchW + float(d.DotMatGlassW) - 1.0f),
                    ScreenY(d.DotMatY + 22.0f * pitchH + float(d.DotMatGlassH) - 1.0f),
                    Colour(d.DotMatGlassColourR, d.DotMatGlassColourG, d.DotMatGlassColourB));
            Bind(ctx_.Textures.Layout.SevenSegGlassTexture);
            DrawStrip(quad_);
        });

        const D3DColor dot = Colour(d.DotMatColourR, d.DotMatColourG, d.DotMatColourB);
        const float border = float(d.DotMatBorder);
        // One bind serves all the dots, since the loop changes only the quad.
        Guard(kName, [&] { Bind(ctx_.Textures.Components.AlphaPicture); });
        for (int32_t r = 0; r < kDotMatRows; ++r) {
            const float top = d.DotMatY + float(r) * pitchH;
            for (int32_t c = 0; c < kDotMatColumns; ++c) {
                // The dots are stored row by row; an unlit one draws nothing, so the glass shows
                // through.
                if (dots_->DotMatrixDots[size_t(r * kDotMatColumns + c)] == 0) continue;
                const float left = d.DotMatX + float(c) * pitchW;
                Guard(kName, [&] {
                    // The border is taken off the right and bottom only: with DotMatX 100, pitch 4
                    // and border 1, column 2 spans 108 to 111.
                    SetQuad(quad_, ScreenX(left), ScreenY(top),
                            ScreenX(d.DotMatX + float(c + 1) * pitchW - border),
                            ScreenY(d.DotMatY + float(r + 1) * pitchH - border), dot);
                    DrawStrip(quad_);
                });
            }
        }

        if (EditingKind(EditKind::DM)) {
            Guard(kName, [&] {
                // Blending goes off here so that the outline covers the dots and glass beneath it.
                SetStates({Blend::Zero, Blend::Zero, false, true});
                DrawOutline(lines_, d.DotMatX, d.DotMatY, d.DotMatX + 65.0f * pitchW - 1.0f,
                            d.DotMatY + 21.0f * pitchH - 1.0f,
                            d.DotMatSelected != 0 ? 0xFFFFFFFFu : 0xFFFF0000u);
            });
        }
    }
    Guard(kName, [&] { SetStates({Blend::SrcColor, Blend::DestColor, false, true}); });
}

}  // namespace orvex::render
