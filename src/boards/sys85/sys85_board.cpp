#include "boards/sys85/sys85_board.h"

#include <algorithm>
#include <chrono>

#include "boards/reel_layout_sync.h"
#include "boards/state_bytes.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::sys85 {

using core::StatusLine;

namespace {

constexpr int32_t kSoundCycles = 500;
constexpr int32_t kDefaultFPS = 40;

}  // namespace

SYS85Board::SYS85Board(SYS85Machine machine, SYS85Services services)
    : m_(machine),
      s_(services),
      cpu_(bus_, cpu6809::CoreServices{m_.Log, m_.Debug}),
      hoppers_(s_.Online, s_.Samples, s_.Random),
      reels_(std::span<chips::ReelDriveState, 6>(reelStates_), s_.Random, s_.Boxes),
      decoder_(dataPort_, capture_, s_.Online, m_.Errors) {
    reels_.SetStopMachine([this] { m_.Running.Stop(); });
}

int32_t SYS85AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    return boards::AutoSpeedStep(cyclesPerFrame, d, 20000);
}

bool SYS85Board::Start() {
    if (!programLoaded_) return boards::NoProgram(m_.Log, "System 85");
    if (m_.Config.FPSDefault <= 0) m_.Config.FPSDefault = kDefaultFPS;
    m_.Run.CyclesPerFrame = boards::FixedFrameLength(kSYS85CyclesPerSecond, m_.Config.FPSDefault);
    m_.Running.Start();
    inLoop_ = true;
    boards::ReportStart(m_.Log, m_.Run, "m6809", "SYS85");
    window_.Restart(s_.Clock);
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    return true;
}

void SYS85Board::SingleStep() {
    m_.Run.SingleStep = 1;
    if (!Start()) m_.Run.SingleStep = 0;
}

boards::SliceEnd SYS85Board::RunSlice() {
    watchAccesses_ = m_.Debug.DebugDisabled[0] == 0 && m_.Debug.MainDebugState.AnyAccessCheck();
    return boards::RunPasses(
        [this] { return m_.Running.Running(); }, [this] { return Pass(); }, [this] { StopPass(); },
        [this] {
            s_.Boxes.Show("An Fatal Error Occurred in the main loop", platform::MsgBoxButtons::OK,
                          "Orvex");
            m_.Errors.LogCurrentException("SYS85MainLoop");
            m_.Running.Stop();
            m_.Run.SingleStep = 0;
        });
}

void SYS85Board::StopPass() {
    boards::LeaveLoop(inLoop_, loop_.FrameCycleCount, [this] { UpdateSYS85Peripherals(); }, m_.Log,
                      "m6809");
}

// One instruction and everything the board clocks by its cycles; while SYNC
// or CWAI waits the last instruction's cycles stand for every pass.
SYS85Board::PassEnd SYS85Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    SYS85LoopCounters& loop = loop_;
    loop.SoundCycleCount += r.InstrCycles;
    if (loop.SoundCycleCount >= kSoundCycles) {
        loop.SoundCycleCount -= kSoundCycles;
        s_.PSG.AYUpdate(ay_, m1sys85::kPSGQueueTarget);
    }
    boards::CountSecond(loop.SecondCycleCount, loop.FrameCounter, loop.SpeedMeterFPS,
                        kSYS85CyclesPerSecond, r.InstrCycles);
    if (window_.Due()) WindowStep();

    m1sys85::StepProcessor(cpu_, m_.Debug, m_.Log, "SYS85",
                           [this](uint16_t pc) { return Peek(pc); });
    const int32_t ic = r.InstrCycles;
    CheckInterrupts(ic);
    m1sys85::StepLampMux(mux_, ic, m_.Strobe, lampTimes_);
    ClockReels(ic);
    if (loop.CoinDelay > 0 || loop.CoinLockout > 0 || loop.CoinBusy != 0) RunSYS85CoinTimer(ic);
    if (++loop.BlockCount >= kSYS85BlockPasses) {
        loop.BlockCount -= kSYS85BlockPasses;
        RunSYS85Meters();
    }
    PassEnd end = PassEnd::Continue;
    loop.FrameCycleCount += ic;
    if (loop.FrameCycleCount >= m_.Run.CyclesPerFrame) {
        loop.FrameCycleCount -= m_.Run.CyclesPerFrame;
        end = FrameWork();
    }
    if (m_.Run.SingleStep) {
        return boards::EndStep([this] { m_.Running.Stop(); }, m_.Run, inLoop_, loop.FrameCycleCount,
                               [this] {
                                   UpdateSYS85Peripherals();
                                   Sys85DisplayDebug();
                               });
    }
    return end;
}

