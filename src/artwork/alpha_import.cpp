/*
 * Replaces one of the alphanumeric display's pictures in the working folder with a file the user
 * picks, then has its texture made again. The ticked option decides the dialog title, the target
 * file name and the texture slot.
 */
#include "artwork/alpha_import.h"

#include "artwork/artwork_dialogs.h"
#include "artwork/artwork_textures.h"
#include "artwork/picture.h"
#include "core/common/paths.h"

namespace orvex::artwork {

// Option 0, the background, follows the numbered pattern and becomes "AlphaSeg0.png"; only 17 has
// a name of its own.
std::string AlphaImportFile(int32_t option) {
    return option == kAlphaGlassOption ? std::string("AlphaGlassAlpha.png")
                                       : "AlphaSeg" + std::to_string(option) + ".png";
}

void AlphaDisplayImportModel::LoadAlphaDialog(const ArtworkContext& ctx, int32_t display,
                                              ArtworkTextures* textures) {
    const int32_t k = ImportSelect;
    if (k < 0 || k >= kAlphaImportOptions) {
        ctx.Message("You must select the segment or background you wish to import.");
        return;
    }
    std::string title = "Open Alpha Display Bitmap - Alpha" + std::to_string(display);
    if (k == 0)
        title += " Background";
    else if (k == kAlphaGlassOption)
        title += " Glass Layer";
    else
        title += " Segment" + std::to_string(k);
    // Calling an empty std::function would throw, so without a picker the import ends here.
    if (!pick_) return;
    const std::optional<std::filesystem::path> chosen =
        pick_({title, ".png", std::string(kOpenFilter), kOpenFlags, false});
    if (!chosen || chosen->empty()) return;
    // The picture is copied as it stands: a .bmp or .psd keeps its content
    // under the .png name, which the texture loader reads by its content.
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(*chosen);
    // The write is attempted only if the read succeeded; either failure gives the same log entry,
    // and the reload below still runs.
    if (!bytes ||
        !WriteWholeFile(core::ResolveBareName(ctx.workFolder, AlphaImportFile(k)), *bytes))
        ctx.Log("LoadAlphaDialog", "Could not copy " + chosen->string());
    if (textures != nullptr) textures->ReloadAlphaSegment(k);
}

}  // namespace orvex::artwork
