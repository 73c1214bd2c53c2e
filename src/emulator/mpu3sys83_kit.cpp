/*
 * Builds the MPU3 and System 83 boards and answers the debugger from their 6800 registers and
 * traces. A Build drops the window model, then installs a new board over the kit's lasting
 * settings and run flags; the next Config() call reaches MakeConfig for a model over the same
 * settings. The shared template asks the derived kit for registers, banking and address names, so
 * one body serves both boards.
 */
#include "emulator/mpu3sys83_kit.h"

#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "core/common/helpers.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"
#include "emulator/mpu3_tone_stream.h"
#include "emulator/psg_sound_output.h"

namespace orvex::emulator {

template <class Model>
void SixEightKit<Model>::TakeTraces(const debugger::DebuggerState& s, TracePanes panes) {
    if (s.STrace) panes.Super = mpu3sys83::InstructionTraceText(emu_.Debug);
    // Reads and writes of one address can have different names, so the direction is fixed in each
    // callback.
    const auto name = [this](bool writes) {
        return [this, writes](int32_t a) { return NameAddress(a, writes); };
    };
    if (s.RTrace) panes.Reads = mpu3sys83::AccessTraceText(emu_.Debug, false, name(false));
    if (s.WTrace) panes.Writes = mpu3sys83::AccessTraceText(emu_.Debug, true, name(true));
}

// Locked to PC the MPU3 keeps the page the user chose.
template <class Model>
MemoryLockMove SixEightKit<Model>::MemoryLock(const debugger::DebuggerState& s) {
    const cpu6800::M6800Registers& r = Registers();
    const bool banked = BankedPages();
    MemoryLockMove move;
    if (s.LockMemViewToPC == 0) return move;
    // The page for the X and S locks: with LockToBank 3 the MPU3 shows page 3 and the System 83
    // page 0.
    const std::string page = banked ? std::to_string(s.LockToBank) : "0";
    switch (s.LockToSelect) {
        case 0:
            move.Page = std::to_string(s.MemViewPage);
            move.Start = core::DecToHex(s.CustomAddress);
            break;
        case 1:
            if (!banked) move.Page = "0";
            move.Start = core::DoDecHex16(r.PC);
            break;
        case 2:
            move.Page = page;
            move.Start = core::DoDecHex16(r.X);
            break;
        case 5:
            move.Page = page;
            move.Start = core::DoDecHex16(r.S);
            break;
        default: break;
    }
    // Selections 0, 1, 2 and 5 set a start above and so force a redraw; 3, 4 and those beyond 5
    // keep the default.
    if (s.LockToSelect <= 2 || s.LockToSelect == 5) move.Draw = MemoryLockMove::Redraw::Always;
    return move;
}

// TakeTraces and MemoryLock are defined here, not in the header, so a kit over another model needs
// its own line here to link.
template class SixEightKit<mpu3sys83::MPU3ConfigModel>;
template class SixEightKit<mpu3sys83::SYS83ConfigModel>;

MPU3Kit& MPU3KitOf(Emulator& emu) {
    return emu.KitAs<MPU3Kit>(kMPU3Facts);
}

SYS83Kit& SYS83KitOf(Emulator& emu) {
    return emu.KitAs<SYS83Kit>(kSYS83Facts);
}

// The saved RAM is loaded after the reset, whose clear would otherwise wipe it.
MPU3Kit::MPU3Kit(Emulator& emu)
    : TypedKit(emu, kMPU3Facts, RAMTiming::AfterReset, cpu6809::RamBoard::MPU3) {}

void MPU3Kit::Build(const BoardServiceSet& services) {
    // Dropped first so that the next Config() fills a new model and its handlers apply the
    // settings again.
    UnloadConfig();
    const mpu3::MPU3Machine machine{RecordsFor(emu_, Running), Options};
    mpu3::ToneStream& tone = MakeSound<mpu3::ToneStream, mpu3::CapturedToneStream>(
        services, [](auto& system) { return std::make_unique<MPU3ToneStream>(system.Output); });
    const mpu3::MPU3Services mpu3Services{ServicesFor(services, Frames(services)), tone};
    SetMachine(std::make_unique<mpu3::MPU3Board>(machine, mpu3Services));
}

std::unique_ptr<mpu3sys83::MPU3ConfigModel> MPU3Kit::MakeConfig() {
    return std::make_unique<mpu3sys83::MPU3ConfigModel>(mpu3sys83::MPU3ConfigModel::Targets{
        {Options, emu_.Run, emu_.Meters, emu_.Solenoids, &emu_.Layout.Lamps, &emu_.Layout.Settings,
         emu_.CurrentProfile},
        emu_.Switches,
        emu_.PriceKeys.DecalPercent});
}

void MPU3Kit::ApplyWizardOptions() {
    TypedKit::ApplyWizardOptions();
    mpu3sys83::MPU3Options& o = Options;
    // Set after the base call so that these values win; 255 sets all eight low mask bits.
    o.MeterMask = o.TriacMask = 255;
    o.MeterSense = o.TriacSense = 0;
    o.Display = 0;
}

bool MPU3Kit::RequestOnlineGameEnd() {
    Board().Loop().EndOnlineGameRequest = 1;
    return true;
}

std::string MPU3Kit::NameAddress(int32_t address, bool writes) const {
    return writes ? Board().MPU3WriteMemLookup(address) : Board().MPU3ReadMemLookup(address);
}

SYS83Kit::SYS83Kit(Emulator& emu)
    : TypedKit(emu, kSYS83Facts, RAMTiming::AfterReset, cpu6809::RamBoard::SYS83) {}

void SYS83Kit::Build(const BoardServiceSet& services) {
    UnloadConfig();
    // DipPorts belongs to the kit, so the DIP settings outlast a rebuild of the board.
    const sys83::SYS83Machine machine{RecordsFor(emu_, Running), Options, DipPorts};
    boards::PSGOutput& psg = MakeSound<boards::PSGOutput, boards::RecordingPSG>(
        services, [](auto& system) { return std::make_unique<PSGSoundOutput>(system); });
    const sys83::SYS83Services boardServices{ServicesFor(services, Frames(services)), psg};
    SetMachine(std::make_unique<sys83::SYS83Board>(machine, boardServices));
}

std::unique_ptr<mpu3sys83::SYS83ConfigModel> SYS83Kit::MakeConfig() {
    return std::make_unique<mpu3sys83::SYS83ConfigModel>(mpu3sys83::SYS83ConfigModel::Targets{
        Options, DipPorts, emu_.Run, emu_.Meters, emu_.Solenoids, &emu_.Layout.Lamps,
        emu_.CurrentProfile, &emu_.Layout.Settings});
}

std::string SYS83Kit::NameAddress(int32_t address, bool writes) const {
    return writes ? Board().SYS83WriteMemLookup(address) : Board().SYS83ReadMemLookup(address);
}

// Both doors work switch 24 and keep the door state in the options.
CabinetSwitch SYS83Kit::CabinetSwitchOf(CabinetItem item) const {
    // Refill gets a default switch; StoreCabinetTick makes the same exception, so the two tests
    // must agree.
    if (item == CabinetItem::Refill) return {};
    return {24, true, false};
}

void SYS83Kit::StoreCabinetTick(CabinetItem item, bool ticked) {
    // Either door writes the one BackDoor flag, so the last tick wins: ticking one door and then
    // unticking the other leaves 0.
    if (item != CabinetItem::Refill) Options.BackDoor = ticked ? 1 : 0;
}

}  // namespace orvex::emulator
