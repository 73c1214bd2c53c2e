#include "boards/mpu3/mpu3_tone.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "core/common/status_log.h"

namespace orvex::mpu3 {

namespace {

using core::StatusLine;
using core::LogLevel::WarningBang;

// The control bits split into their fields, as the timer model keeps them.
void SplitControl(chips::PTMState& p, size_t i, int32_t value) {
    p.CRBit7[i] = value & 0x80;
    p.CRBit6[i] = value & 0x40;
    p.CRBit5[i] = value & 0x20;
    p.CRBit4[i] = value & 0x10;
    p.CRBit3[i] = value & 0x08;
    p.CRBit2[i] = value & 0x04;
    p.CRBit1[i] = value & 0x02;
    p.CRBit0[i] = value & 0x01;
}

}  // namespace

void MPU3Tone::WriteMPU3Snd(int32_t reg, int32_t value) {
    if (reg < 0 || reg > 7) return;
    try {
        chips::PTMState& p = MPU3Snd;
        value &= 0xFF;
        if (reg <= 1) {
            const size_t i = reg == 1 ? 1 : (p.CRBit0[1] ? 0 : 2);
            if ((value ^ p.CRLast[i]) & 0x3C) ReloadMPU3SndCounter(static_cast<int32_t>(i));
            SplitControl(p, i, value);
            p.CR[i] = value;
            p.CRLast[i] = value;
            return;
        }
        if ((reg & 1) == 0) {
            p.MSBBuffer = value;
            return;
        }
        const size_t i = static_cast<size_t>((reg - 3) / 2);
        // The buffer is a byte on the chip; a restored word may be wider.
        const int32_t high = p.MSBBuffer & 0xFF;
        p.Latch[i] = high * 256 + value;
        p.LatchLowZero[i] = value == 0 ? 1 : 0;
        if (p.CRBit3[i] || p.CRBit4[i]) return;
        if (p.CRBit2[i]) {
            p.Counter[i] = value;
            p.HighCount[i] = high;
        } else {
            p.Counter[i] = p.Latch[i];
        }
        p.Status &= ~((1 << i) | 0x80);
        UpdateMPU3SndIRQ();
    } catch (const std::exception&) {
        log_.OutMSG(
            StatusLine(WarningBang, "MPU3 Sound Counter " + std::to_string(reg) + " Write Fail"),
            0);
    }
}

void MPU3Tone::ReloadMPU3SndCounter(int32_t timer) {
    chips::PTMState& p = MPU3Snd;
    const auto i = static_cast<size_t>(timer);
    if (p.CRBit2[i]) {
        p.Counter[i] = p.Latch[i] & 0xFF;
        p.HighCount[i] = p.Latch[i] >> 8;
    } else {
        p.Counter[i] = p.Latch[i];
    }
    p.Status &= ~((1 << i) | 0x80);
    UpdateMPU3SndIRQ();
    p.Output[i] = 0;
    if (timer == 2) p.Prescaler = 7;
}

void MPU3Tone::UpdateMPU3SndIRQ() {
    chips::PTMState& p = MPU3Snd;
    p.Status &= 0x7F;
    for (size_t i = 0; i < 3; ++i) {
        if (p.CRBit6[i] && (p.Status & (1 << i))) {
            p.Status |= 0x80;
            return;
        }
    }
}

// The mode a timer is in that the copy does not count; empty when it counts.
std::string_view MPU3Tone::UnsupportedMode(size_t i) const {
    const chips::PTMState& p = MPU3Snd;
    if (!p.CRBit1[i]) return "MPU3Snd is attempting to use external clock source";
    if (p.CRBit3[i]) return "MPU3Snd is attempting to use a measurement mode";
    if (p.CRBit2[i] && p.LatchLowZero[i])
        return "MPU3Snd is attempting to use Dual 8 bit Special case mode";
    return {};
}

void MPU3Tone::ClockMPU3Snd(int32_t n) {
    chips::PTMState& p = MPU3Snd;
    if (p.CRBit0[0]) return;
    // A timer in a mode not counted warns once a cycle, and only with its
    // interrupt or output on; the warnings of one cycle come in timer order.
    // Nothing the cycles do changes the modes, so they are written first.
    std::array<std::string_view, 3> modes{};
    std::array<bool, 3> warns{};
    for (size_t i = 0; i < 3; ++i) {
        modes[i] = UnsupportedMode(i);
        warns[i] = !modes[i].empty() && (p.CR[i] & 0xC0) != 0;
    }
    if (warns[0] || warns[1] || warns[2]) [[unlikely]] {
        for (int32_t c = 0; c < n; ++c)
            for (size_t i = 0; i < 3; ++i)
                if (warns[i]) log_.OutMSG(modes[i], 0);
    }
    // The timers do not clock one another, so each runs its n cycles on its
    // own, leaping over the cycles in which it only counts down.
    for (int32_t t = 0; t < 3; ++t) {
        const auto i = static_cast<size_t>(t);
        if (!modes[i].empty()) continue;
        const bool prescaled = t == 2 && p.CRBit0[2];
        const auto toggle = [&] { p.Output[i] = p.CRBit7[i] ? (p.Output[i] ^ 1) : 0; };
        for (int32_t left = n; left > 0;) {
            int32_t cycles = 1;
            int32_t owed = 1;
            if (prescaled) {
                // One count in eight cycles gets through the prescaler.
                if (p.Prescaler >= left) {
                    p.Prescaler -= left;
                    break;
                }
                cycles = std::max(p.Prescaler + 1, 1);
                p.Prescaler -= cycles;
                owed = 0;
                while (p.Prescaler < 0) {
                    p.Prescaler += 8;
                    ++owed;
                }
            } else if (p.Counter[i] >= 0) {
                cycles = owed = std::min(left, p.Counter[i] + 1);
            }
            left -= cycles;
            p.Counter[i] -= owed;
            if (p.Counter[i] >= 0) continue;
            if (!p.CRBit2[i]) {
                p.Status |= 1 << i;
                UpdateMPU3SndIRQ();
                p.Counter[i] += p.Latch[i] + 1;
                toggle();
            } else {
                p.Counter[i] += (p.Latch[i] & 0xFF) + 1;
                toggle();
                if (--p.HighCount[i] < 0) {
                    p.Status |= 1 << i;
                    UpdateMPU3SndIRQ();
                    p.HighCount[i] = p.Latch[i] >> 8;
                }
            }
        }
    }
}

int64_t MPU3Tone::CyclesUnchanged() const {
    constexpr int64_t kNever = int64_t{1} << 40;
    const chips::PTMState& p = MPU3Snd;
    if (p.CRBit0[0]) return kNever;
    int64_t soonest = kNever;
    for (size_t i = 0; i < 3; ++i) {
        // A timer in a mode the model does not clock, or whose output is
        // not heard, changes nothing the speaker gives.
        if (!p.CRBit7[i] || !p.CRBit1[i] || p.CRBit3[i] || (p.CRBit2[i] && p.LatchLowZero[i]))
            continue;
        // Each count takes a cycle at least (eight through the prescaler).
        const bool prescaled = i == 2 && p.CRBit0[2];
        const int64_t cycles =
            p.Counter[i] < 0 || (prescaled && p.Prescaler < 0) ? 1 : int64_t{p.Counter[i]} + 1;
        soonest = std::min(soonest, cycles);
    }
    return soonest;
}

int16_t MPU3Tone::Sample(int32_t cb2) const {
    const chips::PTMState& p = MPU3Snd;
    int32_t s = cb2 != 0 ? 1 : 0;
    for (size_t i = 0; i < 3; ++i) s ^= p.CRBit7[i] ? (p.Output[i] & 1) : 0;
    return static_cast<int16_t>(s << 13);
}

// The stream is kept near its target: twice its byte count stands for what
// it holds, so about 62.5 ms of samples run ahead of emulated time.
void MPU3Tone::MPU3SoundUpdate(int32_t cyclesPerSample, int32_t cb2) {
    if (stream_ == nullptr || queueFull_) return;
    try {
        // A stream that is not there answers -1, and no count below it is
        // taken, so a fill never outgrows the target by more than 2.
        const int64_t queued = 2 * std::max<int64_t>(stream_->QueuedBytes(), -1);
        if (queued >= kToneQueueTarget) {
            queueFull_ = true;
            return;
        }
        if (queued == 0) stream_->Play();
        if (queued < 0) {
            if (stream_->Create(kToneRate)) {
                stream_->Play();
                stream_->SetRate(kToneRate);
            }
            stream_->Play();
        }
        // The fill that creates the stream is 2 samples longer.
        const int64_t need = kToneQueueTarget - queued;
        buffer_.resize(static_cast<size_t>(need));
        for (int64_t i = 0; i < need;) {
            // The samples before the next underflow repeat the level the
            // speaker has now: they are clocked at once.
            const int64_t same =
                std::min(need - i, (CyclesUnchanged() - 1) / std::max(cyclesPerSample, 1));
            if (same > 0) {
                const int16_t level = Sample(cb2);
                ClockMPU3Snd(static_cast<int32_t>(same * cyclesPerSample));
                std::fill_n(buffer_.begin() + i, same, level);
                i += same;
                if (i == need) break;
            }
            ClockMPU3Snd(cyclesPerSample);
            buffer_[static_cast<size_t>(i++)] = Sample(cb2);
        }
        // The sample after the last pushed one is clocked but not kept.
        ClockMPU3Snd(cyclesPerSample);
        stream_->Put(buffer_);
    } catch (const std::exception&) {
        errors_.LogCurrentException("MPU3 Sound Update");
    }
}

// The stream plays at the tone's rate from every reset on, whether the
// generator made it or found it made at another rate.
void MPU3Tone::ResetMPU3Sound() {
    queueFull_ = false;
    try {
        chips::PTMState& p = MPU3Snd;
        p.Latch = {0xFFFF, 0xFFFF, 0xFFFF};
        p.Counter = {0xFFFF, 0xFFFF, 0xFFFF};
        p.MSBBuffer = 0xFF;
        p.CR = {1, 0, 0};
        p.CRLast = {};
        for (size_t i = 0; i < 3; ++i) SplitControl(p, i, 0);
        p.CRBit0[0] = 1;
        p.Output = {};
        p.Status = 0;
        p.Prescaler = 0;
        if (stream_ != nullptr && stream_->QueuedBytes() >= 0) stream_->SetRate(kToneRate);
        log_.OutMSG(StatusLine(core::LogLevel::Initialise, "MPU3 Sound Reset Ok"), 0);
    } catch (const std::exception&) {
        log_.OutMSG(StatusLine(WarningBang, "MPU3 Sound Reset Fail"), 0);
    }
}

void MPU3Tone::ResetMPU3Oscillators() {
    Oscillators = MPU3Oscillators{};
    Oscillators.Osc1Count = 3000;
    Oscillators.Osc2Count = 2083;
}

void MPU3Tone::StepMPU3Oscillators(int32_t cycles) {
    MPU3Oscillators& o = Oscillators;
    o.Osc1Toggled = o.Osc2Toggled = 0;
    if (--o.Osc1Count <= 0) {
        o.Osc1Level ^= 2;
        o.Osc1Toggled = 1;
        o.Osc1Count = 1600;
    }
    o.Osc2Count -= cycles;
    if (o.Osc2Count <= 0) {
        o.Osc2Level ^= 1;
        o.Osc2Toggled = 1;
        o.Osc2Count = 1041;
    }
}

}  // namespace orvex::mpu3
