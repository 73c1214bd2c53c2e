#pragma once
// The interrupt block of the two 6800 boards: a request raised during a
// pass becomes a line for one service call, then both fall again. Saved
// as one block in this order.

#include <cstdint>

#include "core/common/state_visit.h"

namespace orvex::boards {

struct SixEightInterrupts {
    int32_t IrqPending = 0;
    int32_t IrqLine = 0;
    int32_t NmiPending = 0;
    int32_t NmiLine = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "IrqPending", IrqPending);
        v(1, "IrqLine", IrqLine);
        v(2, "NmiPending", NmiPending);
        v(3, "NmiLine", NmiLine);
    }

    // Each pending request raises its line for one call of `service`, the
    // IRQ's first.
    template <class Service>
    void Offer(Service service) {
        if (IrqPending) {
            IrqLine = 1;
            service();
            IrqLine = 0;
            IrqPending = 0;
        }
        if (NmiPending) {
            NmiLine = 1;
            service();
            NmiLine = 0;
            NmiPending = 0;
        }
    }
};
static_assert(core::CheckedCells<SixEightInterrupts>() == 4);

}  // namespace orvex::boards
