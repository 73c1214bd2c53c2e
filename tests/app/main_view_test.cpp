// The main window's own tool windows drawn by ImGui without a display, their
// text read back through ImGui's log to the clipboard: every group and
// caption is there.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "app/views/main_view.h"
#include "app/views/view_context.h"
#include "shell/shell_fixture.h"

namespace orvex::app::views {
namespace {

// Draws the main view's windows with no renderer and checks the words that come out. ImGui's log
// collects the text of a frame and hands it to the clipboard function, which the fixture points at
// logged_, and the tests search that string for captions. Drawn opens one tool window by name in a
// fresh MainView, while the loading label's test keeps a single view across frames to see the
// label go away. The forms are loaded through the shell before they are drawn.
class MainViewText : public ::testing::Test {
  protected:
    MainViewText() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 1024);
        io.DeltaTime = 1.0f / 60;
        io.IniFilename = nullptr;
        // ImGui passes this pointer back as the first argument of the clipboard function, which is
        // a plain function pointer and so cannot capture the fixture. Each finished log replaces
        // the whole string.
        io.ClipboardUserData = &logged_;
        io.SetClipboardTextFn = [](void* logged, const char* text) {
            *static_cast<std::string*>(logged) = text;
        };
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~MainViewText() override { ImGui::DestroyContext(); }

    // The text of one frame with only `window`, titled `title`, open.
    std::string Drawn(std::string_view window, const char* title) {
        MainView view;
        view.Show(window);
        ViewContext context{c.shell, [](std::function<void()>) {}};
        // Sizing a window by name does nothing until that window exists, so the first frame
        // creates it and the later ones draw it at 1000 by 1000. The text returned is the last one
        // logged.
        for (int frame = 0; frame < 3; ++frame) {
            ImGui::NewFrame();
            // Tall enough that nothing is clipped, so every item is drawn.
            ImGui::SetWindowSize(title, ImVec2(1000, 1000));
            // The log ends with the first window that closes: the one drawn.
            ImGui::LogToClipboard();
            view.DrawWindows(context);
            ImGui::LogFinish();
            ImGui::Render();
        }
        return logged_;
    }

    std::string logged_;
    test::Machine m;
    test::Copy c{m};
};

TEST_F(MainViewText, TheLoadingLabelIsDrawnCentredUntilHidden) {
    c.shell.State.LoadingLabel = "Orvex - Version: 1.0914 Instance: 1\nLoading...";
    MainView view;
    ViewContext context{c.shell, [](std::function<void()>) {}};
    auto frame = [&] {
        // ImGui leaves the clipboard alone when a log is empty, so without this a hidden label
        // would still seem to be there from the frame before.
        logged_.clear();
        ImGui::NewFrame();
        ImGui::LogToClipboard();
        view.Draw(context);
        ImGui::LogFinish();
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_NE(logged_.find("Orvex - Version: 1.0914 Instance: 1"), std::string::npos) << logged_;
    EXPECT_NE(logged_.find("Loading..."), std::string::npos) << logged_;
    const ImGuiWindow* label = ImGui::FindWindowByName("##LoadingLbl");
    ASSERT_NE(label, nullptr);
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    // The work area leaves out a main menu bar, so the vertical middle may lie below 512: a
    // 20-pixel bar would give 20 + 1004 / 2 = 522. Across, the middle is plainly 1280 / 2 = 640.
    const float middle = screen->WorkPos.y + screen->WorkSize.y / 2.0f;
    EXPECT_NEAR(label->Pos.x + label->Size.x / 2.0f, 640.0f, 1.0f);
    EXPECT_NEAR(label->Pos.y + label->Size.y / 2.0f, middle, 1.0f);

    // The text stays set, so only the flag can take the label off the screen.
    c.shell.State.LoadingLabelVisible = false;
    frame();
    EXPECT_EQ(logged_.find("Loading..."), std::string::npos) << logged_;
}

TEST_F(MainViewText, StatisticsShowsEveryGroupAndBox) {
    c.shell.StatisticsForm.Load();
    const std::string text = Drawn("StatisticsForm", "Statistics");
    for (const char* caption :
         {"Current Machine", "Session", "Current", "Forever", "Meters (Long Term)", "Refill", "VTP",
          "Settings", "Price Of Play p", "Payout %", "Resets", "Current Session",
          "Short Term Machine", "Long Term Machine", "Clear Selected"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption << " missing from:\n" << text;
}

TEST_F(MainViewText, OptionsAndAboutShowTheirCaptions) {
    c.shell.Options.EnsureLoaded();
    // Drawn returns a copy, so this text outlives the second call below, which overwrites logged_.
    const std::string options = Drawn("EmuOptsFrm", "Emulator Options");
    for (const char* caption :
         {"Online Options", "Running Total", "Mini Games", "Chat Window", "Play Sounds",
          "Classic Chat", "Apply", "Alpha Graphics", "Texture Filtering", "Lamps", "Dot Matrix",
          "Background", "Reels", "7 Segment Displays", "Alpha Display", "Vista/7 Aero Offset",
          "Enable"})
        EXPECT_NE(options.find(caption), std::string::npos) << caption << " missing from:\n"
                                                            << options;
    c.shell.About.Load(3, 0, 2.0f);
    const std::string about = Drawn("AboutFrm", "Orvex - About Box");
    for (const char* caption :
         {"Emulator Version", "1.0914", "Emulator Instance", "Req Components", "1.0032",
          "Req Sound", "1.0003", "Emulator Format Version", "1.0009", "Internal Layout Version",
          "0.", "Designer Layout Version"})
        EXPECT_NE(about.find(caption), std::string::npos) << caption << " missing from:\n" << about;
}

}  // namespace
}  // namespace orvex::app::views
