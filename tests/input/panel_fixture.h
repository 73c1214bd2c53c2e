/*
 * Gives the panel input tests a ready PanelInput whose whole surroundings they can set and read.
 * Events go in through the panel, and effects come back as changed layout, view, edit, switch or
 * chat records, or through the host, coin and front end fakes. The host and coin fakes point at
 * the fixture's tech member, so assigning it changes the platform for both in the middle of a
 * test. The fakes hold state but have no clock, so a test that needs time to pass changes their
 * fields itself.
 */
#pragma once
// A panel input over fresh model records, with recording fakes for the
// program around it. Fakes log each call as one text line.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/random.h"
#include "core/common/status_log.h"
#include "emulator/board_registry.h"
#include "input/coin_signals.h"
#include "input/panel_input.h"
#include "platform/message_box.h"

namespace orvex::input::testing {

// The fixture's boards wired as their facts rows wire them: the MPU4 through
// the Mars mechanism, the Castle boards with no panel coins, the others with
// six coin lines.
inline CoinWiring WiringOf(const core::TechType* tech) {
    using core::TechType;
    // Without a platform the wiring is the same empty one the Castle boards get, so a fake whose
    // tech was not set acts like a board without coin timing or windows.
    if (tech == nullptr) return {};
    switch (*tech) {
        case TechType::MPU4: return {CoinWiringKind::MarsPattern, 0};
        case TechType::CastleRev1E:
        case TechType::CastleRev2A:
        case TechType::SpAce: return {};
        // A platform not named above gets six coin lines, and through them windows and resets. One
        // that has none of these needs its own case.
        default: return {CoinWiringKind::CoinLines, 6};
    }
}

// Plays the program around the panel. The defaults describe a running game with no mini game,
// online play, challenge or chat, so a test sets just the flags it is about. Actions are added to
// calls in order, with their arguments as part of the text.
class FakeHost final : public PanelHost {
  public:
    bool gameRunning = true;
    bool miniGame = false;
    bool online = false;
    bool challenge = false;
    bool chatShown = false;
    bool autoSpeed = false;
    bool muted = false;
    int32_t autoSizeResult = 0;
    int32_t menuEnableResult = 0;
    int32_t* backBright = nullptr;  // where the brightness box's handler stores
    // The platform the panel runs; the boards with a coin timing have their
    // configuration and switch windows.
    const core::TechType* tech = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> multiSelList;
    std::vector<PointerShape> pointers;

    // Compares the whole line, so a call logged with an argument must be asked for with it:
    // "AntiAlias 1" and not "AntiAlias".
    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }

    bool GameRunning() const override { return gameRunning; }
    bool MiniGameActive() const override { return miniGame; }
    bool OnlineGameRunning() const override { return online; }
    bool ChallengeActive() const override { return challenge; }
    bool ChatOverlayShown() const override { return chatShown; }
    render::WindowSize PanelWindow() const override { return {1024.0f, 768.0f}; }
    void RefreshSwitchWindow() override { calls.push_back("RefreshSwitchWindow"); }
    void ExitGame() override { calls.push_back("ExitGame"); }
    // This is how a new brightness reaches the layout here: the text goes to the box, and the box
    // stores the number. The call is logged first, so it shows even where nothing is stored.
    // std::stoi throws if the text does not start with a number.
    void WriteBackBrightBox(std::string_view text) override {
        calls.push_back("BackBright " + std::string(text));
        // A platform without its windows has no box: the brightness stays.
        if (backBright && PlatformWindows()) *backBright = std::stoi(std::string(text));
    }
    void SetAntiAliasStates(int32_t on) override {
        calls.push_back("AntiAlias " + std::to_string(on));
    }
    // Among the fixture's boards, those with a coin timing are the ones with windows, so the
    // wiring answers both questions.
    bool PlatformWindows() const override { return WiringOf(tech).Timed(); }
    // The text differs between play and edit mode. It is empty when there is no platform or no
    // facts row for it, and the view refers to the row's own text, so it is valid only as long as
    // that row.
    std::string_view TechResetText(bool play) const override {
        const boards::PlatformFacts* facts = tech ? emulator::PlatformFactsOf(*tech) : nullptr;
        if (facts == nullptr) return {};
        return play ? facts->Reset.Play : facts->Reset.Edit;
    }
    // Boards with windows restart in both modes and Castle Rev 1E in edit mode alone. The other
    // two boards without windows do not restart at all, even where they have a reset text.
    bool BoardResets(bool play) const override {
        return PlatformWindows() || (!play && tech && *tech == core::TechType::CastleRev1E);
    }
    bool AutoSpeedTicked() const override { return autoSpeed; }
    // Changes the flag and logs nothing, so a test reads autoSpeed rather than the call list.
    // SetAllMuted works the same way with muted.
    void SetAutoSpeedTicked(bool ticked) override { autoSpeed = ticked; }
    void ShowConfigWindow() override { calls.push_back("ShowConfigWindow"); }
    void ShowSwitchWindow() override { calls.push_back("ShowSwitchWindow"); }
    void ToggleEditMode() override { calls.push_back("ToggleEditMode"); }
    void ToggleSpeedMeter() override { calls.push_back("ToggleSpeedMeter"); }
    void GridUnusedLamps() override { calls.push_back("GridUnusedLamps"); }
    void HideUnusedLamps() override { calls.push_back("HideUnusedLamps"); }
    void ToggleLampAutoSizeBox() override { calls.push_back("ToggleLampAutoSizeBox"); }
    bool MachineMuted() const override { return muted; }
    void SetAllMuted(bool m) override { muted = m; }
    void SaveLayout() override { calls.push_back("SaveLayout"); }
    void ShowWizard() override { calls.push_back("ShowWizard"); }
    void StopBoard() override { calls.push_back("StopBoard"); }
    void ResetBoard() override { calls.push_back("ResetBoard"); }
    void RunBoard() override { calls.push_back("RunBoard"); }
    void SetRenderTimer(bool on) override {
        calls.push_back(on ? "RenderTimer on" : "RenderTimer off");
    }
    void RefreshTools(render::EditKind kind) override {
        calls.push_back("RefreshTools " + std::to_string(static_cast<int>(kind)));
    }
    void ShowToolTab(render::EditKind kind, int32_t number, int32_t led) override {
        calls.push_back("ShowToolTab " + std::to_string(static_cast<int>(kind)) + " " +
                        std::to_string(number) + " " + std::to_string(led));
    }
    // Logs the lamp but not the point, and returns whatever the test put in autoSizeResult.
    int32_t LampAutoSize(int32_t lamp, int32_t x, int32_t y) override {
        calls.push_back("LampAutoSize " + std::to_string(lamp));
        return autoSizeResult;
    }
    int32_t CheckForMenuEnable(int32_t x, int32_t y) override { return menuEnableResult; }
    void OpenLampArtMenu(float, float) override { calls.push_back("OpenLampArtMenu"); }
    void ClearMultiSelList() override { multiSelList.clear(); }
    void AddMultiSelListEntry(std::string_view entry) override { multiSelList.emplace_back(entry); }
    void SetPointer(PointerShape shape) override { pointers.push_back(shape); }
    void SendChatLine() override { calls.push_back("SendChatLine"); }
    // The shift value is left out of the line, so a test can check which key arrived but not its
    // modifiers.
    void ChatKeyDown(int32_t keyCode, int32_t shift) override {
        calls.push_back("ChatKeyDown " + std::to_string(keyCode));
    }
};

