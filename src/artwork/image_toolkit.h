#pragma once
// The image toolkit the artwork tools are built from: loading a user's
// picture (BMP, PNG or PSD) as 32 bits per pixel with the toolkit's refusal
// messages, picture sizes, the layout's canvases in the instance's working
// folder, and the canvas operations: imports onto a canvas, transparency
// against the off background, black removal, and the cut-outs of the
// machine area and of a lamp's rectangle.
//
// A user's picture is only ever read: a .bmp or .psd is converted in memory,
// never rewritten on disk. Every write goes through a temporary file and a
// rename, so a failure leaves the old file whole.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "artwork/picture.h"

namespace orvex::core {
class ErrorList;
}
namespace orvex::platform {
class MessageBoxes;
}
namespace orvex::render {
struct LampRecord;
}

namespace orvex::artwork {

inline constexpr std::string_view kMessageTitle = "Orvex";
inline constexpr std::string_view kNotValidBitmap =
    "This is not a valid Bitmap file. You must use a .png, .bmp, or .psd file";
inline constexpr std::string_view kNotConverted =
    "The file could not be converted to 32 Bit PNG please use a different Image file";
inline constexpr std::string_view kWidthsDiffer = "Source image widths do not match";
inline constexpr std::string_view kHeightsDiffer = "Source image heights do not match";

// Where the loaded layout's artwork lives and who hears of failures.
struct ArtworkContext {
    std::filesystem::path workFolder;  // Current/<InstanceNumber>
    int32_t currentProfile = 0;
    platform::MessageBoxes* boxes = nullptr;
    core::ErrorList* errors = nullptr;
    // Where the tools leave their scratch pictures (the alpha editor's
    // preview), beside the working folders rather than in one.
    std::filesystem::path programFolder;

    std::filesystem::path File(std::string_view name) const;
    std::filesystem::path BackOff() const;
    // Back On picture k, 0-3 (layer k + 1).
    std::filesystem::path BackOn(int32_t k) const;
    void Message(std::string_view text) const;
    void Log(std::string_view procedure, std::string_view description) const;
};

std::string BackOffName(int32_t profile);
std::string BackOnName(int32_t profile, int32_t k);

// A missing file gives nullopt silently; a refused one shows the toolkit's
// message first.
std::optional<Picture> LoadImageToMemory(const ArtworkContext& ctx,
                                         const std::filesystem::path& file);
// 0 when the file is missing or does not load.
int32_t GetPictureWidth(const ArtworkContext& ctx, const std::filesystem::path& file);
int32_t GetPictureHeight(const ArtworkContext& ctx, const std::filesystem::path& file);

// A 2048 x 2048 picture of the key colour.
Picture NewCanvas();
// Saves `picture` as a PNG; a failure is logged under `procedure`.
bool SaveImage(const ArtworkContext& ctx, const Picture& picture, const std::filesystem::path& file,
               std::string_view procedure);
// Loads a canvas of the working folder, first saving a key-coloured one
// under its name when it is missing: of the size of `like` when given (so a
// layout whose background is smaller than a canvas gets a matching blank
// layer), else 2048 x 2048.
std::optional<Picture> LoadOrCreateCanvas(const ArtworkContext& ctx,
                                          const std::filesystem::path& file,
                                          std::string_view procedure,
                                          const Picture* like = nullptr);

// The imports write their canvas and return true; a source that does not
// load writes nothing.
bool ImportImageToCanvas(const ArtworkContext& ctx, int32_t layer,
                         const std::filesystem::path& source);
bool ImportOffImageToCanvas(const ArtworkContext& ctx, const std::filesystem::path& source);
bool ImportSideArtToCanvas(const ArtworkContext& ctx, const std::filesystem::path& source);
bool ImportIntroArtToCanvas(const ArtworkContext& ctx, const std::filesystem::path& source);

// Back On layer `layer` (1-4) keeps only what differs from the off picture.
bool CreateTransparency(const ArtworkContext& ctx, int32_t layer);
// Pure black becomes (A, 1, 1, 1), so dark artwork is not keyed out.
bool RemoveBlackFromFile(const ArtworkContext& ctx, const std::filesystem::path& file);
// The machine area of the off picture; black transparent, the rest opaque.
bool ExtractBackForMAME(const ArtworkContext& ctx, const std::filesystem::path& file,
                        int32_t machineW, int32_t machineH);
// A lamp's rectangle of Back On picture `k` (0-3); nothing for another k.
bool ExtractAndSaveBmp(const ArtworkContext& ctx, const std::filesystem::path& file,
                       const render::LampRecord& lamp, int32_t k);

// The lamp importer's key colour choice.
struct LampImportKey {
    uint8_t LampImportKeyMode = 0;  // 0 the picture's bottom-left pixel, 1 the colour below
    Argb LampImportKeyColour = 0;   // red, green, blue
};
// Pastes `lamp` at layout (x, y) of `canvas`, skipping key-coloured pixels
// and making the rest opaque.
void ImportLampToCanvas(const Picture& lamp, Picture& canvas, int32_t x, int32_t y,
                        LampImportKey& key);

}  // namespace orvex::artwork
