#pragma once
// A small antialiased RGBA painter for the pack artwork. Shapes are signed
// distance functions, so every edge gets the same one-pixel ramp whatever the
// picture size, and painting is plain source-over in straight alpha.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace orvex::packgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // 0 to 1, straight alpha

    static Rgba FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    Rgba WithAlpha(float alpha) const { return {r, g, b, a * alpha}; }
    Rgba Scaled(float factor) const { return {r * factor, g * factor, b * factor, a}; }
};

struct Point {
    float x = 0, y = 0;
};

class Canvas {
  public:
    Canvas(int width, int height, Rgba fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Paints colour over pixel (x, y) with the given coverage 0 to 1.
    void Blend(int x, int y, Rgba colour, float coverage);
    void Fill(Rgba colour);
    // Makes the pixels whose centres lie in the box fully transparent.
    void ClearRect(float x0, float y0, float x1, float y1);
    // Paints every pixel of the box whose centre has a signed distance below
    // zero, ramping the edge over one pixel. distance takes pixel-centre
    // coordinates and returns pixels.
    void PaintShape(float x0, float y0, float x1, float y1,
                    const std::function<float(float, float)>& distance, Rgba colour);
    // As PaintShape, but the colour of each pixel comes from shade(x, y).
    void PaintShaded(float x0, float y0, float x1, float y1,
                     const std::function<float(float, float)>& distance,
                     const std::function<Rgba(float, float)>& shade);

    void FillRect(float x0, float y0, float x1, float y1, Rgba colour);
    void FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour);
    void StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float thickness,
                         Rgba colour);
    void FillCircle(float cx, float cy, float radius, Rgba colour);
    void StrokeCircle(float cx, float cy, float radius, float thickness, Rgba colour);
    // A line of the given thickness with round ends.
    void FillCapsule(Point a, Point b, float thickness, Rgba colour);
    void FillPolygon(std::span<const Point> points, Rgba colour);
    // A wedge of the disc between two angles in degrees, clockwise from up.
    void FillPie(float cx, float cy, float radius, float fromDegrees, float toDegrees, Rgba colour);
    // Vertical blend from top to bottom colour over the box, painted over.
    void VerticalGradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom);
    // A soft disc whose alpha falls smoothly from the centre to the radius.
    void Glow(float cx, float cy, float radius, Rgba colour);

    // 8-bit RGBA rows, top row first.
    std::vector<uint8_t> ToBytes() const;

  private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Signed distances, negative inside.
float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float radius);
float SegmentDistance(float x, float y, Point a, Point b);
float PolygonDistance(float x, float y, std::span<const Point> points);

}  // namespace orvex::packgen
