#pragma once
// The debug refresh every 6809 main board shares: the instruction trace
// entry after each step, the register check, and the processor values and
// trace texts the refresh copies for the hardware windows and the
// debugger's trace panes. A board adds its own values beside them and
// names its addresses.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cpu6809/registers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::core {
class MessageLog;
}
namespace orvex::boards {

// A trace pane's text, oldest (index `length`) to newest, each line
// ending in CR LF.
template <class Entry, class Line>
std::string TraceText(std::string_view header, const debugger::TraceRing<Entry>& list,
                      int32_t length, Line line) {
    std::string text(header);
    text += "\r\n";
    for (int32_t i = debugger::ClampTraceLen(length); i >= 0; --i) {
        text += line(list.At(i));
        text += "\r\n";
    }
    return text;
}

struct ProcessorView6809 {
    int32_t TotalCyclesOut = 0;
    int32_t InstructionCyclesOut = 0;
    int32_t RegA = 0, RegB = 0, RegDP = 0, RegPC = 0, RegX = 0, RegY = 0, RegU = 0, RegS = 0;
    int32_t CC = 0;
    std::string SuperTrace;
    std::string MemRdTrace;
    std::string MemWrTrace;
    // Counts every refresh, so a window polling once per drawn frame sees
    // whether there is anything new.
    int64_t Refreshes = 0;
};

// Adds the processor's state after an instruction as the newest entry;
// `opcode` is the byte at PC as the processor sees it now, not as the last
// listing's copy held it, so the trace names the instruction that runs.
void RecordTrace(const cpu6809::M6809Registers& r, int32_t opcode,
                 debugger::DebuggerSettings& debug);

// Warns, once per failing test, of a register or flag outside its width;
// `cpuName` prefixes the register labels ("M1CPU", "Scorp2CPU"). With the
// debugger's "CPU Errors" switch ticked a warning stops the board.
void CheckRegisters(const cpu6809::M6809Registers& r, std::string_view cpuName,
                    const debugger::DebuggerSettings& debug, core::MessageLog& log);

// Unless debugging is disabled, the trace texts and the processor's fields.
// The board adds its own values afterwards. Returns false when debugging is
// disabled and nothing was written.
bool RefreshProcessor(ProcessorView6809& view, const cpu6809::M6809Registers& r,
                      const debugger::DebuggerSettings& debug,
                      const std::function<std::string(int32_t)>& readName,
                      const std::function<std::string(int32_t)>& writeName);

}  // namespace orvex::boards
