// Each board's hardware window, drawn by its own view as Debug > System
// Board 1 (or 2) opens it beside the debugger and the Peripherals Viewer, on
// the program's default window and on a larger screen: within the screen,
// hiding none of the other two, and showing as much of its widest row as
// the debugger's least width leaves room for. The boards come from the
// registry, so a new board's window is checked too. ImGui draws without a
// display here: only the windows' places and contents are measured.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/castle_views/castle_hw_debug_view.h"
#include "app/debugger_views/debugger_views.h"
#include "app/m1sys85_views/m1sys85_windows_view.h"
#include "app/mpu3sys83_views/mpu3sys83_windows_view.h"
#include "app/mpu4_views/mpu4_windows_view.h"
#include "app/scorpion_views/dotmatrix_hw_debug_view.h"
#include "app/scorpion_views/scorpion_windows_view.h"
#include "core/shell/status_log_window.h"
#include "debugger/windows/window_places.h"
#include "emulator/board_registry.h"
#include "emulator/castle_kit.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::app::views {
namespace {

using Command = std::function<void()>;

// The debugger keeps this much of the screen's width: its listing and
// memory panes side by side.
constexpr float kDebuggerLeast = 600.0f;

// The program's windows as the application routes a window's name to its
// view, on a fresh ImGui context of the given screen size.
class BoardWindows {
  public:
    BoardWindows(float w, float h) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(w, h);
        io.DeltaTime = 1.0f / 60;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int fw = 0, fh = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &fw, &fh);
        emu.InstallBoardServices({.clock = &clock});
    }
    ~BoardWindows() { ImGui::DestroyContext(); }
    BoardWindows(const BoardWindows&) = delete;
    BoardWindows& operator=(const BoardWindows&) = delete;

    // The window's name as its view draws it; false when no view draws it.
    bool Show(std::string_view window, std::string_view caption = {}) {
        if (MPU4WindowsView::Draws(window)) return mpu4.Show(window), true;
        if (CastleHWDebugView::Draws(window)) return castle.Show(window), true;
        if (DotMatrixHWDebugView::Draws(window)) return dotMatrix.Show(window), true;
        if (M1WindowsView::Draws(window)) return m1.Show(window), true;
        if (SixEightWindowsView::Draws(window)) return sixEight.Show(window), true;
        if (ScorpWindowsView::Draws(window)) return scorp.Show(window), true;
        if (debugger_views::DebuggerViews::Draws(window))
            return debuggers.Show(window, caption), true;
        return false;
    }
    void Unload(std::string_view window) { debuggers.Unload(window); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ImGui::NewFrame();
            DrawAll();
            ImGui::Render();
        }
    }
    // The words one frame of the shown window draws: captions, labels and
    // the values of the boxes, clipped or not. ImGui hands what it logged to
    // the clipboard when the window ends.
    std::vector<std::string> Words() {
        std::string logged;
        ImGuiIO& io = ImGui::GetIO();
        io.ClipboardUserData = &logged;
        io.SetClipboardTextFn = [](void* to, const char* text) {
            *static_cast<std::string*>(to) += text;
        };
        ImGui::NewFrame();
        ImGui::LogToClipboard();
        DrawAll();
        ImGui::LogFinish();
        ImGui::Render();
        std::istringstream text(logged);
        std::vector<std::string> words;
        for (std::string word; text >> word;) words.push_back(word);
        return words;
    }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    emulator::Emulator emu{boxes};

  private:
    void DrawAll() {
        mpu4.Draw();
        castle.Draw();
        dotMatrix.Draw();
        m1.Draw();
        sixEight.Draw();
        scorp.Draw();
        debuggers.Draw();
    }
    static void Now(Command command) { command(); }
    MPU4WindowsView mpu4{emu, {}, Now};
    CastleHWDebugView castle{[this] { return &CastleKitOf(emu).Board(); }, emu.Debug, Now};
    DotMatrixHWDebugView dotMatrix{emu.DotMatrix(), emu.Debug};
    M1WindowsView m1{emu, {}, Now};
    SixEightWindowsView sixEight{emu, {}, Now};
    ScorpWindowsView scorp{emu, {}, Now};
    shell::StatusLogWindow log{emu.Log};
    debugger_views::DebuggerViews debuggers{emu, boxes, log};
};

const ImGuiWindow* Window(std::string_view name) {
    const std::string id = "###" + std::string(name);
    const ImGuiWindow* w = ImGui::FindWindowByName(id.c_str());
    return w != nullptr && w->Active ? w : nullptr;
}

