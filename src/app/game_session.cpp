/*
 * Ties the emulator, the shell and the layout loader into one playable session. Play, PlayPackage
 * and LoadBuiltLayout each reset data_, set the loader's inputs, call LoadLayout and copy its
 * GameRunning into the shell's state. That flag is what Board() goes by, and RunSlice, LoadState
 * and PrepareFrame reach the machine through Board(). While a layout loads, the loader calls back
 * into LoadHooks for textures, menus and statistics. Save and online-end requests are flags in the
 * shell's state, which RunSlice takes up before it runs the board.
 */
#include "app/game_session.h"

#include "boards/dotmatrix/dotmatrix_board.h"
#include "savestate/tech_streams.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/shell/shell.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/triac_port.h"
#include "layoutfiles/component_pack.h"
#include "layoutfiles/game_viewer.h"
#include "layoutfiles/program_rom_check.h"
#include "platform/message_box.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"
#include "render/panel/texture_loader.h"

namespace orvex::app {

namespace {

// Full screen, the wall-time window says nothing of the machine's speed: the
// meter shows the board's real clock instead.
constexpr float kFullScreenShownSpeed = 1.72f;

// The component-pack pictures the panel draws besides the layout's own: the
// plain picture, the panel font and the shortcut overlay.
constexpr int32_t kPlainPictureElement = 1;
// A fixed base plus the renderer's own constant: changing render::kPanelFont also changes which
// pack element is asked for. The shortcut overlay below works the same way.
constexpr int32_t kPanelFontElement = 525 + render::kPanelFont;
constexpr int32_t kShortcutPictureElement = 653 + render::kShortcutPicture;

}  // namespace

// Cash and token pulses go through AddMeterPulse by number, 1 to 4, while refill and VTP raise
// their own counters by one. There is no default case, so a kind added to MoneyKind counts nothing
// until it gets a line here.
void ShellStatistics::CountPulse(boards::MoneyKind kind) {
    shell::MoneyStatistics& money = shell_.Statistics;
    switch (kind) {
        case boards::MoneyKind::CashIn: money.AddMeterPulse(1); break;
        case boards::MoneyKind::CashOut: money.AddMeterPulse(2); break;
        case boards::MoneyKind::TokenIn: money.AddMeterPulse(3); break;
        case boards::MoneyKind::TokenOut: money.AddMeterPulse(4); break;
        case boards::MoneyKind::Refill: money.RefillMeter += 1; break;
        case boards::MoneyKind::VTP: money.VTPMeter += 1; break;
    }
}

// Replaces the stored count instead of adding to it. Refill and VTP have no long-term field here:
// they overwrite the same counters CountPulse raises, so later pulses add to the value set.
void ShellStatistics::SetLongTerm(boards::MoneyKind kind, double value) {
    shell::LongTermScope& longTerm = shell_.Statistics.LongTerm;
    // A float holds whole numbers exactly only up to 16,777,216; a count of 16,777,217 would be
    // stored as 16,777,216.
    const auto units = static_cast<float>(value);
    switch (kind) {
        case boards::MoneyKind::CashIn: longTerm.CashIn = units; break;
        case boards::MoneyKind::CashOut: longTerm.CashOut = units; break;
        case boards::MoneyKind::TokenIn: longTerm.TokenIn = units; break;
        case boards::MoneyKind::TokenOut: longTerm.TokenOut = units; break;
        case boards::MoneyKind::Refill: shell_.Statistics.RefillMeter = units; break;
        case boards::MoneyKind::VTP: shell_.Statistics.VTPMeter = units; break;
    }
}

// The board's kit has ticked its window's Auto box already.
void PanelFrames::AfterReset() {
    shell_.Options.LoadFilterSettings();
}

// Looked up anew at each call, so the wiring follows a change of CurrentTech. A technology without
// a registry entry gets a default CoinWiring.
input::CoinWiring BoardCoinInput::Wiring() const {
    const emulator::BoardEntry* entry = emulator::FindBoardEntry(emu_.CurrentTech);
    return entry != nullptr ? entry->Facts->Coins : input::CoinWiring{};
}

// Either source is enough: with no board and a carried flag of 1 the answer is true. The carried
// flag is read through its pointer at each call, so the integer must live as long as it is set
// here.
bool BoardCoinInput::CoinRejectFlag() const {
    const boards::Board* board = emu_.BoardFor(emu_.CurrentTech);
    return (board != nullptr && board->CoinRejected()) ||
           (carriedReject_ != nullptr && *carriedReject_ != 0);
}

// Asks the Emulator for the board directly, not GameSession::Board(), so the shell's GameRunning
// plays no part. No board means no coin in progress.
bool BoardCoinInput::CoinInProgress() const {
    const boards::Board* board = emu_.BoardFor(emu_.CurrentTech);
    return board != nullptr && board->CoinBusy();
}

void BoardCoinInput::SignalCoin(const input::CoinSignal& signal) {
    emu_.DropCoin(signal);
}

// What loading a layout asks of the program around it.
class GameSession::LoadHooks final : public layoutfiles::LayoutLoadHooks {
  public:
    explicit LoadHooks(GameSession& session) : session_(session) {}

