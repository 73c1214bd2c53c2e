// Windows asked for while already open behind others come to the front,
// drawn by ImGui without a display.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/views/window_raiser.h"

namespace orvex::app::views {
namespace {

// Checks the stacking order of ImGui windows after some have been asked to the front. Frame()
// draws the named windows and then lets the raiser act, so a request made with Ask() shows its
// effect after the next Frame(). FrontToBack() reads the resulting order from ImGui's own window
// list.
class Raiser : public ::testing::Test {
  protected:
    Raiser() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1024, 787);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~Raiser() override { ImGui::DestroyContext(); }

    // One frame drawing the windows named, in that order.
    void Frame(const std::vector<std::string>& windows) {
        ImGui::NewFrame();
        for (const std::string& name : windows) {
            // The id starts at "###", so the shared caption does not merge the windows into one.
            ImGui::Begin(("Caption###" + name).c_str());
            ImGui::End();
        }
        raiser.AfterWindowsDrawn();
        ImGui::Render();
    }
    // The windows from the front one back.
    static std::vector<std::string> FrontToBack() {
        std::vector<std::string> order;
        // ImGui keeps this list from back to front, so it is walked from the end.
        for (int i = GImGui->Windows.Size - 1; i >= 0; --i) {
            const ImGuiWindow* w = GImGui->Windows[i];
            if (w->Active && (w->Flags & ImGuiWindowFlags_ChildWindow) == 0)
                order.emplace_back(w->Name + std::string(w->Name).find("###") + 3);
        }
        return order;
    }

    WindowRaiser raiser;
};

TEST_F(Raiser, AskedWindowsComeForwardInTheOrderAsked) {
    const std::vector<std::string> open = {"IO", "HW", "MainDebug2", "Viewer"};
    Frame(open);
    Frame(open);
    // Each window opens in front of those before it, so the last one drawn leads.
    ASSERT_EQ(FrontToBack(), (std::vector<std::string>{"Viewer", "MainDebug2", "HW", "IO"}));

    raiser.Ask("IO");
    Frame(open);
    EXPECT_EQ(FrontToBack().front(), "IO");
    EXPECT_EQ(GImGui->NavWindow, ImGui::FindWindowByName("###IO"));

    raiser.Ask("HW");
    raiser.Ask("MainDebug2");
    Frame(open);
    // From IO, Viewer, MainDebug2, HW, raising HW and then MainDebug2 puts the latest request
    // first.
    EXPECT_EQ(FrontToBack(), (std::vector<std::string>{"MainDebug2", "HW", "IO", "Viewer"}));
}

}  // namespace
}  // namespace orvex::app::views
