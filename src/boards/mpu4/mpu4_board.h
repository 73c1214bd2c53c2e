#pragma once
// The Barcrest-style MPU4 board: a 6809, seven PIAs, two PTMs, banked ROM,
// reels, lamps, displays, meters, coins, hoppers and the data port.
//
//   mpu4_board.cpp        construction, reset, the main loop and interrupts
//   mpu4_memory_map.cpp   the address decoder, bank latches, watches, traces
//                         and the debugger's address names
//   mpu4_rom_loader.cpp   the program image from the profile's ROM files
//   mpu4_outputs.cpp      lamp and segment writers, segment timers, meters,
//                         the payout, meter and triac ports
//   mpu4_serial.cpp       the data-port serial line
//   mpu4_peripherals.cpp  peripheral set-up, the frame refresh, the coin
//                         mechanisms and the alphanumeric display receiver
//   mpu4_debug.cpp        instruction trace, register checks, debug refresh
//   mpu4_memory_map.h     the device ranges as one table
//
// The chips' lines and what consumes them:
//   PIA 0 (0880, sound)   A, B: the sound chip's data, control and status;
//                         CB2 out: the alternate bank; IRQ: source 2
//   PIA 1 (0A00)          A, B: lamp drive; CB2 out: alpha display reset;
//                         CA2 out: alpha display data
//   PIA 2 (0B00)          A: segment drive; B in: opto bits 3-6 from the
//                         reels, the 50 Hz input on bit 2 (and CA1), the
//                         data-port receive line on bit 7 (and CB1);
//                         CA2 out: lamp strobe bit 1
//   PIA 3 (0C00)          A, B: the auxiliary ports (coin mechanism on B in,
//                         CB1 from its bit 7); CA2 out: data-port transmit;
//                         CB2 out: sound-chip select
//   PIA 4 (0D00)          A: sound-chip data; B: reels 0 and 1;
//                         CA2, CB2 out: sound-chip select
//   PIA 5 (0E00)          A: reels 2 and 3; B: meters, meter sense in on
//                         bit 7, prize lines; CA2 out: lamp strobe bit 0
//   PIA 6 (0F00)          A in: the switch column; B: triacs and the prize
//                         enable; CA2 out: lamp strobe bit 2; CB2 out: alpha
//                         display clock
//   PIAs 1-6              IRQA/IRQB: interrupt source 1
//   PTM 0 (0900)          status bit 7: interrupt source 3
//   PTM 1 (08C0)          status bit 7: interrupt source 4
//
// The board works on the program-wide records the Emulator owns (handed in
// as MPU4Machine) and reaches sound, money, statistics, wall time and the
// panel through the interfaces of MPU4Services.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "boards/board.h"
#include "boards/common/board_records.h"
#include "boards/common/data_port_line.h"
#include "boards/common/loop_board.h"
#include "boards/mpu4/mpu4_debug.h"
#include "boards/mpu4/mpu4_options.h"
#include "boards/mpu4/mpu4_services.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/dataport/data_port_state.h"
#include "chips/deferred_clock.h"
#include "chips/hoppers/hoppers.h"
#include "chips/pia6821/pia_6821.h"
#include "chips/ptm6840/ptm_6840.h"
#include "chips/reels/reel_drivers.h"
#include "core/common/memory_images.h"
#include "core/common/opcode_tables.h"
#include "core/common/random.h"
#include "core/common/state_visit.h"
#include "core/common/status_log.h"
#include "cpu6809/m6809.h"
#include "cpu6809/reset.h"
#include "debugger/state/debugger_state.h"
#include "machine/io_records.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "render/model/layout_model.h"

