/*
 * Paints antialiased shapes into a row-by-row array of float colours whose channels are not
 * multiplied by alpha. A shape is given as a distance function in pixels, negative inside and
 * positive outside. PaintShaded samples it at pixel centres, turns it into coverage and passes the
 * colour to Blend, which mixes it over what is there. Fill and ClearRect overwrite pixels directly
 * instead. ToBytes makes the final 8-bit form.
 */
#include "packgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvex::packgen {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

uint8_t ToByte(float v) {
    // Rounds instead of cutting off: 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

Rgba Rgba::FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Draws the colour over the pixel, with coverage scaling its alpha. Positions outside the canvas
// are ignored.
void Canvas::Blend(int x, int y, Rgba colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float sa = Clamp01(colour.a * coverage);
    // Leaving here also keeps outA above zero for the divisions below.
    if (sa <= 0.0f) return;
    Rgba& d = pixels_[static_cast<size_t>(y) * width_ + x];
    const float outA = sa + d.a * (1.0f - sa);
    const float keep = d.a * (1.0f - sa);
    // Dividing by outA undoes the alpha weighting. Half-transparent white over opaque black has sa
    // 0.5, keep 0.5 and outA 1, giving 0.5 grey; over a pixel with zero alpha, keep is 0 and the
    // colour comes through undarkened.
    d.r = (colour.r * sa + d.r * keep) / outA;
    d.g = (colour.g * sa + d.g * keep) / outA;
    d.b = (colour.b * sa + d.b * keep) / outA;
    d.a = outA;
}

// Replaces alpha as well, so a translucent fill leaves a translucent canvas rather than tinting
// the old picture.
void Canvas::Fill(Rgba colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Canvas::ClearRect(float x0, float y0, float x1, float y1) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // A pixel is cleared whole or not at all, by its centre. The far edges are excluded,
            // so rectangles sharing an edge don't both clear the same pixel.
            if (px >= x0 && px < x1 && py >= y0 && py < y1) {
                pixels_[static_cast<size_t>(y) * width_ + x] = Rgba{};
            }
        }
    }
}

void Canvas::PaintShape(float x0, float y0, float x1, float y1,
                        const std::function<float(float, float)>& distance, Rgba colour) {
    PaintShaded(x0, y0, x1, y1, distance, [&](float, float) { return colour; });
}

void Canvas::PaintShaded(float x0, float y0, float x1, float y1,
                         const std::function<float(float, float)>& distance,
                         const std::function<Rgba(float, float)>& shade) {
    // The box corners may come in either order. It gets a margin for the soft edge and is cut to
    // the canvas, so a shape wholly outside gives an empty loop.
    const int left = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))) - 1);
    const int right = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(x0, x1))) + 1);
    const int top = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))) - 1);
    const int bottom = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(y0, y1))) + 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // The edge blends over one pixel: distance -0.5 gives full coverage, 0 gives half and
            // 0.5 none. A wide rectangle starting at x 2 thus covers pixel 2 (centre 2.5) fully
            // and pixel 1 not at all, which keeps whole-number edges sharp.
            const float coverage = Clamp01(0.5f - distance(px, py));
            if (coverage > 0.0f) Blend(x, y, shade(px, py), coverage);
        }
    }
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba colour) {
    FillRoundRect(x0, y0, x1, y1, 0.0f, colour);
}

void Canvas::FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour) {
    PaintShape(
        x0, y0, x1, y1,
        [=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, radius); }, colour);
}

void Canvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float thickness,
                             Rgba colour) {
    // The band lies half on each side of the outline, so the box must grow by the same half or the
    // outer part would be cut off.
    const float half = thickness / 2.0f;
    PaintShape(
        x0 - half, y0 - half, x1 + half, y1 + half,
        [=](float x, float y) {
            return std::abs(RoundRectDistance(x, y, x0, y0, x1, y1, radius)) - half;
        },
        colour);
}

void Canvas::FillCircle(float cx, float cy, float radius, Rgba colour) {
    PaintShape(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; }, colour);
}

void Canvas::StrokeCircle(float cx, float cy, float radius, float thickness, Rgba colour) {
    const float outer = radius + thickness / 2.0f;
    PaintShape(
        cx - outer, cy - outer, cx + outer, cy + outer,
        [=](float x, float y) {
            // With radius 10 and thickness 4, the distance is zero or below from 8 to 12 pixels
            // from the centre.
            return std::abs(std::hypot(x - cx, y - cy) - radius) - thickness / 2.0f;
        },
        colour);
}

