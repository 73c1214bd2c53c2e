#pragma once
// "Bitmap Alpha Channel Editor": sets the alpha channel of one of nine
// pictures of the loaded layout from the picture's own colours by one of ten
// rules; the colours stay as they were. The result is saved over the
// working picture, its texture made anew, and the window previews the new
// alpha channel and the colours.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "artwork/image_toolkit.h"

namespace orvex::artwork {

class ArtworkTextures;

inline constexpr std::array<std::string_view, 9> kAlphaImageCaptions = {
    "Reel 1 Lamp Mask ", "Reel 2 Lamp Mask ", "Reel 3 Lamp Mask ",
    "Reel 4 Lamp Mask ", "Reel 5 Lamp Mask ", "Reel 6 Lamp Mask ",
    "Reel Off Mask",     "7 Segment Glass",   "Alpha Display Glass"};
inline constexpr std::array<std::string_view, 9> kAlphaImageFiles = {
    "ReelLampMask1.png", "ReelLampMask2.png", "ReelLampMask3.png",
    "ReelLampMask4.png", "ReelLampMask5.png", "ReelLampMask6.png",
    "MaskOff.png",       "7SegGlass.png",     "AlphaGlassAlpha.png"};
inline constexpr std::array<std::string_view, 10> kAlphaRuleCaptions = {
    "Opaque",           "Transparent", "Copy Red",      "Copy Green",   "Copy Blue",
    "Copy RGB Average", "Inverse Red", "Inverse Green", "Inverse Blue", "Inverse RGB Average"};

// The new alpha of a pixel by rule 0-9 with offset k, and its preview pixel.
struct AlphaResult {
    uint8_t alpha = 0;
    Argb preview = 0;
};
AlphaResult AlphaRuleOf(int32_t rule, Argb pixel, int32_t offset);

class AlphaChannelModel {
  public:
    explicit AlphaChannelModel(ArtworkTextures* textures) : textures_(textures) {}

    // The selections outlive the window.
    int32_t SelectedAlphaImage = 0;
    int32_t SelectedAlphaRule = 0;
    std::string OpacityValTxt = "1";

    void ImageEditOpt_Click(const ArtworkContext& ctx, int32_t index);
    void AlphaOpt_Click(const ArtworkContext& ctx, int32_t index);
    void CmdApply_Click(const ArtworkContext& ctx) { ApplyAplhaChannel(ctx, 0); }
    void Adjust_Click(const ArtworkContext& ctx);
    void ApplyAplhaChannel(const ArtworkContext& ctx, int32_t offset);

    // What the two picture boxes show after the last application.
    const Picture& AlphaPic() const { return alphaPic_; }
    const Picture& ColoursPic() const { return coloursPic_; }
    // Counts applications, so a view knows when to show the pictures anew.
    uint32_t Version() const { return version_; }

  private:
    ArtworkTextures* textures_;
    Picture alphaPic_;
    Picture coloursPic_;
    uint32_t version_ = 0;
};

}  // namespace orvex::artwork