namespace orvex::mpu4 {

class MPU4Board;

// The 6809's view of the board: every access goes to the board's decoder.
struct MPU4Bus {
    MPU4Board& board;
    uint8_t Read8(uint16_t address) noexcept;
    uint16_t Read16(uint16_t address) noexcept;
    void Write8(uint16_t address, uint8_t value) noexcept;
    void Write16(uint16_t address, uint16_t value) noexcept;
    int32_t PeekROM(uint16_t address) const noexcept;
    int32_t CurrentBank() const noexcept;
};

using MPU4CPU = cpu6809::M6809<MPU4Bus, cpu6809::Mpu4Traits>;

// The sound-board settings of the layout and the per-profile key choices.
struct MPU4SoundSettings {
    int32_t SoundSynthType = 0;  // 0 "No Synth", 1 "AY 8910", 2 "YM 2413"
    int32_t SoundAlternate = 0;  // the NEC chip is fed serially
};

// The program-wide records the board works on.
struct MPU4Machine : boards::BoardRecords {
    MPU4Options& Options;
    MPU4SoundSettings& Sound;
};

struct MPU4Services : boards::BoardServices {
    MPU4SoundChips& SoundChips;
};

// The bank state with the alternate-bank hold flag.
struct MPU4BankState : cpu6809::MPU4BankState {
    int32_t AltBankHold = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "BS0", BS0);
        v(1, "BS1", BS1);
        v(2, "Bank", Bank);
        v(3, "BankBase", BankBase);
        v(4, "AltBankHold", AltBankHold);
    }
};
static_assert(core::CheckedCells<MPU4BankState>() == 5);

// The main loop's counters.
struct MPU4LoopCounters {
    int32_t FrameCycles = 0;
    int32_t SynthCycles = 0;
    int32_t Hz50Cycles = 0;
    int32_t InstrCounter = 0;
    int32_t SpeedCycles = 0;
    int32_t FrameCount = 0;
    int32_t FramesPerEmuSecond = 0;
    int32_t CycleMark = 0;
    int32_t CycleNow = 0;
    float ShownSpeed = 0.0f;
    platform::Clock::TimePoint WindowStart{};
    int32_t EventPumpCounter = 0;
    int32_t TestSwitchHold = 0;
    int32_t PrizeHold = 0;
    int32_t PrizeHoldActive = 0;
    int32_t SaveStateRequest = 0;
    int32_t EndOnlineGameRequest = 0;

    // WindowStart is a wall-clock time, which means nothing to another run;
    // a loaded state's speed window starts at the load.
    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "FrameCycles", FrameCycles);
        v(1, "SynthCycles", SynthCycles);
        v(2, "Hz50Cycles", Hz50Cycles);
        v(3, "InstrCounter", InstrCounter);
        v(4, "SpeedCycles", SpeedCycles);
        v(5, "FrameCount", FrameCount);
        v(6, "FramesPerEmuSecond", FramesPerEmuSecond);
        v(7, "CycleMark", CycleMark);
        v(8, "CycleNow", CycleNow);
        v(9, "ShownSpeed", ShownSpeed);
        v(10, "EventPumpCounter", EventPumpCounter);
        v(11, "TestSwitchHold", TestSwitchHold);
        v(12, "PrizeHold", PrizeHold);
        v(13, "PrizeHoldActive", PrizeHoldActive);
        v(14, "SaveStateRequest", SaveStateRequest);
        v(15, "EndOnlineGameRequest", EndOnlineGameRequest);
    }
};
static_assert(core::CheckedCells<MPU4LoopCounters>() == 16);

struct S10CoinMechState {
    int32_t Timer = 0;
    int16_t State = 0;  // 0 idle, 1 pause, 2 "Out" switches closed
};

struct MPU4CoinState {
    int32_t CoinLockout = 0;
    int32_t CoinBusy = 0;
    int32_t CoinKind = 0;
    std::array<S10CoinMechState, 3> S10CoinMech{};
};

// How many cycles the loop lets pass while the processor waits after CWAI,
// so that the timers that will wake it keep running.
inline constexpr int32_t kWaitCycles = 4;
inline constexpr int32_t kClockPasses = 32;
// The most cycles one instruction of a quiet run may take; more ends the run.
inline constexpr uint32_t kMaxQuietStep = 4096;
inline constexpr int32_t kHz50HalfPeriod = 17200;
inline constexpr int32_t kCoinLockoutCycles = 300000;
inline constexpr size_t kMPU4RAMSize = 0x800;

