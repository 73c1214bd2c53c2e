#pragma once
// The per-instance differences of the 6809 interpreter. Every instance is the
// same template; these constants select the few behaviours that differ.

#include <string_view>

namespace orvex::cpu6809 {

// What happens when building a debugger or error line itself fails (for
// example for lack of memory): the board instances write a fatal line and
// halt the machine, the dot-matrix instance logs the failure and goes on.
enum class FailurePolicy { HaltWithFatalLine, LogAndContinue };

// The variant of the Scorpion 2, M1, Scorpion 1 and System 85 instances.
struct CommonTraits {
    // Register-set name; the PC break reports it followed by ".pc = ".
    static constexpr std::string_view kName = "M6809";
    // MPU4: repeated shifts, rotates, INCA, DECA and NOPs run in one step.
    static constexpr bool kRepeatRuns = false;
    // SYNC waits for an interrupt; where false it halts as unemulated.
    static constexpr bool kEmulatesSync = true;
    // MPU4: the decoder skips its checks while DebugDisabled element 0 is set.
    static constexpr bool kHonoursDebugDisabled = false;
    // MPU4: the PC break also compares the current ROM bank.
    static constexpr bool kPCBreakBankTest = false;
    // Dot-matrix: the prefix pages and postbytes mark the second processor's
    // first-use table, and page 0x10 follows the second window's switch.
    static constexpr bool kSecondProcessorUsage = false;
    // The digit that closes the first-use line of prefix page 0x11.
    static constexpr char kPage11Digit = '3';
    static constexpr FailurePolicy kFailures = FailurePolicy::HaltWithFatalLine;
    // Benchmarks compare against an interpreter built without the checks.
    static constexpr bool kDebugChecks = true;
    // Procedure names for the error list under LogAndContinue.
    static constexpr std::string_view kStepName = "Execute6809";
    static constexpr std::string_view kIndexName = "EA";
};

struct Mpu4Traits : CommonTraits {
    static constexpr std::string_view kName = "MPU4CPU";
    static constexpr bool kRepeatRuns = true;
    static constexpr bool kEmulatesSync = false;
    static constexpr bool kHonoursDebugDisabled = true;
    static constexpr bool kPCBreakBankTest = true;
};

struct Scorp2Traits : CommonTraits {
    static constexpr std::string_view kName = "Scorp2CPU";
};

struct M1Traits : CommonTraits {
    static constexpr std::string_view kName = "M1CPU";
};

struct Scorp1Traits : CommonTraits {
    static constexpr std::string_view kName = "Scorp1CPU";
};

struct Sys85Traits : CommonTraits {
    static constexpr std::string_view kName = "SYS85CPU";
};

struct DotMatrixTraits : CommonTraits {
    static constexpr std::string_view kName = "DotMatrixCpu";
    static constexpr bool kSecondProcessorUsage = true;
    static constexpr char kPage11Digit = '2';
    static constexpr FailurePolicy kFailures = FailurePolicy::LogAndContinue;
    static constexpr std::string_view kStepName = "ExecuteDotMatrix6809";
    static constexpr std::string_view kIndexName = "m6809DotMatrixEA";
};

}  // namespace orvex::cpu6809
