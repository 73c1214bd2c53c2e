#pragma once
// The MPU4's share of loading and saving a layout, over the Emulator that
// owns the board, and the directory of the Emulator's boards.

#include "emulator/board_setup.h"
#include "emulator/mpu3_setup.h"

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

  private:
    Emulator& emu_;
};

// The boards of one Emulator, by platform.
class EmulatorBoards final : public BoardDirectory {
  public:
    explicit EmulatorBoards(Emulator& emulator) : mpu4_(emulator), mpu3_(emulator) {}
    BoardSetup* Find(core::TechType tech) override;

  private:
    MPU4Setup mpu4_;
    MPU3Setup mpu3_;
};

}  // namespace orvex::emulator
