#pragma once
// The textures the panel draws with: the loaded layout's own pictures
// (`LayoutTextures`) and the component pack's (`ComponentTextureTables`).
// `PanelTextures` holds both and is the sink through which the component pack
// fills its slots; the alphanumeric and seven-segment slots that the pack
// fills are the layout's own, so a pack element replaces a layout picture.

#include <array>
#include <cstdint>
#include <span>

#include "layoutfiles/component_pack.h"
#include "platform/gfx/device.h"

namespace orvex::render {

using platform::gfx::TexturePtr;

inline constexpr int32_t kBackOnLayers = 4;
inline constexpr int32_t kAlphaSets = 4;
inline constexpr int32_t kAlphaSetPictures = 17;
inline constexpr int32_t kSevenSegPictures = 9;
inline constexpr int32_t kMaskOffSlot = 6;

struct LayoutTextures {
    TexturePtr BackOffTexture;
    std::array<TexturePtr, kBackOnLayers> BackOnTextures;
    TexturePtr SideArtTexture;
    TexturePtr IntroArtTexture;
    std::array<TexturePtr, kBackOnLayers> MapTextures;
    std::array<TexturePtr, 256> LampTextures;
    std::array<TexturePtr, 256> LampOffTextures;
    std::array<TexturePtr, 6> ReelTextures;
    std::array<TexturePtr, 6> ReelMaskTextures;
    std::array<TexturePtr, 7> ReelLampMaskTextures;  // reels 0-5, then the mask-off picture
    std::array<std::array<TexturePtr, kAlphaSetPictures>, kAlphaSets> AlphaSegTextures;
    std::array<TexturePtr, kAlphaSets> AlphaGlassTextures;
    std::array<TexturePtr, kSevenSegPictures> SevenSegTextures;
    TexturePtr SevenSegGlassTexture;
    TexturePtr PreviewBackOnTexture;
    TexturePtr PreviewBackOffTexture;
    TexturePtr PreviewSideArtTexture;

    // The emulator clear's release: every slot but the seven-segment ones,
    // which the next load replaces.
    void ReleaseForNextLayout();
};

struct ComponentTextureTables {
    TexturePtr AlphaPicture;  // element 1, the plain picture of untextured quads and lines
    std::array<TexturePtr, 20> IntroScreens;
    std::array<TexturePtr, 256> NumberedPictures;
    // Slots 0-9 the default reel lamp masks, slot n + 10 font map n.
    std::array<TexturePtr, 138> ReelLampMasksAndFonts;
    std::array<TexturePtr, 128> GameBackgrounds;
    std::array<TexturePtr, 128> FrontEndPictures;

    // The font map of font number `font`; unset for fonts without a slot.
    const TexturePtr& FontMap(int32_t font) const;
};

class PanelTextures final : public layoutfiles::ComponentTextureSink {
  public:
    PanelTextures() = default;
    explicit PanelTextures(platform::gfx::Device* device) : device_(device) {}

    // Textures are made on this device; without one the sink makes none.
    void SetDevice(platform::gfx::Device* device) { device_ = device; }
    platform::gfx::Device* GetDevice() const { return device_; }

    void LoadSlot(const layoutfiles::ComponentSlot& slot,
                  std::span<const uint8_t> picture) override;
    void ReleaseSlot(const layoutfiles::ComponentSlot& slot) override;

    // The texture slot a component slot names; nullptr for a slot outside
    // its table.
    TexturePtr* SlotOf(const layoutfiles::ComponentSlot& slot);

    LayoutTextures Layout;
    ComponentTextureTables Components;

  private:
    platform::gfx::Device* device_ = nullptr;
};

// How every picture texture is made: the picture's own size, a full mip
// chain, the managed pool, point filtering, and opaque black made
// transparent. Throws GfxError.
TexturePtr MakePictureTexture(platform::gfx::Device& device, const std::string& path);
// What MakePictureTexture makes its texture of, decoded apart from the
// device: device.CreateTextureFromImage of it then makes the same texture.
platform::gfx::Image DecodePictureTexture(const std::string& path);
TexturePtr MakePictureTextureFromMemory(platform::gfx::Device& device,
                                        std::span<const uint8_t> picture);
// What a front-end preview of a layout package's picture is made of: always
// the canvas's 2048 x 2048, the picture unscaled at its top-left corner and
// transparent beyond it, so that the preview shows the canvas part the
// layout uses whatever the picture's own size. Throws GfxError.
platform::gfx::Image DecodePreviewPicture(std::span<const uint8_t> picture);
inline constexpr uint32_t kPreviewTextureSize = 2048;

inline constexpr platform::gfx::D3DColor kColourKey = 0xFF000000u;

}  // namespace orvex::render
