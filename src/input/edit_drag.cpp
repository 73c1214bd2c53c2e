// Edit-mode pointer moves and releases: the group move, the move and edge
// drags a press started, the selection band and the pointer feedback.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "input/edit_components.h"
#include "input/panel_input.h"

namespace orvex::input {
namespace {

// The values index the field arrays in ApplyEdge and FinishDragOrResize, so all three must keep
// the same order.
enum Edge : int32_t { kBottom, kTop, kRight, kLeft };

// An edge drag applies only to the kinds that have edge bands.
bool EdgesApply(int32_t editKind) {
    // Compares raw numbers, so it rests on the numbering of render::EditKind.
    return editKind >= 0 && editKind <= 2;
}

}  // namespace

// A group move that hits ends the handling, so one call never moves both the group and a single
// drag. ApplyMove lets the rest run, while the first active edge returns before PointerFeedback,
// so the pointer keeps its size shape during a resize.
void PanelInput::EditMove(int32_t buttons, int32_t shift, float x, float y) {
    render::EditState& e = c_.Edit;
    if (e.RubberBandActive != 0) {
        e.RubberBandEndX = x;
        e.RubberBandEndY = y;
    }
    if (e.MultiSelectActive != 0 && shift != 0 && buttons == kLeftButton && MoveGroup(x, y)) return;
    if (e.DragEnable != 0) ApplyMove(x, y);
    for (int32_t edge : {kBottom, kTop, kRight, kLeft})
        if (ApplyEdge(edge, x, y)) return;
    PointerFeedback(shift != 0, x, y);
}

// The hit is tested against the rectangles before they move. When the pointer outruns the group,
// nothing moves and the last point stays, so the next hit makes up the whole distance: last x 100,
// a miss, then a hit at 140 with scale 2 moves the group by 20.
bool PanelInput::MoveGroup(float x, float y) {
    render::EditState& e = c_.Edit;
    render::LayoutModel& m = c_.Layout;
    e.GroupMovePointerX = x;
    e.GroupMovePointerY = y;
    e.GroupMoveHit = InsideListed(m, c_.View, e, x, y) ? 1 : 0;
    if (e.GroupMoveHit == 0) {
        host_.SetPointer(PointerShape::Default);
        return false;
    }
    host_.SetPointer(PointerShape::Plus);
    const float dx = (x - e.GroupMoveLastX) / c_.View.Scale;
    const float dy = (y - e.GroupMoveLastY) / c_.View.Scale;
    // Clamps the count to the list's size and skips numbers that have no record, so a bad entry
    // moves nothing.
    const auto shift = [&](const auto& list, int32_t count, int32_t size, auto move) {
        const int32_t valid = std::clamp(count, 0, static_cast<int32_t>(list.size()));
        for (int32_t i = 0; i < valid; ++i) {
            const int32_t n = list[static_cast<size_t>(i)];
            if (n >= 0 && n < size) move(static_cast<size_t>(n));
        }
    };
    // A seven-segment record moves by its own position; an LED group's LEDs stay.
    shift(e.MultiSelAlphas, e.MultiSelAlphaCount, render::kAlphaCount, [&](size_t n) {
        m.Alphas[n].AlphaX += dx;
        m.Alphas[n].AlphaY += dy;
    });
    shift(e.MultiSelReels, e.MultiSelReelCount, render::kReelCount, [&](size_t n) {
        m.Reels[n].ReelX += dx;
        m.Reels[n].ReelY += dy;
    });
    shift(e.MultiSelSegs, e.MultiSelSegCount, render::kSegs7Count, [&](size_t n) {
        m.Segs7[n].Segs7X += dx;
        m.Segs7[n].Segs7Y += dy;
    });
    shift(e.MultiSelLamps, e.MultiSelLampCount, render::kLampCount, [&](size_t n) {
        m.Lamps[n].LampX += dx;
        m.Lamps[n].LampY += dy;
    });
    // Each call adds only the travel since the last one; without this the same distance would be
    // added again on the next move.
    e.GroupMoveLastX = x;
    e.GroupMoveLastY = y;
    return true;
}

// Works out the position afresh from the press offset and does not add to the current one, so
// repeating a call with the same point changes nothing and rounding does not build up.
void PanelInput::ApplyMove(float x, float y) {
    const render::EditState& e = c_.Edit;
    const auto c = ComponentOfKind(c_.Layout, e.EditKind, e.DragEnable - 1, e.DragEnable2 - 1);
    if (!c) return;
    const double s = c_.View.Scale;
    // The grab offset of the press, snapped down to whole canvas pixels; the
    // scroll takes no part, so scrolling during a move leaves it in place.
    const ComponentFields f = FieldsOf(c_.Layout, *c);
    // With a stored offset of -25 and scale 2, a pointer at 275 gives 112.5, which floor makes
    // 112; floor also takes -0.5 to -1.
    f.SetX(std::floor(x / s + e.EWDragStartVal));
    f.SetY(std::floor(y / s + e.NSDragStartVal));
    host_.RefreshTools(static_cast<render::EditKind>(e.EditKind));
}

// True means this edge's drag is active, even if no record was found for it; EditMove then skips
// the pointer feedback and FinishDragOrResize clears the drag.
bool PanelInput::ApplyEdge(int32_t edge, float x, float y) {
    render::EditState& e = c_.Edit;
    const std::array<std::pair<int32_t, int32_t>, 4> fields = {{
        {e.NSResizeEnable, e.NSResizeEnable2},
        {e.YNSResizeEnable, e.YNSResizeEnable2},
        {e.EWResizeEnable, e.EWResizeEnable2},
        {e.XEWResizeEnable, e.XEWResizeEnable2},
    }};
    const auto [number, led] = fields[static_cast<size_t>(edge)];
    if (number == 0 || !EdgesApply(e.EditKind)) return false;
    // A drag begun on a component of another kind changes nothing unless the
    // current kind has a record of that number.
    const auto c = ComponentOfKind(c_.Layout, e.EditKind, number - 1, led - 1);
    if (!c) return true;
    const ComponentFields f = FieldsOf(c_.Layout, *c);
    const double s = c_.View.Scale;
    // No minimum size: an edge dragged past the opposite one leaves a negative size.
    switch (edge) {
        // Height 40, pressed at y 200 and dragged to 230 with scale 2, gives 40 + 15 = 55.
        case kBottom:
            *f.h = Nearest(e.NSResizeStaticStartVal - (e.NSResizeStartVal - y) / s);
            break;
        case kTop: {
            // Upward travel is positive; it adds to the height and is taken off the position.
            // Height 40 and Y 100, dragged from 200 to 180 with scale 2, become 50 and 90, so
            // their sum stays 140.
            const double travel = (e.YNSResizeStartVal - y) / s;
            *f.h = Nearest(travel + e.YNSResizeStaticStartVal);
            f.SetY(e.YNSResizeStaticStartVal2 - travel);
            break;
        }
        case kRight: *f.w = Nearest(e.EWResizeStaticStartVal - (e.EWResizeStartVal - x) / s); break;
        default: {
            const double travel = (e.XEWResizeStartVal - x) / s;
            *f.w = Nearest(travel + e.XEWResizeStaticStartVal);
            f.SetX(e.XEWResizeStaticStartVal2 - travel);
            break;
        }
    }
    host_.RefreshTools(static_cast<render::EditKind>(e.EditKind));
    return true;
}

void PanelInput::PointerFeedback(bool shift, float x, float y) {
    const ScanResult scan =
        ScanSelected(ScanMode::Feedback, c_.Layout, c_.View, c_.Edit, shift, x, y);
    if (scan.pointer) host_.SetPointer(*scan.pointer);
}

void PanelInput::CloseBand(float x, float y) {
    render::EditState& e = c_.Edit;
    const render::LayoutModel& m = c_.Layout;
    const render::ViewState& v = c_.View;
    e.MultiSelectActive = 1;
    e.RubberBandEndX = x;
    e.RubberBandEndY = y;
    // The band may be dragged in any direction, so its corners are put in order first.
    const float bl = std::min(e.RubberBandStartX, x);
    const float br = std::max(e.RubberBandStartX, x);
    const float bt = std::min(e.RubberBandStartY, y);
    const float bb = std::max(e.RubberBandStartY, y);
    const auto enclosed = [&](const CanvasRect& r) {
        // The rectangle is brought to window pixels, where the band was recorded. The comparisons
        // are strict, so a component that touches the band's edge stays out.
        const float s = v.Scale;
        const auto sx = static_cast<float>(v.ScrollX);
        const auto sy = static_cast<float>(v.ScrollY);
        return bl < (r.L - sx) * s && (r.R - sx) * s < br && bt < (r.T - sy) * s &&
               (r.B - sy) * s < bb;
    };
    e.MultiSelLampCount = 0;
    e.MultiSelSegCount = 0;
    e.MultiSelAlphaCount = 0;
    e.MultiSelReelCount = 0;
    host_.ClearMultiSelList();
    // Hidden components are taken too; the dot matrix never is.
    const auto take = [&](std::string_view label, int32_t n, auto& list, int32_t& count) {
        // The old count is the slot and is not checked, so each list needs room for every record
        // of its kind.
        list[static_cast<size_t>(count++)] = n;
        host_.AddMultiSelListEntry(std::string(label) + " " + std::to_string(n));
    };
    for (int32_t n = 0; n < render::kLampCount; ++n)
        if (enclosed(LampRect(m.Lamps[static_cast<size_t>(n)])))
            take("Lamp", n, e.MultiSelLamps, e.MultiSelLampCount);
    for (int32_t n = 0; n < render::kSegs7Count; ++n)
        if (enclosed(DigitRect(m.Segs7[static_cast<size_t>(n)])))
            take("Segs", n, e.MultiSelSegs, e.MultiSelSegCount);
    for (int32_t n = 0; n < render::kAlphaCount; ++n)
        if (enclosed(AlphaRect(m.Alphas[static_cast<size_t>(n)])))
            take("Alpha", n, e.MultiSelAlphas, e.MultiSelAlphaCount);
    for (int32_t n = 0; n < render::kReelCount; ++n)
        if (enclosed(ReelRect(m.Reels[static_cast<size_t>(n)])))
            take("Reel", n, e.MultiSelReels, e.MultiSelReelCount);
}

// Applies the release point as a last move, then ends the first active edge drag. A plain move
// returns false and leaves DragEnable set.
bool PanelInput::FinishDragOrResize(float x, float y) {
    render::EditState& e = c_.Edit;
    if (e.DragEnable != 0) ApplyMove(x, y);
    const std::array<int32_t*, 4> fields = {&e.NSResizeEnable, &e.YNSResizeEnable,
                                            &e.EWResizeEnable, &e.XEWResizeEnable};
    for (int32_t edge : {kBottom, kTop, kRight, kLeft}) {
        if (!ApplyEdge(edge, x, y)) continue;
        // The pointer keeps its size shape until the next move.
        *fields[static_cast<size_t>(edge)] = 0;
        return true;
    }
    return false;
}

}  // namespace orvex::input
