// A scripted session with the debugger in a real SDL window with the GL
// device, as the program shows it, on the MPU4 demo game: the Debug menu's
// windows open where the program places them on a screen of the program's
// size, a breakpoint is set on the game's main loop, the machine runs to it
// and steps three instructions, and the disassembly and the registers show
// where it stands.
// Screenshots of each stage are kept under tests/debugger/artefacts of the
// build folder. Run under xvfb-run.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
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
#include "emulator/mpu4_kit.h"
#include "platform/clock.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "platform/message_box.h"
#include "platform/window/window_system.h"

namespace orvex::app::debugger_views {
namespace {

// The program's window: the 1024 x 768 panel below the menu bar.
constexpr int kWidth = 1024;
constexpr int kHeight = 787;

// MAIN of assets/demo/demo_game.asm, found by its first two instructions
// (CLR STROBE, JSR SETSTROBE): the loop passes it on every strobe sweep,
// many times a frame. -1 unless found exactly once.
int32_t DemoMainLoop(const core::MemoryImages& memory) {
    int32_t found = -1;
    for (int32_t a = 0xC000; a + 3 <= 0xFFFF; ++a) {
        const auto at = [&memory, a](int32_t i) { return memory.ROMSpace[size_t(a + i)]; };
        if (at(0) == 0x7F && at(1) == 0x01 && at(2) == 0x08 && at(3) == 0xBD) {
            if (found >= 0) return -1;
            found = a;
        }
    }
    return found;
}

class DebuggerGui : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock});
        MPU4KitOf(*emu).Options.FPSDefault = 50;
        // As at program start: the hardware window's "Disable Debug" ticked.
        emu->Debug.DebugDisabled[0] = 1;
        mpu4::MPU4Board& board = MPU4KitOf(*emu).Board();
        board.SetRomFolder(ORVEX_BINARY_DIR "/demo");
        board.SetProgramRomNames({"orvex_demo.bin", "", "", ""});
        ASSERT_TRUE(board.LoadROMs()) << "orvex_demo.bin not built";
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
        if (MPU4KitOf(*emu).Board().Running()) MPU4KitOf(*emu).Board().RunSlice();
        window->NewFrame();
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
    // The window lies on the screen whole.
    static void OnScreen(const char* name) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        ASSERT_NE(w, nullptr) << name;
        const ImVec2 screen = ImGui::GetIO().DisplaySize;
        EXPECT_GE(w->Pos.x, 0.0f) << name;
        EXPECT_GE(w->Pos.y, 0.0f) << name;
        EXPECT_LE(w->Pos.x + w->Size.x, screen.x) << name;
        EXPECT_LE(w->Pos.y + w->Size.y, screen.y) << name;
    }
    static float Overlap(const char* a, const char* b) {
        const ImGuiWindow* p = ImGui::FindWindowByName(a);
        const ImGuiWindow* q = ImGui::FindWindowByName(b);
        const float w =
            std::min(p->Pos.x + p->Size.x, q->Pos.x + q->Size.x) - std::max(p->Pos.x, q->Pos.x);
        const float h =
            std::min(p->Pos.y + p->Size.y, q->Pos.y + q->Size.y) - std::max(p->Pos.y, q->Pos.y);
        return w > 0 && h > 0 ? w * h : 0.0f;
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
    int32_t PC() const { return MPU4KitOf(*emu).Board().CPU().regs.pc; }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<platform::window::WindowSystem> window;
    std::unique_ptr<platform::gfx::GlDevice> device;
    std::unique_ptr<shell::StatusLogWindow> log;
    std::unique_ptr<views::MPU4WindowsView> hardware;
    std::unique_ptr<DebuggerViews> debugger;
    std::filesystem::path artefacts;
    bool capture_ = false;
    platform::gfx::Image shot_;
};