// The automatic-speed ladder: the next CyclesPerFrame after a 20 ms window
// in which d cycles ran (34,400 is the board's real speed). The rules add up.
int32_t AutoSpeedStep(int32_t cyclesPerFrame, int32_t d);

class MPU4Board final : public boards::LoopBoard<MPU4Board> {
  public:
    MPU4Board(MPU4Machine machine, MPU4Services services);
    MPU4Board(const MPU4Board&) = delete;
    MPU4Board& operator=(const MPU4Board&) = delete;

    // Board
    core::TechType Tech() const override { return core::TechType::MPU4; }
    bool LoadROMs() override;
    void Reset() override { ResetMPU4(); }
    bool Start() override;
    boards::SliceEnd RunSlice() override;
    void SingleStep() override;
    void HoldTestSwitch(int32_t, int32_t ticks) override { loop_.TestSwitchHold = ticks; }
    uint8_t Peek(uint16_t address) const override;
    std::vector<boards::NamedValue> Registers() const override;
    boards::CycleCount Cycles() const override {
        return {cpu_.regs.TotalCycles, cpu6809::kTotalCyclesWrap};
    }
    std::span<const uint8_t> WorkRAM() const override {
        return {m_.Memory.RAMSpace.data(), kMPU4RAMSize};
    }
    std::string DisplayText() const override { return AlphaText(); }
    bool CoinBusy() const override { return coins_.CoinBusy != 0; }

    // Clocks every deferred part by what it owes and ends a quiet run, so
    // that the records hold what stepping instruction by instruction gives.
    void PreSave() override;
    // After the records were replaced: every PIA is due its pass, no quiet
    // run or deferred span stands, and the speed window starts now.
    void PostLoad() override;
    // The reel drivers' settings from the layout and their live values into
    // it, as every frame does; a restored state's reels show at once.
    void SyncReelsToLayout();
    // The select byte of the last seven-segment extender write.
    int32_t& Seg7ExtenderLast() { return prevSegSelect_; }

    // mpu4_rom_loader.cpp
    bool LoadMPU4ROM();

    // Re-reads the debugger switches the memory map's fast path depends on;
    // every slice and step does this, tests call it after changing them.
    void RefreshDebugSwitches();
    // Follows MPU4Options.AltBank: the PIAs' reset and control-line pass
    // select the bank while it is set.
    void WireAltBank();

    // mpu4_board.cpp
    void ResetMPU4();
    void CheckInterrupts();
    void DoIRQ();

    // mpu4_memory_map.cpp
    // The byte at a ROM-window address (0x1000 and up) in the current bank.
    uint8_t BankedROM(int32_t address) const noexcept {
        return m_.Memory.ROMSpace[static_cast<size_t>(bank_.BankBase + address)];
    }
    uint8_t Mpu4Read8(int32_t address) noexcept;
    uint16_t Mpu4Read16(int32_t address) noexcept;
    void MPU4Write8(int32_t address, int32_t value) noexcept;
    void MPU4Write16(int32_t address, int32_t value) noexcept;
    std::string MPU4ReadMemLookup(int32_t address) const;
    std::string MPU4WriteMemLookup(int32_t address) const;
    std::string MPU4QPIAReadLookup(int32_t reg, int32_t pia) const;
    std::string MPU4QPIAWriteLookup(int32_t reg, int32_t pia) const;
    std::string MPU4QPTMReadLookup(int32_t reg, int32_t ptm) const;
    std::string MPU4QPTMWriteLookup(int32_t reg, int32_t ptm) const;

    // mpu4_outputs.cpp
    void Lamping1();
    void Lamping2();
    void Lamping3();
    void Lamping4();
    void Seg7Lamping(int32_t bank, int32_t segments);
    void Seg7LampingExtender(int32_t select, int32_t segments, int32_t digit);
    void UpdateSegmentTimers();
    void RunMeters();
    void ClearLamps();
    void MeterPortWrite(int32_t value);
    void TriacPortWrite(int32_t value);

    // mpu4_serial.cpp
    void ResetMPU4RS232();
    void RunMPU4RS232();
    void SetRS232Input(int32_t level);

