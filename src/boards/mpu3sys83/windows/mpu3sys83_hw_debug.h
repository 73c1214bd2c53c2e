#pragma once
// The model of the 6800 boards' hardware windows, "MPU3 Hardware Debugger"
// and "System 83 Hardware Debug": the processor's registers and flags, the
// alphanumeric display's serial state, the PTM, and each board's own parts
// (the MPU3's four PIAs; the System 83's interrupt flags and lines, plug K
// outputs, data, output and lamp latches and input selectors).
//
// The boxes follow the running board while "Disable Debug" is clear. The
// buttons only queue requests, which the application's top-level loop
// serves between slices. "Stop" on the System 83 window resets the board,
// as its own hardware has no stop; on the MPU3 it only ends the run.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/common/chip_displays.h"
#include "core/common/control.h"

namespace orvex::mpu3 {
class MPU3Board;
}
namespace orvex::sys83 {
class SYS83Board;
}
namespace orvex::debugger {
struct DebuggerSettings;
}

namespace orvex::mpu3sys83 {

enum class Board6800 { MPU3, System83 };
enum class HWRunRequest { Step, Go, Reset, Stop };

class HWDebugModel {
  public:
    HWDebugModel(mpu3::MPU3Board& board, debugger::DebuggerSettings& debug);
    HWDebugModel(sys83::SYS83Board& board, debugger::DebuggerSettings& debug);
    HWDebugModel(const HWDebugModel&) = delete;
    HWDebugModel& operator=(const HWDebugModel&) = delete;

    Board6800 Kind() const { return kind_; }
    const char* Caption() const {
        return kind_ == Board6800::MPU3 ? "MPU3 Hardware Debugger" : "System 83 Hardware Debug";
    }

    core::Control<int32_t> DisableDbugChk;

    void CMDStep_Click() { requests_.push_back(HWRunRequest::Step); }
    void CMDGo_Click() { requests_.push_back(HWRunRequest::Go); }
    void CMDReset_Click() { requests_.push_back(HWRunRequest::Reset); }
    void CMDStop_Click() { requests_.push_back(HWRunRequest::Stop); }
    bool RunRequestsPending() const { return !requests_.empty(); }
    // Serves the queued requests in order, then shows the board.
    void ServeRunRequests();

    // The boxes from the board, unless debugging is disabled.
    void Poll();

    // Both windows.
    std::string TotalCyclesOut = "0", InstructionCyclesOut = "0";
    std::string RegA = "00", RegB = "00", RegPC = "0000", RegX = "0000", RegS = "0000";
    std::string DBugH = "0", DBugI = "0", DBugN = "0", DBugZ = "0", DBugV = "0", DBugC = "0";
    std::string MuXVal = "0";
    std::string PointerValue = "0", DigitCount = "0", SerialCounter = "0", Character = "0",
                BrightLevel = "0";
    boards::PTMDisplay PTM;

    // MPU3: PIAs 1-4 at 9000, 9800, A000 and A800.
    std::array<boards::PIADisplay, 4> PIAs;

    // System 83. The ACIA's boxes: "Tx Data" is the transmit-complete
    // flag, "Rx Data" the received-data cell, which nothing writes.
    std::array<std::string, 2> IRQOut{"0", "0"}, NMIOut{"0", "0"};
    std::string TxDataOut = "00000000", RxDataOut = "00000000", ControlOut = "00000000",
                StatusOut = "00000010";
    // The "50Hz AC" frame: the cycles counted toward the next NMI, and the
    // period box, which nothing reads.
    std::string Hz50Current = "0", Hz50Input = "10000";
    std::array<std::string, 11> PinKOut, PinKLabel, PlugKLabel;
    std::string DataLatch = "00000000";
    std::array<std::string, 9> OutLatch;
    std::array<std::string, 8> LampOut;
    std::array<std::string, 5> InLatch;

  private:
    void Show();
    void ShowMPU3();
    void ShowSYS83();

    Board6800 kind_;
    mpu3::MPU3Board* mpu3_ = nullptr;
    sys83::SYS83Board* sys83_ = nullptr;
    debugger::DebuggerSettings& debug_;
    std::vector<HWRunRequest> requests_;
};

// The latch rows of the System 83 window, from the top: left and right
// labels.
struct LatchLabel {
    const char* left;
    const char* right;
};
inline constexpr std::array<LatchLabel, 10> kSYS83OutputLatchLabels = {{
    {"IC28 Plug D", "Data Latch"},
    {"IC44 Plug P", "Triacs 10 Way"},
    {"IC43 Multi", "ROM, Status, Mux, Triacs"},
    {"IC42 Plug L", "SCR Output"},
    {"IC41 Plug M", "Triacs Output"},
    {"IC40 Plug G", "Bottom Glass Lamps"},
    {"IC39 Plug GF", "Bottom Glass Lamps"},
    {"IC38 Plug F", "Bottom Glass Lamps"},
    {"IC37 Plug FE", "Bottom Glass Lamps"},
    {"IC36 Plug E", "Bottom Glass Lamps"},
}};
inline constexpr std::array<const char*, 5> kSYS83InputLatchLabels = {
    "IC21 Plug A", "IC22 Plug AB", "IC23 Plug B", "IC24 Plug CB", "IC25 Plug C"};

}  // namespace orvex::mpu3sys83
