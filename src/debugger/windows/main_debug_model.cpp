#include "debugger/windows/main_debug_model.h"

#include <algorithm>
#include <cmath>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"
#include "cpu6809/reset.h"
#include "debugger/disasm/disassembler_6303.h"
#include "debugger/disasm/disassembler_6800.h"
#include "debugger/disasm/disassembler_6809.h"
#include "emulator/emulator.h"
#include "platform/message_box.h"

namespace orvex::debugger {

namespace {

// The address the memory lock follows: the "Lock To" choice (Custom, PC, X,
// Y, U, S) among the board's `choices`; -1 with the lock off or where the
// board has no such register.
int32_t LockedAddress(const DebuggerState& s, const std::array<int32_t, 6>& choices) {
    if (s.LockMemViewToPC == 0 || s.LockToSelect < 0 || s.LockToSelect >= 6) return -1;
    return choices[static_cast<size_t>(s.LockToSelect)];
}

// The trace texts a board's refresh wrote, copied where their panes are on.
template <class View>
void TakeTraces(MainDebugModel& m, const View& v) {
    const DebuggerState& s = m.State();
    if (s.STrace) m.SuperTrace = v.SuperTrace;
    if (s.RTrace) m.MemRdTrace = v.MemRdTrace;
    if (s.WTrace) m.MemWrTrace = v.MemWrTrace;
}

using core::TechType;

// A decimal box: the value of its leading number, held to 32 bits.
int32_t LeadingInt(std::string_view text) {
    const double v = core::Val(text);
    if (!std::isfinite(v)) return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : 0);
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

int32_t AnyOrDecimal(std::string_view text) {
    return text == "*" ? kAnyValue : LeadingInt(text);
}
int32_t AnyOrHex(std::string_view text) {
    return text == "*" ? kAnyValue : core::HexToDec(text);
}
std::string AnyText(int32_t value, bool hex) {
    if (value == kAnyValue) return "*";
    return hex ? core::DecToHex(value) : std::to_string(value);
}

// A page box: above 7 reads back as "7", below 0 as "0", which fires the
// box's change again with the value in range.
bool ClampPageBox(core::Control<std::string>& box) {
    if (box.Value() == "*") return false;
    const int32_t page = LeadingInt(box.Value());
    if (page > 7) {
        box.Set("7");
        return true;
    }
    if (page < 0) {
        box.Set("0");
        return true;
    }
    return false;
}

}  // namespace

MainDebugModel::MainDebugModel(emulator::Emulator& emu, platform::MessageBoxes& boxes,
                               DisassemblyPane& pane, Processor processor)
    : MemFill(std::string("0000")),
      MemSizeText(std::string("96")),
      MemViewPageSW(std::string("0")),
      StringLength(2),
      DisAddr(std::string("0000")),
      DisLength(std::string("22")),
      DisPage(std::string("0")),
      emu_(emu),
      boxes_(boxes),
      pane_(pane),
      processor_(processor) {
    DebuggerSettings& d = emu_.Debug;
    DebuggerState& s = State();
    InitialiseFromState();
    for (size_t i = 0; i < ReadRows.size(); ++i) {
        WireWatchRow(ReadRows[i], s.ReadWatches[i]);
        WireWatchRow(WriteRows[i], s.WriteWatches[i]);
    }
    auto check = [](core::Control<int32_t>& box, int32_t& field) {
        box.SetHandler([&box, &field] { field = box.Value() != 0 ? 1 : 0; });
    };
    check(BreakOpcodeChk, s.BreakOpcodeEnabled);
    BreakOpcodePageOpt.SetHandler(
        [this, &s] { s.BreakOpcodePage = std::clamp(BreakOpcodePageOpt.Value(), 0, 2); });
    BreakOpcodeVal.SetHandler(
        [this, &s] { s.BreakOpcodeValue = core::HexToDec(BreakOpcodeVal.Value()); });
    check(BreakPCChk, s.BreakPCEnabled);
    BreakPCVal.SetHandler([this, &s] { s.BreakPCAddress = core::HexToDec(BreakPCVal.Value()); });
    PCBankTxt.SetHandler([this, &s] {
        if (ClampPageBox(PCBankTxt)) return;
        s.BreakPCBank = AnyOrDecimal(PCBankTxt.Value());
    });
    check(BreakCyclesChk, s.BreakCyclesEnabled);
    BreakCyclesVal.SetHandler(
        [this, &s] { s.BreakCyclesValue = LeadingInt(BreakCyclesVal.Value()); });
    check(CoreErrorChk, s.CoreErrors);
    check(GeneralErrorChk, s.GeneralErrors);
    check(OpcodeFirstUseChk, s.OpcodeFirstUse);
    check(AddressFirstUseChk, s.AddressFirstUse);
    check(IRQChk, d.HaltOnIRQ);
    check(FIRQChk, d.HaltOnFIRQ);
    check(NMIChk, d.HaltOnNMI);
    for (size_t i = 0; i < IRQType.size(); ++i) check(IRQType[i], d.HaltIrqSource[i + 1]);
    check(RTraceChk, s.RTrace);
    check(WTraceChk, s.WTrace);
    check(STraceChk, s.STrace);
    auto traceLen = [](core::Control<std::string>& box, int32_t& field) {
        box.SetHandler([&box, &field] { field = ClampTraceLen(LeadingInt(box.Value())); });
    };
    traceLen(RTraceLen, s.RTraceLen);
    traceLen(WTraceLen, s.WTraceLen);
    traceLen(STraceLen, s.STraceLen);

    check(FFChk, d.HaltFF);
    check(LockMemViewToPC, s.LockMemViewToPC);
    LockToSelect.SetHandler([this, &s] {
        s.LockToSelect = std::clamp(LockToSelect.Value(), 0, 5);
        LockToBankEnabled = s.LockToSelect != 1;
        CustomTxtEnabled = s.LockToSelect == 0;
        Refresh();
    });
    LockToBank.SetHandler([this, &s] { s.LockToBank = std::clamp(LockToBank.Value(), 0, 7); });
    CustomTxt.SetHandler([this, &s] { s.CustomAddress = core::HexToDec(CustomTxt.Value()); });
    MemFill.SetHandler([this] { DrawMemoryView(MemoryBox::Start); });
    MemSizeText.SetHandler([this] { DrawMemoryView(MemoryBox::Size); });
    MemViewPageSW.SetHandler([this, &s] {
        if (ClampPageBox(MemViewPageSW)) return;
        s.MemViewPage = LeadingInt(MemViewPageSW.Value());
        DrawMemoryView(MemoryBox::Page);
    });
    StringLength.SetHandler([this] { DrawMemoryView(MemoryBox::Start); });

    check(LockDisAsmToPC, s.LockDisAsmToPC);
    DisAddr.SetHandler([this] {
        pane_.DisAddress = core::DoHexDec16(DisAddr.Value());
        DrawListing();
    });
    DisLength.SetHandler([this] {
        pane_.DisLength = std::min(LeadingInt(DisLength.Value()), kMaxDisLength);
        DrawListing();
    });
    DisPage.SetHandler([this] {
        if (ClampPageBox(DisPage)) return;
        pane_.DisPageBase = std::clamp(LeadingInt(DisPage.Value()), 0, 7) * 0x10000;
        DrawListing();
    });

    // The defaults the window's load writes, through the same rules.
    STraceLen.Set("4");
    RTraceLen.Set("14");
    WTraceLen.Set("14");
    DisLength.Set("22");
    pane_.DisLength = 22;
    for (size_t i = 0; i < ReadRows.size(); ++i) {
        for (WatchRow* row : {&ReadRows[i], &WriteRows[i]}) {
            row->BankVal.Set("*");
            row->DataVal.Set("*");
        }
    }
    // Both windows' PC page boxes start on any page, as the watches' do.
    PCBankTxt.Set("*");
}

DebuggerState& MainDebugModel::State() {
    return processor_ == Processor::Main ? emu_.Debug.MainDebugState : emu_.Debug.SecondDebugState;
}

void MainDebugModel::WireWatchRow(WatchRow& row, MemoryWatch& w) {
    row.Chk.SetHandler([&row, &w] { w.Enabled = row.Chk.Value() != 0 ? 1 : 0; });
    row.Val.SetHandler([&row, &w] { w.Address = core::HexToDec(row.Val.Value()); });
    row.GroupVal.SetHandler([&row, &w] {
        w.EndAddress = core::HexToDec(row.GroupVal.Value());
        w.IsRange = row.GroupVal.Value().empty() ? 0 : 1;
    });
    row.BankVal.SetHandler([&row, &w] { w.Bank = AnyOrDecimal(row.BankVal.Value()); });
    row.DataVal.SetHandler([&row, &w] { w.Data = AnyOrHex(row.DataVal.Value()); });
    row.NotSw.SetHandler([&row, &w] { w.Not = row.NotSw.Value() != 0 ? 1 : 0; });
}

// The boxes show what the settings hold: the settings outlive the window,
// which the emulator clear unloads between layouts.
void MainDebugModel::InitialiseFromState() {
    const DebuggerSettings& d = emu_.Debug;
    const DebuggerState& s = State();
    auto rows = [](std::array<WatchRow, kWatchCount>& boxes,
                   const std::array<MemoryWatch, kWatchCount>& watches) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            const MemoryWatch& w = watches[i];
            boxes[i].Chk.Set(w.Enabled);
            boxes[i].Val.Set(w.Enabled || w.Address ? core::DoDecHex16(w.Address) : "");
            boxes[i].GroupVal.Set(w.IsRange ? core::DoDecHex16(w.EndAddress) : "");
            boxes[i].BankVal.Set(AnyText(w.Bank, false));
            boxes[i].DataVal.Set(AnyText(w.Data, true));
            boxes[i].NotSw.Set(w.Not);
        }
    };
    rows(ReadRows, s.ReadWatches);
    rows(WriteRows, s.WriteWatches);
    BreakOpcodeChk.Set(s.BreakOpcodeEnabled);
    BreakOpcodePageOpt.Set(s.BreakOpcodePage);
    BreakOpcodeVal.Set(core::DoDecHex8(s.BreakOpcodeValue));
    BreakPCChk.Set(s.BreakPCEnabled);
    BreakPCVal.Set(core::DoDecHex16(s.BreakPCAddress));
    PCBankTxt.Set(AnyText(s.BreakPCBank, false));
    BreakCyclesChk.Set(s.BreakCyclesEnabled);
    BreakCyclesVal.Set(std::to_string(s.BreakCyclesValue));
    CoreErrorChk.Set(s.CoreErrors);
    GeneralErrorChk.Set(s.GeneralErrors);
    OpcodeFirstUseChk.Set(s.OpcodeFirstUse);
    AddressFirstUseChk.Set(s.AddressFirstUse);
    IRQChk.Set(d.HaltOnIRQ);
    FIRQChk.Set(d.HaltOnFIRQ);
    NMIChk.Set(d.HaltOnNMI);
    for (size_t i = 0; i < IRQType.size(); ++i) IRQType[i].Set(d.HaltIrqSource[i + 1]);
    RTraceChk.Set(s.RTrace);
    WTraceChk.Set(s.WTrace);
    STraceChk.Set(s.STrace);
    FFChk.Set(d.HaltFF);
    LockMemViewToPC.Set(s.LockMemViewToPC);
    LockToSelect.Set(s.LockToSelect);
    LockToBankEnabled = s.LockToSelect != 1;
    CustomTxtEnabled = s.LockToSelect == 0;
    LockToBank.Set(s.LockToBank);
    CustomTxt.Set(core::DoDecHex16(s.CustomAddress));
    LockDisAsmToPC.Set(s.LockDisAsmToPC);
}

