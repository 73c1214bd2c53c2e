/*
 * Keeps the selection behind the graphics library window and carries out its commands on the
 * catalogue and on the folders it names. The category, sub-category and component type indexes
 * together give a folder and an extension, and ListPictures turns those two into the picture list,
 * so the combo handlers end by calling it. Commands that change the catalogue alter the folder on
 * disk first, then the catalogue arrays, then go through Refresh, which saves, reloads and resets
 * the selection. The imports write into the selected folder without listing it again.
 */
#include "artwork/gfx_library_window.h"

#include <algorithm>

#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::artwork {

namespace {
// With no message boxes attached the answer counts as no, so a command that asks first does
// nothing.
bool Yes(const ArtworkContext& ctx, const std::string& text) {
    return ctx.boxes != nullptr && ctx.boxes->Show(text, platform::MsgBoxButtons::YesNo,
                                                   kMessageTitle) == platform::MsgBoxResult::Yes;
}
// The size test has to come first, or the subtraction would wrap around for a short name. Letter
// case counts: "A.BMP" does not end with ".bmp".
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
}  // namespace

void ComponentGfxModel::Load() {
    library_.LoadGfxLibraryFromFile();
    DisplayGfxLibrary();
}

void ComponentGfxModel::DisplayGfxLibrary() {
    const GfxLibraryCatalogue& cat = library_.Catalogue;
    CatCombo_Click(cat.CatNames.empty() ? -1 : 0);
    com_ = cat.ComNames.empty() ? -1 : 0;
    // CatCombo_Click has already listed once, but with the component type held before; the new
    // com_ needs a second listing.
    ListPictures();
}

// An index outside the list becomes -1, meaning no selection. cat_ must be set before sub_,
// because SubCategoryNames reads it.
void ComponentGfxModel::CatCombo_Click(int32_t index) {
    const GfxLibraryCatalogue& cat = library_.Catalogue;
    cat_ = index >= 0 && size_t(index) < cat.CatNames.size() ? index : -1;
    sub_ = SubCategoryNames().empty() ? -1 : 0;
    ListPictures();
}

void ComponentGfxModel::SubCombo_Click(int32_t index) {
    sub_ = index >= 0 && size_t(index) < SubCategoryNames().size() ? index : -1;
    ListPictures();
}

void ComponentGfxModel::ComCombo_Click(int32_t index) {
    com_ = index >= 0 && size_t(index) < library_.Catalogue.ComNames.size() ? index : -1;
    ListPictures();
}

// The catalogue may hold more types than there are extensions; a com_ of 4 or above gives an empty
// extension, which ListPictures and the imports test for.
std::string_view ComponentGfxModel::SelectedExtension() const {
    if (com_ < 0 || size_t(com_) >= kComponentExtensions.size()) return {};
    return kComponentExtensions[size_t(com_)];
}

void ComponentGfxModel::ListPictures() {
    // Cleared before the early return, so that an incomplete selection shows no pictures or
    // preview of the previous one.
    pictures_.clear();
    picture_ = -1;
    preview_.clear();
    const std::filesystem::path folder = SelectedFolder();
    const std::string_view ext = SelectedExtension();
    if (folder.empty() || ext.empty()) return;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The extensions are four characters long, so "Bell.oxs" is listed as "Bell" and a file
        // named only ".oxs" is passed over.
        if (name.size() > 4 && EndsWith(name, ext))
            pictures_.push_back(name.substr(0, name.size() - 4));
    }
    // A folder that does not exist simply gives an empty list; only one that exists and cannot be
    // walked is logged.
    if (error && std::filesystem::exists(folder))
        ctx_.Log("CatagoryList", "Could not list " + folder.string());
    // Directory order is unspecified; sorting gives the list indexes a steady meaning.
    std::sort(pictures_.begin(), pictures_.end());
}

// The index counts in the sorted pictures_, and the extension cut off by ListPictures is put back
// to form the path. A bad index leaves the earlier choice standing.
void ComponentGfxModel::CatagoryList_Click(int32_t index) {
    if (pictures_.empty() || com_ < 0 || index < 0 || size_t(index) >= pictures_.size()) return;
    picture_ = index;
    preview_ = SelectedFolder() / (pictures_[size_t(index)] + std::string(SelectedExtension()));
}

