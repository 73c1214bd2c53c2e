#pragma once
// The MPU3's share of loading and saving a layout, over the Emulator that
// owns the board.

#include <filesystem>
#include <optional>

#include <memory>

#include "emulator/board_registry.h"

namespace orvex::emulator {

class Emulator;

class MPU3Setup final : public BoardSetup {
  public:
    explicit MPU3Setup(Emulator& emulator) : emu_(emulator) {}

    // The configuration window's load applies the lamp times of the options
    // to every lamp.
    void ReloadConfigWindow() override;
    void TickAutoSpeed() override;
    void LoadROMs(const ProgramRoms& roms) override;
    // The RAM file is read after the board reset's clear of RAM, so that the
    // machine starts from what it saved rather than from cleared RAM.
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

std::unique_ptr<boards::Board> MakeMPU3Board(Emulator& emu, const BoardServiceSet& services);
std::unique_ptr<BoardSetup> MakeMPU3Setup(Emulator& emu);

}  // namespace orvex::emulator