    void LoadTexturesFromFiles() override {
        GameSession& s = session_;
        // SetPanel leaves textures_ null while there is no device; the layout load then goes on
        // without pictures.
        if (s.textures_ == nullptr) return;
        for (int32_t element : {kPlainPictureElement, kPanelFontElement, kShortcutPictureElement})
            s.pack_.LoadComponentElementInGfxMemory(element, *s.textures_);
        render::TextureLoadSources sources;
        // Current can yield no folder; an empty path is passed on then.
        sources.instanceFolder = s.paths_.Current(s.loader_.InstanceNumber).value_or("");
        // The extension is added here, so LayoutFileName must be held without it: "demo" gives
        // "demo.oxd".
        sources.packageName = s.emu_.LayoutFileName + ".oxd";
        sources.componentsFolder = s.paths_.Components();
        sources.currentProfile = s.emu_.CurrentProfile;
        sources.lamps = &s.emu_.Layout.Lamps;
        // The bound comes from the texture sources, so BandGeometry needs at least as many reels.
        // The symbol counts are the ones read during this load, since data_ is reset before it
        // starts.
        for (size_t r = 0; r < sources.reelSymbols.size(); ++r)
            sources.reelSymbols[r] = s.data_.BandGeometry[r].NumSymbols;
        sources.between = s.turnWhileLoading;
        render::LoadTexturesFromFiles(*s.textures_, s.pack_, sources, s.emu_.Errors);
    }
    void SetMainCaption(std::string_view caption) override {
        session_.shell_.State.MainCaption = std::string(caption);
    }
    void CreateMaps() override {
        if (session_.createMaps) session_.createMaps(session_.package_.InternalLayoutVersion());
    }
    void LoadSoundROMs() override {
        if (session_.sound_.loadSoundROMs) session_.sound_.loadSoundROMs();
    }
    void LoadDotMatrixROMs() override {}
    void EnableLayoutMenus() override {
        session_.shell_.Menu.SetEnabled(shell::MenuItem::EditSwitch, true);
        session_.shell_.Menu.SetEnabled(shell::MenuItem::SaveOrvex, true);
    }
    void UncheckDoorSwitchMenu() override {
        session_.shell_.Menu.SetChecked(shell::MenuItem::DoorSwitch, false);
    }
    void UncheckRefillSwitchMenu() override {
        session_.shell_.Menu.SetChecked(shell::MenuItem::RefillSwitch, false);
    }
    // Writing the window's boxes loads its model, so the statistics are
    // worked out from now on whether the window is shown or not.
    void SetStatisticsBoxes(int32_t popIn, int32_t jackpotIn, int32_t percentIn) override {
        shell::StatisticsWindow& form = session_.shell_.StatisticsForm;
        form.SetSettingBox("POPInTxt", std::to_string(popIn));
        form.SetSettingBox("JPInTxt", std::to_string(jackpotIn));
        form.SetSettingBox("PayoutInTxt", std::to_string(percentIn));
    }
    void StartMachineStatistics(layoutfiles::DateTime longTermTime) override {
        session_.shell_.StatisticsForm.StartShortTerm();
        session_.shell_.Statistics.LongTerm.StoredTime = longTermTime;
    }
    void DisableRenderTimer() override { session_.shell_.Panel.RenderTimer.SetEnabled(false); }
    layoutfiles::DateTime Now() override { return session_.shell_.Services.nowDays(); }

