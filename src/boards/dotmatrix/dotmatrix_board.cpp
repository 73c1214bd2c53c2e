#include "boards/dotmatrix/dotmatrix_board.h"

#include <algorithm>
#include <array>

#include "boards/common/rom_files.h"
#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::dotmatrix {

using core::StatusLine;
namespace Level = core::LogLevel;

namespace {

std::string Hex4(int32_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i) {
        s[static_cast<size_t>(i)] = kHex[value & 15];
        value >>= 4;
    }
    return s;
}

constexpr int32_t kBra = 0x20, kBne = 0x26, kBeq = 0x27, kTstDirect = 0x0D, kTstExtended = 0x7D;
constexpr int32_t kSync = 0x13, kCwai = 0x3C;

}  // namespace

std::string DotMatrixPortName(int32_t address) {
    switch (address) {
        case kStatusPort: return "Status";
        case kDisplayPort: return "Display";
        case kReadBufPort: return "READ BUF";
        case kClearIrqPort: return "Clear IRQ";
        default: return {};
    }
}

DotMatrixBoard::DotMatrixBoard(core::MessageLog& log, debugger::DebuggerSettings& debug,
                               core::ErrorList& errors, platform::MessageBoxes& boxes)
    : log_(log),
      debug_(debug),
      errors_(errors),
      boxes_(boxes),
      cpu_(bus_, cpu6809::CoreServices{log, debug, &errors}),
      ram_(kRAMSize, 0),
      rom_(0x10000, 0) {
    notPolling_.fill(-1);
}

// The named files of any length joined in slot order, ending at FFFF. The
// board is fitted as soon as the first slot names a file: a missing or
// unreadable file, or a set larger than the board's 64 KB, ends the load
// with the board still fitted and the image it had.
bool DotMatrixBoard::LoadDotMatrixROM(const std::filesystem::path& folder,
                                      const std::array<std::string, 4>& names) {
    log_.OutMSG(StatusLine(Level::Starting, "Loading Dot Matrix ROM"), 0);
    if (names[0].empty()) {
        log_.OutMSG("DOT Matrix Disabled", 0);
        enabled_ = false;
        return true;
    }
    log_.OutMSG("DOT Matrix Enabled", 0);
    enabled_ = true;
    try {
        // The board keeps no ROM size of its own: the figure goes unused.
        int32_t lastSizeKB = 0;
        const auto read = boards::ReadProgramImage(folder, names, boards::LastRomSlot(names),
                                                   rom_.size(), "dot-matrix board", log_,
                                                   lastSizeKB, boards::RomFileLines::Plain);
        if (!read) return false;
        const std::vector<uint8_t>& image = read->Bytes;
        std::fill(rom_.begin(), rom_.end(), 0);
        log_.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
        const size_t base = rom_.size() - image.size();
        std::copy(image.begin(), image.end(), rom_.begin() + static_cast<std::ptrdiff_t>(base));
        romSize_ = static_cast<int32_t>(image.size());
        pollLoop_ = {};
        Touched();
        notPolling_.fill(-1);
        log_.OutMSG(
            StatusLine(Level::Config, boards::KilobyteText(image.size()) + "KB DM ROM Detected"),
            0);
        log_.OutMSG(StatusLine(Level::Success, "DMROMSpace Loaded"), 0);
        log_.OutMSG(StatusLine(Level::Success, "DMROMSpace16 Loaded"), 0);
        log_.OutMSG(StatusLine(Level::Success, "ROM " + read->LastPath.string() + " Loaded Ok"), 0);
    } catch (...) {
        errors_.LogCurrentException("LoadDotMatrixROM");
        return false;
    }
    return true;
}

void DotMatrixBoard::ClearROM() {
    std::fill(ram_.begin(), ram_.end(), 0);
    std::fill(rom_.begin(), rom_.end(), 0);
    romSize_ = 0;
    pollLoop_ = {};
    notPolling_.fill(-1);
    enabled_ = false;
    Touched();
}

void DotMatrixBoard::ZeroROM() {
    std::fill(rom_.begin(), rom_.end(), 0);
    pollLoop_ = {};
    notPolling_.fill(-1);
    Touched();
}

void DotMatrixBoard::SendToDotMatrix(int32_t value) {
    DotMatrixState& s = state_;
    s.ReadBuf[static_cast<size_t>(s.WritePos)] = value & 0xFF;
    if (++s.WritePos >= kRingSize) s.WritePos = 0;
    irq_.DataPending = 1;
    Touched();
}

int32_t DotMatrixBoard::ReadRing() {
    DotMatrixState& s = state_;
    const int32_t value = s.ReadBuf[static_cast<size_t>(s.ReadPos)];
    if (++s.ReadPos >= kRingSize) s.ReadPos = 0;
    if (s.ReadPos == s.WritePos) {
        irq_.IrqRequest = 0;
        irq_.DataPending = 0;
    }
    return value;
}

