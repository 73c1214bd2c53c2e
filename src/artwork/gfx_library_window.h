#pragma once
// "Component Graphics Library Manager": browses the graphics library,
// previews its pictures, adds and removes categories and sub-categories with
// their folders, and imports bitmaps into the selected folder and type.
// Every catalogue change is saved, read back and shown afresh.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "artwork/file_picker.h"
#include "artwork/gfx_library.h"
#include "artwork/image_toolkit.h"

namespace orvex::artwork {

inline constexpr std::string_view kNewCategoryPrompt =
    "Please enter the name of the new catagory to create";
inline constexpr std::string_view kNewSubCategoryPrompt =
    "Please enter the name of the new subcatagory to create";

class ComponentGfxModel {
  public:
    ComponentGfxModel(GfxLibrary& library, ArtworkContext ctx, FilePicker pick)
        : library_(library), ctx_(std::move(ctx)), pick_(std::move(pick)) {}

    // Loading the window: the catalogue from its file, then the lists.
    void Load();
    void DisplayGfxLibrary();

    // List indexes; -1 when the list is empty.
    int32_t Category() const { return cat_; }
    int32_t SubCategory() const { return sub_; }
    int32_t ComponentType() const { return com_; }
    std::vector<std::string> SubCategoryNames() const { return library_.Catalogue.SubsOf(cat_); }
    const std::vector<std::string>& Pictures() const { return pictures_; }
    int32_t Picture() const { return picture_; }
    // The chosen picture's file; empty while none is chosen.
    const std::filesystem::path& PreviewFile() const { return preview_; }

    void CatCombo_Click(int32_t index);
    void SubCombo_Click(int32_t index);
    void ComCombo_Click(int32_t index);
    void CatagoryList_Click(int32_t index);

    std::filesystem::path SelectedFolder() const { return library_.SubFolder(cat_, sub_); }
    std::string_view SelectedExtension() const;

    // The menu commands; a name is the input box's answer (empty: Cancel).
    void AddCategory(const std::string& name);
    void AddSubcat(const std::string& name);
    void RemoveCategory();
    void RemoveSubCategory();
    void ImportImage();
    void ImportFolder();

    GfxLibrary& Library() { return library_; }

  private:
    void ListPictures();
    bool RefuseName(const std::string& name);
    void Refresh();

    GfxLibrary& library_;
    ArtworkContext ctx_;
    FilePicker pick_;
    int32_t cat_ = -1, sub_ = -1, com_ = -1, picture_ = -1;
    std::vector<std::string> pictures_;
    std::filesystem::path preview_;
};

}  // namespace orvex::artwork