void MainDebugModel::CMDStep_Click() {
    if (processor_ == Processor::Second) emu_.Debug.SingleStepSecond = 1;
    requests_.push_back(DebugRunRequest::Step);
}

bool MainDebugModel::RunButtonsActive() const {
    // The second processor is the dot-matrix board's, which only a
    // Scorpion 2 runs, and only while one is fitted.
    const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    if (processor_ == Processor::Second)
        return kit != nullptr && kit->Facts().SecondProcessor && emu_.DotMatrix().Enabled();
    return kit != nullptr;
}

// The secondary debugger's buttons act on the dot-matrix board. Go runs it
// (and the Scorpion 2 with it, when that stands still); Step runs the
// machine's loop as Go does, and the loop stops both processors after the
// board's next instruction; Pause stops the board alone.
void MainDebugModel::ServeSecondRunRequests(const std::vector<DebugRunRequest>& requests) {
    dotmatrix::DotMatrixBoard& dmd = emu_.DotMatrix();
    boards::Board* main = emu_.BoardFor(emu_.CurrentTech);
    const auto wake = [&dmd] {
        dmd.State().Running = 1;
        dmd.CPU().regs.Running = 1;
    };
    for (DebugRunRequest request : requests) {
        switch (request) {
            case DebugRunRequest::Go:
                wake();
                if (main != nullptr && !main->Running()) main->Start();
                break;
            case DebugRunRequest::Step:
                emu_.Debug.SingleStepSecond = 1;
                wake();
                if (main != nullptr && !main->Running()) main->Start();
                break;
            case DebugRunRequest::Pause: dmd.Stop(); break;
            case DebugRunRequest::Reset: dmd.ResetDotMatrix(); break;
            case DebugRunRequest::UpdateDebug: break;
        }
    }
    Refresh();
}

