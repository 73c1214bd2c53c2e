/*
 * Moves pictures between user-chosen files and the working folder. Imports ask for a file, convert
 * or copy it to a fixed working name, and reload the matching texture only if that worked.
 * Exporting a whole background copies the working file's bytes, while a lamp export takes two
 * steps: the file is picked first and remembered, and the background window's OK then does the
 * extraction.
 */
#include "artwork/artwork_dialogs.h"

#include "artwork/artwork_textures.h"
#include "core/common/paths.h"
#include "core/common/status_log.h"

namespace orvex::artwork {

// An absent picker and a cancelled dialog both give nullopt, so callers need a single test.
std::optional<std::filesystem::path> ArtworkDialogs::Open(const std::string& title) {
    if (!pick_) return std::nullopt;
    return pick_({title, ".png", std::string(kOpenFilter), kOpenFlags, false});
}

bool ArtworkDialogs::StorePicture(const ArtworkContext& ctx, const std::filesystem::path& chosen,
                                  const std::filesystem::path& target, std::string_view procedure) {
    // A picture that decodes is written out again through SaveImage, and a failed save is returned
    // as it is; the raw copy below is only for files that did not decode.
    if (std::optional<Picture> picture = LoadImageToMemory(ctx, chosen))
        return SaveImage(ctx, *picture, target, procedure);
    // The texture loader may still read what the toolkit does not.
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(chosen);
    if (bytes && WriteWholeFile(target, *bytes)) return true;
    ctx.Log(procedure, "Could not copy " + chosen.string());
    return false;
}

void ArtworkDialogs::LoadBackgroundOffDialog(const ArtworkContext& ctx, ArtworkTextures* textures) {
    std::optional<std::filesystem::path> chosen = Open("Open 'Off' Bitmap");
    if (!chosen) return;
    // The import runs first in the condition, so it happens even without a texture target, and a
    // failed import leaves the old texture in place.
    if (ImportOffImageToCanvas(ctx, *chosen) && textures != nullptr) textures->ReloadBackOff();
}

void ArtworkDialogs::LoadBackgroundOnDialog(const ArtworkContext& ctx, int32_t index,
                                            ArtworkTextures* textures) {
    if (index < 0 || index > 3) return;
    std::optional<std::filesystem::path> chosen = Open("Open 'On' Bitmap");
    if (!chosen) return;
    // The index counts from 0 but canvases and map layers count from 1, so index 2 works on number
    // 3. A failed import stops here, before transparency and lamp map are redone from a picture
    // that never arrived.
    if (!ImportImageToCanvas(ctx, index + 1, *chosen)) return;
    CreateTransparency(ctx, index + 1);
    map_.UpdateSingleMap(ctx, index + 1, textures);
}

void ArtworkDialogs::LoadSideArtDialog(const ArtworkContext& ctx, ArtworkTextures* textures) {
    std::optional<std::filesystem::path> chosen = Open("Open 'Side Art' Bitmap");
    if (!chosen) return;
    if (ImportSideArtToCanvas(ctx, *chosen) && textures != nullptr) textures->ReloadSideArt();
}

void ArtworkDialogs::LoadIntroArtDialog(const ArtworkContext& ctx, ArtworkTextures* textures) {
    std::optional<std::filesystem::path> chosen = Open("Open 'Intro Art' Bitmap");
    if (!chosen) return;
    if (ImportIntroArtToCanvas(ctx, *chosen) && textures != nullptr) textures->ReloadIntroArt();
}

void ArtworkDialogs::Load7SegDialog(const ArtworkContext& ctx, int32_t index,
                                    ArtworkTextures* textures) {
    // 0 is the back, 1 to 8 are numbered pictures and 9 is the glass, which has its own file name;
    // 3 becomes "7Seg3.png".
    if (index < 0 || index > 9) return;
    const std::string title = index == 0   ? "Open 7 Seg Back Bitmap"
                              : index == 9 ? "Open 7 Seg Glass Bitmap"
                                           : "Open 7 Seg Bitmap " + std::to_string(index);
    std::optional<std::filesystem::path> chosen = Open(title);
    if (!chosen) return;
    const std::string name =
        index == 9 ? std::string("7SegGlass.png") : "7Seg" + std::to_string(index) + ".png";
    if (StorePicture(ctx, *chosen, ctx.File(name), "Load7SegDialog") && textures != nullptr)
        textures->ReloadSevenSeg(index);
}

void ArtworkDialogs::Clear7SegBMP(const ArtworkContext& ctx, int32_t index,
                                  ArtworkTextures* textures) {
    if (index < 0 || index > 9) {
        ctx.Message("You must select an image to delete");
        return;
    }
    const std::string name =
        index == 9 ? std::string("7SegGlass.png") : "7Seg" + std::to_string(index) + ".png";
    // A picture that is not there leaves nothing to delete; its slot is
    // emptied all the same.
    std::error_code error;
    // Removing a missing file sets no error, so only real failures, such as a locked file, reach
    // the log.
    std::filesystem::remove(core::ResolveBareName(ctx.workFolder, name), error);
    if (error) ctx.Log("Clear7SegBMP", error.message());
    if (textures != nullptr) textures->ReloadSevenSeg(index);
}

void ArtworkDialogs::LoadBmpDialog(const ArtworkContext& ctx, int32_t lamp,
                                   ArtworkTextures* textures) {
    // The lamp number becomes both a file name and a texture index, so it is checked before the
    // user is asked for anything.
    if (lamp < 0 || lamp >= render::kLampCount) return;
    std::optional<std::filesystem::path> chosen = Open("Open Lamp Bitmap");
    if (!chosen) return;
    if (StorePicture(ctx, *chosen, ctx.File("Lamp" + std::to_string(lamp) + ".png"),
                     "LoadBmpDialog") &&
        textures != nullptr)
        textures->ReloadLampPicture(lamp);
}

// First half of the lamp export. Nothing is stored until a file has been chosen, so cancelling
// leaves any earlier pending export untouched; OKCmd_Click does the writing.
void ArtworkDialogs::SaveBmpDialog(const ArtworkContext& ctx, int32_t lamp) {
    if (lamp < 0 || lamp >= render::kLampCount || !pick_) return;
    std::optional<std::filesystem::path> chosen =
        pick_({"Save Lamp " + std::to_string(lamp) + " Bitmap", ".png", "png(*.png)|*.png",
               kSaveFlags, true});
    if (!chosen) return;
    exportFile_ = *chosen;
    exportLamp_ = lamp;
    SelectBackCaption = "Export From..?";
    // No background is ticked at first; an OK without a choice then falls back to picture 0.
    BackSelectOpt = -1;
    SelectBackShown = true;
}

void ArtworkDialogs::OKCmd_Click(const ArtworkContext& ctx) {
    SelectBackShown = false;
    // -1 means no export is pending. It is set again after the extraction, so a second OK writes
    // nothing.
    if (exportLamp_ < 0) return;
    const int32_t k = BackSelectOpt >= 0 && BackSelectOpt <= 3 ? BackSelectOpt : 0;
    // The lamp index needs no check here, because SaveBmpDialog stores it only after testing its
    // range.
    ExtractAndSaveBmp(ctx, exportFile_, layout_.Lamps[size_t(exportLamp_)], k);
    exportLamp_ = -1;
}

void ArtworkDialogs::ImportBackgrounds(const ArtworkContext& ctx, int32_t option,
                                       ArtworkTextures* textures) {
    switch (option) {
        case 0: LoadSideArtDialog(ctx, textures); return;
        case 1: LoadBackgroundOffDialog(ctx, textures); return;
        case 2:
        case 3:
        case 4:
        // Options 2 to 5 map to Back On pictures 0 to 3, so option 3 imports picture 1, which is
        // canvas 2.
        case 5: LoadBackgroundOnDialog(ctx, option - 2, textures); return;
        case 6: LoadIntroArtDialog(ctx, textures); return;
        default: ctx.Message("You must select an image to import"); return;
    }
}

void ArtworkDialogs::ExportBackgrounds(const ArtworkContext& ctx, int32_t option) {
    // The range is one shorter than for imports: option 6, the intro art, is refused here.
    if (option < 0 || option > 5) {
        ctx.Message("You must select an background to export");
        return;
    }
    std::filesystem::path source;
    std::string title, missing;
    if (option == 0) {
        source = ctx.File("Sideart.png");
        title = "Save Sideart Bitmap";
        missing = "You cannot export this image as no Side Art image is loaded.";
    } else if (option == 1) {
        source = ctx.BackOff();
        title = "Save Back Off Bitmap";
        missing = "You cannot export this image as no Back Off image is loaded.";
    } else {
        // The same shift as for imports: option 4 exports Back On picture 2, and the messages
        // carry that number too.
        const std::string k = std::to_string(option - 2);
        source = ctx.BackOn(option - 2);
        title = "Save Back On " + k + " Bitmap";
        missing = "You cannot export this image as no Back On " + k + " image is loaded.";
    }
    // The side-art file is written as "SideArt.png"; names match whatever
    // their case.
    std::error_code error;
    if (option == 0 && !std::filesystem::exists(source, error)) source = ctx.File("SideArt.png");
    // Checked before the dialog opens, so the user is not asked for a file name when there is
    // nothing to export.
    if (!std::filesystem::exists(source, error)) {
        ctx.Message(missing);
        return;
    }
    if (!pick_) return;
    std::optional<std::filesystem::path> chosen =
        pick_({title, ".png", "bmp(*.png|*.png", kSaveFlags, true});
    if (!chosen || chosen->empty()) return;
    // The bytes are copied without decoding, so the exported file is identical to the working one.
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(source);
    if (!bytes || !WriteWholeFile(*chosen, *bytes))
        ctx.Log("ExportBackgrounds", "Could not write " + chosen->string());
}

}  // namespace orvex::artwork
