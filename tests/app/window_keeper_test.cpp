// The tool windows drawn by ImGui without a display while the main window
// changes size: each stays inside the space below the menu bar.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/views/form_widgets.h"
#include "app/views/window_fit.h"

namespace orvex::app::views {
namespace {

class WindowKeeper : public ::testing::Test {
  protected:
    WindowKeeper() { FreshContext(); }
    // A context of its own, with its font built, as the window makes it.
    static void FreshContext() {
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
        keeper.KeepRowsFree(linesBottom);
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
    // The window row the panel's lines at its top end at; 0 for none.
    float linesBottom = 0.0f;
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

// The panel's speed and message lines sit at the top of the space below the
// menu bar: windows opening there, and windows the keeper moves, keep out
// of their rows; the rows coming and going move no window by themselves.
TEST_F(WindowKeeper, WindowsOpenAndAreKeptBelowThePanelsTopLines) {
    // The first places the board windows give (a fixed place, one fitted to
    // its contents at its place, one fitted from the space's corner), drawn
    // for the first time in a fresh context.
    struct Opened {
        ImRect placed, atPlace, fitted;
    };
    auto open = [&](float bottom) {
        ImGui::DestroyContext();
        FreshContext();
        ImGuiIO& io = ImGui::GetIO();
        keeper = ToolWindowKeeper{};
        linesBottom = bottom;
        for (int i = 0; i < 2; ++i) Frame(1024, 787);
        for (int i = 0; i < 3; ++i) {
            io.DisplaySize = ImVec2(1024, 787);
            ImGui::NewFrame();
            keeper.AfterNewFrame();
            if (ImGui::BeginMainMenuBar()) ImGui::EndMainMenuBar();
            keeper.KeepRowsFree(linesBottom);
            Place(ImVec2(240, 30), ImVec2(400, 300));
            ImGui::Begin("Board");
            ImGui::End();
            const ImGuiWindowFlags flags = PlaceFittedToContents(ImVec2(700, 24));
            ImGui::Begin("Switches", nullptr, flags);
            ImGui::TextUnformatted("Switch 1");
            ImGui::End();
            FitNextWindowToContents();
            ImGui::Begin("Options", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
            ImGui::TextUnformatted("Option");
            ImGui::End();
            ImGui::Render();
        }
        return Opened{Rect("Board"), Rect("Switches"), Rect("Options")};
    };

    const Opened without = open(0.0f);
    const float menu = Work().Min.y;
    ASSERT_GT(menu, 0.0f) << "no menu bar";
    const float lines = menu + 42.0f;
    EXPECT_EQ(without.placed.Min.y, 30.0f) << "moved with no lines shown";
    EXPECT_EQ(without.atPlace.Min.y, 24.0f) << "moved with no lines shown";
    EXPECT_EQ(without.fitted.Min.y, menu + 8.0f) << "moved with no lines shown";

    const Opened with = open(lines);
    const ImRect line(ImVec2(0, menu), ImVec2(1024, lines));
    for (const ImRect& rect : {with.placed, with.atPlace, with.fitted})
        EXPECT_FALSE(rect.Overlaps(line)) << rect.Min.y << " meets the lines ending at " << lines;
    // Moved down, the fixed place keeps its bottom edge.
    EXPECT_EQ(with.placed.Max.y, without.placed.Max.y);

    // A window the user drags over the lines stays there as they go and
    // come; a new size of the main window brings it below them.
    ImGui::SetWindowPos("Board", ImVec2(240, menu + 4), ImGuiCond_Always);
    for (float bottom : {0.0f, lines, 0.0f, lines}) {
        linesBottom = bottom;
        for (int i = 0; i < 3; ++i) Frame(1024, 787);
        EXPECT_EQ(Rect("Board").Min.y, menu + 4) << "moved when the lines' rows became " << bottom;
    }
    for (int i = 0; i < 3; ++i) Frame(1100, 800);
    EXPECT_FALSE(Rect("Board").Overlaps(line));
    ExpectInside("Placed");
    ExpectInside("Fitted");
}

}  // namespace
}  // namespace orvex::app::views