float Overlap(const ImGuiWindow& a, const ImGuiWindow& b) {
    const float w = std::min(a.Pos.x + a.Size.x, b.Pos.x + b.Size.x) - std::max(a.Pos.x, b.Pos.x);
    const float h = std::min(a.Pos.y + a.Size.y, b.Pos.y + b.Size.y) - std::max(a.Pos.y, b.Pos.y);
    return w > 0 && h > 0 ? w * h : 0.0f;
}

// The width the window's widest row asks for, with its frame and the
// scroll bar its rows need.
float WidthWanted(const ImGuiWindow& w) {
    return w.ContentSizeIdeal.x + 2 * w.WindowPadding.x + w.ScrollbarSizes.x;
}

TEST(HardwareWindowPlaces, EveryBoardsBesideTheDebuggerAndTheViewer) {
    for (const auto& [screenW, screenH] :
         {std::pair{1024.0f, 787.0f}, std::pair{1280.0f, 1024.0f}}) {
        for (const emulator::BoardEntry& board : emulator::BoardEntries()) {
            const boards::BoardWindowNames& names = board.Facts->Windows;
            for (const bool second : {false, true}) {
                const std::string_view hardware = second ? names.SecondHardware : names.Hardware;
                if (hardware.empty()) continue;
                const std::string_view debugger = second ? "MainDebug2" : "MainDebug";
                SCOPED_TRACE(std::string(hardware) + " on " + std::to_string(int(screenW)) + " x " +
                             std::to_string(int(screenH)));
                // Debug > System Board 1 or 2 opens the three at once.
                BoardWindows windows(screenW, screenH);
                ASSERT_TRUE(windows.Show(hardware)) << "no view draws it";
                ASSERT_TRUE(windows.Show(debugger, "Debug Suite"));
                ASSERT_TRUE(windows.Show("PeripheralsViewer"));
                windows.Frames(3);
                const ImGuiWindow* hw = Window(hardware);
                const ImGuiWindow* debugging = Window(debugger);
                const ImGuiWindow* viewer = Window("PeripheralsViewer");
                ASSERT_NE(hw, nullptr);
                ASSERT_NE(debugging, nullptr);
                ASSERT_NE(viewer, nullptr);
                for (const ImGuiWindow* w : {hw, debugging, viewer}) {
                    EXPECT_GE(w->Pos.x, 0.0f) << w->Name;
                    EXPECT_GE(w->Pos.y, ImGui::GetFrameHeight())
                        << w->Name << " under the menu bar";
                    EXPECT_LE(w->Pos.x + w->Size.x, screenW) << w->Name;
                    EXPECT_LE(w->Pos.y + w->Size.y, screenH) << w->Name;
                }
                EXPECT_EQ(Overlap(*hw, *debugging), 0.0f);
                EXPECT_EQ(Overlap(*hw, *viewer), 0.0f);
                EXPECT_EQ(Overlap(*debugging, *viewer), 0.0f);
                EXPECT_GE(debugging->Size.x, kDebuggerLeast);
                // What the window cannot show of its widest row is what the
                // debugger's least width takes, no more.
                const float hidden = std::max(0.0f, WidthWanted(*hw) - hw->Size.x);
                const float forced = std::max(0.0f, WidthWanted(*hw) + kDebuggerLeast - screenW);
                EXPECT_LE(hidden, forced + 1.0f) << hw->Name << " is " << hw->Size.x
                                                 << " wide; its rows ask for " << WidthWanted(*hw);
            }
        }
    }
}

