#pragma once
// What the display renderers read of other boards, as small read-only views
// the boards fill: the Scorpion alphanumeric controller (with the Scorpion 2
// option that routes it to the seven-segment digits) and the dot-matrix
// board's dots. The renderers never see a board, so they are tested with a
// view filled by hand; a layout without such a board shows the idle view.

#include <array>
#include <cstdint>

#include "render/model/alpha_record.h"
#include "render/model/dotmat_record.h"

namespace orvex::render {

struct ScorpDisplayView {
    std::array<int32_t, kAlphaPositions> DisplayChar{};  // segment pattern, bits 0-13
    std::array<int32_t, kAlphaPositions> BlankChar{};    // non-zero: position blanked
    std::array<int32_t, kAlphaPositions> FlashChar{};    // non-zero: position flashes
    std::array<int32_t, kAlphaPositions> DotChar{};      // 0 none, 1 comma, 2 point
    int32_t FlashOn = 0;                                 // flash phase; 0 the dark one
    // Scorpion 2 option: non-zero takes the seven-segment digits' segments
    // from DisplayChar and DotChar, 0 from lamps.
    int32_t Scorp2OptionUseDisplayPort = 0;
};

// Which of the panel's renderers draw a board's displays. A board with the
// MPU4's seven-segment digits has its groups of eight LEDs drawn too.
enum class AlphaStyle { None, MPU4, Scorp2 };
enum class SegStyle { None, MPU4, Scorp2 };

struct PanelDisplays {
    AlphaStyle Alpha = AlphaStyle::None;
    SegStyle Segs = SegStyle::None;
    // The dot-matrix board's picture, drawn in the machine area.
    bool DotMatrix = false;
    // The board's reels turn the other way: the sense of a reel's
    // ReelReverse swaps.
    bool ReelsTurnBack = false;
};

inline constexpr int32_t kDotMatDots = kDotMatRows * kDotMatColumns;

struct DotMatrixView {
    // Row-major, element row x 65 + column; non-zero is lit.
    std::array<int32_t, kDotMatDots> DotMatrixDots{};
};

}  // namespace orvex::render