    // mpu4_peripherals.cpp
    void InitPeripherals();
    void UpdateMPU4Peripherals();
    void MPU4AlphaInput();
    void RunCoinMechs();
    // A coin from a panel slot or key: coin kinds 0-5 on the Mars
    // mechanism, 6-8 the S10 mechanisms. Ignored while a coin is busy.
    void InsertCoin(int32_t coinKind);
    // The board applies the coin's pattern or switches itself, with its own
    // coin delay; the signal only says which mechanism takes the coin.
    void DropCoin(const input::CoinSignal& signal) override {
        if (signal.Kind == input::CoinSignalKind::MarsPattern) InsertCoin(signal.CoinType);
        if (signal.Kind == input::CoinSignalKind::S10Mechanism) InsertCoin(6 + signal.Value);
    }

    // mpu4_debug.cpp
    void RecordTrace();
    void CheckRegisters();
    void UpdateDebug();

    // The machine's parts, for the debugger windows, tests and tools.
    MPU4CPU& CPU() { return cpu_; }
    const MPU4CPU& CPU() const { return cpu_; }
    chips::PIAm6821& PIA() { return pia_; }
    chips::PTMm6840& PTM() { return ptm_; }
    chips::Hoppers& Hopper() { return hoppers_; }
    chips::DataPortState& DataPort() { return dataLine_.State(); }
    chips::DataCaptureModel& DataCapture() { return dataLine_.Capture(); }
    std::array<chips::ReelDriveState, 6>& ReelStates() { return reelStates_; }
    MPU4BankState& Bank() { return bank_; }
    MPU4LoopCounters& Loop() { return loop_; }
    MPU4CoinState& Coins() { return coins_; }
    // The main processor's debugger settings, as the board reads them.
    debugger::DebuggerState& DebugState() { return m_.Debug.MainDebugState; }
    debugger::ProcessorTraces& Traces() { return m_.Debug.MainTraces; }
    // The deepest the board's slices were ever nested (1 once it ran): the
    // run requests are served between slices, never inside one.
    int32_t MaxSliceDepth() const { return maxSliceDepth_; }
    const MPU4HardwareView& HardwareView() const { return view_; }
    const MPU4Machine& Machine() const { return m_; }
    int32_t SoundSystemType() const { return s_.SoundChips.SoundSystemType(); }
    // How often the coin sequences asked the switch window to redraw.
    int64_t SwitchWindowRefreshes() const { return switchWindowRefreshes_; }
    // The characters shown by the peripherals viewer, by 6-bit code.
    static std::string_view AlphaCharText(int32_t code);
    // The display's 16 characters as plain text, in reading order.
    std::string AlphaText() const;

  private:
    friend struct MPU4Bus;
    friend class boards::LoopBoard<MPU4Board>;

    enum class PassEnd { Continue, EventPump, Stepped };

    // mpu4_board.cpp
    template <bool kDecoderChecks>
    PassEnd Pass();
    void PassHead();
    void ReadWallClock();
    void CloseSpeedWindow(int32_t d);
    void TrackStrobe();
    void RunReels(int32_t cycles);
    void ClockPTM(int32_t cycles);
    void SettlePTM();
    void TickReels(int32_t mode, int32_t cycles);
    void SettleReels();
    template <bool kDecoderChecks>
    int32_t StepProcessor(bool directFetch, int32_t clockAt);
    [[gnu::noinline]] void SkipLoop(int32_t opcode, int32_t clockAt);
    void PlanQuietRun();
    bool QuietPassesDeferred() const { return quietPassesLeft_ != quietPassMark_; }
    void FlushQuietRun(int32_t total);
    // The sound tick: the add-on synthesiser's stream and the sample
    // channels topped up, every 500 cycles.
    void SoundTick(int32_t soundSystem);
    void FlushSoundSoFar(int32_t total);
    [[gnu::noinline]] void SoundTickInRun();
    void EndQuietRun() noexcept;
    void FlushRunSoFar();
    void MoveStrobeLines();
    int32_t KeepQuietRun(int32_t address, bool write) noexcept;
    void CheckQuietAccess(int32_t record) noexcept;
    PassEnd FrameWork();
    void StopPass();

