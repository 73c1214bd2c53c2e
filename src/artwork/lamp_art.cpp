/*
 * Edits pieces of lamp artwork by running a fill over the lamp map and applying each pixel it
 * reaches to the Back On pictures. The three picture tools check the layers and the start point,
 * load their pictures, change them through the callbacks of Fill, save them, and then have the map
 * rebuilt from the saved files. The fill reads the map, not the pictures, so the callbacks may
 * change pixels while it runs. LampAutoSize uses the same fill but touches no picture and only
 * measures the piece. The work arrays are shared members, so one object can run only one fill at a
 * time.
 */
#include "artwork/lamp_art.h"

#include <algorithm>

#include "artwork/artwork_textures.h"
#include "core/common/status_log.h"

namespace orvex::artwork {

namespace {
constexpr size_t kCanvasPixels = size_t(kCanvasSize) * kCanvasSize;
// Row-major cell number, which Fill takes apart again with % and /. On a canvas 2048 wide, (5, 2)
// becomes 4101.
size_t Index(int32_t x, int32_t y) {
    return size_t(y) * kCanvasSize + size_t(x);
}
}  // namespace

void LampArtTools::EnsureWorkArrays() {
    // Every pixel enters the queue at most once, so one canvas of entries is
    // enough; allocated once and reused by every fill.
    if (queue_.size() == kCanvasPixels) return;
    queue_.assign(kCanvasPixels, 0);
    visited_.assign(kCanvasPixels, 0);
    queued_.assign(kCanvasPixels, 0);
}

template <class Point, class Append>
void LampArtTools::Fill(int32_t layer, int32_t x, int32_t y, Point&& onPoint, Append&& onAppend) {
    EnsureWorkArrays();
    // Marks of the previous fill must go, or its pixels would be skipped. The queue needs no
    // clearing, since only entries below w are read.
    std::fill(visited_.begin(), visited_.end(), 0);
    std::fill(queued_.begin(), queued_.end(), 0);
    // r is the next entry to read and w the next free one; the fill ends when they meet. The start
    // point is queued without a look at the map, so the picture tools test it first.
    size_t r = 0, w = 1;
    queue_[0] = uint32_t(Index(x, y));
    static constexpr std::array<std::array<int32_t, 2>, 4> kSteps{
        {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    while (r != w) {
        const int32_t px = int32_t(queue_[r] % kCanvasSize);
        const int32_t py = int32_t(queue_[r] / kCanvasSize);
        onPoint(px, py);
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t nx = px + kSteps[size_t(d)][0], ny = py + kSteps[size_t(d)][1];
            if (nx < 0 || ny < 0 || nx >= kCanvasSize || ny >= kCanvasSize) continue;
            const size_t n = Index(nx, ny);
            // A zero in the map bounds the piece. The queued mark keeps a pixel from entering
            // twice, and the visited mark does the same for the start point, which is never marked
            // as queued.
            if (visited_[n] != 0 || queued_[n] != 0 || map_.At(layer, nx, ny) == 0) continue;
            queue_[w++] = uint32_t(n);
            queued_[n] = 1;
            onAppend(d, px, py);
        }
        visited_[Index(px, py)] = 1;
        ++r;
    }
}

// The canvas limit is exclusive, but the machine area includes its far edge, so x equal to
// LayoutMachineW still passes.
bool LampArtTools::Inside(int32_t x, int32_t y) const {
    const render::LayoutSettings& s = layout_.Settings;
    return x >= 0 && y >= 0 && x < kCanvasSize && y < kCanvasSize && x <= s.LayoutMachineW &&
           y <= s.LayoutMachineH;
}

void LampArtTools::PingLamp(const ArtworkContext& ctx, int32_t fromLayer, int32_t toLayer,
                            int32_t x, int32_t y, ArtworkTextures* textures) {
    constexpr std::string_view kName = "PingLamp";
    if (fromLayer < 1 || fromLayer > 4 || toLayer < 1 || toLayer > 4 || fromLayer == toLayer)
        return;
    // At gives 0 outside the canvas as well, so this also turns away coordinates that are out of
    // range.
    if (map_.At(fromLayer, x, y) == 0) return;
    try {
        std::optional<Picture> from = LoadImageToMemory(ctx, ctx.BackOn(fromLayer - 1));
        if (!from) return;
        std::optional<Picture> to = LoadOrCreateCanvas(ctx, ctx.BackOn(toLayer - 1), kName);
        if (!to) return;
        Fill(
            fromLayer, x, y,
            [&](int32_t px, int32_t py) {
                // The colour is read before it is blackened. 0xFF123456 goes to the target whole
                // and leaves 0xFF000000 behind, so the source keeps its alpha.
                const Argb c = from->AtTop(px, py);
                from->SetTop(px, py, c & 0xFF000000u);
                to->SetTop(px, py, c);
            },
            [](int32_t, int32_t, int32_t) {});
        SaveImage(ctx, *from, ctx.BackOn(fromLayer - 1), kName);
        SaveImage(ctx, *to, ctx.BackOn(toLayer - 1), kName);
    } catch (...) {
        if (ctx.errors != nullptr) ctx.errors->LogCurrentException(kName);
    }
    // Also reached after a caught exception, so the map then follows whatever is on disk.
    map_.UpdateMaps(ctx, fromLayer, toLayer, textures);
}

void LampArtTools::CopyLamp(const ArtworkContext& ctx, int32_t fromLayer, int32_t toLayer,
                            int32_t x, int32_t y, ArtworkTextures* textures) {
    constexpr std::string_view kName = "CopyLamp";
    if (fromLayer < 1 || fromLayer > 4 || toLayer < 1 || toLayer > 4 || fromLayer == toLayer)
        return;
    if (map_.At(fromLayer, x, y) == 0) return;
    try {
        std::optional<Picture> from = LoadImageToMemory(ctx, ctx.BackOn(fromLayer - 1));
        if (!from) return;
        std::optional<Picture> to = LoadOrCreateCanvas(ctx, ctx.BackOn(toLayer - 1), kName);
        if (!to) return;
        Fill(
            fromLayer, x, y,
            [&](int32_t px, int32_t py) { to->SetTop(px, py, from->AtTop(px, py)); },
            [](int32_t, int32_t, int32_t) {});
        SaveImage(ctx, *to, ctx.BackOn(toLayer - 1), kName);
    } catch (...) {
        if (ctx.errors != nullptr) ctx.errors->LogCurrentException(kName);
    }
    // The source layer was only read, so the target's map is the only one to rebuild.
    map_.UpdateSingleMap(ctx, toLayer, textures);
}

void LampArtTools::DeleteLamp(const ArtworkContext& ctx, int32_t layer, int32_t x, int32_t y,
                              ArtworkTextures* textures) {
    constexpr std::string_view kName = "DeleteLamp";
    if (layer < 1 || layer > 4 || map_.At(layer, x, y) == 0) return;
    try {
        std::optional<Picture> picture = LoadImageToMemory(ctx, ctx.BackOn(layer - 1));
        if (!picture) return;
        Fill(
            layer, x, y,
            [&](int32_t px, int32_t py) {
                // Only the colour is cleared. Black pixels are what the map rebuild leaves out, so
                // the piece vanishes from the map too.
                picture->SetTop(px, py, picture->AtTop(px, py) & 0xFF000000u);
            },
            [](int32_t, int32_t, int32_t) {});
        SaveImage(ctx, *picture, ctx.BackOn(layer - 1), kName);
    } catch (...) {
        if (ctx.errors != nullptr) ctx.errors->LogCurrentException(kName);
    }
    map_.UpdateSingleMap(ctx, layer, textures);
}

int32_t LampArtTools::LampAutoSize(int32_t lamp, int32_t x, int32_t y) {
    if (lamp < 0 || lamp >= render::kLampCount || !Inside(x, y)) return 0;
    int32_t mask = 0;
    // One bit per layer with art at the point: art on layer 3 alone gives 4. A mask with several
    // bits leaves the choice at layer 1.
    for (int32_t layer = 1; layer <= 4; ++layer)
        if (map_.At(layer, x, y) != 0) mask |= 1 << (layer - 1);
    if (mask == 0) return 0;
    int32_t layer = 1;
    if (mask == 2) layer = 2;
    if (mask == 4) layer = 3;
    if (mask == 8) layer = 4;
    // The box starts as the single start pixel and grows with each appended neighbour.
    int32_t minX = x, maxX = x, minY = y, maxY = y;
    Fill(
        layer, x, y, [](int32_t, int32_t) {},
        [&](int32_t d, int32_t px, int32_t py) {
            // The step's direction names the one edge that the new pixel can push outward.
            switch (d) {
                case 0: minY = std::min(minY, py - 1); break;
                case 1: maxX = std::max(maxX, px + 1); break;
                case 2: maxY = std::max(maxY, py + 1); break;
                default: minX = std::min(minX, px - 1); break;
            }
        });
    render::LampRecord& l = layout_.Lamps[size_t(lamp)];
    // The rectangle starts one pixel before the art. A piece spanning x 10 to 19 gives LampX 9 and
    // LampW 11.
    l.LampX = float(minX - 1);
    l.LampY = float(minY - 1);
    l.LampW = maxX - minX + 2;
    l.LampH = maxY - minY + 2;
    return 1;
}

int32_t LampArtTools::CheckForMenuEnable(int32_t x, int32_t y, int32_t editBackImage) {
    if (!Inside(x, y)) return 0;
    int32_t result = 0;
    for (int32_t k = 1; k <= 4; ++k) {
        const bool art = map_.At(k, x, y) != 0;
        // A layer that already has art at the point is not offered as a target.
        MenuLayerEnabled[size_t(k - 1)] = !art;
        // Layers 1-4 are previewed as 3-6, hence the offset of 2.
        if (art && editBackImage == k + 2) result = 1;
    }
    return result;
}

}  // namespace orvex::artwork
