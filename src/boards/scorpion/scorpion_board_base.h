#pragma once
// What the Scorpion 2 and Scorpion 1 boards share: the machine records and
// services they work on, the lamp multiplex, the payout and meter outputs,
// the coin input, the loop's counters and speed window, the peripherals
// (lamp integration, meter pulses, the per-frame update) and the ROM loader
// with its descrambling. Each board adds its own processor, memory map,
// interrupts and run loop (scorp2_board.h, scorp1_board.h).
//
//   scorpion_board_base.cpp   construction, ROM loading, speed window, state
//   scorpion_peripherals.cpp  lamps, coins, meters, payouts, frame update

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "boards/board.h"
#include "boards/common/board_records.h"
#include "boards/common/debug6809.h"
#include "boards/common/loop_board.h"
#include "boards/common/rom_files.h"
#include "boards/common/slice_loop.h"
#include "boards/common/switch_columns.h"
#include "boards/scorpion/scorpion_services.h"
#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/dataport/data_port_state.h"
#include "chips/reels/reel_drivers.h"
#include "chips/scorpalpha/scorp_alpha.h"
#include "core/common/memory_images.h"
#include "core/common/state_visit.h"
#include "cpu6809/m6809.h"
#include "cpu6809/registers.h"
#include "cpu6809/watched_opcodes.h"
#include "render/displays/board_views.h"

namespace orvex::scorpion {

inline constexpr int32_t kScorpCyclesPerSecond = 2000000;
// The configuration window's "Coin Delay" box as a fresh window holds it.
inline constexpr int32_t kScorpFreshCoinDelay = 200000;
inline constexpr int32_t kScorpStartCyclesPerFrame = 66700;
inline constexpr size_t kScorpRAMSize = 0x2000;
inline constexpr int32_t kScorpPassTick = 1000;
inline constexpr int32_t kScorpWatchdogReload = 500;
inline constexpr int32_t kScorpTimerPeriod = 2000;

// A Scorpion board's run flags. The processor's run cell beside them is the
// one the saved state carries.
using ScorpRunFlags = boards::RunFlags;

struct ScorpMachine : boards::BoardRecords {
    // The one alphanumeric controller both boards feed.
    chips::ScorpAlphaController& Alpha;
};

struct ScorpServices : boards::BoardServices {
    ScorpSoundChips& Sound;
};

// The machine settings the board code reads, from either board's record.
struct ScorpSettings {
    int32_t& MDM;
    int32_t& UseDisplayPort;
    int32_t& AutoSpeed;
    int32_t& FadeTime;
    int32_t& GlowTime;
    int32_t& FPSDefault;
    int32_t& MinDimLevel;
    int32_t& CoinDelay;

    template <class Config>
    static ScorpSettings Of(Config& c) {
        return {c.MDM,      c.UseDisplayPort, c.AutoSpeed,   c.FadeTime,
                c.GlowTime, c.FPSDefault,     c.MinDimLevel, c.CoinDelay};
    }
};

// The lamp multiplex: the column byte of each strobe for the two banks,
// stepped every StrobePeriod cycles.
struct LampMux {
    int32_t Enable = 0;
    int32_t Strobe = 0;
    std::array<int32_t, 16> ColumnA{};
    std::array<int32_t, 16> ColumnB{};
    int32_t StrobePeriod = 1000;
    int32_t StrobeCycles = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Enable", Enable);
        v(1, "Strobe", Strobe);
        core::VisitEach(v, 2, "ColumnA", ColumnA);
        core::VisitEach(v, 18, "ColumnB", ColumnB);
        v(34, "StrobePeriod", StrobePeriod);
        v(35, "StrobeCycles", StrobeCycles);
    }
};
static_assert(core::CheckedCells<LampMux>() == 36);