void DotMatrixBoard::DisplayByte(int32_t value) {
    DotMatrixState& s = state_;
    int32_t& cell = s.FrameBuf[static_cast<size_t>(s.FramePos)];
    if (cell != value) s.FrameChanged = 1;
    cell = value;
    ++s.FramePos;
    if (++s.RowByte >= kRowBytes) {
        s.RowByte = 0;
        ++s.Row;
    }
    if (s.Row >= kRows) {
        s.Row = 0;
        s.FramePos = 0;
        if (s.FrameChanged) {
            UnpackDisplay();
            s.FrameChanged = 0;
        }
    }
}

// Byte by byte, its bits from the top one: column c of a row is bit
// 7 - c % 8 of the row's byte c / 8, and the ninth byte's top bit is column
// 64.
void DotMatrixBoard::UnpackDisplay() {
    DotMatrixState& s = state_;
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t b = 0; b * 8 < kColumns; ++b) {
            const int32_t byte = s.FrameBuf[static_cast<size_t>(r * kRowBytes + b)];
            int32_t* const dots = s.Dots.DotMatrixDots.data() + r * kColumns + b * 8;
            const int32_t count = std::min(8, kColumns - b * 8);
            for (int32_t bit = 0; bit < count; ++bit) dots[bit] = (byte >> (7 - bit)) & 1;
        }
}

// Asked at every turn and parked-turn count: the watches' switches are
// gathered without a branch each, as the debugger's own look would stop at
// the first one on.
bool DotMatrixBoard::HooksOn() const {
    if (debug_.DebugDisabled[1] != 0) return false;
    const debugger::DebuggerState& state = debug_.SecondDebugState;
    int32_t on = state.RTrace | state.WTrace;
    for (const debugger::MemoryWatch& w : state.ReadWatches) on |= w.Enabled;
    for (const debugger::MemoryWatch& w : state.WriteWatches) on |= w.Enabled;
    return on != 0;
}

// Asked at every turn and every parked count, as HooksOn and without a
// branch for each switch: the board's traces and watches unless its
// debugging is disabled, the main debugger's per-instruction checks, its
// core errors, and the second debugger's Step.
bool DotMatrixBoard::DebugQuiet() const {
    const debugger::DebuggerState& main = debug_.MainDebugState;
    const debugger::DebuggerState& second = debug_.SecondDebugState;
    int32_t board = second.STrace | second.RTrace | second.WTrace;
    for (const debugger::MemoryWatch& w : second.ReadWatches) board |= w.Enabled;
    for (const debugger::MemoryWatch& w : second.WriteWatches) board |= w.Enabled;
    if (debug_.DebugDisabled[1] != 0) board = 0;
    return (board | main.CoreErrors | debug_.SingleStepSecond | main.BreakOpcodeEnabled |
            main.BreakPCEnabled | main.BreakCyclesEnabled | main.OpcodeFirstUse) == 0;
}

uint8_t DotMatrixBoard::DotMatrixRead8(int32_t address) noexcept {
    Touched();
    int32_t value = 0;
    try {
        if (address < kRAMSize) {
            value = ram_[static_cast<size_t>(address)];
        } else if (address >= 0x4000) {
            value = rom_[static_cast<size_t>(address & 0xFFFF)];
        } else if (address == kReadBufPort) {
            value = ReadRing();
        }
        if (HooksOn()) ReadHooks(address, value);
    } catch (...) {
        errors_.LogCurrentException("DotMatrixRead8");
        log_.OutMSG(StatusLine(Level::Error, "DotMatrixRead8 Error"), 0);
    }
    return static_cast<uint8_t>(value);
}

uint16_t DotMatrixBoard::DotMatrixRead16(int32_t address) noexcept {
    const int32_t high = DotMatrixRead8(address & 0xFFFF);
    return static_cast<uint16_t>((high << 8) | DotMatrixRead8((address + 1) & 0xFFFF));
}

