// "Component Graphics Library Manager": the three lists, the pictures of the
// chosen folder and type, the preview, and the menus that change the library.

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"
#include "app/artwork_views/string_box.h"
#include "core/common/status_log.h"

namespace orvex::app::artwork_views {

namespace {

// Draws one drop-down list and returns true only on the frame an item is clicked. `chosen` is
// written only then, so the caller must not read it after false. Clicking the item already
// selected counts as a choice too.
bool Combo(const char* label, int32_t selected, const std::vector<std::string>& items,
           int32_t& chosen) {
    bool picked = false;
    // A selection of -1, or one past the end of a list that has shrunk, shows an empty caption
    // instead of reading outside the vector.
    const char* shown =
        selected >= 0 && size_t(selected) < items.size() ? items[size_t(selected)].c_str() : "";
    ImGui::SetNextItemWidth(220.0f);
    if (ImGui::BeginCombo(label, shown)) {
        for (size_t i = 0; i < items.size(); ++i) {
            // ImGui tells items apart by label, so the index keeps two equal names from sharing
            // one identity.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(items[i].c_str(), int32_t(i) == selected)) {
                chosen = int32_t(i);
                picked = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return picked;
}

}  // namespace

// Needs libraryWindow_ to be set, as Draw makes sure. Changes to the library and its selection go
// through defer_, away from the catalogue and lists being walked here. Each such action looks at
// libraryWindow_ again, since the window may have been closed before it runs.
void ArtworkViews::DrawLibrary() {
    artwork::ComponentGfxModel& m = *libraryWindow_;
    const artwork::GfxLibraryCatalogue& cat = m.Library().Catalogue;
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(560.0f, 420.0f), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Component Graphics Library Manager###ComponentGfxForm", &open,
                      ImGuiWindowFlags_MenuBar)) {
        // End is due even when Begin returns false for a collapsed window, and the closing cross
        // still has to be heeded on this path.
        ImGui::End();
        if (!open) defer_([this] { Hide("ComponentGfxForm"); });
        return;
    }
    // A category and a sub-category together name a folder; -1 in either means none is chosen.
    // Importing a picture also needs a component type.
    const bool haveFolder = m.Category() >= 0 && m.SubCategory() >= 0;
    if (ImGui::BeginMenuBar()) {
        if (ImGui::BeginMenu("Import")) {
            if (ImGui::MenuItem("Import Image", nullptr, false,
                                haveFolder && m.ComponentType() >= 0))
                defer_([this] {
                    if (libraryWindow_) libraryWindow_->ImportImage();
                });
            if (ImGui::MenuItem("Import Folder", nullptr, false,
                                haveFolder && m.ComponentType() >= 0))
                defer_([this] {
                    if (libraryWindow_) libraryWindow_->ImportFolder();
                });
            ImGui::MenuItem("Import Library", nullptr, false, false);
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Export")) {
            ImGui::MenuItem("Export Image", nullptr, false, false);
            ImGui::MenuItem("Export Sub Catagory", nullptr, false, false);
            ImGui::MenuItem("Export Library", nullptr, false, false);
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Catagories")) {
            if (ImGui::MenuItem("Add New Catagory")) {
                // Only the question is noted here. ImGui ties a pop-up's identity to the window
                // and ID stack it is opened in, so it is opened further down, outside the menu,
                // next to its BeginPopupModal.
                nameQuestion_ = 1;
                nameAnswer_.clear();
            }
            if (ImGui::MenuItem("Remove Catagory", nullptr, false, m.Category() >= 0))
                defer_([this] {
                    if (libraryWindow_) libraryWindow_->RemoveCategory();
                });
            if (ImGui::MenuItem("Add New Sub Catagory", nullptr, false, m.Category() >= 0)) {
                nameQuestion_ = 2;
                nameAnswer_.clear();
            }
            if (ImGui::MenuItem("Remove Sub Catagory", nullptr, false, haveFolder))
                defer_([this] {
                    if (libraryWindow_) libraryWindow_->RemoveSubCategory();
                });
            ImGui::EndMenu();
        }
        ImGui::EndMenuBar();
    }

