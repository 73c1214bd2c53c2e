#pragma once
// The layout model: every record of the loaded layout. There is no other copy
// of a layout in memory; the layout file fills these records, the designer
// edits them in place, the running board writes their live fields and the
// renderers, the panel input and the saved states read them.

#include <array>
#include <cstdint>

#include "render/model/alpha_record.h"
#include "render/model/cabinet_lamp_record.h"
#include "render/model/dotmat_record.h"
#include "render/model/lamp_record.h"
#include "render/model/layout_settings.h"
#include "render/model/reel_record.h"
#include "render/model/segs7_record.h"

namespace orvex::render {

struct LayoutModel {
    std::array<LampRecord, kLampCount> Lamps{};
    std::array<Segs7Record, kSegs7Count> Segs7{};
    std::array<ReelRecord, kReelCount> Reels{};
    std::array<AlphaRecord, kAlphaCount> Alphas{};
    DotMatRecord DotMat{};
    TriacLampRecord TriacLamp{};
    FloLampRecord FloLamp1{};
    FloLampRecord FloLamp2{};
    LayoutSettings Settings{};

    CabinetLampRecord& CabinetLampOf(CabinetLamp which);

    // The layout model's share of the emulator clear between layouts: the
    // fields marked Cleared in the descriptor tables become 0 or empty, in
    // every record except alphanumeric record 1, which keeps its values.
    void ClearForNextLayout();
};

}  // namespace orvex::render
