/*
 * Rewrites the alpha channel of a chosen picture file from the picture's own colours. Picture and
 * rule clicks store a selection, the adjust button reads a typed offset, and all of them end in
 * one routine that loads the file, computes every pixel, saves over it and reads the results back.
 * Because the selections persist, a click combines the new choice with the other one made earlier.
 */
#include "artwork/alpha_channel.h"

#include <algorithm>

#include "artwork/artwork_textures.h"
#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"

namespace orvex::artwork {

// Sums are capped at 255 only from above, so callers pass an offset of zero or more. With red 200
// and offset 10, rule 2 gives 210 and rule 6 gives 255 - 210 = 45. An unknown rule keeps the
// pixel's alpha and previews the pixel itself.
AlphaResult AlphaRuleOf(int32_t rule, Argb pixel, int32_t offset) {
    auto clamp = [](int32_t v) { return uint8_t(std::min(v, 255)); };
    const int32_t r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
    const int32_t avg = (r + g + b) / 3;
    uint8_t a = 0;
    switch (rule) {
        case 0: return {255, 0xFFFFFFFFu};
        case 1: return {0, 0};
        case 2: a = clamp(r + offset); break;
        case 3: a = clamp(g + offset); break;
        case 4: a = clamp(b + offset); break;
        case 5: a = clamp(avg + offset); break;
        case 6: a = uint8_t(255 - clamp(r + offset)); break;
        case 7: a = uint8_t(255 - clamp(g + offset)); break;
        case 8: a = uint8_t(255 - clamp(b + offset)); break;
        case 9: a = uint8_t(255 - clamp(avg + offset)); break;
        default: return {AlphaOf(pixel), pixel};
    }
    return {a, MakeArgb(a, a, a, a)};
}

void AlphaChannelModel::ImageEditOpt_Click(const ArtworkContext& ctx, int32_t index) {
    if (index < 0 || index >= int32_t(kAlphaImageFiles.size())) return;
    SelectedAlphaImage = index;
    ApplyAplhaChannel(ctx, 0);
}

void AlphaChannelModel::AlphaOpt_Click(const ArtworkContext& ctx, int32_t index) {
    if (index < 0 || index >= int32_t(kAlphaRuleCaptions.size())) return;
    SelectedAlphaRule = index;
    ApplyAplhaChannel(ctx, 0);
}

void AlphaChannelModel::Adjust_Click(const ArtworkContext& ctx) {
    const double v = core::RoundHalfEven(core::Val(OpacityValTxt));
    // NaN differs from itself and is turned into 0 first, since clamp would let it through to the
    // integer conversion. 300 becomes 255 and -4 becomes 0.
    const int32_t offset = v != v ? 0 : int32_t(std::clamp(v, 0.0, 255.0));
    ApplyAplhaChannel(ctx, offset);
}

void AlphaChannelModel::ApplyAplhaChannel(const ArtworkContext& ctx, int32_t offset) {
    constexpr std::string_view kName = "ApplyAplhaChannel";
    try {
        // The selection is a public field, so it is clamped again here before it indexes the file
        // names.
        const std::filesystem::path target =
            ctx.File(kAlphaImageFiles[size_t(std::clamp(SelectedAlphaImage, 0, 8))]);
        std::error_code error;
        if (!std::filesystem::exists(target, error)) return;
        std::optional<Picture> source = LoadImageToMemory(ctx, target);
        if (!source) return;
        Picture result(source->Width(), source->Height());
        Picture preview(source->Width(), source->Height());
        for (int32_t x = 0; x < source->Width(); ++x)
            for (int32_t y = 0; y < source->Height(); ++y) {
                const Argb c = source->At(x, y);
                const AlphaResult a = AlphaRuleOf(SelectedAlphaRule, c, offset);
                // Alpha is widened before the shift, which would otherwise overflow a signed int
                // for values from 128 up.
                result.SetPixelARGB(x, y, (Argb(a.alpha) << 24) | RgbOf(c));
                preview.SetPixelARGB(x, y, a.preview);
            }
        source.reset();
        // The preview goes through a file, as the target does, so the two
        // boxes show exactly what was written.
        const std::filesystem::path previewFile = ctx.programFolder / "Temp.png";
        const bool saved = SaveImage(ctx, result, target, kName);
        SaveImage(ctx, preview, previewFile, kName);
        // When the picture could not be saved, the texture, both boxes and the version stay as
        // they were.
        if (!saved) return;
        if (textures_ != nullptr) textures_->ReloadAlphaImage(SelectedAlphaImage);
        alphaPic_ = LoadImageToMemory(ctx, previewFile).value_or(Picture{});
        coloursPic_ = LoadImageToMemory(ctx, target).value_or(Picture{});
        ++version_;
    } catch (...) {
        if (ctx.errors != nullptr) ctx.errors->LogCurrentException(kName);
    }
}

}  // namespace orvex::artwork