// The controls a hardware window lists are all there, those that act on
// nothing included.
TEST(HardwareWindowControls, EachWindowShowsWhatItsFormLists) {
    struct Case {
        std::string_view window;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"DotMatrixHWDebugFrm",
         {"Dot",     "Matrix",    "Display", "Controls", "Reset",    "Go",     "Step",
          "Pause",   "MC6809CPU", "Unlock",  "Apply",    "EFHINZVC", "Status", "Write",
          "Pos",     "Read",      "Disable", "Debug",    "General",  "Info",   "Interrupt",
          "Current", "Val",       "4000",    "Total",    "Cycles",   "Last"}},
        {"MPU3HWDebugFrm",
         {"MPU3", "Hardware", "Debugger", "Controls", "Step", "Go", "Reset", "Stop", "Disable",
          "Other", "MC6800CPU", "Alpha", "Debug", "MC6821PIAs", "MC6840PTM", "Loc:9000", "Loc:A800",
          "Loc", "8800"}},
        {"SYS83HWDebugFrm",
         {"System",     "83",         "Hardware", "Debug", "Top",     "Glass",     "Lamps",
          "MC6850ACIA", "Rx",         "Tx",       "Alpha", "Display", "MC6800CPU", "50Hz",
          "AC",         "Interrupts", "Flag,",    "Line",  "Output",  "Latches",   "Input",
          "MC6840PTM",  "Other",      "Controls", "Plug",  "K",       "Chip",      "Select"}},
        // The lights stand whether or not "Enable" is ticked.
        {"MPU3IOForm", {"MPU3", "IO",  "Viewer", "Switches", "Sw:0",  "Sw:63",  "Coins",  "£1",
                        "50p",  "20p", "10p",    "Coin",     "5",     "6",      "5/6",    "may",
                        "be",   "£2,", "5p,",    "or",       "Token", "Enable", "Meters", "Triacs",
                        "1",    "2",   "4",      "8",        "16",    "32",     "64",     "128"}},
        {"Sys83IOForm",
         {"BFM", "System83", "IO",    "Switches", "Sw:0",    "Sw:39", "Coins",  "£1",     "50p",
          "20p", "10p",      "Token", "Tube",     "Sensors", "3",     "Enable", "Meters", "Triacs",
          "128", "Status",   "LED's", "Reset",    "+12v",    "-12v",  "+5v",    "Test",   "Demo"}},
        {"MPU3ConfigFrm", {"Barcrest",  "MPU3",     "Configuration",
                           "Meter",     "Sense",    "M",
                           "T",         "Masks",    "Display",
                           "Port",      "Displays", "Meters",
                           "BWB",       "Graphic",  "Options",
                           "Back",      "Bright",   "Show",
                           "Sidart",    "Lamping",  "Fade",
                           "Glow",      "Min",      "Level",
                           "Speed",     "Auto",     "FPS:",
                           "ON",        "Coin",     "Delay",
                           "200000",    "%",        "Key",
                           "Solenoids", "Cash",     "In",
                           "Out",       "Token",    "Refill",
                           "VTP",       "2p",       "10p",
                           "20p",       "50p",      "£1",
                           "Tok"}},
        {"Sys83ConfigFrm", {"BFM",  "System", "83",    "Configuration", "Graphic", "Options",
                            "Back", "Bright", "Show",  "Sidart",        "Lamping", "Fade",
                            "Glow", "Min",    "Level", "Speed",         "Auto",    "FPS:",
                            "ON",   "Coin",   "Delay", "200000",        "Meters",  "Solenoids",
                            "Cash", "In",     "Out",   "Token",         "Refill",  "VTP",
                            "2p",   "10p",    "20p",   "50p",           "£1",      "Tok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window));
        BoardWindows windows(1280.0f, 1024.0f);
        ASSERT_TRUE(windows.Show(c.window));
        windows.Frames(2);
        const std::vector<std::string> words = windows.Words();
        for (const std::string& word : c.words)
            EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
    }
}

// Unloading a debugger window loses what it showed; the next line starts a
// fresh log, and the repeated clock warning is still told from the last line.
TEST(DebuggerUnload, TheWindowLosesItsLogAndMessageBox) {
    BoardWindows windows(1024.0f, 787.0f);
    core::MessageLog& log = windows.emu.Log;
    ASSERT_TRUE(windows.Show("MainDebug", "Debug Suite"));
    ASSERT_TRUE(windows.Show("MainDebug2", "Dot Matrix Debug"));
    log.OutMSG("RUNNING: \tm6809 STARTED", 0);
    log.OutMSG(core::MessageLog::kExternalClockWarning, 0);
    log.OutBoxMSG("OpCode = 12", 0);
    log.OutBoxMSG2("OpCode = 34", 0);
    windows.Frames(1);
    windows.Unload("MainDebug");
    EXPECT_TRUE(log.OutPutList().empty());
    EXPECT_EQ(log.OutputBox(), "");
    EXPECT_EQ(log.OutputBox2(), "OpCode = 34") << "the second window is still loaded";
    log.OutMSG(core::MessageLog::kExternalClockWarning, 0);
    EXPECT_TRUE(log.OutPutList().empty()) << "the repeat of the last line adds nothing";
    windows.Unload("MainDebug2");
    EXPECT_EQ(log.OutputBox2(), "");
}

}  // namespace
}  // namespace orvex::app::views
