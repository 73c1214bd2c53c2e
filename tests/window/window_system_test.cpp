// The window hands ImGui from its own GL context to the panel's device. The
// device's objects (shader program, buffers, textures) must survive the hand
// over: names are per context, and the two contexts number theirs alike.

#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>

#include "platform/gfx/gl_device.h"
#include "platform/window/window_system.h"

namespace orvex::platform::window {
namespace {

namespace gfx = platform::gfx;

TEST(WindowSystemTest, DeviceDrawsAfterTakingOverFromTheWindowsOwnContext) {
    WindowSystem window("window test", 64, 64);
    // A frame first, so that ImGui has made its objects in the window's own
    // context, as the launcher's frames do before the panel's device exists.
    window.NewFrame();
    ImGui::Begin("Launcher");
    ImGui::Text("Apply and Launch");
    ImGui::End();
    window.EndFrame();

    gfx::PresentParameters params;
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.Windowed = 1;
    params.SwapEffect = gfx::SwapEffect::Discard;
    std::unique_ptr<gfx::GlDevice> device = gfx::GlDevice::CreateOnWindow(window.Window(), params);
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

    gfx::PresentParameters params;
    params.BackBufferWidth = 96;
    params.BackBufferHeight = 80;
    params.Windowed = 1;
    params.SwapEffect = gfx::SwapEffect::Discard;
    std::unique_ptr<gfx::GlDevice> device = gfx::GlDevice::CreateOnWindow(window.Window(), params);
    window.AttachDevice(*device);
    EXPECT_FALSE(keeps()) << "another renderer";
    frame();
    EXPECT_TRUE(keeps());
    window.DetachDevice();
}

}  // namespace
}  // namespace orvex::platform::window
