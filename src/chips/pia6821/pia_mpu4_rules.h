#pragma once
// The MPU4's register rules for its PIA records, beside the common rules of
// PIAm6821::ReadPIA and WritePIA. The board decodes its PIAs itself and
// works on the same records with these: a port read clears both flag bits
// and gives the input and output latches OR-ed, with no data-direction mask
// and no read strobe; a control write keeps the flag bits; a port B write in
// handshake mode drops CB2. PIAm6821 still runs the control-line pass.

#include <cstdint>

#include "chips/pia6821/pia_state.h"

namespace orvex::chips {

struct MPU4PIARules {
    static int32_t ReadPortA(PIAState& p) {
        if (!(p.CRA & 0x04)) return p.DDRA;
        if ((p.CRA & 0x30) == 0x20) p.CA2Out = 0;
        p.CRA &= 0x3F;
        return p.IRA | p.ORA;
    }
    static int32_t ReadPortB(PIAState& p) {
        if (!(p.CRB & 0x04)) return p.DDRB;
        p.CRB &= 0x3F;
        return p.IRB | p.ORB;
    }
    // False when the write went to the data-direction register.
    static bool WritePortA(PIAState& p, int32_t value) {
        if (!(p.CRA & 0x04)) {
            p.DDRA = value;
            return false;
        }
        p.ORA = value;
        return true;
    }
    static bool WritePortB(PIAState& p, int32_t value) {
        if (!(p.CRB & 0x04)) {
            p.DDRB = value;
            return false;
        }
        if ((p.CRB & 0x30) == 0x20) p.CB2Out = 0;
        p.ORB = value;
        return true;
    }
    static void WriteControl(int32_t& cr, int32_t value) { cr = (cr & 0xC0) + (value & 0x3F); }

    // Registers 0-3 (port A, control A, port B, control B).
    static int32_t Read(PIAState& p, int32_t reg) {
        switch (reg & 3) {
            case 0: return ReadPortA(p);
            case 1: return p.CRA;
            case 2: return ReadPortB(p);
            default: return p.CRB;
        }
    }
    static void Write(PIAState& p, int32_t reg, int32_t value) {
        switch (reg & 3) {
            case 0: WritePortA(p, value); return;
            case 1: WriteControl(p.CRA, value); return;
            case 2: WritePortB(p, value); return;
            default: WriteControl(p.CRB, value); return;
        }
    }
    // What Read gives, leaving the record as it is.
    static int32_t Peek(const PIAState& p, int32_t reg) {
        switch (reg & 3) {
            case 0: return (p.CRA & 0x04) ? p.IRA | p.ORA : p.DDRA;
            case 1: return p.CRA;
            case 2: return (p.CRB & 0x04) ? p.IRB | p.ORB : p.DDRB;
            default: return p.CRB;
        }
    }
};

}  // namespace orvex::chips
