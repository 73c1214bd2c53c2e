#pragma once
// The moving parts of the panel: the alphanumeric displays, seven-segment
// digits and LED groups, the dot matrix and the reels, drawn from the live
// layout records through the frame composition's PanelComponentRenderers.
//
//   alpha_displays.cpp   MPU4-style and Scorpion-style 16-character displays
//   seven_segment.cpp    seven-segment digits (both styles) and LED groups
//   dot_matrix.cpp       the dot-matrix component
//   reel_geometry.cpp    draw position, band window, band quad, reel frame
//   band_reels.cpp       band reels and their lighting styles
//   disc_reels.cpp       disc reels
//
// Like the rest of the panel, each procedure traps its own failures step by
// step, logs them under its own name and goes on, and never restores the
// render states it set. Nothing allocates per frame: every quad is written
// into a fixed four-vertex array and drawn from memory.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/common/status_log.h"
#include "platform/gfx/device.h"
#include "render/displays/board_views.h"
#include "render/model/edit_state.h"
#include "render/model/lamp_picture.h"
#include "render/model/layout_model.h"
#include "render/model/view_state.h"
#include "render/panel/component_renderers.h"
#include "render/panel/filter_settings.h"
#include "render/panel/panel_textures.h"

namespace orvex::render {

using platform::gfx::D3DColor;
using platform::gfx::TLVertex;

// Everything the renderers draw with and from; the frame composition's own
// objects, held by reference.
struct DisplayContext {
    platform::gfx::Device& Device;
    PanelTextures& Textures;
    LayoutModel& Layout;
    const ViewState& View;
    const EditState& Edit;
    const FilterSettings& Filters;
    // The displays of the board the layout runs on, as they are now.
    std::function<PanelDisplays()> Board;
    core::ErrorList& Errors;
    // The lamps as the panel's frame draws them; none: as their records say.
    const LampPicture* Lamps = nullptr;
};

// The 14-segment mask of a character code; 0 for the punctuation codes 44
// and 46 and for codes outside 0-63.
uint16_t MPU4AlphaConvert(int32_t code);

// Record 0's colour word: 0xFF000000 with the three colour settings, each
// divided by 63 and rounded, from the lowest byte up (so the setting named
// red tints the blue channel).
int32_t AlphaColourWord(int32_t red, int32_t green, int32_t blue);
// The colour word times a level, as a vertex colour. The alpha byte wraps
// as the 32-bit product does; each colour channel stops at 255 instead of
// carrying into its neighbour.
D3DColor AlphaDiffuse(int32_t colourWord, int32_t level);

// The grey of a level in all three channels with alpha 0; levels are kept
// within 0-255.
D3DColor Grey(int32_t level);

// The draw position P of a band reel in steps, before the steps fix.
int32_t ReelDrawPositionOf(const ReelRecord& reel, bool turnsBack);

// The part of the band picture a reel window shows, along the band.
struct BandWindow {
    float start = 0.0f;
    float end = 0.0f;
};
BandWindow BandWindowOf(int32_t steps, int32_t position, int32_t bounce, int32_t visibleSteps);

// The grey level of a lit reel lamp: its brightness rounded half to even,
// raised to the lower limit, then lowered to the upper one.
int32_t ReelLitLevel(double brightness, int32_t minOnBright, int32_t maxOnBright);

// A disc reel's turn in whole degrees (steps fixed beforehand).
double DiscAngleDegrees(const ReelRecord& reel);

class DisplayRenderers final : public PanelComponentRenderers {
  public:
    explicit DisplayRenderers(DisplayContext context);
    DisplayRenderers(const DisplayRenderers&) = delete;
    DisplayRenderers& operator=(const DisplayRenderers&) = delete;

    // The boards' views; null shows the idle view (all dark).
    void SetScorpDisplay(const ScorpDisplayView* view);
    void SetDotMatrix(const DotMatrixView* view);

    // alpha_displays.cpp
    void RenderMPU4AlphaDisplay_2D(int32_t display) override;
    void RenderScorp2AlphaDisplay_2D(int32_t display) override;

    // seven_segment.cpp
    void RenderMPU47SegDisplay(int32_t digit) override;
    void RenderScorp27SegDisplay(int32_t digit) override;
    void RenderMPU4LEDs(int32_t record) override;

    // dot_matrix.cpp
    void RenderDotMatrix() override;

    // band_reels.cpp
    void RenderNormalVerticalReelDisabledLamping(int32_t reel) override;
    void RenderNormalVerticalReelNormalLamping(int32_t reel) override;
    void RenderNormalVerticalReelDualColLamping(int32_t reel) override;
    void RenderNormalVerticalReelFlourescentLamping(int32_t reel) override;
    void RenderNormalHorizontalReelDisabledLamping(int32_t reel) override;
    void RenderNormalHorizontalReelNormalLamping(int32_t reel) override;
    void RenderNormalHorizontalReelDualColLamping(int32_t reel) override;

