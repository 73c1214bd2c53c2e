#pragma once
// The Emulator owns the program-wide data: the loaded layout's platform and
// profile, the message log and error list, the memory images, the layout
// model with its view and edit state, the machine I/O records, the run
// control and the MPU4 settings. A test builds a fresh Emulator; nothing of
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
#include "boards/castle/castle_board.h"
#include "boards/dotmatrix/dotmatrix_board.h"
#include "boards/m1/m1_board.h"
#include "boards/m1sys85/m1sys85_options.h"
#include "boards/m1sys85/windows/m1sys85_config_form.h"
#include "boards/mpu3/mpu3_board.h"
#include "boards/mpu3sys83/mpu3sys83_options.h"
#include "boards/mpu3sys83/windows/mpu3sys83_windows.h"
#include "boards/mpu4/mpu4_board.h"
#include "boards/mpu4/mpu4_config.h"
#include "boards/mpu4/mpu4_options.h"
#include "boards/scorpion/scorp1_board.h"
#include "boards/scorpion/scorp2_board.h"
#include "boards/scorpion/scorpion_options.h"
#include "boards/sys83/sys83_board.h"
#include "boards/sys85/sys85_board.h"
#include "chips/scorpalpha/scorp_alpha.h"
#include "core/common/memory_images.h"
#include "core/common/opcode_tables.h"
#include "core/common/random.h"
#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "debugger/state/debugger_state.h"
#include "emulator/board_registry.h"
#include "emulator/castle_kit.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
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

namespace orvex::emulator {

class Emulator {
  public:
    explicit Emulator(platform::MessageBoxes& boxes);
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

    mpu4::MPU4Options MPU4Options;
    mpu4::MPU4RunFlags MPU4Running;
    mpu4::MPU4SoundSettings MPU4Sound;
    boards::KeyChoices MPU4Keys;

    mpu3sys83::MPU3Options MPU3Options;
    mpu3::MPU3RunFlags MPU3Running;
    mpu3sys83::SYS83Options SYS83Options;
    // The System 83 DIP banks as its sound chip's port images.
    mpu3sys83::SYS83DipPorts SYS83DipPorts;
    sys83::SYS83RunFlags SYS83Running;

    scorpion::Scorp2Config Scorp2Options;
    scorpion::ScorpRunFlags Scorp2Running;
    scorpion::Scorp1Config Scorp1Options;
    scorpion::ScorpRunFlags Scorp1Running;
    castle::CastleRunFlags CastleRunning;
    // The alphanumeric display controller both Scorpion boards feed.
    chips::ScorpAlphaController ScorpAlpha;
    m1sys85::M1Config M1Config;
    m1::M1RunFlags M1Running;
    m1sys85::SYS85Config SYS85Config;
    sys85::SYS85RunFlags SYS85Running;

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
    // the layout model's cleared fields, and unloads the boards'
    // configuration models. The caller releases textures, ROM names and the other windows.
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
    mpu4::MPU4Board& MPU4() { return KitAs<MPU4Kit>(kMPU4Facts).Board(); }
    mpu3::MPU3Board& MPU3() { return KitAs<MPU3Kit>(kMPU3Facts).Board(); }
    sys83::SYS83Board& SYS83() { return KitAs<SYS83Kit>(kSYS83Facts).Board(); }
    scorpion::Scorp2Board& Scorp2() {
        return static_cast<scorpion::Scorp2Board&>(KitAs<ScorpKit>(kScorp2Facts).Board());
    }
    scorpion::Scorp1Board& Scorp1() {
        return static_cast<scorpion::Scorp1Board&>(KitAs<ScorpKit>(kScorp1Facts).Board());
    }
    m1::M1Board& M1() { return static_cast<m1::M1Board&>(KitAs<M1SYS85Kit>(kM1Facts).Machine()); }
    sys85::SYS85Board& SYS85() {
        return static_cast<sys85::SYS85Board&>(KitAs<M1SYS85Kit>(kSYS85Facts).Machine());
    }
    castle::CastleBoard& Castle() { return KitAs<CastleKit>(kCastleFacts).Board(); }

    // The dot-matrix board a Scorpion 2 machine may carry, and the port the
    // Scorpion 2 map reaches it through. It lives as long as the emulator.
    dotmatrix::DotMatrixBoard& DotMatrix() { return *dotMatrix_; }
    scorpion::DotMatrixPort& DotMatrixPort() { return *dotMatrixPort_; }

    // The configuration windows' models, which the kits own (see there);
    // whether one is loaded and its unloading are every kit's questions.
    mpu4::MPU4ConfigModel& MPU4Config() { return KitAs<MPU4Kit>(kMPU4Facts).Config(); }
    mpu3sys83::MPU3ConfigModel& MPU3Config() { return KitAs<MPU3Kit>(kMPU3Facts).Config(); }
    mpu3sys83::SYS83ConfigModel& SYS83Config() { return KitAs<SYS83Kit>(kSYS83Facts).Config(); }
    m1sys85::ConfigFormModel& M1SYS85Config(m1sys85::Board6809 kind) {
        return KitAs<M1SYS85Kit>(M1SYS85Kit::FactsOf(kind)).Config();
    }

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
