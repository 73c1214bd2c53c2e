// The MAME export's boxes hold a folder or a name of any length: typing into
// a long path keeps all of it.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "app/artwork_views/string_box.h"

namespace orvex::app::artwork_views {
namespace {

// Focuses a box holding `text` in a fresh ImGui, moves to its end, types
// `typed` and returns what the box then holds.
std::string Type(std::string text, const char* typed) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    constexpr int kEnd = 1;
    io.KeyMap[ImGuiKey_End] = kEnd;
    for (int frame = 0; frame < 5; ++frame) {
        io.KeysDown[kEnd] = frame == 2;
        if (frame == 3) io.AddInputCharactersUTF8(typed);
        ImGui::NewFrame();
        ImGui::Begin("Boxes");
        if (frame == 0) ImGui::SetKeyboardFocusHere();
        StringBox("Save Location", text, 320.0f);
        ImGui::End();
        ImGui::Render();
    }
    ImGui::DestroyContext();
    return text;
}

TEST(StringBox, KeepsTheWholeOfALongTextAsItIsTyped) {
    const std::string folder = "/srv/" + std::string(1200, 'f') + "/";
    EXPECT_EQ(Type(folder, "Export"), folder + "Export");
    EXPECT_EQ(Type("", "N"), "N");
}

}  // namespace
}  // namespace orvex::app::artwork_views
