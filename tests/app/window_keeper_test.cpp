// The tool windows drawn by ImGui without a display while the main window
// changes size: each stays inside the space below the menu bar.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/views/window_fit.h"

namespace orvex::app::views {
namespace {

class WindowKeeper : public ::testing::Test {
  protected:
    WindowKeeper() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~WindowKeeper() override { ImGui::DestroyContext(); }

    // One frame of the main window at the size given: the menu bar, a window
    // placed where a user left it and one fitted to its contents, as the
    // options window is.
    void Frame(float width, float height) {
        ImGui::GetIO().DisplaySize = ImVec2(width, height);
        ImGui::NewFrame();
        keeper.AfterNewFrame();
        if (ImGui::BeginMainMenuBar()) {
            ImGui::TextUnformatted("File");
            ImGui::EndMainMenuBar();
        }
        ImGui::SetNextWindowPos(ImVec2(700, 500), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(300, 250), ImGuiCond_FirstUseEver);
        ImGui::Begin("Placed");
        ImGui::End();
        FitNextWindowToContents();
        ImGui::Begin("Fitted", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        for (int i = 0; i < 12; ++i) ImGui::Text("Option %d", i);
        ImGui::End();
        ImGui::Render();
    }
    static ImRect Rect(const char* name) { return ImGui::FindWindowByName(name)->Rect(); }
    static ImRect Work() {
        const ImGuiViewport* v = ImGui::GetMainViewport();
        return ImRect(v->WorkPos,
                      ImVec2(v->WorkPos.x + v->WorkSize.x, v->WorkPos.y + v->WorkSize.y));
    }
    void ExpectInside(const char* name) {
        const ImRect rect = Rect(name);
        const ImRect work = Work();
        EXPECT_GE(rect.Min.y, work.Min.y) << name << " over the menu bar";
        EXPECT_GE(rect.Min.x, work.Min.x) << name;
        EXPECT_LE(rect.Max.x, work.Max.x) << name;
        EXPECT_LE(rect.Max.y, work.Max.y) << name;
    }

    ToolWindowKeeper keeper;
};

TEST_F(WindowKeeper, ToolWindowsStayBelowTheMenuBarAsTheWindowChangesSize) {
    for (int i = 0; i < 3; ++i) Frame(1024, 787);
    const ImRect placed = Rect("Placed");
    ASSERT_EQ(placed.Min.x, 700.0f);
    ASSERT_GT(Work().Min.y, 0.0f) << "no menu bar";

    // Larger: nothing moves.
    for (int i = 0; i < 3; ++i) Frame(1600, 1000);
    EXPECT_EQ(Rect("Placed").Min.x, placed.Min.x);
    EXPECT_EQ(Rect("Placed").Min.y, placed.Min.y);

    // Smaller: the window past the edges comes back inside.
    for (int i = 0; i < 3; ++i) Frame(900, 640);
    ExpectInside("Placed");
    ExpectInside("Fitted");

    // A passing size shorter than the windows (a window manager maximising
    // the window in steps) lets ImGui push them up over the menu bar; the
    // next size puts them back below it.
    Frame(1024, 120);
    for (int i = 0; i < 3; ++i) Frame(1600, 1000);
    ExpectInside("Placed");
    ExpectInside("Fitted");
}

}  // namespace
}  // namespace orvex::app::views
