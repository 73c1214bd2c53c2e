#pragma once
// The edit selection: one component of each kind carries its record's
// selected flag. The caller sets the flag of the component it keeps, then
// clears the rest of the kind with these; none sets a flag and none touches
// the excepted component's flag.

#include <cstdint>

#include "render/model/layout_model.h"

namespace orvex::designer {

void CancelLampSelections(render::LayoutModel& m, int32_t exception);
// Display flags only; the LED flags are left.
void Cancel7SegSelections(render::LayoutModel& m, int32_t exception);
// Every LED flag of every display but LED `exception` of display `segNum`;
// the display flags are left.
void Cancel7SegIndSelections(render::LayoutModel& m, int32_t segNum, int32_t exception);
void CancelReelSelections(render::LayoutModel& m, int32_t exception);
void CancelAlphaSelections(render::LayoutModel& m, int32_t exception);

}  // namespace orvex::designer
