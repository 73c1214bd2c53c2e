#pragma once
// What the two 6800 boards answer alike: their cycle count, work RAM, coin
// state, saved state and the debugger's per-instruction work. A board
// derives from SixEightBoard<itself, its RAM size> and befriends it and
// LoopBoard; the calls read the board's processor (cpu_), Machine record
// (m_) and loop counters (loop_).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "boards/common/loop_board.h"
#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "cpu6800/m6800.h"

namespace orvex::mpu3sys83 {

template <class Derived, size_t RAMSize>
class SixEightBoard : public boards::LoopBoard<Derived> {
  public:
    boards::CycleCount Cycles() const override {
        return {Self().cpu_.regs.TotalCycles, int64_t{cpu6800::kTotalCyclesLimit} + 1};
    }
    std::span<const uint8_t> WorkRAM() const override {
        return {Self().m_.Memory.RAMSpace.data(), RAMSize};
    }
    bool CoinBusy() const override { return Self().loop_.CoinInProgress != 0; }

  protected:
    // The registers as the debugger lists them; `ccHigh` is or-ed into the
    // condition codes for the bits the processor reads as set, and the WAI
    // latch is listed where the board has one to show.
    std::vector<boards::NamedValue> RegisterList(int32_t ccHigh, bool withWait) const {
        const cpu6800::M6800Registers& r = Self().cpu_.regs;
        std::vector<boards::NamedValue> list = {
            {"A", r.A},     {"B", r.B},     {"X", r.X},
            {"S", r.S},     {"PC", r.PC},   {"CC", r.ComposeCC() + ccHigh},
            {"H", r.HFlag}, {"I", r.IFlag}, {"N", r.NFlag},
            {"Z", r.ZFlag}, {"V", r.VFlag}, {"C", r.CFlag}};
        if (withWait) list.push_back({"WaiWait", r.WaiWait});
        list.push_back({"TotalCycles", r.TotalCycles});
        list.push_back({"InstrCycles", r.InstrCycles});
        return list;
    }

    // The debugger's per-instruction work: the trace entry and the register
    // check, each while its switch is ticked.
    void RecordAfterStep() {
        const cpu6800::M6800Registers& r = Self().cpu_.regs;
        auto& debug = Self().m_.Debug;
        if (debug.MainDebugState.STrace != 0)
            RecordTrace(r, Self().Peek(static_cast<uint16_t>(r.PC)), debug);
        if (debug.MainDebugState.CoreErrors != 0) CheckRegisters(r, debug, Self().m_.Log);
    }

  private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace orvex::mpu3sys83
