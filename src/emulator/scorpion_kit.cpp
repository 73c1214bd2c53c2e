/*
 * Makes and serves the Scorpion 2 and Scorpion 1 kits, which have a common ScorpKit base and one
 * display controller between them. Each Build first calls Services, which drops the old
 * configuration model and makes the sound, then constructs the board and gives it to SetMachine.
 * The base looks after the model, the memory view and the saved sound records, reaching the
 * particular board's settings and registers through the virtual Settings() and Registers().
 */
#include "emulator/scorpion_kit.h"

#include "core/common/helpers.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"
#include "emulator/scorpion_sound.h"

namespace orvex::emulator {

namespace {

bool Two(scorpion::ScorpKind kind) {
    return kind == scorpion::ScorpKind::Scorpion2;
}

// The shared part the sibling kit made already, or a new one for the first
// Scorpion kit made.
std::shared_ptr<ScorpShared> SharedWithSibling(Emulator& emu, scorpion::ScorpKind kind) {
    // The lookup is for the opposite platform: making the Scorpion 2 kit asks for the Scorpion 1.
    // Shared ownership keeps the controller alive until both kits are gone.
    const boards::PlatformFacts& sibling = Two(kind) ? kScorp1Facts : kScorp2Facts;
    if (emu.KitFor(sibling.Tech) != nullptr) return emu.KitAs<ScorpKit>(sibling).SharedPart();
    return std::make_shared<ScorpShared>();
}

}  // namespace

Scorp2Kit& Scorp2KitOf(Emulator& emu) {
    return emu.KitAs<Scorp2Kit>(kScorp2Facts);
}

Scorp1Kit& Scorp1KitOf(Emulator& emu) {
    return emu.KitAs<Scorp1Kit>(kScorp1Facts);
}

ScorpKit& ScorpKitOf(Emulator& emu, scorpion::ScorpKind kind) {
    // The kind is known only at run time, so the kit comes back as the common base and not as its
    // own type.
    return emu.KitAs<ScorpKit>(Two(kind) ? kScorp2Facts : kScorp1Facts);
}

// The RAM file waits for the board reset, where the MPU4 kit loads its file at once.
ScorpKit::ScorpKit(Emulator& emu, scorpion::ScorpKind kind)
    : BoardKit(emu, Two(kind) ? kScorp2Facts : kScorp1Facts, RAMTiming::AfterReset,
               Two(kind) ? cpu6809::RamBoard::Scorp2 : cpu6809::RamBoard::Scorp1),
      kind_(kind),
      shared_(SharedWithSibling(emu, kind)) {}

scorpion::ScorpMachine ScorpKit::MachineRecords() {
    // The controller comes from the shared part, so rebuilding a board does not make a new one.
    return {RecordsFor(emu_, Running), shared_->Alpha};
}

scorpion::ScorpServices ScorpKit::Services(const BoardServiceSet& services) {
    // Both Build methods come through here, so this one reset covers both boards; calling Services
    // at any other time would also discard the open model.
    config_.reset();
    scorpion::ScorpSoundChips& sound =
        MakeSound<scorpion::ScorpSoundChips, scorpion::RecordingScorpSound>(
            services, [](auto& system) { return std::make_unique<ScorpSoundBoard>(system); });
    return {ServicesFor(services, Frames(services)), sound};
}

// The Scorpion 2 plays no AY-3-8910: its stream's PSG block is the carried
// record, whatever the sound it shares with the Scorpion 1 keeps.
chips::SoundChipRecords ScorpKit::SavedSoundChips() {
    chips::SoundChipRecords records = BoardKit::SavedSoundChips();
    // Only the returned set of pointers loses its AY entry; the sound's own AY record is
    // untouched.
    if (Two(kind_)) records.AY = nullptr;
    return records;
}

// Unlike the MPU4 kit's Config(), this only constructs the model. InitialiseOptionsForm is called
// from ReloadConfigWindow, so a model first reached through TickAutoSpeed has not had that call.
scorpion::ScorpConfigFormModel& ScorpKit::Config() {
    if (!config_) {
        config_ = std::make_unique<scorpion::ScorpConfigFormModel>(
            kind_,
            scorpion::ScorpConfigTargets{Settings(), emu_.CurrentProfile, emu_.Switches,
                                         emu_.Meters, emu_.Solenoids, emu_.PriceKeys, emu_.Layout,
                                         emu_.Run},
            [this] { RefreshSwitchWindow(); });
    }
    return *config_;
}

void ScorpKit::ReloadConfigWindow() {
    config_.reset();
    Config().InitialiseOptionsForm();
}

void ScorpKit::ViewerDisplays(ViewerPicture& picture) const {
    // The base fills the picture first; in the other order it could overwrite the brightness set
    // here.
    BoardKit::ViewerDisplays(picture);
    picture.AlphaBrightness = shared_->Alpha.State.Intensity;
}

// Locked to PC the view shows page 0; locked to another register, the
// chosen bank.
MemoryLockMove ScorpKit::MemoryLock(const debugger::DebuggerState& s) {
    MemoryLockMove move;
    // Selections 1 to 5 mean PC, X, Y, U and S. Anything else returns an unchanged move, which
    // also keeps the array index below in range.
    if (s.LockMemViewToPC == 0 || s.LockToSelect < 1 || s.LockToSelect > 5) return move;
    const cpu6809::M6809Registers& r = Registers();
    const int32_t addresses[] = {r.pc, r.X, r.Y, r.U, r.S};
    move.Page = s.LockToSelect == 1 ? "0" : std::to_string(s.LockToBank);
    // The selection counts from 1 and the array from 0: LockToSelect 3 takes addresses[2], which
    // is Y.
    move.Start = core::DoDecHex16(addresses[s.LockToSelect - 1]);
    move.Draw = MemoryLockMove::Redraw::Always;
    return move;
}

Scorp2Kit::Scorp2Kit(Emulator& emu) : TypedKit(emu, scorpion::ScorpKind::Scorpion2) {}

void Scorp2Kit::Build(const BoardServiceSet& services) {
    const scorpion::ScorpServices boardServices = Services(services);
    auto board = std::make_unique<scorpion::Scorp2Board>(MachineRecords(), boardServices, Options);
    // The port is set while the pointer still has the Scorpion 2 type; SetMachine then takes
    // ownership and leaves board empty.
    board->SetDotMatrixPort(&emu_.DotMatrixPort());
    SetMachine(std::move(board));
}

// The load closes both doors and opens the refill switches.
std::optional<CabinetStart> Scorp2Kit::CabinetAtLoad() const {
    // Each pair is a switch and its starting value: door switches 24 and 25 start at 1, refill
    // switches 26 and 13 at 0.
    return CabinetStart{{{24, 1}, {25, 1}}, {{26, 0}, {13, 0}}};
}

// The page the processor has switched in, as the listing's lines show it.
std::optional<int32_t> Scorp2Kit::ListingPage() {
    // The mask keeps the low two bits, so the page is 0 to 3: a latch value of 6 gives page 2.
    return Board().Latches().Bank & 3;
}

void Scorp2Kit::ClearLayout() {
    // The model goes first, so the next one is built from the cleared option.
    UnloadConfig();
    Options.UseDisplayPort = 0;
}

Scorp1Kit::Scorp1Kit(Emulator& emu) : TypedKit(emu, scorpion::ScorpKind::Scorpion1) {}

void Scorp1Kit::Build(const BoardServiceSet& services) {
    const scorpion::ScorpServices boardServices = Services(services);
    auto board = std::make_unique<scorpion::Scorp1Board>(MachineRecords(), boardServices, Options);
    // This board gets just a way to stop the port, not the port itself. The capture binds the
    // Emulator and not this kit, so the callback relies on the Emulator's lifetime alone.
    board->SetDotMatrixStop([&emu = emu_] { emu.DotMatrixPort().Stop(); });
    SetMachine(std::move(board));
}

std::optional<int32_t> Scorp1Kit::ListingPage() {
    return Board().Latches().Bank & 3;
}

}  // namespace orvex::emulator
