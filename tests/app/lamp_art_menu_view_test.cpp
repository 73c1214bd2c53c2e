// The lamp-art pop-up drawn by ImGui without a display: an item is chosen
// by the release of either button over it.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "app/artwork_views/artwork_views.h"
#include "shell/shell_fixture.h"

namespace orvex::app::artwork_views {
namespace {

// Runs the lamp-art menu through whole ImGui frames with no renderer behind them, once for each
// mouse button. The test writes input straight into ImGuiIO, Frame lets the views react to it, and
// Popup searches ImGui's own window list for the menu. A command the views hand over is counted in
// chosen and not run, so a choice shows without its effects. The menu has to be drawn before the
// mouse is aimed, since the aim is taken from the popup's position.
class LampArtMenuView : public ::testing::TestWithParam<ImGuiMouseButton> {
  protected:
    LampArtMenuView() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 1024);
        io.DeltaTime = 1.0f / 60;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the font atlas. With no renderer backend to do it, NewFrame
        // would assert.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~LampArtMenuView() override { ImGui::DestroyContext(); }

    void Frame() {
        ImGui::NewFrame();
        views.Draw();
        ImGui::Render();
    }

    ImGuiWindow* Popup() const {
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if ((window->Flags & ImGuiWindowFlags_Popup) && window->Active) return window;
        return nullptr;
    }

    test::Machine m;
    test::Copy c{m};
    test::FakeDialogs dialogs;
    artwork::ReelBandEditor::Geometry geometry{};
    int32_t chosen = 0;
    ArtworkViews views{c.emu,    c.boxes,
                       dialogs,  ArtworkPlaces{core::Paths(m.program), [] { return 1; }},
                       geometry, [this](std::function<void()>) { ++chosen; }};
};

TEST_P(LampArtMenuView, EitherButtonChoosesDeleteLamp) {
    c.emu.Edit.EditBackImage = 4;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(300, 300);
    Frame();
    views.OpenLampArtMenu(300, 300);
    Frame();
    Frame();
    ImGuiWindow* popup = Popup();
    ASSERT_NE(popup, nullptr) << "the menu is shown";
    // "Delete Lamp" is the third line, under "Send Lamp" and "Copy Lamp".
    const ImGuiStyle& style = ImGui::GetStyle();
    const float line = ImGui::GetFontSize() + style.ItemSpacing.y;
    // Half a line into the third line: with a 13-pixel font and 4 pixels of spacing a line is 17,
    // so the mouse lands 42.5 below the padding, between 34 and 51.
    io.MousePos = ImVec2(popup->Pos.x + style.WindowPadding.x + 10.0f,
                         popup->Pos.y + style.WindowPadding.y + 2.5f * line);
    Frame();
    // Press and release need a frame each, because ImGui finds clicks by comparing the button with
    // its state in the previous frame.
    io.MouseDown[GetParam()] = true;
    Frame();
    io.MouseDown[GetParam()] = false;
    Frame();
    Frame();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(Popup(), nullptr) << "choosing closes the menu";
}

INSTANTIATE_TEST_SUITE_P(Buttons, LampArtMenuView,
                         ::testing::Values(ImGuiMouseButton_Left, ImGuiMouseButton_Right));

}  // namespace
}  // namespace orvex::app::artwork_views