// The loop's counters, the output latches and the coin input.
struct ScorpLoopCounters {
    int32_t FrameCycles = 0;
    int32_t InstructionCount = 0;
    int32_t SoundTickCycles = 0;
    int32_t FpsCycles = 0;
    int32_t FrameCount = 0;
    int32_t FramesPerEmuSecond = 0;
    int32_t SpeedWindowStartCycles = 0;
    int32_t SpeedWindowEndCycles = 0;
    float ShownSpeed = 0.0f;
    int32_t Watchdog = 0;
    int32_t TestSwitchTimer = 0;
    int32_t CoinInput = 0;
    int32_t CoinDelay = 0;
    int32_t CoinLockout = 0;
    int32_t CoinBusy = 0;
    int32_t CoinInhibit = 0;
    int32_t PayoutLatch = 0;
    int32_t MeterLatch = 0;
    int32_t SaveStateRequest = 0;
    int32_t GameEndRequest = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "FrameCycles", FrameCycles);
        v(1, "InstructionCount", InstructionCount);
        v(2, "SoundTickCycles", SoundTickCycles);
        v(3, "FpsCycles", FpsCycles);
        v(4, "FrameCount", FrameCount);
        v(5, "FramesPerSecond", FramesPerEmuSecond);
        v(6, "SpeedWindowStartCycles", SpeedWindowStartCycles);
        v(7, "SpeedWindowEndCycles", SpeedWindowEndCycles);
        v(8, "EmulatedSpeedMHz", ShownSpeed);
        v(9, "Watchdog", Watchdog);
        v(10, "TestSwitchTimer", TestSwitchTimer);
        v(11, "CoinInput", CoinInput);
        v(12, "CoinDelay", CoinDelay);
        v(13, "CoinLockout", CoinLockout);
        v(14, "CoinBusy", CoinBusy);
        v(15, "CoinInhibit", CoinInhibit);
        v(16, "PayoutLatch", PayoutLatch);
        v(17, "MeterLatch", MeterLatch);
        v(18, "SaveStateRequest", SaveStateRequest);
        v(19, "GameEndRequest", GameEndRequest);
    }
};
static_assert(core::CheckedCells<ScorpLoopCounters>() == 20);

// What the hardware window, the switch window's LEDs and the debugger's
// trace panes show of a Scorpion board, as its last debug refresh left it.
struct ScorpHardwareView : boards::ProcessorView6809 {
    int32_t ROMPage = 0;
    // Scorpion 1: the two mux latches. Scorpion 2: the lamp strobe, the one
    // multiplex the board keeps.
    int32_t MuXVal = 0;
    int32_t MuxVal2 = 0;
    int32_t Hz50Current = 0;
    std::array<int32_t, 6> ReelData{};
    // Reels 1-4 only; the window's boxes for reels 5 and 6 stay at "0".
    std::array<int32_t, 4> ReelCycles{}, ReelDir{}, ReelSpeed{}, ReelInertia{}, ReelStopped{};
    chips::ScorpAlphaState Alpha;
    // Scorpion 1: the NMI, IRQ and FIRQ rows, each flag, line and previous
    // line.
    std::array<std::array<int32_t, 3>, 3> Interrupts{};
    // The switch window's LED rows, refreshed even while debugging is off.
    int32_t MeterLEDs = 0, TriacLEDs = 0;
};

// The 6809 registers by their debug names.
std::vector<boards::NamedValue> ScorpRegisters(const cpu6809::M6809Registers& r);

// The automatic-speed ladder: the next CyclesPerFrame after a 20 ms window
// in which d cycles ran (40,000 is the boards' 2 MHz). The rules add up.
int32_t ScorpAutoSpeedStep(int32_t cyclesPerFrame, int32_t d);

// The display's 16 positions as text in the order the panel shows them
// (position 15 first unless the layout reverses the display).
std::string ScorpAlphaLine(const chips::ScorpAlphaState& state, bool reversed);

// A Scorpion processor's bus, which the processor holds. RAM and the ROM
// outside the paged window are decided inline while the debugger looks at no
// access; everything else takes the board's out-of-line path. The images and
// the flag are the bus's own, so an inline access reaches them through the
// processor alone. The inline path makes no call of its own (the switch
// columns are read out of line too): a call on any of its branches makes
// every step that reads memory keep its values in registers the call
// preserves, saved and restored on every step.
template <class Board>
struct ScorpBus {
    static constexpr bool kHeldByValue = true;
    Board& board;
    core::MemoryImages& memory;
    // The debugger's watches or traces are on, as the slice's start takes
    // them: every access goes the board's way, which looks at it.
    bool watched = false;

    [[gnu::always_inline]] uint8_t Read8(uint16_t address) noexcept {
        if (!watched) [[likely]] {
            if (address < 0x2000) return memory.RAMSpace[address];
            if (address >= 0x8000 || (address >= 0x4000 && address < 0x6000))
                return memory.ROMSpace[address];
        }
        return board.SlowRead8(address);
    }
    // A word wholly in the fixed ROM is one read of the word view the ROM
    // load built, one wholly in RAM two bytes; any other word is one
    // out-of-line call for both bytes, so that a step holds nothing but the
    // processor across it.
    [[gnu::always_inline]] uint16_t Read16(uint16_t address) noexcept {
        if (!watched) [[likely]] {
            if (address >= 0x8000 && address < 0xFFFF) return memory.ROMSpace16[address];
            if (address < 0x1FFF) {
                const uint8_t* ram = memory.RAMSpace.data() + address;
                return static_cast<uint16_t>((ram[0] << 8) | ram[1]);
            }
        }
        return board.SlowRead16(address);
    }
    [[gnu::always_inline]] void Write8(uint16_t address, uint8_t value) noexcept {
        if (address < 0x2000 && !watched) {
            memory.RAMSpace[address] = value;
            return;
        }
        board.SlowWrite8(address, value);
    }
    // A word wholly in RAM is two stores; any other is one out-of-line call.
    [[gnu::always_inline]] void Write16(uint16_t address, uint16_t value) noexcept {
        if (address < 0x1FFF && !watched) [[likely]] {
            uint8_t* ram = memory.RAMSpace.data() + address;
            ram[0] = static_cast<uint8_t>(value >> 8);
            ram[1] = static_cast<uint8_t>(value);
            return;
        }
        board.SlowWrite16(address, value);
    }
};

