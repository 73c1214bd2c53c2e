// A scripted session with the debugger in a real SDL window with the GL
// device, as the program shows it, on the demo machine: the Debug menu's
// windows open, a breakpoint is set, the machine runs to it and steps three
// instructions, and the disassembly and the registers show where it stands.
// Screenshots of each stage are kept under tests/debugger/artefacts of the
// build folder. Run under xvfb-run.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "app/debugger_views/debugger_views.h"
#include "app/mpu4_views/mpu4_windows_view.h"
#include "core/common/helpers.h"
#include "core/shell/status_log_window.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "platform/message_box.h"
#include "platform/window/window_system.h"

namespace orvex::app::debugger_views {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 960;

class DebuggerGui : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock});
        emu->MPU4Options.FPSDefault = 50;
        // As at program start: the hardware window's "Disable Debug" ticked.
        emu->Debug.DebugDisabled[0] = 1;
        mpu4::MPU4Board& board = emu->MPU4();
        board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/mpu4");
        board.SetProgramRomNames({"mpu4_demo.bin", "", "", ""});
        ASSERT_TRUE(board.LoadROMs()) << "mpu4_demo.bin not built";
        board.Reset();
        ASSERT_TRUE(board.Start());
        try {
            window =
                std::make_unique<platform::window::WindowSystem>("debugger test", kWidth, kHeight);
            platform::gfx::PresentParameters params;
            params.BackBufferWidth = kWidth;
            params.BackBufferHeight = kHeight;
            device = platform::gfx::GlDevice::CreateOnWindow(window->Window(), params);
        } catch (const std::exception& e) {
            FAIL() << "no window with OpenGL 3.3 (run under xvfb-run): " << e.what();
        }
        window->AttachDevice(*device);
        // The windows reach the picture only in the present, over the panel:
        // the shot is read from the window's framebuffer once they are drawn.
        device->SetPresentHook([this] {
            window->DrawImGui();
            if (!capture_) return;
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window->Window(), &w, &h);
            shot_.width = static_cast<uint32_t>(w);
            shot_.height = static_cast<uint32_t>(h);
            shot_.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, shot_.pixels.data());
            capture_ = false;
        });
        log = std::make_unique<shell::StatusLogWindow>(emu->Log);
        hardware = std::make_unique<views::MPU4WindowsView>(*emu);
        debugger = std::make_unique<DebuggerViews>(*emu, boxes, *log);
        artefacts = ORVEX_BINARY_DIR "/tests/debugger/artefacts";
        std::filesystem::create_directories(artefacts);
    }

    void TearDown() override {
        debugger.reset();
        hardware.reset();
        if (window && device) window->DetachDevice();
        device.reset();
        window.reset();
    }

    // One turn of the program's loop: events, the requests and the
    // machine's slice between them, the windows, the present.
    void Frame() {
        window->PumpEvents();
        hardware->ServeRunRequests();
        debugger->ServeRunRequests();
        if (emu->MPU4().Running()) emu->MPU4().RunSlice();
        window->NewFrame();
        if (arrange) {
            Place("Main Debug Suite###MainDebug", 0, 0, 860, 940);
            Place("MPU4 Hardware Debugger###MPU4HWDebugFrm", 865, 0, 410, 940);
        }
        hardware->Draw();
        debugger->Draw();
        window->EndFrame();
        device->Clear(platform::gfx::ClearFlags::Target, 0xFF202020u, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        device->Present();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    static void Place(const char* name, float x, float y, float w, float h) {
        if (ImGui::FindWindowByName(name) == nullptr) return;
        ImGui::SetWindowPos(name, ImVec2(x, y), ImGuiCond_Always);
        ImGui::SetWindowSize(name, ImVec2(w, h), ImGuiCond_Always);
    }
    static bool Drawn(const char* name) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        return w != nullptr && w->Active && !w->SkipItems;
    }
    // Draws twice (the second frame shows what the first served) and keeps
    // the picture; the windows must have put something on the background.
    void Screenshot(const std::string& name) {
        Frames(2);
        capture_ = true;
        Frame();
        // GL rows run bottom up; the picture's top row comes first.
        platform::gfx::Image image = shot_;
        for (uint32_t y = 0; y < image.height; ++y) {
            for (uint32_t x = 0; x < image.width; ++x) {
                image.pixels[size_t(y) * image.width + x] =
                    shot_.pixels[size_t(image.height - 1 - y) * image.width + x] | 0xFF000000u;
            }
        }
        platform::gfx::WritePng(image, (artefacts / (name + ".png")).string());
        std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colours.size(), 8u) << name << ": nothing drawn";
    }
    int32_t PC() const { return emu->MPU4().CPU().regs.pc; }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<platform::window::WindowSystem> window;
    std::unique_ptr<platform::gfx::GlDevice> device;
    std::unique_ptr<shell::StatusLogWindow> log;
    std::unique_ptr<views::MPU4WindowsView> hardware;
    std::unique_ptr<DebuggerViews> debugger;
    std::filesystem::path artefacts;
    // The session test puts the two windows side by side for its pictures;
    // off, they open where the program places them.
    bool arrange = true;
    bool capture_ = false;
    platform::gfx::Image shot_;
};

