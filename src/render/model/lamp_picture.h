#pragma once
// What the panel draws of each lamp. A multiplexed lamp's brightness at the
// end of a frame depends on where in the multiplex the frame ended: where
// the multiplex period does not divide the frame, an idle lamp's level
// differs a little from frame to frame and no frame would repeat. The
// picture takes a lamp's lit flag and brightness as the frame refresh left
// them, but holds its drawn brightness while the lamp's brightness stays
// within the band a multiplex's phase moves it, so that an unchanging lamp
// pattern draws an unchanging frame. A brightness that stood still for two
// frames is taken as it is, so a lamp that settles is drawn exactly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/model/lamp_record.h"

namespace orvex::render {

// A lamp as drawn, under the record's names.
struct ShownLamp {
    int32_t LampLit = 0;
    double LampBrightness = 0.0;

    bool operator==(const ShownLamp&) const = default;
};

class LampPicture {
  public:
    // Two brightness levels (129 + 2 per level) for each of the seven
    // levels a multiplex phase moves a lit lamp by, and one more.
    static constexpr double kPhaseBand = 16.0;

    // Takes a frame's lamps, which are drawn as the picture holds them
    // until Release; true when anything drawn changed.
    bool Take(std::span<const LampRecord, kLampCount> lamps);
    void Release() { drawing_ = false; }
    // How lamp `n` is drawn: as the picture holds it within a taken frame,
    // as its record says for a piece drawn on its own.
    ShownLamp Shown(size_t n, const LampRecord& record) const {
        return drawing_ ? shown_[n] : ShownLamp{record.LampLit, record.LampBrightness};
    }

  private:
    std::array<ShownLamp, kLampCount> shown_{};
    std::array<double, kLampCount> lastBrightness_{};
    bool taken_ = false;
    bool drawing_ = false;
};

}  // namespace orvex::render
