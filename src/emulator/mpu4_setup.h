#pragma once
// The MPU4's share of loading and saving a layout, over the Emulator that
// owns the board, and the board's row of the board directory.

#include <memory>

#include "emulator/board_registry.h"

namespace orvex::emulator {

class Emulator;

class MPU4Setup final : public BoardSetup {
  public:
    explicit MPU4Setup(Emulator& emulator) : emu_(emulator) {}

    void ReloadConfigWindow() override;
    void TickAutoSpeed() override;
    void LoadROMs(const ProgramRoms& roms) override;
    void LoadRAM(const std::filesystem::path& folder, int32_t profile) override;
    RAMFile SaveRAM(const std::filesystem::path& folder, int32_t profile) override;
    void Reset() override;
    // Without a program the board logs "No MPU4 program loaded" and stays
    // stopped.
    void Run() override;
    machine::OptionTextError SetOption(std::string_view text) override;

  private:
    Emulator& emu_;
};

std::unique_ptr<boards::Board> MakeMPU4Board(Emulator& emu, const BoardServiceSet& services);
std::unique_ptr<BoardSetup> MakeMPU4Setup(Emulator& emu);

}  // namespace orvex::emulator
