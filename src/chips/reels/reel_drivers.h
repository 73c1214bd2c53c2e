#pragma once
// The reel stepper drivers: coil patterns into reel positions, step timing,
// stop detection, a damped bounce when a reel stops, and the optos the
// machine reads back. Three families, one per board wiring:
//   MPU3       four reels, two coil bits each, all four in one byte
//   MPU4       up to six reels, four-bit patterns decoded into half steps,
//              optos delivered into PIA record 2's port-B input
//   Starpoint  six reels, four-bit patterns decoded against the position
//              (M1, System 83, Scorpion 1 and 2, System 85)
//
// The drivers keep all live state in the reel records they are given. They
// work on any record type that carries the cells under their record names
// (see DrivenReel); ReelDriveState is the minimal such record.

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "chips/pia6821/pia_state.h"
#include "chips/reels/reel_step_tables.h"
#include "core/common/random.h"
#include "platform/message_box.h"

namespace orvex::chips {

struct ReelDriveState {
    // Layout cells the drivers read.
    int32_t ReelSteps = 96;
    int32_t ReelOptoInv = 0;
    int32_t ReelOptoS = 0;
    int32_t ReelOptoE = 0;
    int32_t ReelBounceMax = 0;
    int32_t ReelBounceMin = 0;
    int32_t ReelBounceMaxOffset = 0;
    int32_t ReelBounceEnable = 0;
    int32_t ReelBounceSpeed = 0;  // the default replaces a value of 0 or less
    // Live cells.
    int32_t ReelCoilPattern = 0;
    int32_t ReelPrevCoilPattern = 0;
    std::array<int32_t, 7> ReelCoilHistory{};
    int32_t ReelPosition = 0;
    int32_t ReelPositionWrapped = 0;
    int32_t ReelPhase = 0;
    int32_t ReelPrevPhase = 0;
    int32_t ReelOpto = 0;
    int32_t ReelBouncing = 0;
    int32_t ReelBounceTimer = 0;
    int32_t ReelBounceOffset = 0;
    int32_t ReelBounceAmplitude = 0;
    std::array<int32_t, 16> ReelBounceTargets{};
    int32_t ReelBounceTrigger = 0;
    int32_t ReelBounceIndex = 0;
    int32_t ReelRestOffset = 0;
    int32_t ReelStepInterval = 0;
    int32_t ReelPrevStepInterval = 0;
    int32_t ReelSinceStep = 0;
    int32_t ReelSpeedCount = 0;
    int32_t ReelPrevSpeedCount = 0;
    int32_t ReelStopped = 0;
    int32_t ReelDirection = 0;
};

template <class Reel>
concept DrivenReel = requires(Reel r) {
    { r.ReelSteps } -> std::convertible_to<int32_t>;
    { r.ReelCoilHistory[6] } -> std::convertible_to<int32_t>;
    { r.ReelBounceTargets[15] } -> std::convertible_to<int32_t>;
    { r.ReelPositionWrapped } -> std::convertible_to<int32_t>;
    { r.ReelBounceSpeed } -> std::convertible_to<int32_t>;
    { r.ReelDirection } -> std::convertible_to<int32_t>;
};

// Bounce damping: value - 1, not below 0.
constexpr int32_t DecToZero(int32_t value) {
    return value - 1 < 0 ? 0 : value - 1;
}

template <DrivenReel Reel>
class ReelDrivers {
  public:
    static constexpr int32_t kReels = 6;
    static constexpr int32_t kStopCycles = 130000;
    static constexpr int32_t kStoppedSinceStep = 120000;
    static constexpr int32_t kSpeedTolerance = 2000;
    static constexpr int32_t kBounceSpeed = 2800;
    static constexpr int32_t kMPU3BounceSpeed = 1400;

    ReelDrivers(std::span<Reel, kReels> reels, core::Random& random, platform::MessageBoxes& boxes)
        : reels_(reels), random_(random), boxes_(boxes) {}

    // Installed by the MPU4 board: stops its main loop (clears MPU4Running).
    void SetStopMachine(std::function<void()> stop) { stopMachine_ = std::move(stop); }

