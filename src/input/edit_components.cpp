/*
 * Lets edit mode treat lamps, digits, LEDs, reels, alphanumeric displays and the dot matrix alike,
 * by switching on a Component's part to reach the right record of the LayoutModel. A Component is
 * only an index, so whoever builds one must keep its numbers in range. ScanSelected tests the
 * pointer against the areas of selected components and, on a press, has StartOperation record the
 * grab in EditState; later moves turn those numbers back into a Component through ComponentOfKind
 * and write through FieldsOf. InsideListed works from the band selection's lists instead of the
 * per-record selected flags.
 */
#include "input/edit_components.h"

#include <tuple>
#include <type_traits>

namespace orvex::input {
namespace {

// Reach of an edge band on each side of its edge, in canvas units: an edge at 100 is caught from
// 97 to 103.
constexpr float kBand = 3.0f;

size_t At(int32_t n) {
    return static_cast<size_t>(n);
}

}  // namespace

// Writes through to the layout record. One of fx and ix must be set: a default ComponentFields has
// neither, and the else branch would write through null.
void ComponentFields::SetX(double v) const {
    if (fx)
        *fx = static_cast<float>(v);
    else
        *ix = Nearest(v);
}

void ComponentFields::SetY(double v) const {
    if (fy)
        *fy = static_cast<float>(v);
    else
        *iy = Nearest(v);
}

// Segs7Visible picks between two uses of one record: 1 shows it as a digit, 2 as a group of LEDs,
// so a Digit and a Led of the same number are never both shown.
bool Shown(const render::LayoutModel& m, const Component& c) {
    switch (c.part) {
        case Part::Lamp: return m.Lamps[At(c.number)].LampDrawType != 0;
        case Part::Digit: return m.Segs7[At(c.number)].Segs7Visible == 1;
        case Part::Led: return m.Segs7[At(c.number)].Segs7Visible == 2;
        case Part::Reel: return m.Reels[At(c.number)].ReelType != 0;
        case Part::Alpha: return m.Alphas[At(c.number)].AlphaVisible != 0;
        case Part::DotMat: return m.DotMat.DotMatVisible != 0;
    }
    return false;
}

// Reads only the flags, so a hidden component can count as selected. For an LED, led must be a
// valid slot; its default of -1 is not.
bool Selected(const render::LayoutModel& m, const Component& c) {
    switch (c.part) {
        case Part::Lamp: return m.Lamps[At(c.number)].LampSelected != 0;
        case Part::Digit: return m.Segs7[At(c.number)].Segs7Selected != 0;
        case Part::Led: return m.Segs7[At(c.number)].Segs7LedSelected[At(c.led)] != 0;
        case Part::Reel: return m.Reels[At(c.number)].ReelSelected != 0;
        case Part::Alpha: return m.Alphas[At(c.number)].AlphaSelected != 0;
        case Part::DotMat: return m.DotMat.DotMatSelected != 0;
    }
    return false;
}

CanvasRect WholeRect(const render::LayoutModel& m, const Component& c) {
    switch (c.part) {
        case Part::Lamp: return LampRect(m.Lamps[At(c.number)]);
        case Part::Digit: return DigitRect(m.Segs7[At(c.number)]);
        case Part::Led: return LedRect(m.Segs7[At(c.number)], At(c.led));
        case Part::Reel: return ReelRect(m.Reels[At(c.number)]);
        case Part::Alpha: return AlphaRect(m.Alphas[At(c.number)]);
        case Part::DotMat: return DotMatRect(m.DotMat);
    }
    return {};
}

bool HasBands(const Component& c) {
    return c.part != Part::Alpha && c.part != Part::DotMat;
}

// The move area is drawn in by one unit while the bands straddle the edges, so the two overlap and
// the order of testing decides. With T 10 and B 50, a lamp's move area runs from 11 to 49 and its
// bottom band from 47 to 53.
CanvasRect AreaRect(const render::LayoutModel& m, const Component& c, Area area) {
    const CanvasRect r = WholeRect(m, c);
    switch (area) {
        case Area::Move:
            if (c.part == Part::DotMat) return r;
            if (c.part == Part::Alpha) return {r.L + 1, r.T + 1, r.R, r.B - 1};
            return {r.L + 1, r.T + 1, r.R - 1, r.B - 1};
        case Area::Bottom: return {r.L, r.B - kBand, r.R, r.B + kBand};
        case Area::Top: return {r.L, r.T - kBand, r.R, r.T + kBand};
        case Area::Right: return {r.R - kBand, r.T, r.R + kBand, r.B};
        case Area::Left: {
            const render::ReelRecord* reel =
                c.part == Part::Reel ? &m.Reels[At(c.number)] : nullptr;
            // A disc's ReelX and ReelY are its centre, so its left edge is half a width back:
            // ReelX 200 and ReelW 101 give an edge at 149.5 and a band from 146.5 to 152.5.
            if (reel && reel->ReelType == kDiscReel) {
                // This band alone takes exact halves of the disc's size.
                const float hw = static_cast<float>(reel->ReelW) / 2.0f;
                const float hh = static_cast<float>(reel->ReelH) / 2.0f;
                const float left = reel->ReelX - hw;
                return {left - kBand, reel->ReelY - hh, left + kBand, reel->ReelY + hh};
            }
            return {r.L - kBand, r.T, r.L + kBand, r.B};
        }
    }
    return r;
}

// The pointers lead into m itself, so a write changes the layout at once and they must not outlive
// the record. LEDs fill ix and iy, the other parts fx and fy.
ComponentFields FieldsOf(render::LayoutModel& m, const Component& c) {
    switch (c.part) {
        case Part::Lamp: {
            render::LampRecord& r = m.Lamps[At(c.number)];
            return {&r.LampX, &r.LampY, nullptr, nullptr, &r.LampW, &r.LampH};
        }
        case Part::Digit: {
            render::Segs7Record& r = m.Segs7[At(c.number)];
            return {&r.Segs7X, &r.Segs7Y, nullptr, nullptr, &r.Segs7W, &r.Segs7H};
        }
        case Part::Led: {
            render::Segs7Record& r = m.Segs7[At(c.number)];
            const size_t j = At(c.led);
            return {nullptr, nullptr, &r.Segs7X2[j], &r.Segs7Y2[j], &r.Segs7W2[j], &r.Segs7H2[j]};
        }
        case Part::Reel: {
            render::ReelRecord& r = m.Reels[At(c.number)];
            return {&r.ReelX, &r.ReelY, nullptr, nullptr, &r.ReelW, &r.ReelH};
        }
        case Part::Alpha: {
            render::AlphaRecord& r = m.Alphas[At(c.number)];
            return {&r.AlphaX, &r.AlphaY, nullptr, nullptr, &r.AlphaW, &r.AlphaH};
        }
        case Part::DotMat:
            return {&m.DotMat.DotMatX, &m.DotMat.DotMatY, nullptr,
                    nullptr,           &m.DotMat.DotMatW, &m.DotMat.DotMatH};
    }
    return {};
}

// The range checks here are what make the unchecked indexing elsewhere valid for numbers taken
// from EditState. DM ignores number, and a seven-segment record needs a valid led only while it is
// shown as LEDs; a hidden one counts as a digit.
std::optional<Component> ComponentOfKind(const render::LayoutModel& m, int32_t editKind,
                                         int32_t number, int32_t led) {
    const auto in = [](int32_t n, int32_t count) { return n >= 0 && n < count; };
    switch (static_cast<render::EditKind>(editKind)) {
        case render::EditKind::Lamp:
            if (in(number, render::kLampCount)) return Component{Part::Lamp, number};
            break;
        case render::EditKind::Segs:
            if (!in(number, render::kSegs7Count)) break;
            if (m.Segs7[At(number)].Segs7Visible != 2) return Component{Part::Digit, number};
            if (in(led, render::kSegs7Slots)) return Component{Part::Led, number, led};
            break;
        case render::EditKind::Reel:
            if (in(number, render::kReelCount)) return Component{Part::Reel, number};
            break;
        case render::EditKind::Disp:
            if (in(number, render::kAlphaCount)) return Component{Part::Alpha, number};
            break;
        case render::EditKind::DM: return Component{Part::DotMat, 0};
        default: break;
    }
    return std::nullopt;
}

}  // namespace orvex::input

