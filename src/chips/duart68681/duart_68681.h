#pragma once
// The 68681 DUART of the M1 board: registers, counter/timer, two
// transmitters with a fixed transmission time, interrupt status and mask, and
// the output port that drives the M1 hopper.
//
//   duart_state.h     DUARTState, its cells and their visitor
//   duart_68681.cpp   reset, register write and read, Tick

#include <cstdint>
#include <functional>

#include "chips/duart68681/duart_state.h"

namespace orvex::chips {

class DUART68681 {
  public:
    // What the board installs.
    struct Hooks {
        // The M1 wiring: status A shows RxRDY, data A reads 6, and every
        // channel A byte goes to the data port.
        bool m1Wiring = false;
        std::function<void(int32_t byte)> dataPortByte;
    };

    Hooks& BoardHooks() { return hooks_; }

    void Reset();
    // Called once per instruction: the common case, a counter that only
    // moves down and idle transmitters, stays inline and builds no channel.
    void Tick(int32_t cycles) {
        DUARTState& s = State;
        s.LastTicks = cycles;
        const bool counting = (s.ACR & 0x30) == 0x30 || (s.ACR & 0x60) == 0x60;
        if (counting && cycles > 0) {
            if ((s.ACR & 0x10) == 0 && s.CounterValue > cycles) {
                s.CounterValue -= cycles;
            } else {
                TickCounter(cycles);
            }
        }
        if (!TransmitterIdle(s.TxTimerA, s.SRA, s.TxEnabledA)) TickTransmitterA();
        if (!TransmitterIdle(s.TxTimerB, s.SRB, s.TxEnabledB)) TickTransmitterB();
    }
    // Whether the counter/timer runs, and whether both transmitters idle:
    // a board's quiet-run planner asks.
    bool Counting() const { return (State.ACR & 0x30) == 0x30 || (State.ACR & 0x60) == 0x60; }
    bool TransmittersIdle() const {
        const DUARTState& s = State;
        return TransmitterIdle(s.TxTimerA, s.SRA, s.TxEnabledA) &&
               TransmitterIdle(s.TxTimerB, s.SRB, s.TxEnabledB);
    }
    void WriteRegister(int32_t reg, int32_t value);
    int32_t ReadRegister(int32_t reg);

    DUARTState State{};

  private:
    struct Channel;
    Channel ChannelA();
    Channel ChannelB();
    void Command(Channel c, int32_t value);
    void Transmit(Channel c, int32_t value);
    void TickTransmitter(Channel c, bool restartRing);
    // A transmitter with no timer running and nothing to start leaves its
    // tick unchanged.
    static bool TransmitterIdle(int32_t txTimer, int32_t sr, int32_t txEnabled) {
        constexpr int32_t kTxReady = 0x04;
        return txTimer == 0 && ((sr & kTxReady) != 0 || txEnabled == 0);
    }
    void TickTransmitterA();
    void TickTransmitterB();
    void TickCounter(int32_t cycles);
    int32_t Preset() const { return State.CTUR * 256 + State.CTLR; }

    Hooks hooks_;
};

}  // namespace orvex::chips