    void WriteMPU3Reel(int32_t coils) {
        coils &= 0xFF;
        for (int32_t j = 0; j < 4; ++j) {
            Reel& r = reels_[static_cast<size_t>(j)];
            const int32_t p = (coils >> (2 * j)) & 3;
            const int32_t s =
                kMPU3StepTable[static_cast<size_t>(p)][static_cast<size_t>(r.ReelPrevPhase & 3)];
            if (s < 0) r.ReelDirection = 0;
            if (s > 0) r.ReelDirection = 1;
            SpeedAndStopped(r);
            r.ReelPrevPhase = p;
            MoveBackwards(r, s);
        }
    }

    void RunMPU3Reels(int32_t cycles, PIAState& optoPia) {
        for (int32_t j = 0; j < 4; ++j)
            TickReel(reels_[static_cast<size_t>(j)], cycles, Family::MPU3);
        optoPia.IRB = 0;
        if (!(optoPia.ORB & 0x80)) return;
        for (int32_t j = 0; j < 4; ++j) {
            const Reel& r = reels_[static_cast<size_t>(j)];
            const int32_t p = r.ReelPositionWrapped;
            const bool lit =
                r.ReelOptoInv ? (p >= r.ReelOptoS && p >= r.ReelOptoE) : (p > 92 || p < 2);
            if (lit) optoPia.IRB |= 1 << j;
        }
    }

    void WriteMPU4Reel(int32_t pattern, int32_t reel) {
        pattern &= 0x0F;
        if (pattern == 0 || !ValidReel(reel)) return;
        Reel& r = reels_[static_cast<size_t>(reel)];
        ShiftHistory(r);
        r.ReelPrevCoilPattern = r.ReelCoilPattern;
        r.ReelCoilPattern = pattern;
        if (pattern == r.ReelPrevCoilPattern) return;
        NoteStep(r);
        r.ReelPhase = DecodeMPU4Phase(pattern, r.ReelPhase, r.ReelPrevPhase);
        int32_t d = r.ReelPrevPhase - r.ReelPhase;
        if (d < -4) d += 8;
        if (d > 4) d -= 8;
        if (d < 0) r.ReelDirection = 0;
        if (d > 0) r.ReelDirection = 1;
        SpeedAndStopped(r);
        r.ReelPrevPhase = r.ReelPhase;
        MoveBackwards(r, d);
    }

    // extenderMode is MPU4Options.ReelExtender(0): 0 four reels, 1 five
    // reels with a multiplexed opto, 2 six reels.
    void RunMPU4Reels(int32_t lastReel, int32_t cycles, PIAState& optoPia, int32_t extenderMode) {
        TickMPU4Reels(lastReel, cycles);
        if (extenderMode == 0) {
            optoPia.IRB &= 0x87;
            for (int32_t j = 0; j < 4; ++j) {
                const Reel& r = reels_[static_cast<size_t>(j)];
                const int32_t p = r.ReelPositionWrapped;
                const bool lit = r.ReelOptoInv ? (p >= r.ReelOptoS && p >= r.ReelOptoE)
                                               : (r.ReelOptoS <= p && p < r.ReelOptoE);
                if (lit) optoPia.IRB |= 1 << (6 - j);
            }
        } else if (extenderMode == 1) {
            MultiplexedOpto(optoPia);
        }
    }

    // RunMPU4Reels without the opto pass, which gives the same bits until a
    // reel moves or the opto port changes.
    void TickMPU4Reels(int32_t lastReel, int32_t cycles) {
        if (lastReel >= kReels) lastReel = kReels - 1;
        for (int32_t j = 0; j <= lastReel; ++j) {
            TickReel(reels_[static_cast<size_t>(j)], cycles, Family::MPU4);
        }
    }

