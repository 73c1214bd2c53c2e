// The keyboard: chat typing, shortcut capture and the key tables of play
// mode, edit mode and Ctrl.

#include <algorithm>
#include <array>
#include <string>

#include "input/panel_geometry.h"
#include "input/panel_input.h"

namespace orvex::input {
namespace {

// Used by the arrow keys in play mode, where each result is held between 0 and the scroll maximum:
// from ScrollX 4, Left lands on 0 and not on -6.
constexpr int32_t kScrollStep = 10;
constexpr int32_t kEditOverscroll = 512;
constexpr int32_t kBrightStep = 3;

// Indexed directly by AlphaGfxType, so the number of entries and the last value F6 hands to
// CycleNext (4) must change together. The two tables below depend in the same way on the 2 of F7
// and the 1 of F8.
constexpr std::array<std::string_view, 5> kAlphaGfxMessages = {
    "Alpha Display Graphics Type 1", "Alpha Display Graphics Type 2",
    "Alpha Display Graphics Type 3", "Alpha Display Graphics Type 4",
    "Alpha Display Graphics Fast Rotate"};
constexpr std::array<std::string_view, 3> kAlphaFilterMessages = {
    "Alpha Display Filtering: No Skip", "Alpha Display Filtering: Skipping",
    "Alpha Display Filtering: Fast Skip"};
constexpr std::array<std::string_view, 2> kSegFilterMessages = {"7 Segment Filtering: No Skip",
                                                                "7 Segment Filtering: Skipping"};

// Steps a mode and wraps to 0 past `last`, so that the result can index a message table. With last
// 4, 3 gives 4 and 4 gives 0; a stored value out of range, such as 9 or -5, gives 0 as well.
int32_t CycleNext(int32_t value, int32_t last) {
    const int32_t next = value + 1;
    return next > last || next < 0 ? 0 : next;
}

}  // namespace

// Changes the typed line first and then passes the same key to the host, so ChatKeyDown runs when
// the line already holds the edit. Deleting from an empty line changes nothing, but the host still
// gets the key.
void PanelInput::ChatTyping(int32_t keyCode, int32_t shift) {
    std::string& line = c_.Chat.ChatTypedLine;
    if (keyCode == VK::Delete || keyCode == VK::Back) {
        // Remove one whole character, not one byte of a UTF-8 sequence.
        while (!line.empty()) {
            const auto last = static_cast<unsigned char>(line.back());
            line.pop_back();
            // A continuation byte has the form 10xxxxxx, so the loop goes on past it and ends once
            // a lead byte or a plain ASCII byte is gone. For the bytes C3 A9, A9 masks to 80 and
            // continues, C3 masks to C0 and stops.
            if ((last & 0xC0) != 0x80) break;
        }
    } else {
        line.append(KeyCodeToChar(keyCode, shift));
    }
    host_.ChatKeyDown(keyCode, shift);
}

// KeyCaptureLamp holds the lamp's index plus one, and 0 means that no capture is waiting: a value
// of 5 gives the key to Lamps[4].
void PanelInput::CaptureShortcut(int32_t keyCode) {
    const int32_t lamp = c_.Edit.KeyCaptureLamp - 1;
    // Cleared before the range check, so one key ends the capture even when the lamp number is out
    // of range.
    c_.Edit.KeyCaptureLamp = 0;
    if (lamp < 0 || lamp >= render::kLampCount) return;
    c_.Layout.Lamps[static_cast<size_t>(lamp)].LampShortCutCode = keyCode;
    host_.RefreshTools(render::EditKind::Lamp);
}

// In play mode the lamp shortcuts get the key first, and a key that PressLampsForKey reports as
// taken does not reach the table: a lamp bound to F1 hides the help key while playing. The table
// itself ignores `repeat`, so repeated calls for a held key go on scrolling or stepping.
void PanelInput::HandleKey(int32_t keyCode, bool repeat) {
    render::ViewState& v = c_.View;
    const bool play = c_.Edit.EditMode == 0;
    if (play && PressLampsForKey(keyCode, repeat)) return;
    switch (keyCode) {
        case VK::F1: v.ShortcutHelpHeld = 255; break;
        case VK::Escape: host_.ExitGame(); break;
        case VK::Add: AdjustBrightness(kBrightStep); break;
        case VK::Subtract: AdjustBrightness(-kBrightStep); break;
        case VK::F3: CycleScalingMode(v, c_.Layout.Settings, host_.PanelWindow(), play); break;
        case VK::F4:
            v.AntiAliasOn = v.AntiAliasOn != 0 ? 0 : 1;
            host_.SetAntiAliasStates(v.AntiAliasOn);
            v.ShowMessage(v.AntiAliasOn != 0 ? "Anti Aliasing On" : "Anti Aliasing Off");
            break;
        case VK::F5: ToggleFitToWidth(v, c_.Layout.Settings, host_.PanelWindow(), play); break;
        case VK::F6: {
            // A reference, so the step is written back to the record. Only the first display's
            // type changes.
            int32_t& type = c_.Layout.Alphas[0].AlphaGfxType;
            type = CycleNext(type, 4);
            v.ShowMessage(kAlphaGfxMessages[static_cast<size_t>(type)]);
            break;
        }
        case VK::F7:
            v.AlphaFilterMode = CycleNext(v.AlphaFilterMode, 2);
            v.ShowMessage(kAlphaFilterMessages[static_cast<size_t>(v.AlphaFilterMode)]);
            break;
        case VK::F8:
            v.SegFilterMode = CycleNext(v.SegFilterMode, 1);
            v.ShowMessage(kSegFilterMessages[static_cast<size_t>(v.SegFilterMode)]);
            break;
        case VK::Home: v.ScrollX = 0; break;
        // Edit mode may scroll beyond the panel's far edge: with ScrollMaxX 300, End goes to 300
        // in play mode and to 812 in edit mode.
        case VK::End: v.ScrollX = play ? v.ScrollMaxX : v.ScrollMaxX + kEditOverscroll; break;
        case VK::Prior: v.ScrollY = 0; break;
        case VK::Next: v.ScrollY = play ? v.ScrollMaxY : v.ScrollMaxY + kEditOverscroll; break;
        case VK::Up:
            // The arrows scroll in play mode and move the selected items by one unit in edit mode.
            // Y grows downwards, so Up lowers it in both.
            if (play)
                v.ScrollY = std::max(v.ScrollY - kScrollStep, 0);
            else
                MoveSelection(0.0f, -1.0f);
            break;
        case VK::Down:
            if (play)
                v.ScrollY = std::min(v.ScrollY + kScrollStep, v.ScrollMaxY);
            else
                MoveSelection(0.0f, 1.0f);
            break;
        case VK::Left:
            if (play)
                v.ScrollX = std::max(v.ScrollX - kScrollStep, 0);
            else
                MoveSelection(-1.0f, 0.0f);
            break;
        case VK::Right:
            if (play)
                v.ScrollX = std::min(v.ScrollX + kScrollStep, v.ScrollMaxX);
            else
                MoveSelection(1.0f, 0.0f);
            break;
        default: break;
    }
}

// Reads the brightness from the settings but does not store the result there; the new value leaves
// as text through WriteBackBrightBox. From 254, plus gives 255; from 1, minus gives 0; from 300,
// minus gives 297.
void PanelInput::AdjustBrightness(int32_t delta) {
    // Plus stops at 255 and minus at 0; a brightness the layout file put
    // beyond the other end moves from where it is.
    const int64_t moved = int64_t{c_.Layout.Settings.LayoutBackBright} + delta;
    // The sum was made in 64 bits, so a setting near the int32_t limits cannot overflow before it
    // is bounded. Either bound brings it back into int32_t range.
    const auto v = static_cast<int32_t>(delta > 0 ? std::min<int64_t>(moved, 255)
                                                  : std::max<int64_t>(moved, 0));
    const std::string text = std::to_string(v);
    host_.WriteBackBrightBox(text);
    c_.View.ShowMessage("Layout brightness: " + text);
}

// Moves the selection along one of two exclusive paths: the index lists when MultiSelectActive is
// 1, otherwise the flagged records of the kind in EditKind. Positions are not bounded, so items
// can be moved off the panel.
void PanelInput::MoveSelection(float dx, float dy) {
    render::EditState& e = c_.Edit;
    render::LayoutModel& m = c_.Layout;
    const auto idx = [](int32_t n) { return static_cast<size_t>(n); };
    // Limits a stored count to its table: -1 visits nothing, and a count above the table size
    // stops at that size.
    const auto count = [](int32_t n, int32_t size) { return std::clamp(n, 0, size); };
    const auto step = [&](float& x, float& y) {
        x += dx;
        y += dy;
    };
    if (e.MultiSelectActive == 1) {
        for (int32_t i = 0; i < count(e.MultiSelAlphaCount, render::kAlphaCount); ++i) {
            // Entries are record indexes. One outside the table is skipped and the rest still
            // move; an index listed twice moves two steps.
            const int32_t n = e.MultiSelAlphas[idx(i)];
            if (n >= 0 && n < render::kAlphaCount)
                step(m.Alphas[idx(n)].AlphaX, m.Alphas[idx(n)].AlphaY);
        }
        for (int32_t i = 0; i < count(e.MultiSelReelCount, render::kReelCount); ++i) {
            const int32_t n = e.MultiSelReels[idx(i)];
            if (n >= 0 && n < render::kReelCount)
                step(m.Reels[idx(n)].ReelX, m.Reels[idx(n)].ReelY);
        }
        for (int32_t i = 0; i < count(e.MultiSelSegCount, render::kSegs7Count); ++i) {
            const int32_t n = e.MultiSelSegs[idx(i)];
            if (n >= 0 && n < render::kSegs7Count)
                step(m.Segs7[idx(n)].Segs7X, m.Segs7[idx(n)].Segs7Y);
        }
        for (int32_t i = 0; i < count(e.MultiSelLampCount, render::kLampCount); ++i) {
            const int32_t n = e.MultiSelLamps[idx(i)];
            if (n >= 0 && n < render::kLampCount)
                step(m.Lamps[idx(n)].LampX, m.Lamps[idx(n)].LampY);
        }
        // Leaving here keeps a record that is both listed and flagged from moving a second time
        // below.
        return;
    }
    switch (static_cast<render::EditKind>(e.EditKind)) {
        case render::EditKind::Lamp:
            for (render::LampRecord& lamp : m.Lamps) {
                if (lamp.LampSelected == 0) continue;
                step(lamp.LampX, lamp.LampY);
                host_.RefreshTools(render::EditKind::Lamp);
            }
            break;
        case render::EditKind::Segs:
            for (render::Segs7Record& digit : m.Segs7) {
                if (digit.Segs7Selected == 0) continue;
                // Segs7Visible decides what moves: 1 moves the digit as a whole, 2 moves each of
                // its selected LED slots separately, and other values move nothing.
                if (digit.Segs7Visible == 1) {
                    step(digit.Segs7X, digit.Segs7Y);
                    host_.RefreshTools(render::EditKind::Segs);
                } else if (digit.Segs7Visible == 2) {
                    for (size_t k = 0; k < render::kSegs7Slots; ++k) {
                        if (digit.Segs7LedSelected[k] == 0) continue;
                        // The cast drops fractions, which loses nothing for the steps of -1, 0 and
                        // 1 that HandleKey passes; a step of 0.5 would not move a slot at all.
                        digit.Segs7X2[k] += static_cast<int32_t>(dx);
                        digit.Segs7Y2[k] += static_cast<int32_t>(dy);
                        host_.RefreshTools(render::EditKind::Segs);
                    }
                }
            }
            break;
        case render::EditKind::Reel:
            for (render::ReelRecord& reel : m.Reels) {
                if (reel.ReelSelected == 0) continue;
                step(reel.ReelX, reel.ReelY);
                host_.RefreshTools(render::EditKind::Reel);
            }
            break;
        case render::EditKind::Disp:
            for (render::AlphaRecord& display : m.Alphas) {
                if (display.AlphaSelected == 0) continue;
                step(display.AlphaX, display.AlphaY);
                host_.RefreshTools(render::EditKind::Disp);
            }
            break;
        case render::EditKind::DM: step(m.DotMat.DotMatX, m.DotMat.DotMatY); break;
        default: break;
    }
}

void PanelInput::HandleCtrlKey(int32_t keyCode) {
    const bool play = c_.Edit.EditMode == 0;
    const bool platform = host_.PlatformWindows();
    // An online game or a challenge blocks most commands below. A, F and M do not test this, and S
    // has its own rule in play mode.
    const bool refused = host_.OnlineGameRunning() || host_.ChallengeActive();
    render::ViewState& v = c_.View;
    switch (keyCode) {
        case 'A':
            if (platform) {
                // Read before the switch is flipped, because the message is chosen from the old
                // state: ticked before means disabled now. M works the same way.
                const bool ticked = host_.AutoSpeedTicked();
                host_.SetAutoSpeedTicked(!ticked);
                v.ShowMessage(ticked ? "Auto Speed Disabled" : "Auto Speed Enabled");
            }
            break;
        case 'C':
            if (!refused && platform) host_.ShowConfigWindow();
            break;
        case 'E':
            if (!refused) host_.ToggleEditMode();
            break;
        case 'F': host_.ToggleSpeedMeter(); break;
        case 'G':
            if (!refused && !play) host_.GridUnusedLamps();
            break;
        case 'H':
            if (!refused && !play) host_.HideUnusedLamps();
            break;
        case 'I':
            if (!refused && platform) host_.ShowSwitchWindow();
            break;
        case 'L':
            if (!refused && !play) host_.ToggleLampAutoSizeBox();
            break;
        case 'M': {
            const bool muted = host_.MachineMuted();
            host_.SetAllMuted(!muted);
            v.ShowMessage(muted ? "All Sounds Audible" : "All Sounds Muted");
            break;
        }
        case 'P':
            if (!refused) PauseOrRestart();
            break;
        case 'R':
            if (!refused) TechReset();
            break;
        case 'S': {
            // In play mode a challenge alone does not block saving, only an online game does; in
            // edit mode both do. A game must be running in either mode.
            const bool saveRefused = play ? host_.OnlineGameRunning() : refused;
            if (!saveRefused && host_.GameRunning()) host_.SaveLayout();
            break;
        }
        case 'W':
            if (!refused) host_.ShowWizard();
            break;
        default: break;
    }
}

// Flips systemPaused_ on each call. Pausing stops the board before the render timer is switched
// on, and restarting switches the timer off before the board runs again.
void PanelInput::PauseOrRestart() {
    const bool platform = host_.PlatformWindows();
    if (!systemPaused_) {
        systemPaused_ = true;
        if (platform) host_.StopBoard();
        host_.SetRenderTimer(true);
        c_.View.ShowMessage("System Paused");
        return;
    }
    systemPaused_ = false;
    host_.SetRenderTimer(false);
    c_.View.ShowMessage("System Restarted");
    if (platform) host_.RunBoard();
}

void PanelInput::TechReset() {
    const bool play = c_.Edit.EditMode == 0;
    const std::string_view text = host_.TechResetText(play);
    // An empty text ends the command before anything is logged or reset.
    if (text.empty()) return;
    c_.Log.OutMSG("MODE: \t\t" + std::string(text), 0);
    // Tested after the log line, so the mode is logged even when the board is not reset.
    if (!host_.BoardResets(play)) return;
    host_.ResetBoard();
    host_.RunBoard();
}

}  // namespace orvex::input