    ImGui::BeginGroup();
    ImGui::TextUnformatted("Item Select");
    // Shared by the three combos. Each deferred action captures its value by copy, so a later
    // combo cannot change it.
    int32_t chosen = -1;
    if (Combo("Select Catagory", m.Category(), cat.CatNames, chosen))
        defer_([this, chosen] {
            if (libraryWindow_) libraryWindow_->CatCombo_Click(chosen);
        });
    if (Combo("Select Sub Catagory", m.SubCategory(), m.SubCategoryNames(), chosen))
        defer_([this, chosen] {
            if (libraryWindow_) libraryWindow_->SubCombo_Click(chosen);
        });
    if (Combo("Select Component", m.ComponentType(), cat.ComNames, chosen))
        defer_([this, chosen] {
            if (libraryWindow_) libraryWindow_->ComCombo_Click(chosen);
        });
    ImGui::TextUnformatted("Images In Selected Catagory");
    // BeginListBox returns false when the box is clipped away, and EndListBox may only follow a
    // true result.
    if (ImGui::BeginListBox("##pictures", ImVec2(220.0f, 200.0f))) {
        for (size_t i = 0; i < m.Pictures().size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(m.Pictures()[i].c_str(), int32_t(i) == m.Picture()))
                defer_([this, i] {
                    if (!libraryWindow_) return;
                    // The click has to reach the model first, because PreviewFile is asked for the
                    // picture after it. A picture that cannot be loaded clears the preview, so the
                    // old one is not shown under the new selection.
                    libraryWindow_->CatagoryList_Click(int32_t(i));
                    artwork::ArtworkContext ctx = Context();
                    std::optional<artwork::Picture> p =
                        artwork::LoadImageToMemory(ctx, libraryWindow_->PreviewFile());
                    if (p)
                        libraryPreview_.Set(*p);
                    else
                        libraryPreview_.Clear();
                });
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextUnformatted("Graphic Preview");
    // The box is 3135 x 4335 twips: larger pictures show their top-left part.
    libraryPreview_.Draw(209.0f, 289.0f);
    ImGui::EndGroup();

    // Repeated on each frame while a question is pending, so the modal stays up until OK or Cancel
    // sets the question back to 0.
    if (nameQuestion_ != 0) ImGui::OpenPopup("New name");
    if (ImGui::BeginPopupModal("New name", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(nameQuestion_ == 1 ? artwork::kNewCategoryPrompt.data()
                                                  : artwork::kNewSubCategoryPrompt.data());
        // Focus is set only on the first frame; doing it on every frame would keep taking it back
        // from the buttons.
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        // The name is taken as typed, of any length; a name no folder can
        // bear is refused by the model with its message.
        StringBox("##name", nameAnswer_, 260.0f);
        const bool ok = ImGui::Button("OK");
        ImGui::SameLine();
        const bool cancel = ImGui::Button("Cancel");
        if (ok || cancel) {
            // The question and answer are copied for the deferred action, because the members are
            // reset or reused before it may run. Cancel passes an empty name along the same path
            // as OK.
            const int32_t question = nameQuestion_;
            const std::string answer = ok ? nameAnswer_ : std::string();
            // Without this reset the OpenPopup above would bring the modal back on the next frame.
            nameQuestion_ = 0;
            ImGui::CloseCurrentPopup();
            defer_([this, question, answer] {
                if (!libraryWindow_) return;
                if (question == 1)
                    libraryWindow_->AddCategory(answer);
                else
                    libraryWindow_->AddSubcat(answer);
            });
        }
        ImGui::EndPopup();
    }
    ImGui::End();
    // Hide destroys the model that `m` refers to, so closing is deferred rather than done while
    // drawing.
    if (!open) defer_([this] { Hide("ComponentGfxForm"); });
}

}  // namespace orvex::app::artwork_views
