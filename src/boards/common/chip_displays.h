#pragma once
// The boxes the hardware windows show for a 6840 PTM and a 6821 PIA, as
// texts, and how they are filled from the chips' state.

#include <array>
#include <string>

#include "chips/pia6821/pia_state.h"
#include "chips/ptm6840/ptm_state.h"

namespace orvex::boards {

// The boxes of one PTM.
struct PTMDisplay {
    std::array<std::string, 3> PTMCounter{"0000", "0000", "0000"};
    std::array<std::string, 3> PTMLatch{"0000", "0000", "0000"};
    std::array<std::string, 3> PTMCtrlReg{"00", "00", "00"};
    std::array<std::string, 3> PTMBin{"00000000", "00000000", "00000000"};
    std::string PTMStatus = "00";
    std::string PTMStatusBin = "00000000";
    std::string PTMPrescalerOutput = "0";
};

// The boxes of one PIA.
struct PIADisplay {
    std::string PIACRegABin = "00000000", PIAPerOutABin = "00000000", PIADDRABin = "00000000";
    std::string PIACRegBBin = "00000000", PIAPerOutBBin = "00000000", PIADDRBBin = "00000000";
    std::string PIAPerInA = "00000000", PIAPerInB = "00000000";
    std::string PIACA1 = "0", PIACA2 = "0", PIACA2In = "0";
    std::string PIACB1 = "0", PIACB2 = "0", PIACB2In = "0";
};

// Latches and counters in 4 hex digits, control and status registers in 2
// hex digits and in binary, the prescaler in decimal.
void ShowPTM(PTMDisplay& d, const chips::PTMState& ptm);
// Registers in binary, the control lines in decimal.
void ShowPIA(PIADisplay& d, const chips::PIAState& pia);

}  // namespace orvex::boards
