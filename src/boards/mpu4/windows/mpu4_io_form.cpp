/*
 * Ties the switch window's controls to the running machine in both directions. Handlers write an
 * edited tick box or name into the current profile's switch record, and the refresh methods copy
 * the records back into the boxes. The coin buttons change the machine's inputs and set a
 * countdown that runs on the board's side. Poll drives the way back: it compares the machine's
 * refresh counters with the last values seen and redraws only what has moved on.
 */
#include "boards/mpu4/windows/mpu4_io_form.h"

#include <algorithm>

#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"

namespace orvex::mpu4 {

namespace {

// The coin mechanism's input pattern per button, by MarsType: "Parallel"
// wires one input per coin, "B.C.O" a binary code.
constexpr int32_t kParallelCoins[6] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04};
constexpr int32_t kBCOCoins[6] = {0x58, 0xB0, 0xD0, 0x38, 0xF8, 0x10};

constexpr int32_t kCoinPia = 3;
constexpr int32_t kMeterPia = 5;
constexpr int32_t kTriacPia = 6;

}  // namespace

MPU4IOFormModel::MPU4IOFormModel(emulator::Emulator& emu, std::function<bool()> challengeActive)
    : emu_(emu), challengeActive_(std::move(challengeActive)) {
    SwitchCaption.fill("SW");
    for (int32_t i = 0; i < kIOFormSwitches; ++i) {
        const auto k = static_cast<size_t>(i);
        // The record is looked up at each edit rather than once here, so a change goes to the
        // profile that is current at that moment.
        SwitchIn[k].SetHandler(
            [this, i, k] { emu_.Switches.At(i, emu_.CurrentProfile).State = SwitchIn[k].Value(); });
        SwitchText[k].SetHandler([this, i, k] {
            emu_.Switches.At(i, emu_.CurrentProfile).Name = SwitchText[k].Value();
        });
    }
    IOEnableIn.SetHandler([this] { IOViewerEnable = IOEnableIn.Value(); });
    MPU4Board& board = MPU4KitOf(emu_).Board();
    seenBoardRefreshes_ = board.SwitchWindowRefreshes();
    seenDebugRefreshes_ = board.HardwareView().Refreshes;
    // Without a loaded configuration the count starts at 0, so one loaded later with a non-zero
    // count causes a redraw at the next Poll.
    seenKeyRefreshes_ = emu_.KitAs<emulator::MPU4Kit>(emulator::kMPU4Facts).ConfigLoaded()
                            ? MPU4KitOf(emu_).Config().SwitchWindowRefreshes
                            : 0;
}

void MPU4IOFormModel::InitialiseSwitches() {
    for (int32_t i = 0; i < kIOFormSwitches; ++i)
        SwitchCaption[static_cast<size_t>(i)] = "Sw:" + std::to_string(i);
    for (int32_t i = 0; i < kIOFormSwitches; ++i) {
        const machine::SwitchRecord& rec = emu_.Switches.At(i, emu_.CurrentProfile);
        SwitchIn[static_cast<size_t>(i)].Set(rec.State);
        SwitchText[static_cast<size_t>(i)].Set(rec.Name);
    }
}

void MPU4IOFormModel::RefreshSwitches() {
    for (int32_t i = 0; i < kIOFormSwitches; ++i) {
        const auto k = static_cast<size_t>(i);
        const machine::SwitchRecord& rec = emu_.Switches.At(i, emu_.CurrentProfile);
        SwitchIn[k].Set(rec.State);
        SwitchText[k].Set(rec.Name);
        if (SwitchText[k].Value() == "NULL") SwitchText[k].Set("");
    }
}

void MPU4IOFormModel::CoinSwitch_Click(int32_t index) {
    if (index < 0 || index >= 6 || ChallengeActive()) return;
    MPU4Board& board = MPU4KitOf(emu_).Board();
    chips::PIAState& pia = board.PIA().PIAs[kCoinPia];
    const int32_t marsType = MPU4KitOf(emu_).Options.MarsType;
    // The pattern is ORed in, so inputs already closed stay closed: index 1 adds 0x40 for type 0
    // and 0xB0 for type 1. Another type adds no bits, yet the pulse below still starts.
    if (marsType == 0) pia.IRB |= kParallelCoins[index];
    if (marsType == 1) pia.IRB |= kBCOCoins[index];
    // CB1 follows bit 7 only while that pin is an input (DDRB bit 7 clear): 0x80 raises it, while
    // 0x40 alone leaves it at 0.
    if (!(pia.DDRB & 0x80)) pia.CB1 = (pia.IRB & 0x80) ? 1 : 0;
    // A pulse of 0 would never be counted down, leaving the coin's inputs
    // closed for good; the board's own coin input keeps the same minimum.
    const int32_t delay = TypedNumber(MPU4KitOf(emu_).Config().CoinDelayTxt.Value());
    emu_.Run.CoinPulseLeft = std::max(delay, 1);
}

void MPU4IOFormModel::S10CoinCmd_Click(int32_t index) {
    if (index < 0 || index >= 3 || ChallengeActive()) return;
    MPU4Board& board = MPU4KitOf(emu_).Board();
    const auto k = static_cast<size_t>(index);
    // Each button has a group of four entries and closes the first two: index 2 uses entries 8 and
    // 9.
    for (size_t i = 0; i < 2; ++i) {
        // The numbers are typed into the configuration window; one naming no
        // switch closes nothing.
        const int32_t sw = MPU4KitOf(emu_).Options.S10Switches[4 * k + i];
        if (machine::SwitchRecord* rec = emu_.Switches.Find(sw, emu_.CurrentProfile))
            rec->State = 1;
    }
    S10CoinMechState& mech = board.Coins().S10CoinMech[k];
    mech.Timer = std::max(MPU4KitOf(emu_).Options.S10Delay[k], 1);
    mech.State = 0;
    // The records were changed directly, so the boxes have to be re-read here.
    RefreshSwitches();
}

void MPU4IOFormModel::Poll() {
    MPU4Board& board = MPU4KitOf(emu_).Board();
    bool refresh = false;
    if (board.SwitchWindowRefreshes() != seenBoardRefreshes_) {
        seenBoardRefreshes_ = board.SwitchWindowRefreshes();
        refresh = true;
    }
    if (emu_.KitAs<emulator::MPU4Kit>(emulator::kMPU4Facts).ConfigLoaded()) {
        const int64_t keys = MPU4KitOf(emu_).Config().SwitchWindowRefreshes;
        if (keys != seenKeyRefreshes_) {
            seenKeyRefreshes_ = keys;
            refresh = true;
        }
    }
    if (refresh) RefreshSwitches();
    // The count is taken over even while the lamps are disabled, so ticking "Enable" shows nothing
    // until the next debug refresh.
    if (board.HardwareView().Refreshes != seenDebugRefreshes_) {
        seenDebugRefreshes_ = board.HardwareView().Refreshes;
        UpdateOutputLamps();
    }
}

void MPU4IOFormModel::UpdateOutputLamps() {
    if (!IOViewerEnable) return;
    const auto& pias = MPU4KitOf(emu_).Board().PIA().PIAs;
    for (size_t b = 0; b < 8; ++b) {
        // Bit b drives lamp b: an ORB of 0x05 lights lamps 0 and 2.
        MeterLED[b] = (pias[kMeterPia].ORB >> b) & 1;
        TriacLED[b] = (pias[kTriacPia].ORB >> b) & 1;
    }
}

}  // namespace orvex::mpu4
