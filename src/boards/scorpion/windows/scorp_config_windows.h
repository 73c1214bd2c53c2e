#pragma once
// The two Scorpion configuration windows' models for a program without the
// application's views (orvex-headless): loaded by every layout load through
// the board's set-up, whether or not a window is ever drawn, ticked "Auto"
// after it, and read for the "Coin Delay" of every coin the panel drops.

#include <array>
#include <memory>

#include "boards/scorpion/windows/scorp_config_form.h"

namespace orvex::emulator {
class Emulator;
class BoardDirectory;
}  // namespace orvex::emulator

namespace orvex::scorpion {

class ScorpConfigWindows {
  public:
    // Installs itself in the Scorpion set-ups of `boards` and as the
    // Emulator's coin delay; both must outlive it.
    ScorpConfigWindows(emulator::Emulator& emu, emulator::BoardDirectory& boards);
    ~ScorpConfigWindows();
    ScorpConfigWindows(const ScorpConfigWindows&) = delete;
    ScorpConfigWindows& operator=(const ScorpConfigWindows&) = delete;

    // The loaded window's model; nullptr before the first load.
    ScorpConfigFormModel* Loaded(ScorpKind kind) { return Slot(kind).get(); }

  private:
    std::unique_ptr<ScorpConfigFormModel>& Slot(ScorpKind kind) {
        return models_[kind == ScorpKind::Scorpion2 ? 0 : 1];
    }
    ScorpConfigFormModel& Model(ScorpKind kind);
    void Load(ScorpKind kind);

    emulator::Emulator& emu_;
    std::array<std::unique_ptr<ScorpConfigFormModel>, 2> models_;
};

}  // namespace orvex::scorpion
