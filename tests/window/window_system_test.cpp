// The window hands ImGui from its own GL context to the panel's device. The
// device's objects (shader program, buffers, textures) must survive the hand
// over: names are per context, and the two contexts number theirs alike.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gl_device.h"
#include "platform/window/window_system.h"

namespace orvex::platform::window {
namespace {

namespace gfx = platform::gfx;

// A windowed device whose back buffer has the given size, on the window.
std::unique_ptr<gfx::GlDevice> DeviceOn(WindowSystem& window, uint32_t width, uint32_t height) {
    gfx::PresentParameters params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.Windowed = 1;
    params.SwapEffect = gfx::SwapEffect::Discard;
    return gfx::GlDevice::CreateOnWindow(window.Window(), params);
}

TEST(WindowSystemTest, DeviceDrawsAfterTakingOverFromTheWindowsOwnContext) {
    WindowSystem window("window test", 64, 64);
    // A frame first, so that ImGui has made its objects in the window's own
    // context, as the launcher's frames do before the panel's device exists.
    window.NewFrame();
    ImGui::Begin("Launcher");
    ImGui::Text("Apply and Launch");
    ImGui::End();
    window.EndFrame();

    std::unique_ptr<gfx::GlDevice> device = DeviceOn(window, 64, 64);
    window.AttachDevice(*device);

    const gfx::D3DColor red = 0xFFFF0000u;
    const gfx::TLVertex quad[4] = {{0, 0, 0, 1, red, 0, 0, 0},
                                   {64, 0, 0, 1, red, 0, 1, 0},
                                   {0, 64, 0, 1, red, 0, 0, 1},
                                   {64, 64, 0, 1, red, 0, 1, 1}};
    for (int frame = 0; frame < 2; ++frame) {
        window.NewFrame();
        window.EndFrame();
        device->Clear(gfx::ClearFlags::Target, 0xFF0000FFu, 1.0f, 0);
        device->BeginScene();
        device->SetVertexShader(gfx::FVF::TLVertex);
        device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(gfx::TLVertex));
        device->EndScene();
        const gfx::Image back = device->ReadBackBuffer();
        EXPECT_EQ(back.Pixel(32, 32), red) << "frame " << frame;
        device->Present();
    }
    window.DetachDevice();
}

// What a user types into a text box while the program is slow: the whole
// burst arrives before one frame, and every key must still reach the box, in
// the order typed.
struct TypedEvent {
    enum Kind { Key, Text } kind;
    SDL_Scancode key;
    bool down;
    Uint16 mod;
    const char* text;
};
TypedEvent Down(SDL_Scancode key, Uint16 mod = KMOD_NONE) {
    return {TypedEvent::Key, key, true, mod, ""};
}
TypedEvent Up(SDL_Scancode key, Uint16 mod = KMOD_NONE) {
    return {TypedEvent::Key, key, false, mod, ""};
}
TypedEvent Char(const char* text) {
    return {TypedEvent::Text, SDL_SCANCODE_UNKNOWN, false, KMOD_NONE, text};
}
// A printable key as a keyboard sends it: down, its character, up.
std::vector<TypedEvent> Typed(SDL_Scancode key, const char* text) {
    return {Down(key), Char(text), Up(key)};
}

SDL_Event MouseEvent(Uint32 type, Uint32 windowId, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = windowId;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event TypedSdlEvent(const TypedEvent& typed, Uint32 windowId) {
    SDL_Event e{};
    if (typed.kind == TypedEvent::Text) {
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        std::strncpy(e.text.text, typed.text, sizeof(e.text.text) - 1);
        return e;
    }
    e.type = typed.down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = typed.down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = typed.key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(typed.key);
    e.key.keysym.mod = typed.mod;
    return e;
}

TEST(WindowSystemTest, EveryKeyOfABurstTypedBeforeOneFrameReachesTheBox) {
    const std::vector<TypedEvent> selectAll = {
        Down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), Down(SDL_SCANCODE_A, KMOD_LCTRL),
        Up(SDL_SCANCODE_A, KMOD_LCTRL), Up(SDL_SCANCODE_LCTRL)};
    auto concat = [](std::vector<std::vector<TypedEvent>> parts) {
        std::vector<TypedEvent> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct {
        const char* name;
        const char* before;
        std::vector<TypedEvent> keys;
        const char* after;
    } cases[] = {
        {"select all, then the new value", "296",
         concat({selectAll, Typed(SDL_SCANCODE_4, "4"), Typed(SDL_SCANCODE_0, "0")}), "40"},
        {"two taps of Backspace", "296",
         concat({{Down(SDL_SCANCODE_BACKSPACE), Up(SDL_SCANCODE_BACKSPACE)},
                 {Down(SDL_SCANCODE_BACKSPACE), Up(SDL_SCANCODE_BACKSPACE)}}),
         "2"},
        {"a key typed twice", "",
         concat(
             {Typed(SDL_SCANCODE_1, "1"), Typed(SDL_SCANCODE_5, "5"), Typed(SDL_SCANCODE_5, "5")}),
         "155"},
        {"a character, Backspace, another", "7",
         concat({Typed(SDL_SCANCODE_8, "8"),
                 {Down(SDL_SCANCODE_BACKSPACE), Up(SDL_SCANCODE_BACKSPACE)},
                 Typed(SDL_SCANCODE_9, "9")}),
         "79"},
    };
    WindowSystem window("typing test", 320, 120);
    const Uint32 windowId = SDL_GetWindowID(window.Window());
    // Each case clicks the box where the one before did, a moment later: no
    // double click, which would select the box's text.
    ImGui::GetIO().MouseDoubleClickTime = 0.0f;
    for (const auto& c : cases) {
        char box[32] = {};
        std::strncpy(box, c.before, sizeof(box) - 1);
        ImVec2 boxMin{};
        ImVec2 boxMax{};
        auto frame = [&] {
            window.NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(320, 120));
            ImGui::Begin("Lamp", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::InputText("##X", box, sizeof(box));
            boxMin = ImGui::GetItemRectMin();
            boxMax = ImGui::GetItemRectMax();
            ImGui::End();
            window.EndFrame();
        };
        // A few frames first, so that whatever the display sent the new
        // window has been seen.
        for (int i = 0; i < 3; ++i) {
            window.PumpEvents();
            frame();
        }
        // The click that gives the box the keyboard comes in the same burst.
        const int x = int(boxMax.x) - 4;
        const int y = int((boxMin.y + boxMax.y) / 2);
        auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
            push(MouseEvent(type, windowId, x, y));
        for (const TypedEvent& typed : c.keys) push(TypedSdlEvent(typed, windowId));
        push(MouseEvent(SDL_MOUSEMOTION, windowId, 300, 110));
        // The burst is over; the frames that follow take what it left.
        for (int i = 0; i < 64; ++i) {
            window.PumpEvents();
            frame();
        }
        EXPECT_STREQ(box, c.after) << c.name;
        // The box lets go of the keyboard before the next case.
        ImGui::ClearActiveID();
    }
}

// The panel takes a press only where no window lies, which ImGui knows from
// its last frame. A pointer moved off the menu bar onto the panel and pressed
// there before one frame (a slow frame, or a quick hand) must reach the panel:
// the press waits for the frame that has seen the move.
TEST(WindowSystemTest, APressRightAfterLeavingAWindowReachesThePanel) {
    WindowSystem window("pointer test", 320, 120);
    const Uint32 windowId = SDL_GetWindowID(window.Window());
    auto frame = [&] {
        window.NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(320, 20));
        ImGui::Begin("Menu", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::End();
        window.EndFrame();
    };
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    // The display's own events first, then the pointer onto the window.
    for (int i = 0; i < 3; ++i) {
        window.PumpEvents();
        frame();
    }
    push(MouseEvent(SDL_MOUSEMOTION, windowId, 10, 5));
    for (int i = 0; i < 2; ++i) {
        window.PumpEvents();
        frame();
    }
    ASSERT_TRUE(ImGui::GetIO().WantCaptureMouse) << "the pointer rests on the window";
    push(MouseEvent(SDL_MOUSEMOTION, windowId, 160, 90));
    push(MouseEvent(SDL_MOUSEBUTTONDOWN, windowId, 160, 90));
    push(MouseEvent(SDL_MOUSEBUTTONUP, windowId, 160, 90));
    std::vector<bool> panelTook;  // each press and release: whether the panel gets it
    for (int i = 0; i < 4; ++i) {
        window.PumpEvents([&](const SDL_Event& e) {
            if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
                panelTook.push_back(!ImGui::GetIO().WantCaptureMouse);
        });
        frame();
    }
    EXPECT_EQ(panelTook, (std::vector<bool>{true, true}));
}

// A box keeps the window's last frame behind it, unless the window has since
// changed size or renderer: that frame would be drawn out of place, its text
// from a font texture that is gone.
TEST(WindowSystemTest, ABoxKeepsOnlyAFrameDrawnForTheWindowAsItIs) {
    WindowSystem window("window test", 64, 64);
    // Two frames: ImGui hides a new window in its first while it measures it.
    auto frame = [&] {
        for (int i = 0; i < 2; ++i) {
            window.NewFrame();
            ImGui::Begin("Launcher");
            ImGui::Text("Apply and Launch");
            ImGui::End();
            window.EndFrame();
        }
    };
    auto keeps = [&] {
        ModalBackdrop box(window);
        return window.KeepsBackdrop();
    };
    frame();
    EXPECT_TRUE(keeps());
    window.SetSize(96, 80);
    EXPECT_FALSE(keeps()) << "resized";
    frame();
    EXPECT_TRUE(keeps());

    std::unique_ptr<gfx::GlDevice> device = DeviceOn(window, 96, 80);
    window.AttachDevice(*device);
    EXPECT_FALSE(keeps()) << "another renderer";
    frame();
    EXPECT_TRUE(keeps());
    window.DetachDevice();
}

// A question box drawn in frames of its own shows the panel behind it as
// the panel last was, even when the panel's last frames were drawn straight
// on the window (a software renderer keeps the window's buffer) and the box's
// frame clears the window before drawing the panel on it.
TEST(WindowSystemTest, ABoxShowsThePanelsLastFrameDrawnStraightOnTheWindow) {
    WindowSystem window("window test", 96, 80);
    std::unique_ptr<gfx::GlDevice> device = DeviceOn(window, 96, 80);
    if (!device->KeepsWindowBuffer()) GTEST_SKIP() << "the driver copies whole frames";
    window.AttachDevice(*device);

    auto quad = [&](float left, float top, float right, float bottom, gfx::D3DColor c) {
        const gfx::TLVertex v[4] = {{left, top, 0, 1, c, 0, 0, 0},
                                    {right, top, 0, 1, c, 0, 1, 0},
                                    {left, bottom, 0, 1, c, 0, 0, 1},
                                    {right, bottom, 0, 1, c, 0, 1, 1}};
        device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, v, sizeof(gfx::TLVertex));
    };
    // A grey panel with one lamp low on it, as the running machine draws it.
    auto frame = [&](bool whole, gfx::D3DColor lamp) {
        window.NewFrame();
        window.EndFrame();
        device->LogFrame(whole);
        device->SetVertexShader(gfx::FVF::TLVertex);
        device->Clear(gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        quad(0, 0, 96, 80, 0xFF808080u);
        quad(40, 50, 56, 62, lamp);
        device->EndScene();
        device->Present();
    };
    frame(true, 0xFF0000FFu);
    frame(true, 0xFF0000FFu);
    const uint64_t before = device->GetCounters().windowFrames;
    frame(false, 0xFFFF0000u);
    ASSERT_EQ(device->GetCounters().windowFrames, before + 1) << "the lamp went on the window";

    {
        ModalBackdrop box(window);
        window.NewFrame();
        window.EndModalFrame();
    }
    std::vector<uint8_t> rgba(96 * 80 * 4);
    glReadPixels(0, 0, 96, 80, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    auto shown = [&](int x, int y) {
        const uint8_t* p = &rgba[size_t((79 - y) * 96 + x) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(shown(48, 56), 0xFF0000u) << "the lamp behind the box";
    EXPECT_EQ(shown(10, 70), 0x808080u) << "the panel behind the box";
    EXPECT_EQ(device->ReadBackBuffer().Pixel(48, 56) & 0xFFFFFFu, 0xFF0000u) << "the screenshot";
    window.DetachDevice();
}

}  // namespace
}  // namespace orvex::platform::window
