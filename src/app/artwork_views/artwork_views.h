#pragma once
// The artwork tools' windows over the panel and the models they draw:
//
//   "ComponentGfxForm"  "Component Graphics Library Manager"  Libraries menu
//   "AlphaChannel"      "Bitmap Alpha Channel Editor"         Tools menu
//   "ImportOptionsFrm"  "Lamp Import Options"                 Tools > Lamp Importer
//   "MameLayoutFrm"     "Save Layout in MAME Format"          Layout > MAME
//   "SelectBackForm"    "Select Background"                   a lamp's export
//   "ReelEditFrm"       "Reel Editor"                         the Reel tab's button
//   "AlphaDisplayImport" "Alpha Display Import Select"        the Disp tab's Import
//   the lamp-art pop-up menu of edit mode's right click on previewed art
//
// It also makes the textures the tools change, and keeps the lamp map that
// the layout load builds and edit mode reads.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/artwork_views/picture_preview.h"
#include "artwork/alpha_channel.h"
#include "artwork/alpha_import.h"
#include "artwork/artwork_dialogs.h"
#include "artwork/artwork_textures.h"
#include "artwork/gfx_library.h"
#include "artwork/gfx_library_window.h"
#include "artwork/lamp_art.h"
#include "artwork/lamp_importer.h"
#include "artwork/lamp_map.h"
#include "artwork/mame_export.h"
#include "artwork/reel_band_editor.h"
#include "core/common/paths.h"
#include "platform/gfx/device.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::platform {
class MessageBoxes;
}
namespace orvex::render {
class PanelTextures;
}
namespace orvex::shell {
class FileDialogs;
}

namespace orvex::app::artwork_views {

using Defer = std::function<void(std::function<void()>)>;

struct ArtworkPlaces {
    core::Paths paths;
    // The instance's slot number, for the working folder.
    std::function<int32_t()> instanceNumber;
};

class ArtworkViews final : public artwork::ArtworkTextures {
  public:
    ArtworkViews(emulator::Emulator& emu, platform::MessageBoxes& boxes,
                 shell::FileDialogs& dialogs, ArtworkPlaces places,
                 artwork::ReelBandEditor::Geometry& bandGeometry, Defer defer);
    ArtworkViews(const ArtworkViews&) = delete;
    ArtworkViews& operator=(const ArtworkViews&) = delete;

    static bool Draws(std::string_view window);
    void Show(std::string_view window);
    void Hide(std::string_view window);
    void Draw();

    // The panel's textures while the device exists (nullptr after).
    void SetTextures(render::PanelTextures* textures) { textures_ = textures; }
    // Where the loaded layout's artwork is, and who hears of failures.
    artwork::ArtworkContext Context() const;

    // The layout load's map step. Only the designer reads the lamp map, so
    // it is read or rebuilt when edit mode or a lamp-art tool first needs it,
    // not while the player waits for the machine to start.
    void CreateMaps(int32_t internalLayoutVersion);
    void EnsureMaps();
    // Edit mode's right click and Shift + right click.
    int32_t LampAutoSize(int32_t lamp, int32_t x, int32_t y);
    int32_t CheckForMenuEnable(int32_t x, int32_t y);
    void OpenLampArtMenu(float x, float y);
    // The main window's black removal on the chosen file.
    void RemoveBlackFromFile(const std::string& file);
    // Tools > "Lamp Importer".
    void ImportLamps();

    artwork::ArtworkDialogs& Dialogs() { return dialogs_; }
    // The Disp tab's "Import": "Alpha Display Import Select", loaded afresh.
    void ShowAlphaImport() { alphaImport_.Form_Load(); }
    artwork::AlphaDisplayImportModel& AlphaImport() { return alphaImport_; }
    // The display number of the Disp tab, which the import names in its
    // dialog's title.
    std::function<int32_t()> alphaDisplayNumber;
    // The Reel tab's "Reel Editor" for reel 0-5.
    void OpenReelEditor(int32_t reel);
    artwork::ReelBandEditor& ReelEditor() { return reelEditor_; }

    // ArtworkTextures: the panel's textures made anew from the working files.
    void ReloadBackOff() override;
    void ReloadBackOn(int32_t k) override;
    void ReloadMap(int32_t layer) override;
    void ReloadSideArt() override;
    void ReloadIntroArt() override;
    // The intro art of a layout about to load, decoded on a thread of its
    // own; between() runs every few milliseconds while it decodes (the
    // window answers there), and false gives the picture up.
    void ReloadIntroArtAside(const std::function<bool()>& between);
    void ReloadSevenSeg(int32_t index) override;
    void ReloadLampPicture(int32_t lamp) override;
    void ReloadReelBand(int32_t reel) override;
    void ReloadAlphaImage(int32_t index) override;
    void ReloadAlphaSegment(int32_t k) override;

  private:
    void Reload(platform::gfx::TexturePtr& slot, const std::string& file,
                std::string_view procedure);
    void DrawLibrary();
    void DrawAlphaChannel();
    void DrawLampImport();
    void DrawMame();
    void DrawSelectBack();
    void DrawAlphaImport();
    void DrawLampArtMenu();
    void DrawReelEditor();

    emulator::Emulator& emu_;
    platform::MessageBoxes& boxes_;
    ArtworkPlaces places_;
    Defer defer_;
    render::PanelTextures* textures_ = nullptr;

    artwork::LampMap map_;
    artwork::LampArtTools tools_;
    artwork::LampImporter importer_;
    artwork::GfxLibrary library_;
    artwork::FilePicker pick_;
    std::unique_ptr<artwork::ComponentGfxModel> libraryWindow_;
    artwork::AlphaChannelModel alpha_{this};
    artwork::MameLayoutModel mame_;
    artwork::ArtworkDialogs dialogs_;
    artwork::AlphaDisplayImportModel alphaImport_;
    artwork::ReelBandEditor reelEditor_;
    uint32_t reelVersion_ = 0;
    std::array<PicturePreview, 4> bandPreviews_;
    std::array<PicturePreview, artwork::kPaletteSlots> palettePreviews_;

    bool mapsPending_ = false;
    int32_t mapsVersion_ = 0;
    bool alphaShown_ = false;
    bool mameShown_ = false;
    // The library window's question for a new name: 0 none, 1 category, 2 sub-category.
    int32_t nameQuestion_ = 0;
    std::string nameAnswer_;
    // The pop-up's canvas point and whether it is to open.
    int32_t savedX_ = 0, savedY_ = 0;
    bool openLampArtMenu_ = false;
    PicturePreview libraryPreview_, alphaPreview_, coloursPreview_;
};

}  // namespace orvex::app::artwork_views
