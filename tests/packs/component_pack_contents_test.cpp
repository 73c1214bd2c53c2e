#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "built_packs.h"
#include "core/common/status_log.h"
#include "layoutfiles/component_pack.h"
#include "packgen/component_art.h"
#include "packgen/png.h"
#include "platform/message_box.h"
#include "render/model/font_metrics.h"

namespace orvex::packs {
namespace {

using layoutfiles::ComponentElementName;
using layoutfiles::ComponentPackReader;
using packgen::DecodedPicture;
using packgen::DecodePicture;

class ComponentPackContents : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { reader = new ComponentPackReader(BuiltComponentPack()); }
    static void TearDownTestSuite() {
        delete reader;
        reader = nullptr;
    }

    static DecodedPicture Picture(int32_t id) {
        const std::optional<std::vector<uint8_t>> data = reader->ReadElement(id);
        if (!data) {
            ADD_FAILURE() << "element " << id << " (" << ComponentElementName(id) << ") is absent";
            return {};
        }
        return DecodePicture(*data);
    }

    static ComponentPackReader* reader;
};

ComponentPackReader* ComponentPackContents::reader = nullptr;

TEST_F(ComponentPackContents, CarriesTheVersionTheProgramAccepts) {
    EXPECT_EQ(reader->Version(), layoutfiles::RequiredComponentPackVersion);
    const auto info = reader->ReadElement(0);
    ASSERT_TRUE(info.has_value());
    EXPECT_NE(std::string(info->begin(), info->end()).find("10032"), std::string::npos);
}

// The pictures the renderer and the layout loader address by id, at the sizes
// their quads and band coordinates are laid out for.
TEST_F(ComponentPackContents, FixedPicturesArePresentAtTheirSizes) {
    struct Run {
        int32_t first, last, width, height;
    };
    const Run runs[] = {
        {1, 1, 64, 64},        // plain texture
        {2, 2, 1024, 1024},    // start-up splash
        {22, 277, 64, 64},     // lamp number labels
        {302, 310, 64, 96},    // seven-segment digit
        {311, 311, 512, 64},   // alphanumeric glass, set 1
        {312, 328, 64, 96},    // alphanumeric cells, set 1
        {329, 329, 128, 384},  // reel off mask
        {330, 330, 8, 8},      // null picture
        {331, 331, 64, 96},    // seven-segment glass
        {332, 332, 512, 64},   {333, 349, 64, 96}, {350, 350, 512, 64}, {351, 367, 64, 96},
        {368, 368, 512, 64},   {369, 385, 64, 96}, {386, 386, 64, 64},  // square
        {387, 388, 128, 384},   // reel lamp masks for long and short bands
        {525, 543, 8192, 128},  // fonts 0 to 18
    };
    for (const Run& run : runs) {
        for (int32_t id = run.first; id <= run.last; ++id) {
            const DecodedPicture picture = Picture(id);
            EXPECT_EQ(picture.width, run.width) << ComponentElementName(id);
            EXPECT_EQ(picture.height, run.height) << ComponentElementName(id);
        }
    }
}

TEST_F(ComponentPackContents, DefaultReelBandsHoldOneTurnOfTheirSymbols) {
    for (size_t i = 0; i < std::size(packgen::kDefaultReelSymbolCounts); ++i) {
        const int symbols = packgen::kDefaultReelSymbolCounts[i];
        for (int32_t first : {278, 286, 294}) {
            const int32_t id = first + static_cast<int32_t>(i);
            const DecodedPicture band = Picture(id);
            EXPECT_EQ(band.width, packgen::kReelBandWidth) << ComponentElementName(id);
            EXPECT_EQ(band.height, symbols * packgen::kReelSymbolHeight)
                << ComponentElementName(id);
        }
    }
}

// The symbol pass draws the back mask and the back pass the symbol mask over
// it, alpha-tested: the two must split every texel between them.
TEST_F(ComponentPackContents, ReelMasksSplitTheBandBetweenThem) {
    const DecodedPicture backMask = Picture(279);    // DefaultReel8BackMask
    const DecodedPicture symbolMask = Picture(287);  // DefaultReel8SymbolMask
    const DecodedPicture plain = Picture(295);       // DefaultReel8
    ASSERT_EQ(backMask.rgba.size(), symbolMask.rgba.size());
    int symbolTexels = 0;
    for (int y = 0; y < backMask.height; ++y) {
        for (int x = 0; x < backMask.width; ++x) {
            const int sum = backMask.Alpha(x, y) + symbolMask.Alpha(x, y);
            ASSERT_NEAR(sum, 255, 1) << "at " << x << ", " << y;
            ASSERT_EQ(plain.Alpha(x, y), 255) << "at " << x << ", " << y;
            symbolTexels += backMask.Alpha(x, y) == 255 ? 1 : 0;
        }
    }
    EXPECT_GT(symbolTexels, backMask.width * backMask.height / 10);
}

// Picture k of a seven-segment digit lights slot k - 1: the point, then the
// bars driven by bits 6 down to 0 (g, f, e, d, c, b, a).
TEST_F(ComponentPackContents, SevenSegmentPicturesLightTheirOwnSlot) {
    struct Probe {
        int32_t picture;
        int x, y;
    };
    const Probe probes[] = {
        {1, 56, 84},  // point
        {2, 31, 46},  // g
        {3, 14, 28},  // f
        {4, 14, 64},  // e
        {5, 31, 82},  // d
        {6, 48, 64},  // c
        {7, 48, 28},  // b
        {8, 31, 10},  // a
    };
    for (const Probe& own : probes) {
        const DecodedPicture picture = Picture(302 + own.picture);
        EXPECT_GT(picture.Alpha(own.x, own.y), 200) << "picture " << own.picture;
        for (const Probe& other : probes) {
            if (other.picture == own.picture) continue;
            EXPECT_EQ(picture.Alpha(other.x, other.y), 0)
                << "picture " << own.picture << " lights slot of picture " << other.picture;
        }
    }
    const DecodedPicture back = Picture(302);
    for (const Probe& p : probes) EXPECT_EQ(back.Alpha(p.x, p.y), 255);
}

// Picture b + 1 of an alphanumeric set lights the segment of mask bit b.
TEST_F(ComponentPackContents, AlphanumericPicturesLightTheSegmentOfTheirBit) {
    struct Probe {
        int x, y;
    };
    const Probe probes[16] = {
        {31, 10}, {48, 28}, {48, 64}, {31, 82}, {14, 64}, {14, 28}, {22, 28}, {31, 28},
        {40, 28}, {40, 46}, {40, 64}, {31, 64}, {22, 64}, {22, 46}, {56, 84}, {56, 84},
    };
    for (int32_t k = 1; k <= 16; ++k) {
        const DecodedPicture picture = Picture(312 + k);
        const Probe& own = probes[k - 1];
        EXPECT_GT(picture.Alpha(own.x, own.y), 200) << "picture " << k;
        for (int32_t other = 1; other <= 14; ++other) {
            if (other == k) continue;
            EXPECT_EQ(picture.Alpha(probes[other - 1].x, probes[other - 1].y), 0)
                << "picture " << k << " lights the segment of picture " << other;
        }
    }
    // The comma is the point with a tail.
    EXPECT_EQ(Picture(312 + 15).Alpha(52, 92), 0);
    EXPECT_GT(Picture(312 + 16).Alpha(52, 92), 100);
}

// Every glyph's ink lies inside its own columns of the strip, and every
// listed glyph but the space has ink, so no glyph shows part of a neighbour.
TEST_F(ComponentPackContents, FontMapsFollowTheGlyphTable) {
    const render::FontMetrics metrics = render::InitFontMetrics();
    std::vector<int> owner(packgen::kFontStripWidth, -1);
    for (int code = 0; code < 256; ++code) {
        for (int x = metrics.GlyphOffset[code];
             x < metrics.GlyphOffset[code] + metrics.GlyphWidth[code]; ++x) {
            owner[x] = code;
        }
    }
    for (int32_t font = 0; font <= 18; ++font) {
        const DecodedPicture strip = Picture(525 + font);
        ASSERT_EQ(strip.width, packgen::kFontStripWidth);
        std::vector<bool> inked(256, false);
        for (int x = 0; x < strip.width; ++x) {
            bool columnInked = false;
            for (int y = 0; y < strip.height && !columnInked; ++y) columnInked = strip.Alpha(x, y);
            if (!columnInked) continue;
            ASSERT_GE(owner[x], 0) << "font " << font << " has ink outside any glyph at x " << x;
            inked[owner[x]] = true;
        }
        for (int code = 33; code < 256; ++code) {
            if (metrics.GlyphWidth[code] > 0) {
                EXPECT_TRUE(inked[code]) << "font " << font << " lacks glyph " << code;
            }
        }
    }
}

// The pictures the front-end screens and mini-games draw.
TEST_F(ComponentPackContents, ScreenPicturesArePresent) {
    const int frontEnd[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13,
                            14, 15, 16, 17, 18, 22, 23, 24, 25, 26, 28, 29, 32,
                            33, 34, 35, 36, 37, 38, 41, 43, 44, 45, 46, 47, 48};
    const int gamesBack[] = {1,  2,  8,  14, 15, 16, 17, 30, 31, 32, 33, 34, 35, 36, 37,
                             38, 39, 40, 47, 48, 49, 50, 51, 52, 53, 55, 56, 57, 58, 59};
    for (int n : frontEnd) EXPECT_GT(Picture(653 + n).width, 0) << "NewIntro" << n;
    for (int n : gamesBack) EXPECT_GT(Picture(397 + n).width, 0) << "GamesBack" << n;
    // The main menu cuts each button out of whole-screen sheets.
    for (int n : {2, 3, 4}) {
        const DecodedPicture sheet = Picture(653 + n);
        EXPECT_EQ(sheet.width, sheet.height) << "NewIntro" << n;
    }
    EXPECT_EQ(Picture(653 + 47).width, 865);
    EXPECT_EQ(Picture(653 + 47).height, 674);
}

class ComponentPackInProgram : public TempFolderTest {};

// The layout loader unpacks default bands by name into the components folder.
TEST_F(ComponentPackInProgram, UnpacksADefaultBandAsItsFile) {
    std::ofstream(root / "Components.cpf", std::ios::binary)
        .write(reinterpret_cast<const char*>(BuiltComponentPack().data()),
               static_cast<std::streamsize>(BuiltComponentPack().size()));
    std::string layoutName = "Test";
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors(layoutName, boxes);
    layoutfiles::ComponentPack pack(errors, boxes, root);
    ASSERT_TRUE(pack.UnpackComponent(297));
    const DecodedPicture band = DecodePicture(ReadBytes(root / "DefaultReel16.png"));
    EXPECT_EQ(band.height, 16 * packgen::kReelSymbolHeight);
    EXPECT_TRUE(errors.Lines().empty());
}

// Two generations from the same sources give the same bytes.
TEST(ComponentPackGeneration, IsReproducible) {
    EXPECT_TRUE(packgen::BuildComponentPack(Sources()) == BuiltComponentPack());
}

}  // namespace
}  // namespace orvex::packs
