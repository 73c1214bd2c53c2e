#include <algorithm>
#include <cmath>

#include "boards/castle/castle_board.h"
#include "boards/common/alpha_chars.h"
#include "chips/brightness/brightness.h"

namespace orvex::castle {

namespace {

constexpr size_t kLiveLamps = 64;
constexpr size_t kLiveDigits = 8;

}  // namespace

// Once a frame: the timing counters of the first 64 lamps and 8 digits into
// levels and brightness, the frame counted, the panel drawn. Nothing on this
// board drives the counters, so the panel stays as the layout left it unless
// something else fed them. While a payout output is energised, lit lamps
// show at about half level with a flicker.
void CastleBoard::Castle1LampDispUpdate() {
    try {
        auto& lamps = m_.Layout.Lamps;
        for (size_t n = 0; n < kLiveLamps; ++n) {
            render::LampRecord& lamp = lamps[n];
            const int32_t level =
                lamp.LampOffTime >= 1
                    ? chips::CalcLampBrightness(lamp, lamp.LampOnTimeHeld, lamp.LampOffTime)
                    : chips::CalcLampBrightness(lamp, lamp.LampOnTime, 0);
            lamp.LampLevel = level;
            if (level == lamp.LampPrevLevel) continue;
            if (level < 1) {
                if (lamp.LampPrevLevel > 0) lamp.LampLit = 0;
            } else {
                int32_t shown = level;
                for (int32_t c = 0; c < machine::kSolenoidCount; ++c) {
                    if (!m_.Solenoids.At(c, m_.CurrentProfile).CoinActive) continue;
                    shown = static_cast<int32_t>(
                        std::nearbyint(static_cast<double>(level / 2) + s_.Random.Rnd() * 10.0));
                }
                lamp.LampLit = 1;
                lamp.LampBrightness = std::max(shown, 0) * 2 + 129;
            }
            lamp.LampPrevLevel = level;
        }
        for (size_t d = 0; d < kLiveDigits; ++d) {
            render::Segs7Record& digit = m_.Layout.Segs7[d];
            for (size_t s = 0; s < render::kSegs7Slots; ++s) {
                const int32_t level =
                    digit.Segs7SegOffTime[s] >= 1
                        ? chips::CalcSegmentBrightness(digit.Segs7SegStoredLevel[s],
                                                       digit.Segs7SegOnTimeHeld[s],
                                                       digit.Segs7SegOffTime[s])
                        : chips::CalcSegmentBrightness(digit.Segs7SegStoredLevel[s],
                                                       digit.Segs7SegOnTime[s], 0);
                digit.Segs7SegLevel[s] = level;
                if (level == digit.Segs7SegPrevLevel[s]) continue;
                if (level > 0) digit.Segs7SegBright[s] = level * 2 + 192;
                digit.Segs7SegPrevLevel[s] = level;
            }
        }
        ++loop_.FrameCounter;
        ++framesDrawn_;
    } catch (...) {
        m_.Errors.LogCurrentException("Castle1LampDispUpdate");
    }
    s_.Frames.Render();
}

std::string CastleBoard::DisplayText() const {
    const render::AlphaRecord& a = m_.Layout.Alphas[0];
    std::string text;
    for (int32_t i = 0; i < render::kAlphaPositions; ++i) {
        const int32_t pos = a.AlphaReverse != 0 ? i : render::kAlphaPositions - 1 - i;
        text +=
            boards::kAlphaChars[static_cast<size_t>(a.AlphaChars[static_cast<size_t>(pos)] & 0x3F)];
    }
    return text;
}

}  // namespace orvex::castle
