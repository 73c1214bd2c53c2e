/*
 * Records, one byte per pixel and layer, where a Back On picture differs from the off picture.
 * CreateMapsFromBackground does the building: it compares the pictures on disk, fills bytes_ and
 * writes the results out. CreateMaps tries the stored file before building, and the update methods
 * add the texture reloads. Edited pictures must therefore be saved before an update is asked for.
 */
#include "artwork/lamp_map.h"

#include <fstream>

#include "artwork/artwork_textures.h"
#include "core/common/status_log.h"

namespace orvex::artwork {

namespace {
constexpr std::string_view kMapFile = "Map";
std::string MapPicName(int32_t layer) {
    return "MapPic" + std::to_string(layer) + ".png";
}
}  // namespace

// Full size from the start, so At can index the map before anything has been loaded or built.
LampMap::LampMap() : bytes_(kLampMapBytes, 0) {}

uint8_t LampMap::At(int32_t layer, int32_t x, int32_t y) const {
    // Offset checks nothing: an x one past the row's end would read the first pixel of the next
    // row.
    if (layer < 1 || layer > kMapLayers || x < 0 || y < 0 || x >= kCanvasSize || y >= kCanvasSize)
        return 0;
    // The four layers of a pixel lie side by side, so layer 3 at (5, 0) is byte 2 + 4 * 5 = 22.
    return bytes_[Offset(layer, x, y)];
}

bool LampMap::CreateMapsFromBackground(const ArtworkContext& ctx, int32_t layer) {
    constexpr std::string_view kName = "CreateMapsFromBackground";
    if (layer < 1 || layer > kMapLayers) return false;
    try {
        // Loaded first because its size serves as the model for a missing Back On picture.
        std::optional<Picture> off = LoadOrCreateCanvas(ctx, ctx.BackOff(), kName);
        if (!off) return false;
        std::optional<Picture> on = LoadOrCreateCanvas(ctx, ctx.BackOn(layer - 1), kName, &*off);
        if (!on) return false;
        // Both sizes are compared before bytes_ is touched, so a mismatch leaves the map in memory
        // intact.
        if (off->Width() != on->Width()) {
            ctx.Message(kWidthsDiffer);
            return false;
        }
        if (off->Height() != on->Height()) {
            ctx.Message(kHeightsDiffer);
            return false;
        }
        Picture map = NewCanvas();
        // Pictures are addressed from their top-left corner, as the layout
        // addresses its canvases.
        const int32_t w = std::min(off->Width(), kCanvasSize);
        const int32_t h = std::min(off->Height(), kCanvasSize);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const Argb o = on->AtTop(x, y);
                // Alpha plays no part in the comparison. 0xFF204060 over the same off colour gives
                // 0, over 0xFF102030 it gives 1.
                const bool art = !IsBlack(o) && RgbOf(o) != RgbOf(off->AtTop(x, y));
                map.SetTop(x, y, art ? 0xFFFFFFFFu : kKeyColour);
                bytes_[Offset(layer, x, y)] = art ? 1 : 0;
            }
        SaveImage(ctx, map, ctx.File(MapPicName(layer)), kName);
        // The file holds all four layers, so it is written whole even though one changed. The
        // result is not checked: the map in memory holds either way.
        SaveMapFile(ctx);
        return true;
    } catch (...) {
        if (ctx.errors != nullptr) ctx.errors->LogCurrentException(kName);
        return false;
    }
}

void LampMap::CreateMaps(const ArtworkContext& ctx, int32_t internalLayoutVersion,
                         ArtworkTextures* textures) {
    // The version is tested first, so an older layout, say 10008, is rebuilt without its Map file
    // being read.
    if (internalLayoutVersion < kMapFileVersion || LoadMapFile(ctx) == 0)
        for (int32_t layer = 1; layer <= kMapLayers; ++layer) CreateMapsFromBackground(ctx, layer);
    if (textures != nullptr)
        for (int32_t layer = 1; layer <= kMapLayers; ++layer) textures->ReloadMap(layer);
}

void LampMap::UpdateSingleMap(const ArtworkContext& ctx, int32_t layer, ArtworkTextures* textures) {
    if (layer < 1 || layer > kMapLayers) return;
    CreateMapsFromBackground(ctx, layer);
    // Without textures the map is still rebuilt; only the reloads are left out.
    if (textures == nullptr) return;
    textures->ReloadMap(layer);
    textures->ReloadBackOn(layer - 1);
}

void LampMap::UpdateMaps(const ArtworkContext& ctx, int32_t a, int32_t b,
                         ArtworkTextures* textures) {
    if (a < 1 || a > kMapLayers || b < 1 || b > kMapLayers) return;
    CreateMapsFromBackground(ctx, a);
    CreateMapsFromBackground(ctx, b);
    if (textures == nullptr) return;
    textures->ReloadMap(a);
    textures->ReloadMap(b);
    textures->ReloadBackOn(a - 1);
    textures->ReloadBackOn(b - 1);
}

int32_t LampMap::LoadMapFile(const ArtworkContext& ctx) {
    const std::filesystem::path file = ctx.File(kMapFile);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return 0;
    // The size must match exactly, because the file has no header that could tell its layout.
    if (std::filesystem::file_size(file, error) != kLampMapBytes || error) return 0;
    std::ifstream in(file, std::ios::binary);
    // Read into a separate buffer, so a short read leaves the current map as it was.
    std::vector<uint8_t> read(kLampMapBytes);
    if (!in.read(reinterpret_cast<char*>(read.data()), std::streamsize(read.size()))) {
        ctx.Log("LoadMapFile", "Could not read " + file.string());
        return 0;
    }
    bytes_ = std::move(read);
    return 1;
}

bool LampMap::SaveMapFile(const ArtworkContext& ctx) const {
    if (WriteWholeFile(ctx.File(kMapFile), bytes_)) return true;
    ctx.Log("SaveMapFile", "Could not write " + ctx.File(kMapFile).string());
    return false;
}

}  // namespace orvex::artwork
