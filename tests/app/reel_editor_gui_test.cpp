// The reel editor and its "Reel Position" window in a real SDL window with
// the GL device, as the program shows them: every frame, control and
// position option is drawn, and a screenshot of each stage is kept under
// tests/app/artefacts of the build folder. Run under xvfb-run.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "app/artwork_views/artwork_views.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "platform/window/window_system.h"
#include "shell/shell_fixture.h"

namespace orvex::app::artwork_views {
namespace {

// Drives the reel editor through a real window and GL device, checking both its text and its
// pixels. Each frame is built by ImGui first and painted later, when Present calls the hook set in
// SetUp; the same hook copies the pixels if a screenshot was asked for. LoggedFrame and Submits
// run the same sequence as Frame but listen in while the views draw, one for text and the other
// for a single item. Submits can only find a window that an earlier frame has created.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

class ReelEditorGui : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            window = std::make_unique<platform::window::WindowSystem>("reel editor test", kWidth,
                                                                      kHeight);
            platform::gfx::PresentParameters params;
            params.BackBufferWidth = kWidth;
            params.BackBufferHeight = kHeight;
            device = platform::gfx::GlDevice::CreateOnWindow(window->Window(), params);
        } catch (const std::exception& e) {
            // A fatal failure here skips the test body but not TearDown, which must therefore cope
            // with a missing window or device.
            FAIL() << "no window with OpenGL 3.3 (run under xvfb-run): " << e.what();
        }
        window->AttachDevice(*device);
        // The pixels are read straight after ImGui is drawn, so the picture includes the
        // interface. BGRA in reversed 8-8-8-8 order packs each pixel as 0xAARRGGBB, so opaque red
        // reads as 0xFFFF0000. The flag is cleared at the end, which makes each request good for
        // one frame.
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
        // Commands are run as soon as the views hand them over, so what they change can show in
        // the frames that follow.
        views = std::make_unique<ArtworkViews>(
            c.emu, c.boxes, dialogs, ArtworkPlaces{core::Paths(m.program), [] { return 1; }},
            geometry, [](std::function<void()> command) { command(); });
        // The two literals are joined by the preprocessor, so the build must define
        // ORVEX_BINARY_DIR as a quoted string.
        artefacts = ORVEX_BINARY_DIR "/tests/app/artefacts";
        std::filesystem::create_directories(artefacts);
    }

    void TearDown() override {
        // Detaching needs both window and device alive, so it comes before either is released. The
        // device was created on the window and goes first.
        views.reset();
        if (window && device) window->DetachDevice();
        device.reset();
        window.reset();
    }

    void Frame() {
        window->PumpEvents();
        window->NewFrame();
        views->Draw();
        window->EndFrame();
        // Clearing after EndFrame does not wipe the interface, because the hook draws it later,
        // inside Present.
        device->Clear(platform::gfx::ClearFlags::Target, 0xFF202020u, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        device->Present();
    }

    // The texts the first window drawn draws in one frame, as ImGui's log
    // takes them (the log ends at that window's End).
    std::string LoggedFrame() {
        // The clipboard function cannot capture, so it reaches the local string through this
        // static pointer. The pointer is set for one call only and the window's own function is
        // put back afterwards.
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
        views->Draw();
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

    // Whether the window `name` submits the item `label` in a frame: an
    // item drawn keeps its ID alive as the active one.
    bool Submits(const char* name, const std::string& label) {
        ImGuiWindow* w = ImGui::FindWindowByName(name);
        if (w == nullptr) return false;
        window->PumpEvents();
        window->NewFrame();
        // The ID is hashed from the window's base, so this finds items submitted directly in it,
        // not inside a child window or a pushed ID. SetActiveID itself marks the ID alive, hence
        // the reset to 0: only the item being submitted during Draw can set it again. The
        // navigation source keeps the mouse button's state from being taken as this item's press.
        const ImGuiID id = w->GetID(label.c_str());
        ImGui::SetActiveID(id, w);
        GImGui->ActiveIdIsAlive = 0;
        GImGui->ActiveIdSource = ImGuiInputSource_Nav;
        views->Draw();
        const bool alive = GImGui->ActiveIdIsAlive == id;
        ImGui::ClearActiveID();
        window->EndFrame();
        device->Clear(platform::gfx::ClearFlags::Target, 0xFF202020u, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        device->Present();
        return alive;
    }

    void Screenshot(const std::string& name) {
        // Two frames let new windows appear and settle their size; the third is the one captured.
        Frame();
        Frame();
        capture_ = true;
        Frame();
        // GL rows run bottom up; the picture's top row comes first.
        platform::gfx::Image image = shot_;
        // In a picture 1024 rows high, row 0 is taken from row 1023. Alpha is forced to opaque so
        // that whatever the framebuffer holds there cannot make the PNG see-through.
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                image.pixels[size_t(y) * image.width + x] =
                    shot_.pixels[size_t(image.height - 1 - y) * image.width + x] | 0xFF000000u;
        platform::gfx::WritePng(image, (artefacts / (name + ".png")).string());
        // A frame with only the clear colour would give a single entry.
        std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colours.size(), 8u) << name << ": nothing drawn";
    }

    test::Machine m;
    test::Copy c{m};
    test::FakeDialogs dialogs;
    artwork::ReelBandEditor::Geometry geometry{};
    std::unique_ptr<platform::window::WindowSystem> window;
    std::unique_ptr<platform::gfx::GlDevice> device;
    std::unique_ptr<ArtworkViews> views;
    std::filesystem::path artefacts;
    platform::gfx::Image shot_;
    bool capture_ = false;
};

TEST_F(ReelEditorGui, EveryFrameControlAndPositionIsDrawn) {
    c.emu.Layout.Reels[2].ReelType = 1;
    c.emu.Layout.Reels[2].ReelStyle = 1;
    // These five numbers are filled in before the editor opens and are looked for in its boxes
    // below, from 12 symbols to a lamp mask 80 wide.
    geometry[2] = {12, 56, 80, 168, 80};
    views->OpenReelEditor(2);
    Screenshot("reel_editor_1_opened");
    const std::string text = LoggedFrame();
    // ImGui logs a button as "[ Apply ]", a box with its value as "{ 12 }" and a radio button as
    // "(x)" or "( )", so these strings check values and the chosen option as well as captions.
    for (const char* item : {"Reel Editor - Currently editing Normal Reel 2 in Horzontal mode.",
                             "Load Export Delete",
                             "Reel Image Controls",
                             "{ 12 } Num Symbols",
                             "{ 56 } Symbol Height",
                             "{ 80 } Symbol Width",
                             "{ 168 } Lamp Mask H",
                             "{ 80 } Lamp Mask W",
                             "[ Apply ]",
                             "Reel Symbol Images",
                             "{ Select Catagory }",
                             "{ Select Sub Catagory }",
                             "To import symbols please use the graphics library.",
                             "Reel Masking Tools",
                             "(x) 1: Reel At Once",
                             "( ) 2: Symbol At Once",
                             "Background Colour",
                             "{ 0 } R { 0 } G { 0 } B",
                             "Transparency colour",
                             "[ Suggest ] [ Create ]",
                             "Exit Options",
                             "[ Exit and Save ] [ Exit no Save ]",
                             "Reel Lamp Mask",
                             "Reels",
                             "Normal Reel",
                             "Masked Backing",
                             "Masked Symbol"})
        EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;
    // The palette's scroll bar is a bar, with no number of its own under
    // the sub-category box.
    EXPECT_EQ(text.find("{ Select Sub Catagory }\n{ 0 }"), std::string::npos) << text;

    views->ReelEditor().DropSymbol(views->Context(), 0);
    Screenshot("reel_editor_2_position");
    // ImGui takes the ID from "###" onwards and shows only the part before it, but the lookup
    // accepts the full name.
    const char* position = "Reel Position###PositionSelectFrm";
    // Its caption is read whole: the title bar holds the collapse arrow,
    // the text and the close button.
    const ImGuiWindow* w = ImGui::FindWindowByName(position);
    ASSERT_NE(w, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    // One font size each is allowed for the arrow and the close button: with a 13-pixel font and
    // padding of 4, that is the text plus 34.
    EXPECT_GE(w->Size.x, ImGui::CalcTextSize("Reel Position").x + style.FramePadding.x * 2.0f +
                             ImGui::GetFontSize() * 2.0f);
    EXPECT_TRUE(Submits(position, "Ok"));
    // Position 13 is expected to be absent, which also shows that Submits can answer no for a
    // window that is open.
    for (int32_t p = 1; p <= 13; ++p)
        EXPECT_EQ(Submits(position, "Pos " + std::to_string(p)), p <= 12) << p;
}

}  // namespace
}  // namespace orvex::app::artwork_views