class ScorpBoardBase : public boards::LoopBoard<ScorpBoardBase> {
  public:
    ScorpBoardBase(const ScorpBoardBase&) = delete;
    ScorpBoardBase& operator=(const ScorpBoardBase&) = delete;

    void HoldTestSwitch(int32_t, int32_t ticks) override { loop_.TestSwitchTimer = ticks; }
    std::vector<boards::NamedValue> Counters() const override {
        return {{"irq_entries", irqEntries_},
                {"firq_entries", firqEntries_},
                {"watchdog_resets", watchdogResets_}};
    }
    std::span<const uint8_t> WorkRAM() const override {
        return {m_.Memory.RAMSpace.data(), kScorpRAMSize};
    }
    std::string DisplayText() const override { return AlphaText(); }
    bool CoinBusy() const override { return loop_.CoinBusy != 0; }
    bool CoinRejected() const override { return loop_.CoinInhibit != 0; }
    std::vector<boards::NamedValue> Registers() const override { return ScorpRegisters(Regs()); }
    boards::CycleCount Cycles() const override {
        return {Regs().TotalCycles, cpu6809::kTotalCyclesWrap};
    }

    // Serves the end of an online game at the next frame boundary.
    void RequestGameEnd() { loop_.GameEndRequest = 1; }

    // Every part clocked every pass, no quiet runs: the reference the
    // planned board is held to.
    void SetEager(bool eager) { eager_ = eager; }

    // A coin from the panel: its bit in the coin input for `delay` cycles.
    // Refused while a coin is being inserted.
    bool InsertCoin(int32_t bit, int32_t delay);
    // The pulse is the signal's when it brings one (the configuration
    // window's "Coin Delay"), else what that box holds in a fresh window.
    // The layout's stored coin delay never times a coin.
    void DropCoin(const input::CoinSignal& signal) override {
        if (signal.Kind != input::CoinSignalKind::CoinLine) return;
        InsertCoin(signal.Value, signal.Delay > 0 ? signal.Delay : kScorpFreshCoinDelay);
    }
    bool CoinInProgress() const { return loop_.CoinBusy != 0; }

    bool ProgramLoaded() const { return programLoaded_; }
    // The display as the panel shows it.
    std::string AlphaText() const;
    // The renderer's view of the alphanumeric controller, refreshed every
    // frame.
    const render::ScorpDisplayView& DisplayView() const { return view_; }

    LampMux& Mux() { return mux_; }
    ScorpLoopCounters& Loop() { return loop_; }
    const ScorpLoopCounters& Loop() const { return loop_; }
    std::array<chips::ReelDriveState, 6>& ReelStates() { return reelStates_; }
    const ScorpMachine& Machine() const { return m_; }
    chips::DataPortState& DataPort() { return dataPort_; }
    chips::DataCaptureModel& DataCapture() { return capture_; }
    // Interrupt entries and watchdog resets since the board was made, for
    // tests and tools.
    int64_t IrqEntries() const { return irqEntries_; }
    int64_t FirqEntries() const { return firqEntries_; }
    int64_t WatchdogResets() const { return watchdogResets_; }

    // The debug refresh: the switch window's LEDs always, and unless
    // debugging is disabled the trace texts, the registers and the board's
    // values. Runs every frame, after a step, when the loop ends and after
    // a reset; the debugger's "Update Debug" runs it too.
    void DisplayDebug();
    const ScorpHardwareView& HardwareView() const { return debugView_; }

  protected:
    friend class boards::LoopBoard<ScorpBoardBase>;

    ScorpBoardBase(ScorpMachine machine, ScorpServices services, ScorpSettings settings,
                   std::string_view boardName);

    // The board's processor registers.
    virtual const cpu6809::M6809Registers& Regs() const = 0;
    // The board's share of the refresh: the processor's fields through the
    // shared 6809 refresh, then its own values. False while debugging is
    // disabled.
    virtual bool RefreshBoardDebug(ScorpHardwareView& view) = 0;
    // After each instruction while the instruction trace is on.
    [[gnu::cold, gnu::noinline]] void InstructionDebug(const cpu6809::M6809Registers& r);
    [[gnu::cold, gnu::noinline]] void CheckRegisters(const cpu6809::M6809Registers& r);
    // The debugger's watches and traces on an access, and the register
    // check's warning of a write to ROM.
    [[gnu::cold, gnu::noinline]] void ReadHooks(int32_t address, int32_t value);
    [[gnu::cold, gnu::noinline]] void WriteHooks(int32_t address, int32_t value);
    [[gnu::cold, gnu::noinline]] void WriteToROM(int32_t address);