void MainDebugModel::ServeRunRequests() {
    const std::vector<DebugRunRequest> requests = std::move(requests_);
    requests_.clear();
    if (requests.empty()) return;
    if (processor_ == Processor::Second) {
        if (RunButtonsActive()) ServeSecondRunRequests(requests);
        return;
    }
    boards::Board* board = RunButtonsActive() ? emu_.BoardFor(emu_.CurrentTech) : nullptr;
    if (board == nullptr) return;
    // A stopped slice runs the loop's stop pass at once, so the views and
    // the log see the machine stopped before the next frame. Pause and Step
    // stop the machine's processor alone: a fitted dot-matrix board keeps
    // its run flags, and Go runs it again.
    auto pause = [this, board] {
        if (!board->Running()) return;
        const dotmatrix::KeepRunFlags keep(emu_.DotMatrix());
        board->Stop();
        board->RunSlice();
    };
    for (DebugRunRequest request : requests) {
        switch (request) {
            case DebugRunRequest::Go:
                if (!board->Running()) board->Start();
                break;
            case DebugRunRequest::Step: {
                pause();
                const dotmatrix::KeepRunFlags keep(emu_.DotMatrix());
                board->SingleStep();
                if (board->Running()) board->RunSlice();
                break;
            }
            case DebugRunRequest::Pause: pause(); break;
            case DebugRunRequest::Reset: board->Reset(); break;
            case DebugRunRequest::UpdateDebug: break;
        }
    }
    if (!board->Running()) Refresh();
}

