// The graphics library window as drawn: a new category's name is taken as
// typed, whatever its length.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/artwork_views/artwork_views.h"
#include "core/common/paths.h"
#include "core/shell/services.h"
#include "emulator/emulator.h"
#include "platform/message_box.h"

namespace orvex::app::artwork_views {
namespace {

namespace fs = std::filesystem;

// Clicks through the library window's menu in an ImGui context without a renderer and adds a
// category with a very long name. Frames owns the context and draws the views frame by frame, and
// its Click finds an item by moving the mouse until ImGui reports that item as hovered. The folder
// made on disk then shows whether the name arrived whole. File dialogs are answered as if
// cancelled.
struct NoDialogs final : shell::FileDialogs {
    std::optional<fs::path> Run(const shell::FileDialogRequest&) override { return std::nullopt; }
};

// Frames of a fresh ImGui over the artwork views, with the mouse driven by
// the test.
class Frames {
  public:
    explicit Frames(ArtworkViews& views) : views_(views) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        // Without a file name ImGui neither loads nor saves window settings, so runs do not affect
        // each other.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 900);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the font atlas, which a renderer would otherwise
        // do and NewFrame needs.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        Run(2);
    }
    ~Frames() { ImGui::DestroyContext(); }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ImGui::NewFrame();
            views_.Draw();
            ImGui::Render();
        }
    }
    // Moves the mouse over the window's area until the item of `id` is
    // hovered, then clicks it. False when no place hovers it.
    bool Click(const char* window, ImGuiID id) {
        ImGuiWindow* w = ImGui::FindWindowByName(window);
        if (w == nullptr) return false;
        const ImRect r = w->Rect();
        ImGuiIO& io = ImGui::GetIO();
        // The steps of 4 and 6 pixels keep the search short; an item smaller than a step could be
        // missed.
        for (float y = r.Min.y + 2; y < r.Max.y; y += 4)
            for (float x = r.Min.x + 2; x < r.Max.x; x += 6) {
                io.MousePos = ImVec2(x, y);
                // Hovering is worked out while a frame is drawn, so HoveredId means nothing for
                // the new position until one has run.
                Run(1);
                if (GImGui->HoveredId != id) continue;
                // Press and release need a frame each, because ImGui compares the button with the
                // frame before. The two frames after the release let a popup open and settle.
                io.MouseDown[0] = true;
                Run(1);
                io.MouseDown[0] = false;
                Run(2);
                return true;
            }
        return false;
    }

  private:
    ArtworkViews& views_;
};

TEST(LibraryWindow, NewCategoryNameOfAnyLengthIsTakenAsTyped) {
    std::string pattern = (fs::temp_directory_path() / "orvex-library-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on pattern is the real folder's name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path home = fs::path(pattern) / "home";
    core::Paths(home).CreateFolders(1);
    platform::RecordingMessageBoxes boxes;
    emulator::Emulator emu(boxes);
    NoDialogs dialogs;
    artwork::ReelBandEditor::Geometry geometry{};
    ArtworkViews views(emu, boxes, dialogs, ArtworkPlaces{core::Paths(home), [] { return 1; }},
                       geometry, [](std::function<void()> command) { command(); });
    views.Show("ComponentGfxForm");
    {
        // The inner block ends the ImGui context before the views are destroyed and the folder is
        // removed.
        Frames frames(views);
        const char* kWindow = "Component Graphics Library Manager###ComponentGfxForm";
        ImGuiWindow* window = ImGui::FindWindowByName(kWindow);
        ASSERT_NE(window, nullptr);
        // An ImGui id is a hash seeded with its parent's id, so the path is window, menu bar,
        // item. The labels must match the drawn text exactly, spelling included.
        const ImGuiID menu = ImHashStr("Catagories", 0, ImHashStr("##menubar", 0, window->ID));
        ASSERT_TRUE(frames.Click(kWindow, menu));
        // The name ImGui itself gives to the popup of a first-level menu.
        ImGuiWindow* popup = ImGui::FindWindowByName("##Menu_00");
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(frames.Click("##Menu_00", ImHashStr("Add New Catagory", 0, popup->ID)));
        frames.Run(2);
        const std::string name(150, 'n');
        // The characters are only queued here; the next frame hands them to the active text field.
        ImGui::GetIO().AddInputCharactersUTF8(name.c_str());
        frames.Run(2);
        ImGuiWindow* modal = ImGui::FindWindowByName("New name");
        ASSERT_NE(modal, nullptr);
        ASSERT_TRUE(frames.Click("New name", ImHashStr("OK", 0, modal->ID)));
        // All 150 characters must be in the folder's name: a field with a shorter buffer would
        // have made another folder.
        EXPECT_TRUE(fs::is_directory(home / "Libraries" / "Graphics" / name / "General"));
        EXPECT_TRUE(boxes.shown.empty());
    }
    std::error_code ignored;
    // This overload reports failure through the error code, so a failed clean-up does not fail the
    // test.
    fs::remove_all(pattern, ignored);
}

}  // namespace
}  // namespace orvex::app::artwork_views