    // scorpion_board_base.cpp
    // The program image from the profile's ROM files, descrambled unless
    // the MDM setting says otherwise. Sizes are checked before anything is
    // copied; a missing or unreadable file fails the load.
    bool LoadScorpROM();
    void StartLoop(int32_t totalCycles);
    // Both boards' start, stop, slice loop, interrupt entry and state, over
    // the board's own processor, pass, reset and records (`Self` is the
    // board, which befriends this class). A watchdog reset is served between
    // slices: the board is reset and started afresh, so restarts never nest.
    template <class Self>
    bool StartBoard(Self& self) {
        self.cpu_.regs.Running = 1;
        StartLoop(self.cpu_.regs.TotalCycles);
        return true;
    }
    template <class Self>
    void StepBoard(Self& self) {
        m_.Run.SingleStep = 1;
        if (!self.Start()) m_.Run.SingleStep = 0;
    }
    template <class Self>
    void StopBoard(Self& self) {
        self.cpu_.regs.Running = 0;
        m_.Running.Stop();
        // A halt from inside an instruction ends a quiet run there.
        LookAgainInRun();
    }
    template <class Self>
    boards::SliceEnd RunBoardSlice(Self& self) {
        quietCycles_ = 0;
        self.cpu_.HeldBus().watched =
            m_.Debug.DebugDisabled[0] == 0 && m_.Debug.MainDebugState.AnyAccessCheck();
        decoderChecks_ = self.cpu_.DecoderChecksWanted();
        soundType_ = s_.Sound.SoundSystemType();
        LoadLampTimes();
        const boards::SwitchColumns::Slice taken(columns_);
        // Taken once: the flags stay where they are, only their cells change.
        const boards::RunFlags& running = m_.Running;
        return boards::RunPasses([&] { return self.cpu_.regs.Running != 0 && running.Running(); },
                                 [&] { return self.Pass(); },
                                 // The loop's own stop clears the machine's flags alone: a halt
                                 // leaves a fitted dot-matrix board's run flags for Go.
                                 [&] {
                                     StopBoard(self);
                                     StopPass();
                                 },
                                 [&] {
                                     s_.Boxes.Show("An Fatal Error Occurred in the main loop",
                                                   platform::MsgBoxButtons::OK, "");
                                     self.Stop();
                                     m_.Run.SingleStep = 0;
                                     m_.Errors.LogCurrentException(boardName_ + "MainLoop");
                                 },
                                 [&] { self.AfterPass(); },
                                 [&] {
                                     ++watchdogResets_;
                                     self.Reset();
                                     self.Start();
                                 });
    }
    // The head of a pass: the owed passes of a planned quiet run and the
    // instruction that ends it, or else the speed second, the clock window
    // and one instruction.
    template <class Self>
    void StepProcessor(Self& self) {
        cpu6809::M6809Registers& r = self.cpu_.regs;
        if (quietCycles_ > 0) {
            if (decoderChecks_)
                QuietRun<true>(self);
            else
                QuietRun<false>(self);
            self.AfterStep(r);
            return;
        }
        boards::CountSecond(loop_.FpsCycles, loop_.FrameCount, loop_.FramesPerEmuSecond,
                            kScorpCyclesPerSecond, r.InstrCycles);
        Pacing(r.TotalCycles, false);
        if (self.cpu_.IsWaiting()) return;
        if (decoderChecks_)
            self.cpu_.template Execute6809<true>();
        else
            self.cpu_.template Execute6809<false>();
        self.AfterStep(r);
        if (m_.Debug.MainDebugState.STrace != 0) [[unlikely]]
            InstructionDebug(r);
    }
    // The register check, late in every pass, waiting or not, and so after
    // any interrupt the pass entered.
    void CheckRegistersInPass(const cpu6809::M6809Registers& r) {
        if (m_.Debug.MainDebugState.CoreErrors != 0) [[unlikely]]
            CheckRegisters(r);
    }

