// The drawing helpers the display and reel renderers share.

#include "render/displays/display_renderers.h"

#include <algorithm>

namespace orvex::render {

namespace gfx = platform::gfx;
namespace RS = gfx::RS;
namespace TSS = gfx::TSS;

// Turns canvas positions, grey levels and blend choices into the device calls that the display and
// reel renderers share. Callers set states, fill a quad and bind a texture before drawing, since
// the draw helpers only submit vertices. Positions go through ScreenX and ScreenY, while lamp and
// edit queries read the context without changing it. Grey copies a level clamped to 0-255 into the
// three colour bytes and leaves alpha at 0: 128 gives 0x808080.
D3DColor Grey(int32_t level) {
    return D3DColor(std::clamp(level, 0, 255)) * 0x010101u;
}

DisplayRenderers::DisplayRenderers(DisplayContext context) : ctx_(context) {}

// Null selects the idle view, so scorp_ can be read without a check. Only the pointer is kept: the
// view must outlive its use here.
void DisplayRenderers::SetScorpDisplay(const ScorpDisplayView* view) {
    scorp_ = view != nullptr ? view : &idleScorp_;
}

void DisplayRenderers::SetDotMatrix(const DotMatrixView* view) {
    dots_ = view != nullptr ? view : &idleDots_;
}

// Scroll is in canvas units and comes off before scaling: 120 with scroll 20 and scale 2 gives
// 200.
float DisplayRenderers::ScreenX(float canvasX) const {
    return (canvasX - float(ctx_.View.ScrollX)) * ctx_.View.Scale;
}

float DisplayRenderers::ScreenY(float canvasY) const {
    return (canvasY - float(ctx_.View.ScrollY)) * ctx_.View.Scale;
}

void DisplayRenderers::SetFilter(int32_t filter) {
    ctx_.Device.SetTextureStageState(0, TSS::MagFilter, uint32_t(filter));
    ctx_.Device.SetTextureStageState(0, TSS::MinFilter, uint32_t(filter));
}

void DisplayRenderers::SetStates(const BlendStates& states) {
    SetBlend(states.src, states.dest);
    SetRS(RS::AlphaBlendEnable, states.blend ? 1 : 0);
    SetRS(RS::AlphaTestEnable, states.test ? 1 : 0);
}

void DisplayRenderers::SetBlend(uint32_t src, uint32_t dest) {
    ctx_.Device.SetRenderState(RS::SrcBlend, src);
    ctx_.Device.SetRenderState(RS::DestBlend, dest);
}

void DisplayRenderers::SetRS(uint32_t state, uint32_t value) {
    ctx_.Device.SetRenderState(state, value);
}

void DisplayRenderers::Bind(const TexturePtr& texture) {
    ctx_.Device.SetTexture(0, texture);
}

// The corners go top left, top right, bottom left, bottom right, the order a two-triangle strip
// needs. Read as a line list, the same four give the top and bottom edges, which DrawOutline
// relies on.
void DisplayRenderers::SetQuad(std::array<TLVertex, 4>& quad, float left, float top, float right,
                               float bottom, D3DColor diffuse, float u0, float v0, float u1,
                               float v1) {
    quad[0] = TLVertex{left, top, 0.0f, 1.0f, diffuse, 0, u0, v0};
    quad[1] = TLVertex{right, top, 0.0f, 1.0f, diffuse, 0, u1, v0};
    quad[2] = TLVertex{left, bottom, 0.0f, 1.0f, diffuse, 0, u0, v1};
    quad[3] = TLVertex{right, bottom, 0.0f, 1.0f, diffuse, 0, u1, v1};
}

void DisplayRenderers::DrawStrip(const std::array<TLVertex, 4>& quad) {
    ctx_.Device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad.data(),
                                sizeof(TLVertex));
}

void DisplayRenderers::DrawLines(const std::array<TLVertex, 4>& lines) {
    ctx_.Device.DrawPrimitiveUP(gfx::PrimitiveType::LineList, 2, lines.data(), sizeof(TLVertex));
}

void DisplayRenderers::DrawOutline(std::array<TLVertex, 4>& lines, float left, float top,
                                   float right, float bottom, D3DColor colour) {
    const float l = ScreenX(left);
    const float t = ScreenY(top);
    const float r = ScreenX(right);
    const float b = ScreenY(bottom);
    Bind(ctx_.Textures.Components.AlphaPicture);
    SetQuad(lines, l, t, r, b, colour);
    DrawLines(lines);
    // The second batch pairs the corners the other way, for the left and right edges.
    lines = {
        TLVertex{l, t, 0.0f, 1.0f, colour, 0, 0, 0}, TLVertex{l, b, 0.0f, 1.0f, colour, 0, 0, 1},
        TLVertex{r, t, 0.0f, 1.0f, colour, 0, 1, 0}, TLVertex{r, b, 0.0f, 1.0f, colour, 0, 1, 1}};
    DrawLines(lines);
}

bool DisplayRenderers::EditingKind(EditKind kind) const {
    return ctx_.Edit.EditMode != 0 && ctx_.Edit.EditKind == int32_t(kind);
}

bool DisplayRenderers::SegInMultiSelection(int32_t record) const {
    const EditState& edit = ctx_.Edit;
    if (edit.MultiSelectActive == 0) return false;
    // The count is held to the array's size so the search cannot run past its end, and entries
    // beyond the count are ignored.
    const int32_t count = std::clamp(edit.MultiSelSegCount, 0, int32_t(edit.MultiSelSegs.size()));
    return std::find(edit.MultiSelSegs.begin(), edit.MultiSelSegs.begin() + count, record) !=
           edit.MultiSelSegs.begin() + count;
}

// Gives nothing for a number outside the lamp range, which the reel layers treat as dark. Without
// a lamp source in the context the record's own state is used as it stands.
std::optional<ShownLamp> DisplayRenderers::LampOrNull(int32_t lamp) const {
    if (lamp < 0 || lamp >= kLampCount) return std::nullopt;
    const LampRecord& record = ctx_.Layout.Lamps[size_t(lamp)];
    if (ctx_.Lamps == nullptr) return ShownLamp{record.LampLit, record.LampBrightness};
    return ctx_.Lamps->Shown(size_t(lamp), record);
}

}  // namespace orvex::render
