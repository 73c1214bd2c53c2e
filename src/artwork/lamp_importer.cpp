/*
 * Builds the four Back On pictures from a folder of single-lamp bitmaps. The option setters only
 * fill key_, which Ok passes along with each paste. Ok works in a fixed order: paste in memory,
 * save, make transparent, build the maps, fit the lamp rectangles, reload the textures. Each stage
 * reads the files or the map left by the one before, so the stages cannot be swapped. progress_
 * and shown_ carry the state of the window meanwhile.
 */
#include "artwork/lamp_importer.h"

#include <algorithm>
#include <vector>

#include "artwork/artwork_textures.h"
#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"

namespace orvex::artwork {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double v) {
    return static_cast<int32_t>(core::RoundHalfEven(v));
}

// The number at the start of a field; 0 when there is none.
int32_t FieldNumber(std::string_view field) {
    return core::RoundTo<int32_t>(core::Val(field)).value_or(0);
}

}  // namespace

std::optional<LampFileName> ParseLampFileName(std::string_view name) {
    // The length test comes first because size() - 4 would wrap around on a shorter name. The
    // comparison is case-sensitive, so a name ending in ".BMP" is skipped.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".bmp") return std::nullopt;
    if (std::count(name.begin(), name.end(), '_') > 4) return std::nullopt;
    std::array<std::string_view, 3> fields;
    size_t start = 0;
    for (size_t f = 0; f < 3; ++f) {
        // Each of the three fields must be closed by its own "_". "100_200_5_ab.bmp" gives x 100,
        // y 200 and lamp 5, while "100_200_5.bmp" is refused.
        const size_t bar = name.find('_', start);
        if (bar == std::string_view::npos) return std::nullopt;
        fields[f] = name.substr(start, bar - start);
        start = bar + 1;
    }
    LampFileName parsed;
    parsed.x = FieldNumber(fields[0]);
    parsed.y = FieldNumber(fields[1]);
    // 261 becomes 5, and a negative number also lands in 0-255, so the result can serve as an
    // index.
    parsed.lamp = FieldNumber(fields[2]) & 0xFF;
    return parsed;
}

void LampImporter::Open() {
    // Only the mode is reset; the colour boxes and the key colour keep what was last entered.
    key_.LampImportKeyMode = 0;
    progress_.clear();
    shown_ = true;
}

void LampImporter::SetTransparencyOpt(int32_t index) {
    key_.LampImportKeyMode = index == 1 ? 1 : 0;
}

void LampImporter::SetColourText(int32_t box, std::string_view text) {
    if (box < 0 || box > 2) return;
    const double v = core::Val(text);
    std::string& shown = colourText_[size_t(box)];
    if (v > 255 || v < 0) {
        shown = std::to_string(v > 255 ? 255 : 0);
    } else {
        // Text in range stays exactly as typed, and the number is read from it again below.
        shown.assign(text.data(), text.size());
    }
    // The value must fit in one byte, or the shift below would spill into the neighbouring colour.
    const auto value = uint32_t(std::clamp(RoundEven(core::Val(colourText_[size_t(box)])), 0, 255));
    // Boxes 0, 1 and 2 map to shifts 16, 8 and 0. A 128 in box 1 replaces the green byte and sets
    // 0x8000.
    const int shift = 16 - 8 * box;
    key_.LampImportKeyColour = (key_.LampImportKeyColour & ~(0xFFu << shift)) | (value << shift);
}

int32_t LampImporter::FindFreeBackground(const std::array<Picture, 4>& canvases,
                                         const render::LampRecord& lamp) {
    // Both ends are inclusive: LampX 10 with LampW 5 tests columns 10 to 15.
    const int32_t x0 = RoundEven(lamp.LampX), x1 = RoundEven(double(lamp.LampX) + lamp.LampW);
    const int32_t y0 = RoundEven(lamp.LampY), y1 = RoundEven(double(lamp.LampY) + lamp.LampH);
    for (int32_t k = 0; k < 4; ++k) {
        const Picture& canvas = canvases[size_t(k)];
        bool free = true;
        // The rectangle is clipped to the canvas. One lying wholly outside tests no pixel, so
        // canvas 0 counts as free.
        for (int32_t x = std::max(x0, 0); x <= x1 && x < kCanvasSize && free; ++x)
            for (int32_t y = std::max(y0, 0); y <= y1 && y < kCanvasSize; ++y)
                if (!IsBlack(canvas.AtTop(x, y))) {
                    free = false;
                    break;
                }
        if (free) return k;
    }
    return 0;
}