    // Quiet runs: while no part of the board can reach a deadline, an
    // instruction that leaves no interrupt to take and reaches no device
    // whose state the passes clock only counts its pass; the first one that
    // does not is the pass's own. What the owed passes would have done is
    // handed over in one go (FlushQuietRun) before its pass goes on, and
    // before an access to such a device (TouchDevice). The eager pass stays
    // the reference. The board gives what differs: whether an instruction's
    // cycles fit a quiet pass (QuietStepFits), a request the next pass
    // would serve (InterruptDue) and whether one may come due inside the
    // run (InterruptMayComeDue), its own parts' deadlines (PlanOwnParts,
    // false when no run may start) and their share of the flush
    // (FlushOwnParts), and its sound tick's period (kSoundTick).
    // Each owed pass's head reads the clock when the full pass would; a
    // window that closes may change the frame's length, so its pass is the
    // run's last.
    //
    // The loop reads an opcode in the fixed ROM itself, as the bus would
    // read it while no access is watched (no run is planned otherwise). An
    // opcode outside the watch table (cpu6809/watched_opcodes.h) counts a
    // few cycles and at least one, leaves the processor running unless a
    // halt stops the board, and neither waits nor clears a mask: it is owed
    // with two tests, one of the processor's total against where the run
    // looks again (runLookAt_) and one of its passes. What may change the
    // answer from inside an instruction (a flush, a halt, the timer's enable
    // while its request stands masked) drops that limit to 0, so that the
    // test sees it too. Any other instruction is asked everything after its
    // step. The owed cycles are the total's since the run began; the owed
    // passes' count stays in the loop, which adds it when the run ends.
    template <bool kDecoderChecks, class Self>
    void QuietRun(Self& self) {
        // Asked once: a request that stands neither now nor after a device
        // access (which ends the run) cannot come due inside it.
        if (self.InterruptMayComeDue())
            QuietLoop<kDecoderChecks, true>(self);
        else
            QuietLoop<kDecoderChecks, false>(self);
    }
    // What the run's look reads and keeps, out of the loop's registers.
    struct QuietLook {
        int32_t cycleRoom;  // the owed cycles' room
        int32_t passRoom;   // the owed passes' room
        int32_t clockAt;    // the pass whose head reads the clock next
        int32_t passes;     // the owed passes
        int32_t passAt;     // the passes owed without a look
    };
    template <bool kDecoderChecks, bool kWatchInterrupts, class Self>
    static void QuietLoop(Self& self) {
        cpu6809::M6809Registers& r = self.cpu_.regs;
        // The first halves' owed cycles (the second and the speed window)
        // include the previous instruction's; the second halves' do not.
        // Both stay under the plan.
        self.runFirstCycles_ = r.InstrCycles;
        self.runStartCycles_ = r.TotalCycles;
        self.inQuietRun_ = true;
        if constexpr (kTurns<Self>) self.runTurnAt_ = self.FirstTurnInRun();
        // The countdown is put back when the run ends. A window that closes
        // makes its pass the run's last, the end every other test would
        // only come to.
        QuietLook look{self.quietCycles_ - r.InstrCycles, self.quietPasses_ - 2,
                       self.window_.countdown - 1, 0, 0};
        const uint8_t* const rom = self.m_.Memory.ROMSpace.data();
        if (look.clockAt <= 0 && self.ReadClockInRun(look)) {
            ExecuteFromFixedROM<kDecoderChecks>(self.cpu_, rom);
        } else {
            LookAgain(self, look, 0);
            using CPU = std::remove_reference_t<decltype(self.cpu_)>;
            constexpr const std::array<bool, 256>& kWatched =
                kWatchInterrupts ? cpu6809::kWaitOrUnmaskOpcodes : cpu6809::kWaitOpcodes;
            const auto& steps = CPU::template kFetchedSteps<kDecoderChecks, kWatched>;
            // The passes owed without a look, and those of them still to
            // come: the owed passes are passAt - left.
            int32_t passAt = look.passAt;
            int32_t left = passAt;
            // The processor's pc, as the last step returned it.
            uint32_t pc = static_cast<uint32_t>(r.pc);
            // The table's steps leave the total unwrapped: the first step
            // after a look takes them only short of the wrap's margin, and
            // the others only short of runLookAt_, which LookAgain keeps
            // within it.
            constexpr int32_t kLast = cpu6809::kTotalCyclesWrap - cpu6809::kMostUnwatchedCycles;
            bool closed = false;  // a head's clock reading closed the window
            for (;;) {
                if (r.TotalCycles <= kLast) [[likely]] {
                    for (;;) {
                        // The address after the opcode, which at 8000-FFFE
                        // needs no wrap.
                        const uint32_t next = pc + 1;
                        if (next - 0x8001 >= 0x7FFF) [[unlikely]] {
                            self.cpu_.template Execute6809<kDecoderChecks>();
                            break;
                        }
                        const uint8_t opcode = rom[pc];
                        const auto step = steps[opcode];
                        if (step == nullptr) [[unlikely]] {
                            self.cpu_.template ExecuteFetched<kDecoderChecks>(opcode);
                            break;
                        }
                        pc = static_cast<uint32_t>(step(self.cpu_, static_cast<int32_t>(next)));
                        if (r.TotalCycles >= self.runLookAt_) [[unlikely]]
                            break;
                        if (--left >= 0) [[likely]]
                            continue;
                        left = 0;
                        // Short of the pass room only the clock's reading at
                        // the next head is due: the look would find nothing
                        // else.
                        if (passAt >= look.passRoom) break;
                        look.passes = passAt + 1;
                        if (self.ReadClockInRun(look)) {
                            ExecuteFromFixedROM<kDecoderChecks>(self.cpu_, rom);
                            closed = true;
                            break;
                        }
                        passAt = look.passAt = std::min(look.passRoom, look.clockAt - 1);
                        left = passAt - look.passes;
                    }
                    if (closed) break;
                } else {
                    ExecuteFromFixedROM<kDecoderChecks>(self.cpu_, rom);
                }
                look.passes = passAt - left;
                if (!LookInRun<kDecoderChecks, kWatchInterrupts>(self, look)) break;
                pc = static_cast<uint32_t>(r.pc);
                passAt = look.passAt;
                left = passAt - look.passes;
            }
        }
        // The heads of the owed passes and of the pass's own.
        self.window_.countdown = look.clockAt - look.passes;
        self.quietCycles_ = 0;
        if (self.inQuietRun_) self.FlushQuietRun(self, self.QuietRunOwed(self) - r.InstrCycles);
        // Nothing a flush inside an instruction reaches reads the count.
        self.loop_.InstructionCount += look.passes;
    }
    template <class Self>
    static constexpr bool kTurns = requires(Self& self) {
        self.RunTurnInRun(0);
    };
    // After an instruction the loop did not owe at once: whether it is
    // owed, and where the loop looks again. A pass whose head closes the
    // clock window runs its instruction here and ends the run.
    template <bool kDecoderChecks, bool kWatchInterrupts, class Self>
    [[gnu::noinline]] static bool LookInRun(Self& self, QuietLook& look) {
        const cpu6809::M6809Registers& r = self.cpu_.regs;
        // A flush inside the step (a device reached) ended the run.
        const int32_t ic = r.InstrCycles;
        if (ic <= 0 || !self.QuietStepFits(ic) || look.passes >= look.passRoom ||
            !self.inQuietRun_ || self.cpu_.IsWaiting() || r.Running == 0 ||
            (kWatchInterrupts && self.InterruptDue()))
            return false;
        const int32_t owed = self.QuietRunOwed(self);
        if (owed >= look.cycleRoom) return false;
        if constexpr (kTurns<Self>) {
            // A turn that stopped the machine makes its instruction the
            // pass's own: the eager loop ends after that pass.
            if (owed >= self.runTurnAt_ && !self.RunTurnInRun(owed)) return false;
        }
        ++look.passes;
        if (look.passes >= look.clockAt && self.ReadClockInRun(look)) {
            ExecuteFromFixedROM<kDecoderChecks>(self.cpu_, self.m_.Memory.ROMSpace.data());
            return false;
        }
        LookAgain(self, look, owed);
        return true;
    }
    // Reads the clock at the head of the pass after the owed ones: true
    // when the window closed.
    bool ReadClockInRun(QuietLook& look) {
        const bool closed = CloseSpeedWindow(Regs().TotalCycles, false);
        look.clockAt = look.passes + window_.countdown;
        return closed;
    }
    // Where to look again with `owed` cycles owed: short of the pass room
    // and the next head's clock reading, and at the cycle room's end or a
    // turn, in the processor's total. No step without a look crosses the
    // total's wrap: the loop looks at every step near it, and takes it the
    // way that wraps.
    template <class Self>
    static void LookAgain(Self& self, QuietLook& look, int32_t owed) {
        look.passAt = std::min(look.passRoom, look.clockAt - 1);
        int32_t at = look.cycleRoom;
        if constexpr (kTurns<Self>) at = std::min(at, self.runTurnAt_);
        constexpr int32_t kLast = cpu6809::kTotalCyclesWrap - cpu6809::kMostUnwatchedCycles;
        const int32_t total = self.cpu_.regs.TotalCycles;
        self.runLookAt_ = total < kLast ? std::min(kLast - total, at - owed) + total : 0;
    }
    // A quiet run's step through the bus, or from the fixed ROM as the bus
    // would read it.
    template <bool kDecoderChecks, class CPU>
    static void ExecuteFromFixedROM(CPU& cpu, const uint8_t* rom) {
        if (const int32_t pc = cpu.regs.pc; pc >= 0x8000)
            cpu.template ExecuteFetched<kDecoderChecks>(rom[pc]);
        else
            cpu.template Execute6809<kDecoderChecks>();
    }
    // From inside an instruction: the quiet run's loop asks everything
    // after it.
    void LookAgainInRun() { runLookAt_ = 0; }
    // Before an access whose device the quiet run's owed cycles reach: the
    // run so far, and the run ends after this instruction.
    template <class Self>
    void TouchDevice(Self& self) {
        if (inQuietRun_) FlushQuietRun(self, QuietRunOwed(self));
    }
    // The cycles of the owed instructions while one more is under way (and
    // theirs and its own after it); -1 outside a quiet run.
    template <class Self>
    int32_t QuietRunOwed(const Self& self) const {
        if (!inQuietRun_) return -1;
        int32_t owed = self.cpu_.regs.TotalCycles - runStartCycles_;
        if (owed < 0) owed += cpu6809::kTotalCyclesWrap;
        return owed;
    }
    // What every owed pass would have done, done once for their total: no
    // deadline fell inside them and no interrupt was taken. Their count the
    // run's loop adds.
    template <class Self>
    void FlushQuietRun(Self& self, int32_t cycles) {
        inQuietRun_ = false;
        LookAgainInRun();
        loop_.FpsCycles += runFirstCycles_ + cycles;
        // Every owed pass counts a cycle at least.
        if (cycles == 0) return;
        self.FlushOwnParts(cycles);
        StepLampStrobe(cycles);
        m_.Alpha.RunAlphaFlash(cycles);
        RunCoinMechs(cycles);
        loop_.SoundTickCycles += cycles;
        loop_.FrameCycles += cycles;
    }
    // Every part asked how far it can go before something happens: the
    // speed second, the board's own parts, a lamp strobe, the sound tick,
    // the display's flash, the coin, the slow tick, the frame and the clock
    // window. Nothing is planned while a request is to be served, a reel
    // moves, the NEC chip is clocked, the processor waits, or the board is
    // single-stepped, watched, traced or eager.
    template <class Self>
    void PlanQuietRun(Self& self) {
        quietCycles_ = 0;
        const cpu6809::M6809Registers& r = self.cpu_.regs;
        const debugger::DebuggerState& debug = m_.Debug.MainDebugState;
        if (eager_ || self.cpu_.HeldBus().watched || m_.Run.SingleStep || self.cpu_.IsWaiting() ||
            !reelsSettled_ || soundType_ == 2 || (debug.STrace | debug.CoreErrors) != 0 ||
            self.InterruptDue())
            return;
        // The speed second is counted at a pass's head, with the previous
        // instruction's cycles, the other parts after its instruction: the
        // run's room is the second's less those cycles, or the others'.
        int64_t quiet = int64_t{1} << 30;
        const auto until = [&quiet](int64_t due) { quiet = std::min(quiet, due); };
        if (!self.PlanOwnParts(until)) return;
        until(int64_t{mux_.StrobePeriod} - mux_.StrobeCycles);
        until(int64_t{Self::kSoundTick} - loop_.SoundTickCycles);
        if (m_.Alpha.State.FlashRate != 0) until(m_.Alpha.State.FlashTimer);
        if (loop_.CoinDelay > 0) {
            until(loop_.CoinDelay);
        } else if (loop_.CoinLockout > 0) {
            until(loop_.CoinLockout);
        }
        until(int64_t{m_.Run.CyclesPerFrame} - loop_.FrameCycles);
        quiet = std::min(quiet + r.InstrCycles, int64_t{kScorpCyclesPerSecond} - loop_.FpsCycles);
        const int32_t passes = kScorpPassTick - loop_.InstructionCount;
        if (quiet <= r.InstrCycles || passes <= 1) return;
        quietCycles_ = static_cast<int32_t>(std::min<int64_t>(quiet, 1 << 30));
        quietPasses_ = passes;
    }

