/*
 * Turns register writes into the values a PSG's sound generation needs: scaled periods, channel
 * levels, envelope mode and port outputs. The bus entry points latch a register number first and
 * then pass data to WriteRegister, which stores the byte and updates what depends on it.
 * AY8912_init must come before other writes, since periods and levels rest on the step and volume
 * table it computes.
 */
#include "chips/ay8910/ay_8910.h"

#include <cmath>

namespace orvex::chips {

namespace {

// Nearest integer, an exact half to the even neighbour.
int32_t Rnd(double x) {
    return static_cast<int32_t>(std::nearbyint(x));
}

}  // namespace

void AY8910::AY8912_init(const AYBoardSetup& board) {
    AY8910State& s = State;
    double x = 20479.0;
    // Each entry is about 1.5 dB below the one above: 31 holds 20480 and 30 holds 17231.
    for (int32_t i = 31; i >= 0; --i) {
        s.VolTable[static_cast<size_t>(i)] = Rnd(x + 0.5);
        x /= 1.188502227;
    }
    // The division alone would leave about 97 here; level 0 has to be silent.
    s.VolTable[0] = 0;
    s.UpdateStep = static_cast<double>(kPSGOutputRate) * 32768.0 * 8.0 / board.clockHz;
    s.ConfigA[0] = board.config[0];
    s.ConfigB[0] = board.config[1];
    s.ConfigC[0] = board.config[2];
    s.ConfigD[0] = board.config[3];
    // Comes last because the register writes in Reset use UpdateStep and VolTable.
    Reset();
}

void AY8910::Reset() {
    AY8910State& s = State;
    s.RegisterLatch = 0;
    s.OutputA = s.OutputB = s.OutputC = 0;
    s.OutputN = 255;
    s.PeriodA = s.PeriodB = s.PeriodC = s.PeriodN = s.PeriodE = 0;
    s.CountA = s.CountB = s.CountC = s.CountN = s.CountE = 0;
    s.VolA = s.VolB = s.VolC = s.VolE = 0;
    s.EnvelopeA = s.EnvelopeB = s.EnvelopeC = 0;
    s.CountEnv = 0;
    s.Hold = s.Alternate = s.Holding = 0;
    s.Attack = 0;
    s.RNG = 1;
    // Going through WriteRegister gives zero periods their minimum instead of 0. Registers 14 and
    // 15 are left out, so the port outputs keep their values.
    for (int32_t r = 0; r <= 13; ++r) WriteRegister(r, 0);
}

void AY8910::LoadSystem83Dips(uint16_t switchesOn) {
    for (int32_t i = 0; i < 16; ++i) {
        int32_t& port = i < 8 ? State.PortAIn : State.PortBIn;
        const int32_t bit = 1 << (i & 7);
        if (switchesOn & (1 << i))
            port |= bit;
        else
            port &= ~bit;
    }
}

// Keeps the time already elapsed in the current period: with period 100 and count 40, a new period
// of 80 leaves 20, while 50 would give -10 and is raised to 1.
void AY8910::SetPeriod(int32_t& period, int32_t& count, int32_t p) {
    count += p - period;
    if (count <= 0) count = 1;
    period = p;
}

void AY8910::WriteRegister(int32_t r, int32_t v) {
    if (r < 0 || r > 15) return;
    AY8910State& s = State;
    v &= 0xFF;
    // Must compare before the store below overwrites the old value.
    if (r == 14) s.PortAChange = v ^ s.Regs[14];
    if (r == 15) s.PortBChange = v ^ s.Regs[15];
    s.Regs[static_cast<size_t>(r)] = v;
    auto& R = s.Regs;
    const int32_t step = Rnd(s.UpdateStep);
    switch (r) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            const int32_t channel = r / 2;
            const auto fine = static_cast<size_t>(2 * channel);
            R[fine + 1] &= 0x0F;
            // Writing either half recomputes the whole period: fine 0x34 with coarse 0x02 gives
            // 564 units before scaling. Zero counts as one unit.
            int32_t p = Rnd((R[fine] + 256 * R[fine + 1]) * s.UpdateStep);
            if (p == 0) p = step;
            if (channel == 0) SetPeriod(s.PeriodA, s.CountA, p);
            if (channel == 1) SetPeriod(s.PeriodB, s.CountB, p);
            if (channel == 2) SetPeriod(s.PeriodC, s.CountC, p);
            break;
        }
        case 6: {
            R[6] &= 0x1F;
            int32_t p = Rnd(R[6] * s.UpdateStep);
            if (p == 0) p = step;
            SetPeriod(s.PeriodN, s.CountN, p);
            break;
        }
        case 8:
        case 9:
        case 10: {
            const auto k = static_cast<size_t>(r);
            R[k] &= 0x1F;
            int32_t& envelope = r == 8 ? s.EnvelopeA : r == 9 ? s.EnvelopeB : s.EnvelopeC;
            int32_t& vol = r == 8 ? s.VolA : r == 9 ? s.VolB : s.VolC;
            envelope = R[k] & 16;
            // Fixed levels use the odd entries of the 32-step table: 1 reads entry 3 and 15 reads
            // entry 31.
            if (envelope)
                vol = s.VolE;
            else
                vol = R[k] ? s.VolTable[static_cast<size_t>(2 * R[k] + 1)] : s.VolTable[0];
            break;
        }
        case 11:
        case 12: {
            int32_t p = Rnd((R[11] + 256 * R[12]) * s.UpdateStep);
            // A zero envelope period counts as half a unit, unlike the tone and noise periods.
            if (p == 0) p = step / 2;
            SetPeriod(s.PeriodE, s.CountE, p);
            break;
        }
        case 13: {
            R[13] &= 0x0F;
            s.Attack = (R[13] & 4) ? 31 : 0;
            // Shapes 0-3 get the same settings as shape 9; 4-7 match shape 15, with a nonzero
            // Alternate.
            if ((R[13] & 8) == 0) {
                s.Hold = 1;
                s.Alternate = s.Attack;
            } else {
                s.Hold = R[13] & 1;
                s.Alternate = R[13] & 2;
            }
            // Any write restarts the envelope, even one that repeats the current shape.
            s.CountE = s.PeriodE;
            s.CountEnv = 31;
            s.Holding = 0;
            s.VolE = s.VolTable[static_cast<size_t>(31 ^ s.Attack)];
            if (s.EnvelopeA) s.VolA = s.VolE;
            if (s.EnvelopeB) s.VolB = s.VolE;
            if (s.EnvelopeC) s.VolC = s.VolE;
            break;
        }
        case 14:
            // The output follows only while register 7 has the port set to output; switching the
            // direction later does not copy the stored byte out.
            if (R[7] & 0x40) s.PortAOut = v;
            break;
        case 15:
            if (R[7] & 0x80) s.PortBOut = v;
            break;
        default: break;
    }
}

