#pragma once
// The lamp-art tools: one 4-connected piece of lamp artwork of a Back On
// layer, found by a breadth-first fill over the lamp map, is moved to
// another layer, copied there or erased, or a lamp's rectangle is fitted to
// it. Also the pop-up menu's question of which layers may receive a piece.

#include <array>
#include <cstdint>
#include <vector>

#include "artwork/image_toolkit.h"
#include "artwork/lamp_map.h"
#include "render/model/layout_model.h"

namespace orvex::artwork {

class ArtworkTextures;

class LampArtTools {
  public:
    LampArtTools(LampMap& map, render::LayoutModel& layout) : map_(map), layout_(layout) {}

    void PingLamp(const ArtworkContext& ctx, int32_t fromLayer, int32_t toLayer, int32_t x,
                  int32_t y, ArtworkTextures* textures);
    void CopyLamp(const ArtworkContext& ctx, int32_t fromLayer, int32_t toLayer, int32_t x,
                  int32_t y, ArtworkTextures* textures);
    void DeleteLamp(const ArtworkContext& ctx, int32_t layer, int32_t x, int32_t y,
                    ArtworkTextures* textures);
    // 1 when the lamp's rectangle was set.
    int32_t LampAutoSize(int32_t lamp, int32_t x, int32_t y);

    // The pop-up menu: which "Send Lamp" / "Copy Lamp" items (layers 1-4)
    // are enabled, and whether the previewed layer (EditBackImage 3-6) has
    // art at the point.
    std::array<bool, 4> MenuLayerEnabled{true, true, true, true};
    int32_t CheckForMenuEnable(int32_t x, int32_t y, int32_t editBackImage);

  private:
    bool Inside(int32_t x, int32_t y) const;
    // Runs the fill from (x, y) over `layer`; `onPoint` for every point,
    // `onAppend` for every neighbour appended with its direction 0-3 (up,
    // right, down, left) and the point that appended it.
    template <class Point, class Append>
    void Fill(int32_t layer, int32_t x, int32_t y, Point&& onPoint, Append&& onAppend);
    void EnsureWorkArrays();

    LampMap& map_;
    render::LayoutModel& layout_;
    std::vector<uint32_t> queue_;
    std::vector<uint8_t> visited_;
    std::vector<uint8_t> queued_;
};

}  // namespace orvex::artwork