    // An interrupt entered, counted, and shown in a box first when the
    // debugger halts on its kind (unless the processor waits in CWAI).
    template <class CPU>
    void TakeInterrupt(CPU& cpu, cpu6809::Interrupt kind) {
        int32_t halt = m_.Debug.HaltOnNMI;
        const char* box = "NMI Called";
        if (kind == cpu6809::Interrupt::IRQ) {
            ++irqEntries_;
            halt = m_.Debug.HaltOnIRQ;
            box = "IRQ Called";
        } else if (kind == cpu6809::Interrupt::FIRQ) {
            ++firqEntries_;
            halt = m_.Debug.HaltOnFIRQ;
            box = "FIRQ Called";
        }
        if (!cpu.regs.CwaiWait && halt == 1) m_.Log.OutBoxMSG(box, 1);
        cpu.EnterInterrupt(kind);
    }
    // After the saved-state stream restored the board: the speed window
    // starts afresh, the restored reels are clocked again until they have
    // settled, and they show their restored positions.
    void PostLoad() override;
    // The 20 ms window; the wall clock is read every few passes.
    void Pacing(int32_t totalCycles, bool fixedShownSpeed) {
        if (window_.Due()) CloseSpeedWindow(totalCycles, fixedShownSpeed);
    }
    // True when the window closed, which may have changed the frame's length.
    bool CloseSpeedWindow(int32_t totalCycles, bool fixedShownSpeed);
    void StopPass();
    // One frame's work; false when a game-end request stopped the board.
    void FrameWork();

