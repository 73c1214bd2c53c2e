#pragma once
// The Castle Rev 1E's share of loading and saving a layout, over the
// Emulator that owns the board. The board has no settings, no configuration
// window to fill and no RAM file.

#include <filesystem>
#include <memory>
#include <string_view>

#include "emulator/board_registry.h"

namespace orvex::emulator {

class Emulator;

class CastleSetup final : public BoardSetup {
  public:
    explicit CastleSetup(Emulator& emulator) : emu_(emulator) {}

    // The configuration window's Load event does nothing.
    void ReloadConfigWindow() override {}
    // No window, no box: the speed stays as it is.
    void TickAutoSpeed() override {}
    void LoadROMs(const ProgramRoms& roms) override;
    void LoadRAM(const std::filesystem::path&, int32_t) override {}
    RAMFile SaveRAM(const std::filesystem::path&, int32_t) override { return {}; }
    void Reset() override;
    void Run() override;
    // The board has no option record: every name is unknown.
    machine::OptionTextError SetOption(std::string_view text) override {
        return text.find('=') == std::string_view::npos ? machine::OptionTextError::Form
                                                        : machine::OptionTextError::Name;
    }

  private:
    Emulator& emu_;
};

std::unique_ptr<boards::Board> MakeCastleBoard(Emulator& emu, const BoardServiceSet& services);
std::unique_ptr<BoardSetup> MakeCastleSetup(Emulator& emu);

}  // namespace orvex::emulator
