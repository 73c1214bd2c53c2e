#pragma once
// The panel drawn without a window: an offscreen GL device of a chosen size,
// the loaded layout's textures and the component pictures the panel needs,
// and a renderer over them. The headless runner renders the panel of a loaded
// layout after its last frame and writes it as a PNG picture.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/common/random.h"
#include "layoutfiles/component_pack.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"
#include "render/panel/texture_loader.h"

namespace orvex::render {

class HeadlessPanel {
  public:
    // Throws GfxError when no offscreen GL context can be made.
    HeadlessPanel(PanelModel model, uint32_t width, uint32_t height, core::Random& random);

    // The layout's textures from its instance folder, and the pack's plain
    // picture, panel font and shortcut help. False when a picture of the
    // layout's own was not made.
    bool LoadTextures(layoutfiles::ComponentPack& pack, const TextureLoadSources& sources,
                      core::ErrorList& errors);

    PanelRenderer& Renderer() { return renderer_; }
    PanelTextures& Textures() { return textures_; }
    platform::gfx::Device& Device() { return *device_; }

    // Composes one frame and reads it back.
    platform::gfx::Image Capture();
    // Capture written as a PNG file; throws GfxError when it cannot be written.
    void WriteScreenshot(const std::filesystem::path& png);

  private:
    std::unique_ptr<platform::gfx::GlDevice> device_;
    PanelTextures textures_;
    PanelRenderer renderer_;
};

}  // namespace orvex::render
