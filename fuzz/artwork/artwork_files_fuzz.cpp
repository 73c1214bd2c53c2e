// The artwork tools' own files from outside: the graphics library's
// catalogue, the lamp importer's picture names and pictures, and a layout's
// lamp map. Byte 0 picks the reader; the rest is its input.
//   0: catalogue text; what reads must write and read back the same.
//   1: a lamp picture's file name up to the first NUL, then the picture,
//      pasted where the name puts it on a canvas.
//   2: the lamp map file; only a file of the map's exact length is taken.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "artwork/gfx_library.h"
#include "artwork/image_toolkit.h"
#include "artwork/lamp_importer.h"
#include "artwork/lamp_map.h"
#include "artwork/picture.h"
#include "common/small_picture.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void Catalogue(std::string_view text, platform::MessageBoxes& boxes, core::ErrorList& errors) {
    artwork::GfxLibraryCatalogue first;
    artwork::ReadCatalogueText(text, first, &boxes, &errors);
    const std::string written = artwork::CatalogueText(first);
    artwork::GfxLibraryCatalogue second;
    artwork::ReadCatalogueText(written, second, &boxes, &errors);
    if (artwork::CatalogueText(second) != written) __builtin_trap();
}

void LampPicture(std::string_view input) {
    static artwork::Picture canvas = artwork::NewCanvas();
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos) return;
    const auto name = artwork::ParseLampFileName(input.substr(0, nul));
    // The importer passes over a position outside the canvas before it
    // pastes, as here.
    if (!name || name->x < 0 || name->y < 0 || name->x >= artwork::kCanvasSize ||
        name->y >= artwork::kCanvasSize)
        return;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data() + nul + 1),
                                         input.size() - nul - 1);
    if (!fuzz::SmallPicture(bytes, {FIF_BMP, FIF_PNG, FIF_PSD})) return;
    const artwork::DecodedPicture decoded = artwork::DecodePicture(bytes);
    if (decoded.status != artwork::DecodedPicture::Status::Loaded) return;
    artwork::LampImportKey key;
    key.LampImportKeyMode = static_cast<uint8_t>(name->lamp & 1);
    artwork::ImportLampToCanvas(decoded.picture, canvas, name->x, name->y, key);
}

void MapFile(std::string_view input, platform::MessageBoxes& boxes, core::ErrorList& errors) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-fuzz-map-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Map", std::ios::binary | std::ios::trunc)
        .write(input.data(), static_cast<std::streamsize>(input.size()));
    static artwork::LampMap map;
    const artwork::ArtworkContext ctx{folder, 0, &boxes, &errors};
    if (map.LoadMapFile(ctx) != 0 && map.Bytes().size() != artwork::kLampMapBytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static std::string layoutName = "fuzz";
    static platform::RecordingMessageBoxes boxes;
    static core::ErrorList errors{layoutName, boxes};
    boxes.shown.clear();
    errors.Clear();
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: Catalogue(input, boxes, errors); break;
        case 1: LampPicture(input); break;
        default: MapFile(input, boxes, errors); break;
    }
    return 0;
}
