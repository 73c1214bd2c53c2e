/*
 * Clears the edit selection in the layout's records, one component kind at a time, leaving at most
 * the one named by the caller.
 */
#include "designer/selection.h"

namespace orvex::designer {
namespace {

// The member pointer lets one loop serve records of different types. An exception outside 0 to
// N-1, such as -1, matches no index, so every flag is cleared.
template <class Rec, size_t N>
void ClearAllBut(std::array<Rec, N>& records, int32_t Rec::*flag, int32_t exception) {
    for (size_t i = 0; i < N; ++i)
        if (static_cast<int32_t>(i) != exception) records[i].*flag = 0;
}

}  // namespace

void CancelLampSelections(render::LayoutModel& m, int32_t exception) {
    ClearAllBut(m.Lamps, &render::LampRecord::LampSelected, exception);
}

void Cancel7SegSelections(render::LayoutModel& m, int32_t exception) {
    ClearAllBut(m.Segs7, &render::Segs7Record::Segs7Selected, exception);
}

void Cancel7SegIndSelections(render::LayoutModel& m, int32_t segNum, int32_t exception) {
    // Both numbers must match for a flag to be spared. With segNum 2 and exception 5, LED 4 of
    // display 2 and LED 5 of display 3 are both cleared.
    for (int32_t d = 0; d < render::kSegs7Count; ++d)
        for (int32_t led = 0; led < render::kSegs7Slots; ++led)
            if (d != segNum || led != exception)
                m.Segs7[static_cast<size_t>(d)].Segs7LedSelected[static_cast<size_t>(led)] = 0;
}

void CancelReelSelections(render::LayoutModel& m, int32_t exception) {
    ClearAllBut(m.Reels, &render::ReelRecord::ReelSelected, exception);
}

void CancelAlphaSelections(render::LayoutModel& m, int32_t exception) {
    ClearAllBut(m.Alphas, &render::AlphaRecord::AlphaSelected, exception);
}

}  // namespace orvex::designer
