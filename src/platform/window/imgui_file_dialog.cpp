/*
 * Runs a file dialog as a loop of its own frames over one folder's listing, which is read again
 * when the folder or the filter changes. A click, the name box or the Open or Save button yields a
 * candidate path, which is checked only after the frame has ended. A candidate that fails a check
 * sends the loop round again with the folder and typed name kept. The folder belongs to the dialog
 * object, so a later run starts where the last one was left.
 */
#include "platform/window/imgui_file_dialog.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/message_box.h"
#include "platform/window/file_filter.h"
#include "platform/window/window_system.h"

namespace orvex::platform::window {
namespace {

struct Entry {
    std::string name;
    bool folder;
};

// An error while opening or advancing the iterator ends the loop without throwing, so an
// unreadable folder shows as an empty list. Folders bypass the filter, since the user must be able
// to walk through them.
std::vector<Entry> List(const std::filesystem::path& folder, const FileFilter& filter) {
    std::vector<Entry> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from ec, so that one entry whose type cannot be read counts as a file instead
        // of ending the listing.
        std::error_code typeError;
        bool isFolder = it->is_directory(typeError);
        if (isFolder || MatchesFilter(filter, name)) entries.push_back({name, isFolder});
    }
    // Folders come first, then names in byte order, so "Zoo" sorts before "apple".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    return entries;
}

}  // namespace

std::optional<std::filesystem::path> ImGuiFileDialog::Run(const FileDialogOptions& options) {
    std::vector<FileFilter> filters = ParseFileFilter(options.filter);
    size_t filterIndex = 0;
    // The buffer starts zeroed and strncpy is given one byte less than its size, so the last byte
    // stays a terminator; a longer name is cut to 1023 bytes.
    std::array<char, 1024> name{};
    std::strncpy(name.data(), options.fileName.c_str(), name.size() - 1);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder_, ec)) folder_ = std::filesystem::current_path(ec);
    std::vector<Entry> entries = List(folder_, filters[filterIndex]);
    std::string label = options.title + "##orvex-file-dialog";
    // Lives until Run returns, so it also spans the message boxes shown from inside the loop.
    const ModalBackdrop backdrop(window_);

    for (;;) {
        if (!window_.PumpEvents()) return std::nullopt;
        window_.NewFrame();
        // Requested on each turn, so the dialog is open again after a message box has drawn frames
        // without it.
        ImGui::OpenPopup(label.c_str());
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(520, 400), ImGuiCond_Always);
        std::optional<std::filesystem::path> chosen;
        bool cancelled = false;
        // Reading the folder waits until the frame is over: replacing entries inside the loop that
        // draws them would invalidate its iterators.
        bool refresh = false;
        if (ImGui::BeginPopupModal(label.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings)) {
            ImGui::TextUnformatted(folder_.string().c_str());
            // At "/" the parent is "/" itself, so the button stays there; a relative folder of one
            // name has no parent and is left alone.
            if (ImGui::Button("Up") && folder_.has_parent_path()) {
                folder_ = folder_.parent_path();
                refresh = true;
            }
            // A negative height leaves that much room below the list, here 90 units for the name
            // box, the filter choice and the buttons.
            ImGui::BeginChild("entries", ImVec2(0, -90), true);
            for (const Entry& entry : entries) {
                std::string shown = entry.folder ? "[" + entry.name + "]" : entry.name;
                if (ImGui::Selectable(shown.c_str(), false,
                                      ImGuiSelectableFlags_AllowDoubleClick)) {
                    if (entry.folder) {
                        folder_ /= entry.name;
                        refresh = true;
                    } else {
                        // One click only fills the name box; a double click also chooses the file
                        // at once.
                        std::strncpy(name.data(), entry.name.c_str(), name.size() - 1);
                        if (ImGui::IsMouseDoubleClicked(0)) chosen = folder_ / entry.name;
                    }
                }
            }
            ImGui::EndChild();
            ImGui::InputText("File name", name.data(), name.size());
            if (ImGui::BeginCombo("Files of type", filters[filterIndex].description.c_str())) {
                for (size_t i = 0; i < filters.size(); ++i) {
                    if (ImGui::Selectable(filters[i].description.c_str(), i == filterIndex)) {
                        filterIndex = i;
                        refresh = true;
                    }
                }
                ImGui::EndCombo();
            }
            // An empty name is ignored. Joining paths lets an absolute name replace the folder:
            // "/tmp/a.txt" is taken as typed.
            if (ImGui::Button(options.save ? "Save" : "Open", ImVec2(80, 0)) && name[0] != '\0')
                chosen = folder_ / name.data();
            ImGui::SameLine();
            if (ImGui::Button("Cancel", ImVec2(80, 0))) cancelled = true;
            ImGui::EndPopup();
        }
        window_.EndModalFrame();
        window_.WaitForEvent(50);
        if (refresh) entries = List(folder_, filters[filterIndex]);
        if (cancelled) return std::nullopt;
        if (!chosen) continue;

        // Done before the existence test, so the checks and their questions concern the final
        // name: "report" with ".txt" becomes "report.txt", while "report.csv" is left alone.
        if (!chosen->has_extension() && !options.defaultExt.empty()) *chosen += options.defaultExt;
        bool exists = std::filesystem::exists(*chosen, ec);
        if ((options.flags & FileDialogFlags::FileMustExist) && !exists) {
            boxes_.Show(chosen->filename().string() + "\nFile not found.", MsgBoxButtons::OK,
                        options.title, MsgBoxIcon::Exclamation);
            continue;
        }
        // Any answer but Yes returns to the dialog, including the No that closing the box gives.
        if (options.save && exists && (options.flags & FileDialogFlags::OverwritePrompt) &&
            boxes_.Show(
                chosen->filename().string() + " already exists.\nDo you want to replace it?",
                MsgBoxButtons::YesNo, options.title, MsgBoxIcon::Exclamation) != MsgBoxResult::Yes)
            continue;
        return chosen;
    }
}

}  // namespace orvex::platform::window
