#pragma once
// Our file dialog in ImGui: folders and the files of the chosen filter, a
// name box, and the open and save rules of the dialog flags. Modal like the
// message boxes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::platform::window {

class WindowSystem;

struct FileDialogOptions {
    std::string title;
    std::string defaultExt;  // ".txt"; added to a name typed without extension
    std::string fileName;
    std::string filter;
    uint32_t flags = 0;
    bool save = false;
};

class ImGuiFileDialog {
  public:
    ImGuiFileDialog(WindowSystem& window, MessageBoxes& boxes, std::filesystem::path startFolder)
        : window_(window), boxes_(boxes), folder_(std::move(startFolder)) {}

    // The chosen file, or nullopt when cancelled.
    std::optional<std::filesystem::path> Run(const FileDialogOptions& options);

  private:
    WindowSystem& window_;
    MessageBoxes& boxes_;
    std::filesystem::path folder_;
};

}  // namespace orvex::platform::window
