#pragma once
// The "Emulator Options" window's model: texture filters per element class,
// the alphanumeric display graphics, the chat overlay and chat options, the
// running total, mini games and the window offset. Every choice takes effect
// at once; the filters are also written as soon as they change.

#include <array>
#include <cstdint>
#include <string>

#include "core/common/control.h"
#include "core/common/settings.h"
#include "core/shell/list_control.h"
#include "core/shell/shell_state.h"

namespace orvex::shell {

class OnlineClient;
struct DisplaySettings;

// The texture filters in force, 0 "Disabled" to 3 "Anisotropic".
struct TextureFilters {
    int32_t Lamps = 0;
    int32_t DotMatrix = 0;
    int32_t Background = 0;
    int32_t Reels = 0;
    int32_t Segs7 = 0;
    int32_t AlphaDisplay = 0;
};

class EmulatorOptions {
  public:
    enum Filter { Lamps, DotMatrix, Background, Reels, Segs7, AlphaDisplay, kFilterCount };
    static constexpr std::array<std::string_view, kFilterCount> kFilterKeys = {
        "LampsFilter", "DotMatrixFilter", "BackgroundFilter",
        "ReelsFilter", "Segs7Filter",     "AlphaDisplayFilter"};

    // `alphaGfxType` is the graphics type of the first alphanumeric display,
    // the value "Alpha Graphics" chooses.
    EmulatorOptions(core::StartUpSettings& settings, ShellState& state,
                    const DisplaySettings& display, OnlineClient& online, const ShellHooks& hooks,
                    int32_t& alphaGfxType);

    // Controls; setting one runs its click handling when the value changes.
    std::array<core::Control<int32_t>, kFilterCount> FilterCombo;
    core::Control<int32_t> AlphaDisplayCombo;
    core::Control<int32_t> ChatWindowPositionCombo;
    std::string ChatWindowWidthTxt;
    std::string ChatWindowHeightTxt;
    core::Control<int32_t> ClassicChatChk;
    core::Control<int32_t> ChatSoundsChk;
    core::Control<int32_t> RunningTotalChk;
    core::Control<int32_t> MiniGameEnableChk;
    core::Control<int32_t> AeroEnableChk;
    bool ChatSizeEnabled = true;

    // The filters in force: the panel draws with them.
    TextureFilters Filters;
    int32_t AlphaGfx() const { return alphaGfxType_; }

    bool Loaded() const { return loaded_; }
    // Loads the window if it is not loaded.
    void EnsureLoaded();
    void Form_Load();
    void ChatApplyCmd_Click();
    void Unload();
    // A machine reset's share: the filters and the graphics type in force
    // become the stored ones again.
    void LoadFilterSettings();

    static const std::array<std::string, 4> kFilterNames;
    static const std::array<std::string, 5> kAlphaNames;
    static const std::array<std::string, 8> kPlacementNames;

  private:
    int32_t& FilterValue(int index);

    core::StartUpSettings& settings_;
    ShellState& state_;
    const DisplaySettings& display_;
    OnlineClient& online_;
    const ShellHooks& hooks_;
    int32_t& alphaGfxType_;
    bool loaded_ = false;
};

}  // namespace orvex::shell
