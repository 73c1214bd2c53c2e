/*
 * Keeps the status bits of a 6850 and its two transmit countdowns. RunACIA advances both; when
 * TxCountdown runs out, CharacterSent marks the character done and ACIACheckIRQ derives the
 * interrupt bit again. A direct change to Control, Status or DCDState shows in that bit only after
 * another ACIACheckIRQ.
 */
#include "chips/acia6850/acia_6850.h"

namespace orvex::chips {

namespace {
constexpr int32_t kRxFull = 0x01;
constexpr int32_t kTxEmpty = 0x02;
constexpr int32_t kClearToSendHigh = 0x08;
constexpr int32_t kOverrun = 0x20;
constexpr int32_t kIrq = 0x80;

// Counts a countdown down by a step, stopping at 0; true when it got there.
bool CountDown(int32_t& countdown, int32_t cycles) {
    // A countdown at 0 is idle and reports nothing, so expiry is reported once: 5 less a step of 8
    // stops at 0 and returns true, and the next call returns false.
    if (countdown == 0) return false;
    countdown = countdown > cycles ? countdown - cycles : 0;
    return countdown == 0;
}
}  // namespace

void ACIA6850::InitACIA() {
    State.Control = 0;
    ResetACIA();
    State.TxDelay = 30000;
    State.TxData = 0;
}

// Control, TxData, RxData and TxDelay survive a reset, so InitACIA sets the ones it needs itself.
void ACIA6850::ResetACIA() {
    State.Spare0 = {};
    State.DCDState = 0;
    State.TxCountdown = 0;
    State.DelayCountdown = 0;
    State.Spare14 = 0;
    State.Status = kTxEmpty;
    State.CharDone = 1;
}

void ACIA6850::ACIACharReceived() {
    CharacterSent();
}

void ACIA6850::CharacterSent() {
    if (!(State.Status & kClearToSendHigh)) State.Status |= kTxEmpty;
    State.CharDone = 1;
    ACIACheckIRQ();
}

void ACIA6850::RunACIA(int32_t cycles) {
    if (CountDown(State.TxCountdown, cycles)) CharacterSent();
    if (CountDown(State.DelayCountdown, cycles)) State.TxData = 1;
}

void ACIA6850::ACIACheckIRQ() {
    const bool receive = (State.Control & 0x80) &&
                         ((State.Status & (kRxFull | kOverrun)) || (State.DCDState & 0x04));
    // Bits 5 and 6 must read 01: 0x20 enables the transmit interrupt, 0x60 does not.
    const bool transmit = (State.Control & 0x60) == 0x20 && (State.Status & kTxEmpty);
    if (receive || transmit) {
        State.Status |= kIrq;
    } else {
        State.Status &= ~kIrq;
    }
}

}  // namespace orvex::chips
