/*
 * Takes a Scorpion layout through loading, running and saving, with the platform given at
 * construction choosing the board, settings and RAM image. LoadRAM only notes which file is wanted
 * and Reset reads it, so the order is LoadRAM, Reset, Run. Configuration steps go to the
 * application's callbacks when those are set and otherwise write the settings straight to the
 * emulator's records.
 */
#include "emulator/scorp_setup.h"

#include "boards/common/slice_loop.h"
#include "cpu6809/ram_image.h"
#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

// Any platform other than Scorpion2 counts as Scorpion 1, here and in WithSettings and RamBoardOf;
// the three have to agree, or a board would run with the other's settings or RAM image.
scorpion::ScorpBoardBase& ScorpSetup::Board() {
    if (tech_ == core::TechType::Scorpion2) return emu_.Scorp2();
    return emu_.Scorp1();
}

// The two settings records are separate types, so f must accept either, and it must return the
// same type for both because the result type is deduced from the two returns.
template <class F>
auto ScorpSetup::WithSettings(F&& f) {
    if (tech_ == core::TechType::Scorpion2) return f(emu_.Scorp2Options);
    return f(emu_.Scorp1Options);
}

void ScorpSetup::ReloadConfigWindow() {
    // A window that is set does the whole job; nothing below runs.
    if (loadConfigWindow_) return loadConfigWindow_();
    WithSettings([&](auto& options) {
        // Every lamp in the layout is overwritten, including any that had times of its own.
        for (render::LampRecord& lamp : emu_.Layout.Lamps) {
            lamp.LampFadeTime = options.FadeTime;
            lamp.LampGlowTime = options.GlowTime;
        }
        emu_.Run.CyclesPerFrame =
            boards::FixedFrameLength(scorpion::kScorpCyclesPerSecond, options.FPSDefault);
    });
}

void ScorpSetup::TickAutoSpeed() {
    if (tickAutoSpeed_) return tickAutoSpeed_();
    // The flag is kept in two places, the run record and the settings, and both are set so that
    // they agree.
    emu_.Run.AutoSpeed = 1;
    WithSettings([](auto& options) { options.AutoSpeed = 1; });
}

void ScorpSetup::LoadROMs(const ProgramRoms& roms) {
    scorpion::ScorpBoardBase& board = Board();
    board.SetRomFolder(roms.Folder);
    board.SetProgramRomNames(roms.Names);
    board.LoadROMs();
}

void ScorpSetup::LoadRAM(const std::filesystem::path& folder, int32_t profile) {
    // A second call before Reset replaces the file noted by the first.
    pendingRAM_ = PendingRAM{folder, profile};
}

namespace {

cpu6809::RamBoard RamBoardOf(core::TechType tech) {
    return tech == core::TechType::Scorpion2 ? cpu6809::RamBoard::Scorp2
                                             : cpu6809::RamBoard::Scorp1;
}

}  // namespace

RAMFile ScorpSetup::SaveRAM(const std::filesystem::path& folder, int32_t profile) {
    return {cpu6809::RAMFilePath(folder, profile),
            cpu6809::RAMImageFileBytes(RamBoardOf(tech_), folder, profile, emu_.Memory())};
}

// The Scorpion resets leave RAM alone; the RAM file follows the reset as
// on the other boards.
void ScorpSetup::Reset() {
    Board().Reset();
    if (pendingRAM_) {
        // The request is copied out and cleared before the read, so one LoadRAM is served by one
        // Reset; a later Reset does not bring the file's contents back over RAM.
        const PendingRAM ram = *pendingRAM_;
        pendingRAM_.reset();
        cpu6809::LoadRAMImage(RamBoardOf(tech_), ram.folder, ram.profile, emu_.Memory(),
                              emu_.Errors);
    }
}

void ScorpSetup::Run() {
    Board().Start();
}

machine::OptionTextError ScorpSetup::SetOption(std::string_view text) {
    return WithSettings([&](auto& options) { return machine::SetOptionText(options, text); });
}

namespace {

scorpion::ScorpServices ServicesOf(const BoardServiceSet& s) {
    return {ServicesFor(s), s.ScorpSound};
}

}  // namespace

std::unique_ptr<boards::Board> MakeScorp2Board(Emulator& emu, const BoardServiceSet& services) {
    auto board = std::make_unique<scorpion::Scorp2Board>(
        scorpion::ScorpMachine{RecordsFor(emu, emu.Scorp2Running), emu.ScorpAlpha},
        ServicesOf(services), emu.Scorp2Options);
    // The port is passed by address and belongs to the Emulator, which must therefore outlive the
    // board. The Scorpion 1 board below is given no port.
    board->SetDotMatrixPort(&emu.DotMatrixPort());
    return board;
}

std::unique_ptr<BoardSetup> MakeScorp2Setup(Emulator& emu) {
    return std::make_unique<ScorpSetup>(emu, core::TechType::Scorpion2);
}

std::unique_ptr<boards::Board> MakeScorp1Board(Emulator& emu, const BoardServiceSet& services) {
    return std::make_unique<scorpion::Scorp1Board>(
        scorpion::ScorpMachine{RecordsFor(emu, emu.Scorp1Running), emu.ScorpAlpha},
        ServicesOf(services), emu.Scorp1Options);
}

std::unique_ptr<BoardSetup> MakeScorp1Setup(Emulator& emu) {
    return std::make_unique<ScorpSetup>(emu, core::TechType::Scorpion1);
}

}  // namespace orvex::emulator
