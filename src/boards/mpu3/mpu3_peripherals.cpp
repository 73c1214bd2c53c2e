#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "boards/common/alpha_chars.h"
#include "boards/common/payout.h"
#include "boards/mpu3/mpu3_board.h"
#include "boards/reel_layout_sync.h"
#include "chips/brightness/brightness.h"
#include "core/common/helpers.h"

namespace orvex::mpu3 {

namespace {

using core::StatusLine;
using core::LogLevel::Initialise;

constexpr int32_t kSegmentHold = 30;
constexpr int32_t kLampOffLimit = 1000000;
constexpr int32_t kLampOnFloor = -50000;
constexpr int32_t kCoinPulse = 200000;
constexpr size_t kLiveLamps = 64;

// Four lamps' times side by side; a comparison gives all ones where it holds.
// The arithmetic wraps as the processor's 32-bit registers do.
using Lanes = int32_t __attribute__((vector_size(16)));
Lanes LoadLanes(const int32_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void StoreLanes(int32_t* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}
Lanes Select(Lanes mask, Lanes yes, Lanes no) {
    return (yes & mask) | (no & ~mask);
}
Lanes Min(Lanes a, Lanes b) {
    return Select(a < b, a, b);
}
Lanes Max(Lanes a, Lanes b) {
    return Select(a > b, a, b);
}
// The darkness SettleLampColumn takes four lamps at a time: its limits, moved
// by it, stay inside 32 bits.
constexpr int64_t kLanesDark = int64_t{1} << 30;

// Segment lit by bits 0-6 of a segment write, in the two wiring orders.
constexpr std::array<int32_t, 7> kSeg7Order = {5, 6, 7, 4, 1, 2, 3};
constexpr std::array<int32_t, 7> kSeg7OrderBWB = {6, 3, 7, 4, 2, 5, 1};

}  // namespace

void MPU3Board::InitPeripherals() {
    m_.Log.OutMSG(StatusLine(Initialise, "Table Alpha CHR Tables Loaded"), 0);
    render::ResetAlphaDisplay(m_.Layout.Alphas[0]);
    for (size_t j = 0; j < 4; ++j) {
        chips::ReelDriveState& r = reelStates_[j];
        r.ReelPrevPhase = r.ReelCoilPattern = r.ReelPhase = r.ReelPosition = 0;
        r.ReelPositionWrapped = r.ReelSinceStep = r.ReelStepInterval = r.ReelDirection = 0;
    }
    SyncReelsToLayout();
    m_.Switches.SetStrobesAndBits(m_.CurrentProfile);
    LoadLampTimes();
    m_.Log.OutMSG(StatusLine(Initialise, "Set Up Lamp Mux"), 0);
}

void MPU3Board::SyncReelsToLayout() {
    for (size_t i = 0; i < reelStates_.size(); ++i) {
        boards::SyncReelWithLayout(reelStates_[i], m_.Layout.Reels[i]);
    }
}

// Display option 0: the LS138's three select lines pick the digit (a
// restored select wider than three bits keeps its low three); set bits light
// their segments for a hold, clear bits change nothing.
void MPU3Board::Seg7Lamping(int32_t bank, int32_t value) {
    render::Segs7Record& digit =
        m_.Layout.Segs7[static_cast<size_t>((ls138_.State.LS138Select & 7) + 8 * bank)];
    for (size_t bit = 0; bit < kSeg7Order.size(); ++bit) {
        if (!(value & (1 << bit))) continue;
        const auto seg = static_cast<size_t>(kSeg7Order[bit]);
        digit.Segs7SegLit[seg] = 1;
        digit.Segs7SegOnTime[seg] = kSegmentHold;
    }
}

void MPU3Board::Seg7LampingBWB(int32_t bank, int32_t value) {
    render::Segs7Record& digit =
        m_.Layout.Segs7[static_cast<size_t>((ls138_.State.LS138Select & 7) + 8 * bank)];
    for (size_t bit = 0; bit < kSeg7OrderBWB.size(); ++bit) {
        if (!(value & (1 << bit))) continue;
        const auto seg = static_cast<size_t>(kSeg7OrderBWB[bit]);
        digit.Segs7SegLit[seg] = 1;
        digit.Segs7SegOnTime[seg] = kSegmentHold;
    }
}

// Every record, as on the MPU4: a hold the board's own digits never set may
// still come with a restored state and must run out as theirs do.
void MPU3Board::UpdateSegmentTimers() {
    // Without a branch, so a digit's slots are counted down side by side.
    const int32_t ic = cpu_.regs.InstrCycles;
    for (render::Segs7Record& digit : m_.Layout.Segs7) {
        for (size_t s = 0; s < render::kSegs7Slots; ++s) {
            const int32_t on = digit.Segs7SegOnTime[s];
            const int32_t held = on > 0 ? 1 : 0;
            digit.Segs7SegOnTime[s] = on - (ic & -held);
            digit.Segs7SegLit[s] = held;
        }
    }
}

void MPU3Board::LoadLampTimes() {
    for (size_t i = 0; i < kLiveLamps; ++i) {
        const render::LampRecord& lamp = m_.Layout.Lamps[i];
        lampTimes_.On[i] = lamp.LampOnTime;
        lampTimes_.Off[i] = lamp.LampOffTime;
        lampTimes_.Held[i] = lamp.LampOnTimeHeld;
        lampTimes_.Last[i] = lamp.LampLastOnTime;
    }
    lampTimes_.Mark.fill(lampTimes_.Dark);
    lampFade_.reset();
}

void MPU3Board::SettleLampColumn(size_t column) {
    LampTimes& t = lampTimes_;
    const int64_t dark = t.Dark - t.Mark[column];
    if (dark == 0) return;
    t.Mark[column] = t.Dark;
    if (dark > 0 && dark <= kLanesDark) {
        // Four lamps at a time, the limits compared before the sum is
        // taken: a sum that would pass a limit is never made, so none
        // overflows.
        const auto d = static_cast<int32_t>(dark);
        for (size_t c = column * 8; c < column * 8 + 8; c += 4) {
            const Lanes off = LoadLanes(&t.Off[c]);
            const Lanes on = LoadLanes(&t.On[c]);
            StoreLanes(&t.Off[c],
                       Select(off > kLampOffLimit - d, Lanes{} + kLampOffLimit, off + d));
            StoreLanes(&t.On[c], Select(on < kLampOnFloor + d, Lanes{} + kLampOnFloor, on - d));
        }
        return;
    }
    for (size_t c = column * 8; c < column * 8 + 8; ++c) {
        t.Off[c] = static_cast<int32_t>(std::min<int64_t>(t.Off[c] + dark, kLampOffLimit));
        t.On[c] = static_cast<int32_t>(std::max<int64_t>(t.On[c] - dark, kLampOnFloor));
    }
}

void MPU3Board::StoreLampTimes() {
    for (size_t column = 0; column < 8; ++column) SettleLampColumn(column);
    for (size_t i = 0; i < kLiveLamps; ++i) {
        render::LampRecord& lamp = m_.Layout.Lamps[i];
        lamp.LampOnTime = lampTimes_.On[i];
        lamp.LampOffTime = lampTimes_.Off[i];
        lamp.LampOnTimeHeld = lampTimes_.Held[i];
        lamp.LampLastOnTime = lampTimes_.Last[i];
    }
}

// After every PIA 2 write: the byte the current strobe held until now is
// integrated over the cycles since the last write. The strobe's column is
// integrated once for each of its eight lamps, so a column lamp moves by
// eight times the elapsed cycles, as the machine's brightness was tuned.
void MPU3Board::Lamping() {
    machine::LampStrobe& s = m_.Strobe;
    const auto cs = static_cast<size_t>(s.CurrentStrobe & 7);
    s.LatchedByte[cs] = s.DriveByte[cs];
    s.DriveByte[cs] = pia_.PIAs[2].ORB;
    const int32_t drive = s.LatchedByte[cs];
    const size_t c0 = cs * 8;
    const int32_t elapsed = s.StrobeCycles[0];
    LampTimes& t = lampTimes_;
    s.StrobeCycles[0] = 0;
    // Every lamp outside the column darkens by the same cycles, and the
    // limits hold each lamp's own times.
    SettleLampColumn(cs);
    t.Dark += elapsed;
    t.Mark[cs] = t.Dark;
    // The column is integrated eight times, and column lamp j meets its
    // limits after the (j + 1)-th: here each lamp's eight passes in one go,
    // four lamps at a time. Both outcomes are worked out and the drive bit
    // picks one: which lamps are lit changes from write to write, and a
    // branch on each would be guessed wrong as often as not.
    // The cycles times 1-4, and the multiples each half needs made from
    // them by adding (the vector unit has no 32-bit product to spare).
    const int32_t e2 = elapsed + elapsed;
    const Lanes e = Lanes{} + elapsed;
    const Lanes e4 = Lanes{} + (e2 + e2);
    const Lanes times = Lanes{elapsed, e2, e2 + elapsed, e2 + e2};
    const Lanes seven = e4 + e4 - e;
    const std::array<Lanes, 2> befores = {times, times + e4};
    const std::array<Lanes, 2> afters = {e4 + e4 - times, e4 - times};
    const Lanes positive = Lanes{} + (elapsed > 0 ? -1 : 0);
    for (size_t half = 0; half < 2; ++half) {
        const size_t c = c0 + 4 * half;
        const Lanes bit = Lanes{1, 2, 4, 8} << static_cast<int32_t>(4 * half);
        const Lanes lit = (bit & drive) != 0;
        const Lanes on0 = LoadLanes(&t.On[c]);
        const Lanes first = Max(on0, Lanes{}) + e;
        const Lanes on = first + seven;
        // Each pass raises the on-time past the last, so the reached
        // on-time is the last pass's (the first's alone without cycles).
        const Lanes held = lit & (positive | (LoadLanes(&t.Last[c]) < first));
        const Lanes dimOff =
            Min(LoadLanes(&t.Off[c]) + befores[half], Lanes{} + kLampOffLimit) + afters[half];
        const Lanes dimOn = Max(on0 - befores[half], Lanes{} + kLampOnFloor) - afters[half];
        StoreLanes(&t.Held[c], Select(held, on, LoadLanes(&t.Held[c])));
        StoreLanes(&t.Last[c], Select(lit, on, LoadLanes(&t.Last[c])));
        StoreLanes(&t.On[c], Select(lit, on, dimOn));
        StoreLanes(&t.Off[c], Select(lit, Lanes{}, dimOff));
    }
}

void MPU3Board::MPU3AlphaInput() {
    const int32_t a = pia_.PIAs[4].ORA;
    render::AlphaSerialInput(m_.Layout.Alphas[0], (a & 0x08) != 0, (a & 0x10) != 0, (a & 0x20) != 0,
                             render::SerialAlphaCommand::IgnoreLowCommands);
}

std::string MPU3Board::AlphaText() const {
    const render::AlphaRecord& a = m_.Layout.Alphas[0];
    std::string text;
    for (int32_t i = 0; i < render::kAlphaPositions; ++i) {
        const int32_t pos = a.AlphaReverse ? i : render::kAlphaPositions - 1 - i;
        text +=
            boards::kAlphaChars[static_cast<size_t>(a.AlphaChars[static_cast<size_t>(pos)] & 0x3F)];
    }
    return text;
}

// Every 1000 passes: a pulse that has lasted 18 ticks counts.
void MPU3Board::RunMeters() {
    boards::RunMeterPulses(kMPU3PassTick, m_, s_, [this](int32_t sample, float volume, int32_t hz) {
        s_.Samples.PlayExtraSampleAt(sample, volume, hz, 0.5f);
    });
}

bool MPU3Board::InsertCoin(int32_t bit) {
    if (loop_.CoinInProgress) return false;
    loop_.CoinInProgress = 1;
    pia_.PIAs[4].IRB |= bit & 0xFF;
    loop_.CoinDelay = kCoinPulse;
    return true;
}

// The switch window's coins are not refused: a second one during the pulse
// adds its bit and starts the pulse again, so both bits end together.
void MPU3Board::PressCoinBit(int32_t bit, int32_t delay) {
    pia_.PIAs[4].IRB |= bit & 0xFF;
    loop_.CoinDelay = delay;
}

// The coin pulse, then a lockout during which the panel refuses a coin.
void MPU3Board::RunCoinMechs() {
    const int32_t ic = cpu_.regs.InstrCycles;
    if (loop_.CoinDelay > 0) {
        loop_.CoinDelay -= ic;
        loop_.CoinLockout = kMPU3CoinLockout;
        if (loop_.CoinDelay <= 0) pia_.PIAs[4].IRB = 0;
    } else if (loop_.CoinLockout > 0) {
        loop_.CoinLockout -= ic;
        if (loop_.CoinLockout <= 0) loop_.CoinInProgress = 0;
    }
}

void MPU3Board::ResetMPU3RS232() {
    dataLine_.Reset(kMPU3CyclesPerSecond);
    pia_.PIAs[4].CB1 = 1;
}

// The machine sends on PIA 4's CA2 and hears the answer on its CB1.
void MPU3Board::RunMPU3RS232() {
    dataLine_.Run(cpu_.regs.InstrCycles, pia_.PIAs[4].CA2Out,
                  [this](int32_t level) { pia_.PIAs[4].CB1 = level; });
}

// Once a frame: lamp and segment levels into the layout, then the panel.
void MPU3Board::UpdateMPU3Peripherals() {
    StoreLampTimes();
    bool paying = false;
    for (int32_t c = 0; c < machine::kSolenoidCount; ++c)
        paying = paying || m_.Solenoids.At(c, m_.CurrentProfile).CoinActive != 0;
    auto& lamps = m_.Layout.Lamps;
    for (size_t n = 0; n < kLiveLamps; ++n) {
        render::LampRecord& lamp = lamps[n];
        const int32_t level =
            lamp.LampOffTime >= 1
                ? chips::CalcLampBrightness(lamp, lamp.LampOnTimeHeld, lamp.LampOffTime)
                : chips::CalcLampBrightness(lamp, lamp.LampOnTime, 0);
        lamp.LampLevel = level;
        if (level == lamp.LampPrevLevel) continue;
        if (level >= 1) {
            int32_t d = level;
            if (paying) {
                for (int32_t c = 0; c < machine::kSolenoidCount; ++c) {
                    if (!m_.Solenoids.At(c, m_.CurrentProfile).CoinActive) continue;
                    d = static_cast<int32_t>(
                        std::nearbyint(static_cast<double>(level / 2) + s_.Random.Rnd() * 10.0));
                }
            }
            lamp.LampLit = 1;
            lamp.LampBrightness = std::max(std::max(d, 0) * 2 + 129, m_.Options.MinDimLevel);
        } else if (lamp.LampPrevLevel > 0) {
            lamp.LampLit = 0;
        }
        lamp.LampPrevLevel = level;
    }
    for (size_t n = kLiveLamps; n < lamps.size(); ++n) {
        const render::LampRecord& shown = lamps[n % kLiveLamps];
        lamps[n].LampLit = shown.LampLit;
        lamps[n].LampLevel = shown.LampLevel;
        lamps[n].LampBrightness = shown.LampBrightness;
    }
    for (size_t d = 0; d < 8; ++d) {
        render::Segs7Record& digit = m_.Layout.Segs7[d];
        for (size_t s = 0; s < render::kSegs7Slots; ++s) {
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
    SyncReelsToLayout();
    s_.Frames.Render();
    ++loop_.FrameCount;
}

}  // namespace orvex::mpu3
