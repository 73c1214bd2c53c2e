// Edit-mode presses: group grab, the start of a move or edge drag, click
// selection, the selection band, and the right button's centring.

#include "input/edit_components.h"
#include "input/panel_input.h"

namespace orvex::input {

// Each step runs only when the ones before took no hold. Dragging comes before selecting and looks
// only at components already selected, so a press that finds just an unselected one selects it,
// and a later press can drag it.
void PanelInput::EditLeftPress(int32_t shift, float x, float y) {
    if (c_.Edit.MultiSelectActive != 0 && shift != 0 && GrabGroup(x, y)) return;
    if (StartDragOrResize(shift != 0, x, y)) return;
    if (SelectAt(x, y)) return;
    BandOrClear(shift, x, y);
}

// Moves nothing yet; it records the window point from which MoveGroup measures its first step.
// Without it the group would jump by the distance from an earlier gesture.
bool PanelInput::GrabGroup(float x, float y) {
    render::EditState& e = c_.Edit;
    e.GroupMoveHit = InsideListed(c_.Layout, c_.View, e, x, y) ? 1 : 0;
    if (e.GroupMoveHit == 0) {
        host_.SetPointer(PointerShape::Default);
        return false;
    }
    host_.SetPointer(PointerShape::Plus);
    e.GroupMoveLastX = x;
    e.GroupMoveLastY = y;
    return true;
}

// On a hit ScanSelected has already stored the drag in c_.Edit; what remains is the pointer, which
// can change on a miss too.
bool PanelInput::StartDragOrResize(bool shift, float x, float y) {
    const ScanResult scan = ScanSelected(ScanMode::Press, c_.Layout, c_.View, c_.Edit, shift, x, y);
    if (scan.pointer) host_.SetPointer(*scan.pointer);
    return scan.hit;
}

bool PanelInput::SelectAt(float x, float y) {
    render::LayoutModel& m = c_.Layout;
    const auto hit = [&](const Component& c) {
        return Shown(m, c) && InsideOnWindow(c_.View, WholeRect(m, c), x, y);
    };
    // Selecting one component ends any band and the group selection, so a Shift press no longer
    // grabs the old group. A led of -1 means the record itself.
    const auto select = [&](render::EditKind kind, int32_t number, int32_t led) {
        c_.Edit.RubberBandActive = 0;
        c_.Edit.MultiSelectActive = 0;
        if (led >= 0)
            render::SelectLed(c_.Edit, m, number, led);
        else
            render::SelectComponent(c_.Edit, m, kind, number);
        host_.ShowToolTab(kind, number, led);
        return true;
    };
    // Among overlapping components the lowest-numbered lamp wins, then
    // displays, reels, digits and LEDs, the dot matrix last.
    for (int32_t n = 0; n < render::kLampCount; ++n)
        if (hit({Part::Lamp, n})) return select(render::EditKind::Lamp, n, -1);
    for (int32_t n = 0; n < render::kAlphaCount; ++n)
        if (hit({Part::Alpha, n})) return select(render::EditKind::Disp, n, -1);
    for (int32_t n = 0; n < render::kReelCount; ++n)
        if (hit({Part::Reel, n})) return select(render::EditKind::Reel, n, -1);
    for (int32_t n = 0; n < render::kSegs7Count; ++n) {
        // Digit and Led need different Segs7Visible values, so only one of the two tests can hit
        // for a record.
        if (hit({Part::Digit, n})) return select(render::EditKind::Segs, n, -1);
        for (int32_t j = 0; j < render::kSegs7Slots; ++j)
            if (hit({Part::Led, n, j})) return select(render::EditKind::Segs, n, j);
    }
    if (hit({Part::DotMat, 0})) return select(render::EditKind::DM, 0, -1);
    return false;
}

// Without Shift only the flags are cleared. The group's lists keep their entries, but
// EditLeftPress and EditMove ignore them while MultiSelectActive is 0.
void PanelInput::BandOrClear(int32_t shift, float x, float y) {
    render::EditState& e = c_.Edit;
    if (shift != 0) {
        e.RubberBandActive = 1;
        e.RubberBandStartX = x;
        e.RubberBandStartY = y;
    } else {
        e.RubberBandActive = 0;
        e.MultiSelectActive = 0;
    }
}

void PanelInput::EditRightPress(int32_t shift, float x, float y) {
    render::EditState& e = c_.Edit;
    render::LayoutModel& m = c_.Layout;
    const render::ViewState& v = c_.View;
    // Unlike a move, centring needs the absolute canvas point, so the scroll is added: x 300 with
    // scale 2 and ScrollX 50 gives 200.
    const double cx = double(x) / v.Scale + v.ScrollX;
    const double cy = double(y) / v.Scale + v.ScrollY;
    if (e.EditBackPreview != 0) {
        const int32_t px = Nearest(cx);
        const int32_t py = Nearest(cy);
        // The host is asked first, so its check runs on each right press in preview, whatever the
        // image number is.
        if (host_.CheckForMenuEnable(px, py) != 0 && e.EditBackImage >= 3 && e.EditBackImage <= 6) {
            e.SavedX = px;
            e.SavedY = py;
            host_.OpenLampArtMenu(x, y);
        }
        return;
    }
    if (shift == 0) return;
    // Each selected component that reaches this gets the same point, so several end up stacked on
    // one centre. An LED's position is rounded.
    const auto centre = [&](const Component& c, double halfW, double halfH) {
        const ComponentFields f = FieldsOf(m, c);
        f.SetX(cx - halfW);
        f.SetY(cy - halfH);
    };
    switch (static_cast<render::EditKind>(e.EditKind)) {
        case render::EditKind::Lamp:
            for (int32_t n = 0; n < render::kLampCount; ++n) {
                const Component c{Part::Lamp, n};
                if (!Shown(m, c) || !Selected(m, c)) continue;
                const render::LampRecord& lamp = m.Lamps[static_cast<size_t>(n)];
                // The host's fit is asked for only when the option is on, and the centring is left
                // out when it returns nonzero. As lamp is a reference, the sizes below are read
                // after that call.
                const bool fitted = e.LampAutoSizeEnabled != 0 &&
                                    host_.LampAutoSize(n, Nearest(cx), Nearest(cy)) != 0;
                if (!fitted) centre(c, lamp.LampW / 2.0, lamp.LampH / 2.0);
                host_.RefreshTools(render::EditKind::Lamp);
            }
            break;
        case render::EditKind::Segs:
            for (int32_t n = 0; n < render::kSegs7Count; ++n) {
                const render::Segs7Record& digit = m.Segs7[static_cast<size_t>(n)];
                if (digit.Segs7Visible == 1 && digit.Segs7Selected != 0) {
                    centre({Part::Digit, n}, digit.Segs7W / 2.0, digit.Segs7H / 2.0);
                    host_.RefreshTools(render::EditKind::Segs);
                } else if (digit.Segs7Visible == 2) {
                    // Each LED is centred by its own flag and size; Segs7Selected plays no part
                    // for a group.
                    for (int32_t j = 0; j < render::kSegs7Slots; ++j) {
                        const auto k = static_cast<size_t>(j);
                        if (digit.Segs7LedSelected[k] == 0) continue;
                        centre({Part::Led, n, j}, digit.Segs7W2[k] / 2.0, digit.Segs7H2[k] / 2.0);
                        host_.RefreshTools(render::EditKind::Segs);
                    }
                }
            }
            break;
        case render::EditKind::Reel:
            for (int32_t n = 0; n < render::kReelCount; ++n) {
                const Component c{Part::Reel, n};
                if (!Shown(m, c) || !Selected(m, c)) continue;
                const render::ReelRecord& reel = m.Reels[static_cast<size_t>(n)];
                // A disc's position is its centre.
                if (reel.ReelType == kDiscReel)
                    centre(c, 0.0, 0.0);
                else
                    centre(c, reel.ReelW / 2.0, reel.ReelH / 2.0);
                host_.RefreshTools(render::EditKind::Reel);
            }
            break;
        case render::EditKind::Disp:
            for (int32_t n = 0; n < render::kAlphaCount; ++n) {
                const Component c{Part::Alpha, n};
                if (!Shown(m, c) || !Selected(m, c)) continue;
                const render::AlphaRecord& display = m.Alphas[static_cast<size_t>(n)];
                // The width is taken as 16 times AlphaW, so half of it is 8 times: an AlphaW of 10
                // puts AlphaX 80 units left of the point.
                centre(c, 8.0 * display.AlphaW, display.AlphaH / 2.0);
                host_.RefreshTools(render::EditKind::Disp);
            }
            break;
        case render::EditKind::DM: {
            const Component c{Part::DotMat, 0};
            // With DotMatW and DotMatH both 4, the position below becomes cx - 132 and cy - 40.
            if (!Shown(m, c) || !Selected(m, c)) break;
            // Whole-dot half extents, as the designer has always centred it.
            centre(c, 33.0 * m.DotMat.DotMatW, 10.0 * m.DotMat.DotMatH);
            host_.RefreshTools(render::EditKind::DM);
            break;
        }
        default: break;
    }
}

}  // namespace orvex::input