void MainDebugModel::MeterClear_Click() {
    if (processor_ != Processor::Main) return;
    if (boxes_.Show(
            "This will clear all meters in the current profile to 0, do you wish to proceed?",
            platform::MsgBoxButtons::YesNo, "Orvex") == platform::MsgBoxResult::No)
        return;
    for (int32_t m = 0; m < 16; ++m) emu_.Meters.At(m, emu_.CurrentProfile).MeterValue = 0;
}

void MainDebugModel::RAMClear_Click() {
    if (boxes_.Show("This will clear the RAM. Are You Sure?", platform::MsgBoxButtons::YesNo,
                    "Orvex") != platform::MsgBoxResult::Yes)
        return;
    // The secondary window's clears act on the display board's memory, as
    // every other control of that window does.
    if (processor_ == Processor::Second) {
        std::ranges::fill(emu_.DotMatrix().RAM(), uint8_t{0});
        emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Attention, "RAM Cleared"), 1);
        return;
    }
    const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    const int32_t limit = kit != nullptr ? kit->Facts().Memory.RAMViewLimit : 0xFFFF;
    const size_t size = std::min<size_t>(static_cast<size_t>(limit) + 1, core::kRAMSpaceSize);
    std::fill_n(emu_.Memory().RAMSpace.begin(), size, uint8_t{0});
    emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Attention, "RAM Cleared"), 1);
}

