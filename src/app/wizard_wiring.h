#pragma once
// The wizard window's reach into the running program: the loaded layout's
// ROM names and their reloads for the ROM change tools.

#include "wizard/wizard_form.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::sound {
class SoundSystem;
class SoundTool;
}  // namespace orvex::sound

namespace orvex::app {

class GameSession;

class SessionRomTarget final : public wizard::RomToolTarget {
  public:
    SessionRomTarget(emulator::Emulator& emu, GameSession& session, sound::SoundSystem& sound,
                     sound::SoundTool& tool)
        : emu_(emu), session_(session), sound_(sound), tool_(tool) {}

    std::array<std::string, wizard::kRomSlots>& Names(wizard::RomKind kind) override;
    void Reload(wizard::RomKind kind) override;
    void ClearSoundROM() override;

  private:
    emulator::Emulator& emu_;
    GameSession& session_;
    sound::SoundSystem& sound_;
    sound::SoundTool& tool_;
};

}  // namespace orvex::app
