#pragma once
// The Scorpion 2's and Scorpion 1's share of loading and saving a layout,
// over the Emulator that owns the boards. One class serves both; the
// platform picks the board, its settings record and its RAM file.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "emulator/board_registry.h"

namespace orvex::scorpion {
class ScorpBoardBase;
}

namespace orvex::emulator {

class Emulator;

class ScorpSetup final : public BoardSetup {
  public:
    ScorpSetup(Emulator& emulator, core::TechType tech) : emu_(emulator), tech_(tech) {}

    // The configuration window's load: the application's window, loaded
    // afresh, passes the settings on; without one, the lamp times of the
    // settings go to every lamp and the frame rate to the loop.
    void ReloadConfigWindow() override;
    void TickAutoSpeed() override;
    // The application's configuration window: its fresh load, and its
    // "Auto" box ticked.
    void SetConfigWindow(std::function<void()> load, std::function<void()> tickAuto) {
        loadConfigWindow_ = std::move(load);
        tickAutoSpeed_ = std::move(tickAuto);
    }
    void LoadROMs(const ProgramRoms& roms) override;
    // The RAM file is read after the board reset.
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

    scorpion::ScorpBoardBase& Board();
    template <class F>
    auto WithSettings(F&& f);

    Emulator& emu_;
    core::TechType tech_;
    std::optional<PendingRAM> pendingRAM_;
    std::function<void()> loadConfigWindow_;
    std::function<void()> tickAutoSpeed_;
};

std::unique_ptr<boards::Board> MakeScorp2Board(Emulator& emu, const BoardServiceSet& services);
std::unique_ptr<BoardSetup> MakeScorp2Setup(Emulator& emu);
std::unique_ptr<boards::Board> MakeScorp1Board(Emulator& emu, const BoardServiceSet& services);
std::unique_ptr<BoardSetup> MakeScorp1Setup(Emulator& emu);

}  // namespace orvex::emulator
