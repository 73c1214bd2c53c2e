/*
 * Decides for each lamp whether the frame's lit flag and brightness replace the drawn ones, and
 * reports whether the drawn picture changed.
 */
#include "render/model/lamp_picture.h"

#include <cmath>

namespace orvex::render {

bool LampPicture::Take(std::span<const LampRecord, kLampCount> lamps) {
    bool changed = false;
    for (size_t n = 0; n < lamps.size(); ++n) {
        const ShownLamp frame{lamps[n].LampLit != 0 ? 1 : 0, lamps[n].LampBrightness};
        ShownLamp& shown = shown_[n];
        const bool settled = frame.LampBrightness == lastBrightness_[n];
        lastBrightness_[n] = frame.LampBrightness;
        // A brightness that is not a number is never within the band.
        const bool inBand = std::abs(frame.LampBrightness - shown.LampBrightness) < kPhaseBand;
        // Drawn at 200, a lit lamp reading 210 and then 205 stays at 200; a second 205 counts as
        // settled and is drawn.
        if (taken_ && frame.LampLit == shown.LampLit && inBand && !settled) continue;
        changed = changed || !(frame == shown);
        shown = frame;
    }
    changed = changed || !taken_;
    taken_ = true;
    drawing_ = true;
    return changed;
}

}  // namespace orvex::render
