// "Search": a text or a byte string in one page of the program ROM.

#include <imgui.h>

#include "app/debugger_views/debugger_views.h"
#include "app/debugger_views/view_helpers.h"

namespace orvex::app::debugger_views {

// Both searches are drawn by one loop, and their edits and clicks are queued. The model must be
// loaded on entry, while each command tests `search_` again because it may be reset before the
// command runs.
void DebuggerViews::DrawSearch() {
    debugger::RomSearchModel& form = *search_;
    const LaterFn later = [this](std::function<void()> c) { Later(std::move(c)); };
    PlaceDebugWindow(debugger::DebugWindow::Search);
    Raise(kSearch);
    if (!ImGui::Begin("Search###MPU4SearchFrm", &searchShown_)) {
        ImGui::End();
        return;
    }
    const char* frames[] = {"Search ASCII String in ROM only", "Search Hex in ROM only"};
    // The number f selects everything that belongs to one search: 0 is the text, 1 the hex bytes.
    // It indexes the bank, the results and the selection, and goes to the click handlers.
    for (int f = 0; f < 2; ++f) {
        ImGui::PushID(f);
        Heading(frames[f]);
        // A pointer to member rather than a reference, so the queued edit can apply it to the
        // model found at that time.
        core::Control<std::string> debugger::RomSearchModel::*pattern =
            f == 0 ? &debugger::RomSearchModel::StringTxt : &debugger::RomSearchModel::HexTxt;
        Box(
            "##pattern", form.*pattern, 200,
            [this, pattern]() -> core::Control<std::string>* {
                // Written with get() because smart pointers offer no ->* operator.
                return search_ ? &(search_.get()->*pattern) : nullptr;
            },
            later);
        ImGui::SameLine();
        ImGui::TextUnformatted("Bank");
        ImGui::SameLine();
        Box(
            "##bank", form.SearchBank[static_cast<size_t>(f)], 30,
            [this, f]() -> core::Control<std::string>* {
                return search_ ? &search_->SearchBank[static_cast<size_t>(f)] : nullptr;
            },
            later);
        ImGui::SameLine();
        if (ImGui::Button("Go"))
            Later([this, f] {
                if (search_) search_->CMDGo_Click(f);
            });
        ImGui::SameLine();
        if (ImGui::Button("Jump To"))
            Later([this, f] {
                if (search_) search_->CMDJump_Click(f);
            });
        const auto& results = form.Results[static_cast<size_t>(f)];
        if (ImGui::BeginListBox("##results", ImVec2(-1, 110))) {
            // Only the visible results are built, which keeps a long list cheap.
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(results.size()));
            while (clipper.Step()) {
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                    const bool selected = form.Selected[static_cast<size_t>(f)] == i;
                    // Selectable takes its ID from its text, so two results that read the same
                    // would clash without the index.
                    ImGui::PushID(i);
                    if (ImGui::Selectable(results[static_cast<size_t>(i)].text.c_str(), selected))
                        Later([this, f, i] {
                            if (search_) search_->Selected[static_cast<size_t>(f)] = i;
                        });
                    ImGui::PopID();
                }
            }
            ImGui::EndListBox();
        }
        ImGui::PopID();
    }
    ImGui::End();
}

}  // namespace orvex::app::debugger_views
