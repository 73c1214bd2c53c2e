#pragma once
// What the M1 and System 85 boards share: the machine records and services
// they work on, the AY-3-8912, the hopper, the Starpoint reels, the data
// port, the lamp multiplex, the loop's counters and speed window, the
// interrupt entries, the peripherals' set-up and frame refresh, the coin
// timing and the Board calls both answer alike. Each board adds its own
// processor, memory map, interrupts and run loop (m1_board.h,
// sys85_board.h) and names itself through a few constants:
//
//   kBoardName     "M1", "System 85": the start refusal
//   kLogName       "M1", "SYS85": the status log and the error log
//   kDefaultFPS    the frame rate a layout giving none runs at
//   kCyclesPerSecond, kRAMSize
//   AutoSpeedStep  the board's automatic-speed ladder
//
// A board derives from M1SYS85Board<itself, ...> and befriends it; the base
// reaches the board's processor (cpu_) directly, so nothing is forwarded at
// run time.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "boards/board.h"
#include "boards/common/loop_board.h"
#include "boards/common/slice_loop.h"
#include "boards/m1sys85/frame_update.h"
#include "boards/m1sys85/lamp_mux.h"
#include "boards/m1sys85/m1sys85_debug.h"
#include "boards/m1sys85/outputs.h"
#include "boards/reel_layout_sync.h"
#include "chips/ay8910/ay_8910.h"
#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/dataport/data_port_state.h"
#include "chips/hoppers/hoppers.h"
#include "chips/reels/reel_drivers.h"
#include "chips/reels/starpoint_reel_clock.h"
#include "core/common/status_log.h"
#include "cpu6809/m6809.h"
#include "platform/message_box.h"

namespace orvex::m1sys85 {

inline constexpr int32_t kCoinLockout = 500000;
// The "Coin Delay" box's own text: the pulse of a coin with no window to
// read. The layout's stored delay is only kept, and never times a coin.
inline constexpr int32_t kDefaultCoinDelay = 200000;

// The cycles from `from` to `to` on the processor's wrapping total.
inline constexpr int32_t CyclesBetween(int32_t from, int32_t to) {
    const int32_t d = to - from;
    return d < 0 ? d + cpu6809::kTotalCyclesWrap : d;
}

template <class Derived, class Machine, class Services, class LoopCounters>
class M1SYS85Board : public boards::ProgramBoard {
  public:
    M1SYS85Board(Machine machine, Services services)
        : m_(machine),
          s_(services),
          hoppers_(s_.Online, s_.Samples, s_.Random),
          reels_(std::span<chips::ReelDriveState, 6>(reelStates_), s_.Random, s_.Boxes),
          decoder_(dataPort_, capture_, s_.Online, m_.Errors) {
        reels_.SetStopMachine([this] { Stop(); });
    }
    M1SYS85Board(const M1SYS85Board&) = delete;
    M1SYS85Board& operator=(const M1SYS85Board&) = delete;

