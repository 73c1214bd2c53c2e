// The lamp importer: which names it takes, where it puts each lamp, its key
// colour and its options window.

#include "artwork/lamp_importer.h"
#include "artwork_fixture.h"

namespace orvex::artwork::test {
namespace {

// Follows a lamp picture from its file name to its place in the layout. The name gives x, y and
// lamp number; the importer then looks for a canvas that is free at that place, pastes the picture
// without its key colour and fits the lamp's rectangle to the art. The importer and the lamp-art
// tools work on the same map and layout, so the checks read the results there and in the saved
// Back On pictures.
TEST(ArtworkLampFileNameTest, NamesGiveThreeNumbersOrAreSkipped) {
    struct Case {
        const char* name;
        bool taken;
        int32_t x, y, lamp;
    };
    // The fourth part may be empty or hold one more underscore, but a name of six fields is
    // refused, as is an upper-case extension. The lamp number is cut to eight bits: 261 - 256 = 5,
    // and -1 becomes 255.
    const Case cases[] = {
        {"100_200_5_ab.bmp", true, 100, 200, 5},
        {"100_200_5_abOn_x.bmp", true, 100, 200, 5},
        {"7_8_255_.bmp", true, 7, 8, 255},
        {"100_200_261_.bmp", true, 100, 200, 5},  // the low eight bits
        {"3_4_-1_.bmp", true, 3, 4, 255},
        {"1_2_3_4_5_6.bmp", false, 0, 0, 0},
        {"100_200_5_ab.BMP", false, 0, 0, 0},
        {"lamp.bmp", false, 0, 0, 0},
        {"x_2_3_ab.bmp", true, 0, 2, 3},  // a field without a number gives 0
    };
    for (const Case& c : cases) {
        std::optional<LampFileName> parsed = ParseLampFileName(c.name);
        ASSERT_EQ(parsed.has_value(), c.taken) << c.name;
        if (!parsed) continue;
        EXPECT_EQ(parsed->x, c.x) << c.name;
        EXPECT_EQ(parsed->y, c.y) << c.name;
        EXPECT_EQ(parsed->lamp, c.lamp) << c.name;
    }
}

// Members are built in the order declared: the tools need the map and layout, and the importer
// needs all three, so this order must stay.
struct ArtworkLampImporterTest : ArtworkFixture {
    LampMap map;
    render::LayoutModel layout;
    LampArtTools tools{map, layout};
    LampImporter importer{map, tools, layout};
    fs::path import;