int32_t AY8910::ReadRegister(int32_t r) const {
    if (r < 0 || r > 15) return 0;
    const AY8910State& s = State;
    if (r == 14) return (s.Regs[7] & 0x40) ? 0 : (s.PortAIn ^ 255) & 0xFF;
    if (r == 15) return (s.Regs[7] & 0x80) ? 0 : (s.PortBIn ^ 255) & 0xFF;
    return s.Regs[static_cast<size_t>(r)];
}

void AY8910::WriteAddressOrData(int32_t value, int32_t addressFlag) {
    // Cleared on each access, so a nonzero change mask belongs to the write just made.
    State.PortAChange = 0;
    State.PortBChange = 0;
    if (addressFlag)
        State.LatchM1 = value & 15;
    else
        WriteRegister(State.LatchM1, value);
}

// Only the low two address bits count: 3 latches the register number, 1 writes data, and 0 and 2
// do nothing.
void AY8910::Sys83Write(int32_t address, int32_t value) {
    if ((address & 3) == 3) State.RegisterLatch = value;
    if ((address & 3) == 1) WriteRegister(State.RegisterLatch, value);
}

int32_t AY8910::Sys83Read(int32_t address) const {
    if ((address & 3) == 2) return ReadRegister(State.RegisterLatch);
    if ((address & 3) == 3) return State.RegisterLatch;
    return 0;
}

}  // namespace orvex::chips
