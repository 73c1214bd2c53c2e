#include "boards/castle/castle_board.h"

#include <algorithm>
#include <chrono>

#include "boards/common/slice_loop.h"
#include "core/common/helpers.h"
#include "cpu6303/opcode_tables.h"
#include "debugger/disasm/disassembler_6303.h"

namespace orvex::castle {

using core::StatusLine;

namespace {

// The wall clock costs as much as a few instructions to read; a speed window
// closes at most this many passes late.
constexpr int32_t kClockPasses = 32;

// The poll's masks by PIA record 1-4 (1: that output is ignored). Only
// record 1 is polled, so only its IRQB can request.
constexpr std::array<int32_t, 5> kIrqAMask = {0, 1, 0, 1, 0};
constexpr std::array<int32_t, 5> kIrqBMask = {0, 0, 1, 1, 0};

}  // namespace

CastleBoard::CastleBoard(CastleMachine machine, CastleServices services)
    : m_(machine),
      s_(services),
      cpu_(bus_, cpu6303::CoreServices{m_.Log, m_.Debug}),
      pia_(m_.Log),
      ptm_(m_.Log) {}

int32_t CastleSpeedStep(int32_t cyclesPerFrame, float ratio) {
    int32_t cpf = cyclesPerFrame;
    if (ratio > 4.0f) cpf -= 1000;
    if (ratio > 3.0f) cpf -= 750;
    if (ratio > 2.5f) cpf -= 500;
    if (ratio > 1.8f) cpf -= 250;
    if (ratio > 1.4f) cpf -= 150;
    cpf += ratio > 1.0f ? -27 : 27;
    if (ratio < 0.9f) cpf += 50;
    if (ratio < 0.8f) cpf += 75;
    if (ratio < 0.7f) cpf += 100;
    if (ratio < 0.6f) cpf += 200;
    if (ratio < 0.5f) cpf += 500;
    return std::clamp(cpf, machine::kMinCyclesPerFrame, kCastleMaxCyclesPerFrame);
}

bool CastleBoard::Start() {
    m_.Run.CyclesPerFrame = kCastleStartCyclesPerFrame;
    m_.Running.Start();
    inLoop_ = true;
    if (!m_.Run.SingleStep) m_.Log.OutMSG(StatusLine(core::LogLevel::Running, "m6800 STARTED"), 0);
    m_.Log.OutBoxMSG("Castle1 STARTED", 0);
    windowStart_ = s_.Clock.Now();
    loop_.WindowStartCycles = cpu_.regs.TotalCycles;
    clockCountdown_ = kClockPasses;
    RefreshDebugSwitches();
    return true;
}

void CastleBoard::SingleStep() {
    m_.Run.SingleStep = 1;
    if (!Start()) m_.Run.SingleStep = 0;
}

boards::SliceEnd CastleBoard::RunSlice() {
    RefreshDebugSwitches();
    devicesSettled_ = false;
    // Taken once: the flags stay where they are, only their cells change.
    const boards::RunFlags& running = m_.Running;
    for (;;) {
        if (!running.Running()) {
            StopPass();
            return boards::SliceEnd::Stopped;
        }
        try {
            const PassEnd end = QuietPassesAllowed() ? QuietPasses() : Pass();
            if (end == PassEnd::EventPump) return boards::SliceEnd::EventPump;
            if (end == PassEnd::Stepped) return boards::SliceEnd::Stepped;
        } catch (...) {
            m_.Errors.LogCurrentException("RunCastle1");
            m_.Running.Stop();
            m_.Run.SingleStep = 0;
        }
    }
}

void CastleBoard::StopPass() {
    if (!inLoop_) return;
    inLoop_ = false;
    loop_.FrameCycleCount = 0;
    Castle1LampDispUpdate();
    Castle1DisplayDebug();
    m_.Log.OutMSG(StatusLine(core::LogLevel::Stopped, "m6800 STOPPED"), 0);
}

[[gnu::always_inline]] inline void CastleBoard::CountSecond(int32_t lastCycles) {
    if (loop_.SecondCycleCount >= kCastleCyclesPerSecond) {
        loop_.FramesPerEmuSecond = loop_.FrameCounter;
        loop_.FrameCounter = 0;
        loop_.SecondCycleCount = 0;
    } else {
        loop_.SecondCycleCount += lastCycles;
    }
    if (--clockCountdown_ <= 0) Retune();
}

CastleBoard::PassEnd CastleBoard::Pass() {
    cpu6303::HD6303YRegisters& r = cpu_.regs;
    CountSecond(r.InstrCycles);
    cpu_.ExecuteCastle16303Y();
    if (r.InstrCycles == 0) {
        m_.Log.OutMSG(StatusLine("CORE ERR", "ZERO Cycles detected" + core::DoDecHex16(r.PC)), 1);
    }
    if (m_.Debug.MainDebugState.STrace != 0) [[unlikely]]
        Castle1DoSuperTrace();
    // Nothing a pass does reaches the PIAs or the timer: the map holds no
    // device. Once PIA 1's control-line pass keeps it as it is, the pass, the
    // strobe and the interrupt sources stay as they are for the rest of the
    // slice, and only an offered request (which waits on I) needs the poll.
    if (!devicesSettled_ || eagerPasses_) {
        pia_.UpdateControlLines(1, 1);
        InterruptsCastle1();
        TrackStrobe();
        devicesSettled_ = pia_.PassWouldKeep(1);
        const chips::PIAState& p1 = pia_.PIAs[1];
        requestActive_ = (p1.IRQA != 0 && kIrqAMask[1] == 0) ||
                         (p1.IRQB != 0 && kIrqBMask[1] == 0) || (ptm_.PTMs[0].Status & 0x80) != 0;
    } else if (requestActive_ || irq_.NMIPending) {
        InterruptsCastle1();
    }
    PassEnd end = PassEnd::Continue;
    loop_.FrameCycleCount += r.InstrCycles;
    if (loop_.FrameCycleCount >= m_.Run.CyclesPerFrame) {
        loop_.FrameCycleCount = 0;
        Castle1DisplayDebug();
        Castle1LampDispUpdate();
        end = PassEnd::EventPump;
    }
    if (m_.Run.SingleStep) {
        m_.Running.Stop();
        m_.Run.SingleStep = 0;
        loop_.FrameCycleCount = 0;
        inLoop_ = false;
        Castle1LampDispUpdate();
        Castle1DisplayDebug();
        return PassEnd::Stepped;
    }
    return end;
}

bool CastleBoard::QuietPassesAllowed() const {
    const debugger::DebuggerState& debug = m_.Debug.MainDebugState;
    return devicesSettled_ && !eagerPasses_ && !requestActive_ && irq_.NMIPending == 0 &&
           !accessChecks_ && m_.Run.SingleStep == 0 && debug.STrace == 0 &&
           !debug.AnyInstructionCheck();
}

// Pass's steps in its order, less those the conditions make void: no break
// to test, no trace entry, no device work (settled, nothing offered) and no
// single step. With no watch on, a fetch from the ROM is the ROM's byte.
CastleBoard::PassEnd CastleBoard::QuietPasses() {
    cpu6303::HD6303YRegisters& r = cpu_.regs;
    const boards::RunFlags& running = m_.Running;
    const uint8_t* rom = m_.Memory.ROMSpace.data();
    for (;;) {
        CountSecond(r.InstrCycles);
        const int32_t pc = r.PC;
        cpu_.ExecuteQuiet(pc >= 0x8000 ? rom[pc] : Castle1Read8(pc));
        const int32_t cycles = r.InstrCycles;
        if (cycles == 0) [[unlikely]] {
            m_.Log.OutMSG(StatusLine("CORE ERR", "ZERO Cycles detected" + core::DoDecHex16(r.PC)),
                          1);
        }
        loop_.FrameCycleCount += cycles;
        if (loop_.FrameCycleCount >= m_.Run.CyclesPerFrame) {
            loop_.FrameCycleCount = 0;
            Castle1DisplayDebug();
            Castle1LampDispUpdate();
            return PassEnd::EventPump;
        }
        // A halt (a zero-cycle step, SLP) may have moved the debugger too.
        if (cycles == 0 || !running.Running()) [[unlikely]]
            return PassEnd::Continue;
    }
}

// The speed window runs on the injected clock: every 50 ms the cycles run
// in it, against the 50,000 the board's 1 MHz would run, retune the frame
// length (automatic speed) or set it from the frame rate.
void CastleBoard::Retune() {
    clockCountdown_ = kClockPasses;
    const auto now = s_.Clock.Now();
    if (now - windowStart_ < std::chrono::milliseconds(kCastleSpeedWindowMs)) return;
    windowStart_ = now;
    const float ratio = static_cast<float>(cpu_.regs.TotalCycles - loop_.WindowStartCycles) /
                        kCastleSpeedWindowCycles;
    loop_.ShownSpeed = ratio;
    loop_.WindowStartCycles = cpu_.regs.TotalCycles;
    if (m_.Run.AutoSpeed) {
        m_.Run.CyclesPerFrame = CastleSpeedStep(m_.Run.CyclesPerFrame, ratio);
    } else {
        if (loop_.Castle1FPSDefault == 0) loop_.Castle1FPSDefault = 60;
        m_.Run.CyclesPerFrame =
            boards::FixedFrameLength(kCastleCyclesPerSecond, loop_.Castle1FPSDefault);
    }
}

// The lamp strobe the three CA2 lines select; the strobe just left gains the
// time it was selected.
void CastleBoard::TrackStrobe() {
    machine::LampStrobe& s = m_.Strobe;
    const int32_t previous = s.CurrentStrobe;
    s.CurrentStrobe = pia_.PIAs[3].CA2Out * 4 + pia_.PIAs[2].CA2Out * 2 + pia_.PIAs[1].CA2Out;
    if (s.CurrentStrobe == previous) return;
    s.PreviousStrobe = previous;
    ls138_.SetOutput1(pia_.PIAs[2].CA2Out);
    ls138_.SetOutput2(pia_.PIAs[3].CA2Out);
    const int32_t total = cpu_.regs.TotalCycles;
    const int32_t elapsed = total - s.LastStrobeChange;
    for (int32_t i = 0; i < 8; ++i) {
        int32_t& on = s.StrobeOnTime[static_cast<size_t>(i)];
        if (i == previous) {
            on += elapsed;
            if (on > machine::LampStrobe::kMaxOnTime) on = 0;
            if (on > machine::LampStrobe::kLitOnTime) {
                s.LastLitOnTime = on;
                s.StrobeLit[static_cast<size_t>(i)] = 255;
            } else {
                s.StrobeLit[static_cast<size_t>(i)] = 0;
            }
        } else {
            on = std::max(on - elapsed, 0);
            if (on > machine::LampStrobe::kMaxOnTime) on = 0;
        }
    }
    s.LastStrobeChange = total;
}

// The poll, once a pass. Requests are level-triggered and dropped once
// offered: a source that stays active asks again on the next pass.
void CastleBoard::InterruptsCastle1() {
    const chips::PIAState& p1 = pia_.PIAs[1];
    if (p1.IRQA != 0 && kIrqAMask[1] == 0) {
        m_.Run.IrqSource = 1;
        irq_.IRQPending = 1;
    }
    if (p1.IRQB != 0 && kIrqBMask[1] == 0) {
        m_.Run.IrqSource = 2;
        irq_.IRQPending = 1;
    }
    if (ptm_.PTMs[0].Status & 0x80) {
        m_.Run.IrqSource = 3;
        irq_.IRQPending = 1;
    }
    if (irq_.IRQPending) {
        irq_.IRQInService = 1;
        DoCastle1Interrupts();
        irq_.IRQInService = 0;
        irq_.IRQPending = 0;
    }
    if (irq_.NMIPending) {
        irq_.NMIInService = 1;
        DoCastle1Interrupts();
        irq_.NMIInService = 0;
        irq_.NMIPending = 0;
    }
}

void CastleBoard::DoCastle1Interrupts() {
    if (irq_.NMIInService) DoCastle1NMI();
    if (irq_.IRQInService && cpu_.regs.I == 0) DoCastle1IRQ();
}

void CastleBoard::DoCastle1NMI() {
    if (m_.Debug.HaltOnNMI == 1) m_.Log.OutBoxMSG("NMI Called", 1);
    ++irqEntries_;
    cpu_.EnterInterrupt(cpu6303::Vector::NMI);
}

void CastleBoard::DoCastle1IRQ() {
    if (m_.Debug.HaltOnIRQ == 1) {
        switch (m_.Run.IrqSource) {
            case 1: m_.Log.OutBoxMSG("IRQ Called by PIA IRQA", 1); break;
            case 2: m_.Log.OutBoxMSG("IRQ Called by PIA IRQB", 1); break;
            case 3: m_.Log.OutBoxMSG("IRQ Called by PTM IRQ", 1); break;
            default: break;
        }
    }
    ++irqEntries_;
    cpu_.EnterInterrupt(cpu6303::Vector::IRQ);
}

std::vector<boards::NamedValue> CastleBoard::Registers() const {
    const cpu6303::HD6303YRegisters& r = cpu_.regs;
    return {{"A", r.A},
            {"B", r.B},
            {"X", r.X},
            {"S", r.S},
            {"PC", r.PC},
            {"CC", r.ComposeCC()},
            {"H", r.H},
            {"I", r.I},
            {"N", r.N},
            {"Z", r.Z},
            {"V", r.V},
            {"C", r.C},
            {"TotalCycles", r.TotalCycles},
            {"InstrCycles", r.InstrCycles}};
}

void CastleBoard::ResetCastle1() {
    auto step = [this](auto&& body) {
        try {
            body();
        } catch (...) {
            m_.Errors.LogCurrentException("ResetCastle1");
        }
    };
    step([&] { m_.Running.Stop(); });
    step([&] { cpu6303::InitCastle16303yTables(m_.OpTables, m_.Log); });
    step([&] { debugger::InitDisassemblyTables6303(m_.Debug.Tables); });
    step([&] {
        std::fill_n(m_.Memory.RAMSpace.begin(), 0x800, uint8_t{0});
        cpu_.ResetRegisters();
        m_.Log.OutMSG(StatusLine(core::LogLevel::Initialise, "HD6303Y CPU Reset OK"), 0);
    });
    step([&] { pia_.ResetPIAs(); });
    step([&] { m_.Debug.INITDebug(); });
    // A loop that was running ends at its next slice with its stop pass.
    step([&] {
        irqEntries_ = 0;
        Castle1DisplayDebug();
    });
}

}  // namespace orvex::castle
