/*
 * Keeps the graphics library's catalogue: a flat text file of categories, their subcategories and
 * components, matched by folders on disk. Loading splits the text into items, runs them through a
 * small state machine and sorts the result; saving sorts again and writes the same layout back.
 * All subcategories share one list, and each category owns an inclusive index range in it, so
 * sorting and lookups must respect those ranges. Names are checked both when read and again before
 * they become a path.
 */
#include "artwork/gfx_library.h"

#include <algorithm>

#include "artwork/picture.h"
#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "core/common/text_encoding.h"
#include "platform/message_box.h"

namespace orvex::artwork {

namespace {

// These spellings are part of the file format: the reader compares against them and the writer
// emits them, so correcting one would break existing catalogues. A name equal to one of them is
// refused.
constexpr std::array<std::string_view, 6> kKeywords = {
    "CATAGORY", "ENDCATAGORY", "SUBCATAGORY", "ENDSUBCATAGORY", "COMPONENT", "ENDCOMPONENT"};
// The longest name a folder can bear (bytes of one path component).
constexpr size_t kMaxNameLength = 255;

// One pass of neighbour swaps from `low` to `high` - 1.
template <class Swap>
void Pass(const std::vector<std::string>& names, int32_t low, int32_t high, Swap&& swap) {
    // `high` is the last index itself, since each step compares i with i + 1. One pass carries a
    // late-sorting name towards the end of the range.
    for (int32_t i = low; i < high; ++i)
        if (CompareAlphabetical(names[size_t(i)], names[size_t(i + 1)]) == 1) swap(i);
}

// The items of the file: fields ended by a comma or a line end, leading
// blanks skipped, double quotes around an item dropped.
std::vector<std::string> Items(std::string_view text) {
    // The text `"Big Reels" ,Lamps` followed by a line end gives the two items `Big Reels` and
    // `Lamps`. Blank lines and doubled commas give empty items, which the reader ignores.
    std::vector<std::string> items;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::string item;
        if (i < text.size() && text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            // A quote that is never closed takes the rest of the text, line ends included, as one
            // item.
            const size_t end = close == std::string_view::npos ? text.size() : close;
            item = std::string(text.substr(i + 1, end - i - 1));
            i = end + 1;
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') ++i;
            item = std::string(text.substr(start, i - start));
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        }
        items.push_back(std::move(item));
        // A carriage return and line feed count as one separator; otherwise every line would add
        // an empty item.
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (i < text.size()) ++i;
    }
    return items;
}

}  // namespace

void GfxLibraryCatalogue::Clear() {
    *this = GfxLibraryCatalogue{};
}

// An empty range is stored as first 0 and last -1, so the loop does not run. The removed flags are
// not consulted here.
std::vector<std::string> GfxLibraryCatalogue::SubsOf(int32_t c) const {
    std::vector<std::string> subs;
    if (c < 0 || size_t(c) >= CatNames.size()) return subs;
    for (int32_t s = CatFirstSub[size_t(c)]; s <= CatLastSub[size_t(c)]; ++s)
        if (s >= 0 && size_t(s) < SubNames.size()) subs.push_back(SubNames[size_t(s)]);
    return subs;
}

// Gives the sort rank: space first, then digits 1 to 10, letters 11 to 36 regardless of case, and
// every other character together at 37.
int32_t AlphabeticalValueLookup(char c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return 1 + (c - '0');
    if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 11 + (c - 'a');
    return 37;
}

// Returns 1 only when the first name sorts after the second; both "before" and "equal" give 0, so
// this is no three-way compare. "Reel 10" against "Reel 2" gives 0, because '1' ranks below '2'
// and the number is not read as a whole.
int32_t CompareAlphabetical(std::string_view first, std::string_view second) {
    const size_t n = std::min(first.size(), second.size());
    for (size_t i = 0; i < n; ++i) {
        const int32_t a = AlphabeticalValueLookup(first[i]);
        const int32_t b = AlphabeticalValueLookup(second[i]);
        if (a > b) return 1;
        if (a < b) return 0;
    }
    // When one name is the start of the other they count as equal, and neighbours like that keep
    // their order.
    return 0;
}

void AlphabetiseArray(std::vector<std::string>& list) {
    // Besides having nothing to sort, an empty list would make size() - 1 wrap around.
    if (list.size() < 2) return;
    const auto u = int32_t(list.size() - 1);
    for (int32_t pass = 0; pass < 3 * u + 1; ++pass)
        Pass(list, 0, u, [&](int32_t i) { std::swap(list[size_t(i)], list[size_t(i + 1)]); });
}

