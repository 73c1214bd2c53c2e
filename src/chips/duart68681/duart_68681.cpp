/*
 * Emulates a two-channel serial chip with a counter: register access, and the ticks that need more
 * than a plain countdown. Both channels share the command and transmit code, which reaches their
 * cells through a Channel. A written byte waits with TxRDY clear until a tick copies it into the
 * channel's ring, sets TxRDY again and starts the timer; when the timer ends with no byte waiting,
 * TxEMT is set. The counter and both channels share ISR, so each changes only its own bits there.
 */
#include "chips/duart68681/duart_68681.h"

namespace orvex::chips {

// One channel's cells, so that A and B share their code.
struct DUART68681::Channel {
    int32_t& mrPointer;
    int32_t& mr2;
    int32_t& cr;
    int32_t& sr;
    int32_t& txEnabled;
    int32_t& rxEnabled;
    int32_t& txTimer;
    int32_t& txDone;
    int32_t& txPos;
    int32_t& spare;
    int32_t& thr;
    int32_t& rhr;
    DUARTRing& ring;
    int32_t txReadyBit;
    int32_t rxReadyBit;
};

namespace {

constexpr int32_t kRxRdy = 0x01;
constexpr int32_t kFFull = 0x02;
constexpr int32_t kTxRdy = 0x04;
constexpr int32_t kTxEmt = 0x08;
constexpr int32_t kCounterReady = 0x08;
constexpr int32_t kBreakA = 0x04;
constexpr int32_t kInputChange = 0x80;
// Counted in Tick calls, not in cycles.
constexpr int32_t kTxTime = 100;

}  // namespace

// The initialisers must follow the order of Channel's fields. They bind references to State, so a
// Channel passed by value still changes the real cells.
DUART68681::Channel DUART68681::ChannelA() {
    DUARTState& s = State;
    return {s.MRPointerA, s.MR2A,     s.CRA,     s.SRA,    s.TxEnabledA,
            s.RxEnabledA, s.TxTimerA, s.TxDoneA, s.TxPosA, s.Spare33,
            s.THRA,       s.RHRA,     s.TxRingA, 0x01,     0x02};
}

DUART68681::Channel DUART68681::ChannelB() {
    DUARTState& s = State;
    return {s.MRPointerB, s.MR2B,     s.CRB,     s.SRB,    s.TxEnabledB,
            s.RxEnabledB, s.TxTimerB, s.TxDoneB, s.TxPosB, s.Spare34,
            s.THRB,       s.RHRB,     s.TxRingB, 0x10,     0x20};
}

void DUART68681::Reset() {
    DUARTState& s = State;
    s.IVR = 15;
    s.CounterValue = s.MRPointerA = s.MRPointerB = s.CounterStarted = 0;
    s.IMR = s.ISR = s.ACR = s.OPR = 0;
    s.MR1A = s.MR2A = s.MR1B = s.MR2B = 0;
    s.CSRA = s.CSRB = s.SRA = s.SRB = 0;
    s.IP = 0x20;
    s.LastTicks = s.Prescale = 0;
    s.OutputPins = 0xFF;
    s.TxTimerA = s.TxTimerB = s.TxEnabledB = s.TxEnabledA = 0;
    s.RxEnabledA = s.RxEnabledB = s.TxDoneA = s.TxDoneB = 0;
    s.TxPosA = s.TxPosB = 0;
}

void DUART68681::Command(Channel c, int32_t value) {
    c.cr = value;
    auto transmitterOff = [&] {
        c.txEnabled = 0;
        State.ISR &= ~c.txReadyBit;
        c.sr &= ~(kTxRdy | kTxEmt);
    };
    if (value & 0x01) c.rxEnabled = 1;
    if (value & 0x02) c.rxEnabled = 0;
    // TickTransmitter takes a set TxRDY to mean that no byte waits, so enabling starts with the
    // holding register counted as empty.
    if (value & 0x04) {
        c.txEnabled = 1;
        State.ISR |= c.txReadyBit;
        c.sr |= kTxRdy | kTxEmt;
    }
    if (value & 0x08) transmitterOff();
    switch ((value >> 4) & 7) {
        case 1: c.mrPointer = 0; break;
        case 2: c.rxEnabled = 0; break;
        case 3: transmitterOff(); break;
        case 4: c.sr &= 0x0F; break;
        case 5: State.ISR &= ~kBreakA; break;
        default: break;
    }
}

void DUART68681::Transmit(Channel c, int32_t value) {
    c.thr = value;
    // Loopback: the byte lands in the channel's own receive register, and TxRDY is not cleared, so
    // this write starts no transmission.
    if (c.mr2 & 0x80) {
        c.rhr = value;
        c.sr |= kRxRdy | kFFull;
        State.ISR |= c.rxReadyBit;
    } else {
        // A clear TxRDY marks a waiting byte; a second write before a tick takes it replaces the
        // first.
        c.sr &= ~(kTxRdy | kTxEmt);
        State.ISR &= ~c.txReadyBit;
    }
}

void DUART68681::WriteRegister(int32_t reg, int32_t value) {
    DUARTState& s = State;
    // Cleared on every write, so afterwards it shows only what this write did to the outputs.
    s.OutputChanged = 0;
    value &= 0xFF;
    switch (reg) {
        case 0:
            (s.MRPointerA ? s.MR2A : s.MR1A) = value;
            // Later accesses reach MR2A until command 1 or Reset clears the pointer.
            s.MRPointerA = 1;
            break;
        case 1: s.CSRA = value; break;
        case 2: Command(ChannelA(), value); break;
        case 3:
            Transmit(ChannelA(), value);
            if (hooks_.m1Wiring && hooks_.dataPortByte) hooks_.dataPortByte(value);
            break;
        case 4: s.ACR = value; break;
        case 5: s.IMR = value; break;
        case 6: s.CTUR = value; break;
        case 7: s.CTLR = value; break;
        case 8:
            (s.MRPointerB ? s.MR2B : s.MR1B) = value;
            s.MRPointerB = 1;
            break;
        case 9: s.CSRB = value; break;
        case 10: Command(ChannelB(), value); break;
        case 11: Transmit(ChannelB(), value); break;
        case 12: s.IVR = value; break;
        case 13: s.OPCR = value; break;
        case 14:
        case 15: {
            const int32_t old = s.OPR;
            // Register 14 sets bits, 15 clears them, and the pins are the inverse. With OPR 0x0F,
            // writing 0x03 to 15 gives OPR 0x0C, pins 0xF3 and OutputChanged 0x03.
            s.OPR = reg == 14 ? (s.OPR | value) : (s.OPR & ~value & 0xFF);
            s.OutputPins = s.OPR ^ 0xFF;
            s.OutputChanged = s.OPR ^ old;
            break;
        }
        default: break;
    }
}

// Some reads change state: mode reads move the pointer, data reads clear the receive flags and 14
// reloads the counter.
int32_t DUART68681::ReadRegister(int32_t reg) {
    DUARTState& s = State;
    switch (reg) {
        case 0: {
            const int32_t v = s.MRPointerA ? s.MR2A : s.MR1A;
            s.MRPointerA = 1;
            return v;
        }
        case 1: return hooks_.m1Wiring ? (s.SRA | kRxRdy) : s.SRA;
        case 3: {
            const int32_t v = s.RHRA;
            s.ISR &= ~0x02;
            s.SRA &= ~(kRxRdy | kFFull);
            return hooks_.m1Wiring ? 6 : v;
        }
        case 4: s.ISR &= ~kInputChange; return s.IPCR;
        case 5: return s.ISR;
        case 6: return (s.CounterValue / 256) & 0xFF;
        case 7: return s.CounterValue & 0xFF;
        case 8: {
            const int32_t v = s.MRPointerB ? s.MR2B : s.MR1B;
            s.MRPointerB = 1;
            return v;
        }
        case 9: return s.SRB;
        case 11: {
            const int32_t v = s.RHRB;
            s.ISR &= ~0x20;
            s.SRB &= ~(kRxRdy | kFFull);
            return v;
        }
        case 12: return s.IVR;
        case 13: return s.IP;
        case 14:
            s.CounterStarted = 1;
            s.CounterValue = Preset();
            return 0;
        case 15: s.ISR &= ~kCounterReady; return 0;
        default: return 0;
    }
}

void DUART68681::TickCounter(int32_t cycles) {
    DUARTState& s = State;
    const bool counterMode = (s.ACR & 0x30) == 0x30;
    const bool timerMode = (s.ACR & 0x60) == 0x60;
    if (!(counterMode || timerMode) || cycles <= 0) return;
    // Counter mode always has this bit set, so only timer mode with the bit clear counts every
    // cycle.
    const bool divideBy16 = (s.ACR & 0x10) != 0;
    // A count that does not reach 0 within these cycles just moves down.
    if (!divideBy16 && s.CounterValue > cycles) {
        s.CounterValue -= cycles;
        return;
    }
    // Goes cycle by cycle because the counter may reload inside the span: from 3 with a preset of
    // 10, five cycles give 2, 1, 10, 9, 8.
    for (int32_t c = 0; c < cycles; ++c) {
        if (divideBy16) {
            if (++s.Prescale > 15) {
                s.Prescale = 0;
                // A preset of 0 wraps to 0xFFFF here and so lasts 65536 counts.
                s.CounterValue = (s.CounterValue - 1) & 0xFFFF;
            }
        } else {
            s.CounterValue = (s.CounterValue - 1) & 0xFFFF;
        }
        if (s.CounterValue == 0) {
            s.ISR |= kCounterReady;
            s.CounterValue = Preset();
        }
    }
}

void DUART68681::TickTransmitter(Channel c, bool restartRing) {
    if (c.txTimer != 0) {
        --c.txTimer;
        // If TxRDY is clear, another byte waits: the code below loads it in this same tick while
        // the transmitter is enabled, and TxEMT stays clear.
        if (c.txTimer == 0 && (c.sr & kTxRdy)) {
            c.sr |= kTxEmt;
            c.txDone = 1;
            if (restartRing) {
                // The position advances before each store, so a burst from 0 fills entries 1, 2, 3
                // and the position equals its length, up to 59 bytes.
                State.TxCountB = c.txPos;
                c.txPos = 0;
            }
            if (c.mr2 & 0x20) {
                c.txEnabled = 0;
                c.spare = 0;
                State.ISR &= ~c.txReadyBit;
                c.sr &= ~kTxRdy;
            }
        }
    }
    if (c.txTimer == 0 && !(c.sr & kTxRdy) && c.txEnabled) {
        // A ring position out of range (from a damaged state) restarts the ring.
        c.txPos = (c.txPos >= 0 && c.txPos < kDUARTRingSize - 1) ? c.txPos + 1 : 0;
        c.ring[static_cast<size_t>(c.txPos)] = c.thr;
        c.txTimer = kTxTime;
        c.sr |= kTxRdy;
        State.ISR |= c.txReadyBit;
    }
}

void DUART68681::TickTransmitterA() {
    TickTransmitter(ChannelA(), false);
}

void DUART68681::TickTransmitterB() {
    TickTransmitter(ChannelB(), true);
}

}  // namespace orvex::chips