TEST_F(DebuggerGui, BreakOnTheDemosMainLoopStepThreeAndShowTheMachine) {
    // System Board 1 on an MPU4: the hardware window, the debugger and the
    // Peripherals Viewer, each where the program opens it.
    const char* kMain = "Barcrest MPU4 Debug Suite###MainDebug";
    const char* kHardware = "MPU4 Hardware Debugger###MPU4HWDebugFrm";
    const char* kViewer = "Peripherals Viewer###PeripheralsViewer";
    hardware->Show(views::kMPU4HWDebugFrm);
    debugger->Show(kMainDebug, "Barcrest MPU4 Debug Suite");
    debugger::MainDebugModel& main = debugger->Main();
    // Opened, the listing starts where the processor was, not at 0000.
    EXPECT_NE(main.DisAddr.Value(), "0000");
    EXPECT_NE(main.DisasmOut.find(":" + main.DisAddr.Value() + "\t"), std::string::npos);
    debugger->Show(kPeripheralsViewer);
    Frames(20);
    for (const char* name : {kMain, kHardware, kViewer}) {
        ASSERT_TRUE(Drawn(name)) << name;
        OnScreen(name);
    }
    // The three open side by side: the viewer beside the debugger, never
    // over its listing, and the hardware window beside both.
    EXPECT_EQ(Overlap(kMain, kViewer), 0.0f);
    EXPECT_EQ(Overlap(kMain, kHardware), 0.0f);
    EXPECT_EQ(Overlap(kHardware, kViewer), 0.0f);
    Screenshot("debugger_1_opened");

    hardware->HWDebug()->DisableDbugChk.Set(0);
    main.LockDisAsmToPC.Set(1);
    main.STraceChk.Set(1);
    const int32_t loop = DemoMainLoop(emu->Memory());
    ASSERT_GE(loop, 0) << "the demo's main loop was not found";
    main.BreakPCVal.Set(core::DoDecHex16(loop));
    main.BreakPCChk.Set(1);
    // The running machine stops there within a frame or two.
    for (int i = 0; i < 50 && MPU4KitOf(*emu).Board().Running(); ++i) Frame();
    ASSERT_FALSE(MPU4KitOf(*emu).Board().Running())
        << "the machine never reached " << std::hex << loop;
    EXPECT_EQ(PC(), loop);
    EXPECT_EQ(main.OutputBox(), "MPU4CPU.pc = " + core::DecToHex(loop));
    EXPECT_EQ(MPU4KitOf(*emu).Board().CPU().regs.S, 0x07F0) << "the loop runs at the stack's top";
    Screenshot("debugger_2_at_main_loop");

    // CLR STROBE, JSR SETSTROBE, LDB STROBE.
    main.BreakPCChk.Set(0);
    const int32_t setStrobe = emu->Memory().ROMSpace16[size_t(loop + 4)];
    for (int i = 0; i < 3; ++i) {
        main.CMDStep_Click();
        Frame();
    }
    EXPECT_FALSE(MPU4KitOf(*emu).Board().Running());
    EXPECT_EQ(MPU4KitOf(*emu).Board().MaxSliceDepth(), 1);
    const cpu6809::M6809Registers& r = MPU4KitOf(*emu).Board().CPU().regs;
    EXPECT_EQ(PC(), setStrobe + 3);
    EXPECT_EQ(r.B, 0);
    EXPECT_NE(r.Z, 0);
    EXPECT_EQ(r.S, 0x07EE);
    EXPECT_EQ(emu->Memory().RAMSpace[0x07EE] * 256 + emu->Memory().RAMSpace[0x07EF], loop + 6);
    const std::string pc = core::DoDecHex16(PC());
    // The listing follows the PC; the hardware window and the super trace
    // show the registers.
    EXPECT_NE(main.DisasmOut.find(":" + pc + "\t"), std::string::npos) << main.DisasmOut;
    EXPECT_EQ(hardware->HWDebug()->Registers.RegPC, pc);
    EXPECT_EQ(hardware->HWDebug()->Registers.RegS, "07EE");
    EXPECT_NE(main.SuperTrace.find("\t" + pc + "\t"), std::string::npos) << main.SuperTrace;
    Screenshot("debugger_3_stepped_three");
}

// The Debug menu's windows as a user opens them one after another: each at a
// place of its own, hiding what is under it, and the one asked for last in
// front, also when it was open already behind the others.
TEST_F(DebuggerGui, WindowsOpenApartHideWhatIsUnderAndTheOneAskedForComesInFront) {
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
