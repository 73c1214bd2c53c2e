#pragma once
// What the 6800 family and the 6809 share around their instruction bodies:
// the condition-code flag weights, the vectors at the top of memory, the
// checks of a restored register record and the services a core reports to.

#include <cstdint>

namespace orvex::debugger {
struct DebuggerSettings;
}  // namespace orvex::debugger

namespace orvex::core {

class MessageLog;
class ErrorList;

// Each flag cell holds 0 or its own weight, so the condition byte is their
// sum. The 6809 adds E (0x80) and F (0x40) above these six.
namespace ConditionFlag {
inline constexpr int32_t H = 0x20;
inline constexpr int32_t I = 0x10;
inline constexpr int32_t N = 0x08;
inline constexpr int32_t Z = 0x04;
inline constexpr int32_t V = 0x02;
inline constexpr int32_t C = 0x01;
}  // namespace ConditionFlag

// Spreads a condition byte over flag cells named from the highest bit they
// cover down to bit 0; the bits above them are dropped.
template <class... Cells>
constexpr void SplitFlags(int32_t cc, Cells&... cells) {
    int32_t weight = 1 << sizeof...(Cells);
    ((cells = cc & (weight >>= 1)), ...);
}

// The vectors both families share, each a big-endian word.
namespace CommonVector {
inline constexpr uint16_t IRQ = 0xFFF8;
inline constexpr uint16_t SWI = 0xFFFA;
inline constexpr uint16_t NMI = 0xFFFC;
inline constexpr uint16_t Reset = 0xFFFE;
}  // namespace CommonVector

// The services a core reports to. `errors` receives the failures of a 6809
// instance whose policy is to log and continue; the others leave it null.
struct CoreServices {
    MessageLog& log;
    debugger::DebuggerSettings& debug;
    ErrorList* errors = nullptr;
};

}  // namespace orvex::core
