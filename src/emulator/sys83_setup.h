#pragma once
// The System 83's share of loading and saving a layout, over the Emulator
// that owns the board, and the board's row of the board directory.

#include <filesystem>
#include <memory>
#include <optional>

#include "emulator/board_registry.h"

namespace orvex::emulator {

class Emulator;

class SYS83Setup final : public BoardSetup {
  public:
    explicit SYS83Setup(Emulator& emulator) : emu_(emulator) {}

    void ReloadConfigWindow() override;
    void TickAutoSpeed() override;
    void LoadROMs(const ProgramRoms& roms) override;
    // As on the MPU3, the RAM file is read after the board reset's clear of
    // RAM, so that the machine starts from what it saved.
    void LoadRAM(const std::filesystem::path& folder, int32_t profile) override;
    RAMFile SaveRAM(const std::filesystem::path& folder, int32_t profile) override;
    void Reset() override;
    void Run() override;
    machine::OptionTextError SetOption(std::string_view text) override;

  private:
    struct PendingRAM {
        std::filesystem::path folder;
        int32_t profile = 0;
    };

    Emulator& emu_;
    std::optional<PendingRAM> pendingRAM_;
};

std::unique_ptr<boards::Board> MakeSYS83Board(Emulator& emu, const BoardServiceSet& services);
std::unique_ptr<BoardSetup> MakeSYS83Setup(Emulator& emu);

}  // namespace orvex::emulator