// True means the name was refused and the user has been told, so callers just return.
bool ComponentGfxModel::RefuseName(const std::string& name) {
    if (IsCatalogueName(name)) return false;
    ctx_.Message("The name \"" + name +
                 "\" cannot be used: give one folder name without commas, quotes, slashes or "
                 "leading blanks.");
    return true;
}

// The selection goes back to the first entries, since indexes held before the reload need not fit
// the catalogue read back.
void ComponentGfxModel::Refresh() {
    library_.SaveOxlFile();
    library_.LoadGfxLibraryFromFile();
    DisplayGfxLibrary();
}

void ComponentGfxModel::AddCategory(const std::string& name) {
    // The empty name is tested first so that Cancel ends quietly instead of bringing up the
    // refusal message.
    if (name.empty() || RefuseName(name)) return;
    std::error_code error;
    const std::filesystem::path folder = library_.Folder() / name;
    if (std::filesystem::exists(folder, error)) {
        ctx_.Message("A folder named \"" + name + "\" already exists in the graphics library.");
        return;
    }
    // One call makes both the category folder and its "General" folder, so a new category starts
    // with one sub-category.
    std::filesystem::create_directories(folder / "General", error);
    if (error) {
        ctx_.Message("The folder \"" + name + "\" could not be created.");
        return;
    }
    GfxLibraryCatalogue& cat = library_.Catalogue;
    // The Cat arrays run in parallel, as do the Sub arrays, so each needs its entry. "General" is
    // pushed before the range is worked out: with 5 sub-categories already there it gets index 5,
    // and first and last are both 5.
    cat.CatNames.push_back(name);
    cat.SubNames.push_back("General");
    cat.SubRemoved.push_back(0);
    cat.CatFirstSub.push_back(int32_t(cat.SubNames.size()) - 1);
    cat.CatLastSub.push_back(int32_t(cat.SubNames.size()) - 1);
    cat.CatRemoved.push_back(0);
    Refresh();
}

void ComponentGfxModel::AddSubcat(const std::string& name) {
    if (name.empty() || cat_ < 0 || RefuseName(name)) return;
    GfxLibraryCatalogue& cat = library_.Catalogue;
    std::error_code error;
    const std::filesystem::path folder = library_.Folder() / cat.CatNames[size_t(cat_)] / name;
    if (std::filesystem::exists(folder, error)) {
        ctx_.Message("A folder named \"" + name + "\" already exists in this catagory.");
        return;
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        ctx_.Message("The folder \"" + name + "\" could not be created.");
        return;
    }
    // Each category owns a run of SubNames, so the new name goes right behind this category's last
    // one and later runs move up. With A at 0-1 and B at 2-2, adding to A inserts at 2, B becomes
    // 3-3 and A 0-2.
    const int32_t last = cat.CatLastSub[size_t(cat_)];
    cat.SubNames.insert(cat.SubNames.begin() + (last + 1), name);
    cat.SubRemoved.insert(cat.SubRemoved.begin() + (last + 1), 0);
    for (size_t c = 0; c < cat.CatNames.size(); ++c)
        if (cat.CatLastSub[c] > last) {
            ++cat.CatFirstSub[c];
            ++cat.CatLastSub[c];
        }
    // The loop compares with the old last index and so passes over this category; only its end
    // grows, not its start.
    ++cat.CatLastSub[size_t(cat_)];
    Refresh();
}

void ComponentGfxModel::RemoveCategory() {
    if (cat_ < 0) return;
    GfxLibraryCatalogue& cat = library_.Catalogue;
    const std::string& name = cat.CatNames[size_t(cat_)];
    if (!Yes(ctx_, "This will delete catagory " + name +
                       " and all its associated folders and files. Are you sure?"))
        return;
    // A name that fails the check is not joined to a path for deletion; only its catalogue entry
    // is then marked.
    if (IsCatalogueName(name)) library_.KillFolder(library_.Folder() / name);
    // Marked rather than erased, so the parallel arrays and sub-category ranges keep their
    // positions until Refresh saves them.
    cat.CatRemoved[size_t(cat_)] = 255;
    Refresh();
}

