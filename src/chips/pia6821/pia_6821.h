#pragma once
// The seven 6821 PIA records every PIA-carrying board shares.
//
//   pia_state.h        PIAState and its cells
//   pia_mpu4_rules.h   the MPU4 decoder's register rules
//   pia_6821.cpp       reset, register read and write (the common rules),
//                      CA1/CB1 inputs, and the per-instruction control-line pass
//
// Boards write IRA, IRB, CA1 and CB1 directly and read ORA, ORB, CA2Out,
// CB2Out, IRQA and IRQB directly; the MPU4 and M1 maps decode the registers
// themselves and work on the same records.

#include <array>
#include <cstdint>
#include <functional>

#include "chips/pia6821/pia_state.h"

namespace orvex::core {
class MessageLog;
}

namespace orvex::chips {

class PIAm6821 {
  public:
    static constexpr int32_t kRecords = 7;

    // What the board installs. The bank hooks carry the MPU4's alternate
    // bank mode: the board installs them only while that mode applies.
    struct Hooks {
        // After the records are reset.
        std::function<void()> resetBank;
        // After each control-line pass, with CB2Out of record 0.
        std::function<void(int32_t cb2OutRecord0)> passBank;
        // The MPU4 derives IRQA and IRQB in the pass; other boards do not.
        bool computeIrqOutputs = false;
        // Interrupt texts are built only while the main CPU's debugging is on.
        bool buildIrqText = false;
    };

    explicit PIAm6821(core::MessageLog& log) : log_(log) {}

    Hooks& BoardHooks() { return hooks_; }

    void ResetPIAs();
    int32_t ReadPIA(int32_t chip, int32_t reg);
    void WritePIA(int32_t chip, int32_t reg, int32_t value);
    void SetCA1(int32_t chip, int32_t level);
    void SetCB1(int32_t chip, int32_t level);
    void UpdateControlLines(int32_t first, int32_t last);
    // The same pass over only the records whose bits are set in `records`
    // (bit i for record i). A record's pass is idempotent: one whose cells
    // have not changed since its last pass would come out the same.
    void UpdateControlLines(int32_t first, int32_t last, uint32_t records);
    // Whether a pass over the record would leave it exactly as it is: no
    // input edge waits and the outputs and interrupt flags already follow
    // the control registers. Always false while a bank hook runs per pass.
    bool PassWouldKeep(int32_t record) const;
    // The same, except that the pass may set CA2Out and CB2Out.
    bool PassMovesOnlyOutputs(int32_t record) const;

    std::array<PIAState, kRecords> PIAs{};

  private:
    static bool ValidChip(int32_t chip) { return chip >= 0 && chip < kRecords; }
    bool PassKeeps(int32_t record, bool outputsMayMove) const;

    core::MessageLog& log_;
    Hooks hooks_;
};

}  // namespace orvex::chips
