// "Extra Layout Tools": Lamp1, Lamp2 (cabinet lamps), Vis, Details, Decals.

#include <imgui.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app/designer_views/designer_views.h"
#include "app/designer_views/designer_widgets.h"
#include "designer/layout_helpers.h"

namespace orvex::app::designer_views {
namespace {

using designer::LayoutHelpersModel;

// The clone and swap numbers are typed straight into the model's strings, so they are already in
// place when the deferred `CloneLamp` or `SwapLamp` runs. The second box of each pair has only a
// hidden "##" label, which gives it an ID without a caption.
void DrawLamp1(LayoutHelpersModel& m, const Defer& defer) {
    Frame("Clone Lamp Data");
    PlainBox("cloned to", m.Clone1Txt, 40.0f);
    ImGui::SameLine();
    PlainBox("##clone2", m.Clone2Txt, 40.0f);
    ImGui::SameLine();
    Command(defer, "Clone", [&m] { m.CloneLamp(); });
    Frame("Swap Lamp Data");
    PlainBox("swap with", m.Swap1Txt, 40.0f);
    ImGui::SameLine();
    PlainBox("##swap2", m.Swap2Txt, 40.0f);
    ImGui::SameLine();
    Command(defer, "Swap", [&m] { m.SwapLamp(); });
    Frame("Lamp / LED Auto Size");
    Check(defer, "Enable (Shift + RClick)", m.LampAutoSizeChk);
    Frame("Lamp Overlays");
    Options(defer, "overlays", m.LampsShowHide, designer::kLampOverlayCaptions);
}

// The caption is both the heading and the ID scope. `DrawLamp2` calls this three times in one
// window with the same labels ("X", "Enable" and so on), so without the scope the three panels'
// controls would share IDs.
void DrawCabinetLamp(const Defer& defer, const char* caption, designer::CabinetLampPanel& p) {
    ImGui::PushID(caption);
    Frame(caption);
    Box(defer, "X", p.X);
    ImGui::SameLine();
    Box(defer, "Y", p.Y);
    ImGui::SameLine();
    Box(defer, "H", p.H, 40.0f);
    ImGui::SameLine();
    Box(defer, "W", p.W, 40.0f);
    Box(defer, "Brightness", p.Bright, 40.0f);
    ImGui::SameLine();
    Box(defer, "Flicker", p.Flicker, 40.0f);
    Check(defer, "Enable", p.Enable);
    ImGui::SameLine();
    Check(defer, "Blend", p.Blend);
    ImGui::PopID();
}

void DrawLamp2(LayoutHelpersModel& m, const Defer& defer) {
    DrawCabinetLamp(defer, "Triac Driven Lamp", m.Triac);
    List(defer, "Drive", m.TriacSelect, designer::kTriacDriveNames, 100.0f);
    DrawCabinetLamp(defer, "Flourescent Lamp (Above)", m.FloA);
    DrawCabinetLamp(defer, "Flourescent Lamp (Below)", m.FloB);
}

void DrawVis(LayoutHelpersModel& m, const Defer& defer) {
    for (const designer::VisButton& button : designer::kVisButtons) {
        const std::string caption(button.caption);
        // Copied so that the closure holds the command itself and does not depend on the loop's
        // `button` reference when it runs later.
        const designer::VisCommand command = button.command;
        Command(defer, caption.c_str(), [&m, command] { m.Vis(command); });
    }
}

// A free text box with a pick list beside it. The list only fills the box in, so the text may be
// something that is not among the items. Both ways of changing it write to the model at once,
// without `defer`.
void Suggest(const char* label, std::string& text, std::span<const std::string_view> items) {
    PlainBox(label, text, 140.0f);
    ImGui::SameLine();
    // The label makes the ID unique within the panel, as in "##pickYear Built", while "##" keeps
    // it from being shown.
    const std::string id = std::string("##pick") + label;
    // Without a preview only the arrow button is drawn, so no preview text is needed.
    if (ImGui::BeginCombo(id.c_str(), nullptr, ImGuiComboFlags_NoPreview)) {
        for (std::string_view item : items) {
            const std::string entry(item);
            if (ImGui::Selectable(entry.c_str())) text = entry;
        }
        ImGui::EndCombo();
    }
}

std::span<const std::string_view> YearItems() {
    // Both end years are included, hence the + 1: a range from 1990 to 1992 would give 3 entries,
    // the last at index 2.
    constexpr size_t kYears = designer::kLastYear - designer::kFirstYear + 1;
    static const std::array<std::string, kYears> years = [] {
        std::array<std::string, kYears> y;
        for (size_t i = 0; i < kYears; ++i)
            y[i] = std::to_string(designer::kFirstYear + int32_t(i));
        return y;
    }();
    // Views into the static `years` strings; they stay valid because both arrays are made once and
    // not changed afterwards.
    static const std::array<std::string_view, kYears> items = [] {
        std::array<std::string_view, kYears> v;
        for (size_t i = 0; i < kYears; ++i) v[i] = years[i];
        return v;
    }();
    return items;
}

// The boxes write into the model as the user types; `DetailsApply` is called only through the
// button, after the frame.
void DrawDetails(LayoutHelpersModel& m, const Defer& defer) {
    Frame("Layout Details");
    PlainBox("Layout Name", m.LayNameTxt, 180.0f);
    PlainBox("Author Name", m.AuthNameTxt, 180.0f);
    PlainBox("Thanks To", m.ThanksTxt, 180.0f);
    PlainBox("Mach Notes", m.MachNotesTxt, 180.0f);
    PlainBox("Layout Notes", m.LayNotesTxt, 180.0f);
    Suggest("Manufacturer", m.ManuCombo, designer::kManufacturerNames);
    Suggest("Year Built", m.ManuYearCombo, YearItems());
    Suggest("Tech Type", m.TechCombo, designer::kTechNames);
    PlainBox("Layout Version", m.LayVersionTxt, 140.0f);
    PlainBox("Native Res X", m.XRes, 60.0f);
    ImGui::SameLine();
    PlainBox("Y##res", m.YRes, 60.0f);
    Command(defer, "Apply", [&m] { m.DetailsApply(); });
}

// `question` belongs to the caller and lasts across frames: command 0 means nothing is asked, 1
// asks for a new set's name and 2 for a new name of the current set. The buttons fill it in, the
// popup collects the answer, and OK or Cancel clears it.
void DrawDecals(LayoutHelpersModel& m, DecalQuestion& question, const Defer& defer) {
    Frame("Current Layout Decals");
    // One line per set, in set order: the name alone.
    for (size_t set = 0; set < m.DecalSetList.size(); ++set) {
        // Two sets may have the same name, or both show as a blank, so the index supplies the ID.
        ImGui::PushID(static_cast<int>(set));
        ImGui::Selectable(m.DecalSetList[set].empty() ? " " : m.DecalSetList[set].c_str());
        ImGui::PopID();
    }
    Frame("Decal Set Options");
    if (ImGui::Button("Add New Decal Set")) question = {1, {}};
    if (ImGui::Button("Rename Current Set")) question = {2, {}};
    Command(defer, "Delete Current Set", [&m] { m.DeleteDecalProfile(); });
    // This runs on each frame while a command is pending, so both OK and Cancel must reset
    // `question`; closing the popup alone would let the next frame open it again.
    if (question.command != 0) ImGui::OpenPopup("Orvex##decal");
    if (!ImGui::BeginPopupModal("Orvex##decal", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted(std::string(designer::kDecalPrompt).c_str());
    PlainBox("##answer", question.answer, 260.0f);
    if (ImGui::Button("OK")) {
        // Copied before `question` is cleared below, as the deferred call runs after that.
        const std::string answer = question.answer;
        if (question.command == 1)
            defer([&m, answer] { m.AddDecalProfile(answer); });
        else
            defer([&m, answer] { m.RenameDecalSet(answer); });
        question = {};
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    // A cancelled question leaves the names as they were.
    if (ImGui::Button("Cancel")) {
        question = {};
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace

void DrawLayoutHelpers(LayoutHelpersModel& m, DecalQuestion& question, const Defer& defer,
                       float right, float top) {
    // The pivot (1, 0) makes `right` the window's right edge: at 1000, a window 330 wide starts at
    // 670. It applies only when the window appears, so the user can move it afterwards.
    ImGui::SetNextWindowPos(ImVec2(right, top), ImGuiCond_Appearing, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(330.0f, 248.0f), ImGuiCond_Appearing);
    if (!ImGui::Begin("Extra Layout Tools", nullptr, ImGuiWindowFlags_NoCollapse)) {
        // ImGui wants `End` for every `Begin`, even when the window is collapsed or clipped.
        ImGui::End();
        return;
    }
    for (int32_t i = 0; i < designer::kHelperTabs; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 2.0f);
        const std::string caption(designer::kHelperTabCaptions[static_cast<size_t>(i)]);
        if (TabButton(caption.c_str(), m.Highlighted[static_cast<size_t>(i)]))
            defer([&m, i] { m.FrameSelect(i); });
    }
    // The panel scrolls inside its own child, so the tab buttons stay in view.
    ImGui::BeginChild("tab");
    switch (m.FrameShown) {
        case 0: DrawLamp1(m, defer); break;
        case 1: DrawLamp2(m, defer); break;
        case 2: DrawVis(m, defer); break;
        case 3: DrawDetails(m, defer); break;
        case 4: DrawDecals(m, question, defer); break;
        // A value outside 0 to 4 leaves the panel empty.
        default: break;
    }
    ImGui::EndChild();
    ImGui::End();
}

}  // namespace orvex::app::designer_views
