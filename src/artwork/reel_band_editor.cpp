/*
 * Edits the picture band of one reel: library symbols are painted into a normal band, which is
 * split into a masked backing and a masked symbol picture. Initialise fills the text boxes and
 * views for reel_, then Apply turns the boxes into geometry and sizes the canvases. A drop runs
 * through DropSymbol, PositionOk and Paint, and is refused until Apply has succeeded, which
 * bandApplied_ records. Create and Suggest work on the views in memory; ExitSave writes the three
 * band pictures to disk.
 */
#include "artwork/reel_band_editor.h"

#include <algorithm>

#include "artwork/artwork_textures.h"
#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"
#include "render/model/reel_record.h"

namespace orvex::artwork {

namespace {

constexpr Argb kBlank = kKeyColour;
// NaN is the one value unequal to itself and gives 0; the clamp pins larger values to the ends of
// int32_t. Casting either directly would be undefined.
int32_t Whole(const std::string& text) {
    const double v = core::RoundHalfEven(core::Val(text));
    if (v != v) return 0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// The picture kept at its top-left corner on a w x h canvas.
Picture Resized(const Picture& p, int32_t w, int32_t h) {
    // Growing adds opaque black at the right and bottom, shrinking cuts there: 100 x 50 taken to
    // 80 x 200 keeps 80 x 50 pixels and has 150 blank rows below.
    Picture out(w, h, kBlank);
    for (int32_t r = 0; r < std::min(h, p.Height()); ++r)
        for (int32_t x = 0; x < std::min(w, p.Width()); ++x) out.SetTop(x, r, p.AtTop(x, r));
    return out;
}

bool IsSymbolFile(const std::string& name) {
    if (name.size() <= 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    return tail == ".oxs" || tail == ".Oxs";
}

}  // namespace

// An empty caption means the reel cannot be edited, and Initialise uses it as that test. Types 1
// and 3 need style 0 or 1; types 2 and 4 ignore the style.
std::string ReelEditorCaption(int32_t reel, int32_t reelType, int32_t reelStyle) {
    const std::string r = std::to_string(reel);
    const std::string head = "Reel Editor - Currently editing ";
    auto mode = [&]() -> std::string {
        if (reelStyle == 0) return " in Vertical mode.";
        if (reelStyle == 1) return " in Horzontal mode.";
        return {};
    };
    switch (reelType) {
        case 1: return mode().empty() ? std::string() : head + "Normal Reel " + r + mode();
        case 2: return head + "Disc Reel " + r + " in disc mode.";
        case 3: return mode().empty() ? std::string() : head + "Belt Reel " + r + mode();
        case 4: return head + "Dice Reel " + r;
        default: return {};
    }
}

// Refuses a bad reel number or type before touching the editor's state. Boxes and views must be
// filled before Apply, which reads the boxes back and resizes the views. If Apply rejects the
// sizes the result is still true: the editor is open, but drops stay locked.
bool ReelBandEditor::Initialise(const ArtworkContext& ctx, int32_t reel) {
    if (reel < 0 || reel >= render::kReelCount) return false;
    const render::ReelRecord& record = layout_.Reels[size_t(reel)];
    const std::string caption = ReelEditorCaption(reel, record.ReelType, record.ReelStyle);
    if (caption.empty()) return false;
    reel_ = reel;
    shown_ = true;
    caption_ = caption;
    library_.LoadGfxLibraryFromFile();
    DisplayGfxLibrary();
    framesEnabled_ = false;
    const layoutfiles::ReelBandGeometry& g = geometry_[size_t(reel)];
    NumSymIn = std::to_string(g.NumSymbols);
    SymH = std::to_string(g.SymbolHeight);
    SymW = std::to_string(g.SymbolWidth);
    MaskH = std::to_string(g.LampMaskHeight);
    MaskW = std::to_string(g.LampMaskWidth);
    Transparency = {"0", "0", "0"};
    Background = {"0", "0", "0"};
    MethodOpt = 0;
    BandScroll = 1;
    positionShown_ = false;
    for (int32_t v = 0; v < 4; ++v) {
        // Emptied first so a reel without a stored file does not keep the previous reel's picture.
        views_[size_t(v)] = Picture{};
        const std::filesystem::path file = FileOf(ctx, BandView(v));
        std::error_code error;
        if (!std::filesystem::exists(file, error)) continue;
        if (std::optional<Picture> p = LoadImageToMemory(ctx, file)) views_[size_t(v)] = *p;
    }
    Changed();
    Apply(ctx);
    return true;
}

// Hides the editor first, so a reel that Initialise refuses does not leave the previous one on
// show.
bool ReelBandEditor::Open(const ArtworkContext& ctx, int32_t reel) {
    shown_ = false;
    positionShown_ = false;
    return Initialise(ctx, reel);
}

// Files count reels from 1, so reel_ 0 has NormalReel1.png.
std::filesystem::path ReelBandEditor::FileOf(const ArtworkContext& ctx, BandView view) const {
    const std::string n = std::to_string(reel_ + 1);
    switch (view) {
        case BandView::NormalReel: return ctx.File("NormalReel" + n + ".png");
        case BandView::MaskedBack: return ctx.File("ReelMask" + n + ".png");
        case BandView::MaskedSymbol: return ctx.File("Reel" + n + ".png");
        case BandView::LampMask: return ctx.File("ReelLampMask" + n + ".png");
    }
    return {};
}

// bandApplied_ drops to 0 first, so an early return leaves DropSymbol locked. The numbers are
// stored before they are checked and stay stored after a refusal.
void ReelBandEditor::Apply(const ArtworkContext& ctx) {
    bandApplied_ = 0;
    maskingMethod_ = MethodOpt == 0 ? 0 : 1;
    layoutfiles::ReelBandGeometry& g = geometry_[size_t(reel_)];
    g.NumSymbols = Whole(NumSymIn);
    g.SymbolHeight = Whole(SymH);
    g.SymbolWidth = Whole(SymW);
    g.LampMaskHeight = Whole(MaskH);
    g.LampMaskWidth = Whole(MaskW);
    // A count or size below 0 sets nothing the band could be drawn with.
    if (g.NumSymbols <= 0) return ctx.Message("You must set the number of reel symbols.");
    if (g.SymbolHeight <= 0) return ctx.Message("You must set the symbol height.");
    if (g.SymbolWidth <= 0) return ctx.Message("You must set the symbol width.");
    // The band canvases are held to what a texture takes; the values stay
    // stored as typed, only the band is not made.
    const int32_t style = layout_.Reels[size_t(reel_)].ReelStyle;
    // Style 1 lays symbols side by side: 20 symbols 100 wide make 2000 pixels along. The product
    // is 64-bit because two large typed numbers would overflow 32 bits before the limit is tested.
    const int64_t along = int64_t(g.NumSymbols) * (style == 1 ? g.SymbolWidth : g.SymbolHeight);
    const int32_t across = style == 1 ? g.SymbolHeight : g.SymbolWidth;
    if (along > kMaxPictureSide || across > kMaxPictureSide)
        return ctx.Message("The reel band would be larger than " + std::to_string(kMaxPictureSide) +
                           " pixels on a side.");
    bandApplied_ = 255;
    BandScroll = std::clamp(BandScroll, 1, g.NumSymbols);
    if (style == 0 || style == 1) {
        const int32_t w = style == 0 ? g.SymbolWidth : int32_t(along);
        const int32_t h = style == 0 ? int32_t(along) : g.SymbolHeight;
        // Gives the three views one size, so Paint can use the same coordinates in each. Pixels
        // cut by a smaller size do not return when it grows again.
        for (BandView v : {BandView::NormalReel, BandView::MaskedBack, BandView::MaskedSymbol})
            views_[size_t(v)] = Resized(views_[size_t(v)], w, h);
        Changed();
    }
    framesEnabled_ = true;
}

int32_t ReelBandEditor::BandScrollStyle() const {
    const int32_t style = layout_.Reels[size_t(reel_)].ReelStyle;
    return style == 0 || style == 1 ? style : -1;
}

int32_t ReelBandEditor::BandScrollMax() const {
    return std::max(1, geometry_[size_t(reel_)].NumSymbols);
}

// Gives the band's shift in pixels, worked out in twips of 1/15 pixel. A band 2000 long with 20
// symbols in a window of 300 has 1700 * 15 = 25500 twips beyond it; 19 steps make 1342 each, so
// position 20 gives 25498 / 15, about 1699.9, and position 1 gives 0.
double ReelBandEditor::BandOffset(int32_t window) const {
    constexpr int64_t kTwips = 15;
    const int32_t style = BandScrollStyle();
    if (style < 0) return 0.0;
    const Picture& band = views_[size_t(BandView::NormalReel)];
    const int64_t along = style == 0 ? band.Height() : band.Width();
    // The steps divide by the box's count less one: with a single symbol,
    // or no number, the band does not move.
    const double steps = core::RoundHalfEven(core::Val(NumSymIn) - 1.0);
    // The negated test turns NaN away too.
    if (!(steps >= 1.0) || steps > double(INT32_MAX)) return 0.0;
    const int64_t beyond = (along - window) * kTwips;
    const int64_t step = beyond / int64_t(steps);  // whole twips, the fraction dropped
    return double(step * int64_t(std::clamp(BandScroll, 1, BandScrollMax()) - 1)) / kTwips;
}

void ReelBandEditor::DisplayGfxLibrary() {
    CatCombo_Click(library_.Catalogue.CatNames.empty() ? -1 : 0);
}

// A choice runs downwards: the category selects its first subcategory, which lists the files and
// fills the palette. An index outside the list becomes -1, nothing chosen.
void ReelBandEditor::CatCombo_Click(int32_t index) {
    const GfxLibraryCatalogue& cat = library_.Catalogue;
    cat_ = index >= 0 && size_t(index) < cat.CatNames.size() ? index : -1;
    SubCombo_Click(cat.SubsOf(cat_).empty() ? -1 : 0);
}

void ReelBandEditor::SubCombo_Click(int32_t index) {
    sub_ = index >= 0 && size_t(index) < library_.Catalogue.SubsOf(cat_).size() ? index : -1;
    ListSymbols();
    scroll_ = 0;
    FillPalette();
}

// Directory order is unspecified, so sorting gives the palette a steady order. With the error_code
// forms an unreadable folder ends the loop instead of throwing.
void ReelBandEditor::ListSymbols() {
    symbols_.clear();
    const std::filesystem::path folder = library_.SubFolder(cat_, sub_);
    if (folder.empty()) return;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (IsSymbolFile(it->path().filename().string())) symbols_.push_back(it->path());
    std::sort(symbols_.begin(), symbols_.end());
}

void ReelBandEditor::SymbolScroll_Change(int32_t value) {
    scroll_ = std::clamp(value, 0, scrollMax_);
    FillPalette();
}

// Shows symbols starting at twice the scroll value. Up to 8 need no scrolling; 10 give (10 - 8) /
// 2 + 1 = 2 as the highest value, which starts at symbol 4, counted from 0. Slots are cleared
// first, so those past the last symbol stay empty.
void ReelBandEditor::FillPalette() {
    for (Picture& slot : palette_) slot = Picture{};
    const auto n = int32_t(symbols_.size());
    scrollMax_ = n < 9 ? 0 : (n - 8) / 2 + 1;
    scroll_ = std::clamp(scroll_, 0, scrollMax_);
    const int32_t first = 2 * scroll_;
    // The palette only shows pictures: a symbol file that does not read
    // leaves its slot empty without a message each time it scrolls past.
    ArtworkContext quiet;
    for (int32_t slot = 0; slot < kPaletteSlots && first + slot < n; ++slot)
        if (std::optional<Picture> p = LoadImageToMemory(quiet, symbols_[size_t(first + slot)]))
            palette_[size_t(slot)] = *p;
    Changed();
}

// Method 0 makes Paint update both masked views as well; with 1 it changes the normal band alone.
void ReelBandEditor::MethodOpt_Click(int32_t index) {
    MethodOpt = index == 0 ? 0 : 1;
    maskingMethod_ = MethodOpt;
}

// Paints nothing yet: it notes the slot and opens the position choice, which PositionOk completes.
// Selection restarts at -1, so an earlier choice does not carry over to this symbol.
void ReelBandEditor::DropSymbol(const ArtworkContext& ctx, int32_t slot) {
    if (slot < 0 || slot >= kPaletteSlots) return;
    if (bandApplied_ == 0)
        return ctx.Message("You cannot do that until you apply valid reel size settings");
    const layoutfiles::ReelBandGeometry& g = geometry_[size_t(reel_)];
    dropSlot_ = slot;
    PositionSelectOpt = -1;
    positionShown_ = true;
    if (g.NumSymbols == 0 || g.SymbolWidth == 0 || g.SymbolHeight == 0) {
        positionCount_ = 0;
        ctx.Message(
            "You must enter the number of reel symbols and hit apply before you can do that.");
        return;
    }
    positionCount_ = std::min(g.NumSymbols, kPositionOptions);
}

void ReelBandEditor::PositionOk(const ArtworkContext& ctx) {
    if (PositionSelectOpt < 0 || PositionSelectOpt >= positionCount_)
        return ctx.Message("You must select a position to add the symbol to.");
    positionShown_ = false;
    Paint(dropSlot_, PositionSelectOpt + 1);
}

// Copies a palette symbol at its own size into cell p, counted from 1: in style 0 with symbols 100
// high, p = 3 starts at row 200. A larger symbol runs into the next cell, and SetTop drops what
// falls outside the canvas. Reel types other than 1 are left alone.
void ReelBandEditor::Paint(int32_t slot, int32_t p) {
    const render::ReelRecord& record = layout_.Reels[size_t(reel_)];
    if (record.ReelType != 1 || slot < 0) return;
    const layoutfiles::ReelBandGeometry& g = geometry_[size_t(reel_)];
    const int32_t style = record.ReelStyle;
    if (style != 0 && style != 1) return;
    const int32_t ox = style == 0 ? 0 : g.SymbolWidth * (p - 1);
    const int32_t oy = style == 0 ? g.SymbolHeight * (p - 1) : 0;
    Picture& normal = views_[size_t(BandView::NormalReel)];
    const Picture& symbol = palette_[size_t(slot)];
    for (int32_t r = 0; r < symbol.Height(); ++r)
        for (int32_t x = 0; x < symbol.Width(); ++x)
            normal.SetTop(ox + x, oy + r, 0xFF000000u | RgbOf(symbol.AtTop(x, r)));
    if (maskingMethod_ == 0) {
        // The symbol's top-left pixel is taken as its background colour.
        const Argb background = RgbOf(symbol.AtTop(0, 0));
        Background = {std::to_string(RedOf(background)), std::to_string(GreenOf(background)),
                      std::to_string(BlueOf(background))};
        const Argb b = (Argb(std::clamp(Whole(Background[0]), 0, 255)) << 16) |
                       (Argb(std::clamp(Whole(Background[1]), 0, 255)) << 8) |
                       Argb(std::clamp(Whole(Background[2]), 0, 255));
        Picture& back = views_[size_t(BandView::MaskedBack)];
        Picture& sym = views_[size_t(BandView::MaskedSymbol)];
        // The split covers one cell along the band and the full breadth across. It reads the
        // normal band, so it has to come after the symbol is drawn.
        const int32_t cols = style == 0 ? back.Width() : g.SymbolWidth;
        const int32_t rows = style == 0 ? g.SymbolHeight : back.Height();
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t x = 0; x < cols; ++x) {
                const int32_t cx = ox + x, cy = oy + r;
                const Argb c = RgbOf(normal.AtTop(cx, cy));
                // A pixel keeps its colour in one picture and is black in the other. With a green
                // background, a red pixel stays red in back and a green one stays green in sym.
                back.SetTop(cx, cy, 0xFF000000u | (c == b ? 0 : c));
                sym.SetTop(cx, cy, 0xFF000000u | (c == b ? c : 0));
            }
    }
    Changed();
}

// Where the mask picture has the transparent colour, the normal band's pixel goes into the
// opposite view and the mask turns black. LoadedMaskKind 1 uses the masked backing as the mask,
// other values the masked symbols.
void ReelBandEditor::Create(const ArtworkContext& ctx) {
    // A box out of range is set to the nearest limit and the call ends, so Create must be called
    // again to build the picture.
    for (size_t box : {size_t(0), size_t(2), size_t(1)}) {  // Red, Blue, Green
        const double v = core::Val(Transparency[box]);
        if (v > 255) {
            Transparency[box] = std::to_string(255);
            return;
        }
        if (v < 0) {
            Transparency[box] = std::to_string(0);
            return;
        }
    }
    const Argb t = (Argb(std::clamp(Whole(Transparency[0]), 0, 255)) << 16) |
                   (Argb(std::clamp(Whole(Transparency[1]), 0, 255)) << 8) |
                   Argb(std::clamp(Whole(Transparency[2]), 0, 255));
    const Picture& normal = views_[size_t(BandView::NormalReel)];
    const BandView maskView = LoadedMaskKind == 1 ? BandView::MaskedBack : BandView::MaskedSymbol;
    const BandView outView = LoadedMaskKind == 1 ? BandView::MaskedSymbol : BandView::MaskedBack;
    Picture& mask = views_[size_t(maskView)];
    if (LoadedMaskKind != 0) {
        if (mask.Width() != normal.Width()) return ctx.Message("Pictures are not same width");
        if (mask.Height() != normal.Height()) return ctx.Message("Pictures are not same height");
    }
    Picture out(mask.Width(), mask.Height(), kBlank);
    for (int32_t r = 0; r < normal.Height(); ++r)
        for (int32_t x = 0; x < normal.Width(); ++x) {
            // AtTop gives 0 outside the mask, which would match a black t; Contains limits matches
            // to real mask pixels.
            if (RgbOf(mask.AtTop(x, r)) == t && mask.Contains(x, mask.Height() - 1 - r)) {
                out.SetTop(x, r, 0xFF000000u | RgbOf(normal.AtTop(x, r)));
                mask.SetTop(x, r, kBlank);
            }
        }
    views_[size_t(outView)] = std::move(out);
    Changed();
}

// Finds a colour absent from the masked backing and puts it in the transparency boxes that Create
// reads. The table holds one flag for each of the 2^24 RGB values.
void ReelBandEditor::Suggest(const ArtworkContext& ctx) {
    const Picture& normal = views_[size_t(BandView::NormalReel)];
    const Picture& back = views_[size_t(BandView::MaskedBack)];
    std::vector<bool> used(1u << 24, false);
    for (int32_t r = 0; r < normal.Height(); ++r)
        for (int32_t x = 0; x < normal.Width(); ++x) used[RgbOf(back.AtTop(x, r))] = true;
    // A colour is free when the masked backing does not use it anywhere.
    std::vector<Argb> candidates;
    // Order decides the answer: greens, then reds, then blues, so a backing using none of them
    // gives 0, 129, 0.
    for (uint32_t g = 129; g <= 255; ++g) candidates.push_back(g << 8);
    for (uint32_t r = 128; r <= 255; ++r) candidates.push_back(r << 16);
    for (uint32_t b = 128; b <= 255; ++b) candidates.push_back(b);
    for (Argb c : candidates)
        if (!used[c]) {
            Transparency = {std::to_string(RedOf(c)), std::to_string(GreenOf(c)),
                            std::to_string(BlueOf(c))};
            return;
        }
    ctx.Message("No Empty Colour Found");
}

// A cancelled choice or an unreadable picture leaves the view as it was. A loaded picture keeps
// its own size until the next Apply.
void ReelBandEditor::MenuLoad(const ArtworkContext& ctx, BandView view) {
    static constexpr std::array<const char*, 4> kTitles = {
        "Open Reel Bitmap", "Open 'Maked Background' Bitmap", "Open 'Masked Symbols' Bitmap",
        "Open Reel Lamp Mask"};
    if (!pick_) return;
    std::optional<std::filesystem::path> chosen = pick_(
        {kTitles[size_t(view)], ".png", "png(*.png)|*.png|All Files (*.*)|*.*", kOpenFlags, false});
    if (!chosen || chosen->empty()) return;
    if (view == BandView::LampMask) {
        // The file is taken as it is; the view keeps its picture until the
        // editor opens again.
        std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(*chosen);
        if (!bytes || !WriteWholeFile(FileOf(ctx, view), *bytes))
            ctx.Log("MenuLoadLampMask_Click", "Could not copy " + chosen->string());
        return;
    }
    std::optional<Picture> p = LoadImageToMemory(ctx, *chosen);
    if (!p) return;
    views_[size_t(view)] = *p;
    // Records the mask loaded last, which Create then works from; loading the normal reel leaves
    // it alone.
    if (view == BandView::MaskedBack) LoadedMaskKind = 1;
    if (view == BandView::MaskedSymbol) LoadedMaskKind = 2;
    Changed();
}

// The lamp mask is copied from its stored file; the other views are written as they stand in
// memory, unsaved edits included.
void ReelBandEditor::MenuExport(const ArtworkContext& ctx, BandView view) {
    static constexpr std::array<const char*, 4> kTitles = {
        "Save 'Normal Reel' File", "Save 'Masked Background' File", "Save 'Masked Symbols' File",
        "Export Reel Lamp Mask"};
    if (!pick_) return;
    std::optional<std::filesystem::path> chosen =
        pick_({kTitles[size_t(view)], ".png", "png(*.png|*.png", kSaveFlags, true});
    if (!chosen || chosen->empty()) return;
    if (view == BandView::LampMask) {
        std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(FileOf(ctx, view));
        if (!bytes || !WriteWholeFile(*chosen, *bytes))
            ctx.Log("MenuExportLampMask_Click", "Could not copy the reel lamp mask");
        return;
    }
    static constexpr std::array<const char*, 3> kNames = {"MenuExportNormalReel_Click",
                                                          "MenuExportMaskedBackReel_Click",
                                                          "MenuExportMaskedSymbolReel_Click"};
    if (!SaveBmp(views_[size_t(view)], *chosen))
        ctx.Log(kNames[size_t(view)], "Could not write " + chosen->string());
}

void ReelBandEditor::MenuDelete(const ArtworkContext& ctx, BandView view) {
    // The view is emptied, not removed: its canvas keeps the band's size,
    // and Exit and Save writes it blank.
    Picture& shown = views_[size_t(view)];
    shown = shown.Empty() ? Picture{} : Picture(shown.Width(), shown.Height(), kBlank);
    std::error_code error;
    // The error is ignored, so deleting a view that has no file is no failure.
    std::filesystem::remove(FileOf(ctx, view), error);
    Changed();
}

// A failed write is logged and the remaining pictures are still tried; the editor closes either
// way. The lamp mask is left out because MenuLoad and MenuDelete change its file directly. The
// texture reload comes after the writes and is skipped for a null pointer.
void ReelBandEditor::ExitSave(const ArtworkContext& ctx, ArtworkTextures* textures) {
    for (BandView v : {BandView::NormalReel, BandView::MaskedBack, BandView::MaskedSymbol})
        if (!views_[size_t(v)].Empty() && !SaveBmp(views_[size_t(v)], FileOf(ctx, v)))
            ctx.Log("ExitSaveCmd_Click", "Could not write " + FileOf(ctx, v).string());
    if (textures != nullptr) textures->ReloadReelBand(reel_);
    ExitNoSave();
}

// Writes no pictures, and the next Initialise loads the views afresh from disk. Geometry taken in
// by Apply is not rolled back.
void ReelBandEditor::ExitNoSave() {
    bandApplied_ = 0;
    shown_ = false;
    positionShown_ = false;
}

}  // namespace orvex::artwork