void AlphabetiseGfxLibArrays(GfxLibraryCatalogue& cat) {
    if (cat.CatNames.size() >= 2) {
        const auto u = int32_t(cat.CatNames.size() - 1);
        for (int32_t pass = 0; pass < 2 * u + 1; ++pass)
            Pass(cat.CatNames, 0, u, [&](int32_t i) {
                // The range bounds travel with the name, so a moved category still points at its
                // own subcategories.
                std::swap(cat.CatNames[size_t(i)], cat.CatNames[size_t(i + 1)]);
                std::swap(cat.CatFirstSub[size_t(i)], cat.CatFirstSub[size_t(i + 1)]);
                std::swap(cat.CatLastSub[size_t(i)], cat.CatLastSub[size_t(i + 1)]);
            });
    }
    for (size_t c = 0; c < cat.CatNames.size(); ++c) {
        const int32_t first = cat.CatFirstSub[c], last = cat.CatLastSub[c];
        // Categories with fewer than two subcategories, or with a range outside the list, are
        // skipped. The others are sorted only within their own range: for 2 to 4, m is 2 and five
        // passes run, leaving every other category's names in place.
        if (first >= last || first < 0 || size_t(last) >= cat.SubNames.size()) continue;
        const int32_t m = last - first;
        for (int32_t pass = 0; pass < 2 * m + 1; ++pass)
            Pass(cat.SubNames, first, last, [&](int32_t i) {
                std::swap(cat.SubNames[size_t(i)], cat.SubNames[size_t(i + 1)]);
            });
    }
}

// A category "Reels" with "Big" and "Small" is written as its name, SUBCATAGORY, the two names and
// ENDSUBCATAGORY, one per line. A category without subcategories still gets the pair of keywords,
// so reading it back closes an empty range.
std::string CatalogueText(const GfxLibraryCatalogue& cat) {
    std::string out = "CATAGORY\r\n";
    for (size_t c = 0; c < cat.CatNames.size(); ++c) {
        if (cat.CatRemoved[c] != 0) continue;
        out += cat.CatNames[c] + "\r\nSUBCATAGORY\r\n";
        for (int32_t s = cat.CatFirstSub[c]; s <= cat.CatLastSub[c]; ++s)
            if (s >= 0 && size_t(s) < cat.SubNames.size() && cat.SubRemoved[size_t(s)] == 0)
                out += cat.SubNames[size_t(s)] + "\r\n";
        out += "ENDSUBCATAGORY\r\n";
    }
    out += "ENDCATAGORY\r\nCOMPONENT\r\n";
    for (const std::string& name : cat.ComNames) out += name + "\r\n";
    out += "ENDCOMPONENT\r\n";
    return out;
}

// Appends to `cat`, so the caller clears it first. Keywords switch the state and plain names go to
// the list that state selects; names outside any section are dropped.
void ReadCatalogueText(std::string_view text, GfxLibraryCatalogue& cat,
                       platform::MessageBoxes* boxes, core::ErrorList* errors) {
    enum class State { Outside, Categories, SubCategories, Components } state = State::Outside;
    auto noCategory = [&](std::string_view item) {
        if (errors != nullptr)
            errors->LogError("LoadGfxLibraryFromFile", 9,
                             std::string(item) + " before any category");
    };
    for (const std::string& item : Items(text)) {
        if (item == "CATAGORY") {
            state = State::Categories;
        } else if (item == "ENDCATAGORY") {
            state = State::Outside;
        } else if (item == "SUBCATAGORY") {
            if (cat.CatNames.empty())
                noCategory(item);
            else
                cat.CatFirstSub.back() = int32_t(cat.SubNames.size());
            state = State::SubCategories;
        } else if (item == "ENDSUBCATAGORY") {
            // The range closes on the last name added since SUBCATAGORY. If 3 names existed and 2
            // followed, it runs from 3 to 4; if none followed, it is 3 to 2, which is empty.
            if (cat.CatNames.empty())
                noCategory(item);
            else
                cat.CatLastSub.back() = int32_t(cat.SubNames.size()) - 1;
            // Back to categories rather than outside, because the next category's name follows
            // directly.
            state = State::Categories;
        } else if (item == "COMPONENT") {
            state = State::Components;
        } else if (item == "ENDCOMPONENT") {
            state = State::Outside;
        } else if (!item.empty() && !IsCatalogueName(item)) {
            // A name no folder could carry (a quote left open swallows line
            // ends, a comma, a control character) would be written back as
            // something else: it is passed over and said.
            if (errors != nullptr)
                errors->LogError("LoadGfxLibraryFromFile", 9, "passed over a name no folder can have");
        } else if (!item.empty()) {
            switch (state) {
                case State::Categories:
                    // The four category lists grow together and share one index. The range starts
                    // empty, for a category that has no SUBCATAGORY section.
                    cat.CatNames.push_back(item);
                    cat.CatFirstSub.push_back(0);
                    cat.CatLastSub.push_back(-1);
                    cat.CatRemoved.push_back(0);
                    break;
                case State::SubCategories:
                    if (cat.CatNames.empty() && boxes != nullptr)
                        boxes->Show(
                            "A Subcatagory was added before a catagory was defined, the "
                            "graphics library may be corrupt.",
                            platform::MsgBoxButtons::OK, "Orvex");
                    // A name without a category is still stored after the message, but no
                    // category's range was opened for it.
                    cat.SubNames.push_back(item);
                    cat.SubRemoved.push_back(0);
                    break;
                case State::Components: cat.ComNames.push_back(item); break;
                case State::Outside: break;
            }
        }
    }
    // A category whose range was never closed, or one pointing past the
    // names read, gets an empty range so nothing indexes beyond the list.
    for (size_t c = 0; c < cat.CatNames.size(); ++c) {
        const auto subs = int32_t(cat.SubNames.size());
        // Last may be one below first, the normal empty range. A section opened at 4 and never
        // closed has last -1, which is less than 3, so it is reset.
        if (cat.CatFirstSub[c] < 0 || cat.CatFirstSub[c] > subs || cat.CatLastSub[c] >= subs ||
            cat.CatLastSub[c] < cat.CatFirstSub[c] - 1) {
            cat.CatFirstSub[c] = 0;
            cat.CatLastSub[c] = -1;
        }
    }
}