// Records what the panel does with coins and answers its questions from plain fields. Nothing here
// clears inProgress: after an accepted coin the test must set it to false itself to let the next
// one in. Signalling a coin does not set the flag either, which makes a missing SetCoinInProgress
// call visible.
class FakeCoins final : public CoinInput {
  public:
    const core::TechType* tech = nullptr;
    bool reject = false;
    bool inProgress = false;
    // Starts at -1, which is no coin type in the tests, so a recorded kind 0 can be told from
    // none.
    int32_t lastCoinKind = -1;
    std::vector<CoinSignal> signals;
    std::vector<int32_t> samples;

    bool CoinRejectFlag() const override { return reject; }
    CoinWiring Wiring() const override { return WiringOf(tech); }
    bool CoinInProgress() const override { return inProgress; }
    void SetCoinInProgress() override { inProgress = true; }
    void SetLastCoinKind(int32_t coinType) override { lastCoinKind = coinType; }
    void SignalCoin(const CoinSignal& signal) override { signals.push_back(signal); }
    void PlayExtraSample(int32_t index) override { samples.push_back(index); }
};

// Logs the button of each mouse event and drops the modifiers and the position. With failDown set,
// a press throws before it is logged, so calls gets no line for it.
class FakeFrontEnd final : public FrontEndInput {
  public:
    std::vector<std::string> calls;
    bool failDown = false;
    void FrontEndMouseDown(int32_t b, int32_t, float, float) override {
        if (failDown) throw std::runtime_error("front end failed");
        calls.push_back("down " + std::to_string(b));
    }
    void FrontEndMouseMove(int32_t b, int32_t, float, float) override {
        calls.push_back("move " + std::to_string(b));
    }
    void FrontEndMouseUp(int32_t b, int32_t, float, float) override {
        calls.push_back("up " + std::to_string(b));
    }
    void FrontEndPointerGone() override { calls.push_back("gone"); }
};

class PanelFixture : public ::testing::Test {
  protected:
    // The members, panel included, are built before this body runs, so the fakes have no platform
    // yet while PanelInput is being constructed. The pointers lead to members of the same fixture
    // and stay valid as long as the fakes do.
    PanelFixture() {
        host.backBright = &layout.Settings.LayoutBackBright;
        host.tech = &tech;
        coins.tech = &tech;
    }

    // A drawn lamp at canvas (x, y) of w x h.
    render::LampRecord& Lamp(int32_t n, float x, float y, int32_t w, int32_t h) {
        render::LampRecord& lamp = layout.Lamps[static_cast<size_t>(n)];
        lamp.LampX = x;
        lamp.LampY = y;
        lamp.LampW = w;
        lamp.LampH = h;
        // A lamp with draw type 0 counts as undrawn and takes no clicks, so a test that wants one
        // sets 0 after this call.
        lamp.LampDrawType = 3;
        return lamp;
    }

    // The order of these members matters, because C++ builds them from top to bottom: log needs
    // tech, errors needs layoutName and boxes, and panel needs nearly all of them. Panel therefore
    // comes last and is also destroyed first.
    render::LayoutModel layout;
    render::ViewState view;
    render::EditState edit;
    machine::SwitchMatrix switches;
    render::ChatOverlay chat;
    core::TechType tech = core::TechType::MPU4;
    int32_t profile = 0;
    int32_t marsType = 0;
    core::MessageLog log{tech};
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    // The fixed seed makes random choices, such as coin sounds, the same on each run.
    core::SeededRandom random{7};
    FakeHost host;
    FakeCoins coins;
    FakeFrontEnd frontEnd;
    PanelInput panel{PanelContext{layout, view, edit, switches, chat, tech, profile, marsType, log,
                                  errors, random},
                     host, coins, frontEnd};

    // Reads the switch in the current profile. Tests that write through At(n, 0) meet the same
    // entry as long as profile stays 0.
    int32_t SwitchState(int32_t n) const { return switches.At(n, profile).State; }
};

}  // namespace orvex::input::testing
