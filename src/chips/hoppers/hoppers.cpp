/*
 * Runs three coin-hopper models on countdown timers: a pair of MPU4 lines, a generic four-phase
 * record and a single M1 hopper. Motor writes load a timer, and the run methods count it down by
 * one a call and act when it reaches zero. An MPU4 line pays a coin when its opto goes from dark
 * to lit, while the M1 pays at motor start; both go through PayCoin. The generic record only
 * drives its opto and coin-pulse fields. A timer at zero means stopped, so an idle hopper waits
 * for a motor write.
 */
#include "chips/hoppers/hoppers.h"

#include "chips/services.h"
#include "core/common/random.h"

namespace orvex::chips {

namespace {
constexpr int32_t kMotorStartTicks = 10;
constexpr int32_t kLitTicks = 5;
constexpr int32_t kDarkTicks = 15;
constexpr int32_t kPhaseTicks = 5000;
constexpr int32_t kM1StartTicks = 20;
constexpr int32_t kM1LitTicks = 2;
constexpr int32_t kM1DarkTicks = 6;
// ExtraSamples 29-33: five copies of the payout sound, so payouts overlap.
constexpr int32_t kFirstPayoutSample = 29;
constexpr int32_t kPayoutSamples = 5;
}  // namespace

// The online report needs both a running game and mode 0; the sound plays either way. A Rnd() of
// 0.5 gives 2.5, cut to 2, so sample 31 plays.
void Hoppers::PayCoin(int32_t pence) {
    if (online_.OnlineGameRunning() && online_.OnlineMode() == 0) online_.SendCoinOut(pence);
    int32_t pick = static_cast<int32_t>(random_.Rnd() * kPayoutSamples);
    // Keeps the sample number within 29 to 33 should the product fall outside 0 to 4.
    if (pick < 0 || pick >= kPayoutSamples) pick = 0;
    sound_.PlayExtraSample(kFirstPayoutSample + pick, sound_.ExtraVol(), 0.5f);
}

// Coin counts, the latch and the edge levels are left alone; the next TickLine brings the levels
// back in step with the cleared optos.
void Hoppers::ResetHoppers() {
    Lines.HopperOpto1 = Lines.HopperOpto2 = 0;
    Lines.HopperTimer1 = Lines.HopperTimer2 = 0;
    Lines.HopperMotor1 = Lines.HopperMotor2 = 0;
    Lines.HopperInv1 = Lines.HopperInv2 = 0;
}

// Only the change from off to on loads the timer, so a program may rewrite the same motor state
// without delaying the coin. Any nonzero value counts as on, which lets callers pass a masked bit.
// Switching off darkens the opto at once.
void Hoppers::SetMotor(int32_t on, int32_t& timer, int32_t& opto, int32_t& motor) {
    if (on == 0) {
        timer = 0;
        opto = 0;
        motor = 0;
    } else if (motor == 0) {
        timer = kMotorStartTicks;
        motor = 1;
    }
}

void Hoppers::SetMPU4HopperMotor(int32_t value) {
    SetMotor(value & 0x10, Lines.HopperTimer1, Lines.HopperOpto1, Lines.HopperMotor1);
}

void Hoppers::SetMPU4HopperLines(int32_t inv1, int32_t inv2, int32_t motor1, int32_t motor2) {
    // The inversion inputs are active low.
    Lines.HopperInv1 = inv1 == 0 ? 1 : 0;
    SetMotor(motor1, Lines.HopperTimer1, Lines.HopperOpto1, Lines.HopperMotor1);
    Lines.HopperInv2 = inv2 == 0 ? 1 : 0;
    SetMotor(motor2, Lines.HopperTimer2, Lines.HopperOpto2, Lines.HopperMotor2);
}

// Address 14 sets latch bits and address 15 clears them, leaving the others as they were. With the
// latch at 0, writing 0x08 to 14 makes HopperInv1 1, and writing 0x08 to 15 makes it 0 again.
int32_t Hoppers::WriteMPU4HopperPort(int32_t address, int32_t value) {
    switch (address & 0x0F) {
        case 13: Lines.HopperPortData = value; break;
        case 14: Lines.HopperLatch = (Lines.HopperLatch | value) & 0xFF; break;
        case 15: Lines.HopperLatch = Lines.HopperLatch & ~value & 0xFF; break;
        default: break;
    }
    Lines.HopperInv1 = (Lines.HopperLatch >> 3) & 1;
    return Lines.HopperInv1;
}

// Each bit is the exclusive or of opto and inversion: a lit opto reads 1 normally and 0 when
// inverted.
int32_t Hoppers::ReadMPU4HopperStatus() const {
    const int32_t bit4 = ((Lines.HopperOpto1 != 0) != (Lines.HopperInv1 != 0)) ? 0x10 : 0;
    const int32_t bit5 = ((Lines.HopperOpto2 != 0) != (Lines.HopperInv2 != 0)) ? 0x20 : 0;
    return bit4 | bit5;
}

// With the motor held on, the opto first lights on call 10, stays lit for 5 calls and dark for 15,
// so coins fall on calls 10, 30, 50 and so on.
void Hoppers::TickLine(int32_t& timer, int32_t& opto, int32_t& level, int32_t& prevLevel,
                       int32_t& coins, int32_t pence) {
    if (timer != 0 && --timer == 0) {
        opto = opto ? 0 : 1;
        timer = opto ? kLitTicks : kDarkTicks;
    }
    level = opto;
    // Comparing with the previous level counts a coin once, not on each of the calls during which
    // the opto stays lit.
    if (level == 1 && prevLevel == 0) {
        ++coins;
        PayCoin(pence);
    }
    prevLevel = level;
}

void Hoppers::RunMPU4Hoppers() {
    TickLine(Lines.HopperTimer1, Lines.HopperOpto1, Lines.HopperLevel1, Lines.HopperPrevLevel1,
             Lines.HopperCoins1, kHopper1Pence);
    TickLine(Lines.HopperTimer2, Lines.HopperOpto2, Lines.HopperLevel2, Lines.HopperPrevLevel2,
             Lines.HopperCoins2, kHopper2Pence);
}

void Hoppers::InitHopper(int32_t n) {
    if (!ValidRecord(n)) return;
    HopperState& h = Records[static_cast<size_t>(n)];
    h.HopperTimer = 0;
    h.HopperOpto = 0;
    h.HopperMotorOn = 0;
    h.HopperPulseTime = 28;
    h.HopperRestartDelay = 950;
    h.HopperStartDelay = 400;
    h.HopperOptoInverted = 0;
    h.HopperPhase = 0;
}

void Hoppers::SetHopperMotor(int32_t n, int32_t on) {
    if (!ValidRecord(n)) return;
    HopperState& h = Records[static_cast<size_t>(n)];
    if (on == 0) {
        // The coin cycle under way runs to its end.
        h.HopperMotorOn = 0;
    } else if (h.HopperMotorOn == 0) {
        // Reloading happens only from off, so repeated on writes do not restart the cycle.
        h.HopperTimer = h.HopperStartDelay;
        h.HopperMotorOn = 1;
        h.HopperPhase = 0;
    }
}

void Hoppers::SetHopperInvert(int32_t n, int32_t on) {
    if (ValidRecord(n)) Records[static_cast<size_t>(n)].HopperOptoInverted = on != 0 ? 1 : 0;
}

// After the 400-tick start delay the phases last 5000, 28 and 5000 ticks, then 950 before the next
// cycle: 10978 ticks from one lit opto to the next. Each delay must be above zero, since a timer
// loaded with 0 halts the cycle.
void Hoppers::RunHopper(int32_t n) {
    if (!ValidRecord(n)) return;
    HopperState& h = Records[static_cast<size_t>(n)];
    if (h.HopperTimer <= 0 || --h.HopperTimer != 0) return;
    switch (h.HopperPhase) {
        case 0:
            h.HopperOpto = 1;
            h.HopperTimer = kPhaseTicks;
            h.HopperPhase = 1;
            break;
        case 1:
            h.HopperCoinPulse = 1;
            h.HopperTimer = h.HopperPulseTime;
            h.HopperPhase = 2;
            break;
        case 2:
            h.HopperOpto = 0;
            h.HopperTimer = kPhaseTicks;
            h.HopperPhase = 3;
            break;
        case 3:
            h.HopperCoinPulse = 0;
            // With the motor off the timer stays at 0, which parks the record until SetHopperMotor
            // starts it again.
            if (h.HopperMotorOn) {
                h.HopperTimer = h.HopperRestartDelay;
                h.HopperPhase = 0;
            }
            break;
        default: break;
    }
}

// A dark opto read with mask 0x04 gives 0, or 0x04 when inverted. An invalid record gives 0
// whatever the inversion.
int32_t Hoppers::ReadHopperOpto(int32_t n, int32_t mask) const {
    if (!ValidRecord(n)) return 0;
    const HopperState& h = Records[static_cast<size_t>(n)];
    const int32_t lit = h.HopperOpto ? mask : 0;
    return h.HopperOptoInverted ? (mask ^ lit) : lit;
}

// Bit 5 is kept for ReadM1Hopper and bit 4 is the motor. The motor must be seen off before another
// start can pay.
void Hoppers::WriteM1Hopper(int32_t outputPins) {
    M1.M1HopperStatus = outputPins & 0x20;
    if (!(outputPins & 0x10)) {
        M1.M1HopperTimer = 0;
        M1.M1HopperOpto = 0;
        M1.M1HopperRunning = 0;
    } else if (M1.M1HopperRunning == 0) {
        // Each motor start pays one coin however long the motor runs.
        M1.M1HopperTimer = kM1StartTicks;
        M1.M1HopperRunning = 1;
        PayCoin(kHopper1Pence);
    }
}

// Lights the opto 20 calls after the start, then alternates 2 lit and 6 dark until the motor goes
// off. No coin is paid here.
void Hoppers::RunM1Hopper() {
    if (M1.M1HopperTimer == 0 || --M1.M1HopperTimer != 0) return;
    M1.M1HopperOpto = M1.M1HopperOpto ? 0 : 1;
    M1.M1HopperTimer = M1.M1HopperOpto ? kM1LitTicks : kM1DarkTicks;
}

}  // namespace orvex::chips
