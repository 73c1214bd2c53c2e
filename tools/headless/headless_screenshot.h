#pragma once
// The panel picture of a headless run: an offscreen GL panel with the display
// renderers plugged in, fed the loaded layout's textures and read back as a
// PNG. It exists only in builds with the GUI libraries.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "render/model/layout_model.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::tools {

inline constexpr uint32_t kScreenshotWidth = 1024;
inline constexpr uint32_t kScreenshotHeight = 768;

class ScreenshotPanel {
  public:
    virtual ~ScreenshotPanel() = default;
    // The layout's textures from its working folder, with the component
    // pack's defaults from componentsFolder; false when a picture of the
    // layout's own was not made.
    virtual bool LoadTextures(const std::filesystem::path& packagePath,
                              const std::filesystem::path& instanceFolder,
                              const std::filesystem::path& componentsFolder,
                              const std::array<int32_t, render::kReelCount>& reelSymbols) = 0;
    // Draws the panel as it stands and writes it; throws on failure.
    virtual void Write(const std::filesystem::path& png) = 0;
};

// False in a build without the GUI libraries.
bool ScreenshotsAvailable();

// Throws when no offscreen GL context can be made or screenshots are not
// built in.
std::unique_ptr<ScreenshotPanel> MakeScreenshotPanel(emulator::Emulator& emu,
                                                     platform::MessageBoxes& boxes);

}  // namespace orvex::tools
