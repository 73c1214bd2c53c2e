// The wizard window as drawn: what a user can type into its boxes.

#include <imgui.h>
#include <imgui_internal.h>

#include "app/wizard_views/wizard_view.h"
#include "wizard_fixture.h"

namespace orvex::wizard::test {
namespace {

using WizardWindow = WizardFixture;

// Draws the window in a fresh ImGui, clicks at `at` (window coordinates) and
// types `typed` there.
void ClickAndType(WizardForm& form, ImVec2 at, const char* typed) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1024, 768);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    app::wizard_views::WizardView view(
        form, [](std::function<void()> command) { command(); }, [] {});
    ImVec2 origin{};
    for (int frame = 0; frame < 8; ++frame) {
        if (frame >= 2) io.MousePos = ImVec2(origin.x + at.x, origin.y + at.y);
        io.MouseDown[0] = frame == 3;
        if (frame == 6) io.AddInputCharactersUTF8(typed);
        ImGui::NewFrame();
        view.Draw();
        if (ImGuiWindow* window = ImGui::FindWindowByName("Wizards###WizardForm"))
            origin = window->Pos;
        ImGui::Render();
    }
    ImGui::DestroyContext();
}

TEST_F(WizardWindow, SymbolCountBoxTakesANumberOfAnyLength) {
    GoTo(WizardPage::ReelBandBack);
    form->Answers.ReelMaskedBackNumSymbolsTxt[0].clear();
    // Reel 1's count box: x 520, the row below the column heading.
    ClickAndType(*form, ImVec2(540.0f, 116.0f), "1234567890");
    EXPECT_EQ(form->Answers.ReelMaskedBackNumSymbolsTxt[0], "1234567890");
}

}  // namespace
}  // namespace orvex::wizard::test
