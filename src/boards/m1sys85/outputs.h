#pragma once
// The meter and payout outputs the two 6809 boards share: eight meter coils
// and eight payout solenoids, one per data bit of a port. The boards differ
// only in how long a meter pulse must last to count.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "boards/common/board_services.h"
#include "boards/common/payout.h"
#include "chips/services.h"
#include "core/common/random.h"
#include "core/common/status_log.h"
#include "machine/io_records.h"
#include "render/model/lamp_record.h"

namespace orvex::m1sys85 {

struct MoneyServices {
    chips::OnlineMoney& Online;
    chips::SamplePlayback& Samples;
    boards::MoneyStatistics& Statistics;
    core::Random& Random;
};

inline constexpr int32_t kPayoutFadeTime = 45000;
inline constexpr int32_t kPayoutGlowTime = 2000;
inline constexpr int32_t kMeterTick = 1000;

inline int32_t PickSample(core::Random& random, int32_t first, int32_t count) {
    const auto pick = static_cast<int32_t>(random.Rnd() * static_cast<float>(count));
    return first + std::clamp(pick, 0, count - 1);
}

// The meter coils follow the port's bits 0-7. A rising enabled output starts
// its pulse timer; a falling one ends it, and a pulse that ended before it
// counted but after at least one tick was a test of the meter.
inline void DriveMeters(int32_t value, int32_t countsAfter, int32_t profile,
                        machine::MeterTable& meters, machine::MeterPulseTimers& pulses,
                        core::MessageLog& log) {
    for (int32_t i = 0; i < 8; ++i) {
        machine::MeterRecord& m = meters.At(i, profile);
        const auto n = static_cast<size_t>(i);
        const int32_t output = value & (1 << i);
        if (m.MeterEnable != 0 && output != m.MeterPrevLevel) {
            if (output != 0) {
                pulses.MeterPulseActive[n] = 1;
            } else {
                const int32_t timer = pulses.MeterPulseTimer[n];
                if (timer > 0 && timer < countsAfter)
                    log.OutMSG("Internal:\tMeter " + std::to_string(i) + " was tested", 0);
                pulses.MeterPulseTimer[n] = 0;
                pulses.MeterPulseActive[n] = 0;
            }
        }
        m.MeterLevel = output;
        m.MeterPrevLevel = output;
    }
}

// The meter tick: a pulse whose timer passes `countsAfter` counts once, and
// its click plays pitched by the meter's number.
inline void CountMeterPulses(int32_t countsAfter, int32_t profile, machine::MeterTable& meters,
                             machine::MeterPulseTimers& pulses, MoneyServices s) {
    boards::RunMeterPulses(kMeterTick, countsAfter, profile, meters, pulses, s,
                           [&s](int32_t sample, float volume, int32_t hz) {
                               s.Samples.PlayExtraSampleAt(sample, volume, hz, 0.5f);
                           });
}

// The coin each solenoid kind pays, in pence; tokens are reported as such.
struct PaidCoin {
    int32_t Pence = 0;
    bool Token = false;
};
constexpr PaidCoin CoinOfKind(int32_t coinSelect) {
    switch (coinSelect) {
        case 1: return {2, false};
        case 2: return {10, false};
        case 3: return {20, false};
        case 4: return {50, false};
        case 5: return {100, false};
        case 6: return {10, true};
        case 7:
        case 8: return {20, true};
        default: return {};
    }
}

// The payout solenoids follow the port's bits 0-7. While an enabled output
// is energised every lamp fades fast (the last enabled output decides); a
// rising output pays one coin.
inline void DriveSolenoids(int32_t value, int32_t profile, int32_t fadeTime, int32_t glowTime,
                           machine::SolenoidTable& solenoids, std::span<render::LampRecord> lamps,
                           MoneyServices s) {
    std::optional<bool> held;  // the last enabled output's
    for (int32_t i = 0; i < 8; ++i) {
        machine::CoinRecord& c = solenoids.At(i, profile);
        const int32_t output = value & (1 << i);
        if (c.CoinEnabled == 0) {
            c.CoinPrevLevel = c.CoinLevel = output;
            continue;
        }
        c.CoinLevel = output;
        c.CoinActive = output != 0 ? 1 : 0;
        held = output != 0;
        if (output != 0 && output != c.CoinPrevLevel) {
            const PaidCoin coin = CoinOfKind(c.CoinSelect);
            if (coin.Pence != 0) {
                if (s.Online.OnlineGameRunning() && s.Online.OnlineMode() == 0) {
                    if (coin.Token) {
                        s.Online.SendTokenOut(coin.Pence);
                    } else {
                        s.Online.SendCoinOut(coin.Pence);
                    }
                }
                if (s.Online.ChallengeActive() && s.Online.ChallengeMode() == 0)
                    s.Online.AddToRunningTotal(coin.Pence);
            }
            ++c.CoinsPaid;
            s.Samples.PlayExtraSample(
                PickSample(s.Random, boards::kFirstPayoutSample, boards::kPayoutSamples),
                s.Samples.ExtraVol(), 0.5f);
        }
        c.CoinPrevLevel = output;
    }
    if (held) {
        boards::SetLampFades(lamps, *held ? kPayoutFadeTime : fadeTime,
                             *held ? kPayoutGlowTime : glowTime);
    }
}

// While any payout output is energised a lit lamp is drawn at half its
// level plus a flicker of up to 10.
inline bool AnyCoinPaying(const machine::SolenoidTable& solenoids, int32_t profile) {
    for (int32_t c = 0; c < machine::kSolenoidCount; ++c)
        if (solenoids.At(c, profile).CoinActive != 0) return true;
    return false;
}

}  // namespace orvex::m1sys85
