#pragma once
// The debugger's checks in the decoder, as a policy the instance's traits
// select: whether the checks are compiled in at all (kDebugChecks), whether
// the MPU4's "Disable Debug" silences them, and which first-use table a
// prefix page marks. Off, each check costs one predictable branch on flags
// the debugger sets; the reports stay out of line. Included by m6809.h.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/helpers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6809 {

template <class Traits>
struct DecoderChecks {
    static constexpr bool kPresent = Traits::kDebugChecks;

    static bool Wanted(const debugger::DebuggerSettings& debug) {
        if constexpr (Traits::kHonoursDebugDisabled) return debug.DebugDisabled[0] == 0;
        return true;
    }
    // Whether any check below could fire: the opcode, PC and cycle breaks,
    // the first-use lines of the opcodes on every page and of the postbytes.
    static bool AnyDue(const debugger::DebuggerSettings& debug) {
        const bool opcodes =
            debug.MainDebugState.AnyInstructionCheck() ||
            (Traits::kSecondProcessorUsage && debug.SecondDebugState.OpcodeFirstUse != 0);
        return (Wanted(debug) && opcodes) || debug.MainDebugState.AddressFirstUse != 0;
    }
    // After a page-0 opcode.
    static bool Page0Due(const debugger::DebuggerSettings& debug) {
        return Wanted(debug) && debug.MainDebugState.AnyInstructionCheck();
    }
    // After the second byte of prefix page 1 (0x10) or 2 (0x11).
    static bool PrefixDue(const debugger::DebuggerSettings& debug, int32_t page) {
        const int32_t firstUse = Traits::kSecondProcessorUsage && page == 1
                                     ? debug.SecondDebugState.OpcodeFirstUse
                                     : debug.MainDebugState.OpcodeFirstUse;
        return Wanted(debug) && (debug.MainDebugState.BreakOpcodeEnabled | firstUse) != 0;
    }
    // After an indexed postbyte.
    static bool PostbyteDue(const debugger::DebuggerSettings& debug, int32_t postbyte) {
        const debugger::OpcodeUsage& usage =
            Traits::kSecondProcessorUsage ? debug.SecondOpcodeUsage : debug.MainOpcodeUsage;
        return debug.MainDebugState.AddressFirstUse != 0 &&
               usage[static_cast<size_t>(postbyte)].Postbyte == 0;
    }
};

// The reports. Texts are built only here, once a check fires.

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Page0Checks(int32_t opcode) {
    const debugger::DebuggerSettings& debug = services_.debug;
    const debugger::DebuggerState& state = debug.MainDebugState;
    core::MessageLog& log = services_.log;
    constexpr Procedure step = Procedure::Step;
    if (state.BreakOpcodeEnabled != 0 && state.BreakOpcodePage == 0 &&
        state.BreakOpcodeValue == opcode) {
        Report(step, [&] { log.OutBoxMSG("OpCode = " + core::DecToHex(opcode), 1); });
    }
    if (state.BreakCyclesEnabled != 0 && regs.TotalCycles >= state.BreakCyclesValue) {
        Report(step,
               [&] { log.OutBoxMSG("Total Cycles >= " + std::to_string(regs.TotalCycles), 1); });
    }
    if (state.BreakPCEnabled != 0 && state.BreakPCAddress == regs.pc) {
        bool bankMatches = true;
        if constexpr (Traits::kPCBreakBankTest) {
            bankMatches = state.BreakPCBank == debugger::DebuggerState::kAnyBank ||
                          state.BreakPCBank == bus_.CurrentBank();
        }
        if (bankMatches) {
            Report(step, [&] {
                std::string text(Traits::kName);
                text.append(".pc = ").append(core::DecToHex(regs.pc));
                log.OutBoxMSG(text, 1);
            });
        }
    }
    debugger::OpcodeUsageEntry& usage =
        services_.debug.MainOpcodeUsage[static_cast<size_t>(opcode)];
    if (state.OpcodeFirstUse != 0 && usage.Page0 == 0) {
        Report(step, [&] {
            std::string text = "Opcode " + core::DecToHex(opcode) + "  ";
            text.append(kMnemonics[0][static_cast<size_t>(opcode)])
                .append(" Used for the first time - Page0");
            log.OutBoxMSG(text, 1);
        });
        usage.Page0 = 1;
    }
}

// The checks of a prefix page (1 for 0x10, 2 for 0x11). Page 0x10 breaks
// before its first-use line, page 0x11 after it.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::PageChecks(int32_t page, int32_t opcode) {
    debugger::DebuggerSettings& debug = services_.debug;
    const debugger::DebuggerState& state = debug.MainDebugState;
    core::MessageLog& log = services_.log;
    const Procedure procedure = page == 1 ? Procedure::Page2 : Procedure::Page3;
    const auto opcodeBreak = [&] {
        if (state.BreakOpcodeEnabled != 0 && state.BreakOpcodePage == page &&
            state.BreakOpcodeValue == opcode) {
            Report(procedure, [&] { log.OutBoxMSG("OpCode = " + core::DecToHex(opcode), 1); });
        }
    };
    const auto firstUse = [&] {
        debugger::OpcodeUsage& table =
            Traits::kSecondProcessorUsage ? debug.SecondOpcodeUsage : debug.MainOpcodeUsage;
        int32_t& flag = page == 1 ? table[static_cast<size_t>(opcode)].Page10
                                  : table[static_cast<size_t>(opcode)].Page11;
        const int32_t enabled = Traits::kSecondProcessorUsage && page == 1
                                    ? debug.SecondDebugState.OpcodeFirstUse
                                    : state.OpcodeFirstUse;
        if (enabled == 0 || flag != 0) return;
        Report(procedure, [&] {
            std::string text = "Opcode " + core::DecToHex(opcode) + "  ";
            text.append(kMnemonics[static_cast<size_t>(page)][static_cast<size_t>(opcode)])
                .append(" Used for the first time - Page")
                .append(1, page == 1 ? '2' : Traits::kPage11Digit);
            log.OutBoxMSG(text, 1);
        });
        flag = 1;
    };
    if (page == 1) {
        opcodeBreak();
        firstUse();
    } else {
        firstUse();
        opcodeBreak();
    }
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ReportPostbyteFirstUse(int32_t postbyte) {
    debugger::DebuggerSettings& debug = services_.debug;
    debugger::OpcodeUsage& table =
        Traits::kSecondProcessorUsage ? debug.SecondOpcodeUsage : debug.MainOpcodeUsage;
    Report(Procedure::Indexing, [&] {
        services_.log.OutBoxMSG(
            "Adddress Mode " + core::DecToHex(postbyte) + " Used for the first time", 1);
    });
    table[static_cast<size_t>(postbyte)].Postbyte = 1;
}

}  // namespace orvex::cpu6809
