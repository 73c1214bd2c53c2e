/*
 * Draws the panel into an offscreen device and hands the result back as an image or PNG. The
 * device is made first, because the textures and the renderer are both built over it. Textures
 * need loading before a capture for the picture to show them.
 */
#include "render/panel/headless_panel.h"

#include "render/panel/device_setup.h"

namespace orvex::render {

namespace {

constexpr int32_t kPlainPictureElement = 1;
constexpr int32_t kFontMapFirstElement = 525;
constexpr int32_t kFrontEndFirstElement = 653;

std::unique_ptr<platform::gfx::GlDevice> MakeDevice(uint32_t width, uint32_t height) {
    auto device = platform::gfx::GlDevice::CreateOffscreen(width, height);
    SetDefaultStates(*device, 0);
    return device;
}

}  // namespace

HeadlessPanel::HeadlessPanel(PanelModel model, uint32_t width, uint32_t height,
                             core::Random& random)
    : device_(MakeDevice(width, height)),
      textures_(device_.get()),
      renderer_(*device_, textures_, model, random) {
    renderer_.Resolution = {float(width), float(height)};
}

bool HeadlessPanel::LoadTextures(layoutfiles::ComponentPack& pack,
                                 const TextureLoadSources& sources, core::ErrorList& errors) {
    pack.LoadComponentElementInGfxMemory(kPlainPictureElement, textures_);
    // Element numbers are the range's first number plus the slot: 525 + 16 = 541 here, and 653 +
    // 47 = 700 below.
    pack.LoadComponentElementInGfxMemory(kFontMapFirstElement + kPanelFont, textures_);
    pack.LoadComponentElementInGfxMemory(kFrontEndFirstElement + kShortcutPicture, textures_);
    return LoadTexturesFromFiles(textures_, pack, sources, errors);
}

platform::gfx::Image HeadlessPanel::Capture() {
    renderer_.Compose();
    // Read before Present, while the back buffer still holds the composed frame.
    platform::gfx::Image image = device_->ReadBackBuffer();
    device_->Present();
    return image;
}

void HeadlessPanel::WriteScreenshot(const std::filesystem::path& png) {
    platform::gfx::WritePng(Capture(), png.string());
}

}  // namespace orvex::render