    void SetUp() override {
        ArtworkFixture::SetUp();
        import = root / "Import";
        fs::create_directories(import);
        // Fitting works only inside the machine area, so it must be large enough to hold the lamps
        // placed at 100 to 300.
        layout.Settings.LayoutMachineW = 1000;
        layout.Settings.LayoutMachineH = 800;
    }
    // A w x h lamp picture, red on a magenta background corner.
    void LampFile(const std::string& name, int32_t w, int32_t h) {
        Picture p(w, h, MakeArgb(255, 255, 0, 0));
        // SetPixelARGB counts rows from the bottom while AtTop counts from the top. In a picture 8
        // high placed at (100, 200), this pixel ends up at (100, 207).
        p.SetPixelARGB(0, 0, MakeArgb(255, 255, 0, 255));
        ASSERT_TRUE(SaveBmp(p, import / name));
    }
};

TEST_F(ArtworkLampImporterTest, LampsGoToTheFirstFreeCanvasAndAreFittedToTheirArt) {
    LampFile("100_200_5_ab.bmp", 10, 8);
    LampFile("105_202_6_ab.bmp", 10, 8);  // overlaps lamp 5: next canvas
    LampFile("300_300_7_ab.bmp", 4, 4);
    LampFile("2100_5_8_ab.bmp", 4, 4);  // beyond the canvas: placed, nothing pasted
    LampFile("notes.bmp", 4, 4);
    // Kept to show at the end that the import leaves the user's own file as it was.
    const std::vector<uint8_t> user = ReadAll(import / "100_200_5_ab.bmp");
    importer.Open();
    importer.Ok(ctx, import, &textures);
    EXPECT_FALSE(importer.Shown());
    EXPECT_EQ(layout.Lamps[5].LampBGSelect, 0);
    EXPECT_EQ(layout.Lamps[6].LampBGSelect, 1);
    EXPECT_EQ(layout.Lamps[7].LampBGSelect, 0);
    EXPECT_EQ(layout.Lamps[8].LampX, 2100);
    // Still the picture's own width: with nothing pasted there is no art to fit to.
    EXPECT_EQ(layout.Lamps[8].LampW, 4);
    // The magenta bottom-left pixel was the key: the art is the rest, and
    // the fitted rectangle is one pixel around it.
    EXPECT_EQ(layout.Lamps[7].LampX, 299);
    EXPECT_EQ(layout.Lamps[7].LampY, 299);
    // Without its corner pixel the art still spans 300 to 303 both ways, so the size is 303 - 300
    // + 2 = 5.
    EXPECT_EQ(layout.Lamps[7].LampW, 5);
    EXPECT_EQ(layout.Lamps[7].LampH, 5);
    const Picture back0 = Load(ctx.BackOn(0));
    EXPECT_EQ(back0.AtTop(101, 200), MakeArgb(255, 255, 0, 0));
    EXPECT_EQ(back0.AtTop(100, 207), kKeyColour);
    EXPECT_EQ(Load(ctx.BackOn(1)).AtTop(106, 202), MakeArgb(255, 255, 0, 0));
    // Map layers count from 1 and Back On pictures from 0, so layer 2 belongs to BackOn(1).
    EXPECT_EQ(map.At(2, 106, 202), 1);
    EXPECT_EQ(ReadAll(import / "100_200_5_ab.bmp"), user);
    auto skipped = [&](const std::string& name) {
        return std::any_of(errors.Lines().begin(), errors.Lines().end(),
                           [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    EXPECT_TRUE(skipped("notes.bmp"));
}

TEST_F(ArtworkLampImporterTest, ALampCoveredOnAllFourCanvasesLandsOnTheFirst) {
    std::array<Picture, 4> canvases{NewCanvas(), NewCanvas(), NewCanvas(), NewCanvas()};
    render::LampRecord lamp;
    lamp.LampX = 10, lamp.LampY = 10, lamp.LampW = 5, lamp.LampH = 5;
    for (int32_t k = 0; k < 3; ++k) {
        // The far edge is included in the search: 10 + 5 = 15, so a single pixel at (15, 15) makes
        // the canvas taken. The marks add up from pass to pass, which pushes the answer on to 1, 2
        // and 3.
        canvases[size_t(k)].SetTop(15, 15, 0xFF010101u);  // the rectangle's far corner
        EXPECT_EQ(LampImporter::FindFreeBackground(canvases, lamp), k + 1);
    }
    canvases[3].SetTop(10, 10, 0xFF010101u);
    EXPECT_EQ(LampImporter::FindFreeBackground(canvases, lamp), 0);
}

TEST_F(ArtworkLampImporterTest, TheColourBoxesStayInRange) {
    importer.Open();
    importer.SetTransparencyOpt(1);
    EXPECT_TRUE(importer.ColourBoxesEnabled());
    importer.SetColourText(0, "300");
    importer.SetColourText(1, "-4");
    importer.SetColourText(2, "2.5");
    EXPECT_EQ(importer.ColourText(0), "255");
    EXPECT_EQ(importer.ColourText(1), "0");
    // The boxes are red, green and blue from the high byte down: 255, 0 and 2, the last from
    // "2.5".
    EXPECT_EQ(importer.Key().LampImportKeyColour, 0xFF0002u);
    // Opening the window again puts the transparency option back to 0.
    importer.Open();
    EXPECT_EQ(importer.TransparencyOpt(), 0);
}

TEST_F(ArtworkLampImporterTest, CancelChangesNothing) {
    LampFile("100_200_5_ab.bmp", 10, 8);
    importer.Open();
    importer.Cancel();
    EXPECT_FALSE(importer.Shown());
    EXPECT_FALSE(fs::exists(ctx.BackOn(0)));
    EXPECT_EQ(layout.Lamps[5].LampW, 0);
}

}  // namespace
}  // namespace orvex::artwork::test
