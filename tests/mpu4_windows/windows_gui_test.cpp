// The four windows drawn over a running demo machine in a real SDL window
// with the GL device, as the program shows them. Run under xvfb-run; input
// reaches ImGui the way the program gets it, through SDL.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "app/mpu4_views/mpu4_windows_view.h"
#include "core/common/helpers.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "platform/clock.h"
#include "platform/gfx/gl_device.h"
#include "platform/message_box.h"
#include "platform/window/window_system.h"

namespace orvex::app::views {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The demo program copies the switch column of each strobe here.
constexpr size_t kSwitchTable = 0x0110;

class WindowsGui : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock});
        MPU4KitOf(*emu).Options.FPSDefault = 50;
        mpu4::MPU4Board& board = MPU4KitOf(*emu).Board();
        board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/mpu4");
        board.SetProgramRomNames({"mpu4_demo.bin", "", "", ""});
        ASSERT_TRUE(board.LoadROMs()) << "mpu4_demo.bin not built";
        board.Reset();
        ASSERT_TRUE(board.Start());
        for (int i = 0; i < 20; ++i) board.RunSlice();
        try {
            window =
                std::make_unique<platform::window::WindowSystem>("windows test", kWidth, kHeight);
            platform::gfx::PresentParameters params;
            params.BackBufferWidth = kWidth;
            params.BackBufferHeight = kHeight;
            device = platform::gfx::GlDevice::CreateOnWindow(window->Window(), params);
        } catch (const std::exception& e) {
            FAIL() << "no window with OpenGL 3.3 (run under xvfb-run): " << e.what();
        }
        window->AttachDevice(*device);
        view = std::make_unique<MPU4WindowsView>(*emu);
    }

    void TearDown() override {
        view.reset();
        if (window && device) window->DetachDevice();
        device.reset();
        window.reset();
    }

    // One turn of the program's loop: events, the machine's slice between
    // the requests, the windows, the present.
    void Frame() {
        window->PumpEvents();
        view->ServeRunRequests();
        if (MPU4KitOf(*emu).Board().Running()) MPU4KitOf(*emu).Board().RunSlice();
        window->NewFrame();
        view->Draw();
        window->EndFrame();
        device->Clear(platform::gfx::ClearFlags::Target, 0xFF202020u, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        device->Present();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // The texts the first window drawn draws in one frame, as ImGui's log
    // takes them: the items of one row on one line, separated by a space.
    // The log ends at the window's End, handing its text to the clipboard.
    std::string LoggedFrame() {
        static std::string* logged = nullptr;
        std::string text;
        logged = &text;
        ImGuiIO& io = ImGui::GetIO();
        const auto clipboard = io.SetClipboardTextFn;
        io.SetClipboardTextFn = [](void*, const char* t) {
            if (logged != nullptr) *logged += t;
        };
        window->PumpEvents();
        window->NewFrame();
        ImGui::LogToClipboard();
        view->Draw();
        ImGui::LogFinish();
        window->EndFrame();
        io.SetClipboardTextFn = clipboard;
        logged = nullptr;
        device->Clear(platform::gfx::ClearFlags::Target, 0xFF202020u, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        device->Present();
        return text;
    }

    // Everything a window draws, scrolled through from top to bottom.
    std::string WholeWindowText(const char* name) {
        std::string text;
        for (int step = 0; step <= 10; ++step) {
            ImGuiWindow* w = ImGui::FindWindowByName(name);
            if (w == nullptr) return text;
            ImGui::SetScrollY(w, w->ScrollMax.y * float(step) / 10.0f);
            LoggedFrame();  // the scroll takes effect in this frame
            text += LoggedFrame();
        }
        return text;
    }

    static bool Drawn(const char* name) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        return w != nullptr && w->Active && !w->SkipItems;
    }

    // Moves the pointer onto (x, y) of the window and waits, a bounded
    // number of frames, until ImGui sees it there. Other tests may share the
    // display, so the window takes the input focus (ImGui then follows the
    // pointer even under another window) and the pointer is placed again
    // now and then.
    bool PointAt(float x, float y) {
        SDL_RaiseWindow(window->Window());
        SDL_SetWindowInputFocus(window->Window());
        for (int i = 0; i < 120; ++i) {
            if (i % 10 == 0)
                SDL_WarpMouseInWindow(window->Window(), static_cast<int>(x), static_cast<int>(y));
            Frame();
            const ImVec2 at = ImGui::GetIO().MousePos;
            if (std::fabs(at.x - x) < 1.5f && std::fabs(at.y - y) < 1.5f) return true;
        }
        return false;
    }

    void PushButton(Uint32 type, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(window->Window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = static_cast<Sint32>(x);
        event.button.y = static_cast<Sint32>(y);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    void Click(float x, float y) {
        ASSERT_TRUE(PointAt(x, y)) << "the pointer did not reach (" << x << ", " << y << ")";
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        Frame();
        PushButton(SDL_MOUSEBUTTONUP, x, y);
        Frames(2);
    }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<platform::window::WindowSystem> window;
    std::unique_ptr<platform::gfx::GlDevice> device;
    std::unique_ptr<MPU4WindowsView> view;
};

TEST_F(WindowsGui, EveryWindowDrawsTheRunningMachine) {
    for (std::string_view name : {kMPU4IOForm, kMPU4HWDebugFrm, kMPU4ConfigFrm, kEDCForm}) {
        EXPECT_TRUE(MPU4WindowsView::Draws(name));
        view->Show(name);
    }
    EXPECT_FALSE(MPU4WindowsView::Draws("MainDebug"));
    view->IOForm()->IOEnableIn.Set(1);
    view->EDC()->EnableRawChk.Set(1);
    Frames(3);
    EXPECT_TRUE(Drawn("MPU4 I/O Viewer###MPU4IOForm"));
    EXPECT_TRUE(Drawn("MPU4 Hardware Debugger###MPU4HWDebugFrm"));
    EXPECT_TRUE(Drawn("MPU4 Configuration###MPU4ConfigFrm"));
    EXPECT_TRUE(Drawn("Electronic Data Capture###EDCForm"));

    // The debugger's boxes follow the machine from frame to frame.
    const mpu4::MPU4HWDebugModel& debug = *view->HWDebug();
    const std::string cycles = debug.TotalCyclesOut;
    Frames(2);
    EXPECT_NE(debug.TotalCyclesOut, cycles);
    const mpu4::MPU4HardwareView& live = MPU4KitOf(*emu).Board().HardwareView();
    EXPECT_EQ(debug.Registers.RegPC, core::DoDecHex16(live.RegPC));
    EXPECT_EQ(debug.TotalCyclesOut, std::to_string(live.TotalCyclesOut));
    EXPECT_EQ(debug.PIAs[1].PIAPerOutABin,
              core::MakeBin8(MPU4KitOf(*emu).Board().PIA().PIAs[1].ORA));
    // The demo pulsed meter 0 and drives the triac port's display clock.
    const auto& meters = view->IOForm()->MeterLED;
    EXPECT_EQ(meters[0], (MPU4KitOf(*emu).Board().PIA().PIAs[5].ORB & 1) != 0);

    // Pause, then Step, through the buttons' requests between slices.
    view->HWDebug()->CMDStop_Click();
    Frames(2);
    EXPECT_FALSE(MPU4KitOf(*emu).Board().Running());
    const int32_t pc = MPU4KitOf(*emu).Board().CPU().regs.pc;
    view->HWDebug()->CMDStep_Click();
    Frames(2);
    EXPECT_NE(MPU4KitOf(*emu).Board().CPU().regs.pc, pc);
    EXPECT_FALSE(MPU4KitOf(*emu).Board().Running());
    EXPECT_EQ(view->HWDebug()->Registers.RegPC,
              core::DoDecHex16(MPU4KitOf(*emu).Board().CPU().regs.pc));
    view->HWDebug()->CMDGo_Click();
    Frames(2);
    EXPECT_TRUE(MPU4KitOf(*emu).Board().Running());

    for (std::string_view name : {kMPU4IOForm, kMPU4HWDebugFrm, kMPU4ConfigFrm, kEDCForm})
        view->Hide(name);
    Frames(2);
    EXPECT_FALSE(Drawn("MPU4 Hardware Debugger###MPU4HWDebugFrm"));
}

TEST_F(WindowsGui, ClickingASwitchTickClosesItForTheProgram) {
    view->Show(kMPU4IOForm);
    Frames(3);
    const ItemRect box = view->SwitchBoxRect(3);
    ASSERT_GT(box.x1, box.x0);
    const uint8_t before = emu->Memory().RAMSpace[kSwitchTable];
    EXPECT_EQ(emu->Switches.At(3, 0).State, 0);

    // The tick square sits at the left of the box's rectangle.
    const float x = box.x0 + (box.y1 - box.y0) / 2.0f;
    const float y = (box.y0 + box.y1) / 2.0f;
    Click(x, y);
    EXPECT_EQ(emu->Switches.At(3, 0).State, 1);
    EXPECT_EQ(view->IOForm()->SwitchIn[3].Value(), 1);
    Frames(3);  // the program reads its switch columns again
    const uint8_t after = emu->Memory().RAMSpace[kSwitchTable];
    EXPECT_EQ((before ^ after) & 0x08, 0x08)
        << "column 0 read " << int(before) << " then " << int(after);

    Click(x, y);
    EXPECT_EQ(emu->Switches.At(3, 0).State, 0);
}

TEST_F(WindowsGui, ConfigurationFramesCarryTheirOwnCaptions) {
    view->Show(kMPU4ConfigFrm);
    Frames(3);
    const std::string text = WholeWindowText("MPU4 Configuration###MPU4ConfigFrm");
    for (const char* caption : {"ON - DIPs Bank 1", "ON - DIPs Bank 2", "Mars Mech",
                                "S10 Mechs",        "Prize Mech",       "Graphic Options",
                                "Hoppers",          "Auxillary",        "Bankswitch Options",
                                "Speed Options",    "Sound Options",    "Solenoids",
                                "Meters",           "Lamping Options",  "Game Link",
                                "Lamp Extender",    "Coin Delay",       "% Key",
                                "Game Card IRQ",    "7Seg Extender",    "Reels Extender",
                                "Stake Key",        "Jackpot Key"}) {
        EXPECT_NE(text.find(caption), std::string::npos) << caption;
        // A frame is captioned alone, never joined with its neighbour's.
        EXPECT_EQ(text.find(std::string(caption) + " / "), std::string::npos) << caption;
        EXPECT_EQ(text.find(" / " + std::string(caption)), std::string::npos) << caption;
    }
}

}  // namespace
}  // namespace orvex::app::views
