// The designer's picture buttons of the display tabs: the Segs tab's
// "Delete" and "Alpha Display Import Select".

#include "artwork/alpha_import.h"
#include "artwork/artwork_dialogs.h"
#include "artwork_fixture.h"

namespace orvex::artwork::test {
namespace {

// Drives picture deletion and alpha import through a picker that records each request and returns
// a preset answer, so a test plays the user by setting that answer. Results are read from the
// fixture's folder, the last message and the recorded texture calls. The picker reads the answer
// when it is called, so one test can go from a chosen file to a cancelled dialog.
struct DesignerPicturesTest : ArtworkFixture {
    LampMap map;
    render::LayoutModel layout;
    std::vector<FilePick> asked;
    std::optional<fs::path> answer;
    FilePicker pick = [this](const FilePick& p) {
        asked.push_back(p);
        return answer;
    };
};

TEST_F(DesignerPicturesTest, DeleteRemovesTheChosenSevenSegmentPictureAndEmptiesItsSlot) {
    ArtworkDialogs dialogs(map, layout, pick);
    for (const char* name : {"7Seg3.png", "7Seg4.png", "7SegGlass.png"})
        ASSERT_TRUE(SavePng(Picture{2, 2, MakeArgb(255, 1, 2, 3)}, ctx.File(name)));

    // With -1 nothing is chosen, so the call ends in the message and touches no texture.
    dialogs.Clear7SegBMP(ctx, -1, &textures);
    EXPECT_EQ(LastMessage(), "You must select an image to delete");
    EXPECT_TRUE(textures.calls.empty());

    // "Seg 3" is picture 4.
    dialogs.Clear7SegBMP(ctx, 4, &textures);
    EXPECT_FALSE(fs::exists(ctx.File("7Seg4.png")));
    EXPECT_TRUE(fs::exists(ctx.File("7Seg3.png")));
    // Picture 9 is the glass: its file has a name of its own, but its slot is still numbered,
    // hence "7Seg9" below.
    dialogs.Clear7SegBMP(ctx, 9, &textures);
    EXPECT_FALSE(fs::exists(ctx.File("7SegGlass.png")));
    // A picture already gone still empties its slot, and nothing is logged.
    dialogs.Clear7SegBMP(ctx, 4, &textures);
    EXPECT_EQ(textures.calls, (std::vector<std::string>{"7Seg4", "7Seg9", "7Seg4"}));
    EXPECT_TRUE(errors.Lines().empty());
}

TEST_F(DesignerPicturesTest, AlphaImportCopiesTheFileOverTheChosenPictureAndRemakesItsTexture) {
    AlphaDisplayImportModel form(pick);
    form.Form_Load();
    EXPECT_TRUE(form.Shown);
    EXPECT_EQ(form.ImportSelect, 0);  // "Background"

    // A .bmp keeps its bytes under the .png name.
    const std::vector<uint8_t> bytes{'B', 'M', 1, 2, 3, 4};
    // Six bytes that are no complete bitmap: finding them again under the .png name shows a plain
    // copy, with no decoding on the way.
    ASSERT_TRUE(WriteWholeFile(root / "segment.bmp", bytes));
    answer = root / "segment.bmp";
    struct Case {
        int32_t option;
        std::string title, file, texture;
    };
    // Option 17 goes by two names, AlphaGlassAlpha.png on disk and AlphaSeg17 as a texture; the
    // other options share one.
    const Case cases[] = {
        {0, "Open Alpha Display Bitmap - Alpha1 Background", "AlphaSeg0.png", "AlphaSeg0"},
        {3, "Open Alpha Display Bitmap - Alpha1 Segment3", "AlphaSeg3.png", "AlphaSeg3"},
        {16, "Open Alpha Display Bitmap - Alpha1 Segment16", "AlphaSeg16.png", "AlphaSeg16"},
        {17, "Open Alpha Display Bitmap - Alpha1 Glass Layer", "AlphaGlassAlpha.png", "AlphaSeg17"},
    };
    for (const Case& c : cases) {
        form.ImportSelect = c.option;
        form.LoadAlphaDialog(ctx, 1, &textures);
        // Stops the test here if the picker was not run, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().title, c.title);
        EXPECT_EQ(asked.back().filter, std::string(kOpenFilter));
        EXPECT_EQ(asked.back().flags, kOpenFlags);
        EXPECT_EQ(ReadAll(ctx.File(c.file)), bytes) << c.file;
        EXPECT_EQ(textures.calls.back(), c.texture);
    }
    EXPECT_TRUE(form.Shown);  // the window stays open

    // Cancelled: nothing is written or remade.
    answer.reset();
    textures.calls.clear();
    form.ImportSelect = 5;
    form.LoadAlphaDialog(ctx, 0, &textures);
    EXPECT_FALSE(fs::exists(ctx.File("AlphaSeg5.png")));
    EXPECT_TRUE(textures.calls.empty());

    form.ImportSelect = -1;
    // The list still holds the earlier requests, so an unchanged count is what shows that -1 is
    // refused before the picker runs.
    const size_t dialogs = asked.size();
    form.LoadAlphaDialog(ctx, 0, &textures);
    EXPECT_EQ(LastMessage(), "You must select the segment or background you wish to import.");
    EXPECT_EQ(asked.size(), dialogs);
}

}  // namespace
}  // namespace orvex::artwork::test
