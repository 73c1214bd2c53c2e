#pragma once
// Status lines, the message log and the error list: the models behind the
// debugger's output list and message boxes and the "Errors" window. Writing
// to them never shows a window; the views read these models.

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/tech_type.h"

namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::core {

// The level words that open status lines. The exact text, blank after the
// colon or not, is part of the vocabulary the views and users read.
namespace LogLevel {
inline constexpr std::string_view Initialise = "INITIALISE: ";
inline constexpr std::string_view Starting = "STARTING : ";
inline constexpr std::string_view Config = "CONFIG: ";
inline constexpr std::string_view Success = "SUCCESS: ";
inline constexpr std::string_view InitFail = "INIT FAIL!: ";
inline constexpr std::string_view Descrambled = "DECSCRAMBLED: ";
inline constexpr std::string_view Skipped = "SKIPPED: ";
inline constexpr std::string_view Running = "RUNNING: ";
inline constexpr std::string_view Stopped = "STOPPED: ";
inline constexpr std::string_view Fatal = "FATAL!!!:";
inline constexpr std::string_view Error = "ERROR: ";
inline constexpr std::string_view WarningBang = "WARNING!: ";
inline constexpr std::string_view Warning = "WARNING: ";
inline constexpr std::string_view Mode = "MODE: ";
inline constexpr std::string_view Attention = "ATTENTION: ";
inline constexpr std::string_view Data = "DATA: ";
}  // namespace LogLevel

// A level word, a tab, then the text.
std::string StatusLine(std::string_view level, std::string_view text);

// The message log (`OutPutList`) and the two debugger message boxes.
// A halting call clears the run flags of the board that `CurrentTech` names,
// through the handlers the emulator installs.
class MessageLog {
public:
    static constexpr size_t kListLimit = 200;
    static constexpr std::string_view kExternalClockWarning =
        "PTM1 is attempting to use external clock source";

    explicit MessageLog(const TechType& currentTech) : currentTech_(currentTech) {}

    void OutMSG(std::string_view text, int32_t halt);
    void OutBoxMSG(std::string_view text, int32_t halt);
    void OutBoxMSG2(std::string_view text, int32_t halt);

    // Installed by the emulator: clear the run flags of the given board, and
    // of the dot-matrix board's processor.
    void SetHaltHandlers(std::function<void(TechType)> haltBoard,
                         std::function<void()> haltDotMatrix);

    const std::vector<std::string>& OutPutList() const { return outPutList_; }
    const std::string& OutputBox() const { return outputBox_; }
    const std::string& OutputBox2() const { return outputBox2_; }
    const std::string& LastLine() const { return lastLine_; }
    void ClearOutPutList() { outPutList_.clear(); }

private:
    void Halt();

    const TechType& currentTech_;
    std::vector<std::string> outPutList_;
    std::string outputBox_;
    std::string outputBox2_;
    std::string lastLine_;
    std::function<void(TechType)> haltBoard_;
    std::function<void()> haltDotMatrix_;
};

// Error numbers the program's failure paths report, in the classic numbering
// that the error list shows.
namespace ErrorNumber {
inline constexpr int32_t InvalidCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t BadFileName = 52;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t BadFileMode = 54;
inline constexpr int32_t InputPastEnd = 62;
inline constexpr int32_t PathFileAccess = 75;
inline constexpr int32_t PathNotFound = 76;
}  // namespace ErrorNumber

// A failure with its number and description, thrown below an entry point and
// caught there to be logged under the entry point's name.
class OrvexError : public std::exception {
public:
    OrvexError(int32_t number, std::string description)
        : number_(number), description_(std::move(description)) {}
    int32_t Number() const { return number_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    int32_t number_;
    std::string description_;
};

// The error list of the "Errors" window. Lines are
// "<layout name>: <procedure> <number> <description>". The list keeps the
// newest kMaxLines so that a fault repeating every instruction cannot exhaust
// memory.
class ErrorList {
public:
    static constexpr size_t kMaxLines = 10000;

    ErrorList(const std::string& layoutName, platform::MessageBoxes& boxes)
        : layoutName_(layoutName), boxes_(boxes) {}

    void LogError(std::string_view procedure, int32_t number, std::string_view description);
    // Logs the exception being handled (call from inside a catch block).
    void LogError(std::string_view procedure, std::exception_ptr error);
    void LogCurrentException(std::string_view procedure) {
        LogError(procedure, std::current_exception());
    }

    const std::deque<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    const std::string& layoutName_;
    platform::MessageBoxes& boxes_;
    std::deque<std::string> lines_;
};

}  // namespace orvex::core
