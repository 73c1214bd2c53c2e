// The reel editor drawn by ImGui without a display: a right click on the
// normal reel's view opens its pop-up menu, read back through ImGui's log.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "app/artwork_views/artwork_views.h"
#include "shell/shell_fixture.h"

namespace orvex::app::artwork_views {
namespace {

// Drives the reel editor through whole ImGui frames and checks the menus it draws by their text.
// The fixture builds a context with a fixed display size, and its clipboard function writes to
// logged_. A test fills the layout and geometry, opens the editor, then steps Frame() while
// changing the mouse state between calls. Frame(true) captures that frame's text, so it comes
// after the frames that open the menu.
class ReelEditorView : public ::testing::Test {
  protected:
    ReelEditorView() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 1024);
        io.DeltaTime = 1.0f / 60;
        io.IniFilename = nullptr;
        // The callback has no captures, so it reaches logged_ through this pointer. Members are
        // constructed before the constructor body runs, so the string already exists here.
        io.ClipboardUserData = &logged_;
        io.SetClipboardTextFn = [](void* logged, const char* text) {
            *static_cast<std::string*>(logged) = text;
        };
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the font atlas, which NewFrame needs and which a renderer
        // would otherwise have requested. The pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ReelEditorView() override { ImGui::DestroyContext(); }

    void Frame(bool log = false) {
        ImGui::NewFrame();
        // Logging must start after NewFrame and finish before Render, so that it encloses Draw.
        // LogFinish hands the captured text to the clipboard function.
        if (log) ImGui::LogToClipboard();
        views.Draw();
        if (log) ImGui::LogFinish();
        ImGui::Render();
    }

    std::string logged_;
    test::Machine m;
    test::Copy c{m};
    test::FakeDialogs dialogs;
    artwork::ReelBandEditor::Geometry geometry{};
    // Declared last because it is built from the members above. The final argument runs each
    // command at once instead of queuing it.
    ArtworkViews views{c.emu,    c.boxes,
                       dialogs,  ArtworkPlaces{core::Paths(m.program), [] { return 1; }},
                       geometry, [](std::function<void()> command) { command(); }};
};

class ReelEditorStyle : public ReelEditorView, public ::testing::WithParamInterface<int32_t> {};

// Vertical and horizontal bands alike.
TEST_P(ReelEditorStyle, ARightClickOnTheNormalReelOffersAddSymbolToReel) {
    c.emu.Layout.Reels[0].ReelType = 1;
    c.emu.Layout.Reels[0].ReelStyle = GetParam();
    geometry[0] = {4, 6, 5, 18, 5};
    views.OpenReelEditor(0);
    // The first frame creates the windows and the second lets ImGui settle their sizes, so
    // positions are read only after both.
    Frame();
    Frame();
    ImGuiWindow* bands = nullptr;
    // ImGui names a child window after its parent, a slash, its own name and an id. Searching for
    // the middle part avoids depending on the id.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string(window->Name).find("/bands_") != std::string::npos) bands = window;
    ASSERT_NE(bands, nullptr) << "the band views are drawn";
    // Inside the normal reel's picture, under its label.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(bands->Pos.x + 12.0f, bands->Pos.y + 30.0f);
    // ImGui finds clicks by comparing the mouse state of successive frames, so moving, pressing
    // and releasing each take a frame of their own.
    Frame();
    io.MouseDown[ImGuiMouseButton_Right] = true;
    Frame();
    io.MouseDown[ImGuiMouseButton_Right] = false;
    Frame();
    Frame(true);
    EXPECT_NE(logged_.find("Add Symbol To Reel"), std::string::npos) << logged_;
}

// Each menu of the bar ("Load", "Export", "Delete") lists the four
// pictures, read back from the menu opened by a click on its name.
TEST_F(ReelEditorView, EachMenuListsTheFourPictures) {
    c.emu.Layout.Reels[0].ReelType = 1;
    geometry[0] = {12, 56, 80, 168, 80};
    views.OpenReelEditor(0);
    Frame();
    Frame();
    // ImGui takes the id from "###" onwards, so the window is found whatever caption stands before
    // it.
    ImGuiWindow* editor = ImGui::FindWindowByName("###ReelEditFrm");
    ASSERT_NE(editor, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    float x = editor->MenuBarRect().Min.x + style.WindowPadding.x;
    for (const char* menu : {"Load", "Export", "Delete"}) {
        const float width = ImGui::CalcTextSize(menu).x;
        // Aims at the middle of the label. With a spacing of 8 and a label 28 wide, the pointer
        // goes to x + 18 and the next label's x is 36 further on.
        io.MousePos = ImVec2(x + style.ItemSpacing.x * 0.5f + width * 0.5f,
                             editor->MenuBarRect().GetCenter().y);
        x += width + style.ItemSpacing.x;
        Frame();
        io.MouseDown[ImGuiMouseButton_Left] = true;
        Frame();
        io.MouseDown[ImGuiMouseButton_Left] = false;
        Frame();
        Frame(true);
        // The newlines at both ends make the four names whole, consecutive lines in this order.
        EXPECT_NE(logged_.find("\nNormal Reel\nMasked Back Reel\nMasked Symbol Reel\nLamp Mask\n"),
                  std::string::npos)
            << menu << "\n"
            << logged_;
        // A click away from the menu closes it.
        io.MousePos = ImVec2(1270.0f, 1010.0f);
        Frame();
        io.MouseDown[ImGuiMouseButton_Left] = true;
        Frame();
        io.MouseDown[ImGuiMouseButton_Left] = false;
        Frame();
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ReelEditorStyle, ::testing::Values(0, 1));

}  // namespace
}  // namespace orvex::app::artwork_views
