// The lamp map built from the background pictures, its Map file, and the
// lamp-art tools that fill over it.

#include "artwork/lamp_map.h"
#include "artwork/lamp_art.h"
#include "artwork_fixture.h"

namespace orvex::artwork::test {
namespace {

// Builds lamp maps from Back On pictures with a few known points and runs the lamp-art tools over
// them. A layer's art is found by comparing its picture with the Back Off picture; the result is
// kept in the map, in the Map file and in a MapPic picture. The tools share that map and the
// layout, and fit, copy, move or delete one connected piece at a time. Layers count from 1 but
// Back On pictures from 0, so layer 2 is read from BackOn(1).
struct ArtworkLampMapTest : ArtworkFixture {
    LampMap map;
    render::LayoutModel layout;
    LampArtTools tools{map, layout};

    void SetUp() override {
        ArtworkFixture::SetUp();
        layout.Settings.LayoutMachineW = 1000;
        layout.Settings.LayoutMachineH = 800;
    }
    // Back On layer `layer` with art (a colour of its own) on the given points.
    void Art(int32_t layer, std::initializer_list<std::pair<int32_t, int32_t>> points,
             Argb colour = MakeArgb(255, 200, 100, 50)) {
        // Starts from a blank canvas, so a second call for the same layer replaces its art and
        // does not add to it.
        Picture back = NewCanvas();
        for (auto [x, y] : points) back.SetTop(x, y, colour);
        ASSERT_TRUE(SavePng(back, ctx.BackOn(layer - 1)));
        // The map is rebuilt from the saved file, so that picture and map agree before a tool is
        // run.
        ASSERT_TRUE(map.CreateMapsFromBackground(ctx, layer));
    }
};

TEST_F(ArtworkLampMapTest, ArtIsWhatDiffersFromTheOffPictureAndIsNotBlack) {
    Picture off = NewCanvas();
    off.SetTop(1, 0, MakeArgb(255, 5, 5, 5));
    // The same colour as the lit picture but with alpha 0, to show that alpha takes no part in the
    // comparison.
    off.SetTop(2, 0, MakeArgb(0, 7, 7, 7));
    ASSERT_TRUE(SavePng(off, ctx.BackOff()));
    Picture on = NewCanvas();
    on.SetTop(0, 0, MakeArgb(255, 1, 1, 1));  // over black off: art
    on.SetTop(1, 0, MakeArgb(255, 0, 0, 0));  // black over non-black: none
    on.SetTop(2, 0, MakeArgb(255, 7, 7, 7));  // same colour, other alpha: none
    on.SetTop(10, 20, MakeArgb(255, 9, 9, 9));
    ASSERT_TRUE(SavePng(on, ctx.BackOn(1)));
    ASSERT_TRUE(map.CreateMapsFromBackground(ctx, 2));
    EXPECT_EQ(map.At(2, 0, 0), 1);
    EXPECT_EQ(map.At(2, 1, 0), 0);
    EXPECT_EQ(map.At(2, 2, 0), 0);
    EXPECT_EQ(map.At(1, 0, 0), 0);
    const std::vector<uint8_t> file = ReadAll(ctx.File("Map"));
    ASSERT_EQ(file.size(), kLampMapBytes);
    // The four layers lie side by side for each pixel, row by row: (20 * 2048 + 10) * 4 = 163880,
    // plus 1 for layer 2.
    EXPECT_EQ(file[163881], 1);  // layer 2 at (10, 20)
    const Picture pic = Load(ctx.File("MapPic2.png"));
    EXPECT_EQ(pic.AtTop(10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(pic.AtTop(11, 20), kKeyColour);
}

TEST_F(ArtworkLampMapTest, AMissingBackOnPictureIsCreatedBlankAndTheLayerIsEmpty) {
    ASSERT_TRUE(map.CreateMapsFromBackground(ctx, 3));
    EXPECT_EQ(Load(ctx.BackOn(2)), NewCanvas());
    EXPECT_EQ(std::count(map.Bytes().begin(), map.Bytes().end(), 1), 0);
    // Beside a smaller background the blank layer takes its size.
    ASSERT_TRUE(SavePng(Picture(64, 48), ctx.BackOff()));
    ASSERT_TRUE(map.CreateMapsFromBackground(ctx, 4));
    EXPECT_EQ(Load(ctx.BackOn(3)).Width(), 64);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ArtworkLampMapTest, AMapFileOfAnyOtherLengthIsNotRead) {
    // One byte short, one byte over and empty. The bytes are all 1, so a partial read would show
    // up as art at (0, 0).
    for (size_t length : {kLampMapBytes - 1, kLampMapBytes + 1, size_t(0)}) {
        ASSERT_TRUE(WriteWholeFile(ctx.File("Map"), std::vector<uint8_t>(length, 1)));
        EXPECT_EQ(map.LoadMapFile(ctx), 0) << length;
        EXPECT_EQ(map.At(1, 0, 0), 0);
    }
    ASSERT_TRUE(WriteWholeFile(ctx.File("Map"), std::vector<uint8_t>(kLampMapBytes, 1)));
    EXPECT_EQ(map.LoadMapFile(ctx), 1);
    EXPECT_EQ(map.At(3, 2047, 2047), 1);
}

TEST_F(ArtworkLampMapTest, TheLoadReadsAWholeMapFromANewPackageAndRebuildsOtherwise) {
    Art(1, {{3, 4}});
    // A whole Map file that says otherwise, to tell a read from a rebuild.
    std::vector<uint8_t> other(kLampMapBytes, 0);
    // The file has art only where the pictures have none, and the pictures only where the file has
    // none. The two points checked below therefore tell a read from a rebuild.
    other[LampMap::Offset(4, 7, 7)] = 1;
    struct Case {
        size_t length;
        int32_t version;
        bool read;
    };
    for (const Case c : {Case{kLampMapBytes, 10009, true}, Case{kLampMapBytes, 10008, false},
                         Case{kLampMapBytes - 1, 10009, false}}) {
        std::vector<uint8_t> bytes = other;
        bytes.resize(c.length, 0);
        ASSERT_TRUE(WriteWholeFile(ctx.File("Map"), bytes));
        // A new map for each case, so that nothing read in the case before can pass for a result.
        LampMap fresh;
        textures.calls.clear();
        fresh.CreateMaps(ctx, c.version, &textures);
        EXPECT_EQ(fresh.At(4, 7, 7), c.read ? 1 : 0) << c.length << " " << c.version;
        EXPECT_EQ(fresh.At(1, 3, 4), c.read ? 0 : 1) << c.length << " " << c.version;
        // A rebuild also writes the file again: the one cut a byte short is back to full length.
        EXPECT_EQ(fs::file_size(ctx.File("Map")), kLampMapBytes);
        EXPECT_EQ(textures.calls, (std::vector<std::string>{"Map1", "Map2", "Map3", "Map4"}));
    }
}

TEST_F(ArtworkLampMapTest, UpdatesOutsideTheLayersDoNothing) {
    map.UpdateSingleMap(ctx, 0, &textures);
    // Layer 1 is valid, but with 5 beside it the whole call does nothing.
    map.UpdateMaps(ctx, 1, 5, &textures);
    EXPECT_TRUE(textures.calls.empty());
    EXPECT_FALSE(fs::exists(ctx.File("Map")));
    map.UpdateSingleMap(ctx, 2, &textures);
    EXPECT_EQ(textures.calls, (std::vector<std::string>{"Map2", "BackOn1"}));
}

TEST_F(ArtworkLampMapTest, AutoSizeFitsTheRectangleAroundTheConnectedArt) {
    Art(1, {{10, 20}});
    ASSERT_EQ(tools.LampAutoSize(5, 10, 20), 1);
    const render::LampRecord& l = layout.Lamps[5];
    EXPECT_EQ(l.LampX, 9);
    EXPECT_EQ(l.LampY, 19);
    // The rectangle starts one pixel before the art and ends on its last pixel: from 9 to 10 is a
    // width of 2.
    EXPECT_EQ(l.LampW, 2);
    EXPECT_EQ(l.LampH, 2);

    Picture block = NewCanvas();
    for (int32_t x = 100; x <= 119; ++x)
        for (int32_t y = 50; y <= 59; ++y) block.SetTop(x, y, 0xFF404040u);
    // Pieces connect by their sides only. Had this pixel counted, the width would be 120 - 100 + 2
    // = 22 and not 21.
    block.SetTop(120, 60, 0xFF404040u);  // touches only at a corner
    ASSERT_TRUE(SavePng(block, ctx.BackOn(0)));
    ASSERT_TRUE(map.CreateMapsFromBackground(ctx, 1));
    ASSERT_EQ(tools.LampAutoSize(6, 105, 55), 1);
    EXPECT_EQ(layout.Lamps[6].LampX, 99);
    EXPECT_EQ(layout.Lamps[6].LampY, 49);
    EXPECT_EQ(layout.Lamps[6].LampW, 21);
    EXPECT_EQ(layout.Lamps[6].LampH, 11);

    // A value set beforehand, to show that a failed fit leaves the lamp's record alone.
    layout.Lamps[7].LampW = 33;
    EXPECT_EQ(tools.LampAutoSize(7, 1001, 55), 0);  // beyond the machine area
    EXPECT_EQ(tools.LampAutoSize(7, 500, 500), 0);  // no art
    EXPECT_EQ(layout.Lamps[7].LampW, 33);
}

TEST_F(ArtworkLampMapTest, SendCopyAndDeleteMoveOneConnectedPiece) {
    const Argb colour = MakeArgb(255, 200, 100, 50);
    Art(1, {{10, 10}, {11, 10}, {12, 11}}, colour);  // (12, 11) only touches at a corner
    Art(2, {});
    // Copying must leave the source picture alone, so its bytes are compared after the call.
    const std::vector<uint8_t> layer1 = ReadAll(ctx.BackOn(0));

    tools.CopyLamp(ctx, 1, 2, 10, 10, &textures);
    EXPECT_EQ(ReadAll(ctx.BackOn(0)), layer1);
    Picture two = Load(ctx.BackOn(1));
    EXPECT_EQ(two.AtTop(11, 10), colour);
    EXPECT_EQ(two.AtTop(12, 11), kKeyColour);
    EXPECT_EQ(map.At(2, 11, 10), 1);

    tools.DeleteLamp(ctx, 2, 10, 10, &textures);
    EXPECT_EQ(Load(ctx.BackOn(1)).AtTop(10, 10), kKeyColour);
    EXPECT_EQ(map.At(2, 10, 10), 0);

    // PingLamp moves the piece: it leaves layer 1 and appears in layer 3, which had no picture
    // until now. The neighbours at (10, 10) and (11, 10) are a separate piece and stay.
    tools.PingLamp(ctx, 1, 3, 12, 11, &textures);
    EXPECT_EQ(Load(ctx.BackOn(0)).AtTop(12, 11), kKeyColour);
    EXPECT_EQ(Load(ctx.BackOn(0)).AtTop(10, 10), colour);
    EXPECT_EQ(Load(ctx.BackOn(2)).AtTop(12, 11), colour);
    EXPECT_EQ(map.At(1, 12, 11), 0);
    EXPECT_EQ(map.At(3, 12, 11), 1);

    // A point without art changes no file.
    const std::vector<uint8_t> before = ReadAll(ctx.BackOn(0));
    // Cleared so that the check below sees only the two calls made on an empty point.
    textures.calls.clear();
    tools.PingLamp(ctx, 1, 2, 500, 500, &textures);
    tools.DeleteLamp(ctx, 1, 500, 500, &textures);
    EXPECT_EQ(ReadAll(ctx.BackOn(0)), before);
    EXPECT_TRUE(textures.calls.empty());
}

TEST_F(ArtworkLampMapTest, TheFillStopsAtTheCanvasEdge) {
    // In a buffer stored row by row these two pixels are neighbours, as (2047, 5) is followed by
    // (0, 6). A fill that ran over the edge would join them and stretch the rectangle to x = 0.
    Art(1, {{2047, 5}, {0, 6}});
    // A point on the limit itself is accepted, so a width of 2047 lets the last column be fitted.
    layout.Settings.LayoutMachineW = 2047;
    ASSERT_EQ(tools.LampAutoSize(0, 2047, 5), 1);
    EXPECT_EQ(layout.Lamps[0].LampW, 2);
    EXPECT_EQ(layout.Lamps[0].LampX, 2046);
}

TEST_F(ArtworkLampMapTest, ThePopUpOffersOnlyLayersWithoutArtAtThePoint) {
    Art(2, {{50, 50}});
    Art(4, {{50, 50}});
    EXPECT_EQ(tools.CheckForMenuEnable(50, 50, 4), 1);
    // Entry 0 is layer 1, so the two layers with art at the point are entries 1 and 3.
    EXPECT_EQ(tools.MenuLayerEnabled, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(tools.CheckForMenuEnable(50, 50, 5), 0);
    EXPECT_EQ(tools.CheckForMenuEnable(5000, 50, 4), 0);
}

}  // namespace
}  // namespace orvex::artwork::test