namespace {
constexpr size_t kROMClearedBytes = 524189;  // elements 0 to 524,188
}  // namespace

void MainDebugModel::ROMClear_Click() {
    if (boxes_.Show("This will clear the ROM. Are You Sure?", platform::MsgBoxButtons::YesNo,
                    "Orvex") != platform::MsgBoxResult::Yes)
        return;
    if (processor_ == Processor::Second) {
        emu_.DotMatrix().ZeroROM();
        emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Attention, "ROM Cleared"), 1);
        return;
    }
    // The image up to its last 99 bytes, which keep their values; the word
    // view the 6809 boards fetch from follows the image, so no instruction
    // is read from the ROM that was cleared.
    core::MemoryImages& images = emu_.Memory();
    std::fill_n(images.ROMSpace.begin(), kROMClearedBytes, uint8_t{0});
    cpu6809::Build6809ROMSpace16(images);
    emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Attention, "ROM Cleared"), 1);
}

void MainDebugModel::ClearList_Click() {
    if (processor_ == Processor::Main)
        emu_.Log.ClearOutPutList();
    else
        ownList_.clear();
}

const std::string& MainDebugModel::OutputBox() const {
    return processor_ == Processor::Main ? emu_.Log.OutputBox() : emu_.Log.OutputBox2();
}

const std::vector<std::string>& MainDebugModel::OutPutList() const {
    return processor_ == Processor::Main ? emu_.Log.OutPutList() : ownList_;
}

void MainDebugModel::Poll() {
    if (processor_ == Processor::Second) {
        PollDotMatrix();
        return;
    }
    emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    if (kit == nullptr) return;
    const emulator::DebugPosition at = kit->DebugPositionNow();
    PollRefresh(
        at.Mark,
        [this, kit] {
            const DebuggerState& s = State();
            kit->TakeTraces(s, {SuperTrace, MemRdTrace, MemWrTrace});
            FollowLock(kit->MemoryLock(s));
        },
        // Only a board listed by the page box (the MPU4) moves the box's
        // page with the bank it runs in.
        at.PC, kit->ListingPage() ? std::nullopt : std::optional<int32_t>(at.PageBase));
}

// The listing follows the PC whatever "Disable Debug" says; the traces and
// the memory lock are the per-access debug work it switches off.
void MainDebugModel::PollRefresh(int64_t mark, const std::function<void()>& debugWork, int32_t pc,
                                 std::optional<int32_t> pageBase) {
    if (mark == seenRefreshes_) return;
    seenRefreshes_ = mark;
    if (emu_.Debug.DebugDisabled[processor_ == Processor::Main ? 0 : 1] == 0) debugWork();
    if (State().LockDisAsmToPC != 0) {
        pane_.DisAddress = pc;
        if (pageBase) pane_.DisPageBase = *pageBase;
        DrawListing();
    }
}

void MainDebugModel::Refresh() {
    emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    // A board read as it stands, and the second processor, are taken again
    // even where they stand.
    if ((kit != nullptr && kit->DebugPositionNow().AsItStands) || processor_ == Processor::Second)
        seenRefreshes_ = -1;
    if (processor_ == Processor::Main && kit != nullptr) kit->RefreshDebugViews();
    Poll();
}

