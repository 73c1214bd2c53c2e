// The reel band editor: opening, the geometry check, the palette's paging,
// and the band composition of a drop and of "Create", pixel by pixel.

#include "artwork/artwork_textures.h"
#include "artwork/reel_band_editor.h"
#include "artwork_fixture.h"

namespace orvex::artwork::test {
namespace {

// The arguments are reel, type and style. Style picks vertical or horizontal for normal and belt
// reels, while dice and disc captions ignore it. Type 0, or a normal reel with style 2, gives an
// empty caption.
TEST(ArtworkReelCaptionTest, CaptionsByTypeAndStyle) {
    EXPECT_EQ(ReelEditorCaption(0, 1, 0),
              "Reel Editor - Currently editing Normal Reel 0 in Vertical mode.");
    EXPECT_EQ(ReelEditorCaption(2, 3, 1),
              "Reel Editor - Currently editing Belt Reel 2 in Horzontal mode.");
    EXPECT_EQ(ReelEditorCaption(3, 4, 7), "Reel Editor - Currently editing Dice Reel 3");
    EXPECT_EQ(ReelEditorCaption(1, 2, 5),
              "Reel Editor - Currently editing Disc Reel 1 in disc mode.");
    EXPECT_EQ(ReelEditorCaption(0, 1, 2), "");
    EXPECT_EQ(ReelEditorCaption(0, 0, 0), "");
}

// Members are destroyed in reverse order of declaration, so the editor goes before the library,
// geometry and layout it was built from. Keep that order when adding members.
struct ArtworkReelBandTest : ArtworkFixture {
    render::LayoutModel layout;
    ReelBandEditor::Geometry geometry{};
    std::unique_ptr<GfxLibrary> library;
    std::unique_ptr<ReelBandEditor> editor;
    fs::path symbols;
    // The editor's file picker returns whatever this holds at the time of the call, so a test sets
    // it just before a load or export; empty stands for no file chosen.
    std::optional<fs::path> picked;