    // mpu4_peripherals.cpp
    void AdvanceCoinMechs(int32_t cycles);

    // mpu4_memory_map.cpp
    uint8_t ReadDevice(int32_t address) noexcept;
    uint16_t ReadDevice16(int32_t address) noexcept;
    void WriteDevice(int32_t address, int32_t value) noexcept;
    uint8_t ReadIO(int32_t address);
    uint8_t HopperPortRead(int32_t address) const;
    void WriteIO(int32_t address, int32_t value);
    void WriteOtherIO(int32_t address, int32_t value);
    void WriteBankLatch(int32_t latch, int32_t value);
    void SoundBoardWrite(int32_t reg, int32_t value);
    void AuxPort1Write(int32_t value);
    void AuxPort2Write(int32_t value);
    void ReadWatchesAndTrace(int32_t address, int32_t value, int32_t kind);
    void WriteWatchesAndTrace(int32_t address, int32_t value);
    void Unexpected(std::string_view what, int32_t address, int32_t value);

    // mpu4_outputs.cpp
    void BankStep(const int32_t* ranges, int32_t rangeCount, int32_t first, int32_t drive,
                  int32_t cycles);
    void MainBankStep(int32_t bank, int32_t first, int32_t drive, int32_t cycles);
    void SettleLamp(int32_t bank, int32_t index);
    void SettleLampBanks();
    void PayoutOutput(int32_t output, int32_t bit, int32_t orb);
    void MeterOutput(int32_t meter, int32_t bit, int32_t orb, int32_t threshold);

    MPU4Machine m_;
    MPU4Services s_;
    MPU4Bus bus_{*this};
    MPU4CPU cpu_;
    chips::PIAm6821 pia_;
    chips::PTMm6840 ptm_;
    chips::Hoppers hoppers_;
    std::array<chips::ReelDriveState, 6> reelStates_{};
    chips::ReelDrivers<chips::ReelDriveState> reels_;
    boards::DataPortLine dataLine_;
    MPU4BankState bank_;
    MPU4LoopCounters loop_;
    MPU4CoinState coins_;
    MPU4HardwareView view_;
    // The files of the last ROM load, joined; kept so that the next load
    // reads into pages it already has.
    std::vector<uint8_t> romImage_;
    int32_t prevSegSelect_ = 0;
    int64_t switchWindowRefreshes_ = 0;
    bool accessChecks_ = false;
    // The per-instruction debug work, read once per slice like accessChecks_.
    bool decoderChecks_ = true;
    bool instrTrace_ = false;
    bool coreErrors_ = false;
    int32_t sliceDepth_ = 0;
    int32_t maxSliceDepth_ = 0;
    // Bit i is set by everything that can change what the PIAs' control-line
    // pass computes for record i (a register access, a CA1/CB1 input,
    // anything between slices); the pass is idempotent otherwise, so it
    // runs only when a bit is set, and only over the marked records.
    static constexpr uint32_t kAllPias = (1u << chips::PIAm6821::kRecords) - 1;
    uint32_t piaDirty_ = kAllPias;
    // The interrupt source the PIAs present (0, 1 or 2), as of the last pass.
    int32_t piaIrqSource_ = 0;
    // Passes until the wall clock is read again.
    int32_t clockCountdown_ = 0;
    // A quiet run: instructions whose pass work cannot change anything but
    // counters, because no timer, reel, coin, frame or strobe deadline falls
    // in them and they touch no device. Their work is deferred and done in
    // one step before the next device access or full pass, which yields the
    // same state as doing it instruction by instruction. The run lasts while
    // the processor's cycle total stays below quietEnd_ (0: no run) and
    // passes are left; the deferred work is what was stepped since the marks.
    int32_t quietEnd_ = 0;
    // The total at which the sound tick falls due inside the run: the
    // instruction that reaches it is deferred like the others, and the tick
    // is done as its pass would do it (INT32_MAX: no tick).
    int32_t quietSynthEnd_ = INT32_MAX;
    int32_t quietPassesLeft_ = 0;
    bool quietIrqPending_ = false;
    int32_t quietCycleMark_ = 0;
    // Where the sound's share of the run was last brought up to date: the
    // sound tick inside a run flushes that share alone.
    int32_t quietSoundMark_ = 0;
    int32_t quietPassMark_ = 0;
    // The sound system the run was planned with, whose sample chip takes
    // the run's cycles: it changes only with a sound ROM load, between
    // slices.
    int32_t quietSoundSystem_ = 0;
    // A run goes on through an access to a main-board PIA after which its
    // pass would change nothing, or only the lamp strobe lines. The record's
    // outputs, its control registers and the records due a pass, as they
    // were before the access.
    int32_t quietCA2Out_ = 0;
    int32_t quietCB2Out_ = 0;
    int32_t quietCRA_ = 0;
    int32_t quietCRB_ = 0;
    uint32_t quietDirty_ = 0;
    // The PTM's owed cycles. Between its own accesses the PTM only shows its
    // status, which does not change before a timeout.
    chips::DeferredClock ptmClock_;
    // The reels' owed cycles. While no stop or bounce falls due no reel
    // moves, so the opto bits stand as the last opto pass left them unless
    // the opto port changed: optoIRB_ and optoORB_ hold it then.
    chips::DeferredClock reelsClock_;
    int32_t optoIRB_ = 0;
    int32_t optoORB_ = 0;
    // Lamp banks 0 and 1 (lamps 0-127): a bank step darkens the 56 lamps
    // off the strobe by the same cycles, and dark steps add up, so each lamp
    // owes the steps taken since it was last settled instead of taking them
    // one by one. A lamp is settled before its own step and everything is
    // settled before anything outside the loop can read the lamps.
    struct LampBankDebt {
        int64_t clock = 0;                  // cycles of every step so far
        std::array<int64_t, 64> clockAt{};  // per lamp, as of its last settling
    };
    std::array<LampBankDebt, 2> lampDebt_{};
    bool lampDebtOwed_ = false;
    // Within RunSlice, where lamp steps may be owed.
    bool inSlice_ = false;
    // The loop has been entered and its stop pass has not yet run.
    bool inLoop_ = false;
    int32_t ayRegister_ = 0;
    int32_t ayLatch_ = 0;
    // Shown once per occurrence rather than every frame.
    bool lampExtenderErrorShown_ = false;
};