void LampImporter::Ok(const ArtworkContext& ctx, const std::filesystem::path& importFolder,
                      ArtworkTextures* textures) {
    constexpr std::string_view kName = "ImportLamps";
    try {
        progress_ = "Creating Backgrounds...";
        std::array<Picture, 4> canvases{NewCanvas(), NewCanvas(), NewCanvas(), NewCanvas()};
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // With the error_code overloads a failing listing ends the loop instead of throwing, and
        // is handled below before any lamp or file is changed.
        for (std::filesystem::directory_iterator it(importFolder, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file(error)) files.push_back(it->path());
        if (error) {
            ctx.Log(kName, "Could not list the import folder " + importFolder.string());
            ctx.Message("The import folder " + importFolder.string() + " could not be read.");
            shown_ = false;
            return;
        }
        // Directory order is unspecified, so sorting makes the choice of canvases repeatable. When
        // two files name the same lamp, the later one sets its record.
        std::sort(files.begin(), files.end());
        int32_t count = 0;
        for (const std::filesystem::path& file : files) {
            const std::string name = file.filename().string();
            std::optional<LampFileName> parsed = ParseLampFileName(name);
            if (!parsed) {
                ctx.Log(kName, "Skipped " + name + ": not a lamp picture name");
                continue;
            }
            render::LampRecord& lamp = layout_.Lamps[size_t(parsed->lamp)];
            std::optional<Picture> picture = LoadImageToMemory(ctx, file);
            lamp.LampX = float(parsed->x);
            lamp.LampY = float(parsed->y);
            // A picture that does not load still sets the lamp's position, with a size of zero,
            // and counts as processed.
            lamp.LampW = picture ? picture->Width() : 0;
            lamp.LampH = picture ? picture->Height() : 0;
            ++count;
            progress_ = "File " + std::to_string(count) + "\r\nProcessing " + name + "\r\nXpos " +
                        std::to_string(parsed->x) + "\r\nYpos " + std::to_string(parsed->y) +
                        "\r\nLNum " + std::to_string(parsed->lamp) + "\r\n";
            if (!picture) continue;
            // Needs the rectangle set above, and sees the lamps already pasted, which is how
            // overlapping lamps end up on different canvases.
            const int32_t k = FindFreeBackground(canvases, lamp);
            lamp.LampBGSelect = k;
            ImportLampToCanvas(*picture, canvases[size_t(k)], parsed->x, parsed->y, key_);
        }
        for (int32_t k = 0; k < 4; ++k) SaveImage(ctx, canvases[size_t(k)], ctx.BackOn(k), kName);
        // The saved canvases are already whole canvases; importing each onto a
        // fresh canvas again changes nothing, so the transparency comes next.
        for (int32_t n = 1; n <= 4; ++n) {
            progress_ = "Creating Transparency " + std::to_string(n);
            CreateTransparency(ctx, n);
        }
        for (int32_t n = 1; n <= 4; ++n) {
            progress_ = "Creating Map " + std::to_string(n);
            map_.CreateMapsFromBackground(ctx, n);
        }
        const render::LayoutSettings& s = layout_.Settings;
        // Goes through every lamp of the layout, not just the imported ones. The centre of the
        // rectangle is the start point; LampX 100 with LampW 41 gives 120, as the width is halved
        // in integers.
        for (int32_t n = 0; n < render::kLampCount; ++n) {
            const render::LampRecord& lamp = layout_.Lamps[size_t(n)];
            if (s.LayoutMachineW > lamp.LampX + lamp.LampW &&
                s.LayoutMachineH > lamp.LampY + lamp.LampH)
                tools_.LampAutoSize(n, RoundEven(double(lamp.LampX) + lamp.LampW / 2),
                                    RoundEven(double(lamp.LampY) + lamp.LampH / 2));
        }
        if (textures != nullptr)
            for (int32_t k = 0; k < 4; ++k) {
                // Back On pictures count from 0 and maps from 1.
                textures->ReloadBackOn(k);
                textures->ReloadMap(k + 1);
            }
        progress_ = "Imported " + std::to_string(count) + " lamps";
    } catch (...) {
        if (ctx.errors != nullptr) ctx.errors->LogCurrentException(kName);
    }
    // Reached after an exception too; progress_ then still shows the stage that was under way.
    shown_ = false;
}

}  // namespace orvex::artwork