    // scorpion_peripherals.cpp
    void InitPeripherals();
    void StepLampStrobe(int32_t cycles) {
        mux_.StrobeCycles += cycles;
        if (mux_.StrobeCycles >= mux_.StrobePeriod) NextStrobe();
    }
    void NextStrobe();
    // The reels' clock. Reels that have settled (stopped, not bouncing,
    // nothing pending) are left unticked until the program drives one
    // again, since a tick would change nothing of theirs.
    void RunReels(int32_t cycles) {
        if (!reelsSettled_) reels_.RunStarpointReel(cycles);
    }
    void WriteReel(int32_t pattern, int32_t reel) {
        reels_.WriteStarpointReel(pattern, reel);
        reelsSettled_ = false;
    }
    // Every slow tick: whether every reel has settled.
    void CheckReelsSettled();
    void Lamping(int32_t bank, int32_t strobe, int32_t column);
    void RunCoinMechs(int32_t cycles) {
        if (loop_.CoinDelay > 0) {
            loop_.CoinDelay -= cycles;
            loop_.CoinLockout = 500000;
            if (loop_.CoinDelay <= 0) loop_.CoinInput = 0;
            return;
        }
        if (loop_.CoinLockout > 0) {
            loop_.CoinLockout -= cycles;
            if (loop_.CoinLockout > 0) return;
        }
        loop_.CoinBusy = 0;
    }
    void RunMeters();
    void UpdatePeripherals();
    void PayoutPass();
    void MeterPass();
    void ResetLampCells();
    // The multiplexed lamps' times, kept packed while a slice runs (every
    // strobe step integrates a whole bank) and put back into the lamp
    // records before anything outside the slice reads them.
    void LoadLampTimes();
    void StoreLampTimes();
    void SyncReelsToLayout();
    void SetAlphaBrightness();
    void ReceiveDataPortByte(int32_t value) { decoder_.ReceiveByte(value); }

