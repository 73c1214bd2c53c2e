/*
 * Paints the program icon as layered shapes on a canvas, and sets up a starting graphics library
 * on disk. The icon is built back to front, so each later shape covers what lies beneath it and
 * the order of the calls matters. The library side uses one list of category names twice, for the
 * folders and for the catalogue text, which keeps the two in step.
 */
#include "packgen/install_art.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "artwork/gfx_library.h"

namespace orvex::packgen {

namespace {

constexpr std::array<std::string_view, 4> kFirstCategories = {"Barcrest", "BWB", "CoinWorld",
                                                              "Crystal"};
constexpr std::string_view kFirstSubCategory = "General";

}  // namespace

Canvas PaintProgramIcon(int size) {
    Canvas canvas(size, size);
    // Drawn on a 64-unit grid and scaled, so every size keeps its shapes.
    const float u = static_cast<float>(size) / 64.0f;
    const Rgba cabinetTop = Rgba::FromBytes(214, 40, 48);
    const Rgba cabinetBottom = Rgba::FromBytes(128, 16, 28);
    const Rgba gold = Rgba::FromBytes(246, 196, 64);
    const Rgba glass = Rgba::FromBytes(26, 22, 40);
    const Rgba reel = Rgba::FromBytes(250, 248, 240);

    // The darker body goes down first; the shaded body over it is inset by one unit, which leaves
    // a one-unit rim.
    canvas.FillRoundRect(4 * u, 2 * u, 60 * u, 62 * u, 9 * u, cabinetBottom);
    canvas.PaintShaded(
        4 * u, 2 * u, 60 * u, 62 * u,
        [&](float x, float y) {
            return RoundRectDistance(x, y, 5 * u, 3 * u, 59 * u, 61 * u, 8 * u);
        },
        [&](float, float y) {
            // Runs from 0 at y = 3u to 1 at y = 61u, so y = 32u gives 0.5. The clamp matters
            // because the painted box reaches one unit beyond the shape at top and bottom.
            const float t = std::clamp((y - 3 * u) / (58 * u), 0.0f, 1.0f);
            return Rgba{cabinetTop.r + (cabinetBottom.r - cabinetTop.r) * t,
                        cabinetTop.g + (cabinetBottom.g - cabinetTop.g) * t,
                        cabinetTop.b + (cabinetBottom.b - cabinetTop.b) * t, 1.0f};
        });
    // The top box and its lamps.
    canvas.FillRoundRect(12 * u, 7 * u, 52 * u, 16 * u, 4 * u, gold);
    for (int i = 0; i < 4; ++i)
        canvas.FillCircle((19 + 9 * i) * u, 11.5f * u, 2.2f * u, cabinetTop);
    // The reel window with three reels.
    canvas.FillRoundRect(9 * u, 21 * u, 55 * u, 47 * u, 4 * u, glass);
    for (int r = 0; r < 3; ++r) {
        // Reels are 11.5 units wide at a pitch of 14.5, so they start at 12, 26.5 and 41 with gaps
        // of 3.
        const float x0 = (12 + 14.5f * r) * u;
        canvas.FillRoundRect(x0, 24 * u, x0 + 11.5f * u, 44 * u, 2 * u, reel);
    }
    // Midway down the window, which spans 21 to 47 units.
    const float cy = 34 * u;
    // A cherry pair, a bar and a seven across the win line.
    canvas.FillCircle(15.5f * u, cy + 3 * u, 2.6f * u, cabinetTop);
    canvas.FillCircle(20.0f * u, cy + 2 * u, 2.6f * u, cabinetTop);
    canvas.FillCapsule({15.5f * u, cy}, {18.5f * u, cy - 6 * u}, 1.0f * u,
                       Rgba::FromBytes(40, 140, 60));
    // Ends at the same point as the first stalk, (18.5u, cy - 6u), so the two join.
    canvas.FillCapsule({20.0f * u, cy - 1 * u}, {18.5f * u, cy - 6 * u}, 1.0f * u,
                       Rgba::FromBytes(40, 140, 60));
    canvas.FillRoundRect(28 * u, cy - 3 * u, 36 * u, cy + 3 * u, 1 * u, glass);
    canvas.FillRect(29 * u, cy - 0.6f * u, 35 * u, cy + 0.6f * u, gold);
    const std::array<Point, 4> seven = {Point{41.5f * u, cy - 6 * u}, Point{50 * u, cy - 6 * u},
                                        Point{45 * u, cy + 6 * u}, Point{42.5f * u, cy + 6 * u}};
    canvas.FillCapsule(seven[0], seven[1], 2.2f * u, cabinetTop);
    canvas.FillCapsule(seven[1], seven[3], 2.2f * u, cabinetTop);
    // The win line and the start button.
    canvas.FillRect(9 * u, cy - 0.4f * u, 12 * u, cy + 0.4f * u, gold);
    canvas.FillRect(52 * u, cy - 0.4f * u, 55 * u, cy + 0.4f * u, gold);
    canvas.FillRoundRect(22 * u, 51 * u, 42 * u, 57 * u, 3 * u, gold);
    return canvas;
}

std::string FirstCatalogueText() {
    artwork::GfxLibraryCatalogue cat;
    for (std::string_view name : kFirstCategories) {
        // First and last are both taken before the subcategory is appended, so they hold the index
        // it is about to get: 0 and 0 for the first category, 1 and 1 for the second. Appending
        // earlier would shift them by one.
        cat.CatFirstSub.push_back(static_cast<int32_t>(cat.SubNames.size()));
        cat.CatLastSub.push_back(static_cast<int32_t>(cat.SubNames.size()));
        cat.CatRemoved.push_back(0);
        cat.CatNames.emplace_back(name);
        cat.SubNames.emplace_back(kFirstSubCategory);
        cat.SubRemoved.push_back(0);
    }
    for (std::string_view type : artwork::kComponentTypeNames) cat.ComNames.emplace_back(type);
    return artwork::CatalogueText(cat);
}

void WriteFirstLibrary(const std::filesystem::path& catalogue) {
    const std::filesystem::path folder = catalogue.parent_path();
    for (std::string_view name : kFirstCategories) {
        // Makes missing parents too, so the catalogue's own folder exists before the file is
        // opened; folders already there are left alone.
        std::filesystem::create_directories(folder / name / kFirstSubCategory);
    }
    // Built before the file is opened, since opening truncates an existing catalogue.
    const std::string text = FirstCatalogueText();
    std::ofstream out(catalogue, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + catalogue.string());
}

}  // namespace orvex::packgen