void MainDebugModel::FollowLock(const emulator::MemoryLockMove& move) {
    using Redraw = emulator::MemoryLockMove::Redraw;
    if (move.Page) MemViewPageSW.Set(*move.Page);
    if (move.Start) {
        if (move.Draw == Redraw::WhenStartKept && MemFill.Value() == *move.Start) {
            DrawMemoryView(MemoryBox::Start);
            return;
        }
        MemFill.Set(*move.Start);
    }
    if (move.Draw == Redraw::Always) DrawMemoryView(MemoryBox::Start);
}

// The dot-matrix board's refresh, taken whenever its processor has moved:
// the traces and the memory lock unless the board's Disable Debug is
// ticked, the listing following its PC either way. Locked to PC the view
// shows the board's one page, 0; locked to another register, the chosen
// bank.
void MainDebugModel::PollDotMatrix() {
    emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    if (kit == nullptr || !kit->Facts().DotMatrixROM) return;
    // The main board's frame refresh runs the dot-matrix refresh too, so a
    // board whose display processor stands still (or is absent) is still
    // taken once a frame.
    if (const int64_t frames = kit->DebugPositionNow().Mark; frames != seenBoardFrames_) {
        seenBoardFrames_ = frames;
        seenRefreshes_ = -1;
    }
    dotmatrix::DotMatrixBoard& dmd = emu_.DotMatrix();
    const cpu6809::M6809Registers& r = dmd.CPU().regs;
    const int64_t mark = (int64_t{r.TotalCycles} << 16) | (r.pc & 0xFFFF);
    PollRefresh(
        mark,
        [this, &dmd, &r] {
            dmd.DisplayDebug();
            TakeTraces(*this, dmd.DebugView());
            const DebuggerState& s = State();
            const int32_t address = LockedAddress(s, {-1, r.pc, r.X, r.Y, r.U, r.S});
            if (address < 0) return;
            MemViewPageSW.Set(s.LockToSelect == 1 ? std::string("0")
                                                  : std::to_string(s.LockToBank));
            MemFill.Set(core::DoDecHex16(address));
            DrawMemoryView(MemoryBox::Start);
        },
        r.pc & 0xFFFF, std::nullopt);
}

void MainDebugModel::ListFromPC() {
    DebuggerState& s = State();
    const int32_t lock = s.LockDisAsmToPC;
    s.LockDisAsmToPC = 1;
    seenRefreshes_ = -1;
    Poll();
    s.LockDisAsmToPC = lock;
    DisPage.Set(std::to_string(pane_.DisPageBase / 0x10000));
    DisAddr.Set(core::DoDecHex16(pane_.DisAddress));
}