void ComponentGfxModel::RemoveSubCategory() {
    if (cat_ < 0 || sub_ < 0) return;
    GfxLibraryCatalogue& cat = library_.Catalogue;
    // sub_ counts within the category, while the Sub arrays count across the whole library: a
    // first index of 4 and a sub_ of 2 give 6.
    const int32_t index = cat.CatFirstSub[size_t(cat_)] + sub_;
    const std::string& name = cat.SubNames[size_t(index)];
    if (!Yes(ctx_, "This will delete sub catagory " + name +
                       " and all its associated folders and files. Are you sure?"))
        return;
    const std::filesystem::path folder = SelectedFolder();
    if (!folder.empty()) library_.KillFolder(folder);
    cat.SubRemoved[size_t(index)] = 255;
    Refresh();
}

void ComponentGfxModel::ImportImage() {
    if (cat_ < 0 || sub_ < 0 || com_ < 0) return;
    const std::string typeName = library_.Catalogue.ComNames[size_t(com_)];
    const std::string subName = SubCategoryNames()[size_t(sub_)];
    if (!Yes(ctx_, "This will import a single bitmap to catagory " +
                       library_.Catalogue.CatNames[size_t(cat_)] + " in sub catagory " + subName +
                       " as component type " + typeName + ".\r\n\r\nDo you wish to continue?"))
        return;
    if (SelectedExtension().empty()) {
        ctx_.Message("The component type " + typeName + " has no picture extension.");
        return;
    }
    std::optional<std::filesystem::path> chosen =
        pick_ ? pick_({"Open Bitmap to import", ".bmp", "bmp(*.bmp)|*.bmp|All Files (*.*)|*.*",
                       kOpenFlags, false})
              : std::nullopt;
    if (!chosen) return;
    const std::string file = chosen->filename().string();
    if (!EndsWith(file, ".bmp")) return;
    std::optional<artwork::Picture> picture = LoadImageToMemory(ctx_, *chosen);
    if (!picture) return;
    // The picture is decoded and written again as a bitmap under the type's extension, so
    // "Bell.bmp" imported as ".oxs" becomes "Bell.oxs".
    const std::filesystem::path target =
        SelectedFolder() / (file.substr(0, file.size() - 4) + std::string(SelectedExtension()));
    if (!SaveBmp(*picture, target)) ctx_.Message("The picture could not be written.");
}

void ComponentGfxModel::ImportFolder() {
    if (cat_ < 0 || sub_ < 0 || com_ < 0) return;
    const std::string typeName = library_.Catalogue.ComNames[size_t(com_)];
    const std::string subName = SubCategoryNames()[size_t(sub_)];
    if (!Yes(ctx_, "This will import all bitmaps in a selected folder to catagory " +
                       library_.Catalogue.CatNames[size_t(cat_)] + " in sub catagory " + subName +
                       " as component type " + typeName + ".\r\n\r\nDo you wish to continue?"))
        return;
    if (SelectedExtension().empty()) {
        ctx_.Message("The component type " + typeName + " has no picture extension.");
        return;
    }
    std::optional<std::filesystem::path> chosen =
        pick_
            ? pick_({"Open folder to import from", ".bmp", "All Files (*.*)|*.*", 0x200000, false})
            : std::nullopt;
    if (!chosen) return;
    // The picker returns a file, and the folder holding it is the one imported.
    const std::filesystem::path source = chosen->parent_path();
    std::error_code error;
    for (std::filesystem::directory_iterator it(source, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(error) || name.size() <= 4 || !EndsWith(name, ".bmp")) continue;
        const std::filesystem::path target =
            SelectedFolder() / (name.substr(0, name.size() - 4) + std::string(SelectedExtension()));
        // Files are copied byte for byte without being decoded, unlike in ImportImage, and replace
        // pictures of the same name.
        std::filesystem::copy_file(it->path(), target,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            ctx_.Log("ImportFolder", "Could not copy " + name + ": " + error.message());
            // The loop stops on a set error, so it is cleared to let the remaining files be
            // copied.
            error.clear();
        }
    }
}

}  // namespace orvex::artwork
