#pragma once
// "Reel Editor": the band artwork of one reel. The normal reel is the whole
// band as composed, one symbol cell after the next; the masked backing and
// the masked symbol are split from it and are what the panel draws. Symbols
// come from the graphics library's reel-symbol pictures and are dropped on
// numbered positions ("Reel Position"); the split is made cell by cell as
// each symbol is dropped, or at once by "Create" from a loaded mask picture
// and a transparency colour.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "artwork/file_picker.h"
#include "artwork/gfx_library.h"
#include "artwork/image_toolkit.h"
#include "layoutfiles/layout_data.h"
#include "render/model/layout_model.h"

namespace orvex::artwork {

class ArtworkTextures;

// The four pictures of a reel, in the order of the menus.
enum class BandView : int32_t { NormalReel = 0, MaskedBack = 1, MaskedSymbol = 2, LampMask = 3 };

inline constexpr int32_t kPaletteSlots = 8;
inline constexpr int32_t kPositionOptions = 36;

// The reel's caption, or empty when the editor cannot show the reel.
std::string ReelEditorCaption(int32_t reel, int32_t reelType, int32_t reelStyle);

class ReelBandEditor {
  public:
    using Geometry = std::array<layoutfiles::ReelBandGeometry, render::kReelCount>;

    ReelBandEditor(render::LayoutModel& layout, Geometry& geometry, GfxLibrary& library,
                   FilePicker pick)
        : layout_(layout), geometry_(geometry), library_(library), pick_(std::move(pick)) {}

    // Opens the editor on reel 0-5; false (and nothing opened) for a reel
    // it cannot show.
    bool Initialise(const ArtworkContext& ctx, int32_t reel);
    // The Reel tab's "Reel Editor": an open editor window is dropped first,
    // without writing what it shows, so a reel the editor cannot show leaves
    // no editor open.
    bool Open(const ArtworkContext& ctx, int32_t reel);
    bool Shown() const { return shown_; }
    const std::string& Caption() const { return caption_; }
    int32_t EditorReel() const { return reel_; }

    // "Reel Image Controls": the geometry boxes and "Apply".
    std::string NumSymIn, SymH, SymW, MaskH, MaskW;
    void Apply(const ArtworkContext& ctx);
    bool FramesEnabled() const { return framesEnabled_; }
    int32_t BandApplied() const { return bandApplied_; }

    // The pictures the views show; Version() counts their changes.
    const Picture& View(BandView view) const { return views_[size_t(view)]; }
    uint32_t Version() const { return version_; }

    // The band views' scroll bar: vertical for style 0, horizontal for
    // style 1, none for other styles; it runs from 1 to NumSymbols.
    int32_t BandScrollStyle() const;
    int32_t BandScrollMax() const;
    int32_t BandScroll = 1;
    // How far, in pixels, the canvases are moved along the band within a
    // window `window` pixels long; the bar's last value shows the band's end.
    double BandOffset(int32_t window) const;

    // The symbol palette.
    void DisplayGfxLibrary();
    void CatCombo_Click(int32_t index);
    void SubCombo_Click(int32_t index);
    void SymbolScroll_Change(int32_t value);
    int32_t Category() const { return cat_; }
    int32_t SubCategory() const { return sub_; }
    bool SymbolScrollEnabled() const { return scrollMax_ > 0; }
    int32_t SymbolScrollMax() const { return scrollMax_; }
    int32_t SymbolScroll() const { return scroll_; }
    const Picture& Slot(int32_t slot) const { return palette_[size_t(slot)]; }
    GfxLibrary& Library() { return library_; }

    // "Reel Masking Tools".
    int32_t MethodOpt = 0;  // 0 "1: Reel At Once", 1 "2: Symbol At Once"
    std::array<std::string, 3> Transparency{"0", "0", "0"};  // Red, Green, Blue
    std::array<std::string, 3> Background{"0", "0", "0"};    // R2, G2, B2
    void MethodOpt_Click(int32_t index);
    void Create(const ArtworkContext& ctx);
    void Suggest(const ArtworkContext& ctx);
    // The mask picture loaded last: 0 none, 1 masked back reel, 2 masked symbol reel.
    int32_t LoadedMaskKind = 0;

    // Dropping palette slot 0-7 on the normal reel opens "Reel Position".
    void DropSymbol(const ArtworkContext& ctx, int32_t slot);
    bool PositionShown() const { return positionShown_; }
    // The options shown: positions 1 to this.
    int32_t PositionCount() const { return positionCount_; }
    int32_t PositionSelectOpt = -1;
    void PositionOk(const ArtworkContext& ctx);
    void PositionClose() { positionShown_ = false; }

    // The "Load", "Export" and "Delete" menus.
    void MenuLoad(const ArtworkContext& ctx, BandView view);
    void MenuExport(const ArtworkContext& ctx, BandView view);
    void MenuDelete(const ArtworkContext& ctx, BandView view);
    // "Exit and Save" / "Exit no Save".
    void ExitSave(const ArtworkContext& ctx, ArtworkTextures* textures);
    void ExitNoSave();

  private:
    std::filesystem::path FileOf(const ArtworkContext& ctx, BandView view) const;
    void ListSymbols();
    void FillPalette();
    void Changed() { ++version_; }
    void Paint(int32_t slot, int32_t position);

    render::LayoutModel& layout_;
    Geometry& geometry_;
    GfxLibrary& library_;
    FilePicker pick_;
    bool shown_ = false;
    std::string caption_;
    int32_t reel_ = 0;
    bool framesEnabled_ = false;
    int32_t bandApplied_ = 0;
    int32_t maskingMethod_ = 0;
    std::array<Picture, 4> views_;
    uint32_t version_ = 0;
    int32_t cat_ = -1, sub_ = -1, scroll_ = 0, scrollMax_ = 0;
    std::vector<std::filesystem::path> symbols_;
    std::array<Picture, kPaletteSlots> palette_;
    bool positionShown_ = false;
    int32_t positionCount_ = 0;
    int32_t dropSlot_ = -1;
};

}  // namespace orvex::artwork
