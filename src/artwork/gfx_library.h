#pragma once
// The component graphics library: categories and their sub-categories of
// picture folders under Libraries/Graphics, listed in "CatFile.oxl" with the
// component types, whose sorted position picks the picture extension.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::core {
class ErrorList;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::artwork {

inline constexpr std::string_view kCatalogueFile = "CatFile.oxl";
inline constexpr std::array<std::string_view, 4> kComponentExtensions = {".ox7", ".oxa", ".oxm",
                                                                         ".oxs"};
inline constexpr std::array<std::string_view, 4> kComponentTypeNames = {
    "7 Segment Displays", "Alpha Displays", "Reel Masks", "Reel Symbols"};

struct GfxLibraryCatalogue {
    std::vector<std::string> CatNames;
    std::vector<int32_t> CatFirstSub;
    std::vector<int32_t> CatLastSub;
    std::vector<int32_t> CatRemoved;
    std::vector<std::string> SubNames;
    std::vector<int32_t> SubRemoved;
    std::vector<std::string> ComNames;

    void Clear();
    // The sub-category names of category c (empty for a bad index).
    std::vector<std::string> SubsOf(int32_t c) const;
};

// Collation value 0-37 of one character.
int32_t AlphabeticalValueLookup(char c);
// 1 when `first` sorts after `second`.
int32_t CompareAlphabetical(std::string_view first, std::string_view second);
void AlphabetiseArray(std::vector<std::string>& list);
void AlphabetiseGfxLibArrays(GfxLibraryCatalogue& cat);

// The text of the catalogue file as the writer makes it.
std::string CatalogueText(const GfxLibraryCatalogue& cat);
// Reads a catalogue file's text; `boxes` hears of a sub-category before any
// category.
void ReadCatalogueText(std::string_view text, GfxLibraryCatalogue& cat,
                       platform::MessageBoxes* boxes, core::ErrorList* errors);

// A category or sub-category name the library takes: one bare folder name
// (no separators, not "." or ".."), no comma or quote, no leading blank, not
// a keyword of the file, at most 100 characters. Refused names are never
// stored, so the file always reads back as written.
bool IsCatalogueName(std::string_view name);

class GfxLibrary {
  public:
    GfxLibrary(std::filesystem::path libraryFolder, platform::MessageBoxes& boxes,
               core::ErrorList& errors)
        : folder_(std::move(libraryFolder)), boxes_(boxes), errors_(errors) {}

    const std::filesystem::path& Folder() const { return folder_; }
    GfxLibraryCatalogue Catalogue;

    void LoadGfxLibraryFromFile();
    // False when the file could not be written (the old file stays whole).
    bool SaveOxlFile();
    // Deletes a folder inside the library only; anything else is refused.
    bool KillFolder(const std::filesystem::path& path);

    // The folder of sub-category s of category c; empty for bad indexes.
    std::filesystem::path SubFolder(int32_t c, int32_t s) const;

  private:
    std::filesystem::path folder_;
    platform::MessageBoxes& boxes_;
    core::ErrorList& errors_;
};

}  // namespace orvex::artwork
