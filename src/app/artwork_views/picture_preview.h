#pragma once
// A picture shown in an ImGui window: uploaded once to a GL texture of its
// own and drawn one picture pixel per screen pixel, cut to a box.

#include <cstdint>

#include "artwork/picture.h"

namespace orvex::app::artwork_views {

class PicturePreview {
  public:
    PicturePreview() = default;
    ~PicturePreview();
    PicturePreview(const PicturePreview&) = delete;
    PicturePreview& operator=(const PicturePreview&) = delete;

    // Shows `picture` from now on.
    void Set(const artwork::Picture& picture);
    void Clear();
    bool Empty() const { return texture_ == 0; }
    // Draws at the cursor, at most maxW x maxH pixels of its top-left part.
    void Draw(float maxW, float maxH) const;

  private:
    uint32_t texture_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace orvex::app::artwork_views