TEST_F(DebuggerGui, BreakpointRunToItStepThreeAndShowTheMachine) {
    // System Board 1 on an MPU4: the hardware window beside the debugger.
    hardware->Show(views::kMPU4HWDebugFrm);
    debugger->Show(kMainDebug, "Barcrest MPU4 Debug Suite");
    Frames(20);
    ASSERT_TRUE(Drawn("Barcrest MPU4 Debug Suite###MainDebug"));
    ASSERT_TRUE(Drawn("MPU4 Hardware Debugger###MPU4HWDebugFrm"));
    hardware->HWDebug()->DisableDbugChk.Set(0);
    debugger::MainDebugModel& main = debugger->Main();
    main.LockDisAsmToPC.Set(1);
    main.STraceChk.Set(1);

    // Paused where the program stands, a breakpoint a few instructions on.
    main.CMDPause_Click();
    Frames(2);
    ASSERT_FALSE(emu->MPU4().Running());
    for (int i = 0; i < 4; ++i) {
        main.CMDStep_Click();
        Frame();
    }
    const int32_t target = PC();
    main.BreakPCVal.Set(core::DoDecHex16(target));
    main.BreakPCChk.Set(1);
    main.CMDStep_Click();
    Frame();
    ASSERT_NE(PC(), target);
    Screenshot("debugger_1_breakpoint_set");

    main.CMDGo_Click();
    for (int i = 0; i < 600 && (i == 0 || emu->MPU4().Running()); ++i) Frame();
    ASSERT_FALSE(emu->MPU4().Running()) << "the machine never reached " << std::hex << target;
    EXPECT_EQ(PC(), target);
    EXPECT_EQ(main.OutputBox(), "MPU4CPU.pc = " + core::DecToHex(target));
    Screenshot("debugger_2_at_breakpoint");

    main.BreakPCChk.Set(0);
    for (int i = 0; i < 3; ++i) {
        main.CMDStep_Click();
        Frame();
    }
    EXPECT_FALSE(emu->MPU4().Running());
    EXPECT_EQ(emu->MPU4().MaxSliceDepth(), 1);
    const std::string pc = core::DoDecHex16(PC());
    // The listing follows the PC; the hardware window shows the registers.
    EXPECT_NE(main.DisasmOut.find(":" + pc + "\t"), std::string::npos) << main.DisasmOut;
    EXPECT_EQ(hardware->HWDebug()->Registers.RegPC, pc);
    EXPECT_NE(main.SuperTrace.find("Name\tPC"), std::string::npos);
    Screenshot("debugger_3_stepped_three");
}

// The Debug menu's windows as a user opens them one after another: each at a
// place of its own, hiding what is under it, and the one asked for last in
// front, also when it was open already behind the others.
TEST_F(DebuggerGui, WindowsOpenApartHideWhatIsUnderAndTheOneAskedForComesInFront) {
    arrange = false;
    struct Case {
        std::string_view window;
        const char* name;
    };
    const Case cases[] = {{kMainDebug, "###MainDebug"},
                          {kMainDebug2, "###MainDebug2"},
                          {kPeripheralsViewer, "###PeripheralsViewer"},
                          {kSearch, "###MPU4SearchFrm"}};
    const auto inFront = [](const char* name) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        return w != nullptr && GImGui->NavWindow == w;
    };
    for (const Case& c : cases) {
        debugger->Show(c.window);
        Frames(2);
        ASSERT_TRUE(Drawn(c.name)) << c.name;
        EXPECT_TRUE(inFront(c.name)) << c.name << " opened behind another";
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ImGuiWindow* w = ImGui::FindWindowByName(cases[i].name);
        // The background is the window's first shape; its alpha is what
        // lets the panel show through.
        ASSERT_FALSE(w->DrawList->VtxBuffer.empty());
        EXPECT_EQ(w->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 255u)
            << cases[i].name << " is see-through";
        for (size_t j = i + 1; j < std::size(cases); ++j) {
            const ImGuiWindow* other = ImGui::FindWindowByName(cases[j].name);
            EXPECT_FALSE(w->Pos.x == other->Pos.x && w->Pos.y == other->Pos.y)
                << cases[i].name << " and " << cases[j].name << " open at one place";
        }
    }
    // Asked for again while behind the others, the main debugger comes back
    // to the front.
    debugger->Show(kMainDebug);
    Frames(2);
    EXPECT_TRUE(inFront("###MainDebug"));
    Screenshot("debugger_4_windows_apart");
}

}  // namespace
}  // namespace orvex::app::debugger_views
