#pragma once
// The textures the artwork tools make anew after they change a working
// picture, so the panel shows the change from its next frame. The
// application makes them on the panel's device; tests record the calls.

#include <cstdint>

namespace orvex::artwork {

class ArtworkTextures {
  public:
    virtual ~ArtworkTextures() = default;
    virtual void ReloadBackOff() = 0;
    // Back On picture k, 0-3.
    virtual void ReloadBackOn(int32_t k) = 0;
    // Lamp-map picture of layer n, 1-4.
    virtual void ReloadMap(int32_t layer) = 0;
    virtual void ReloadSideArt() = 0;
    virtual void ReloadIntroArt() = 0;
    // Seven-segment picture 0-8, or 9 the glass.
    virtual void ReloadSevenSeg(int32_t index) = 0;
    virtual void ReloadLampPicture(int32_t lamp) = 0;
    // Reel r's band and back-masked band.
    virtual void ReloadReelBand(int32_t reel) = 0;
    // Reel lamp mask 0-5, 6 the off mask, 7 the seven-segment glass, 8 the
    // alphanumeric glass: the alpha channel editor's pictures.
    virtual void ReloadAlphaImage(int32_t index) = 0;
    // The alphanumeric displays' picture k of set 0: 0 the background,
    // 1-16 the segments, 17 the glass overlay.
    virtual void ReloadAlphaSegment(int32_t k) = 0;
};

}  // namespace orvex::artwork