// Points within half the thickness of the segment are covered, which gives round ends reaching
// past a and b.
void Canvas::FillCapsule(Point a, Point b, float thickness, Rgba colour) {
    const float half = thickness / 2.0f;
    PaintShape(
        std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
        std::max(a.y, b.y) + half,
        [=](float x, float y) { return SegmentDistance(x, y, a, b) - half; }, colour);
}

void Canvas::FillPolygon(std::span<const Point> points, Rgba colour) {
    if (points.size() < 3) return;
    float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    std::vector<Point> copy(points.begin(), points.end());
    // Capturing by reference is enough, as the distance function is used only during this call.
    PaintShape(
        x0, y0, x1, y1, [&copy](float x, float y) { return PolygonDistance(x, y, copy); }, colour);
}

void Canvas::FillPie(float cx, float cy, float radius, float fromDegrees, float toDegrees,
                     Rgba colour) {
    // A fan of short chords is exact enough at any size we paint.
    std::vector<Point> fan{{cx, cy}};
    // About one chord for two degrees: a 90 degree pie gets 45. The minimum of 2 keeps very thin
    // slices from dropping to a single chord.
    const int steps = std::max(2, static_cast<int>(std::ceil((toDegrees - fromDegrees) / 2.0f)));
    for (int i = 0; i <= steps; ++i) {
        const float degrees = fromDegrees + (toDegrees - fromDegrees) * i / steps;
        const float t = degrees * std::numbers::pi_v<float> / 180.0f;
        // Angles start at the top and run clockwise, since y grows downwards: 0 degrees is (cx, cy
        // - radius) and 90 is (cx + radius, cy).
        fan.push_back({cx + radius * std::sin(t), cy - radius * std::cos(t)});
    }
    FillPolygon(fan, colour);
}

void Canvas::VerticalGradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom) {
    // At least 1, so a rectangle without height doesn't divide by zero.
    const float span = std::max(1.0f, y1 - y0);
    PaintShaded(
        x0, y0, x1, y1,
        [=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, 0.0f); },
        [=](float, float y) {
            // Clamped because soft-edge pixels can have centres beyond the rectangle.
            const float t = Clamp01((y - y0) / span);
            return Rgba{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                        top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        });
}

void Canvas::Glow(float cx, float cy, float radius, Rgba colour) {
    PaintShaded(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; },
        [=](float x, float y) {
            const float t = Clamp01(1.0f - std::hypot(x - cx, y - cy) / radius);
            // Smooth falloff with no visible rim: the weight is 1 at the centre, 0.5 at half the
            // radius and about 0.16 at three quarters.
            return colour.WithAlpha(t * t * (3.0f - 2.0f * t));
        });
}

std::vector<uint8_t> Canvas::ToBytes() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (const Rgba& p : pixels_) {
        out.push_back(ToByte(p.r));
        out.push_back(ToByte(p.g));
        out.push_back(ToByte(p.b));
        out.push_back(ToByte(p.a));
    }
    return out;
}

// Measures from the centre with absolute offsets, so one corner's arithmetic serves all four.
float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
    const float hx = std::abs(x1 - x0) / 2.0f, hy = std::abs(y1 - y0) / 2.0f;
    // Capped at half the shorter side: a 20 by 10 box with radius 8 uses 5.
    const float r = std::min({radius, hx, hy});
    const float qx = std::abs(x - cx) - (hx - r);
    const float qy = std::abs(y - cy) - (hy - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The first term counts outside the inner box and the second inside it. For a box from (0,0)
    // to (20,10) with radius 0, the point (25,5) gives 5 and the centre gives -5.
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float SegmentDistance(float x, float y, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // Position of the nearest point along the line, 0 at a and 1 at b. A segment without length
    // uses 0, so the result is the distance to a.
    float t = lengthSquared > 0.0f ? ((x - a.x) * dx + (y - a.y) * dy) / lengthSquared : 0.0f;
    t = Clamp01(t);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// Needs at least one point, as it reads the last and first; FillPolygon makes sure of three.
float PolygonDistance(float x, float y, std::span<const Point> points) {
    float nearest = SegmentDistance(x, y, points.back(), points.front());
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        nearest = std::min(nearest, SegmentDistance(x, y, a, b));
        // Flips for each edge crossed to the right of the point, so areas enclosed twice count as
        // outside. The strict comparison counts a shared corner once and skips level edges, which
        // keeps the division from having a zero divisor.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside ? -nearest : nearest;
}

}  // namespace orvex::packgen
