#include "boards/sys83/sys83_board.h"

#include <algorithm>
#include <chrono>

#include "boards/common/visited_state.h"
#include "boards/mpu3sys83/auto_speed.h"
#include "boards/mpu3sys83/sixeight_debug.h"
#include "boards/reel_layout_sync.h"
#include "core/common/helpers.h"
#include "cpu6800/opcode_tables.h"
#include "debugger/disasm/disassembler_6800.h"

namespace orvex::sys83 {

using core::StatusLine;

namespace {

constexpr int32_t kAlphaReadySwitch = 34;

}  // namespace

SYS83Board::SYS83Board(SYS83Machine machine, SYS83Services services)
    : m_(machine),
      s_(services),
      cpu_(bus_, cpu6800::CoreServices{m_.Log, m_.Debug}),
      ptm_(m_.Log),
      selectors_(*this),
      reels_(std::span<chips::ReelDriveState, 6>(reelStates_), s_.Random, s_.Boxes),
      decoder_(dataPort_, capture_, s_.Online, m_.Errors) {
    reels_.SetStopMachine([this] { m_.Running.Stop(); });
}

int32_t SYS83Board::SwitchState(int32_t sw) const {
    const machine::SwitchRecord* rec = m_.Switches.Find(sw, m_.CurrentProfile);
    return rec != nullptr ? rec->State : 0;
}

void SYS83Board::SetSwitchState(int32_t sw, int32_t state) {
    if (machine::SwitchRecord* rec = m_.Switches.Find(sw, m_.CurrentProfile)) rec->State = state;
}

int32_t SYS83Board::ReelOpto(int32_t reel) const {
    return reel >= 0 && reel < 6 ? reelStates_[static_cast<size_t>(reel)].ReelOpto : 0;
}

bool SYS83Board::Start() {
    if (!programLoaded_) return boards::NoProgram(m_.Log, "System 83");
    m_.Run.CyclesPerFrame = kSYS83StartCyclesPerFrame;
    m_.Running.Start();
    inLoop_ = true;
    boards::ReportStart(m_.Log, m_.Run, "m6800", "SYS83");
    window_.Restart(s_.Clock);
    loop_.CycleMark = cpu_.regs.TotalCycles;
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    return true;
}

void SYS83Board::SingleStep() {
    m_.Run.SingleStep = 1;
    if (!Start()) m_.Run.SingleStep = 0;
}

boards::SliceEnd SYS83Board::RunSlice() {
    watchAccesses_ = mpu3sys83::WatchesAccesses(m_.Debug);
    return boards::RunPasses([this] { return m_.Running.Running(); }, [this] { return Pass(); },
                             [this] { StopPass(); },
                             [this] {
                                 m_.Errors.LogCurrentException("RunySys83");
                                 m_.Running.Stop();
                                 m_.Run.SingleStep = 0;
                             });
}

void SYS83Board::StopPass() {
    boards::LeaveLoop(
        inLoop_, loop_.FrameCycles, [this] { UpdateSYS83Peripherals(); }, m_.Log, "m6800");
}

// One instruction and everything the board clocks by its cycles.
SYS83Board::PassEnd SYS83Board::Pass() {
    cpu6800::M6800Registers& r = cpu_.regs;
    SYS83LoopCounters& loop = loop_;
    boards::CountSecond(loop.SpeedCycles, loop.FrameCount, loop.FramesPerEmuSecond,
                        kSYS83CyclesPerSecond, r.InstrCycles);
    loop.PSGCycles += r.InstrCycles;
    if (loop.PSGCycles > kSYS83PSGPeriod) {
        loop.PSGCycles -= kSYS83PSGPeriod;
        s_.PSG.AYUpdate(ay_, m1sys85::kPSGQueueTarget);
    }
    if (window_.Due()) Pacing();
    cpu_.Execute6800();
    if (r.InstrCycles == 0) {
        m_.Log.OutMSG("CORE ERR\tZERO Cycles detected" + core::DoDecHex16(r.PC), 1);
    }
    if ((m_.Debug.MainDebugState.STrace | m_.Debug.MainDebugState.CoreErrors) != 0) [[unlikely]]
        RecordAfterStep();
    const int32_t ic = r.InstrCycles;
    ptm_.ClockSYS83PTM(ic);
    loop.NMICycles += ic;
    if (loop.NMICycles >= kSYS83NMIPeriod) {
        loop.NMICycles -= kSYS83NMIPeriod;
        irq_.NmiPending = 1;
    }
    m1sys85::StepLampMux(mux_, ic, m_.Strobe, lampTimes_);
    CheckInterrupts();
    if (latches_.Switch34Hold > 0) {
        SetSwitchState(kAlphaReadySwitch, 0);
        if (--latches_.Switch34Hold == 0) SetSwitchState(kAlphaReadySwitch, 1);
    }
    reels_.RunStarpointReel(ic);
    if (++loop.PassCount >= kSYS83PassTick) {
        loop.PassCount -= kSYS83PassTick;
        RunMeters();
        if (latches_.TestSwitchHold > 0 && --latches_.TestSwitchHold == 0)
            SetSwitchState(heldTestSwitch_, 0);
    }
    RunCoinMechs(ic);
    PassEnd end = PassEnd::Continue;
    loop.FrameCycles += ic;
    if (loop.FrameCycles >= m_.Run.CyclesPerFrame) {
        loop.FrameCycles = 0;
        end = FrameWork();
    }
    if (m_.Run.SingleStep) {
        return boards::EndStep([this] { m_.Running.Stop(); }, m_.Run, inLoop_, loop.FrameCycles,
                               [this] { UpdateSYS83Peripherals(); });
    }
    return end;
}

// The 20 ms wall-time window and the automatic speed: the target is 20,000
// cycles per window, the board's 1 MHz. The ladder is the MPU3's.
void SYS83Board::Pacing() {
    if (!window_.Close(s_.Clock)) return;
    const int32_t total = cpu_.regs.TotalCycles;
    const int32_t d = total - loop_.CycleMark;
    loop_.CycleMark = total;
    boards::SetFrameLength(m_.Run, m_.Options.FPSDefault, kSYS83CyclesPerSecond, d,
                           mpu3sys83::SixEightAutoSpeedStep);
    loop_.ShownSpeed = static_cast<float>(d) / boards::SpeedWindow::kWindowCycles;
}

SYS83Board::PassEnd SYS83Board::FrameWork() {
    UpdateSYS83Peripherals();
    if (boards::ServeFrameRequests(loop_.SaveStateRequest, loop_.EndOnlineGameRequest, saveState_))
        m_.Running.Stop();
    return PassEnd::EventPump;
}

// The PTM's interrupt flag is a level: it asks again every pass until the
// program clears it. The 10,000-cycle NMI is taken once per request.
void SYS83Board::CheckInterrupts() {
    if (ptm_.PTMs[0].Status & 0x80) {
        m_.Run.IrqSource = 3;
        irq_.IrqPending = 1;
    }
    irq_.Offer([this] { ServiceInterrupts(); });
}

void SYS83Board::ServiceInterrupts() {
    if (irq_.NmiLine) {
        cpu_.regs.WaiWait = 0;
        DoNMI();
    }
    if (irq_.IrqLine && cpu_.regs.IFlag == 0) DoIRQ();
}

void SYS83Board::DoNMI() {
    mpu3sys83::NMIEntryMessage(m_.Debug, m_.Log);
    ++nmiEntries_;
    cpu_.EnterInterrupt(cpu6800::Vector::NMI);
}

void SYS83Board::DoIRQ() {
    mpu3sys83::IRQEntryMessage(m_.Run.IrqSource, true, m_.Debug, m_.Log);
    ++irqEntries_;
    cpu_.EnterInterrupt(cpu6800::Vector::IRQ);
}

// The power-on state. All seventeen output latches start clear: the four
// the latch chips' own reset leaves would otherwise light the lamps of the
// previous run until the program rewrites them.
void SYS83Board::ResetSYS83() {
    const boards::ResetSteps step{m_.Errors, "ResetSYS83"};
    step([&] { m_.Running.Loop = 0; });
    step([&] { cpu6800::Init6800Tables(m_.OpTables, m_.Log); });
    step([&] { debugger::InitDisassemblyTables6800(m_.Debug.Tables); });
    step([&] {
        selectors_.Reset();
        latch4099_.I4099Latches.fill(0);
    });
    step([&] {
        std::fill_n(m_.Memory.RAMSpace.begin(), kSYS83RAMSize, uint8_t{0});
        cpu_.ResetRegisters(SYS83Read16(cpu6800::Vector::Reset));
        cpu_.regs.WaiWait = 0;
        latches_ = SYS83Latches{};
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "m6800 CPU Reset Ok"), 0);
    });
    step([&] { ptm_.ResetPTMs(); });
    step([&] { InitPeripherals(); });
    step([&] { m_.Debug.INITDebug(); });
    step([&] {
        ay_.AY8912_init(chips::kAYOnSystem83);
        LoadDipSwitches();
    });
    step([&] {
        m_.Run.AutoSpeed = 1;
        m_.Options.AutoSpeed = 1;
    });
    step([&] {
        irq_ = SYS83InterruptState{};
        loop_ = SYS83LoopCounters{};
        m_.Run.CyclesPerFrame = kSYS83StartCyclesPerFrame;
        nmiEntries_ = irqEntries_ = 0;
        dataPort_ = chips::DataPortState{};
    });
    step([&] { s_.Frames.AfterReset(); });
}

