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

// The wall clock costs as much as a few instructions to read; a 20 ms window
// closes at most this many passes late.
constexpr int32_t kClockPasses = 32;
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
    int32_t cpf = cyclesPerFrame;
    if (d > 30000) cpf -= 5000;
    if (d > 28000) cpf -= 35;
    if (d > 26000) cpf -= 30;
    if (d > 24000) cpf -= 25;
    if (d > 22000) cpf -= 10;
    if (d > 20000) cpf -= 7;
    if (d < 20000) cpf += 5;
    if (d < 18000) cpf += 10;
    if (d < 16000) cpf += 20;
    if (d < 14000) cpf += 30;
    if (d < 12000) cpf += 40;
    if (d < 10000) cpf += 50;
    return std::clamp(cpf, machine::kMinCyclesPerFrame, machine::kMaxCyclesPerFrame);
}

bool SYS85Board::Start() {
    if (!programLoaded_) {
        m_.Log.OutMSG(StatusLine(core::LogLevel::InitFail, "No System 85 program loaded"), 0);
        return false;
    }
    if (m_.Config.FPSDefault <= 0) m_.Config.FPSDefault = kDefaultFPS;
    m_.Run.CyclesPerFrame = std::max(kSYS85CyclesPerSecond / m_.Config.FPSDefault, 1);
    m_.Running.Start();
    inLoop_ = true;
    if (!m_.Run.SingleStep) m_.Log.OutMSG(StatusLine(core::LogLevel::Running, "m6809 STARTED"), 0);
    m_.Log.OutBoxMSG("SYS85 STARTED", 0);
    windowStart_ = s_.Clock.Now();
    clockCountdown_ = 0;
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    return true;
}

void SYS85Board::SingleStep() {
    m_.Run.SingleStep = 1;
    if (!Start()) m_.Run.SingleStep = 0;
}

boards::SliceEnd SYS85Board::RunSlice() {
    watchAccesses_ = m_.Debug.DebugDisabled[0] == 0 && m_.Debug.MainDebugState.AnyAccessCheck();
    for (;;) {
        if (!m_.Running.Running()) {
            StopPass();
            return boards::SliceEnd::Stopped;
        }
        try {
            const PassEnd end = Pass();
            if (end == PassEnd::EventPump) return boards::SliceEnd::EventPump;
            if (end == PassEnd::Stepped) return boards::SliceEnd::Stepped;
        } catch (...) {
            s_.Boxes.Show("An Fatal Error Occurred in the main loop", platform::MsgBoxButtons::OK,
                          "Orvex");
            m_.Errors.LogCurrentException("SYS85MainLoop");
            m_.Running.Stop();
            m_.Run.SingleStep = 0;
        }
    }
}

void SYS85Board::StopPass() {
    if (!inLoop_) return;
    inLoop_ = false;
    loop_.FrameCycleCount = 0;
    UpdateSYS85Peripherals();
    m_.Log.OutMSG(StatusLine(core::LogLevel::Stopped, "m6809 STOPPED"), 0);
}

// One instruction and everything the board clocks by its cycles; while SYNC
// or CWAI waits the last instruction's cycles stand for every pass.
SYS85Board::PassEnd SYS85Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    SYS85LoopCounters& loop = loop_;
    loop.SoundCycleCount += r.InstrCycles;
    if (loop.SoundCycleCount >= kSoundCycles) {
        loop.SoundCycleCount -= kSoundCycles;
        s_.PSG.AYUpdate(ay_);
    }
    if (loop.SecondCycleCount >= kSYS85CyclesPerSecond) {
        loop.SpeedMeterFPS = loop.FrameCounter;
        loop.FrameCounter = 0;
        loop.SecondCycleCount -= kSYS85CyclesPerSecond;
    } else {
        loop.SecondCycleCount += r.InstrCycles;
    }
    if (--clockCountdown_ <= 0) WindowStep();

    if (!cpu_.IsWaiting()) {
        cpu_.Execute6809();
        if (r.InstrCycles == 0) {
            m_.Log.OutMSG("SYS85 CORE ERR\tZERO Cycles detected" + core::DoDecHex16(r.pc), 1);
        }
        if (m_.Debug.MainDebugState.STrace != 0) [[unlikely]]
            m1sys85::RecordTrace(r, Peek(static_cast<uint16_t>(r.pc)), m_.Debug);
        if (m_.Debug.MainDebugState.CoreErrors != 0) [[unlikely]]
            m1sys85::CheckRegisters(r, "SYS85CPU", m_.Debug, m_.Log);
    }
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
        m_.Running.Stop();
        m_.Run.SingleStep = 0;
        loop.FrameCycleCount = 0;
        inLoop_ = false;
        UpdateSYS85Peripherals();
        Sys85DisplayDebug();
        return PassEnd::Stepped;
    }
    return end;
}

void SYS85Board::WindowStep() {
    clockCountdown_ = kClockPasses;
    const auto now = s_.Clock.Now();
    if (now - windowStart_ < std::chrono::milliseconds(20)) return;
    const int32_t total = cpu_.regs.TotalCycles;
    const int32_t d = total - loop_.WindowStartCycles;
    loop_.WindowStartCycles = total;
    windowStart_ = now;
    if (m_.Run.AutoSpeed) {
        m_.Run.CyclesPerFrame = SYS85AutoSpeedStep(m_.Run.CyclesPerFrame, d);
    } else {
        if (m_.Config.FPSDefault <= 0) m_.Config.FPSDefault = 60;
        m_.Run.CyclesPerFrame = std::max(kSYS85CyclesPerSecond / m_.Config.FPSDefault, 1);
    }
    loop_.SpeedMeterMHz = static_cast<float>(d) / 20000.0f;
}

SYS85Board::PassEnd SYS85Board::FrameWork() {
    UpdateSYS85Peripherals();
    Sys85DisplayDebug();
    if (loop_.SaveStateRequest) {
        loop_.SaveStateRequest = 0;
        if (saveState_) saveState_(true);
    }
    if (loop_.EndOnlineGameRequest) {
        loop_.EndOnlineGameRequest = 0;
        if (saveState_) saveState_(false);
        m_.Running.Stop();
    }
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
    auto step = [this](auto&& body) {
        try {
            body();
        } catch (...) {
            m_.Errors.LogCurrentException("ResetSYS85");
        }
    };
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
    windowStart_ = s_.Clock.Now();
    clockCountdown_ = 0;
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
    const cpu6809::M6809Registers& r = cpu_.regs;
    const auto within = [](int32_t value, int32_t top) { return value >= 0 && value <= top; };
    bool fits = within(r.A, 0xFF) && within(r.B, 0xFF) && within(r.dp, 0xFF) &&
                within(r.X, 0xFFFF) && within(r.Y, 0xFFFF) && within(r.U, 0xFFFF) &&
                within(r.S, 0xFFFF) && within(r.pc, 0xFFFF) &&
                within(r.TotalCycles, cpu6809::kTotalCyclesWrap) && within(r.CwaiWait, 1) &&
                within(r.SyncWait, 1);
    const int32_t flags[] = {r.E, r.F, r.H, r.I, r.N, r.Z, r.V, r.C};
    for (size_t i = 0; i < 8; ++i) fits = fits && (flags[i] == 0 || flags[i] == (0x80 >> i));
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
