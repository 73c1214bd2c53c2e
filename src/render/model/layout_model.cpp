/*
 * Maps a cabinet lamp selector to its record in the layout, and resets the layout's records one by
 * one through the Cleared flags of their descriptor tables.
 */
#include "render/model/layout_model.h"

namespace orvex::render {

CabinetLampRecord& LayoutModel::CabinetLampOf(CabinetLamp which) {
    switch (which) {
        case CabinetLamp::FloLamp1: return FloLamp1;
        case CabinetLamp::FloLamp2: return FloLamp2;
        // Any other selector value ends here, so the caller gets a real record to refer to.
        default: return TriacLamp;
    }
}

// Fields without the flag keep their values, for example ReelBounceMin and Segs7BG.
void LayoutModel::ClearForNextLayout() {
    using machine::ClearMarkedFields;
    ClearMarkedFields(Settings);
    ClearMarkedFields(TriacLamp);
    ClearMarkedFields(FloLamp1);
    ClearMarkedFields(FloLamp2);
    for (LampRecord& lamp : Lamps) ClearMarkedFields(lamp);
    for (ReelRecord& reel : Reels) ClearMarkedFields(reel);
    ClearMarkedFields(DotMat);
    ClearMarkedFields(Alphas[0]);
    for (Segs7Record& digit : Segs7) ClearMarkedFields(digit);
}

}  // namespace orvex::render
