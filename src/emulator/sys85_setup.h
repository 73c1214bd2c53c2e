#pragma once
// The SYS85's share of loading and saving a layout, over the Emulator that
// owns the board, and the board's row of the board directory.

#include <filesystem>
#include <memory>

#include "emulator/board_registry.h"

namespace orvex::emulator {

class Emulator;

class SYS85Setup final : public BoardSetup {
  public:
    explicit SYS85Setup(Emulator& emulator) : emu_(emulator) {}

    // Loads the configuration window afresh, unseen: its fill applies the
    // settings.
    void ReloadConfigWindow() override;
    void TickAutoSpeed() override;
    void LoadROMs(const ProgramRoms& roms) override;
    // The board's reset leaves RAM alone, so the file is read at once.
    void LoadRAM(const std::filesystem::path& folder, int32_t profile) override;
    RAMFile SaveRAM(const std::filesystem::path& folder, int32_t profile) override;
    void Reset() override;
    void Run() override;
    machine::OptionTextError SetOption(std::string_view text) override;

  private:
    Emulator& emu_;
};

std::unique_ptr<boards::Board> MakeSYS85Board(Emulator& emu, const BoardServiceSet& services);
std::unique_ptr<BoardSetup> MakeSYS85Setup(Emulator& emu);

}  // namespace orvex::emulator