// The MPU4 refresh's memory lock: the view follows a register.
void MainDebugModel::DrawMemoryView(MemoryBox box) {
    const TechType tech = emu_.CurrentTech;
    const int32_t address = core::HexToDec(MemFill.Value());
    const bool second = processor_ != Processor::Main;
    emulator::BoardKit* kit = emu_.KitFor(tech);
    if (second && (kit == nullptr || !kit->Facts().DotMatrixROM)) return;
    // The dot-matrix board's blocks: 8 KB of RAM, its one ROM page from
    // 4000, its ports between them shown by neither view.
    static constexpr boards::MemoryBlocks kDotMatrixBlocks{0x1FFF, 0x2000, 0x2000, 0x4000, 0x4000};
    const boards::MemoryBlocks blocks =
        second ? kDotMatrixBlocks : (kit != nullptr ? kit->Facts().Memory : boards::MemoryBlocks{});
    const MemorySource source = RouteMemoryView(blocks, box, address);
    if (source == MemorySource::None) return;
    DumpRequest request;
    request.start = address;
    request.width = kRowWidths[static_cast<size_t>(std::clamp(StringLength.Value(), 0, 2))];
    request.haltFF = emu_.Debug.HaltFF != 0;
    if (request.width == 16) {
        request.count = LeadingInt(MemSizeText.Value());
    } else {
        const std::optional<double> n = core::StrictNumber(MemSizeText.Value());
        if (!n) return;
        request.count = static_cast<int64_t>(std::clamp(*n, -1.0, 1e9));
    }
    if (second) {
        request.limit = source == MemorySource::RAM ? blocks.RAMViewLimit : 0xFFFF;
        const dotmatrix::DotMatrixBoard& dmd = emu_.DotMatrix();
        MemViewer = MemoryDump(request, [&dmd](int32_t a) { return dmd.Peek(a); });
        return;
    }
    const core::MemoryImages& images = emu_.Memory();
    if (source == MemorySource::RAM) {
        request.limit = blocks.RAMViewLimit;
        MemViewer = MemoryDump(request, [&images](int32_t a) {
            return a >= 0 && static_cast<size_t>(a) < images.RAMSpace.size()
                       ? images.RAMSpace[static_cast<size_t>(a)]
                       : 0;
        });
    } else {
        request.limit = 0xFFFF;
        const int64_t base =
            static_cast<int64_t>(std::clamp(LeadingInt(MemViewPageSW.Value()), 0, 7)) * 0x10000;
        MemViewer = MemoryDump(request, [&images, base](int32_t a) {
            const int64_t at = base + a;
            return at >= 0 && at < static_cast<int64_t>(images.ROMSpace.size())
                       ? images.ROMSpace[static_cast<size_t>(at)]
                       : 0;
        });
    }
}

void MainDebugModel::DrawListing() {
    const TechType tech = emu_.CurrentTech;
    const DisassemblyTables& tables = emu_.Debug.Tables;
    const std::array<int32_t, 256>& kinds = emu_.OpTables.OpTypes[0];
    const int32_t length = std::min(pane_.DisLength, kMaxDisLength);
    emulator::BoardKit* kit = emu_.KitFor(tech);
    if (processor_ == Processor::Second) {
        if (kit == nullptr || !kit->Facts().DotMatrixROM) return;
        // The dot-matrix board's RAM and ROM as its processor sees them,
        // where a board carries one; otherwise the listing shows what the
        // memory already holds.
        if (kit->Facts().SecondProcessor) {
            const dotmatrix::DotMatrixBoard& dmd = emu_.DotMatrix();
            for (int32_t a = 0; a < 0x2000; ++a) pane_.Memory.Set(a, dmd.Peek(a));
            for (int32_t a = 0x4000; a < 0x10000; ++a) pane_.Memory.Set(a, dmd.Peek(a));
        }
        DisasmOut = DisassembleListing6809(pane_.Memory, tables, kinds, pane_.DisAddress, length,
                                           std::nullopt);
        return;
    }
    if (kit == nullptr) return;
    // The listing's page: the bank the processor has switched in, or the
    // page the debugger's box chose.
    const int32_t page = kit->ListingPage().value_or(pane_.DisPageBase / 0x10000);
    switch (kit->Facts().Processor) {
        case boards::ProcessorKind::M6800:
            pane_.Memory.Snapshot6800(emu_.Memory());
            DisasmOut = DisassembleListing6800(pane_.Memory, tables, pane_.DisAddress, length);
            return;
        case boards::ProcessorKind::HD6303Y:
            pane_.Memory.Snapshot6800(emu_.Memory());
            DisasmOut = DisassembleListing6303(pane_.Memory, tables, pane_.DisAddress, length);
            return;
        case boards::ProcessorKind::M6809:
            // The MPU4 lists the page the box chose; the others the bank
            // they have switched in, with their ROM at its own address.
            pane_.Memory.Snapshot6809(emu_.Memory(), kit->Facts().Listing, page,
                                      kit->ListingPage() ? 0 : pane_.DisPageBase);
            DisasmOut =
                DisassembleListing6809(pane_.Memory, tables, kinds, pane_.DisAddress, length, page);
            return;
    }
}

}  // namespace orvex::debugger
