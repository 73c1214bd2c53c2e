#pragma once
// The model of the debugger windows: "Main Debug Suite" (`MainDebug`, the
// running board's main processor) and "Secondary Debug" (`MainDebug2`, the
// dot-matrix board's processor). Every box writes straight into its
// processor's debugger settings or a shared switch; the memory viewer and
// the disassembly pane are redrawn from the boxes; the trace panes and the
// locks follow the board's debug refreshes.
//
// The run buttons never run a board themselves: each queues a request that
// the application's one loop serves between board slices, so Go or Step
// pressed while a board runs never starts a second run loop.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/control.h"
#include "debugger/disasm/disassembly_memory.h"
#include "debugger/state/debugger_state.h"
#include "debugger/windows/memory_view.h"

namespace orvex::emulator {
class Emulator;
struct MemoryLockMove;
}  // namespace orvex::emulator
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::debugger {

enum class DebugRunRequest { Go, Step, Pause, Reset, UpdateDebug };

// The boxes of one read or write watch row.
struct WatchRow {
    core::Control<int32_t> Chk;           // "Read" / "Write"
    core::Control<std::string> Val;       // start address (hex)
    core::Control<std::string> GroupVal;  // end address (hex); empty: one address
    core::Control<std::string> BankVal;   // page, "*" any
    core::Control<std::string> DataVal;   // data (hex), "*" any
    core::Control<int32_t> NotSw;         // "Not"
};

// The row widths of the memory viewer's StringLength options.
inline constexpr std::array<int32_t, 3> kRowWidths{5, 6, 16};
// The longest listing the pane draws: a refresh redraws it while locked.
inline constexpr int32_t kMaxDisLength = 2000;

class MainDebugModel {
  public:
    enum class Processor { Main, Second };

    MainDebugModel(emulator::Emulator& emu, platform::MessageBoxes& boxes, DisassemblyPane& pane,
                   Processor processor);
    MainDebugModel(const MainDebugModel&) = delete;
    MainDebugModel& operator=(const MainDebugModel&) = delete;

    Processor Which() const { return processor_; }
    DebuggerState& State();
    platform::MessageBoxes& Boxes() { return boxes_; }

    // Settings.
    std::array<WatchRow, kWatchCount> ReadRows;
    std::array<WatchRow, kWatchCount> WriteRows;
    core::Control<int32_t> BreakOpcodeChk, BreakOpcodePageOpt;
    core::Control<std::string> BreakOpcodeVal;
    core::Control<int32_t> BreakPCChk;
    core::Control<std::string> BreakPCVal, PCBankTxt;
    core::Control<int32_t> BreakCyclesChk;
    core::Control<std::string> BreakCyclesVal;
    core::Control<int32_t> CoreErrorChk, GeneralErrorChk, OpcodeFirstUseChk, AddressFirstUseChk;
    core::Control<int32_t> IRQChk, FIRQChk, NMIChk;
    std::array<core::Control<int32_t>, 4> IRQType;  // "MPU PIA", "Snd PIA", "Timer 1", "Timer 2"
    core::Control<int32_t> RTraceChk, WTraceChk, STraceChk;
    core::Control<std::string> RTraceLen, WTraceLen, STraceLen;

    // Memory viewer.
    core::Control<int32_t> FFChk;
    core::Control<int32_t> LockMemViewToPC, LockToSelect, LockToBank;
    core::Control<std::string> CustomTxt;
    core::Control<std::string> MemFill, MemSizeText, MemViewPageSW;
    core::Control<int32_t> StringLength;  // index into kRowWidths
    bool LockToBankEnabled = true;
    bool CustomTxtEnabled = true;
    std::string MemViewer;

    // Disassembly pane.
    core::Control<int32_t> LockDisAsmToPC;
    core::Control<std::string> DisAddr, DisLength, DisPage;
    std::string DisasmOut;

    // Trace panes, as the last debug refresh left them.
    std::string SuperTrace, MemRdTrace, MemWrTrace;

    // Run buttons: queue their requests.
    void CMDGo_Click() { requests_.push_back(DebugRunRequest::Go); }
    void CMDStep_Click();
    void CMDPause_Click() { requests_.push_back(DebugRunRequest::Pause); }
    void CMDReset_Click() { requests_.push_back(DebugRunRequest::Reset); }
    void CMDUpdateDebug_Click() { requests_.push_back(DebugRunRequest::UpdateDebug); }
    bool RunRequestsPending() const { return !requests_.empty(); }
    // Serves the queued requests in order between slices: Go starts a
    // stopped board (a running one goes on); Step runs one instruction and
    // leaves the board stopped; Pause stops a running board; Reset resets
    // it; Update Debug refreshes the views.
    void ServeRunRequests();
    // Whether the run buttons act on the loaded tech type.
    bool RunButtonsActive() const;

    // "Meter Clear", "RAM Clear", "ROM Clear" ask first; "Clear" empties
    // the output list.
    void MeterClear_Click();
    void RAMClear_Click();
    void ROMClear_Click();
    void ClearList_Click();
    // "Search" shows the ROM search window.
    std::function<void()> showSearch;
    void Search_Click() {
        if (processor_ == Processor::Main && showSearch) showSearch();
    }

    // The breakpoint message box and the output list.
    const std::string& OutputBox() const;
    const std::vector<std::string>& OutPutList() const;

    // Called once per drawn frame: takes the board's latest debug refresh.
    void Poll();
    // The board's debug refresh now, then Poll.
    void Refresh();

    // Redraws from the boxes.
    void DrawMemoryView(MemoryBox box);
    void DrawListing();
    // The listing from the processor's PC, as a window just opened shows
    // it, whether or not "Lock to PC" is ticked.
    void ListFromPC();

  private:
    void ServeSecondRunRequests(const std::vector<DebugRunRequest>& requests);
    void WireWatchRow(WatchRow& row, MemoryWatch& watch);
    void InitialiseFromState();
    // One board's refresh, taken once per new `mark`: unless "Disable
    // Debug" is ticked, the board's traces and memory lock (`debugWork`);
    // the listing following PC (`pc`, and on the MPU4 `pageBase`) either
    // way.
    void PollRefresh(int64_t mark, const std::function<void()>& debugWork, int32_t pc,
                     std::optional<int32_t> pageBase);
    void PollDotMatrix();
    // The memory view moved as the board's lock says.
    void FollowLock(const emulator::MemoryLockMove& move);

    emulator::Emulator& emu_;
    platform::MessageBoxes& boxes_;
    DisassemblyPane& pane_;
    Processor processor_;
    std::vector<DebugRunRequest> requests_;
    std::vector<std::string> ownList_;
    int64_t seenRefreshes_ = -1;
    // The main board's frame refreshes as the dot-matrix refresh last saw them.
    int64_t seenBoardFrames_ = -1;
};

}  // namespace orvex::debugger
