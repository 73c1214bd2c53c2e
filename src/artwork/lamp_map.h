#pragma once
// The lamp map: for each of the four Back On layers and each canvas pixel,
// whether the layer has lamp artwork there. Built from the off picture and
// the Back On pictures of the working folder, kept in the file "Map" and in
// the pictures "MapPic1.png" to "MapPic4.png", and read by the lamp-art
// tools.

#include <cstdint>
#include <vector>

#include "artwork/image_toolkit.h"

namespace orvex::artwork {

class ArtworkTextures;

inline constexpr int32_t kMapLayers = 4;
inline constexpr size_t kLampMapBytes = size_t(kMapLayers) * kCanvasSize * kCanvasSize;
// Packages from this version on carry a ready map.
inline constexpr int32_t kMapFileVersion = 10009;

class LampMap {
  public:
    LampMap();

    // Layer 1-4, x and y layout pixels (y down); 0 outside.
    uint8_t At(int32_t layer, int32_t x, int32_t y) const;
    static size_t Offset(int32_t layer, int32_t x, int32_t y) {
        return size_t(layer - 1) + 4 * (size_t(x) + size_t(kCanvasSize) * size_t(y));
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // Rebuilds layer n from the pictures, writes MapPic<n>.png and the Map
    // file. Pictures of different sizes leave everything as it was.
    bool CreateMapsFromBackground(const ArtworkContext& ctx, int32_t layer);
    // At layout load: the Map file when the package is new enough and the
    // file is whole, else all four layers rebuilt; then the map textures.
    void CreateMaps(const ArtworkContext& ctx, int32_t internalLayoutVersion,
                    ArtworkTextures* textures);
    // Rebuild one or two layers and make their map and Back On textures anew.
    void UpdateSingleMap(const ArtworkContext& ctx, int32_t layer, ArtworkTextures* textures);
    void UpdateMaps(const ArtworkContext& ctx, int32_t a, int32_t b, ArtworkTextures* textures);

    // 1 when the Map file was read; a file of any other length is ignored.
    int32_t LoadMapFile(const ArtworkContext& ctx);
    bool SaveMapFile(const ArtworkContext& ctx) const;

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace orvex::artwork
