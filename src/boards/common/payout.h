#pragma once
// The coin a payout solenoid pays and the meter pulses a meter port drives
// and counts, as the MPU3, the System 83, the Scorpion, the M1 and the
// System 85 handle them alike.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "boards/common/board_records.h"
#include "render/model/lamp_record.h"

namespace orvex::boards {

// Every lamp's fade time, and glow time when given, as a payout output sets
// them. Where several enabled outputs are looked at in turn the last one
// decides, so a board sets the lamps once, after the last: the port is
// written many times a second and the lamps are a few hundred records.
inline void SetLampFades(std::span<render::LampRecord> lamps, int32_t fade,
                         std::optional<int32_t> glow = std::nullopt) {
    for (render::LampRecord& lamp : lamps) {
        lamp.LampFadeTime = fade;
        if (glow) lamp.LampGlowTime = *glow;
    }
}

// The pence of each solenoid coin kind 1-8; kinds 6-8 are tokens.
inline constexpr std::array<int32_t, 9> kSolenoidCoinPence = {0, 2, 10, 20, 50, 100, 10, 20, 20};
inline constexpr int32_t kFirstPayoutSample = 24;
inline constexpr int32_t kPayoutSamples = 5;

// A solenoid just energised: its coin goes to the online game and the
// challenge total, the solenoid counts it, and one of the payout sounds
// plays. A solenoid with no coin kind counts and sounds but pays nothing.
inline void PayOneCoin(machine::CoinRecord& coin, const BoardServices& s) {
    const int32_t kind = coin.CoinSelect;
    const int32_t pence =
        kind >= 1 && kind <= 8 ? kSolenoidCoinPence[static_cast<size_t>(kind)] : 0;
    if (pence != 0 && s.Online.OnlineGameRunning() && s.Online.OnlineMode() == 0) {
        if (kind <= 5) {
            s.Online.SendCoinOut(pence);
        } else {
            s.Online.SendTokenOut(pence);
        }
    }
    if (pence != 0 && s.Online.ChallengeActive() && s.Online.ChallengeMode() == 0)
        s.Online.AddToRunningTotal(pence);
    ++coin.CoinsPaid;
    const auto pick = static_cast<int32_t>(s.Random.Rnd() * kPayoutSamples);
    s.Samples.PlayExtraSample(kFirstPayoutSample + std::min(pick, kPayoutSamples - 1),
                              s.Samples.ExtraVol(), 0.5f);
}

// Every meter tick of `tick` passes: each meter pulse that has lasted past
// `countsAfter` passes counts once. The meter counts it, the statistics
// count its money kind (1-4), a coin or token in (kinds 1 and 3) goes to the
// online game and the challenge total as 10p, and `play(sample, volume, hz)`
// plays one of nine clicks pitched by the meter's number. `s` is any record
// of the board's Online, Random, Samples and Statistics services. Inlined
// into each board's meter tick, which runs every few passes.
template <class Services, class PlayClick>
[[gnu::always_inline]] inline void RunMeterPulses(int32_t tick, int32_t countsAfter,
                                                  int32_t profile, machine::MeterTable& meters,
                                                  machine::MeterPulseTimers& pulses,
                                                  const Services& s, PlayClick&& play) {
    constexpr int32_t kFirstClick = 34;
    constexpr int32_t kClicks = 9;
    for (int32_t i = 0; i < machine::kMeterCount; ++i) {
        const auto n = static_cast<size_t>(i);
        if (!pulses.MeterPulseActive[n]) continue;
        int32_t& timer = pulses.MeterPulseTimer[n];
        timer += tick;
        if (timer <= countsAfter) continue;
        pulses.MeterPulseActive[n] = 0;
        machine::MeterRecord& meter = meters.At(i, profile);
        ++meter.MeterValue;
        const int32_t kind = meter.MeterSelect;
        if (kind >= 1 && kind <= 4) s.Statistics.CountPulse(static_cast<MoneyKind>(kind - 1));
        if (kind == 1 || kind == 3) {
            if (s.Online.OnlineGameRunning() && s.Online.OnlineMode() == 0) {
                if (kind == 1) {
                    s.Online.SendCoinIn(10);
                } else {
                    s.Online.SendTokenIn(10);
                }
            }
            if (s.Online.ChallengeActive() && s.Online.ChallengeMode() == 0)
                s.Online.AddToRunningTotal(10);
        }
        const auto pick = static_cast<int32_t>(s.Random.Rnd() * kClicks);
        play(kFirstClick + std::min(pick, kClicks - 1), s.Samples.ExtraVol(), 48000 + 640 * i);
    }
}

// The slow-tick boards' meters: a pulse counts once it has lasted past
// 17,200 passes.
template <class PlayClick>
void RunMeterPulses(int32_t tick, const BoardRecords& m, const BoardServices& s, PlayClick&& play) {
    RunMeterPulses(tick, 17200, m.CurrentProfile, m.Meters, m.MeterPulses, s,
                   std::forward<PlayClick>(play));
}

// Meters 0-7 follow bits 0-7 of `value`. An enabled meter's rising bit
// starts its pulse; a falling one ends it, and a pulse that ended after at
// least one tick but before `testedBelow` was the program testing it.
inline void DriveMeterPulses(int32_t value, int32_t testedBelow, const BoardRecords& m) {
    for (int32_t i = 0; i < 8; ++i) {
        machine::MeterRecord& meter = m.Meters.At(i, m.CurrentProfile);
        const int32_t level = (1 << i) & value;
        if (meter.MeterEnable && level != meter.MeterPrevLevel) {
            int32_t& active = m.MeterPulses.MeterPulseActive[static_cast<size_t>(i)];
            int32_t& timer = m.MeterPulses.MeterPulseTimer[static_cast<size_t>(i)];
            if (level != 0) {
                active = 1;
            } else {
                if (timer >= 1 && timer < testedBelow) {
                    m.Log.OutMSG(
                        core::StatusLine("Internal:", "Meter " + std::to_string(i) + " was tested"),
                        0);
                }
                active = 0;
                timer = 0;
            }
        }
        meter.MeterPrevLevel = level;
    }
}

}  // namespace orvex::boards
