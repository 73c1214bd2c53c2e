#include "boards/sys85/sys85_board.h"

#include <algorithm>
#include <chrono>

#include "boards/reel_layout_sync.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::sys85 {

using core::StatusLine;

namespace {

constexpr int32_t kSoundCycles = 500;

}  // namespace

SYS85Board::SYS85Board(SYS85Machine machine, SYS85Services services)
    : Base(machine, services), cpu_(bus_, cpu6809::CoreServices{m_.Log, m_.Debug}) {}

int32_t SYS85AutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    return boards::AutoSpeedStep(cyclesPerFrame, d, 20000);
}

// While nothing is watched an opcode in RAM or ROM is read straight from its
// image, as the bus would read it.
template <bool kDecoderChecks>
[[gnu::always_inline]] inline void SYS85Board::Step() {
    const int32_t pc = cpu_.regs.pc;
    if (!watchAccesses_) {
        if (pc >= 0x4000) {
            cpu_.ExecuteFetched<kDecoderChecks>(m_.Memory.ROMSpace[static_cast<size_t>(pc)]);
            return;
        }
        if (pc < 0x2000) {
            cpu_.ExecuteFetched<kDecoderChecks>(m_.Memory.RAMSpace[static_cast<size_t>(pc)]);
            return;
        }
    }
    cpu_.Execute6809<kDecoderChecks>();
}

// One instruction and everything the board clocks by its cycles; while SYNC
// or CWAI waits the last instruction's cycles stand for every pass.
[[gnu::always_inline]] inline SYS85Board::PassEnd SYS85Board::Pass() {
    cpu6809::M6809Registers& r = cpu_.regs;
    SYS85LoopCounters& loop = loop_;
    loop.SoundCycleCount += r.InstrCycles;
    if (loop.SoundCycleCount >= kSoundCycles) {
        loop.SoundCycleCount -= kSoundCycles;
        s_.PSG.AYUpdate(ay_, boards::kPSGQueueTarget);
    }
    boards::CountSecond(loop.SecondCycleCount, loop.FrameCounter, loop.SpeedMeterFPS,
                        kSYS85CyclesPerSecond, r.InstrCycles);
    if (window_.Due()) CloseWindow();

    if (!cpu_.IsWaiting()) {
        if (decoderChecks_)
            Step<true>();
        else
            Step<false>();
        if (stepChecks_ || r.InstrCycles == 0) [[unlikely]]
            m1sys85::AfterStep(r, m_.Debug, m_.Log, "SYS85",
                               [this](uint16_t pc) { return Peek(pc); });
    }
    const int32_t ic = r.InstrCycles;
    CheckInterrupts(ic);
    m1sys85::StepLampMux(mux_, ic, m_.Strobe, lampTimes_);
    ClockReels(ic);
    if (loop.CoinDelay > 0 || loop.CoinLockout > 0 || loop.CoinBusy != 0) RunCoinTimer(ic);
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
                                   UpdatePeripherals();
                                   DisplayDebug();
                               });
    }
    return end;
}

boards::SliceEnd SYS85Board::RunSlice() {
    watchAccesses_ = m_.Debug.DebugDisabled[0] == 0 && m_.Debug.MainDebugState.AnyAccessCheck();
    decoderChecks_ = cpu_.DecoderChecksWanted();
    const debugger::DebuggerState& state = m_.Debug.MainDebugState;
    stepChecks_ = (state.STrace | state.CoreErrors) != 0;
    return boards::RunPasses([this] { return m_.Running.Running(); }, [this] { return Pass(); },
                             [this] { StopPass(); }, [this] { FatalLoopError(); });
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
    step([&] { InitPeripherals(); });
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
    DisplayDebug();
}

// The LEDs are refreshed whatever the debugger's state; the rest only while
// debugging is enabled.
void SYS85Board::DisplayDebug() {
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
