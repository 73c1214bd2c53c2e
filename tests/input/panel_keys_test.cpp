/*
 * Checks who gets a key press and what it then does: the chat line, an armed shortcut capture, a
 * lamp bound to the key, the play keys, the Ctrl shortcuts or the arrows of edit mode. The chat
 * and the capture keep a key to themselves, while ordinary keys also refresh the switch window at
 * the end. Results are read from the view, edit and layout records and from the host's call list.
 * Where that list is compared whole, order and absence count too, so the tests empty it before the
 * step they check.
 */
#include "panel_fixture.h"

namespace orvex::input::testing {
namespace {

using core::TechType;

class PanelKeys : public PanelFixture {
  protected:
    // Sends Ctrl with no other modifier. The shortcuts need exactly that, as Ctrl with Shift or
    // Alt does nothing but refresh.
    void Ctrl(int32_t key) { panel.KeyDown(key, kCtrlMask); }
};

TEST_F(PanelKeys, ChatTypingEditsTheLineAndTakesEveryKey) {
    host.chatShown = true;
    chat.ChatHasFocus = 1;
    // Back removes a whole character: the pound sign is two bytes in UTF-8, and cutting one of
    // them would leave a broken line after the "1". Delete on an empty line is harmless. Shift
    // with F1 types a space, as the character table gives one for a shifted key without a
    // character, while F1 alone types nothing.
    const struct {
        std::string before;
        int32_t key, shift;
        std::string after;
    } cases[] = {
        {"ab", VK::Back, 0, "a"},
        {"", VK::Delete, 0, ""},
        {"x", '2', kShiftMask, "x'"},
        {"x", VK::F1, kShiftMask, "x "},
        {"x", VK::F1, 0, "x"},
        {"1\u00a3", VK::Back, 0, "1"},
        {"", 'H', 0, "h"},
        {"", 222, kShiftMask, "~"},
    };
    for (const auto& c : cases) {
        chat.ChatTypedLine = c.before;
        panel.KeyDown(c.key, c.shift);
        EXPECT_EQ(chat.ChatTypedLine, c.after) << c.before << " key " << c.key;
    }
    // No shortcut acts and the switch window is not refreshed, not even for Esc.
    host.calls.clear();
    panel.KeyDown(VK::Escape, 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ChatKeyDown 27"});
}

TEST_F(PanelKeys, AHiddenOverlayGivesTheKeysBack) {
    chat.ChatHasFocus = 1;
    host.chatShown = false;
    // The press that finds the overlay hidden both drops the chat focus and acts as an ordinary
    // key, so Esc need not be pressed twice.
    panel.KeyDown(VK::Escape, 0);
    EXPECT_EQ(chat.ChatHasFocus, 0);
    EXPECT_TRUE(host.Called("ExitGame"));
}

TEST_F(PanelKeys, ShortcutCaptureTakesAnyKeyAndNothingElse) {
    // The capture number is one more than the lamp's index, so 6 stores into Lamps[5], and 0 means
    // that no capture is armed.
    edit.KeyCaptureLamp = 6;
    panel.KeyDown(VK::Escape, kCtrlMask);
    EXPECT_EQ(layout.Lamps[5].LampShortCutCode, VK::Escape);
    EXPECT_EQ(edit.KeyCaptureLamp, 0);
    // The full list shows that Esc did not leave the game and that the switch window was not
    // refreshed: a captured key is used up by the capture.
    EXPECT_EQ(host.calls, std::vector<std::string>{"RefreshTools 0"});
    // A capture number beyond the lamps only disarms.
    edit.KeyCaptureLamp = 300;
    panel.KeyDown('A', 0);
    EXPECT_EQ(edit.KeyCaptureLamp, 0);
}

TEST_F(PanelKeys, PlayKeyTableAndItsMessages) {
    struct Case {
        int32_t key;
        int32_t times;
        std::string message;
    };
    layout.Settings.LayoutBackBright = 254;
    // The rows run on one shared state, so their order matters. Brightness starts at 254, stops at
    // 255 and then drops by 3 to 252. F6 walks a ring: one press reaches Type 2, three more reach
    // Fast Rotate, and the fifth returns to Type 1. F7 has three states and F8 two.
    const Case cases[] = {
        {VK::Add, 2, "Layout brightness: 255"},
        {VK::Subtract, 1, "Layout brightness: 252"},
        {VK::F4, 1, "Anti Aliasing On"},
        {VK::F4, 1, "Anti Aliasing Off"},
        {VK::F6, 1, "Alpha Display Graphics Type 2"},
        {VK::F6, 3, "Alpha Display Graphics Fast Rotate"},
        {VK::F6, 1, "Alpha Display Graphics Type 1"},
        {VK::F7, 1, "Alpha Display Filtering: Skipping"},
        {VK::F7, 1, "Alpha Display Filtering: Fast Skip"},
        {VK::F7, 1, "Alpha Display Filtering: No Skip"},
        {VK::F8, 1, "7 Segment Filtering: Skipping"},
        {VK::F8, 1, "7 Segment Filtering: No Skip"},
    };
    for (const Case& c : cases) {
        // The flag stays at 1 once a message has been shown, so without this reset an earlier row
        // would satisfy the last check of the loop.
        view.MessageShown = 0;
        for (int i = 0; i < c.times; ++i) panel.KeyDown(c.key, 0);
        EXPECT_EQ(view.MessageText, c.message) << c.key;
        EXPECT_EQ(view.MessageShown, 1);
    }
    EXPECT_EQ(layout.Settings.LayoutBackBright, 252);
    EXPECT_TRUE(host.Called("AntiAlias 1"));
    // The 1 + 3 + 1 presses of F6 above have gone once round the ring, back to 0.
    EXPECT_EQ(layout.Alphas[0].AlphaGfxType, 0);

    // A platform without a configuration window keeps its brightness.
    tech = TechType::CastleRev2A;
    // The message tells the computed value, 252 - 3 = 249, but the layout is written through the
    // host's box, which this platform lacks, so 252 stays.
    panel.KeyDown(VK::Subtract, 0);
    EXPECT_EQ(layout.Settings.LayoutBackBright, 252);
    EXPECT_EQ(view.MessageText, "Layout brightness: 249");

    // Each key has one limit: a brightness beyond the other end, from a
    // hand-edited layout file, moves by 3 from where it is.
    tech = TechType::MPU4;
    struct Bright {
        int32_t from;
        int32_t key;
        int32_t to;
    };
    // Add stops at 255 and Subtract at 0: 300 + 3 becomes 255 and 1 - 3 becomes 0. Neither looks
    // at the opposite limit, so -10 + 3 stays at -7.
    for (const Bright b : {Bright{-10, VK::Add, -7}, Bright{300, VK::Subtract, 297},
                           Bright{1, VK::Subtract, 0}, Bright{300, VK::Add, 255}}) {
        layout.Settings.LayoutBackBright = b.from;
        panel.KeyDown(b.key, 0);
        EXPECT_EQ(layout.Settings.LayoutBackBright, b.to) << b.from;
        EXPECT_EQ(view.MessageText, "Layout brightness: " + std::to_string(b.to));
    }

    panel.KeyDown(VK::F1, 0);
    EXPECT_EQ(view.ShortcutHelpHeld, 255);
    // The help shows only while F1 is held, so a release that did not arrive would leave it on the
    // screen.
    panel.KeyUp(VK::F1, 0);
    EXPECT_EQ(view.ShortcutHelpHeld, 0);
    panel.KeyDown(VK::Escape, 0);
    EXPECT_TRUE(host.Called("ExitGame"));
    panel.KeyDown(VK::F3, 0);
    EXPECT_EQ(view.ScalingMode, 1);
}

TEST_F(PanelKeys, ScrollKeysInPlayAndEditMode) {
    view.ScrollMaxX = 300;
    view.ScrollMaxY = 200;
    // In play mode the arrows stop at 0 and at the scroll maxima, even from a start that is not a
    // whole step away: Left from 4 gives 0. Home and End change x alone, Prior and Next y alone.
    // In edit mode End and Next go to 812 and 712, past the play limits of 300 and 200, and Down
    // leaves the view where it is.
    const struct {
        int32_t editMode, key, startX, startY, x, y;
    } cases[] = {
        {0, VK::Down, 0, 200, 0, 200},  {0, VK::Down, 0, 195, 0, 200},
        {0, VK::Up, 0, 5, 0, 0},        {0, VK::Left, 4, 0, 0, 0},
        {0, VK::Right, 295, 0, 300, 0}, {0, VK::End, 0, 0, 300, 0},
        {0, VK::Next, 0, 0, 0, 200},    {0, VK::Home, 50, 50, 0, 50},
        {0, VK::Prior, 50, 50, 50, 0},  {1, VK::End, 0, 0, 812, 0},
        {1, VK::Next, 0, 0, 0, 712},    {1, VK::Down, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        edit.EditMode = c.editMode;
        view.ScrollX = c.startX;
        view.ScrollY = c.startY;
        panel.KeyDown(c.key, 0);
        EXPECT_EQ(view.ScrollX, c.x) << "key " << c.key << " edit " << c.editMode;
        EXPECT_EQ(view.ScrollY, c.y) << "key " << c.key << " edit " << c.editMode;
    }
}

TEST_F(PanelKeys, ALampBoundToATableKeyTakesItAway) {
    // The helper sets up neither a button nor a coin, so the shortcut code by itself is enough to
    // take F3 from the play keys.
    Lamp(4, 0, 0, 10, 10).LampShortCutCode = VK::F3;
    panel.KeyDown(VK::F3, 0);
    EXPECT_EQ(view.ScalingMode, 0);
    EXPECT_EQ(view.MessageShown, 0);
    // Edit mode has no lamp keys.
    edit.EditMode = 1;
    panel.KeyDown(VK::F3, 0);
    EXPECT_EQ(view.ScalingMode, 1);
}

TEST_F(PanelKeys, OtherModifierMixesOnlyRefreshTheSwitchWindow) {
    for (int32_t shift : {kShiftMask, kAltMask, kCtrlMask | kShiftMask, kCtrlMask | kAltMask}) {
        host.calls.clear();
        panel.KeyDown('S', shift);
        panel.KeyDown(VK::Escape, shift);
        // Two keys give two refreshes and nothing else: S does not save without plain Ctrl, and
        // Esc with a modifier does not leave the game.
        EXPECT_EQ(host.calls,
                  (std::vector<std::string>{"RefreshSwitchWindow", "RefreshSwitchWindow"}))
            << shift;
    }
}

TEST_F(PanelKeys, CtrlShortcutsAndTheirRefusals) {
    struct Case {
        int32_t key;
        int32_t editMode;
        bool online, challenge;
        const char* call;  // the host call expected, or nullptr for none
    };
    // Refusals differ by key. The speed meter opens even online and in a challenge, and the lamp
    // tools G and L need edit mode. Saving during a challenge works in play mode but not in edit
    // mode. The refused P row leaves the system running, so no pause carries over into later rows.
    const Case cases[] = {
        {'C', 0, false, false, "ShowConfigWindow"},
        {'C', 0, false, true, nullptr},
        {'E', 1, false, false, "ToggleEditMode"},
        {'E', 0, true, false, nullptr},
        {'F', 0, true, true, "ToggleSpeedMeter"},
        {'G', 1, false, false, "GridUnusedLamps"},
        {'G', 0, false, false, nullptr},
        {'H', 1, false, false, "HideUnusedLamps"},
        {'I', 0, false, false, "ShowSwitchWindow"},
        {'L', 1, false, false, "ToggleLampAutoSizeBox"},
        {'L', 0, false, false, nullptr},
        {'W', 0, false, false, "ShowWizard"},
        {'W', 0, true, false, nullptr},
        {'S', 0, false, true, "SaveLayout"},
        {'S', 1, false, true, nullptr},
        {'S', 0, true, false, nullptr},
        {'S', 1, false, false, "SaveLayout"},
        {'P', 0, false, true, nullptr},
        {'R', 0, true, false, nullptr},
        {'Z', 0, false, false, nullptr},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        edit.EditMode = c.editMode;
        host.online = c.online;
        host.challenge = c.challenge;
        Ctrl(c.key);
        std::vector<std::string> expected;
        if (c.call) expected.push_back(c.call);
        // The refresh follows the shortcut's own call. A refused or unknown key still refreshes,
        // so a refusal shows as a list with this one line.
        expected.push_back("RefreshSwitchWindow");
        EXPECT_EQ(host.calls, expected) << char(c.key) << " edit " << c.editMode;
    }
    // The last row left play mode on with neither online play nor a challenge, a state in which S
    // was free to save. The stopped game is therefore the one reason left for the refusal.
    host.gameRunning = false;
    host.calls.clear();
    Ctrl('S');
    EXPECT_FALSE(host.Called("SaveLayout"));
}

TEST_F(PanelKeys, CtrlTogglesWithMessages) {
    host.online = true;  // neither is refused online
    Ctrl('A');
    EXPECT_TRUE(host.autoSpeed);
    EXPECT_EQ(view.MessageText, "Auto Speed Enabled");
    Ctrl('A');
    EXPECT_EQ(view.MessageText, "Auto Speed Disabled");
    Ctrl('M');
    EXPECT_TRUE(host.muted);
    EXPECT_EQ(view.MessageText, "All Sounds Muted");
    Ctrl('M');
    EXPECT_EQ(view.MessageText, "All Sounds Audible");
    // Platforms without windows have no auto-speed box and no config window.
    tech = TechType::SpAce;
    // Emptied because an unwanted message is looked for below, and the text of the last mute would
    // still be there.
    view.MessageText.clear();
    host.calls.clear();
    // Online play is switched off again, so that the platform is what keeps the configuration
    // window shut.
    host.online = false;
    Ctrl('A');
    Ctrl('C');
    EXPECT_EQ(view.MessageText, "");
    EXPECT_FALSE(host.Called("ShowConfigWindow"));
}

TEST_F(PanelKeys, PauseAndRestartRequestTheRunLoopWithoutNesting) {
    Ctrl('P');
    EXPECT_TRUE(panel.SystemPaused());
    EXPECT_EQ(view.MessageText, "System Paused");
    EXPECT_TRUE(host.Called("StopBoard"));
    EXPECT_TRUE(host.Called("RenderTimer on"));
    host.calls.clear();
    Ctrl('P');
    EXPECT_FALSE(panel.SystemPaused());
    EXPECT_EQ(view.MessageText, "System Restarted");
    // The render timer goes off before the board runs, and the refresh comes after RunBoard.
    // KeyDown thus counts on RunBoard returning: a host that ran the whole loop inside it would
    // hold up the rest of the key press.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"RenderTimer off", "RunBoard", "RefreshSwitchWindow"}));

    tech = TechType::CastleRev1E;
    host.calls.clear();
    Ctrl('P');
    Ctrl('P');
    // A board without windows can be paused too, with the same messages, but the host is asked
    // neither to stop nor to run it.
    EXPECT_FALSE(host.Called("StopBoard"));
    EXPECT_FALSE(host.Called("RunBoard"));
    EXPECT_EQ(view.MessageText, "System Restarted");
}

TEST_F(PanelKeys, TechResetLogsItsModeLineAndRestartsTheBoard) {
    struct Case {
        TechType tech;
        int32_t editMode;
        const char* line;  // nullptr: nothing happens
        bool resets;
    };
    // The log line and the restart are decided separately, by TechResetText and BoardResets.
    // Castle Rev 2A therefore logs its line in edit mode without a restart, while Castle Rev 1E
    // does both there and neither in play mode.
    const Case cases[] = {
        {TechType::MPU4, 0, "MPU4 Tech Reset...", true},
        {TechType::MPU4, 1, "Barcrest MPU4 Tech Reset...", true},
        {TechType::Scorpion2, 0, "Scorpion 2 Tech Reset...", true},
        {TechType::System85, 1, "BFM System 85 Tech Reset...", true},
        {TechType::CastleRev1E, 0, nullptr, false},
        {TechType::CastleRev1E, 1, "Castle Rev 1E Tech Reset...", true},
        {TechType::CastleRev2A, 1, "Castle Rev 2A Tech Reset...", false},
        {TechType::SpAce, 1, "sp.ACE Tech Reset...", false},
    };
    for (const Case& c : cases) {
        tech = c.tech;
        edit.EditMode = c.editMode;
        host.calls.clear();
        // The log keeps the lines of earlier rows, so each row is measured by how much the list
        // grows.
        const size_t lines = log.OutPutList().size();
        Ctrl('R');
        if (c.line) {
            ASSERT_EQ(log.OutPutList().size(), lines + 1) << c.line;
            // Searches within the entry instead of comparing it whole, so text around the mode
            // line does not matter, but the two tabs do.
            EXPECT_NE(log.OutPutList().back().find(std::string("MODE: \t\t") + c.line),
                      std::string::npos)
                << log.OutPutList().back();
        } else {
            EXPECT_EQ(log.OutPutList().size(), lines);
        }
        EXPECT_EQ(host.Called("ResetBoard"), c.resets) << int(c.tech);
        EXPECT_EQ(host.Called("RunBoard"), c.resets) << int(c.tech);
    }
}

TEST_F(PanelKeys, EditArrowsMoveTheSelectionByOnePixel) {
    edit.EditMode = 1;
    edit.EditKind = static_cast<int32_t>(render::EditKind::Segs);
    render::Segs7Record& digit = layout.Segs7[1];
    digit.Segs7Visible = 1;
    digit.Segs7Selected = 1;
    digit.Segs7X = 10.5f;
    render::Segs7Record& group = layout.Segs7[2];
    // Visible value 2 makes the record a group whose digits have positions of their own. Right
    // then moves the selected digit 3 from 7 to 8 and leaves digit 2 at 0, whereas the single
    // digit above moves by its own X, from 10.5 to 11.5.
    group.Segs7Visible = 2;
    group.Segs7Selected = 1;
    group.Segs7LedSelected[3] = 1;
    group.Segs7X2[3] = 7;
    panel.KeyDown(VK::Right, 0);
    EXPECT_FLOAT_EQ(digit.Segs7X, 11.5f);
    EXPECT_EQ(group.Segs7X2[3], 8);
    EXPECT_EQ(group.Segs7X2[2], 0);

    // The band selection moves instead, whatever the tab shows.
    edit.MultiSelectActive = 1;
    // The count tells how many entries of the list are in use, and the entries are record numbers:
    // here lamp 9 and, below, reel 2.
    edit.MultiSelLampCount = 1;
    edit.MultiSelLamps[0] = 9;
    edit.MultiSelReelCount = 1;
    edit.MultiSelReels[0] = 2;
    // Up takes 1 from y even at 0, so a record can leave the canvas at -1. The digit is still
    // selected in its own record, and its unchanged y shows that the band selection replaces the
    // tab's selection and is not added to it.
    panel.KeyDown(VK::Up, 0);
    EXPECT_FLOAT_EQ(layout.Lamps[9].LampY, -1.0f);
    EXPECT_FLOAT_EQ(layout.Reels[2].ReelY, -1.0f);
    EXPECT_FLOAT_EQ(digit.Segs7Y, 0.0f);
}

}  // namespace
}  // namespace orvex::input::testing
