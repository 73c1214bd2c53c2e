#pragma once
// The designer's picture dialogs: backgrounds, side art, intro art, the
// seven-segment pictures and a lamp's own picture are brought into the
// working folder and their textures made anew; a lamp's rectangle of a
// Back On picture, or a whole background, is exported. The chosen file is
// only ever read. The small "Select Background" window that asks which
// Back On picture a lamp export comes from is part of this model.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "artwork/file_picker.h"
#include "artwork/image_toolkit.h"
#include "artwork/lamp_map.h"
#include "render/model/layout_model.h"

namespace orvex::artwork {

class ArtworkTextures;

inline constexpr std::string_view kOpenFilter =
    "png(*.png)|*.png|bmp(*.bmp)|*.bmp|psd(*.psd)|*.psd|All Files (*.*)|*.*";

class ArtworkDialogs {
  public:
    ArtworkDialogs(LampMap& map, render::LayoutModel& layout, FilePicker pick)
        : map_(map), layout_(layout), pick_(std::move(pick)) {}

    void LoadBackgroundOffDialog(const ArtworkContext& ctx, ArtworkTextures* textures);
    void LoadBackgroundOnDialog(const ArtworkContext& ctx, int32_t index,
                                ArtworkTextures* textures);
    void LoadSideArtDialog(const ArtworkContext& ctx, ArtworkTextures* textures);
    void LoadIntroArtDialog(const ArtworkContext& ctx, ArtworkTextures* textures);
    void Load7SegDialog(const ArtworkContext& ctx, int32_t index, ArtworkTextures* textures);
    // The Segs tab's "Delete" (`Clear7SegBMP`) of picture 0-9 (-1 none):
    // the working file goes and its texture slot is left empty.
    void Clear7SegBMP(const ArtworkContext& ctx, int32_t index, ArtworkTextures* textures);
    void LoadBmpDialog(const ArtworkContext& ctx, int32_t lamp, ArtworkTextures* textures);
    // Asks for the file, then shows "Select Background"; its OK exports.
    void SaveBmpDialog(const ArtworkContext& ctx, int32_t lamp);

    // The Back tab's "Import" and "Export" for its option 0-6 (-1 none).
    void ImportBackgrounds(const ArtworkContext& ctx, int32_t option, ArtworkTextures* textures);
    void ExportBackgrounds(const ArtworkContext& ctx, int32_t option);

    // "Select Background": caption "Export From..?", options "Back1"-"Back4".
    bool SelectBackShown = false;
    std::string SelectBackCaption;
    int32_t BackSelectOpt = -1;
    void OKCmd_Click(const ArtworkContext& ctx);

  private:
    std::optional<std::filesystem::path> Open(const std::string& title);
    // The picture as a 32-bit PNG when it reads, else its bytes unchanged.
    bool StorePicture(const ArtworkContext& ctx, const std::filesystem::path& chosen,
                      const std::filesystem::path& target, std::string_view procedure);

    LampMap& map_;
    render::LayoutModel& layout_;
    FilePicker pick_;
    std::filesystem::path exportFile_;
    int32_t exportLamp_ = -1;
};

}  // namespace orvex::artwork