void SYS83Board::LoadDipSwitches() {
    uint16_t on = 0;
    for (int32_t i = 0; i < mpu3sys83::kSYS83DipCount; ++i) {
        const int32_t value = m_.Options.DIPs[static_cast<size_t>(i)];
        mpu3sys83::SetSYS83DipBit(m_.DipPorts, i, value);
        if (value != 0) on = static_cast<uint16_t>(on | (1u << i));
    }
    ay_.LoadSystem83Dips(on);
}

void SYS83Board::SyncReelsToLayout() {
    for (size_t i = 0; i < reelStates_.size(); ++i)
        boards::SyncReelWithLayout(reelStates_[i], m_.Layout.Reels[i]);
}

void SYS83Board::PostLoad() {
    window_.Restart(s_.Clock);
    RebuildLampColumns();
    lampTimes_.LoadFrom(m_.Layout.Lamps);
    SyncReelsToLayout();
}

bool SYS83Board::StateFits() const {
    const auto within = [](int32_t value, int32_t top) { return value >= 0 && value <= top; };
    bool fits = cpu6800::RegistersFit(cpu_.regs);
    return fits && within(mux_.Strobe, 15);
}

std::vector<boards::NamedValue> SYS83Board::Registers() const {
    return RegisterList(0, false);
}

}  // namespace orvex::sys83
