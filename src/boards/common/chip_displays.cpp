/*
 * Turns the state of a timer or parallel port chip into display texts, rewriting every box on each
 * call so that no text outlives the state it came from.
 */
#include "boards/common/chip_displays.h"

#include "core/common/helpers.h"

namespace orvex::boards {

void ShowPTM(PTMDisplay& d, const chips::PTMState& ptm) {
    for (size_t t = 0; t < 3; ++t) {
        d.PTMLatch[t] = core::DoDecHex16(ptm.Latch[t]);
        d.PTMCounter[t] = core::DoDecHex16(ptm.Counter[t]);
        // The control register is shown twice, in hex and in binary: 0x82 gives 82 and 10000010.
        d.PTMCtrlReg[t] = core::DoDecHex8(ptm.CR[t]);
        d.PTMBin[t] = core::MakeBin8(ptm.CR[t]);
    }
    d.PTMStatus = core::DoDecHex8(ptm.Status);
    d.PTMStatusBin = core::MakeBin8(ptm.Status);
    d.PTMPrescalerOutput = std::to_string(ptm.Prescaler);
}

void ShowPIA(PIADisplay& d, const chips::PIAState& pia) {
    using core::MakeBin8;
    d.PIAPerInA = MakeBin8(pia.IRA);
    d.PIAPerInB = MakeBin8(pia.IRB);
    d.PIACRegABin = MakeBin8(pia.CRA);
    d.PIACRegBBin = MakeBin8(pia.CRB);
    d.PIAPerOutABin = MakeBin8(pia.ORA);
    d.PIAPerOutBBin = MakeBin8(pia.ORB);
    d.PIADDRABin = MakeBin8(pia.DDRA);
    d.PIADDRBBin = MakeBin8(pia.DDRB);
    d.PIACA1 = std::to_string(pia.CA1);
    d.PIACB1 = std::to_string(pia.CB1);
    // On a 6821, CA2 and CB2 can each be an input or an output, so both sides are shown.
    d.PIACA2In = std::to_string(pia.CA2In);
    d.PIACB2In = std::to_string(pia.CB2In);
    d.PIACA2 = std::to_string(pia.CA2Out);
    d.PIACB2 = std::to_string(pia.CB2Out);
}

}  // namespace orvex::boards
