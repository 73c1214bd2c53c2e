/*
 * Feeds small art scripts, written inline, through the parser, the painter and the element
 * builder, and checks both what they produce and what they refuse. Parsing turns text into font
 * maps and pictures with their drawing commands. Painting then runs one picture's commands with a
 * typeface cache and gives a canvas whose pixels can be read. The last test goes through a file on
 * disk, because the builder takes a path and not text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "built_packs.h"
#include "packgen/art_script.h"
#include "packgen/component_art.h"

namespace orvex::packs {
namespace {

using packgen::ParseArtScript;

TEST(ArtScript, ReadsPicturesAndFonts) {
    const packgen::ArtScript script = ParseArtScript(
        "# heading\n"
        "font 16 DejaVuSans.ttf #FFE070\n"
        "picture NewIntro0.png 64 32 2047 1023\n"
        "rect 0 0 10 10 #102030  # trailing comment\n"
        "text 5 5 20 #FFFFFF centre DejaVuSans.ttf \"Two words\"\n");
    ASSERT_EQ(script.fontMaps.size(), 1u);
    EXPECT_EQ(script.fontMaps[0].number, 16);
    // The colour is held as fractions of 255, so E0 (224) becomes about 0.878 and needs a
    // tolerance.
    EXPECT_NEAR(script.fontMaps[0].colour.g, 0xE0 / 255.0f, 1e-6);
    ASSERT_EQ(script.pictures.size(), 1u);
    const packgen::PictureSource& picture = script.pictures[0];
    EXPECT_EQ(picture.name, "NewIntro0.png");
    EXPECT_EQ(picture.pixelWidth, 64);
    EXPECT_EQ(picture.virtualHeight, 1023.0f);
    ASSERT_EQ(picture.commands.size(), 2u);
    // Four coordinates and the colour make five; the trailing comment must add none.
    EXPECT_EQ(picture.commands[0].arguments.size(), 5u);
    // The quotes are dropped and the space between them does not split the argument.
    EXPECT_EQ(picture.commands[1].arguments.back(), "Two words");
    // Lines count from 1 and include comment lines: heading 1, font 2, picture 3, rect 4, text 5.
    EXPECT_EQ(picture.commands[1].line, 5);
}

TEST(ArtScript, RejectsFaultsNamingTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"rect 0 0 1 1 #FFFFFF\n", "art line 1: rect outside a picture"},
        {"picture A.png 8 8 8 8\nsparkle 1\n", "art line 2: unknown command sparkle"},
        {"picture A.png 8 8 8 8\nrect 0 0 1 #FFFFFF\n", "art line 2: rect takes 5 arguments"},
        {"picture A.png 0 8 8 8\n", "art line 1: expected a whole number from 1 to 8192: 0"},
        {"picture A.png 8 8 8\n", "art line 1: picture takes five arguments"},
        {"font 128 DejaVuSans.ttf #FFFFFF\n", "art line 1: expected a whole number from 0 to 127"},
        {"font 1 ../evil.ttf #FFFFFF\n", "art line 1: font files are bare names"},
        {"font 1 DejaVuSans.ttf #FFF\n", "art line 1: bad colour #FFF"},
        {"picture A.png 8 8 8 8\npoly #FFFFFF 0 0 1 1\n", "art line 2: poly takes a colour"},
        {"picture A.png 8 8 8 8\ntext 0 0 9 #FFFFFF left a/b.ttf \"x\"\n",
         "art line 2: font files are bare names"},
        {"picture A.png 8 8 8 8\ntext 0 0 9 #FFFFFF left A.ttf \"x\n",
         "art line 2: unterminated text"},
    };
    for (const Case& c : cases) {
        try {
            ParseArtScript(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const std::runtime_error& e) {
            // The message is searched for as a substring, so the parser may add detail around it.
            // A failed case is only recorded, and the rest still run.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " lacks " << c.message;
        }
    }
}

TEST(ArtScript, PaintsInTheVirtualSpaceAndFaultsBadNumbersWhenPainting) {
    packgen::TypefaceCache typefaces(ORVEX_PACK_FONT_DIR);
    // A 4 x 4 picture over a 100 x 100 space: the rectangle fills its left half,
    // then a hole is cleared in the top-left pixel.
    const packgen::ArtScript script = ParseArtScript(
        "picture A.png 4 4 100 100\nrect 0 0 50 100 #FF0000\nclear 0 0 25 25\n"
        "picture B.png 4 4 4 4\nrect 0 0 x 4 #FF0000\n");
    // Each pixel spans 25 units, so the rectangle's edge at 50 falls between columns 1 and 2, and
    // the cleared square covers pixel (0, 0) alone.
    const packgen::Canvas canvas = packgen::PaintPicture(script.pictures[0], typefaces);
    EXPECT_EQ(canvas.Pixel(0, 0).a, 0.0f);
    EXPECT_EQ(canvas.Pixel(1, 3).a, 1.0f);
    EXPECT_EQ(canvas.Pixel(1, 3).r, 1.0f);
    EXPECT_EQ(canvas.Pixel(2, 3).a, 0.0f);
    // The "x" in picture B got through the parser above; it is converted to a number, and refused,
    // only here.
    EXPECT_THROW(packgen::PaintPicture(script.pictures[1], typefaces), std::runtime_error);
}

class ArtSources : public TempFolderTest {};

TEST_F(ArtSources, ElementsNamedWronglyOrTwiceAreRefused) {
    const char* scripts[] = {
        "picture NoSuchElement.png 8 8 8 8\n",
        "font 3 DejaVuSans.ttf #FFFFFF\nfont 3 DejaVuSans-Bold.ttf #FFFFFF\n",
        "picture NewIntro0.png 8 8 8 8\npicture NewIntro0.png 8 8 8 8\n",
    };
    for (const char* script : scripts) {
        const fs::path art = root / "bad.art";
        // The temporary stream closes at the end of the statement, so the script is fully on disk
        // before the builder opens it.
        std::ofstream(art, std::ios::trunc) << script;
        EXPECT_THROW(packgen::BuildComponentElements({art, ORVEX_PACK_FONT_DIR}),
                     std::runtime_error)
            << script;
    }
}

}  // namespace
}  // namespace orvex::packs