    ScorpMachine m_;
    ScorpServices s_;
    ScorpSettings settings_;
    std::string boardName_;  // "Scorp2" or "Scorp1"
    // The files of the last load, joined; kept so that the next load reads
    // into pages it already has.
    boards::ProgramImage romImage_;
    // The switch columns as the program reads them (bit n of column c is
    // switch 8c + n of the current profile).
    boards::SwitchColumns columns_;
    std::array<chips::ReelDriveState, 6> reelStates_{};
    chips::ReelDrivers<chips::ReelDriveState> reels_;
    chips::DataPortState dataPort_;
    chips::DataCaptureModel capture_;
    chips::DataPortDecoder decoder_;
    LampMux mux_;
    // A strobe darkens every lamp of its bank but its own group's. The
    // darkening is summed per bank (Dark) and a lamp's On and Off take their
    // share only when it is driven or the times are stored (CatchUpLamp):
    // both saturate, so one step of the sum is the steps one by one.
    struct LampTimes {
        std::array<int32_t, 256> On{};
        std::array<int32_t, 256> Off{};
        std::array<int32_t, 256> Held{};
        std::array<int32_t, 256> Last{};
        std::array<int64_t, 2> Dark{};     // each bank's darkening so far
        std::array<int64_t, 256> Since{};  // the bank's Dark the lamp has taken
    };
    void CatchUpLamp(size_t n);
    LampTimes lampTimes_;
    ScorpLoopCounters loop_;
    render::ScorpDisplayView view_;
    ScorpHardwareView debugView_;
    bool inLoop_ = false;
    bool reelsSettled_ = false;
    // The debugger wants some of the decoder's checks (opcode, PC or cycle
    // breaks, first-use lines). Its settings are read once a slice, as the
    // access watches are, and while it wants none the processor steps without
    // them.
    bool decoderChecks_ = true;
    // The quiet run's plan and what it owes (see QuietRun).
    int32_t quietCycles_ = 0;  // 0: no run planned
    int32_t quietPasses_ = 0;
    int32_t runFirstCycles_ = 0;  // the instruction before the run's
    int32_t runStartCycles_ = 0;  // the total when the run began
    int32_t runLookAt_ = 0;       // the total at which the loop looks again
    bool inQuietRun_ = false;     // a run owes passes; a device access ends it
    // A board whose second processor takes turns inside a quiet run (the
    // Scorpion 2's dot-matrix board) gives the owed cycles at which its next
    // turn falls (FirstTurnInRun) and runs it after the owed instruction
    // that reaches them (RunTurnInRun), as the pass's turn would.
    int32_t runTurnAt_ = 0;
    bool eager_ = false;
    int32_t soundType_ = 0;  // the sound ROMs' system, fixed while a slice runs
    int64_t irqEntries_ = 0;
    int64_t firqEntries_ = 0;
    int64_t watchdogResets_ = 0;
    boards::SpeedWindow window_;
};

}  // namespace orvex::scorpion
