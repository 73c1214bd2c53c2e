/*
 * Holds the state of the hopper models and the class that drives them. Board code feeds port
 * writes in, calls the run methods once per tick, and reads opto or status bits back. The state
 * structs are plain integers, and two visitor templates hand their fields out under fixed numbers,
 * so outside code can walk them without knowing the names. The MPU4 lines and the M1 hopper share
 * one payout path, which uses the online, sound and random services passed to the constructor.
 */
#pragma once
// The coin hoppers: the MPU4's two hopper lines, the generic four-phase
// hopper record, and the M1's hopper on the DUART output port. A tick is a
// count of 1000 instructions, not of time. Every coin a hopper line or the
// M1 hopper pays is reported online and sounds a payout sample.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::core {
class Random;
}

namespace orvex::chips {

class OnlineMoney;
class SamplePlayback;

// The fields stand in the order in which VisitMPU4HopperLines numbers them, from 0 for HopperOpto1
// to 16 for HopperPrevLevel2. Each timer counts ticks to the next opto change, with 0 meaning
// stopped.
struct MPU4HopperLines {
    int32_t HopperOpto1 = 0;
    int32_t HopperOpto2 = 0;
    int32_t HopperTimer1 = 0;
    int32_t HopperMotor1 = 0;
    int32_t HopperInv1 = 0;
    int32_t HopperTimer2 = 0;
    int32_t HopperMotor2 = 0;
    int32_t HopperInv2 = 0;
    int32_t HopperLatch = 0;
    int32_t Reserved = 0;
    int32_t HopperPortData = 0;
    int32_t HopperCoins1 = 0;
    int32_t HopperLevel1 = 0;
    int32_t HopperPrevLevel1 = 0;
    int32_t HopperCoins2 = 0;
    int32_t HopperLevel2 = 0;
    int32_t HopperPrevLevel2 = 0;
};

// Passes each field by reference, so a visitor can load values as well as store them. The pointers
// are to non-const integers, so the state must not be const.
template <class State, class Visitor>
void VisitMPU4HopperLines(State& s, Visitor&& visit) {
    int32_t* const fields[] = {
        &s.HopperOpto1,      &s.HopperOpto2,      &s.HopperTimer1,   &s.HopperMotor1,
        &s.HopperInv1,       &s.HopperTimer2,     &s.HopperMotor2,   &s.HopperInv2,
        &s.HopperLatch,      &s.Reserved,         &s.HopperPortData, &s.HopperCoins1,
        &s.HopperLevel1,     &s.HopperPrevLevel1, &s.HopperCoins2,   &s.HopperLevel2,
        &s.HopperPrevLevel2,
    };
    // Numbers follow the position in the array, so a field inserted in the middle would shift
    // those after it.
    int32_t word = 0;
    for (int32_t* field : fields) visit(word++, *field);
}

// HopperPhase names the step taken when HopperTimer next reaches zero: 0 lights the opto, 1 raises
// the coin pulse, 2 darkens the opto, 3 drops the pulse. The numbers beside the fields are the
// cells used by VisitHopperCells.
struct HopperState {
    int32_t HopperTimer = 0;           // 0
    int32_t HopperOpto = 0;            // 1
    int32_t HopperCoinPulse = 0;       // 2
    int32_t HopperMotorOn = 0;         // 3
    int32_t HopperPhase = 0;           // 4
    int32_t HopperPulseTime = 28;      // 5
    int32_t HopperRestartDelay = 950;  // 6
    int32_t HopperStartDelay = 400;    // 7
    int32_t HopperOptoInverted = 0;    // 8
};

template <class State, class Visitor>
void VisitHopperCells(State& s, Visitor&& visit) {
    visit(0, s.HopperTimer);
    visit(1, s.HopperOpto);
    visit(2, s.HopperCoinPulse);
    visit(3, s.HopperMotorOn);
    visit(4, s.HopperPhase);
    visit(5, s.HopperPulseTime);
    visit(6, s.HopperRestartDelay);
    visit(7, s.HopperStartDelay);
    visit(8, s.HopperOptoInverted);
}

// M1HopperStatus holds the masked pin, so it is 0 or 0x20 and not 0 or 1.
struct M1Hopper {
    int32_t M1HopperTimer = 0;
    int32_t M1HopperOpto = 0;
    int32_t M1HopperRunning = 0;
    int32_t M1HopperStatus = 0;
    std::array<int32_t, 2> Reserved{};
};

// Keeps references to its three services, which must outlive it.
class Hoppers {
  public:
    // The boards use hopper record 0.
    static constexpr int32_t kHopperRecords = 1;
    static constexpr int32_t kHopper1Pence = 100;
    static constexpr int32_t kHopper2Pence = 20;

    Hoppers(OnlineMoney& online, SamplePlayback& sound, core::Random& random)
        : online_(online), sound_(sound), random_(random) {}

    // MPU4 hopper lines.
    void ResetHoppers();
    void RunMPU4Hoppers();
    void SetMPU4HopperMotor(int32_t value);
    int32_t WriteMPU4HopperPort(int32_t address, int32_t value);
    void SetMPU4HopperLines(int32_t inv1, int32_t inv2, int32_t motor1, int32_t motor2);
    int32_t ReadMPU4HopperStatus() const;

    // The generic hopper record.
    void InitHopper(int32_t n);
    void RunHopper(int32_t n);
    void SetHopperMotor(int32_t n, int32_t on);
    void SetHopperInvert(int32_t n, int32_t on);
    int32_t ReadHopperOpto(int32_t n, int32_t mask) const;

    // The M1 hopper; outputPins is the DUART's `OutputPins`.
    void ResetM1Hopper() { M1 = {}; }
    void WriteM1Hopper(int32_t outputPins);
    void RunM1Hopper();
    // Inverts the stored pin: 1 while bit 5 was last written low, and so also 1 after
    // ResetM1Hopper.
    int32_t ReadM1Hopper() const { return M1.M1HopperStatus == 0 ? 1 : 0; }

    MPU4HopperLines Lines{};
    std::array<HopperState, kHopperRecords> Records{};
    M1Hopper M1{};

  private:
    // Guards the array index; with one record only n = 0 passes.
    static bool ValidRecord(int32_t n) { return n >= 0 && n < kHopperRecords; }
    static void SetMotor(int32_t on, int32_t& timer, int32_t& opto, int32_t& motor);
    void TickLine(int32_t& timer, int32_t& opto, int32_t& level, int32_t& prevLevel, int32_t& coins,
                  int32_t pence);
    void PayCoin(int32_t pence);

    OnlineMoney& online_;
    SamplePlayback& sound_;
    core::Random& random_;
};

}  // namespace orvex::chips