namespace orvex::input {
namespace {

template <size_t N>
int32_t ListCount(int32_t count) {
    return count < 0 ? 0 : (count > int32_t(N) ? int32_t(N) : count);
}

// Calls visit(component) for the valid entries of the four lists.
template <class Visit>
bool AnyListed(const render::EditState& e, Visit&& visit) {
    const auto walk = [&](const auto& list, int32_t count, Part part, int32_t size) {
        for (int32_t i = 0; i < ListCount<std::tuple_size_v<std::decay_t<decltype(list)>>>(count);
             ++i) {
            const int32_t n = list[static_cast<size_t>(i)];
            if (n >= 0 && n < size && visit(Component{part, n})) return true;
        }
        return false;
    };
    return walk(e.MultiSelLamps, e.MultiSelLampCount, Part::Lamp, render::kLampCount) ||
           walk(e.MultiSelSegs, e.MultiSelSegCount, Part::Digit, render::kSegs7Count) ||
           walk(e.MultiSelReels, e.MultiSelReelCount, Part::Reel, render::kReelCount) ||
           walk(e.MultiSelAlphas, e.MultiSelAlphaCount, Part::Alpha, render::kAlphaCount);
}

PointerShape ShapeOf(Area area) {
    switch (area) {
        case Area::Move: return PointerShape::Plus;
        case Area::Bottom:
        case Area::Top: return PointerShape::VerticalSize;
        default: return PointerShape::HorizontalSize;
    }
}

// Stores what a drag needs as it was at the press. Numbers go in one-based because 0 in an Enable
// field means no drag, so lamp 0 is stored as 1.
void StartOperation(render::LayoutModel& m, const render::ViewState& v, render::EditState& e,
                    const Component& c, Area area, float x, float y) {
    const ComponentFields f = FieldsOf(m, c);
    const int32_t number = c.part == Part::DotMat ? 1 : c.number + 1;
    const int32_t led = c.part == Part::Led ? c.led + 1 : 0;
    const double s = v.Scale;
    switch (area) {
        case Area::Move:
            e.DragEnable = number;
            if (led) e.DragEnable2 = led;
            // The offset from pointer to position, which ApplyMove adds back: Y 100 pressed at y
            // 250 with scale 2 stores -25, and a pointer at 270 then gives 110.
            e.NSDragStartVal = Nearest(f.Y() - y / s);
            e.EWDragStartVal = Nearest(f.X() - x / s);
            e.NSDragStaticStartVal = Nearest(f.Y());
            e.EWDragStaticStartVal = Nearest(f.X());
            break;
        case Area::Bottom:
            e.NSResizeEnable = number;
            if (led) e.NSResizeEnable2 = led;
            // Resizes keep the pointer in window pixels and the size in canvas units; ApplyEdge
            // scales the difference. Top and left also keep the position, since dragging those
            // edges moves it.
            e.NSResizeStartVal = Nearest(y);
            e.NSResizeStaticStartVal = *f.h;
            break;
        case Area::Top:
            e.YNSResizeEnable = number;
            if (led) e.YNSResizeEnable2 = led;
            e.YNSResizeStartVal = Nearest(y);
            e.YNSResizeStaticStartVal = *f.h;
            e.YNSResizeStaticStartVal2 = Nearest(f.Y());
            break;
        case Area::Right:
            e.EWResizeEnable = number;
            if (led) e.EWResizeEnable2 = led;
            e.EWResizeStartVal = Nearest(x);
            e.EWResizeStaticStartVal = *f.w;
            break;
        case Area::Left:
            e.XEWResizeEnable = number;
            if (led) e.XEWResizeEnable2 = led;
            e.XEWResizeStartVal = Nearest(x);
            e.XEWResizeStaticStartVal = *f.w;
            e.XEWResizeStaticStartVal2 = Nearest(f.X());
            break;
    }
}

// The order is the priority where areas overlap: at a lower right corner the bottom band wins over
// the right one. Move must stay first, because ScanSelected stops after it for parts without
// bands.
constexpr Area kAreas[] = {Area::Move, Area::Bottom, Area::Top, Area::Right, Area::Left};

}  // namespace

bool InsideListed(const render::LayoutModel& m, const render::ViewState& v,
                  const render::EditState& e, float x, float y) {
    return AnyListed(e,
                     [&](const Component& c) { return InsideOnWindow(v, WholeRect(m, c), x, y); });
}

ScanResult ScanSelected(ScanMode mode, render::LayoutModel& m, const render::ViewState& v,
                        render::EditState& e, bool shift, float x, float y) {
    ScanResult result;
    const bool press = mode == ScanMode::Press;
    // One test; true when it hit and the scan ends.
    const auto test = [&](const Component& c, Area area) {
        // A component that is hidden or not selected leaves the pointer shape alone, so a scan
        // with nothing to test returns no shape and the caller keeps the current one.
        if (!Shown(m, c) || !Selected(m, c)) return false;
        const bool inside = InsideOnWindow(v, AreaRect(m, c, area), x, y);
        if (area == Area::Move && press && c.part == Part::Lamp) {
            // A selected lamp shows the move pointer at once; without Shift
            // its edge bands are tried next.
            result.pointer = inside ? PointerShape::Plus : PointerShape::Default;
            if (!inside || !shift) return false;
        } else {
            if (area == Area::Move && !shift) return false;
            if (!inside) {
                // A later miss overwrites the shape an earlier test left; a hit ends the scan, so
                // its shape is the one that stays.
                result.pointer = PointerShape::Default;
                return false;
            }
            result.pointer = ShapeOf(area);
        }
        if (press) StartOperation(m, v, e, c, area, x, y);
        result.hit = true;
        return true;
    };
    const auto component = [&](const Component& c) {
        for (Area area : kAreas) {
            if (area != Area::Move && !HasBands(c)) break;
            if (test(c, area)) return true;
        }
        return false;
    };
    const auto segs = [&] {
        for (int32_t n = 0; n < render::kSegs7Count; ++n) {
            if (m.Segs7[static_cast<size_t>(n)].Segs7Visible != 2) {
                if (component(Component{Part::Digit, n})) return true;
                continue;
            }
            // Each test runs over the group's eight LEDs before the next.
            for (Area area : kAreas)
                for (int32_t j = 0; j < render::kSegs7Slots; ++j)
                    if (test(Component{Part::Led, n, j}, area)) return true;
        }
        return false;
    };
    const auto range = [&](Part part, int32_t count) {
        for (int32_t n = 0; n < count; ++n)
            if (component(Component{part, n})) return true;
        return false;
    };
    const Component dotMat{Part::DotMat, 0};
    if (press) {
        // Each && runs the next pass only when the one before found nothing, so one press starts
        // at most one operation.
        if (!segs() && !range(Part::Reel, render::kReelCount) &&
            !range(Part::Alpha, render::kAlphaCount) && !range(Part::Lamp, render::kLampCount))
            component(dotMat);
    } else if (!component(dotMat) && !segs() && !range(Part::Reel, render::kReelCount) &&
               !range(Part::Alpha, render::kAlphaCount)) {
        range(Part::Lamp, render::kLampCount);
    }
    return result;
}

}  // namespace orvex::input