    // The base fixture is set up first, because the folders and the library below are built on its
    // root, boxes and errors.
    void SetUp() override {
        ArtworkFixture::SetUp();
        const fs::path folder = root / "Libraries" / "Graphics";
        symbols = folder / "Reels" / "Fruit";
        fs::create_directories(symbols);
        // The catalogue's nesting of Reels and Fruit mirrors the folder path made above. The
        // stream is a temporary, so the file is complete before the library is built on the
        // folder.
        std::ofstream(folder / "CatFile.oxl")
            << "CATAGORY\r\nReels\r\nSUBCATAGORY\r\nFruit\r\nENDSUBCATAGORY\r\nENDCATAGORY\r\n";
        library = std::make_unique<GfxLibrary>(folder, boxes, errors);
        editor = std::make_unique<ReelBandEditor>(layout, geometry, *library,
                                                  [this](const FilePick&) { return picked; });
        layout.Reels[0].ReelType = 1;
        // The order is symbol count, symbol height, symbol width, lamp mask height, lamp mask
        // width. A vertical band is therefore 5 x 24 pixels and a horizontal one 20 x 6.
        geometry[0] = {4, 6, 5, 18, 5};  // 4 symbols of 5 x 6
    }
    // A symbol picture: background `bg` with a 2 x 2 mark of `mark` at (1, 1).
    void Symbol(const std::string& name, int32_t w, int32_t h, Argb bg, Argb mark) {
        Picture p(w, h, bg);
        for (int32_t x = 1; x < 3; ++x)
            for (int32_t r = 1; r < 3; ++r) p.SetTop(x, r, mark);
        // The data is written as a Windows bitmap even though callers give the file the .oxs
        // ending.
        ASSERT_TRUE(SaveBmp(p, symbols / name));
    }
};

TEST_F(ArtworkReelBandTest, ApplyStoresTheGeometryAndChecksIt) {
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    // 255 marks a band whose size is applied; 0 marks one that is not, and then drops are refused.
    EXPECT_EQ(editor->BandApplied(), 255);
    EXPECT_EQ(editor->View(BandView::NormalReel).Width(), 5);
    EXPECT_EQ(editor->View(BandView::NormalReel).Height(), 24);
    editor->NumSymIn = "0";
    editor->Apply(ctx);
    EXPECT_EQ(LastMessage(), "You must set the number of reel symbols.");
    // The zero is stored even though the band is refused, so the geometry can hold values that
    // have no valid band.
    EXPECT_EQ(geometry[0].NumSymbols, 0);
    EXPECT_EQ(editor->BandApplied(), 0);
    editor->DropSymbol(ctx, 0);
    EXPECT_EQ(LastMessage(), "You cannot do that until you apply valid reel size settings");
    layout.Reels[1].ReelType = 1;
    // A normal reel with style 2 has no band to edit, so Initialise refuses it.
    layout.Reels[1].ReelStyle = 2;
    EXPECT_FALSE(editor->Initialise(ctx, 1));
}

// Every box is stored as typed; only the band canvases are held to what a
// texture takes, and the lamp mask sizes nothing at all.
TEST_F(ArtworkReelBandTest, ApplyStoresEachBoxAsTypedAndRefusesOnlyABandTooBig) {
    // Each case holds the five boxes as typed, the geometry expected afterwards, the applied flag
    // and the message, which is empty when none may appear.
    struct Case {
        std::string numSym, symH, symW, maskH, maskW;
        layoutfiles::ReelBandGeometry stored;
        int32_t applied;
        std::string message;
    };
    const std::string tooBig = "The reel band would be larger than 8192 pixels on a side.";
    // In the first case a mask of 9000 by -3 is stored and the band still applies. In the last two
    // the band itself is too big: 9000 pixels wide, or 2000 symbols x 6 = 12000 pixels high.
    const Case cases[] = {
        {"4", "6", "5", "9000", "-3", {4, 6, 5, 9000, -3}, 255, ""},
        {"-2",
         "6",
         "5",
         "18",
         "5",
         {-2, 6, 5, 18, 5},
         0,
         "You must set the number of reel symbols."},
        {"4", "6", "9000", "18", "5", {4, 6, 9000, 18, 5}, 0, tooBig},
        {"2000", "6", "5", "18", "5", {2000, 6, 5, 18, 5}, 0, tooBig},
    };
    // The editor is opened once and the cases run one after another on it, so each must fill all
    // five boxes or it would inherit text from the case before.
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    for (const Case& c : cases) {
        // Without this, a case that expects no message would see the one left by an earlier case.
        boxes.shown.clear();
        editor->NumSymIn = c.numSym;
        editor->SymH = c.symH;
        editor->SymW = c.symW;
        editor->MaskH = c.maskH;
        editor->MaskW = c.maskW;
        editor->Apply(ctx);
        const layoutfiles::ReelBandGeometry& g = geometry[0];
        EXPECT_EQ(g.NumSymbols, c.stored.NumSymbols) << c.numSym;
        EXPECT_EQ(g.SymbolHeight, c.stored.SymbolHeight) << c.symH;
        EXPECT_EQ(g.SymbolWidth, c.stored.SymbolWidth) << c.symW;
        EXPECT_EQ(g.LampMaskHeight, c.stored.LampMaskHeight) << c.maskH;
        EXPECT_EQ(g.LampMaskWidth, c.stored.LampMaskWidth) << c.maskW;
        EXPECT_EQ(editor->BandApplied(), c.applied) << c.numSym << " " << c.symW;
        EXPECT_EQ(LastMessage(), c.message);
    }
}

// The band's scroll bar moves the canvases by whole twips, one step per
// symbol, so that its last value brings the band's end into the window.
TEST_F(ArtworkReelBandTest, TheBandScrollBarStepsBySymbolsToTheBandsEnd) {
    struct Case {
        int32_t style;
        std::string numSymIn;  // at the moment of scrolling
        int32_t window, value;
        double offset;
    };
    // The travel is the band's length less the window, at 15 twips a pixel, divided by the symbol
    // count less one. For 24 - 10 = 14 pixels that is 210 twips in 3 steps of 70, so value 2 gives
    // 70 / 15 pixels and value 4 the full 14. Across, 20 - 8 = 12 pixels give 180 twips, and value
    // 3 is two steps of 60, or 8 pixels.
    const Case cases[] = {
        {0, "4", 10, 1, 0.0},         {0, "4", 10, 4, 14.0},  // 24 - 10 pixels
        {0, "4", 10, 2, 70.0 / 15.0}, {0, "1", 10, 3, 0.0},   // no steps: no move
        {1, "4", 8, 3, 8.0},                                  // 20 wide: 60 twips a step
        {2, "4", 8, 3, 0.0},                                  // no bar
    };
    for (const Case& c : cases) {
        layout.Reels[0].ReelStyle = c.style;
        // Initialise runs for each style, but only style 2 may fail, as it has no band to scroll.
        ASSERT_TRUE(editor->Initialise(ctx, 0) || c.style == 2);
        if (c.style == 2) {
            EXPECT_EQ(editor->BandScrollStyle(), -1);
            continue;
        }
        EXPECT_EQ(editor->BandScrollStyle(), c.style);
        EXPECT_EQ(editor->BandScrollMax(), 4);
        // The count box is changed after opening, so the steps follow the text at the moment of
        // scrolling while the bar's maximum stays at 4.
        editor->NumSymIn = c.numSymIn;
        editor->BandScroll = c.value;
        EXPECT_DOUBLE_EQ(editor->BandOffset(c.window), c.offset)
            << "style " << c.style << " value " << c.value;
    }
}

TEST_F(ArtworkReelBandTest, ThePalettePagesByColumnsOfTwo) {
    struct Case {
        int32_t files, scroll, scrollMax, firstShown, lastSlotFilled;
    };
    // The palette has eight slots, and each scroll step skips a column of two files. With 10
    // files, scroll 2 skips 4, so files 4 to 9 fill slots 0 to 5 and slot 6 is empty.
    for (const Case c : {Case{8, 0, 0, 0, 7}, Case{9, 1, 1, 2, 6}, Case{10, 2, 2, 4, 5}}) {
        // The folder is emptied for each case so that symbols of the previous one are not counted.
        fs::remove_all(symbols);
        fs::create_directories(symbols);
        // File i is 3 + i pixels wide, so the width of slot 0 tells which file is shown there.
        for (int32_t i = 0; i < c.files; ++i)
            Symbol("s" + std::to_string(i) + ".oxs", 3 + i, 4, 0xFF000000u, 0xFFFFFFFFu);
        // Were it counted, the case of 8 files would no longer have a scroll maximum of 0.
        Symbol("UPPER.OXS", 30, 4, 0xFF000000u, 0xFFFFFFFFu);  // not a symbol file
        ASSERT_TRUE(editor->Initialise(ctx, 0));
        EXPECT_EQ(editor->SymbolScrollMax(), c.scrollMax) << c.files;
        editor->SymbolScroll_Change(c.scroll);
        EXPECT_EQ(editor->Slot(0).Width(), 3 + c.firstShown) << c.files;
        EXPECT_FALSE(editor->Slot(c.lastSlotFilled).Empty()) << c.files;
        // Slot 7 is the last one, so there is no following slot to test when it is filled.
        if (c.lastSlotFilled < 7) {
            EXPECT_TRUE(editor->Slot(c.lastSlotFilled + 1).Empty());
        }
    }
}

// The drop only opens the choice of position; PositionOk does the painting. The normal reel takes
// the picture as it is, and the two masked bands share it out: each pixel of the cell goes to one
// of them and is black in the other.
TEST_F(ArtworkReelBandTest, ADropPaintsTheCellAndSplitsItByTheSymbolsBackground) {
    const Argb bg = 0xFF102030u, mark = 0xFFF0E0D0u;
    Symbol("a.oxs", 5, 8, bg, mark);  // two rows taller than a cell
    for (int32_t style : {0, 1}) {
        layout.Reels[0].ReelStyle = style;
        ASSERT_TRUE(editor->Initialise(ctx, 0));
        editor->DropSymbol(ctx, 0);
        ASSERT_TRUE(editor->PositionShown());
        EXPECT_EQ(editor->PositionCount(), 4);
        // With no position selected this only gives a message, and the choice stays open for the
        // second PositionOk.
        editor->PositionOk(ctx);
        EXPECT_EQ(LastMessage(), "You must select a position to add the symbol to.");
        editor->PositionSelectOpt = 2;  // position 3
        editor->PositionOk(ctx);
        const Picture& normal = editor->View(BandView::NormalReel);
        const Picture& back = editor->View(BandView::MaskedBack);
        const Picture& sym = editor->View(BandView::MaskedSymbol);
        // Cell 3 starts at row 12 (vertical) or column 10 (horizontal).
        const int32_t ox = style == 0 ? 0 : 10, oy = style == 0 ? 12 : 0;
        // The symbol's corner pixel has its background colour and the pixel at (1, 1) its mark, so
        // these two points show both sides of the split.
        EXPECT_EQ(normal.AtTop(ox, oy), bg);
        EXPECT_EQ(normal.AtTop(ox + 1, oy + 1), mark);
        EXPECT_EQ(back.AtTop(ox + 1, oy + 1), mark);
        EXPECT_EQ(sym.AtTop(ox + 1, oy + 1), 0xFF000000u);
        EXPECT_EQ(back.AtTop(ox, oy), 0xFF000000u);
        EXPECT_EQ(sym.AtTop(ox, oy), bg);
        // The three boxes show the symbol's background 102030 in decimal: 16, 32 and 48.
        EXPECT_EQ(editor->Background, (std::array<std::string, 3>{"16", "32", "48"}));
        if (style == 0) {
            // The picture runs two rows into cell 4; the masking stays in cell 3.
            EXPECT_EQ(normal.AtTop(0, 19), bg);
            // The 8 rows painted from row 12 end at row 19, but cell 3 ends at row 17, so the
            // symbol band still has its fill colour here.
            EXPECT_EQ(sym.AtTop(0, 19), kKeyColour);
        }
    }
}

TEST_F(ArtworkReelBandTest, SymbolAtOnceOnlyPaintsAndOtherReelTypesPaintNothing) {
    Symbol("a.oxs", 5, 6, 0xFF102030u, 0xFFF0E0D0u);
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    // With this method a drop paints the normal reel alone and leaves the masked bands untouched.
    editor->MethodOpt_Click(1);
    editor->DropSymbol(ctx, 0);
    editor->PositionSelectOpt = 0;
    editor->PositionOk(ctx);
    EXPECT_EQ(editor->View(BandView::NormalReel).AtTop(1, 1), 0xFFF0E0D0u);
    EXPECT_EQ(editor->View(BandView::MaskedBack).AtTop(1, 1), kKeyColour);
    // The type is changed while the editor is open, so the next drop must go by the layout's
    // present value and not by the one it was opened with.
    layout.Reels[0].ReelType = 2;
    // This must be a copy and not a reference, or the comparison at the end would compare the band
    // with itself.
    const Picture before = editor->View(BandView::NormalReel);
    editor->DropSymbol(ctx, 0);
    editor->PositionSelectOpt = 1;
    editor->PositionOk(ctx);
    EXPECT_EQ(editor->View(BandView::NormalReel), before);
}

TEST_F(ArtworkReelBandTest, CreateSplitsTheBandByTheMaskPicturesTransparencyColour) {
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    // Numbers beyond a colour channel are brought into 0 to 255 and written back to the boxes: 300
    // becomes 255, and -1 becomes 0.
    editor->Transparency = {"300", "0", "0"};
    editor->Create(ctx);
    EXPECT_EQ(editor->Transparency[0], "255");
    editor->Transparency = {"0", "0", "-1"};
    editor->Create(ctx);
    EXPECT_EQ(editor->Transparency[2], "0");

    // A masked back reel whose top-left pixel is marked in pure green.
    Picture normal(5, 24, 0xFF445566u);
    // The mask differs from the normal reel in every pixel, so each check below can tell which of
    // the two a colour came from.
    Picture mask(5, 24, 0xFF010203u);
    mask.SetTop(0, 0, 0xFF00FF00u);
    ASSERT_TRUE(SavePng(normal, ctx.File("NormalReel1.png")));
    ASSERT_TRUE(SavePng(mask, ctx.File("ReelMask1.png")));
    // Opening again loads the two files just written; reel 0 uses file names numbered from 1.
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    // Kind 1 means that the loaded mask is a masked back reel, the same value MenuLoad sets for
    // that view further down.
    editor->LoadedMaskKind = 1;
    editor->Transparency = {"0", "255", "0"};
    editor->Create(ctx);
    // Where the mask has the transparency colour, the symbol band takes the normal reel's pixel
    // and the back is keyed out. Elsewhere the back keeps the mask's own colour and the symbol
    // band is keyed out.
    EXPECT_EQ(editor->View(BandView::MaskedSymbol).AtTop(0, 0), 0xFF445566u);
    EXPECT_EQ(editor->View(BandView::MaskedSymbol).AtTop(1, 0), kKeyColour);
    EXPECT_EQ(editor->View(BandView::MaskedBack).AtTop(0, 0), kKeyColour);
    EXPECT_EQ(editor->View(BandView::MaskedBack).AtTop(1, 0), 0xFF010203u);

    // A mask loaded after the band was applied, 4 pixels narrower.
    ASSERT_TRUE(SavePng(Picture(1, 24), root / "narrow.png"));
    picked = root / "narrow.png";
    editor->MenuLoad(ctx, BandView::MaskedBack);
    EXPECT_EQ(editor->LoadedMaskKind, 1);
    // A copy is taken because the refused Create must leave the symbol band exactly as it was.
    const Picture symbol = editor->View(BandView::MaskedSymbol);
    editor->Create(ctx);
    EXPECT_EQ(LastMessage(), "Pictures are not same width");
    EXPECT_EQ(editor->View(BandView::MaskedSymbol), symbol);
}

// The backing is filled with green 0x81 = 129, so that candidate is in use and the next one
// proposed is 130.
TEST_F(ArtworkReelBandTest, SuggestProposesAColourTheBackingDoesNotUse) {
    Picture back(5, 24, 0xFF008100u);  // the first green candidate is taken
    ASSERT_TRUE(SavePng(back, ctx.File("ReelMask1.png")));
    ASSERT_TRUE(SavePng(Picture(5, 24), ctx.File("NormalReel1.png")));
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    editor->Suggest(ctx);
    EXPECT_EQ(editor->Transparency, (std::array<std::string, 3>{"0", "130", "0"}));
}

// A deleted band view is emptied but keeps its canvas, so Exit and Save
// writes it again, blank, at the band's size.
TEST_F(ArtworkReelBandTest, ExitAndSaveWritesTheBandsAndMakesTheirTexturesAnew) {
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    editor->MenuDelete(ctx, BandView::LampMask);
    editor->ExitSave(ctx, &textures);
    // The mask is overwritten with solid green, so anything left of it after the deletion would
    // show in the black check below.
    ASSERT_TRUE(SaveBmp(Picture(5, 24, 0xFF00FF00u), ctx.File("ReelMask1.png")));
    editor->Initialise(ctx, 0);
    editor->MenuDelete(ctx, BandView::MaskedBack);
    // Deleting removes the file at once, before any save; ExitSave then creates it again from the
    // emptied canvas.
    EXPECT_FALSE(fs::exists(ctx.File("ReelMask1.png")));
    editor->ExitSave(ctx, &textures);
    EXPECT_FALSE(editor->Shown());
    for (const char* name : {"NormalReel1.png", "ReelMask1.png", "Reel1.png"}) {
        const std::vector<uint8_t> bytes = ReadAll(ctx.File(name));
        ASSERT_GE(bytes.size(), 2u) << name;
        // The files have .png names but hold bitmap data, so a reader must go by the content and
        // not by the ending.
        EXPECT_EQ(bytes[0], 'B') << name;  // Windows bitmap data, as the band has always been
        EXPECT_EQ(Load(ctx.File(name)).Height(), 24) << name;
    }
    const Picture cleared = Load(ctx.File("ReelMask1.png"));
    EXPECT_EQ(cleared.Width(), 5);
    EXPECT_EQ(RgbOf(cleared.AtTop(2, 12)), 0u) << "nothing of the deleted picture remains";
    // Each of the two saves asks for the texture once. Its name counts reels from 0, while the
    // file names count from 1.
    EXPECT_EQ(textures.calls, (std::vector<std::string>{"Reel0", "Reel0"}));
}

// Reel 1 has type 0 and cannot be edited, yet the try still closes the editor open on reel 0.
// Closing it this way saves nothing, so no band file may appear, and reel 0 can be opened again
// afterwards.
TEST_F(ArtworkReelBandTest, TheReelEditorButtonDropsAnOpenEditorFirst) {
    ASSERT_TRUE(editor->Open(ctx, 0));
    layout.Reels[1].ReelType = 0;
    EXPECT_FALSE(editor->Open(ctx, 1));
    EXPECT_FALSE(editor->Shown());
    EXPECT_FALSE(fs::exists(ctx.File("NormalReel1.png")));
    EXPECT_TRUE(editor->Open(ctx, 0));
    EXPECT_TRUE(editor->Shown());
}

TEST_F(ArtworkReelBandTest, AFailedExportIsLoggedUnderItsMenuEntry) {
    ASSERT_TRUE(editor->Initialise(ctx, 0));
    // The parent folder does not exist, so each export fails when it tries to write.
    picked = root / "no such folder" / "band.png";
    const std::pair<BandView, const char*> entries[] = {
        {BandView::NormalReel, "MenuExportNormalReel_Click"},
        {BandView::MaskedBack, "MenuExportMaskedBackReel_Click"},
        {BandView::MaskedSymbol, "MenuExportMaskedSymbolReel_Click"},
        {BandView::LampMask, "MenuExportLampMask_Click"}};
    for (const auto& [view, name] : entries) {
        // Clearing the log for each view makes the single line belong to that export, so its menu
        // name can be checked.
        errors.Clear();
        editor->MenuExport(ctx, view);
        ASSERT_EQ(errors.Lines().size(), 1u) << name;
        EXPECT_NE(errors.Lines().front().find(name), std::string::npos) << errors.Lines().front();
    }
}

}  // namespace
}  // namespace orvex::artwork::test
