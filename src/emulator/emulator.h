#pragma once
// The Emulator owns the program-wide data: the loaded layout's platform and
// profile, the message log and error list, the memory images, the layout
// model with its view and edit state, the machine I/O records, the run
// control and every platform's kit. A test builds a fresh Emulator; nothing of
// it lives in globals.
//
// Its parts refer to one another (the log reads CurrentTech, the error list
// the layout's name), so an Emulator is neither copied nor moved.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "boards/board.h"
#include "boards/common/board_services.h"
#include "boards/common/board_sound.h"
#include "boards/common/price_keys.h"
#include "core/common/memory_images.h"
#include "core/common/opcode_tables.h"
#include "core/common/random.h"
#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "debugger/state/debugger_state.h"
#include "emulator/board_kit.h"
#include "emulator/board_registry.h"
#include "machine/io_records.h"
#include "platform/clock.h"
#include "render/model/edit_state.h"
#include "render/model/layout_model.h"
#include "render/model/view_state.h"

namespace orvex::platform {
class MessageBoxes;
}
namespace orvex::sound {
class SoundSystem;
}
namespace orvex::dotmatrix {
class DotMatrixBoard;
}
namespace orvex::scorpion {
class DotMatrixPort;
}

namespace orvex::emulator {

class Emulator {
  public:
    explicit Emulator(platform::MessageBoxes& boxes);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // The loaded layout's platform and selected profile (0-15).
    core::TechType CurrentTech = core::TechType::MPU4;
    int32_t CurrentProfile = 0;
    // The loaded layout's package name, without folder and extension; empty
    // while no layout is loaded.
    std::string LayoutFileName;

    render::LayoutModel Layout;
    render::ViewState View;
    render::EditState Edit;

    machine::SwitchMatrix Switches;
    machine::MeterTable Meters;
    machine::SolenoidTable Solenoids;
    machine::MeterPulseTimers MeterPulses;
    machine::LampStrobe Strobe;
    machine::RunControl Run;

    // The key plugs chosen per profile, which every board's window and
    // saved state share. A board's own settings and run flags are its kit's.
    boards::PriceKeyChoices PriceKeys;

    // The debugger settings the cores and memory maps consult, and the
    // program-wide opcode table view the board resets fill.
    debugger::DebuggerSettings Debug;
    core::OpcodeTables OpTables;

    // The status log reads CurrentTech; its halting lines stop the board it
    // names through HaltBoard.
    core::MessageLog Log{CurrentTech};
    // Error lines carry the loaded layout's name.
    core::ErrorList Errors;

    core::MemoryImages& Memory() { return *memory_; }
    const core::MemoryImages& Memory() const { return *memory_; }

    // Where the boards hook their run control in: a halting log line calls
    // the board hook with the platform to stop (after the MPU4's own flags
    // are cleared when it is the MPU4), and the dot-matrix hook for the
    // dot-matrix board's processor.
    void SetHaltHooks(std::function<void(core::TechType)> haltBoard,
                      std::function<void()> haltDotMatrix);

    // The emulator clear's share of the data owned here: the switch matrix,
    // the memory images (the whole RAM image), the lamp-multiplex state and
    // the layout model's cleared fields, and each kit's share (see
    // BoardKit::ClearLayout). The caller releases textures, ROM names and
    // the other windows.
    void ClearLayoutData();

    // The services a board reaches outside the machine. Until the program
    // installs its own, the Emulator's stand-ins serve: a steady clock, a
    // seeded generator and recording money, statistics and frames. Each
    // kit makes its board's sound on the program's sound side, or records
    // it without one; a sound given here (tests and benchmarks look into
    // it) serves the board it fits in place of the kit's own.
    struct BoardServices {
        const platform::Clock* clock = nullptr;
        core::Random* random = nullptr;
        sound::SoundSystem* sound = nullptr;
        chips::OnlineMoney* online = nullptr;
        chips::SamplePlayback* samples = nullptr;
        boards::MoneyStatistics* statistics = nullptr;
        boards::FrameSink* frames = nullptr;
        boards::BoardSound* boardSound = nullptr;
    };
    // Rebuilds the boards on the given services; null entries keep the
    // stand-ins. The boards' own state starts afresh.
    void InstallBoardServices(const BoardServices& services);

    // The kit of a platform; nullptr for platforms not emulated.
    BoardKit* KitFor(core::TechType tech);
    const BoardKit* KitFor(core::TechType tech) const;
    // The board of a platform; nullptr for platforms not yet emulated.
    boards::Board* BoardFor(core::TechType tech);
    // The kit a facts row describes, as its own class: a board's own code
    // reaches its kit through its row, never through a platform number.
    template <class K>
    K& KitAs(const boards::PlatformFacts& facts) {
        return static_cast<K&>(*KitFor(facts.Tech));
    }

    // The dot-matrix board a Scorpion 2 machine may carry, and the port the
    // Scorpion 2 map reaches it through. It lives as long as the emulator.
    dotmatrix::DotMatrixBoard& DotMatrix() { return *dotMatrix_; }
    scorpion::DotMatrixPort& DotMatrixPort() { return *dotMatrixPort_; }

    // A coin from the panel (or a tool playing its part) to the running
    // board. A signal that takes the platform's coin delay is held for the
    // loaded configuration window's "Coin Delay", so that both kinds of coin
    // last alike.
    void DropCoin(input::CoinSignal signal);

  private:
    void HaltBoard(core::TechType tech);
    void HaltDotMatrix();

    // Held apart: the images are large and the Emulator itself may live on
    // a stack.
    std::unique_ptr<core::MemoryImages> memory_;
    platform::MessageBoxes& boxes_;
    platform::SteadyClock steadyClock_;
    core::SeededRandom seededRandom_;
    boards::RecordingOnlineMoney recordingOnline_;
    boards::RecordingSamples recordingSamples_;
    boards::RecordingStatistics recordingStatistics_;
    boards::CountingFrameSink countingFrames_;
    // Made from the board directory, indexed by platform number.
    std::array<std::unique_ptr<BoardKit>, core::kTechTypeCount> kits_;
    std::unique_ptr<dotmatrix::DotMatrixBoard> dotMatrix_;
    std::unique_ptr<scorpion::DotMatrixPort> dotMatrixPort_;
    std::function<void(core::TechType)> haltBoardHook_;
    std::function<void()> haltDotMatrixHook_;
};

}  // namespace orvex::emulator
