#pragma once
// The frame refresh the two 6809 boards share: lamp and segment times into
// levels and brightness, the long-term meter readings, and the display's
// characters as text.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "boards/common/board_services.h"
#include "chips/brightness/brightness.h"
#include "core/common/random.h"
#include "machine/io_records.h"
#include "render/model/layout_model.h"

namespace orvex::m1sys85 {

// The character each 6-bit display code shows.
inline constexpr std::array<std::string_view, 64> kAlphaCharTable = {
    "@", "A",        "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",
    "P", "Q",        "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "|", "^", "_",
    " ", "\xC2\xA3", "'", "#", "$", " ", " ", "'", "<", ">", "*", "+", ",",  "-", ".", "/",
    "0", "1",        "2", "3", "4", "5", "6", "7", "8", "9", "-", ";", "{",  "=", "}", "?"};

using AlphaCharTable = std::array<std::string_view, 64>;

// The 16 characters in reading order: position 15 first unless the layout
// reverses the display.
inline std::string AlphaText(const render::AlphaRecord& a,
                             const AlphaCharTable& table = kAlphaCharTable) {
    std::string text;
    for (int32_t i = 0; i < render::kAlphaPositions; ++i) {
        const int32_t pos = a.AlphaReverse ? i : render::kAlphaPositions - 1 - i;
        text += table[static_cast<size_t>(a.AlphaChars[static_cast<size_t>(pos)] & 0x3F)];
    }
    return text;
}

// Lamps from `lampCount` on are left as they are.
inline void RefreshLampLevels(render::LayoutModel& layout, int32_t minDimLevel, bool paying,
                              core::Random& random, size_t lampCount = render::kLampCount) {
    for (size_t n = 0; n < lampCount && n < layout.Lamps.size(); ++n) {
        render::LampRecord& lamp = layout.Lamps[n];
        const int32_t level =
            lamp.LampOffTime >= 1
                ? chips::CalcLampBrightness(lamp, lamp.LampOnTimeHeld, lamp.LampOffTime)
                : chips::CalcLampBrightness(lamp, lamp.LampOnTime, 0);
        lamp.LampLevel = level;
        if (level == lamp.LampPrevLevel) continue;
        if (level >= 1) {
            int32_t drawn = level;
            if (paying) {
                drawn = static_cast<int32_t>(
                    std::nearbyint(static_cast<double>(level / 2) + random.Rnd() * 10.0));
                if (drawn < 0) drawn = 0;
            }
            lamp.LampLit = 1;
            lamp.LampBrightness = std::max(drawn * 2 + 129, minDimLevel);
        } else if (lamp.LampPrevLevel > 0) {
            lamp.LampLit = 0;
        }
        lamp.LampPrevLevel = level;
    }
}

// Every lamp's live cells cleared at once, drawn dark at full brightness.
inline void ClearLamps(render::LayoutModel& layout) {
    for (render::LampRecord& lamp : layout.Lamps) {
        lamp.LampLit = lamp.LampOffTime = lamp.LampOnTime = lamp.LampLevel = 0;
        lamp.LampPrevLevel = lamp.LampLastOnTime = lamp.LampSpare = lamp.LampStoredLevel = 0;
        lamp.LampFadeStep = lamp.LampGlowStep = 0;
        lamp.LampBrightness = 255.0;
    }
}

inline void RefreshSegmentLevels(render::LayoutModel& layout) {
    for (size_t d = 0; d < 8; ++d) {
        render::Segs7Record& digit = layout.Segs7[d];
        for (size_t s = 0; s < 8; ++s) {
            const int32_t level = digit.Segs7SegOffTime[s] >= 1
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
}

// A count whose text is wider than eight characters has no reading and
// leaves it as it was; returns whether any meter held such a count.
inline bool CopyLongTermMeters(const machine::MeterTable& meters, int32_t profile,
                               boards::MoneyStatistics& statistics) {
    static constexpr boards::MoneyKind kKinds[] = {
        boards::MoneyKind::CashIn,   boards::MoneyKind::CashOut, boards::MoneyKind::TokenIn,
        boards::MoneyKind::TokenOut, boards::MoneyKind::Refill,  boards::MoneyKind::VTP};
    constexpr int32_t kMaxReading = 99999999;
    constexpr int32_t kMinReading = -9999999;  // eight characters with its sign
    bool tooHigh = false;
    for (int32_t m = 0; m < machine::kMeterCount; ++m) {
        const machine::MeterRecord& meter = meters.At(m, profile);
        if (meter.MeterSelect < 1 || meter.MeterSelect > 6) continue;
        if (meter.MeterValue < 0 || meter.MeterValue > kMaxReading) {
            tooHigh |= meter.MeterValue > kMaxReading || meter.MeterValue < kMinReading;
            continue;
        }
        statistics.SetLongTerm(kKinds[meter.MeterSelect - 1], meter.MeterValue);
    }
    return tooHigh;
}

}  // namespace orvex::m1sys85
