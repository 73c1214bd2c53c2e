#pragma once
// The debugging aids both 6800 boards share: the instruction trace entry
// after each step, the register range check, and the trace texts the
// debugger and the hardware windows show.

#include <cstdint>
#include <functional>
#include <string>

#include "cpu6800/registers.h"

namespace orvex::core {
class MessageLog;
}
namespace orvex::debugger {
struct DebuggerSettings;
}

namespace orvex::mpu3sys83 {

// Adds the processor's state after an instruction as the newest entry;
// `opcode` is the byte at PC, so the mnemonic is that of the instruction
// that runs next. The 6809-only slots stay 0.
void RecordTrace(const cpu6800::M6800Registers& r, int32_t opcode,
                 debugger::DebuggerSettings& debug);

// Writes a warning for each register or flag outside its range; with the
// debugger's "CPU Errors" switch ticked each one halts the running board.
// The stack must stay inside the boards' 2 KB of RAM.
void CheckRegisters(const cpu6800::M6800Registers& r, const debugger::DebuggerSettings& debug,
                    core::MessageLog& log);

// The debugger's checks of one bus access: a read or write watch that hits
// halts with its message, and the read or write trace records it. The
// board calls it only while a check is on.
void AccessHooks(const cpu6800::M6800Registers& r, int32_t address, int32_t value, bool write,
                 debugger::DebuggerSettings& debug, core::MessageLog& log);
// The debugger's "IRQ" and "NMI" halt boxes at an interrupt entry: the
// source's message in the message box, halting where the board's own rule
// says. `sourceHalts` tells whether an IRQ of a source halts.
void IRQEntryMessage(int32_t source, bool sourceHalts, const debugger::DebuggerSettings& debug,
                     core::MessageLog& log);
void NMIEntryMessage(const debugger::DebuggerSettings& debug, core::MessageLog& log);
// Whether a slice's accesses need AccessHooks at all.
bool WatchesAccesses(const debugger::DebuggerSettings& debug);

// The instruction trace as text, oldest entry first and newest last.
std::string InstructionTraceText(const debugger::DebuggerSettings& debug);
// The read or write trace as text, entries 14 down to 0, each address
// described by `name`.
std::string AccessTraceText(const debugger::DebuggerSettings& debug, bool writes,
                            const std::function<std::string(int32_t)>& name);

}  // namespace orvex::mpu3sys83
