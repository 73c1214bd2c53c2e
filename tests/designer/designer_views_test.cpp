// The "Layout Tools" window drawn by ImGui without a display: its tabs draw
// every control they carry, even one that does nothing.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/designer_views/designer_views.h"
#include "designer/layout_tools.h"
#include "platform/message_box.h"
#include "render/model/edit_state.h"
#include "render/model/layout_model.h"

namespace orvex::app::designer_views {
namespace {

// Each tab's "Number" frame carries its "<" and ">" buttons (the dot
// matrix's move nothing but are there all the same), and the lamp's
// shortcut code stands in a box.
TEST(DesignerTabs, EveryControlIsDrawnEvenOneThatDoesNothing) {
    render::LayoutModel layout;
    render::EditState edit;
    platform::RecordingMessageBoxes boxes;
    designer::LayoutToolsModel tools(
        layout, edit, [](bool) { return false; }, boxes);
    ArtworkButtons art;
    const Defer defer = [](std::function<void()> command) { command(); };

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1024, 768);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Whether the tab's panel submits the button `label` under its `scope`:
    // an item the frame submits keeps its ID alive as the active one.
    const auto drawn = [&](int32_t tab, const char* scope, const char* label) {
        tools.FrameSelect(tab);
        ImGui::NewFrame();
        DrawLayoutTools(tools, art, defer, 1024.0f, 0.0f);
        ImGui::Begin("Layout Tools");
        ImGui::BeginChild("panel");
        ImGui::PushID(scope);
        const ImGuiID id = ImGui::GetID(label);
        ImGui::PopID();
        ImGui::EndChild();
        ImGui::End();
        ImGui::Render();
        ImGui::NewFrame();
        ImGui::SetActiveID(id, ImGui::FindWindowByName("Layout Tools"));
        GImGui->ActiveIdIsAlive = 0;
        GImGui->ActiveIdSource = ImGuiInputSource_Nav;  // held by no mouse button
        DrawLayoutTools(tools, art, defer, 1024.0f, 0.0f);
        const bool alive = GImGui->ActiveIdIsAlive == id;
        ImGui::ClearActiveID();
        ImGui::Render();
        return alive;
    };
    struct Case {
        int32_t tab;
        const char* scope;
    };
    for (const Case& c : {Case{0, "lamp"}, Case{3, "alpha"}, Case{5, "dm"}})
        for (const char* label : {"<", ">"})
            EXPECT_TRUE(drawn(c.tab, c.scope, label)) << c.scope << label;
    EXPECT_FALSE(drawn(5, "dm", "none"));
    // The shortcut's code is shown in a box, not as a caption.
    EXPECT_TRUE(drawn(0, "lamp", "##keycode"));
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace orvex::app::designer_views