// Inline fast paths: RAM and ROM take one comparison and one array access.
inline uint8_t MPU4Board::Mpu4Read8(int32_t address) noexcept {
    if (!accessChecks_) {
        if (address >= 0x1000) return BankedROM(address);
        if (address < 0x0800) return m_.Memory.RAMSpace[static_cast<size_t>(address)];
    }
    return ReadDevice(address);
}

inline uint16_t MPU4Board::Mpu4Read16(int32_t address) noexcept {
    if (!accessChecks_ && address >= 0x1000)
        return m_.Memory.ROMSpace16[static_cast<size_t>(bank_.BankBase + address)];
    return ReadDevice16(address);
}

inline void MPU4Board::MPU4Write8(int32_t address, int32_t value) noexcept {
    if (!accessChecks_ && address < 0x0800) {
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
        return;
    }
    WriteDevice(address, value);
}

inline uint8_t MPU4Bus::Read8(uint16_t address) noexcept {
    return board.Mpu4Read8(address);
}
inline uint16_t MPU4Bus::Read16(uint16_t address) noexcept {
    return board.Mpu4Read16(address);
}
inline void MPU4Bus::Write8(uint16_t address, uint8_t value) noexcept {
    board.MPU4Write8(address, value);
}
inline void MPU4Bus::Write16(uint16_t address, uint16_t value) noexcept {
    board.MPU4Write16(address, value);
}
inline int32_t MPU4Bus::PeekROM(uint16_t address) const noexcept {
    return board.BankedROM(address);
}
inline int32_t MPU4Bus::CurrentBank() const noexcept {
    return board.bank_.Bank;
}

}  // namespace orvex::mpu4
