/*
 * Maps the component pack's numbered slots onto the texture tables and fills or empties them, and
 * turns picture files or bytes into textures. Loading and releasing both go through one lookup
 * that yields the address of the slot's pointer, or null when the slot has no place. Some slots
 * belong to the layout and others to the shared components, so replacing the layout's textures
 * drops only the first kind. The picture makers share one colour key, so a picture is keyed alike
 * whether it becomes a texture or a plain image.
 */
#include "render/panel/panel_textures.h"

#include "platform/gfx/d3d_types.h"
#include "platform/gfx/image.h"

namespace orvex::render {

namespace gfx = platform::gfx;
using layoutfiles::ComponentSlot;
using layoutfiles::ComponentTable;

// Assigning a fresh object drops every texture of the old layout at once, including those of
// members added later. The seven-segment pictures and their glass are moved out first and back
// afterwards, because they have to survive the change of layout.
void LayoutTextures::ReleaseForNextLayout() {
    auto sevenSeg = std::move(SevenSegTextures);
    auto sevenSegGlass = std::move(SevenSegGlassTexture);
    *this = LayoutTextures{};
    SevenSegTextures = std::move(sevenSeg);
    SevenSegGlassTexture = std::move(sevenSegGlass);
}

// Font maps start at slot 10 of the shared table, so font 16 is slot 26. The sum is made in 64
// bits, so a huge font number cannot overflow before the range test.
const TexturePtr& ComponentTextureTables::FontMap(int32_t font) const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const TexturePtr kNone;
    int64_t slot = int64_t(font) + 10;
    if (slot < 0 || slot >= int64_t(ReelLampMasksAndFonts.size())) return kNone;
    return ReelLampMasksAndFonts[size_t(slot)];
}

namespace {

template <size_t N>
TexturePtr* At(std::array<TexturePtr, N>& table, int32_t slot) {
    // The sign is tested before the cast to an unsigned index; a slot outside the table gives
    // null, which callers take as nothing to do.
    if (slot < 0 || size_t(slot) >= N) return nullptr;
    return &table[size_t(slot)];
}

}  // namespace

// The returned pointer leads into this object's own tables, so use it at once and do not keep it.
TexturePtr* PanelTextures::SlotOf(const ComponentSlot& slot) {
    // The pack numbers the alphanumeric sets 1 to 4; the layout 0 to 3.
    int32_t set = slot.set - 1;
    // Set 1 becomes index 0 and passes; set 0 becomes -1 and gives null for the set-based tables.
    // Other tables ignore the set.
    bool setValid = set >= 0 && set < kAlphaSets;
    switch (slot.table) {
        case ComponentTable::AlphaPicture: return &Components.AlphaPicture;
        case ComponentTable::IntroScreens: return At(Components.IntroScreens, slot.slot);
        case ComponentTable::NumberedPictures: return At(Components.NumberedPictures, slot.slot);
        case ComponentTable::SevenSegTextures: return At(Layout.SevenSegTextures, slot.slot);
        case ComponentTable::AlphaGlassTextures:
            return setValid ? &Layout.AlphaGlassTextures[size_t(set)] : nullptr;
        case ComponentTable::AlphaSegTextures:
            return setValid ? At(Layout.AlphaSegTextures[size_t(set)], slot.slot) : nullptr;
        case ComponentTable::SevenSegGlassTexture: return &Layout.SevenSegGlassTexture;
        case ComponentTable::ReelLampMasksAndFonts:
            return At(Components.ReelLampMasksAndFonts, slot.slot);
        case ComponentTable::GameBackgrounds: return At(Components.GameBackgrounds, slot.slot);
        case ComponentTable::FrontEndPictures: return At(Components.FrontEndPictures, slot.slot);
    }
    // Reached only by a table value that no case names.
    return nullptr;
}

void PanelTextures::LoadSlot(const ComponentSlot& slot, std::span<const uint8_t> picture) {
    TexturePtr* target = SlotOf(slot);
    // A slot without a place is skipped silently, leaving all textures as they were.
    if (target == nullptr) return;
    // Released first: a picture that fails to decode leaves the slot empty.
    target->reset();
    // Without a device the slot ends up empty and the picture is not decoded.
    if (device_ == nullptr) return;
    *target = MakePictureTextureFromMemory(*device_, picture);
}

void PanelTextures::ReleaseSlot(const ComponentSlot& slot) {
    if (TexturePtr* target = SlotOf(slot)) target->reset();
}

TexturePtr MakePictureTexture(gfx::Device& device, const std::string& path) {
    return device.CreateTextureFromFileEx(
        path, gfx::kD3DXDefault, gfx::kD3DXDefault, gfx::kD3DXDefault, 0, gfx::Format::Unknown,
        gfx::Pool::Managed, gfx::ImageFilter::Point, gfx::ImageFilter::Point, kColourKey);
}

// Needs no device: the result is an image in memory, made with the same default size, point filter
// and colour key as MakePictureTexture.
gfx::Image DecodePictureTexture(const std::string& path) {
    return gfx::MakeTextureImage(gfx::ReadPictureFile(path), gfx::kD3DXDefault, gfx::kD3DXDefault,
                                 gfx::ImageFilter::Point, kColourKey);
}

// Keep these arguments equal to those of MakePictureTexture, so a picture looks the same from the
// pack as from a file.
TexturePtr MakePictureTextureFromMemory(gfx::Device& device, std::span<const uint8_t> picture) {
    return device.CreateTextureFromFileInMemoryEx(
        picture, gfx::kD3DXDefault, gfx::kD3DXDefault, gfx::kD3DXDefault, 0, gfx::Format::Unknown,
        gfx::Pool::Managed, gfx::ImageFilter::Point, gfx::ImageFilter::Point, kColourKey);
}


// Unlike the other makers, this asks for a fixed square size and no filter.
gfx::Image DecodePreviewPicture(std::span<const uint8_t> picture) {
    return gfx::MakeTextureImage(picture, kPreviewTextureSize, kPreviewTextureSize,
                                 gfx::ImageFilter::None, kColourKey);
}

}  // namespace orvex::render
