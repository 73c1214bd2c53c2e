// The graphics library: its collation, the catalogue file both ways, the
// names it refuses, and the library window's changes on disk.

#include "artwork/gfx_library.h"
#include "artwork/gfx_library_window.h"
#include "artwork_fixture.h"

namespace orvex::artwork::test {
namespace {

// Fixes the sort order and the catalogue text in memory first, then works the library window
// against a real folder tree. The window tests start from a small CatFile.oxl that the library is
// opened over. Clicks choose the category or component type by its place in the sorted lists, and
// the add, remove and import calls then act on that choice. The checks compare the catalogue with
// the folders and files on disk.
TEST(ArtworkCollationTest, SpaceDigitsLettersThenTheRest) {
    EXPECT_EQ(AlphabeticalValueLookup(' '), 0);
    EXPECT_EQ(AlphabeticalValueLookup('0'), 1);
    EXPECT_EQ(AlphabeticalValueLookup('a'), 11);
    EXPECT_EQ(AlphabeticalValueLookup('Z'), 36);
    EXPECT_EQ(AlphabeticalValueLookup('_'), 37);
    // RED and red have equal values letter by letter and keep their input order. RED comes before
    // Reels because d is 14 and e is 15. Reel stays behind Reels, so a shorter name is not moved
    // ahead of a longer one that begins with it.
    std::vector<std::string> names = {"_x", "b", "Reels", "RED", "1", " a", "Reel", "red", "Z"};
    AlphabetiseArray(names);
    EXPECT_EQ(names,
              (std::vector<std::string>{" a", "1", "b", "RED", "red", "Reels", "Reel", "Z", "_x"}));
}

TEST(ArtworkCatalogueTest, WriteThenReadGivesTheSameCatalogueWithoutRemovedEntries) {
    GfxLibraryCatalogue cat;
    cat.CatNames = {"Reels", "Alpha", "Empty"};
    // First and last are an inclusive range into SubNames: Reels has 0 to 1, Alpha 2 to 2. A last
    // index one below the first, 3 and 2 for Empty, means no subcategories.
    cat.CatFirstSub = {0, 2, 3};
    cat.CatLastSub = {1, 2, 2};
    cat.CatRemoved = {0, 0, 0};
    cat.SubNames = {"Fruit", "Bells", "General"};
    cat.SubRemoved = {0, 0, 0};
    cat.ComNames = {"Reel Symbols", "7 Segment Displays", "Alpha Displays", "Reel Masks"};
    // Sorting moves the categories to Alpha, Empty, Reels, and their subcategories must move with
    // them. The indices used from here on are the sorted ones.
    AlphabetiseGfxLibArrays(cat);
    AlphabetiseArray(cat.ComNames);
    const std::string text = CatalogueText(cat);
    // The 58 characters are 10 + 7 + 13 + 9 + 16 for the first five lines with their line ends,
    // and 3 for "Emp". They show General still under Alpha after the sort.
    EXPECT_EQ(text.substr(0, 58),
              "CATAGORY\r\nAlpha\r\nSUBCATAGORY\r\nGeneral\r\nENDSUBCATAGORY\r\nEmp");
    GfxLibraryCatalogue back;
    ReadCatalogueText(text, back, nullptr, nullptr);
    EXPECT_EQ(back.CatNames, cat.CatNames);
    EXPECT_EQ(back.SubsOf(2), (std::vector<std::string>{"Bells", "Fruit"}));
    EXPECT_TRUE(back.SubsOf(1).empty());
    // Equal to the sorted names, so kComponentTypeNames has to stay in the library's sort order.
    EXPECT_EQ(back.ComNames,
              std::vector<std::string>(kComponentTypeNames.begin(), kComponentTypeNames.end()));

    // A flag of 255 marks an entry as removed and the writer leaves it out. The first subcategory
    // of Reels is now Bells, and category 0 is Alpha.
    cat.SubRemoved[size_t(cat.CatFirstSub[2])] = 255;
    cat.CatRemoved[0] = 255;
    GfxLibraryCatalogue less;
    ReadCatalogueText(CatalogueText(cat), less, nullptr, nullptr);
    EXPECT_EQ(less.CatNames, (std::vector<std::string>{"Empty", "Reels"}));
    EXPECT_EQ(less.SubsOf(1), (std::vector<std::string>{"Fruit"}));
    // Only Fruit is left: Bells went by its own flag, and General went with its category Alpha.
    EXPECT_EQ(less.SubNames.size(), 1u);
}

TEST(ArtworkCatalogueTest, DamagedFilesReadWithoutIndexingPastTheLists) {
    platform::RecordingMessageBoxes boxes;
    std::string name = "t";
    core::ErrorList errors{name, boxes};
    GfxLibraryCatalogue cat;
    // One text with several kinds of damage: a subcategory before any category, two names on one
    // line, a quoted name after a space, and a list cut off by the end of the file. The comma
    // splits "A, B", and the spaces and quotes are dropped.
    ReadCatalogueText("SUBCATAGORY\r\nLost\r\nCATAGORY\r\nA, B\r\n \"C\"\r\nSUBCATAGORY\r\nX", cat,
                      &boxes, &errors);
    EXPECT_EQ(cat.CatNames, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(cat.SubsOf(2), std::vector<std::string>{});  // never closed: empty
    EXPECT_FALSE(errors.Lines().empty());

    // A quote left open takes the line end into the name, which no writer
    // could give back: the name is passed over, and what is read is what
    // writing and reading again gives.
    GfxLibraryCatalogue open;
    ReadCatalogueText("CATAGORY\r\nReels\r\n\"Y\r", open, &boxes, &errors);
    EXPECT_EQ(open.CatNames, std::vector<std::string>{"Reels"});
    GfxLibraryCatalogue again;
    ReadCatalogueText(CatalogueText(open), again, nullptr, nullptr);
    EXPECT_EQ(CatalogueText(again), CatalogueText(open));
}

TEST(ArtworkCatalogueTest, NamesThatWouldBreakTheFileOrLeaveTheLibraryAreRefused) {
    // Dots and slashes could lead out of the library folder. A comma or quote would change how the
    // name is read back, a leading space would be lost, and a section word would be taken for a
    // section mark.
    for (const char* bad : {"", "..", ".", "../x", "a/b", "a\\b", "x,y", " lead", "CATAGORY",
                            "ENDCOMPONENT", "q\"uote"})
        EXPECT_FALSE(IsCatalogueName(bad)) << bad;
    for (const char* good : {"Reels", "My Sets 2", "7 Seg-Red"}) EXPECT_TRUE(IsCatalogueName(good));
}

// The library is declared before the window made from it, so the window is destroyed first. The
// window's picker reads the picked path at each call, which lets a test change it between imports.
struct ArtworkLibraryWindowTest : ArtworkFixture {
    fs::path folder;
    std::unique_ptr<GfxLibrary> library;
    std::optional<fs::path> picked;
    std::unique_ptr<ComponentGfxModel> window;

    void SetUp() override {
        ArtworkFixture::SetUp();
        folder = root / "Libraries" / "Graphics";
        fs::create_directories(folder);
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the library is opened.
        std::ofstream(folder / "CatFile.oxl")
            << "CATAGORY\r\nENDCATAGORY\r\nCOMPONENT\r\nReel Symbols\r\n7 Segment Displays\r\n"
               "Alpha Displays\r\nReel Masks\r\nENDCOMPONENT\r\n";
        library = std::make_unique<GfxLibrary>(folder, boxes, errors);
        window = std::make_unique<ComponentGfxModel>(*library, ctx,
                                                     [this](const FilePick&) { return picked; });
        window->Load();
    }
};

TEST_F(ArtworkLibraryWindowTest, CategoriesComeWithGeneralAndGoWithTheirFolders) {
    window->AddCategory("Reels");
    window->AddCategory("Alpha");
    EXPECT_TRUE(fs::is_directory(folder / "Reels" / "General"));
    EXPECT_EQ(library->Catalogue.CatNames, (std::vector<std::string>{"Alpha", "Reels"}));
    // Reels was added first but sorts second, so its index is 1.
    window->CatCombo_Click(1);
    window->AddSubcat("Fruit");
    EXPECT_TRUE(fs::is_directory(folder / "Reels" / "Fruit"));
    EXPECT_EQ(library->Catalogue.SubsOf(1), (std::vector<std::string>{"Fruit", "General"}));
    EXPECT_EQ(library->Catalogue.SubsOf(0), (std::vector<std::string>{"General"}));

    window->CatCombo_Click(0);
    window->RemoveCategory();
    EXPECT_FALSE(fs::exists(folder / "Alpha"));
    EXPECT_EQ(library->Catalogue.CatNames, (std::vector<std::string>{"Reels"}));
    // A category whose folder went by hand still goes from the catalogue.
    fs::remove_all(folder / "Reels");
    // There is no click before this call: after Alpha went, the choice has moved to the remaining
    // category.
    window->RemoveCategory();
    EXPECT_TRUE(library->Catalogue.CatNames.empty());
}

TEST_F(ArtworkLibraryWindowTest, ABadNameIsRefusedAndNothingOutsideTheLibraryIsTouched) {
    fs::create_directories(root / "x" / "General");
    std::ofstream(root / "x" / "keep.txt") << "keep";
    const std::vector<uint8_t> before = ReadAll(folder / "CatFile.oxl");
    window->AddCategory("../x");
    EXPECT_NE(LastMessage().find("cannot be used"), std::string::npos);
    EXPECT_EQ(ReadAll(folder / "CatFile.oxl"), before);
    EXPECT_TRUE(library->Catalogue.CatNames.empty());
    // Deleting is refused for a folder outside the library and also for the library's own folder;
    // only what lies below it may go.
    EXPECT_FALSE(library->KillFolder(root / "x"));
    EXPECT_FALSE(library->KillFolder(folder));
    EXPECT_TRUE(fs::exists(root / "x" / "keep.txt"));
}

TEST_F(ArtworkLibraryWindowTest, ImportsStoreBitmapsUnderTheTypesExtension) {
    window->AddCategory("Reels");
    // The index follows the sorted type names, in which Reel Symbols is last, and not their order
    // in CatFile.oxl.
    window->ComCombo_Click(3);  // "Reel Symbols"
    ASSERT_TRUE(SaveBmp(Picture(6, 4, 0xFF102030u), root / "cherry.bmp"));
    ASSERT_TRUE(SaveBmp(Picture(6, 4), root / "upper.BMP"));
    picked = root / "cherry.bmp";
    window->ImportImage();
    picked = root / "upper.BMP";
    window->ImportImage();
    EXPECT_TRUE(fs::exists(folder / "Reels" / "General" / "cherry.oxs"));
    // The extension match is case-sensitive: upper.BMP holds a valid bitmap, yet it is passed
    // over.
    EXPECT_FALSE(fs::exists(folder / "Reels" / "General" / "upper.oxs"));
    window->ComCombo_Click(3);
    EXPECT_EQ(window->Pictures(), std::vector<std::string>{"cherry"});
    window->CatagoryList_Click(0);
    EXPECT_EQ(window->PreviewFile(), folder / "Reels" / "General" / "cherry.oxs");

    window->ComCombo_Click(0);  // ".ox7": the folder import copies bytes
    // The picked file stands for its folder. Both bitmaps lie there, and again the one ending in
    // .BMP is left out.
    picked = root / "cherry.bmp";
    window->ImportFolder();
    EXPECT_EQ(ReadAll(folder / "Reels" / "General" / "cherry.ox7"), ReadAll(root / "cherry.bmp"));
    EXPECT_FALSE(fs::exists(folder / "Reels" / "General" / "upper.ox7"));
}

}  // namespace
}  // namespace orvex::artwork::test
