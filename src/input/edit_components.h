#pragma once
// The components edit mode works on, one interface over the record kinds:
// whether each is shown and selected, its rectangle and the areas a press
// tests (move area and the four edge bands), and its position and size.

#include <cstdint>
#include <optional>

#include "input/panel_geometry.h"
#include "input/panel_host.h"
#include "render/model/edit_state.h"
#include "render/model/layout_model.h"

namespace orvex::input {

enum class Part { Lamp, Digit, Led, Reel, Alpha, DotMat };

struct Component {
    Part part = Part::Lamp;
    int32_t number = 0;  // record number (the group's for an LED)
    int32_t led = -1;    // LED 0-7 of a group
};

enum class Area { Move, Bottom, Top, Right, Left };

// Position and size fields; an LED's position is whole numbers.
struct ComponentFields {
    float* fx = nullptr;
    float* fy = nullptr;
    int32_t* ix = nullptr;
    int32_t* iy = nullptr;
    int32_t* w = nullptr;
    int32_t* h = nullptr;

    double X() const { return fx ? double(*fx) : double(*ix); }
    double Y() const { return fy ? double(*fy) : double(*iy); }
    // Sets the position; an LED's is rounded.
    void SetX(double v) const;
    void SetY(double v) const;
};

bool Shown(const render::LayoutModel& m, const Component& c);
bool Selected(const render::LayoutModel& m, const Component& c);
CanvasRect WholeRect(const render::LayoutModel& m, const Component& c);
// Alphanumeric displays and the dot matrix have a move area only.
bool HasBands(const Component& c);
CanvasRect AreaRect(const render::LayoutModel& m, const Component& c, Area area);
ComponentFields FieldsOf(render::LayoutModel& m, const Component& c);

// The component numbered `number` (and LED `led` of a group) in the kind the
// tool window edits; none when the kind has no such record.
std::optional<Component> ComponentOfKind(const render::LayoutModel& m, int32_t editKind,
                                         int32_t number, int32_t led);

// Whether window point (x, y) lies inside the whole rectangle of any
// component of the band selection (a seven-segment record by its own
// rectangle, an LED group's too).
bool InsideListed(const render::LayoutModel& m, const render::ViewState& v,
                  const render::EditState& e, float x, float y);

// The edge and move-area tests of the selected components. A press visits
// seven-segment records, reels, alphanumeric displays, lamps, then the dot
// matrix and starts what its first hit finds; the pointer feedback of a move
// visits the dot matrix first and starts nothing.
enum class ScanMode { Press, Feedback };
struct ScanResult {
    bool hit = false;
    std::optional<PointerShape> pointer;  // the shape the tests left, if any applied
};
ScanResult ScanSelected(ScanMode mode, render::LayoutModel& m, const render::ViewState& v,
                        render::EditState& e, bool shift, float x, float y);

}  // namespace orvex::input