    // disc_reels.cpp
    void RenderDiscReelDisabledLamping(int32_t reel) override;

    // reel_geometry.cpp: sets ReelDrawPosition for the reel.
    void GetReelDrawPosition(int32_t reel);

    // The alphanumeric texture set in use, shared by both alphanumeric
    // renderers and advanced by fast rotation.
    int16_t AlphaGfxSet() const { return alphaGfxSet_; }
    int32_t ReelDrawPosition() const { return reelDrawPosition_; }

  private:
    enum class BandAxis { Vertical, Horizontal };
    enum class Lighting { Disabled, Normal, DualColour, Flourescent };
    struct BlendStates {
        uint32_t src;
        uint32_t dest;
        bool blend;
        bool test;
    };
    struct BandMember {
        std::string_view name;
        BandAxis axis;
        Lighting lighting;
        BlendStates symbolPass;
        bool frameSetsStates;
    };

    template <class F>
    void Guard(std::string_view procedure, F&& step) {
        try {
            step();
        } catch (...) {
            ctx_.Errors.LogCurrentException(procedure);
        }
    }

    float ScreenX(float canvasX) const;
    float ScreenY(float canvasY) const;
    void SetFilter(int32_t filter);
    void SetStates(const BlendStates& states);
    void SetBlend(uint32_t src, uint32_t dest);
    void SetRS(uint32_t state, uint32_t value);
    void Bind(const TexturePtr& texture);
    // Quad corners top-left, top-right, bottom-left, bottom-right in window
    // pixels, with texture coordinates u0-u1 and v0-v1.
    static void SetQuad(std::array<TLVertex, 4>& quad, float left, float top, float right,
                        float bottom, D3DColor diffuse, float u0 = 0, float v0 = 0, float u1 = 1,
                        float v1 = 1);
    void DrawStrip(const std::array<TLVertex, 4>& quad);
    void DrawLines(const std::array<TLVertex, 4>& lines);
    // The outline of a canvas rectangle with the plain texture: the top and
    // bottom edges, then the left and right edges.
    void DrawOutline(std::array<TLVertex, 4>& lines, float left, float top, float right,
                     float bottom, D3DColor colour);
    bool EditingKind(EditKind kind) const;
    bool SegInMultiSelection(int32_t record) const;
    bool AlphaSetExists() const;
    std::optional<ShownLamp> LampOrNull(int32_t lamp) const;

    void RenderAlphaDisplay(int32_t display, bool scorpion);
    void DigitBack(std::string_view name, const Segs7Record& s);
    void DigitGlassAndOutline(std::string_view name, int32_t record, const Segs7Record& s);
    // Filters, texture set and colour word; true on a fast-rotation call.
    bool AlphaBeginCall(std::string_view name);
    void RenderBandReel(int32_t reel, const BandMember& member);
    void BandQuad(const ReelRecord& r, BandAxis axis, D3DColor diffuse);
    void NormalLightLayers(int32_t reel, const BandMember& member);
    void DualColourLightLayers(int32_t reel, const BandMember& member);
    void FlourescentLightLayers(int32_t reel, const BandMember& member);
    void ReelFrame(std::string_view name, const ReelRecord& r, bool setStates);
    // A reel stored with 0 steps has 96 from its first drawn frame on.
    static void FixSteps(ReelRecord& r);
    struct ReelRect {
        float x0, y0, x1, y1;
    };
    ReelRect LightRect(const ReelRecord& r) const;

    DisplayContext ctx_;
    ScorpDisplayView idleScorp_{};
    DotMatrixView idleDots_{};
    const ScorpDisplayView* scorp_ = &idleScorp_;
    const DotMatrixView* dots_ = &idleDots_;

    int16_t alphaGfxSet_ = 0;
    int32_t reelDrawPosition_ = 0;

    std::array<TLVertex, 4> alphaQuad_{};
    std::array<TLVertex, 4> alphaFrame_{};
    std::array<TLVertex, 4> quad_{};   // seven-segment and dot-matrix quads
    std::array<TLVertex, 4> lines_{};  // their outlines
    std::array<TLVertex, 4> bandQuad_{};
    std::array<std::array<TLVertex, 4>, 3> lightLayers_{};
    std::array<TLVertex, 4> reelFrame_{};
    std::array<std::array<float, 2>, 4> discCorners_{};
};

}  // namespace orvex::render