void DotMatrixBoard::DotMatrixWrite8(int32_t address, int32_t value) noexcept {
    Touched();
    value &= 0xFF;
    try {
        if (address < kRAMSize) {
            ram_[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
        } else if (address == kStatusPort) {
            state_.Status = value;
        } else if (address == kDisplayPort) {
            DisplayByte(value);
        } else if (address == kClearIrqPort) {
            irq_.NmiRequest = 0;
            irq_.NmiLatch = 0;
        } else if (address >= 0x4000 && debug_.MainDebugState.CoreErrors != 0) {
            log_.OutMSG(StatusLine(Level::WarningBang, "Write To ROM. ADDR:" + Hex4(address) +
                                                           "  PC:" + Hex4(cpu_.regs.pc)),
                        1);
        }
        if (HooksOn()) WriteHooks(address, value);
    } catch (...) {
        errors_.LogCurrentException("DotMatrixWrite8");
        log_.OutMSG(StatusLine(Level::Error, "DotMatrixWrite8 Error"), 0);
    }
}

void DotMatrixBoard::DotMatrixWrite16(int32_t address, int32_t value) noexcept {
    DotMatrixWrite8(address & 0xFFFF, (value >> 8) & 0xFF);
    DotMatrixWrite8((address + 1) & 0xFFFF, value & 0xFF);
}

uint8_t DotMatrixBoard::SlowRead8(int32_t address) noexcept {
    return DotMatrixRead8(address);
}

uint16_t DotMatrixBoard::SlowRead16(int32_t address) noexcept {
    return DotMatrixRead16(address);
}

// The display port's bytes go straight to the frame, and the acknowledge
// of the timer's NMI straight to its cells, while no watch or trace is on
// the board: nothing they do can fail.
void DotMatrixBoard::SlowWrite8(int32_t address, int32_t value) noexcept {
    if (!turnHooks_ && address == kDisplayPort) {
        DisplayByte(value & 0xFF);
        return;
    }
    if (!turnHooks_ && address == kClearIrqPort) {
        irq_.NmiRequest = 0;
        irq_.NmiLatch = 0;
        return;
    }
    DotMatrixWrite8(address, value);
}

void DotMatrixBoard::SlowWrite16(int32_t address, int32_t value) noexcept {
    BusWrite8(address, (value >> 8) & 0xFF);
    BusWrite8((address + 1) & 0xFFFF, value & 0xFF);
}

uint8_t DotMatrixBoard::Peek(int32_t address) const {
    address &= 0xFFFF;
    if (address < kRAMSize) return ram_[static_cast<size_t>(address)];
    if (address >= 0x4000) return rom_[static_cast<size_t>(address)];
    if (address == kReadBufPort)
        return static_cast<uint8_t>(state_.ReadBuf[static_cast<size_t>(state_.ReadPos)]);
    return 0;
}

void DotMatrixBoard::ReadHooks(int32_t address, int32_t value) {
    const debugger::DebuggerState& state = debug_.SecondDebugState;
    for (const debugger::MemoryWatch& w : state.ReadWatches) {
        if (!debugger::WatchHits(w, address, 0, value)) continue;
        log_.OutBoxMSG2(core::DecToHex(value) +
                            " Was read from address:" + core::DecToHex(address) + " Page: 0",
                        1);
    }
    if (state.RTrace != 0)
        debug_.SecondTraces.Reads.Push({cpu_.regs.pc, value, address, cpu_.regs.TotalCycles, 0});
}

void DotMatrixBoard::WriteHooks(int32_t address, int32_t value) {
    const debugger::DebuggerState& state = debug_.SecondDebugState;
    for (const debugger::MemoryWatch& w : state.WriteWatches) {
        if (!debugger::WatchHits(w, address, 0, value)) continue;
        log_.OutBoxMSG2(
            core::DecToHex(value) + " Was Written addrw:" + core::DecToHex(address) + " Page: 0",
            1);
    }
    if (state.WTrace != 0)
        debug_.SecondTraces.Writes.Push({cpu_.regs.pc, value, address, cpu_.regs.TotalCycles, 0});
}

void DotMatrixBoard::CheckInterrupts() {
    Touched();
    DotMatrixInterruptState& q = irq_;
    q.NmiTimer += cpu_.regs.InstrCycles;
    if (q.NmiTimer >= kNmiPeriod) {
        q.NmiTimer -= kNmiPeriod;
        q.NmiLatch = 1;
        q.NmiRequest = 1;
    } else if (q.NmiLatch) {
        q.NmiRequest = 1;
    }
    if (q.DataPending) q.IrqRequest = 1;
    if ((q.NmiRequest | q.FirqRequest | q.IrqRequest) == 0) return;
    cpu_.regs.SyncWait = 0;
    if (q.NmiRequest) {
        DoNMI();
    } else if (q.FirqRequest) {
        if (cpu_.regs.F == 0) DoFIRQ();
    } else if (q.IrqRequest && cpu_.regs.I == 0) {
        DoIRQ();
    }
}

void DotMatrixBoard::DoNMI() {
    Touched();
    if (!cpu_.regs.CwaiWait && debug_.HaltOnNMI == 1) log_.OutBoxMSG("NMI Called", 1);
    cpu_.EnterInterrupt(cpu6809::Interrupt::NMI);
}

void DotMatrixBoard::DoIRQ() {
    Touched();
    if (!cpu_.regs.CwaiWait && debug_.HaltOnIRQ == 1) log_.OutBoxMSG("IRQ Called", 1);
    cpu_.EnterInterrupt(cpu6809::Interrupt::IRQ);
}

void DotMatrixBoard::DoFIRQ() {
    Touched();
    if (!cpu_.regs.CwaiWait && debug_.HaltOnFIRQ == 1) log_.OutBoxMSG("FIRQ Called", 1);
    cpu_.EnterInterrupt(cpu6809::Interrupt::FIRQ);
}

void DotMatrixBoard::ResetDotMatrix() {
    Touched();
    state_.Running = 1;
    irq_.DataPending = irq_.NmiLatch = irq_.IrqRequest = irq_.NmiRequest = 0;
    cpu_.ResetRegisters((rom_[0xFFFE] << 8) | rom_[0xFFFF]);
    cpu6809::M6809Registers& r = cpu_.regs;
    r.Running = 1;
    r.TotalCycles = r.InstrCycles = r.SliceCycles = 0;
    DotMatrixState& s = state_;
    s.RowByte = s.Row = s.FramePos = 0;
    s.FrameBuf.fill(0);
    s.Dots.DotMatrixDots.fill(0);
    s.ReadBuf.fill(0);
    std::fill(ram_.begin(), ram_.end(), 0);
    irq_.NmiTimer = 0;
    s.Status = 0;
    log_.OutMSG(StatusLine(Level::Initialise, "m6809 DotMatrix CPU Reset Ok"), 0);
}

// Where pc stands in "BRA *" or in a TST and a BEQ or BNE back to it,
// with code and the tested byte in RAM or ROM, whose reads do nothing.
DotMatrixBoard::PollLoop DotMatrixBoard::FindPollLoop(int32_t pc, int32_t dp) const {
    PollLoop loop{.pc = pc, .dp = dp};
    const auto plain = [](int32_t a) { return a < kRAMSize || a >= 0x4000; };
    if (!plain(pc) || !plain((pc + 1) & 0xFFFF)) return loop;
    if (PlainByte(pc) == kBra && PlainByte(pc + 1) == 0xFE) {
        loop.found = true;
        loop.head = loop.branchAt = pc;
        return loop;
    }
    const auto findTest = [&](int32_t at) {
        if (!plain(at) || !plain((at + 4) & 0xFFFF)) return false;
        const int32_t op = PlainByte(at);
        int32_t length = 0;
        int32_t ea = 0;
        if (op == kTstExtended) {
            length = 3;
            ea = (PlainByte(at + 1) << 8) | PlainByte(at + 2);
        } else if (op == kTstDirect) {
            length = 2;
            ea = (dp << 8) | PlainByte(at + 1);
        } else {
            return false;
        }
        const int32_t branch = PlainByte(at + length);
        if (!plain(ea) || (branch != kBeq && branch != kBne) ||
            static_cast<int8_t>(PlainByte(at + length + 1)) != -(length + 2))
            return false;
        loop.head = at;
        loop.branchAt = (at + length) & 0xFFFF;
        loop.testCycles = cpu6809::kOpCycles[0][op];
        loop.ea = ea;
        loop.exitOnZero = branch == kBne;
        return true;
    };
    loop.found = findTest(pc) || ((findTest((pc - 3) & 0xFFFF) || findTest((pc - 2) & 0xFFFF)) &&
                                  loop.branchAt == pc);
    return loop;
}

bool DotMatrixBoard::Undebugged() const {
    const debugger::DebuggerState& main = debug_.MainDebugState;
    const debugger::DebuggerState& second = debug_.SecondDebugState;
    return main.CoreErrors == 0 && !main.AnyInstructionCheck() && second.CoreErrors == 0 &&
           !second.AnyInstructionCheck() && debug_.SingleStepSecond == 0 &&
           (debug_.DebugDisabled[1] != 0 || (second.STrace == 0 && !second.AnyAccessCheck())) &&
           debug_.HaltOnNMI != 1 && debug_.HaltOnIRQ != 1 && debug_.HaltOnFIRQ != 1;
}

bool DotMatrixBoard::SkipAllowed() const {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const DotMatrixInterruptState& q = irq_;
    const debugger::DebuggerState& main = debug_.MainDebugState;
    return !cpu_.IsWaiting() && (q.NmiRequest | q.NmiLatch | q.FirqRequest) == 0 &&
           ((q.IrqRequest | q.DataPending) == 0 || r.I != 0) && main.CoreErrors == 0 &&
           !main.AnyInstructionCheck() && debug_.SingleStepSecond == 0 &&
           (debug_.SecondDebugState.STrace == 0 || debug_.DebugDisabled[1] != 0);
}

bool DotMatrixBoard::LookForLoop() {
    const cpu6809::M6809Registers& r = cpu_.regs;
    if (KnownNotPolling(r.pc, r.dp)) return false;
    pollLoop_ = FindPollLoop(r.pc, r.dp);
    if (!pollLoop_.found && r.pc >= 0x4000)
        notPolling_[static_cast<size_t>(r.pc & 15)] = NotPollingKey(r.pc, r.dp);
    return pollLoop_.found;
}

const DotMatrixBoard::PollLoop* DotMatrixBoard::TakenLoop() {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const int32_t pc = r.pc;
    // A loop in ROM stays as it was found, whether pc stands at its test or
    // its branch; one in RAM is looked at afresh.
    PollLoop& loop = pollLoop_;
    const bool known = pc >= 0x4000 && loop.dp == r.dp &&
                       (loop.pc == pc || (loop.found && (pc == loop.head || pc == loop.branchAt)));
    if (!known && !LookForLoop()) return nullptr;
    if (!loop.found) return nullptr;
    if (loop.testCycles != 0) {
        // The loop goes round while the branch is taken; between the test
        // and its branch, the branch goes on the flag the test left.
        const int32_t value = PlainByte(loop.ea);
        if ((value == 0) == loop.exitOnZero) return nullptr;
        if (pc == loop.branchAt && (r.Z != 0) == loop.exitOnZero) return nullptr;
    }
    return &loop;
}

std::pair<int32_t, int32_t> DotMatrixBoard::LoopSteps(const PollLoop& loop) const {
    const int32_t branchCycles = cpu6809::kOpCycles[0][kBra];
    if (loop.testCycles == 0) return {branchCycles, branchCycles};
    if (cpu_.regs.pc == loop.head) return {loop.testCycles, branchCycles};
    return {branchCycles, loop.testCycles};
}

namespace {

// The cycles a loop of alternating steps (`first` from where it stands,
// then `second`) takes until at least `need` have passed.
int64_t LoopReach(int64_t need, int32_t first, int32_t second) {
    if (need <= 0) return 0;
    const int64_t period = first + second;
    const int64_t rounds = need / period;
    const int64_t rest = need - rounds * period;
    if (rest == 0) return rounds * period;
    return rest <= first ? rounds * period + first : (rounds + 1) * period;
}

// The most cycles of whole steps of that loop within `room`.
int64_t LoopWithin(int64_t room, int32_t first, int32_t second) {
    if (room <= 0) return 0;
    const int64_t period = first + second;
    const int64_t rounds = room / period;
    return rounds * period + (room - rounds * period >= first ? first : 0);
}

}  // namespace

// The loop's steps of `cycles` (a whole number of them, at least one) as
// stepping them leaves the board: pc, the last step's cycles, the counters,
// the flags of the test and the IRQ request a pending byte keeps.
void DotMatrixBoard::AdvanceLoop(const PollLoop& loop, int32_t cycles) {
    cpu6809::M6809Registers& r = cpu_.regs;
    const auto [first, second] = LoopSteps(loop);
    // The steps alternate: a whole number of rounds ends where it began,
    // on the second step; else on the first.
    const bool onFirst = cycles % (first + second) != 0;
    const bool atTest = loop.testCycles != 0 && r.pc == loop.head;
    const bool tested = loop.testCycles != 0 && (atTest || cycles > first);
    if (onFirst && loop.testCycles != 0) r.pc = atTest ? loop.branchAt : loop.head;
    r.InstrCycles = onFirst ? first : second;
    r.ExtraCycles = 0;
    int32_t total = r.TotalCycles + cycles;
    if (total > cpu6809::kTotalCyclesWrap) total -= cpu6809::kTotalCyclesWrap;
    r.TotalCycles = total;
    DotMatrixInterruptState& q = irq_;
    q.NmiTimer += cycles;
    if (q.DataPending != 0) q.IrqRequest = 1;
    if (tested) {
        const int32_t value = PlainByte(loop.ea);
        r.N = (value >> 4) & cpu6809::Flag::N;
        r.Z = value == 0 ? cpu6809::Flag::Z : 0;
        r.V = 0;
    }
}

// A program that waits for the main board's next byte or its timer spins
// in a loop that reads and changes nothing but pc, the flags and the
// counters: "BRA *", or TST of a RAM or ROM byte (direct or extended) and a
// BEQ or BNE back to it that is taken. Stepped to the end of the turn, or
// to just before the instruction that reaches the timer's deadline, in one
// go, leaving everything as the steps would; false when nothing was
// skipped. Nothing can change the tested byte meanwhile: the main
// processor does not run during a turn.
bool DotMatrixBoard::SkipPollingLoop() {
    if (turnHooks_ || KnownNotPolling(cpu_.regs.pc, cpu_.regs.dp) || !SkipAllowed()) return false;
    const PollLoop* loop = TakenLoop();
    return loop != nullptr && SkipLoop(*loop);
}

bool DotMatrixBoard::SkipCalmLoop() {
    if (KnownNotPolling(cpu_.regs.pc, cpu_.regs.dp)) return false;
    const PollLoop* loop = TakenLoop();
    return loop != nullptr && SkipLoop(*loop);
}

bool DotMatrixBoard::SkipLoop(const PollLoop& loop) {
    cpu6809::M6809Registers& r = cpu_.regs;
    const auto [first, second] = LoopSteps(loop);
    const int64_t turn = LoopReach(int64_t{kTurnCycles} - r.SliceCycles, first, second);
    const int64_t room = int64_t{kNmiPeriod} - 1 - irq_.NmiTimer;
    const int64_t cycles = turn <= room ? turn : LoopWithin(room, first, second);
    if (cycles <= 0) return false;
    r.SliceCycles += static_cast<int32_t>(cycles);
    AdvanceLoop(loop, static_cast<int32_t>(cycles));
    ++pollSkips_;
    return true;
}

int32_t DotMatrixBoard::ParkedTurns() {
    const PollLoop* loop = nullptr;
    return ParkedTurns(loop);
}

// The board's side is remembered until something touches the board; the
// debugger, which says nothing when it changes, is asked every time.
int32_t DotMatrixBoard::ParkedTurns(const PollLoop*& loop) {
    if (eager_) return 0;
    if (cpu_.regs.Running == 0) return kParkedForever;
    if (!parked_.known) {
        const PollLoop* found = parkedAt_;
        parked_.turns = found != nullptr ? CountParkedTurns(*found) : FindParkedTurns(found);
        parked_.loop = found;
        parked_.known = true;
    }
    if (parked_.turns == 0 || !DebugQuiet()) return 0;
    loop = parked_.loop;
    return parked_.turns;
}

// Turn k of a parked board ends after the loop's first steps that reach
// 50k less the slice count it starts from; every step before the timer's
// deadline is skipped, so turn k is one skip while those steps keep the
// timer under it. Their cycles only grow with k, and a step is under 50
// cycles, so the last such turn is the largest k whose 50k fits, or the one
// before.
int32_t DotMatrixBoard::FindParkedTurns(const PollLoop*& loop) {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const DotMatrixInterruptState& q = irq_;
    // SkipAllowed, less the debugger.
    if (!MayPoll(r.pc) || cpu_.IsWaiting() || (q.NmiRequest | q.NmiLatch | q.FirqRequest) != 0 ||
        ((q.IrqRequest | q.DataPending) != 0 && r.I == 0))
        return 0;
    loop = TakenLoop();
    return loop == nullptr ? 0 : CountParkedTurns(*loop);
}

int32_t DotMatrixBoard::CountParkedTurns(const PollLoop& loop) const {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const auto [first, second] = LoopSteps(loop);
    const int64_t room = int64_t{kNmiPeriod} - 1 - irq_.NmiTimer;
    const int64_t slice = r.SliceCycles;
    int64_t turns = (room + slice) / kTurnCycles;
    if (room < 0 || turns <= 0) return 0;
    if (LoopReach(turns * kTurnCycles - slice, first, second) > room) --turns;
    return static_cast<int32_t>(std::min<int64_t>(turns, kParkedForever));
}

void DotMatrixBoard::RunParkedTurns(int32_t turns) {
    if (turns <= 0) return;
    // The loop the count was found in is the one the turns go round.
    const PollLoop* parked = nullptr;
    if (ParkedTurns(parked) < turns) {
        for (int32_t i = 0; i < turns; ++i) RunTurn();
        return;
    }
    lateTurns_ += turns;
    Touched();
    cpu6809::M6809Registers& r = cpu_.regs;
    const int64_t slice = r.SliceCycles;
    const int64_t owed = int64_t{kTurnCycles} * turns;
    if (r.Running == 0) {
        r.SliceCycles = static_cast<int32_t>(std::max<int64_t>(slice - owed, -kMaxTurnDebt));
        return;
    }
    const PollLoop& loop = *parked;
    const auto [first, second] = LoopSteps(loop);
    const int32_t cycles = static_cast<int32_t>(LoopReach(owed - slice, first, second));
    r.SliceCycles = static_cast<int32_t>(slice + cycles - owed);
    if (cycles == 0) return;
    // A turn begun at 50 or more steps nothing; the others are a skip each.
    const int64_t idle = slice >= kTurnCycles ? (slice - kTurnCycles) / kTurnCycles + 1 : 0;
    pollSkips_ += turns - std::min<int64_t>(idle, turns);
    AdvanceLoop(loop, cycles);
}

// A turn while nothing of the debugger looks at the board's steps: the
// opcode is read once, for the polling loop's look and for the step, and
// the per-step checks of the traced or checked turn are left out. The
// debugger's settings hold through a turn.
//
// While the board is calm (Calm) a step needs no interrupt check short of
// the timer's deadline, and no look at a wait: QuickSteps takes the steps
// of any opcode fetched from RAM or ROM but the waits' (and, after its
// first, the polling loops'), up to the turn's end or the deadline. Any
// other step is the careful one, as every step was before the quick ones,
// and asks again whether the board is calm.
bool DotMatrixBoard::PlainTurn() {
    cpu6809::M6809Registers& r = cpu_.regs;
    DotMatrixInterruptState& q = irq_;
    bool calm = Calm();
    while (r.Running != 0 && r.SliceCycles < kTurnCycles) {
        const int32_t pc = r.pc & 0xFFFF;
        const bool ports = static_cast<uint32_t>(pc - kRAMSize) < uint32_t{0x4000 - kRAMSize};
        if (calm && !ports) [[likely]] {
            const int32_t op = PlainByte(pc);
            if (kPollOpcodes[static_cast<size_t>(op)] && SkipCalmLoop()) {
                calm = Calm();
                if (r.SliceCycles >= kTurnCycles) parkedAt_ = &pollLoop_;
                continue;
            }
            // A loop's step the skip left (the deadline too near) is a
            // quick one too; a wait's is not.
            if (op != kSync && op != kCwai) {
                switch (QuickSteps()) {
                    case Quick::Going: continue;
                    case Quick::Deadline: calm = Calm(); continue;
                    case Quick::NoCycles: return false;
                }
            }
        }
        if (ports) [[unlikely]] {
            // An opcode read from the board's ports takes the full map.
            if (!cpu_.IsWaiting()) cpu_.Execute6809<false>();
        } else {
            const int32_t op = PlainByte(pc);
            if (!calm && kPollOpcodes[static_cast<size_t>(op)] && SkipPollingLoop()) {
                calm = Calm();
                if (r.SliceCycles >= kTurnCycles) parkedAt_ = &pollLoop_;
                continue;
            }
            if (!cpu_.IsWaiting()) cpu_.ExecuteFetched<false>(op);
        }
        // Most steps leave the timer short of its deadline with nothing
        // latched, pending or requested: CheckInterrupts would only count.
        q.NmiTimer += r.InstrCycles;
        if (q.NmiTimer >= kNmiPeriod || (q.NmiLatch | q.DataPending | q.NmiRequest | q.FirqRequest |
                                         q.IrqRequest) != 0) [[unlikely]] {
            q.NmiTimer -= r.InstrCycles;
            CheckInterrupts();
        }
        calm = Calm();
        if (r.InstrCycles <= 0) [[unlikely]] {
            ZeroCycles();
            return false;
        }
        r.SliceCycles += r.InstrCycles;
    }
    return true;
}

// The steps from pc on, the first at least, while each one's opcode is a
// quick one, until their cycles reach the turn's end or the timer's
// deadline or one stops the board. The cycles are counted into the timer
// and the slice once, after them, as the careful step would have counted
// them one by one; the step that reaches the deadline takes its interrupt
// check.
DotMatrixBoard::Quick DotMatrixBoard::QuickSteps() {
    cpu6809::M6809Registers& r = cpu_.regs;
    DotMatrixInterruptState& q = irq_;
    const uint8_t* const ram = ram_.data();
    const uint8_t* const rom = rom_.data();
    const int32_t toDeadline = kNmiPeriod - q.NmiTimer;
    const int32_t limit = std::min(kTurnCycles - r.SliceCycles, toDeadline);
    int32_t spent = 0;
    int32_t last = 0;
    try {
        size_t pc = static_cast<uint32_t>(r.pc) & 0xFFFF;
        size_t op = (pc < kRAMSize ? ram : rom)[pc];
        for (;;) {
            pc = static_cast<uint32_t>(
                cpu_.ExecuteFetched<false>(static_cast<int32_t>(op), static_cast<int32_t>(pc)));
            last = r.InstrCycles;
            if (last <= 0) [[unlikely]]
                break;
            spent += last;
            if (spent >= limit || r.Running == 0) break;
            if (pc >= 0x4000) [[likely]] {
                op = rom[pc];
            } else if (pc < kRAMSize) {
                op = ram[pc];
            } else {
                break;
            }
            if (kCarefulOpcodes[op] && !KnownNotPolling(static_cast<int32_t>(pc), r.dp)) break;
        }
    } catch (...) {
        // A step that throws leaves the counts as the careful steps would.
        q.NmiTimer += spent;
        r.SliceCycles += spent;
        throw;
    }
    q.NmiTimer += spent;
    r.SliceCycles += spent;
    if (last <= 0) [[unlikely]] {
        // As the careful step: into the timer, never into the slice.
        if (q.NmiTimer + last >= kNmiPeriod)
            CheckInterrupts();
        else
            q.NmiTimer += last;
        ZeroCycles();
        return Quick::NoCycles;
    }
    if (spent < toDeadline) return Quick::Going;
    q.NmiTimer -= last;
    r.SliceCycles -= last;
    CheckInterrupts();
    r.SliceCycles += r.InstrCycles;
    return Quick::Deadline;
}

void DotMatrixBoard::ZeroCycles() {
    log_.OutMSG(
        StatusLine("DotMatrix CORE ERR", "ZERO Cycles detected" + core::DoDecHex16(cpu_.regs.pc)),
        1);
    Stop();
}

bool DotMatrixBoard::RunTurn() {
    Touched();
    cpu6809::M6809Registers& r = cpu_.regs;
    bool ok = true;
    // The debugger's settings hold through a turn: while it wants none of
    // the decoder's checks the processor steps without them. DebugQuiet
    // covers HooksOn and the main debugger's instruction checks.
    const bool plain = !eager_ && DebugQuiet() && !cpu_.DecoderChecksWanted();
    turnHooks_ = !plain && HooksOn();
    const bool decoderChecks = !plain && cpu_.DecoderChecksWanted();
    try {
        if (plain) ok = PlainTurn();
        while (!plain && r.Running != 0 && r.SliceCycles < kTurnCycles) {
            if (!eager_ && MayPoll(r.pc) && SkipPollingLoop()) continue;
            if (!cpu_.IsWaiting()) {
                if (decoderChecks)
                    cpu_.Execute6809<true>();
                else
                    cpu_.Execute6809<false>();
                if (debug_.SecondDebugState.STrace != 0 && debug_.DebugDisabled[1] == 0)
                    [[unlikely]]
                    RecordTrace();
            }
            CheckInterrupts();
            if (debug_.MainDebugState.CoreErrors != 0) CheckRegisters();
            // A step that counts no cycles would hold the turn for ever.
            if (r.InstrCycles <= 0) {
                ZeroCycles();
                ok = false;
                break;
            }
            r.SliceCycles += r.InstrCycles;
            if (debug_.SingleStepSecond != 0) {
                debug_.SingleStepSecond = 0;
                Stop();
                if (stopMachine_) stopMachine_();
                ok = false;
                break;
            }
        }
    } catch (...) {
        // The board stops; the main processor carries on.
        Stop();
        ok = false;
        errors_.LogCurrentException("DotMatrixMainLoop");
        boxes_.Show("An Fatal Error Occurred in the Dot Matrix Main Loop",
                    platform::MsgBoxButtons::OK, "Orvex");
    }
    turnHooks_ = true;
    r.SliceCycles = std::max(r.SliceCycles - kTurnCycles, -kMaxTurnDebt);
    return ok;
}

void DotMatrixBoard::CheckRegisters() {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const int32_t halt = debug_.SecondDebugState.CoreErrors != 0 ? 1 : 0;
    const auto warn = [&](std::string_view label, std::string_view tail = {}) {
        log_.OutMSG(StatusLine(Level::Warning,
                               std::string(label) + core::DecToHex(r.pc) + std::string(tail)),
                    halt);
    };
    struct Range {
        int32_t value;
        int32_t top;
        std::string_view over;
        std::string_view under;
    };
    const Range ranges[] = {
        {r.pc, 0xFFFF, "PC Overflow PC:", "PC Underflow PC:"},
        {r.X, 0xFFFF, "DotMatrixCpu.X Overflow PC:", "DotMatrixCpu.X Underflow PC:"},
        {r.Y, 0xFFFF, "DotMatrixCpu.Y Overflow PC:", "DotMatrixCpu.Y Underflow PC:"},
        {r.U, 0xFFFF, "DotMatrixCpu.U Overflow PC:", "DotMatrixCpu.U Underflow PC:"},
        {r.S, 0xFFFF, "DotMatrixCpu.S Overflow PC:", "DotMatrixCpu.S Underflow PC:"},
        {r.A, 0xFF, "DotMatrixCpu.A Overflow PC:", "DotMatrixCpu.A Underflow PC:"},
        {r.B, 0xFF, "DotMatrixCpu.B Overflow PC:", "DotMatrixCpu.B Underflow PC:"},
        {r.dp, 0xFF, "DotMatrixCpu.dp Overflow PC:", "DotMatrixCpu.dp Underflow PC:"},
        {r.ComposeCC(), 0xFF, "CC Overflow PC:", "CC Underflow PC:"},
    };
    for (const Range& range : ranges) {
        if (range.value > range.top) warn(range.over);
        if (range.value < 0) warn(range.under);
    }
    struct FlagCheck {
        int32_t value;
        int32_t bit;
        char name;
    };
    const FlagCheck flags[] = {{r.E, cpu6809::Flag::E, 'E'}, {r.F, cpu6809::Flag::F, 'F'},
                               {r.H, cpu6809::Flag::H, 'H'}, {r.I, cpu6809::Flag::I, 'I'},
                               {r.N, cpu6809::Flag::N, 'N'}, {r.Z, cpu6809::Flag::Z, 'Z'},
                               {r.V, cpu6809::Flag::V, 'V'}, {r.C, cpu6809::Flag::C, 'C'}};
    for (const FlagCheck& f : flags) {
        if (f.value == 0 || f.value == f.bit) continue;
        const std::string label = std::string("DotMatrixCpu.") + f.name + " Out Of Bounds PC:";
        warn(label, std::string(" ") + f.name + ":" + std::to_string(f.value));
    }
}

std::string DotMatrixReadMemLookup(int32_t address) {
    if (address >= 0 && address < kRAMSize) return "RAM\t";
    if (address == kReadBufPort) return "READ BUF";
    if (address >= 0x4000 && address <= 0xFFFF) return "ROM\t";
    return "UNKNOWN!";
}

std::string DotMatrixWriteMemLookup(int32_t address) {
    if (address >= 0 && address < kRAMSize) return "RAM\t";
    if (address == kStatusPort) return "Status\t";
    if (address == kDisplayPort) return "Display\t";
    if (address == kClearIrqPort) return "Clear IRQ";
    if (address >= 0x4000 && address <= 0xFFFF) return "ROM!\t";
    return "UNKNOWN! ";
}

}  // namespace orvex::dotmatrix