    // Board
    bool Start() override {
        // A layout that gives 0 is run at the loop's own default rather than
        // divided by.
        if (m_.Config.FPSDefault == 0) m_.Config.FPSDefault = Derived::kDefaultFPS;
        m_.Run.CyclesPerFrame =
            boards::FixedFrameLength(Derived::kCyclesPerSecond, m_.Config.FPSDefault);
        m_.Running.Start();
        inLoop_ = true;
        boards::ReportStart(m_.Log, m_.Run, "m6809", Derived::kLogName);
        window_.Restart(s_.Clock);
        lampTimes_.LoadFrom(m_.Layout.Lamps);
        return true;
    }
    void SingleStep() override {
        m_.Run.SingleStep = 1;
        if (!Start()) m_.Run.SingleStep = 0;
    }
    void Stop() override { m_.Running.Stop(); }
    bool Running() const override { return m_.Running.Running(); }
    boards::SpeedReading Speed() const override {
        return {loop_.SpeedMeterMHz, loop_.SpeedMeterFPS};
    }
    std::vector<boards::NamedValue> Registers() const override {
        const cpu6809::M6809Registers& r = Self().cpu_.regs;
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
    std::vector<boards::NamedValue> Counters() const override {
        return {{"nmi_entries", nmiEntries_},
                {"irq_entries", irqEntries_},
                {"firq_entries", firqEntries_}};
    }
    boards::CycleCount Cycles() const override {
        return {Self().cpu_.regs.TotalCycles, cpu6809::kTotalCyclesWrap};
    }
    std::span<const uint8_t> WorkRAM() const override {
        return {m_.Memory.RAMSpace.data(), Derived::kRAMSize};
    }
    std::string DisplayText() const override { return AlphaText(); }
    bool CoinBusy() const override { return loop_.CoinBusy != 0; }
    // Before the saved-state stream reads the board's records, and after it
    // has written them.
    void PreSave() override {
        lampTimes_.StoreTo(m_.Layout.Lamps);
        SettleReels();
    }
    // The speed window is wall time, which means nothing to another run: a
    // loaded state's window starts at the load.
    void PostLoad() override {
        lampTimes_.LoadFrom(m_.Layout.Lamps);
        reelsClock_.Clear();
        window_.Restart(s_.Clock);
        SyncReelsToLayout();
    }
    void RequestSaveState() override { loop_.SaveStateRequest = 1; }
    // The pulse is the signal's when it brings one (the configuration
    // window's "Coin Delay"), else the board's own.
    void DropCoin(const input::CoinSignal& signal) override {
        if (signal.Kind != input::CoinSignalKind::CoinLine) return;
        if (InsertCoin(signal.Value) && signal.Delay > 0) loop_.CoinDelay = signal.Delay;
    }

    // A coin from the panel: its input bit in the coin row of the switch
    // scan for the coin delay. Refused while a coin is being taken.
    bool InsertCoin(int32_t bit) {
        if (loop_.CoinBusy) return false;
        loop_.CoinBusy = 1;
        loop_.CoinInputs = bit & 0xFF;
        loop_.CoinDelay = kDefaultCoinDelay;
        return true;
    }
    // The coin bits stay up for the coin delay; the next coin is taken a
    // quarter of an emulated second after they drop.
    void RunCoinTimer(int32_t cycles) {
        if (loop_.CoinDelay > 0) {
            loop_.CoinDelay -= cycles;
            loop_.CoinLockout = kCoinLockout;
            if (loop_.CoinDelay <= 0) loop_.CoinInputs = 0;
            return;
        }
        if (loop_.CoinLockout > 0) {
            loop_.CoinLockout -= cycles;
            if (loop_.CoinLockout > 0) return;
        }
        loop_.CoinBusy = 0;
    }
    // The display's 16 characters as plain text, in reading order.
    std::string AlphaText() const { return m1sys85::AlphaText(m_.Layout.Alphas[0]); }

    void InitPeripherals() {
        using core::StatusLine;
        using core::LogLevel::Initialise;
        hoppers_.ResetHoppers();
        hoppers_.InitHopper(0);
        m_.MeterPulses = machine::MeterPulseTimers{};
        for (render::LampRecord& lamp : m_.Layout.Lamps) {
            lamp.LampGlowTime = m_.Config.GlowTime;
            lamp.LampFadeTime = m_.Config.FadeTime;
        }
        m_.Log.OutMSG(StatusLine(Initialise, "Glow/Fade Time Values Loaded"), 0);
        render::ResetAlphaDisplay(m_.Layout.Alphas[0]);
        reelsClock_.Clear();
        for (chips::ReelDriveState& r : reelStates_) {
            r.ReelCoilPattern = r.ReelPrevCoilPattern = r.ReelPhase = r.ReelPrevPhase = 0;
            r.ReelPosition = r.ReelPositionWrapped = r.ReelOpto = 0;
            r.ReelCoilHistory.fill(0);
        }
        SyncReelsToLayout();
        m_.Log.OutMSG(StatusLine(Initialise, "Table Alpha CHR Tables Loaded"), 0);
        m_.Switches.SetStrobesAndBits(m_.CurrentProfile);
        m_.Log.OutMSG(StatusLine(Initialise, "Set Up Switch Matrix"), 0);
        mux_.LampEnable = 0;
        mux_.StrobePeriod = kStrobePeriod;
        mux_.Lamps1.fill(0);
        mux_.StrobeCount = 0;
        mux_.Strobe = 0;
        m_.Log.OutMSG(StatusLine(Initialise, "Set Up Lamp Mux"), 0);
    }
    // Once a frame: lamp and segment levels into the layout, the long-term
    // meter readings, then the panel.
    void UpdatePeripherals() {
        try {
            lampTimes_.StoreTo(m_.Layout.Lamps);
            RefreshLampLevels(m_.Layout, m_.Config.MinDimLevel,
                              AnyCoinPaying(m_.Solenoids, m_.CurrentProfile), s_.Random);
            RefreshSegmentLevels(m_.Layout);
            // The box is shown once while a meter stays too high, not at
            // every frame.
            const bool tooHigh = CopyLongTermMeters(m_.Meters, m_.CurrentProfile, s_.Statistics);
            if (tooHigh && !meterTooHighShown_)
                s_.Boxes.Show("Meter Value Too High!", platform::MsgBoxButtons::OK, "Orvex");
            meterTooHighShown_ = tooHigh;
            SyncReelsToLayout();
        } catch (...) {
            m_.Errors.LogCurrentException(std::string("Update") + Derived::kLogName +
                                          "Peripherals");
        }
        s_.Frames.Render();
        ++loop_.FrameCounter;
    }

    void DoNMI() { Enter(m_.Debug.HaltOnNMI, "NMI Called", nmiEntries_, cpu6809::Interrupt::NMI); }
    void DoIRQ() { Enter(m_.Debug.HaltOnIRQ, "IRQ Called", irqEntries_, cpu6809::Interrupt::IRQ); }
    void DoFIRQ() {
        Enter(m_.Debug.HaltOnFIRQ, "FIRQ Called", firqEntries_, cpu6809::Interrupt::FIRQ);
    }

    LoopCounters& Loop() { return loop_; }
    LampMux& Mux() { return mux_; }
    chips::AY8910& PSG() { return ay_; }
    chips::Hoppers& Hopper() { return hoppers_; }
    chips::DataPortState& DataPort() { return dataPort_; }
    chips::DataCaptureModel& DataCapture() { return capture_; }
    std::array<chips::ReelDriveState, 6>& ReelStates() { return reelStates_; }
    // Interrupt entries taken since the board was made.
    int64_t NMIEntries() const { return nmiEntries_; }
    int64_t IRQEntries() const { return irqEntries_; }
    int64_t FIRQEntries() const { return firqEntries_; }
    const m1sys85::HardwareView& HardwareView() const { return view_; }

  protected:
    using PassEnd = boards::PassEnd;

    // The slice's end on an exception out of the loop.
    void FatalLoopError() {
        s_.Boxes.Show("An Fatal Error Occurred in the main loop", platform::MsgBoxButtons::OK,
                      "Orvex");
        m_.Errors.LogCurrentException(std::string(Derived::kLogName) + "MainLoop");
        m_.Running.Stop();
        m_.Run.SingleStep = 0;
    }
    // A stop shows where the board stopped: the panel and the debugger's
    // views are refreshed before the stop is reported.
    void StopPass() {
        boards::LeaveLoop(
            inLoop_, loop_.FrameCycleCount,
            [this] {
                UpdatePeripherals();
                Self().DisplayDebug();
            },
            m_.Log, "m6809");
    }
    // Whether the 20 ms speed window closed, with the frame length and the
    // speed meter taken from it.
    bool CloseWindow() {
        if (!window_.Close(s_.Clock)) return false;
        const int32_t total = Self().cpu_.regs.TotalCycles;
        const int32_t d = total - loop_.WindowStartCycles;
        loop_.WindowStartCycles = total;
        boards::SetFrameLength(m_.Run, m_.Config.FPSDefault, Derived::kCyclesPerSecond, d,
                               Derived::AutoSpeedStep);
        loop_.SpeedMeterMHz = static_cast<float>(d) / boards::SpeedWindow::kWindowCycles;
        return true;
    }
    PassEnd FrameWork() {
        UpdatePeripherals();
        Self().DisplayDebug();
        if (boards::ServeFrameRequests(loop_.SaveStateRequest, loop_.EndOnlineGameRequest,
                                       saveState_))
            m_.Running.Stop();
        return PassEnd::EventPump;
    }
    // While no reel can stop, start or move a bounce, the reels owe their
    // cycles and take them in one go; the eager clocking per instruction is
    // the reference this keeps to.
    void ClockReels(int32_t cycles) { reelsClock_.Clock(cycles); }
    // Before anything reads the reels as a whole or sets them.
    void SettleReels() { reelsClock_.Settle(); }
    // A write that drives reels `first` and `second` (the same for one):
    // only they take what they owe before it, and only their deadlines are
    // found again after it. A write inside a quiet run hands them the
    // cycles the run owes so far (the run's flush hands the reels only the
    // rest), and the run goes no further than the reels' next deadline
    // after the write, counted from where it fell: the rest of the run is
    // owed to the reels rather than clocked at its end.
    template <class Write>
    void DriveReels(int32_t first, int32_t second, Write&& write) {
        Derived& self = Self();
        if (self.inQuietRun_) {
            const int32_t run = RunCycles();
            if (const int32_t owed = run - self.runReelCycles_; owed > 0) ClockReels(owed);
            self.runReelCycles_ = run;
        }
        reelsClock_.SettleReel(first);
        reelsClock_.SettleReel(second);
        write();
        reelsClock_.Rearm(first, second);
        if (!self.inQuietRun_ || self.quietCycles_ <= 0) return;
        const int64_t due = int64_t{RunCycles()} +
                            reelsClock_.NextDue([this] { return reels_.StarpointQuietCycles(); });
        self.quietCycles_ = static_cast<int32_t>(std::min<int64_t>(self.quietCycles_, due));
        self.checkAt_ = std::min(self.checkAt_, self.quietCycles_);
    }
    // The cycles a quiet run owes, counted from its start; inside an
    // instruction the processor's total still stands before it.
    int32_t RunCycles() const {
        return CyclesBetween(Self().runStart_, Self().cpu_.regs.TotalCycles);
    }
    void SyncReelsToLayout() {
        SettleReels();
        for (size_t i = 0; i < reelStates_.size(); ++i)
            boards::SyncReelWithLayout(reelStates_[i], m_.Layout.Reels[i]);
    }

    Machine m_;
    Services s_;
    chips::AY8910 ay_;
    chips::Hoppers hoppers_;
    std::array<chips::ReelDriveState, 6> reelStates_{};
    chips::ReelDrivers<chips::ReelDriveState> reels_;
    // The reels take the cycles of quiet spans in one go (see ClockReels).
    chips::StarpointReelClock<chips::ReelDriveState> reelsClock_{reels_};
    chips::DataPortState dataPort_;
    chips::DataCaptureModel capture_;
    chips::DataPortDecoder decoder_;
    LoopCounters loop_;
    LampMux mux_;
    m1sys85::HardwareView view_;
    LampTimes lampTimes_;
    boards::SpeedWindow window_;
    int64_t nmiEntries_ = 0;
    int64_t irqEntries_ = 0;
    int64_t firqEntries_ = 0;
    bool inLoop_ = false;
    bool meterTooHighShown_ = false;
    // Settled between slices, when the debugger can change: whether
    // accesses go to the watches and traces.
    bool watchAccesses_ = false;

  private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
    void Enter(int32_t halt, const char* message, int64_t& entries, cpu6809::Interrupt line) {
        auto& cpu = Self().cpu_;
        if (!cpu.regs.CwaiWait && halt == 1) m_.Log.OutBoxMSG(message, 1);
        ++entries;
        cpu.EnterInterrupt(line);
    }
};

}  // namespace orvex::m1sys85