    // How many cycles RunMPU4Reels(lastReel, ...) can be handed in one call
    // with the same result as handing them over instruction by instruction:
    // any total below this stops no reel and starts or moves no bounce. 0
    // when a reel is about to change state.
    int32_t MPU4QuietCycles(int32_t lastReel) const { return QuietCycles(lastReel, Family::MPU4); }
    // The same for RunMPU3Reels, whose reels may start a bounce unasked.
    int32_t MPU3QuietCycles() const { return QuietCycles(3, Family::MPU3); }

    // How many cycles RunStarpointReel can be handed in one call with the
    // same result as handing them over instruction by instruction: any total
    // below this stops no reel and starts or moves no bounce. 0 when a reel
    // is about to change state. A Starpoint reel may start a bounce whether
    // or not its bounce is enabled.
    int32_t StarpointQuietCycles() const { return QuietCycles(kReels - 1, Family::Starpoint); }
    // The same for one reel, which TickStarpointReel clocks alone.
    int32_t StarpointReelQuietCycles(int32_t reel) const {
        return static_cast<int32_t>(
            ReelQuietCycles(reels_[static_cast<size_t>(reel)], Family::Starpoint));
    }

    void WriteStarpointReel(int32_t pattern, int32_t reel) {
        pattern &= 0x0F;
        if (pattern == 0 || !ValidReel(reel)) return;
        Reel& r = reels_[static_cast<size_t>(reel)];
        ShiftHistory(r);
        r.ReelCoilPattern = pattern;
        if (pattern == r.ReelPrevCoilPattern) return;
        NoteStep(r);
        const int32_t column = ((r.ReelPosition % 8) + 8) % 8;
        const int32_t s =
            kStarpointStepTable[static_cast<size_t>(pattern)][static_cast<size_t>(column)];
        if (s > 0) r.ReelDirection = 1;
        if (s < 0) r.ReelDirection = 0;
        SpeedAndStopped(r);
        r.ReelPosition = Fold(static_cast<int64_t>(r.ReelPosition) + s, Steps(r));
        r.ReelPositionWrapped = r.ReelPosition;
        const bool window = r.ReelOptoS < r.ReelPosition && r.ReelPosition < r.ReelOptoE;
        r.ReelOpto = window != (r.ReelOptoInv != 0) ? 1 : 0;
        r.ReelPrevCoilPattern = r.ReelCoilPattern;
    }

    // cycles: the last instruction's cycles of the board that runs; boards
    // without Starpoint reels pass 0.
    void RunStarpointReel(int32_t cycles) {
        for (Reel& r : reels_) TickReel(r, cycles, Family::Starpoint);
    }
    // One reel of RunStarpointReel: while a reel is quiet (see
    // StarpointReelQuietCycles) its cycles may be handed over apart from the
    // other reels'.
    void TickStarpointReel(int32_t reel, int32_t cycles) {
        TickReel(reels_[static_cast<size_t>(reel)], cycles, Family::Starpoint);
    }

  private:
    enum class Family : uint8_t { MPU3, MPU4, Starpoint };

    int32_t QuietCycles(int32_t lastReel, Family family) const {
        if (lastReel >= kReels) lastReel = kReels - 1;
        int64_t quiet = std::numeric_limits<int32_t>::max();
        for (int32_t j = 0; j <= lastReel; ++j) {
            quiet = std::min(quiet, ReelQuietCycles(reels_[static_cast<size_t>(j)], family));
            if (quiet == 0) break;
        }
        return static_cast<int32_t>(quiet);
    }
    // One reel's quiet span, 0 up to the int32_t range.
    static int64_t ReelQuietCycles(const Reel& r, Family family) {
        int64_t quiet = std::numeric_limits<int32_t>::max();
        if (r.ReelSinceStep < kStopCycles) {
            quiet = std::min(quiet, static_cast<int64_t>(kStopCycles) - r.ReelSinceStep);
        } else if (r.ReelStepInterval != r.ReelSinceStep || !r.ReelStopped ||
                   r.ReelSpeedCount != 0) {
            return 0;
        }
        const bool mayStart = family != Family::MPU4 || r.ReelBounceEnable;
        if (mayStart && !r.ReelBouncing &&
            ((r.ReelPrevSpeedCount > r.ReelSpeedCount && r.ReelSpeedCount == 0) ||
             r.ReelBounceTrigger != 0))
            return 0;
        if (!r.ReelBounceEnable || !r.ReelBouncing) return quiet;
        if (r.ReelBounceSpeed <= 0) return 0;
        return std::max<int64_t>(
            std::min<int64_t>(quiet, static_cast<int64_t>(r.ReelBounceSpeed) - r.ReelBounceTimer),
            0);
    }

