/*
 * Keeps the option controls, the values in force and the stored settings in step. Form_Load puts
 * stored and shared state into the controls; their change handlers, installed in the constructor,
 * pass later choices on to the shared state, the hooks, the online client or the settings. The
 * filters are the exception: a change takes effect at once but is stored only by Unload, and
 * LoadFilterSettings brings the stored values back on a machine reset. The chat size waits for
 * ChatApplyCmd_Click.
 */
#include "core/shell/emulator_options.h"

#include "core/shell/display_settings.h"
#include "core/shell/services.h"

namespace orvex::shell {
namespace {

// A stored list position, or 0 when it lies outside the list.
int32_t Position(const core::StartUpSettings& settings, std::string_view key, int32_t count) {
    // RoundTo gives nothing for a number beyond 32 bits, which also ends as 0. In a list of 4,
    // "2.5" rounds to 2 and is kept, while "3.5" rounds to 4 and falls back to 0.
    auto value = core::RoundTo<int32_t>(core::Val(settings.ReadText(key)));
    return value && *value >= 0 && *value < count ? *value : 0;
}

// A stored number as it stands, rounded; 0 when missing or not a number.
int32_t Stored(const core::StartUpSettings& settings, std::string_view key) {
    return core::RoundTo<int32_t>(core::Val(settings.ReadText(key))).value_or(0);
}

// A number beyond 16 bits gives 0 instead of being cut to its low bits: "40000" reads as 0.
int16_t Int16(const core::StartUpSettings& settings, std::string_view key) {
    return core::RoundTo<int16_t>(core::Val(settings.ReadText(key))).value_or(0);
}

}  // namespace

// Positions in these lists are the stored values, and Form_Load takes the sizes of the filter and
// alpha lists as its limits. Reordering the names would change what saved settings mean.
const std::array<std::string, 4> EmulatorOptions::kFilterNames = {"Disabled", "Point", "Linear",
                                                                  "Anisotropic"};
const std::array<std::string, 5> EmulatorOptions::kAlphaNames = {"Alpha 1", "Alpha 2", "Alpha 3",
                                                                 "Alpha 4", "Fast Rotate"};
const std::array<std::string, 8> EmulatorOptions::kPlacementNames = {
    "Top Left", "Top", "Top Right", "Right", "Bottom Right", "Bottom", "Bottom Left", "Left"};

// The handlers capture `this`, so the object must stay where it is for as long as its controls can
// change. `alphaGfxType` is the caller's variable, changed in place.
EmulatorOptions::EmulatorOptions(core::StartUpSettings& settings, ShellState& state,
                                 const DisplaySettings& display, OnlineClient& online,
                                 const ShellHooks& hooks, int32_t& alphaGfxType)
    : settings_(settings),
      state_(state),
      display_(display),
      online_(online),
      hooks_(hooks),
      alphaGfxType_(alphaGfxType) {
    // The index is captured by value, so each handler keeps its own filter after the loop has
    // ended.
    for (int i = 0; i < kFilterCount; ++i) {
        FilterCombo[static_cast<size_t>(i)].SetHandler([this, i] {
            // Stored only when the window closes: until then a machine reset
            // reads the stored filter back.
            FilterValue(i) = FilterCombo[static_cast<size_t>(i)].Value();
        });
    }
    AlphaDisplayCombo.SetHandler([this] {
        alphaGfxType_ = AlphaDisplayCombo.Value();
        settings_.WriteInteger("AlphaGfx", alphaGfxType_);
    });
    ChatWindowPositionCombo.SetHandler([this] {
        state_.Chat.ChatPlacement = static_cast<int16_t>(ChatWindowPositionCombo.Value());
        settings_.WriteInteger("SaveHudPosition", state_.Chat.ChatPlacement);
    });
    // The size can be edited only without classic chat, and the chat window shows only with it:
    // classic on and ShowChat 0 still gives 0. Nothing is written to the settings here.
    ClassicChatChk.SetHandler([this] {
        state_.Chat.ClassicChat = static_cast<uint8_t>(ClassicChatChk.Value());
        bool classic = ClassicChatChk.Value() != 0;
        ChatSizeEnabled = !classic;
        state_.Chat.ChatWindowShown = classic && state_.Chat.ShowChat != 0 ? 1 : 0;
    });
    ChatSoundsChk.SetHandler(
        [this] { state_.Chat.ChatSounds = static_cast<uint8_t>(ChatSoundsChk.Value()); });
    RunningTotalChk.SetHandler([this] { state_.Chat.ShowTotal = RunningTotalChk.Value(); });
    MiniGameEnableChk.SetHandler([this] {
        state_.Chat.MiniGamesEnable = static_cast<uint8_t>(MiniGameEnableChk.Value());
        if (state_.OfflineMode == 0) online_.SendMiniGamesEnable(MiniGameEnableChk.Value());
    });
    // The hook gets no argument, so the new value is placed in the shared state before the call.
    AeroEnableChk.SetHandler([this] {
        state_.AeroEnable = AeroEnableChk.Value();
        Call(hooks_.refreshSideBarPositions);
        settings_.WriteInteger("AeroEnable", state_.AeroEnable);
    });
}

// Follows the order of Filter, which kFilterKeys shares; a new filter needs its place in all
// three. The default branch serves AlphaDisplay.
int32_t& EmulatorOptions::FilterValue(int index) {
    switch (index) {
        case Lamps: return Filters.Lamps;
        case DotMatrix: return Filters.DotMatrix;
        case Background: return Filters.Background;
        case Reels: return Filters.Reels;
        case Segs7: return Filters.Segs7;
        default: return Filters.AlphaDisplay;
    }
}

// Loading again would put the stored filters back over choices that Unload has not written yet.
void EmulatorOptions::EnsureLoaded() {
    if (!loaded_) Form_Load();
}

// Set runs a control's handler when the value changes, so loading can itself write settings, call
// the hook or send to the online client.
void EmulatorOptions::Form_Load() {
    loaded_ = true;
    AeroEnableChk.Set(state_.AeroEnable);
    alphaGfxType_ = Position(settings_, "AlphaGfx", static_cast<int32_t>(kAlphaNames.size()));
    AlphaDisplayCombo.Set(alphaGfxType_);
    for (int i = 0; i < kFilterCount; ++i) {
        int32_t position = Position(settings_, kFilterKeys[static_cast<size_t>(i)],
                                    static_cast<int32_t>(kFilterNames.size()));
        FilterCombo[static_cast<size_t>(i)].Set(position);
        // Assigned directly as well, because an unchanged control runs no handler. After a reset
        // took a stored 7 as it stands, the list may already show 0; Set(0) then does nothing, and
        // only this line brings the filter back to 0.
        FilterValue(i) = position;
    }
    // A stored place outside the eight is kept as it is: the list then shows
    // no choice and the overlay stays where it was last placed.
    state_.Chat.ChatPlacement = Int16(settings_, "SaveHudPosition");
    state_.Chat.ChatHeight = Int16(settings_, "SaveHudHeight");
    state_.Chat.ChatWidth = Int16(settings_, "SaveHudWidth");
    ChatWindowPositionCombo.Set(state_.Chat.ChatPlacement);
    ChatWindowHeightTxt = std::to_string(state_.Chat.ChatHeight);
    ChatWindowWidthTxt = std::to_string(state_.Chat.ChatWidth);
    RunningTotalChk.Set(state_.Chat.ShowTotal);
    MiniGameEnableChk.Set(state_.Chat.MiniGamesEnable);
    ClassicChatChk.Set(state_.Chat.ClassicChat);
    ChatSoundsChk.Set(state_.Chat.ChatSounds);
}

// Cuts the typed size to the screen and rewrites the text only where it was cut: with ResX at
// 1024, "2000" becomes 1024 in the box, the state and the settings. Text without a number gives 0.
void EmulatorOptions::ChatApplyCmd_Click() {
    double width = core::Val(ChatWindowWidthTxt);
    double height = core::Val(ChatWindowHeightTxt);
    if (width > display_.ResX) {
        width = display_.ResX;
        ChatWindowWidthTxt = core::SingleText(display_.ResX);
    }
    if (height > display_.ResY) {
        height = display_.ResY;
        ChatWindowHeightTxt = core::SingleText(display_.ResY);
    }
    state_.Chat.ChatWidth = core::RoundTo<int16_t>(width).value_or(0);
    state_.Chat.ChatHeight = core::RoundTo<int16_t>(height).value_or(0);
    settings_.WriteInteger("SaveHudWidth", state_.Chat.ChatWidth);
    settings_.WriteInteger("SaveHudHeight", state_.Chat.ChatHeight);
}

// The check on loaded_ keeps a window that was never opened from writing filters nobody chose,
// such as the initial zeros, over the stored ones.
void EmulatorOptions::Unload() {
    if (!loaded_) return;
    for (int i = 0; i < kFilterCount; ++i)
        settings_.WriteInteger(kFilterKeys[static_cast<size_t>(i)], FilterValue(i));
    settings_.WriteInteger("AlphaGfx", alphaGfxType_);
    loaded_ = false;
}

// A reset takes the stored values as they stand: the device and the
// alphanumeric renderers draw with any number, where the lists above show
// only their own.
void EmulatorOptions::LoadFilterSettings() {
    // Goes past the controls: no handler runs and the lists keep what they show. Filter choices
    // not yet stored by Unload are dropped.
    for (int i = 0; i < kFilterCount; ++i)
        FilterValue(i) = Stored(settings_, kFilterKeys[static_cast<size_t>(i)]);
    alphaGfxType_ = Stored(settings_, "AlphaGfx");
}

}  // namespace orvex::shell