void SYS85Board::WindowStep() {
    if (!window_.Close(s_.Clock)) return;
    const int32_t total = cpu_.regs.TotalCycles;
    const int32_t d = total - loop_.WindowStartCycles;
    loop_.WindowStartCycles = total;
    boards::SetFrameLength(m_.Run, m_.Config.FPSDefault, kSYS85CyclesPerSecond, d,
                           SYS85AutoSpeedStep);
    loop_.SpeedMeterMHz = static_cast<float>(d) / boards::SpeedWindow::kWindowCycles;
}

SYS85Board::PassEnd SYS85Board::FrameWork() {
    UpdateSYS85Peripherals();
    Sys85DisplayDebug();
    if (boards::ServeFrameRequests(loop_.SaveStateRequest, loop_.EndOnlineGameRequest, saveState_))
        m_.Running.Stop();
    return PassEnd::EventPump;
}

// Each request is offered in exactly one service call; a masked one is
// dropped, not held. A FIRQ due with an IRQ is offered first.
void SYS85Board::CheckInterrupts(int32_t cycles) {
    SYS85IRQ& q = irq_;
    q.IRQTimer += cycles;
    if (q.IRQTimer >= kSYS85TimerPeriod) {
        q.IRQTimer -= kSYS85TimerPeriod;
        q.IRQRequest = 1;
        q.IRQStatus |= 3;
    }
    if (q.FIRQRequest) {
        q.FIRQLine = 1;
        ServiceInterrupts();
        q.FIRQLine = 0;
        q.FIRQRequest = 0;
    }
    if (q.IRQRequest) {
        q.IRQLine = 1;
        ServiceInterrupts();
        q.IRQLine = 0;
        q.IRQRequest = 0;
        q.PrevIRQLine = 0;
        q.PrevFIRQLine = q.FIRQLine;
        return;
    }
    q.PrevIRQLine = q.IRQLine;
    q.PrevFIRQLine = q.FIRQLine;
}

void SYS85Board::ServiceInterrupts() {
    SYS85IRQ& q = irq_;
    if (q.NMILine || q.FIRQLine || q.IRQLine) cpu_.regs.SyncWait = 0;
    if (q.NMILine) DoNMI();
    if (q.PrevFIRQLine == 0 && q.FIRQLine && cpu_.regs.F == 0) DoFIRQ();
    if (q.PrevIRQLine == 0 && q.IRQLine && cpu_.regs.I == 0) DoIRQ();
}

void SYS85Board::DoNMI() {
    if (!cpu_.regs.CwaiWait && m_.Debug.HaltOnNMI == 1) m_.Log.OutBoxMSG("NMI Called", 1);
    ++nmiEntries_;
    cpu_.EnterInterrupt(cpu6809::Interrupt::NMI);
}

void SYS85Board::DoIRQ() {
    if (!cpu_.regs.CwaiWait && m_.Debug.HaltOnIRQ == 1) m_.Log.OutBoxMSG("IRQ Called", 1);
    ++irqEntries_;
    cpu_.EnterInterrupt(cpu6809::Interrupt::IRQ);
}

void SYS85Board::DoFIRQ() {
    if (!cpu_.regs.CwaiWait && m_.Debug.HaltOnFIRQ == 1) m_.Log.OutBoxMSG("FIRQ Called", 1);
    ++firqEntries_;
    cpu_.EnterInterrupt(cpu6809::Interrupt::FIRQ);
}

// The power-on state; RAM keeps what the board's RAM image holds, and the
// interrupt timer keeps its count.
void SYS85Board::ResetSYS85() {
    const boards::ResetSteps step{m_.Errors, "ResetSYS85"};
    step([&] {
        cpu6809::InitTables(m_.OpTables, m_.Log);
        m_.Debug.Tables.Init6809();
        s_.Frames.AfterReset();
    });
    step([&] { m_.Running.Stop(); });
    step([&] {
        cpu_.ResetRegisters(m_.Memory.ROMSpace16[cpu6809::Vector::Reset]);
        irq_.FIRQRequest = irq_.IRQRequest = irq_.Spare = 0;
        irq_.FIRQLine = irq_.IRQLine = irq_.NMILine = 0;
        irq_.IRQStatus = 0;
        loop_.MuxRow = 0;
        mux_.LampEnable = 0;
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6809 SYS85 CPUs Reset Ok"), 0);
    });
    step([&] { render::ResetAlphaDisplay(m_.Layout.Alphas[0]); });
    step([&] { InitSYS85Peripherals(); });
    step([&] { m_.Debug.INITDebug(); });
    step([&] {
        m_.Run.AutoSpeed = 1;
        m_.Config.AutoSpeed = 1;
    });
    step([&] {
        for (render::LampRecord& lamp : m_.Layout.Lamps) {
            lamp.LampLit = lamp.LampLevel = lamp.LampPrevLevel = lamp.LampStoredLevel = 0;
            lamp.LampOnTime = lamp.LampOffTime = lamp.LampLastOnTime = 0;
        }
        lampTimes_.LoadFrom(m_.Layout.Lamps);
    });
    step([&] { ay_.AY8912_init(chips::kAYOnSystem85); });
    Sys85DisplayDebug();
}

