#pragma once
// Making the loaded layout's textures from the picture files of the instance
// folder, with the component pack's defaults where a layout has no picture
// of its own. Reel pictures that fall back on a default are copied into the
// instance folder, so they become the layout's own and are packed with it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "layoutfiles/component_pack.h"
#include "platform/gfx/image.h"
#include "render/model/lamp_record.h"
#include "render/model/reel_record.h"
#include "render/panel/panel_textures.h"

namespace orvex::core {
class ErrorList;
}

namespace orvex::render {

struct TextureLoadSources {
    std::filesystem::path instanceFolder;
    // The layout package the instance folder was unpacked from, for messages.
    std::string packageName;
    // Where the component pack unpacks its elements as files.
    std::filesystem::path componentsFolder;
    int32_t currentProfile = 0;
    const std::array<LampRecord, kLampCount>* lamps = nullptr;
    // The band's number of symbols of each reel, which picks the default band.
    std::array<int32_t, kReelCount> reelSymbols{};
    // The layout's own pictures are decoded on a thread of their own and
    // made into textures on the loading thread, which calls this between two
    // of them and about once a frame while it waits: the window answers and
    // redraws there. It hears how many are made of how many; false stops
    // the load, and the pictures not made by then stay unmade.
    std::function<bool(int32_t made, int32_t count)> between;
    // Decodes one of the layout's own pictures on the decoding thread;
    // DecodePictureTexture when unset.
    std::function<platform::gfx::Image(const std::filesystem::path&)> decode;
};

// Most memory the layout's own pictures may take decoded (four bytes a
// pixel), summed over every picture a layout load makes. A layout's backs,
// lamps and reels at panel resolution take a few tens of MiB.
inline constexpr uint64_t kMaxLayoutPictureBytes = 512u << 20;

// Every failing step is logged under "LoadTexturesFromFiles" and the loader
// goes on with the next; the textures are made on textures.GetDevice(). The
// sizes the layout's own pictures state are added up first, and a layout
// past kMaxLayoutPictureBytes gets none of them. False when any picture of
// the layout's own was not made, or the load was stopped.
bool LoadTexturesFromFiles(PanelTextures& textures, layoutfiles::ComponentPack& pack,
                           const TextureLoadSources& sources, core::ErrorList& errors);

// The default-picture symbol count: the count itself where the pack has a
// band for it, else 16.
int32_t DefaultBandSymbols(int32_t symbols);

}  // namespace orvex::render
