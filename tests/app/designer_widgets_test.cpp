// The designer's boxes take at most their number of characters, counted as
// characters rather than bytes, as a user types them.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "app/designer_views/designer_widgets.h"

namespace orvex::app::designer_views {
namespace {

// Focuses a box of `maxChars` holding `text` in a fresh ImGui, types `typed`
// into it and returns what the box then holds.
std::string Type(std::string text, int maxChars, const char* typed) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 2) io.AddInputCharactersUTF8(typed);
        ImGui::NewFrame();
        ImGui::Begin("Boxes");
        if (frame == 0) ImGui::SetKeyboardFocusHere();
        PlainBox("Range", text, 40.0f, maxChars);
        ImGui::End();
        ImGui::Render();
    }
    ImGui::DestroyContext();
    return text;
}

TEST(DesignerBoxes, TakeAtMostTheirCharacters) {
    struct Case {
        int maxChars;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {{3, "1234", "123"},
                          {2, "99", "99"},
                          {1,
                           "\xC2\xA3"
                           "A",
                           "\xC2\xA3"},
                          {0, "123456", "123456"}};
    for (const Case& c : cases) EXPECT_EQ(Type("", c.maxChars, c.typed), c.kept) << c.typed;
}

}  // namespace
}  // namespace orvex::app::designer_views