    static bool ValidReel(int32_t reel) { return reel >= 0 && reel < kReels; }
    // Steps per turn; a record without one is a common 96-step reel.
    static int32_t Steps(const Reel& r) { return r.ReelSteps >= 1 ? r.ReelSteps : 96; }
    // A step leaves the position at most a turn outside 0..steps-1: those
    // cases take no division, which a reel write would otherwise pay twice.
    static int32_t Fold(int64_t position, int32_t steps) {
        if (position >= -steps && position < 2 * int64_t{steps}) {
            if (position < 0) return static_cast<int32_t>(position + steps);
            if (position >= steps) return static_cast<int32_t>(position - steps);
            return static_cast<int32_t>(position);
        }
        return static_cast<int32_t>(((position % steps) + steps) % steps);
    }

    static void ShiftHistory(Reel& r) {
        // Each cell passes its value on to the next through a register: a
        // shift in place becomes a library call, and a shift through a copy
        // overlapping stores, either costlier than the step itself.
        int32_t carried = r.ReelPrevCoilPattern;
        for (int32_t& cell : r.ReelCoilHistory) std::swap(cell, carried);
    }

    static void NoteStep(Reel& r) {
        r.ReelPrevStepInterval = r.ReelStepInterval;
        r.ReelStepInterval = r.ReelSinceStep;
        r.ReelSinceStep = 0;
    }

    // MPU3 and MPU4 positions move against the signed step.
    static void MoveBackwards(Reel& r, int32_t step) {
        const int32_t steps = Steps(r);
        r.ReelPosition =
            static_cast<int32_t>((static_cast<int64_t>(steps) + r.ReelPosition - step) % steps);
        r.ReelPositionWrapped = Fold(r.ReelPosition, steps);
    }

    static void SpeedAndStopped(Reel& r) {
        const int64_t interval = r.ReelStepInterval;
        const int64_t previous = r.ReelPrevStepInterval;
        if (interval > previous + kSpeedTolerance || interval < previous - kSpeedTolerance) {
            r.ReelPrevSpeedCount = r.ReelSpeedCount;
            if (interval < previous) {
                r.ReelSpeedCount += 1;
            } else {
                r.ReelSpeedCount -= 1;
                if (r.ReelSpeedCount == 0 && r.ReelPrevSpeedCount == 1) r.ReelBounceTrigger = 1;
                if (r.ReelSpeedCount < 0) r.ReelSpeedCount = 0;
            }
        }
        if (r.ReelSpeedCount == 0 || r.ReelSinceStep >= kStoppedSinceStep) {
            r.ReelSpeedCount = 0;
            r.ReelPrevSpeedCount = 0;
            r.ReelStopped = 1;
        } else {
            r.ReelStopped = 0;
        }
    }

    void StartBounce(Reel& r, Family family) {
        if (family != Family::Starpoint) r.ReelBounceTrigger = 0;
        const double r1 = random_.Rnd();
        r.ReelRestOffset = static_cast<int32_t>(std::floor(r1 * 2.0 * r.ReelBounceMaxOffset)) -
                           r.ReelBounceMaxOffset;
        const double r2 = random_.Rnd();
        int32_t divisor = Steps(r) / 96;
        if (divisor < 1) divisor = 1;
        int32_t amplitude = static_cast<int32_t>(std::floor(r.ReelBounceMax * r2)) / divisor;
        if (amplitude < r.ReelBounceMin) amplitude = r.ReelBounceMin;
        r.ReelBounceAmplitude = amplitude;
        r.ReelBouncing = 1;
        r.ReelBounceIndex = 0;
        const int32_t damped = DecToZero(amplitude);
        const size_t swings = family == Family::MPU3 ? 10 : 8;
        for (size_t i = 0; i < 16; ++i) {
            const int32_t size = i < 2 ? amplitude : damped;
            r.ReelBounceTargets[i] = i >= swings ? 0 : (i % 2 == 0 ? -size : size);
        }
        r.ReelBounceOffset = 0;
    }

