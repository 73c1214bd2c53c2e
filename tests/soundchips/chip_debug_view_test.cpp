// The chip debug windows' views drawn by ImGui without a display: each
// window appears under its caption with one column per frame, and a hidden
// view draws nothing.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/sound_views/chip_debug_view.h"
#include "emulator/mpu4_sound.h"
#include "soundchips_fixture.h"

namespace orvex::app::views {
namespace {

// Runs the real ImGui frame cycle with no window or renderer behind it. The constructor prepares
// the context, Frame takes a view through one whole NewFrame and Render pair, and Drawn then asks
// ImGui whether that frame submitted the window.
class ChipDebugViews : public soundchips::test::SoundChipsFixture {
  protected:
    ChipDebugViews() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1024, 768);
        io.DeltaTime = 1.0f / 60;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // NewFrame needs a built font atlas, and with no renderer to ask for it this call builds
        // one; the pixels themselves go unused.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ChipDebugViews() override { ImGui::DestroyContext(); }

    void Frame(ChipDebugView& view, sound::ChipDebugWindow& window) {
        ImGui::NewFrame();
        // Commands run on the spot, inside the frame, so none is left waiting in a queue.
        view.Draw(window, [](std::function<void()> command) { command(); });
        ImGui::Render();
    }
    static const ImGuiWindow* Drawn(const char* name) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        // ImGui keeps a window's record after it stops being submitted, so finding it is not
        // enough: Active is cleared at each NewFrame and set again by Begin.
        return w != nullptr && w->Active ? w : nullptr;
    }

    emulator::MPU4SoundBoard board{sound};
};

TEST_F(ChipDebugViews, EachWindowDrawsUnderItsCaption) {
    struct Case {
        sound::ChipDebugWindow::Kind kind;
        const char* name;
    };
    for (const Case& c :
         {Case{sound::ChipDebugWindow::Kind::OKI, "OKI 6376 Debug###OKI6376Debug"},
          Case{sound::ChipDebugWindow::Kind::NEC, "NEC 7759 Debug###NEC7759Debug"},
          Case{sound::ChipDebugWindow::Kind::YMZ, "YMZ280B Debug Form###YMZ280Debug"}}) {
        SCOPED_TRACE(c.name);
        sound::ChipDebugWindow window(c.kind, sound, sound.DebugFlags);
        window.SetChips({&board.OKI().State, &board.NEC().State, &board.YMZ().State});
        ChipDebugView view;
        Frame(view, window);
        EXPECT_EQ(Drawn(c.name), nullptr);
        view.Show();
        Frame(view, window);
        Frame(view, window);
        EXPECT_NE(Drawn(c.name), nullptr);
        view.Hide();
        Frame(view, window);
        EXPECT_EQ(Drawn(c.name), nullptr);
    }
}

}  // namespace
}  // namespace orvex::app::views
