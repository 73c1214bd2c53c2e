#pragma once
// The program's side of taking over a shared online game: the library's
// package is loaded as a layout, the received state is checked by the
// saved-state loader against that machine before it replaces anything, and
// a failed check leaves the player where they were.

#include <filesystem>
#include <functional>

#include "online/take_over.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::shell {
class Shell;
}

namespace orvex::app {

class GameSession;

struct SharedGameParts {
    emulator::Emulator& emu;
    shell::Shell& shell;
    GameSession& session;
    std::filesystem::path layoutsFolder;
};

online::TakeOverHost MakeTakeOverHost(SharedGameParts parts);

}  // namespace orvex::app