    void TickReel(Reel& r, int32_t cycles, Family family) {
        if (r.ReelSinceStep < kStopCycles) {
            r.ReelSinceStep += cycles;
        } else {
            r.ReelStepInterval = r.ReelSinceStep;
            r.ReelStopped = 1;
            r.ReelSpeedCount = 0;
        }
        const bool mayStart = family != Family::MPU4 || r.ReelBounceEnable;
        if (mayStart && !r.ReelBouncing &&
            ((r.ReelPrevSpeedCount > r.ReelSpeedCount && r.ReelSpeedCount == 0) ||
             r.ReelBounceTrigger != 0)) {
            StartBounce(r, family);
            if (family == Family::MPU4) {
                r.ReelBounceTimer = 0;
                return;
            }
        }
        if (!r.ReelBounceEnable) {
            r.ReelBounceOffset = 0;
            r.ReelRestOffset = 0;
            return;
        }
        if (!r.ReelBouncing) {
            r.ReelBounceTimer = 0;
            return;
        }
        r.ReelBounceTimer += cycles;
        if (r.ReelBounceSpeed <= 0) {
            r.ReelBounceSpeed = family == Family::MPU3 ? kMPU3BounceSpeed : kBounceSpeed;
        }
        if (r.ReelBounceTimer < r.ReelBounceSpeed) return;
        r.ReelBounceTimer -= r.ReelBounceSpeed;
        int32_t index = (r.ReelBounceIndex >= 0 && r.ReelBounceIndex < 16) ? r.ReelBounceIndex : 0;
        if (r.ReelBounceOffset == r.ReelBounceTargets[static_cast<size_t>(index)]) {
            if (++index == 16) {
                index = 0;
                r.ReelBounceOffset = 0;
                r.ReelBouncing = 0;
                r.ReelPrevSpeedCount = 0;
                if (family == Family::Starpoint) r.ReelBounceTrigger = 0;
            }
        }
        r.ReelBounceIndex = index;
        // The move after the last target leaves the reel resting at -1.
        r.ReelBounceOffset +=
            r.ReelBounceOffset < r.ReelBounceTargets[static_cast<size_t>(index)] ? 1 : -1;
    }

    // A selection of reel 5, 6 or 7 is an error of the machine's wiring: it
    // stops the machine, and stops it again at each start while the program
    // keeps that selection.
    void MultiplexedOpto(PIAState& optoPia) {
        const int32_t sel = (optoPia.ORB >> 4) & 7;
        const int32_t k = ((sel & 1) << 2) | (sel & 2) | ((sel >> 2) & 1);
        if (k < kReels) {
            const bool inverted = reels_[static_cast<size_t>(k)].ReelOptoInv != 0;
            optoPia.IRB = inverted ? (optoPia.IRB | 0x08) : (optoPia.IRB & ~0x08);
        }
        if (k >= 5) {
            boxes_.Show("OptoMux Error " + std::to_string(k) + "!", platform::MsgBoxButtons::OK,
                        "Orvex");
            if (stopMachine_) stopMachine_();
            return;
        }
        const Reel& r = reels_[static_cast<size_t>(k)];
        const int32_t p = r.ReelPositionWrapped;
        if (r.ReelOptoS <= p && p < r.ReelOptoE) {
            optoPia.IRB = r.ReelOptoInv ? (optoPia.IRB & ~0x08) : (optoPia.IRB | 0x08);
        }
    }

    std::span<Reel, kReels> reels_;
    core::Random& random_;
    platform::MessageBoxes& boxes_;
    std::function<void()> stopMachine_;
};

}  // namespace orvex::chips
