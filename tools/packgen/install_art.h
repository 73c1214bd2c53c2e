#pragma once
// What an installed Orvex carries besides its packs: the program's icon and
// the first graphics-library catalogue with its category folders.

#include <filesystem>
#include <string>

#include "packgen/canvas.h"

namespace orvex::packgen {

// The program's icon, a fruit machine's cabinet with three reels, drawn for
// one square size in pixels.
Canvas PaintProgramIcon(int size);

// The first catalogue: the four maker categories, each with "General", and
// the component types.
std::string FirstCatalogueText();

// Writes the first catalogue as `catalogue` and makes the category folders
// beside it.
void WriteFirstLibrary(const std::filesystem::path& catalogue);

}  // namespace orvex::packgen