bool IsCatalogueName(std::string_view name) {
    // Leading blanks are refused because the item reader strips them, so such a name would not
    // come back the same.
    if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' ||
        name.front() == '\t' || name.back() == ' ')
        return false;
    if (!core::IsBareFileName(name)) return false;
    // The cast matters where char is signed: bytes of accented letters would be negative there and
    // be taken for control characters.
    for (char c : name)
        if (c == ',' || c == '"' || c == '\r' || c == '\n' || c == '\t' ||
            static_cast<unsigned char>(c) < 0x20)
            return false;
    return std::find(kKeywords.begin(), kKeywords.end(), name) == kKeywords.end();
}

void GfxLibrary::LoadGfxLibraryFromFile() {
    // Cleared before the read, so a missing file leaves an empty catalogue instead of the previous
    // one.
    Catalogue.Clear();
    std::optional<std::vector<uint8_t>> bytes =
        ReadWholeFile(folder_ / std::string(kCatalogueFile));
    if (!bytes) {
        errors_.LogError("LoadGfxLibraryFromFile", 53,
                         "Could not read " + (folder_ / std::string(kCatalogueFile)).string());
        return;
    }
    // The file is in Windows-1252 while names are held as UTF-8; SaveOxlFile converts the other
    // way.
    const std::string text = core::Cp1252ToUtf8(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    ReadCatalogueText(text, Catalogue, &boxes_, &errors_);
    AlphabetiseGfxLibArrays(Catalogue);
    AlphabetiseArray(Catalogue.ComNames);
}

// Sorts the catalogue in memory as well, so indexes a caller held before saving may name other
// entries afterwards.
bool GfxLibrary::SaveOxlFile() {
    AlphabetiseGfxLibArrays(Catalogue);
    AlphabetiseArray(Catalogue.ComNames);
    const std::string text = core::Utf8ToCp1252(CatalogueText(Catalogue));
    std::error_code error;
    // The result is not tested here; if the folder could not be made, the write below fails and is
    // logged.
    std::filesystem::create_directories(folder_, error);
    if (WriteWholeFile(folder_ / std::string(kCatalogueFile),
                       std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        return true;
    errors_.LogError("SaveOxlFile", 75,
                     "Could not write " + (folder_ / std::string(kCatalogueFile)).string());
    return false;
}

bool GfxLibrary::KillFolder(const std::filesystem::path& path) {
    std::error_code error;
    // Both paths are resolved first, so ".." parts cannot hide where the target lies: with the
    // library at /lib, /lib/a/../../x becomes /x and is refused.
    const std::filesystem::path library = std::filesystem::weakly_canonical(folder_, error);
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error) {
        errors_.LogError("KillFolder", 75, error.message());
        return false;
    }
    // Only a folder strictly inside the library, reached without links.
    auto [libEnd, targetAt] =
        std::mismatch(library.begin(), library.end(), target.begin(), target.end());
    // The comparison goes by whole path components, so /lib2 does not count as inside /lib. A
    // target used up together with the library is the library folder itself. The link test needs
    // the path as given, since the resolved one has already followed the link.
    if (libEnd != library.end() || targetAt == target.end() ||
        std::filesystem::is_symlink(path, error)) {
        errors_.LogError("KillFolder", 75, "Refused to delete " + path.string());
        return false;
    }
    // A folder that is already gone counts as deleted.
    if (!std::filesystem::exists(target, error)) return true;
    std::filesystem::remove_all(target, error);
    if (error) {
        errors_.LogError("KillFolder", 75, error.message());
        return false;
    }
    return true;
}

// `s` counts within the category: with a first index of 5, s = 2 means entry 7. An empty range
// ends at -1, so even s = 0 gives an empty path, the answer for every refused request.
std::filesystem::path GfxLibrary::SubFolder(int32_t c, int32_t s) const {
    const GfxLibraryCatalogue& cat = Catalogue;
    if (c < 0 || size_t(c) >= cat.CatNames.size()) return {};
    const int32_t index = cat.CatFirstSub[size_t(c)] + s;
    if (s < 0 || index > cat.CatLastSub[size_t(c)] || size_t(index) >= cat.SubNames.size())
        return {};
    // Names from the file are checked as any outside name before they become
    // a path.
    if (!IsCatalogueName(cat.CatNames[size_t(c)]) || !IsCatalogueName(cat.SubNames[size_t(index)]))
        return {};
    return folder_ / cat.CatNames[size_t(c)] / cat.SubNames[size_t(index)];
}

}  // namespace orvex::artwork