  private:
    GameSession& session_;
};

// Members are initialised in the order the header declares them, not the order written here.
// loader_ takes references to data_, package_, paths_, *hooks_ and boards_, and states_ reads
// sound_.system, so those must stay declared ahead of them. LoadHooks only stores its reference to
// the session, which is why it can be made before the session is complete.
GameSession::GameSession(emulator::Emulator& emu, shell::Shell& shell,
                         layoutfiles::ComponentPack& pack, core::Paths paths,
                         std::function<void()> renderFrame, GameSound sound)
    : emu_(emu),
      shell_(shell),
      pack_(pack),
      paths_(std::move(paths)),
      statistics_(shell),
      frames_(emu, shell, std::move(renderFrame)),
      sound_(std::move(sound)),
      package_(emu.Errors),
      boards_(emu),
      hooks_(std::make_unique<LoadHooks>(*this)),
      loader_({emu, data_, package_, paths_, *hooks_, boards_}),
      states_(emu, sound_.system, paths_.ProgramFolder()) {
    // The boards get plain pointers to statistics_ and frames_, members of this session. The
    // destructor therefore installs an empty set, and the session cannot be copied.
    emu_.InstallBoardServices({.sound = sound_.system,
                               .online = sound_.online,
                               .samples = sound_.samples,
                               .statistics = &statistics_,
                               .frames = &frames_});
    // These two boards are attached from the start; RunSlice attaches the running board again
    // before it serves a request, so Attach has to bear repeated calls.
    states_.Attach(MPU4KitOf(emu_).Board());
    states_.Attach(MPU3KitOf(emu_).Board());
}

// The boards leave the session's services, and the sound each kit made on
// the program's sound side, which may go before the Emulator does.
GameSession::~GameSession() {
    emu_.InstallBoardServices({});
}

// The window size goes to the loader and the textures to LoadHooks, so both need to be set before
// a load that should have pictures. The textures are not owned.
void GameSession::SetPanel(render::PanelTextures* textures, render::WindowSize window) {
    textures_ = textures;
    loader_.Window = window;
}

// Checks the chosen record's ROM first, then hands the viewer a set of hooks and lets it drive the
// unpacking and loading. Afterwards it compares the error log and the board's state with what was
// there before, to decide whether to show a message and whether to go back to the library.
void GameSession::Play(layoutfiles::GameViewer& viewer) {
    shell::ShellState& state = shell_.State;
    const int32_t instance = state.InstanceNumber;
    const std::optional<std::filesystem::path> current = paths_.Current(instance);
    if (!current) return;
    // The chosen layout, for the word a person gets if it does not start.
    std::optional<layoutfiles::LocalGameRecord> chosen;
    if (auto position = viewer.LayoutSelection())
        if (const layoutfiles::LocalGameRecord* record = viewer.RecordAt(*position))
            chosen = *record;
    // A missing program ROM, or one of a size the board does not take, would
    // start a dead machine: the user hears which and stays in the library.
    if (chosen && ShowRomProblem(*chosen, viewer.ProfileSelection().value_or(0))) return;
    const size_t errorsBefore = emu_.Errors.Lines().size();
    bool loaded = false;

    // Several hooks capture locals of this method by reference, such as current and loaded, so
    // they may be called only until viewer.Play returns.
    layoutfiles::GameViewerHooks hooks;
    hooks.GameRunning = [&state] { return state.GameRunning != 0; };
    hooks.EnterLoadingScreen = [this, &state] {
        state.FrontEnd.ScreenState = shell::Screen::LayoutRunning;
        shell::Call(shell_.Hooks.loadScreenComponents);
    };
    hooks.SetCurrentProfile = [this](int32_t profile) { emu_.CurrentProfile = profile; };
    hooks.SetLayoutFileName = [this](const std::string& name) {
        emu_.LayoutFileName = name;
        // Until its description is read, errors name the layout by its file,
        // not by the layout played before.
        emu_.Layout.Settings.LayoutName = name;
    };
    hooks.ClearProgress = [this] { shell_.DebugList.Clear(); };
    hooks.AddProgress = [this](std::string_view line) { shell_.DebugList.Add(std::string(line)); };
    hooks.ExtractPackage = [this, &current](const std::filesystem::path& package) {
        package_.ExtractPackageToCurrent(package, *current);
    };
    hooks.LoadIntroArt = loadIntroArt;
    hooks.LoadLayout = [this, &state, instance, &loaded] {
        // Set before the load itself, so that a load that ends without a machine still gets its
        // message below.
        loaded = true;
        // Starts from empty data so that nothing of the layout played before carries over. The
        // loader's fields must be set before LoadLayout, and GameRunning is zeroed so that its
        // value afterwards comes from this load alone.
        data_ = layoutfiles::LayoutFileData{};
        loader_.InstanceNumber = instance;
        loader_.ForcedTech = state.ForcedTech;
        loader_.RomFolder = paths_.LibrariesROMs();
        loader_.GameRunning = 0;
        loader_.LoadLayout(std::to_string(instance));
        state.GameRunning = loader_.GameRunning;
        state.LayoutPackageVersion = package_.InternalLayoutVersion();
    };
    viewer.Play(hooks);
    // Without a load there is nothing to report, and without a selected record there is no layout
    // to name.
    if (!loaded || !chosen) return;
    const auto& lines = emu_.Errors.Lines();
    std::vector<std::string> added;
    // The min covers a log that was cleared during the load: with 5 lines before and 2 now, the
    // loop starts at 2 and adds nothing.
    for (size_t i = std::min(errorsBefore, lines.size()); i < lines.size(); ++i)
        added.push_back(lines[i]);
    const std::string package = std::filesystem::path(chosen->PackagePath).filename().string();
    const bool platformRuns = emu_.BoardFor(emu_.CurrentTech) != nullptr;
    const std::string text =
        layoutfiles::LoadProblemText(*chosen, package, platformRuns, added, paths_.LibrariesROMs());
    // A board that refused its program is no machine to stay on.
    boards::Board* board = Board();
    // Dead means the load claimed a running game but its board is not running. A load that left
    // GameRunning at 0 is not dead; it only gets a message if LoadProblemText has one.
    const bool dead =
        platformRuns && state.GameRunning != 0 && board != nullptr && !board->Running();
    if (dead) {
        shell_.Panel.LeaveGame(false);
        state.FrontEnd.ScreenState = shell::Screen::Library;
        shell::Call(shell_.Hooks.loadScreenComponents);
    }
    // A dead board is reported even when LoadProblemText found nothing to say; the general
    // sentence is used then.
    if (!text.empty() || dead)
        shell_.Services.boxes.Show(
            text.empty() ? "The layout \"" + chosen->LayoutName + "\" (" + package +
                               ") cannot run: its board did not start. Debug > Error Log says why."
                         : text,
            platform::MsgBoxButtons::OK, "Orvex", platform::MsgBoxIcon::Exclamation);
}

// True means the message has been shown and the library screen is back, so the caller must not go
// on to load.
bool GameSession::ShowRomProblem(const layoutfiles::LocalGameRecord& record, int32_t profile) {
    // A profile outside the record's range has no ROM entry to check, so the load is not held
    // back.
    if (profile < 0 || profile >= layoutfiles::kLocalProfiles) return false;
    const shell::ShellState& state = shell_.State;
    const auto tech =
        static_cast<core::TechType>(state.ForcedTech > 0 ? state.ForcedTech - 1 : record.TechType);
    const std::optional<std::string> problem = layoutfiles::ProgramRomProblem(
        tech, paths_.LibrariesROMs(), record.ProgramRom[static_cast<size_t>(profile)]);
    if (!problem) return false;
    const std::string package = std::filesystem::path(record.PackagePath).filename().string();
    shell_.Services.boxes.Show(
        "The layout \"" + record.LayoutName + "\" (" + package + ") cannot run.\n\n" + *problem,
        platform::MsgBoxButtons::OK, "Orvex", platform::MsgBoxIcon::Exclamation);
    shell_.State.FrontEnd.ScreenState = shell::Screen::Library;
    shell::Call(shell_.Hooks.loadScreenComponents);
    return true;
}

// Takes the same steps as Play's load, but without a viewer, a ROM check or message boxes. It also
// returns false when a game is already running, so false does not mean that no machine runs.
bool GameSession::PlayPackage(const std::filesystem::path& package, const std::string& fileName) {
    shell::ShellState& state = shell_.State;
    const int32_t instance = state.InstanceNumber;
    const std::optional<std::filesystem::path> current = paths_.Current(instance);
    if (!current || state.GameRunning) return false;
    try {
        // Only a failed extraction is caught and logged here; an exception from LoadLayout further
        // down reaches the caller.
        package_.ExtractPackageToCurrent(package, *current);
    } catch (const std::exception&) {
        emu_.Errors.LogError("ExtractPackageToCurrent", std::current_exception());
        return false;
    }
    if (loadIntroArt) loadIntroArt();
    // Both names must be set before the load: the texture step builds the package name from the
    // first, and errors use the second until the layout's description is read.
    emu_.LayoutFileName = fileName;
    emu_.Layout.Settings.LayoutName = fileName;
    data_ = layoutfiles::LayoutFileData{};
    loader_.InstanceNumber = instance;
    loader_.ForcedTech = state.ForcedTech;
    loader_.RomFolder = paths_.LibrariesROMs();
    loader_.GameRunning = 0;
    loader_.LoadLayout(std::to_string(instance));
    state.GameRunning = loader_.GameRunning;
    state.LayoutPackageVersion = package_.InternalLayoutVersion();
    return state.GameRunning != 0;
}

// Can be null in two ways: GameRunning is 0, even if the Emulator still has a board for
// CurrentTech, or the Emulator has no board for that technology. Callers have to test the result.
boards::Board* GameSession::Board() {
    if (!shell_.State.GameRunning) return nullptr;
    return emu_.BoardFor(emu_.CurrentTech);
}

// Handles a save request, then an online-end request, then runs the slice. Both requests come
// before the null check, so that a save asked for without a machine is still answered.
void GameSession::RunSlice() {
    boards::Board* board = Board();
    int32_t& request = shell_.State.SaveStateRequest;
    if (request != 0) {
        // Cleared before it is looked at, so a refused request shows its message once and not at
        // each slice.
        request = 0;
        // A board whose technology has no state stream is refused in the same way as no board at
        // all.
        if (board == nullptr || savestate::StreamFor(board->Tech()) == nullptr) {
            ShowStateMessage("No machine is running: nothing was saved.");
        } else {
            // Only asks for the save; it is made while the board runs, so its outcome is looked at
            // after the slice.
            states_.Attach(*board);
            board->RequestSaveState();
        }
    }
    int32_t& end = shell_.State.EndOnlineGameRequest;
    // Unlike a save request, this one stays set while there is no board and is taken up once there
    // is one.
    if (end != 0 && board != nullptr) {
        end = 0;
        // The boards that serve the end at their own frame boundary get it
        // there; the others are served here, between slices, so that
        // leaving an online game always uploads it and stops the machine.
        states_.Attach(*board);
        if (!emu_.KitFor(board->Tech())->RequestOnlineGameEnd()) {
            states_.ServeRequest(false);
            board->Stop();
        }
    }
    if (board == nullptr) return;
    // LastSave keeps its outcome between slices, so testing it alone would repeat an old failure.
    // The count tells whether this slice saved: 3 before and 4 after means the outcome is new.
    const int32_t savesBefore = states_.Saves();
    try {
        // An exception from the board ends that machine, not the program's loop: it is logged and
        // the board is told to stop.
        board->RunSlice();
    } catch (const std::exception& e) {
        emu_.Errors.LogError("MainLoop", core::ErrorNumber::InvalidCall, e.what());
        board->Stop();
    }
    if (states_.Saves() != savesBefore && !states_.LastSave().ok)
        ShowStateMessage(states_.LastSave().message);
}

void GameSession::LoadState() {
    if (Board() == nullptr) {
        ShowStateMessage("No machine is running: there is nothing to load a state into.");
        return;
    }
    const savestate::StateOutcome outcome = states_.LoadFromFile();
    // A load can fail with an empty message, and then nothing is shown.
    if (!outcome.ok && !outcome.message.empty()) ShowStateMessage(outcome.message);
}

void GameSession::ShowStateMessage(const std::string& text) {
    shell_.Services.boxes.Show(text, platform::MsgBoxButtons::OK, "Orvex",
                               platform::MsgBoxIcon::Exclamation);
}

void GameSession::PrepareFrame(render::PanelRenderer& renderer) {
    const shell::TextureFilters& f = shell_.Options.Filters;
    // The values are matched by position, so their order has to follow the order of the fields in
    // the renderer's Filters.
    renderer.Filters = {f.AlphaDisplay, f.Background, f.DotMatrix, f.Lamps, f.Reels, f.Segs7};
    render::PanelStatus& status = renderer.Status;
    const shell::ShellState& state = shell_.State;
    status.OfflineMode = state.OfflineMode;
    status.OnlineGameRunning = state.OnlineGameRunning;
    status.TriacPortORB = emulator::TriacPortORB(emu_);
    // Full screen, the wall-time window says nothing of the machine's speed:
    // a board whose meter then shows its real clock says so in its facts.
    boards::Board* board = Board();
    const emulator::BoardKit* kit = board != nullptr ? emu_.KitFor(board->Tech()) : nullptr;
    // Without a board there is no kit, and both speed figures are set to 0 instead of keeping
    // those of the last game.
    status.ShownSpeed = kit != nullptr ? kit->ShownSpeed(shell_.Display.FullScreen != 0) : 0.0f;
    status.FramesPerEmuSecond = board != nullptr ? board->Speed().FramesPerEmuSecond : 0;
}

bool GameSession::SaveLayout() {
    if (ensureMaps) ensureMaps();
    return loader_.SaveLayout();
}

// The loader keeps this instance number afterwards, so a later SaveLayout goes by it too.
bool GameSession::SaveBuiltLayout(int32_t instance) {
    loader_.InstanceNumber = instance;
    return loader_.SaveLayout();
}

// Loads what already lies in the working folder of `instance`; nothing is unpacked, so
// LayoutPackageVersion keeps its value.
void GameSession::LoadBuiltLayout(int32_t instance) {
    shell::ShellState& state = shell_.State;
    data_ = layoutfiles::LayoutFileData{};
    loader_.InstanceNumber = instance;
    loader_.ForcedTech = state.ForcedTech;
    loader_.RomFolder = paths_.LibrariesROMs();
    loader_.GameRunning = 0;
    loader_.LoadLayout(std::to_string(instance));
    state.GameRunning = loader_.GameRunning;
}

void GameSession::ReloadProgramROMs() {
    emulator::BoardSetup* board = boards_.Find(emu_.CurrentTech);
    if (board == nullptr) return;
    // The clamp keeps a stray profile number inside the array: -1 reads profile 0, and a number
    // past the end reads the last one. It needs at least one profile, since otherwise its upper
    // bound would fall below its lower one.
    const layoutfiles::LayoutProfile& profile = data_.Profiles[size_t(
        std::clamp(emu_.CurrentProfile, 0, int32_t(data_.Profiles.size()) - 1))];
    board->LoadROMs({paths_.LibrariesROMs(), profile.ProRom});
}

void GameSession::ReloadDotMatrixROMs() {
    const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    // Boards whose facts name no dot matrix ROM are left alone.
    if (kit == nullptr || !kit->Facts().DotMatrixROM) return;
    const layoutfiles::LayoutProfile& profile = data_.Profiles[size_t(
        std::clamp(emu_.CurrentProfile, 0, int32_t(data_.Profiles.size()) - 1))];
    emu_.DotMatrix().LoadDotMatrixROM(paths_.LibrariesROMs(), profile.DotRom);
}

void GameSession::ClearLayoutBuffers() {
    package_.ClearPackageBuffers();
    // Resets only the loader's flag; the shell's GameRunning, which Board() tests, is not changed
    // here.
    loader_.GameRunning = 0;
}

}  // namespace orvex::app