void SYS85Board::PostLoad() {
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    reelsClock_.Clear();
    window_.Restart(s_.Clock);
    SyncReelsToLayout();
}

// While no reel can stop, start or move a bounce, the reels owe their
// cycles and take them in one go; the eager clocking per instruction is the
// reference this keeps to.
void SYS85Board::ClockReels(int32_t cycles) {
    if (reelsClock_.Defer(cycles)) return;
    if (const int32_t owed = reelsClock_.Take(); owed != 0) reels_.RunStarpointReel(owed);
    reels_.RunStarpointReel(cycles);
    reelsClock_.Reopen(reels_.StarpointQuietCycles());
}

// Before anything drives or reads a reel.
void SYS85Board::SettleReels() {
    reelsClock_.Settle([&](int32_t owed) { reels_.RunStarpointReel(owed); });
}

void SYS85Board::SyncReelsToLayout() {
    SettleReels();
    for (size_t i = 0; i < reelStates_.size(); ++i)
        boards::SyncReelWithLayout(reelStates_[i], m_.Layout.Reels[i]);
}

void SYS85Board::PreSave() {
    lampTimes_.StoreTo(m_.Layout.Lamps);
    SettleReels();
}

std::vector<boards::NamedValue> SYS85Board::Registers() const {
    const cpu6809::M6809Registers& r = cpu_.regs;
    return {{"A", r.A},
            {"B", r.B},
            {"DP", r.dp},
            {"X", r.X},
            {"Y", r.Y},
            {"U", r.U},
            {"S", r.S},
            {"PC", r.pc},
            {"CC", r.ComposeCC()},
            {"CwaiWait", r.CwaiWait},
            {"SyncWait", r.SyncWait},
            {"TotalCycles", r.TotalCycles},
            {"InstrCycles", r.InstrCycles}};
}

std::vector<boards::NamedValue> SYS85Board::Counters() const {
    return {
        {"nmi_entries", nmiEntries_}, {"irq_entries", irqEntries_}, {"firq_entries", firqEntries_}};
}

std::vector<uint8_t> SYS85Board::SaveState() {
    PreSave();
    std::vector<uint8_t> bytes;
    VisitState(boards::StateWriter(bytes));
    return bytes;
}

bool SYS85Board::LoadState(std::span<const uint8_t> bytes) {
    const std::vector<uint8_t> kept = SaveState();
    if (bytes.size() != kept.size()) return false;
    boards::StateReader reader(bytes);
    VisitState(reader);
    const bool fits = !reader.Failed() && reader.AtEnd() && StateFits();
    if (!fits) VisitState(boards::StateReader(kept));
    PostLoad();
    return fits;
}

bool SYS85Board::StateFits() const {
    const auto within = [](int32_t value, int32_t top) { return value >= 0 && value <= top; };
    bool fits = cpu6809::RegistersFit(cpu_.regs);
    return fits && within(mux_.Strobe, 15) && mux_.StrobePeriod > 0 && within(loop_.MuxRow, 7) &&
           within(ay_.State.RegisterLatch, 15) && within(ay_.State.LatchM1, 15);
}

// The LEDs are refreshed whatever the debugger's state; the rest only while
// debugging is enabled.
void SYS85Board::Sys85DisplayDebug() {
    try {
        ++view_.Refreshes;
        view_.MeterLEDs = loop_.MeterLatch & 0xFF;
        view_.TriacLEDs = loop_.TriacLatch & 0xFF;
        if (!m1sys85::RefreshProcessor(
                view_, cpu_.regs, m_.Debug, [this](int32_t a) { return SYS85ReadMemLookup(a); },
                [this](int32_t a) { return SYS85WriteMemLookup(a); }))
            return;
        view_.InMuxVal = loop_.MuxRow;
        view_.OutMuXVal = mux_.Strobe;
        view_.Hz50Current = irq_.IRQTimer;
    } catch (...) {
        m_.Errors.LogCurrentException("Sys85DisplayDebug");
    }
}

}  // namespace orvex::sys85
