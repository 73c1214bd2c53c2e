#pragma once
// A layout played in the program: the library's Play unpacks it into the
// instance's working folder and loads it, which sets its board running; the
// top-level loop then runs the board's slices, and each emulated frame
// presents the panel. Also the board's services inside the program (frames,
// statistics) and the coins the panel inserts.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "boards/board.h"
#include "boards/common/board_services.h"
#include "core/common/paths.h"
#include "emulator/board_registry.h"
#include "input/panel_host.h"
#include "layoutfiles/layout_data.h"
#include "layoutfiles/layout_load_save.h"
#include "layoutfiles/package.h"
#include "render/model/view_state.h"
#include "savestate/saved_states.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::layoutfiles {
class ComponentPack;
class GameViewer;
struct LocalGameRecord;
}  // namespace orvex::layoutfiles
namespace orvex::render {
class PanelRenderer;
class PanelTextures;
}  // namespace orvex::render
namespace orvex::shell {
class Shell;
}
namespace orvex::sound {
class SoundSystem;
}

namespace orvex::app {

// The meter pulses and long-term counts of the machine, into the shell's
// money statistics.
class ShellStatistics final : public boards::MoneyStatistics {
  public:
    explicit ShellStatistics(shell::Shell& shell) : shell_(shell) {}
    void CountPulse(boards::MoneyKind kind) override;
    void SetLongTerm(boards::MoneyKind kind, double value) override;

  private:
    shell::Shell& shell_;
};

// The end of each emulated frame draws and presents the panel; the end of a
// reset ticks the configuration's Auto Speed box, which keeps it true to
// the speed the reset chose, and reloads the texture filters.
class PanelFrames final : public boards::FrameSink {
  public:
    PanelFrames(emulator::Emulator& emu, shell::Shell& shell, std::function<void()> render)
        : emu_(emu), shell_(shell), render_(std::move(render)) {}
    void Render() override {
        if (render_) render_();
    }
    void AfterReset() override;

  private:
    emulator::Emulator& emu_;
    shell::Shell& shell_;
    std::function<void()> render_;
};

// Coins from the panel, applied to the running board. Only boards that time
// their coins mark one in progress: the MPU4 holds it while its coin pulse
// and lockout last.
class BoardCoinInput final : public input::CoinInput {
  public:
    explicit BoardCoinInput(emulator::Emulator& emu) : emu_(emu) {}
    // The extra sounds the coins play; none until set.
    void SetSamples(chips::SamplePlayback* samples) { samples_ = samples; }
    // The reject flag a saved state carries for the boards that keep none.
    void SetCarriedReject(const int32_t* flag) { carriedReject_ = flag; }
    bool CoinRejectFlag() const override;
    input::CoinWiring Wiring() const override;
    bool CoinInProgress() const override;
    void SetCoinInProgress() override {}
    void SetLastCoinKind(int32_t) override {}
    void SignalCoin(const input::CoinSignal& signal) override;
    void PlayExtraSample(int32_t index) override {
        if (samples_) samples_->PlayExtraSample(index, samples_->ExtraVol(), 0.5f);
    }

  private:
    emulator::Emulator& emu_;
    chips::SamplePlayback* samples_ = nullptr;
    const int32_t* carriedReject_ = nullptr;
};

// The sound side as a game uses it: the extra sounds, the sound ROM step of
// the layout load and the sound side itself.
struct GameSound {
    chips::SamplePlayback* samples = nullptr;
    std::function<void()> loadSoundROMs;
    // The sound state a saved state carries, on which each board's kit
    // makes its sound; null keeps the state in the states and has every
    // board record its sound.
    sound::SoundSystem* system = nullptr;
    // The online session's money side; null keeps the Emulator's stand-in.
    chips::OnlineMoney* online = nullptr;
};

class GameSession {
  public:
    // `renderFrame` draws and presents one panel frame of the running game.
    GameSession(emulator::Emulator& emu, shell::Shell& shell, layoutfiles::ComponentPack& pack,
                core::Paths paths, std::function<void()> renderFrame, GameSound sound = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The panel's textures and size while the device exists (nullptr after).
    void SetPanel(render::PanelTextures* textures, render::WindowSize window);

    // The library's Play: unpacks the selected layout and loads it.
    void Play(layoutfiles::GameViewer& viewer);
    // The board of the loaded layout; nullptr without one.
    boards::Board* Board();
    // The platforms' shares of loading and saving a layout.
    // A shared game's load: unpacks `package` into the working folder and
    // loads its layout under `fileName`, which starts its board; false when
    // no machine came of it.
    bool PlayPackage(const std::filesystem::path& package, const std::string& fileName);
    // One slice of the running board; a stopped board only finishes its stop.
    // A save request from the State menu goes to the board first, which
    // serves it at its next frame boundary.
    void RunSlice();
    // State > Load, between slices: the loaded layout's state file restores
    // the running machine, or a refusal is shown and nothing changes.
    void LoadState();
    savestate::SavedStates& States() { return states_; }
    // What the next frame shows of the board and the session: the speed
    // meter's figures, the triac port, the online flags, and the texture
    // filters the Emulator Options have in force.
    void PrepareFrame(render::PanelRenderer& renderer);
    bool SaveLayout();
    // Whether the loaded layout was edited since it was loaded or saved.
    bool LayoutChanged() { return loader_.LayoutChanged(); }
    // The new-layout wizard's share: its save of the layout it built in the
    // working folder of `instance`, the load that starts it, and the ROM
    // tools' reload of the running board's program ROMs.
    bool SaveBuiltLayout(int32_t instance);
    void LoadBuiltLayout(int32_t instance);
    void ReloadProgramROMs();
    void ReloadDotMatrixROMs();
    // The emulator clear's share: the unpacked package is no longer held.
    void ClearLayoutBuffers();
    // The scan or a preview read a package of this format version.
    void PackageLookedAt(int32_t version) { package_.PackageLookedAt(version); }

    layoutfiles::LayoutFileData& Data() { return data_; }

  private:
    class LoadHooks;
    void ShowStateMessage(const std::string& text);
    // Tells why the record's program ROMs of `profile` cannot run and goes
    // back to the library; false when they can.
    bool ShowRomProblem(const layoutfiles::LocalGameRecord& record, int32_t profile);

    emulator::Emulator& emu_;
    shell::Shell& shell_;
    layoutfiles::ComponentPack& pack_;
    core::Paths paths_;
    ShellStatistics statistics_;
    PanelFrames frames_;
    GameSound sound_;
    layoutfiles::LayoutFileData data_;
    layoutfiles::LayoutPackage package_;

  public:
    // The layout load's lamp-map step, with the package's version.
    std::function<void(int32_t)> createMaps;
    // Makes the map step's files current if it was put off; the save packs
    // the working folder's Map, and the saved package claims a current one.
    std::function<void()> ensureMaps;
    // Once a package is extracted: the loading picture from its intro art.
    std::function<void()> loadIntroArt;
    // A turn of the window between the layout's pictures; false stops the
    // load (see TextureLoadSources::between).
    std::function<bool(int32_t made, int32_t count)> turnWhileLoading;

  private:
    emulator::EmulatorBoards boards_;
    std::unique_ptr<LoadHooks> hooks_;
    layoutfiles::LayoutLoadSave loader_;
    savestate::SavedStates states_;
    render::PanelTextures* textures_ = nullptr;
};

}  // namespace orvex::app
