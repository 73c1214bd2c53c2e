/*
 * Draws whole front end frames on a recording device and checks the pictures, vertices, colours,
 * states and texts that come out. The fixture gives each picture a texture of its own and maps the
 * pointer back to a number, so Frame(), which steps the animations and then renders, returns a
 * frame as a list of picture numbers. Texts go to a recorder and hook calls to vectors. Tests
 * change the state, the library or the online data between frames; the mini-game tests add a
 * client whose state they fill by hand. Some tests call plain functions such as WrapNotes,
 * RedrawNeeded and PlainPounds without drawing.
 */
#include "frontend/front_end_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include "gfx/picture_files.h"
#include "layoutfiles/game_viewer.h"
#include "library_fixture.h"
#include "online/lobby.h"
#include "online/online_client.h"
#include "platform/gfx/recording_device.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "render/model/font_metrics.h"
#include "render/panel/device_setup.h"
#include "render/panel/panel_textures.h"

namespace orvex::frontend::test {
namespace {

namespace gfx = platform::gfx;

struct RecordedText {
    std::string text;
    float x, y;
    uint8_t font;
    D3DColor colour;
    float scale;
    float maxWidth;
    int32_t blend;
};

// Takes the place of the text renderer and keeps the calls in drawing order, which tests use to
// find a text by its index. scaleY is not kept, so no test here can see it.
class TextRecorder final : public FrontEndText {
  public:
    void RenderText(std::string_view text, float x, float y, uint8_t mode, uint8_t font,
                    D3DColor colour, int32_t blend, float scaleX, float scaleY,
                    float maxWidth) override {
        // Checked for each text as it arrives, which is why RecordedText has no field for the
        // mode.
        EXPECT_EQ(mode, 15);
        texts.push_back({std::string(text), x, y, font, colour, scaleX, maxWidth, blend});
    }
    // Every character a glyph 10 wide, the line narrowed to its width.
    float TextWidth(std::string_view text, float scaleX, float maxWidth) const override {
        // Ten letters at scale 2 are 200 wide, or maxWidth if that is less. The size is in bytes,
        // so a letter stored in two bytes counts twice.
        return std::min(10.0f * scaleX * float(text.size()), maxWidth);
    }
    std::vector<RecordedText> texts;
};

// Above the numbers of the front end pictures, so the alpha picture cannot be taken for one of
// them.
constexpr int32_t kAlphaTag = 1000;

class ScreensTest : public ::testing::Test {
  protected:
    ScreensTest() {
        render::SetDefaultStates(device, 0);
        for (int32_t n = 0; n < 40; ++n) {
            // A separate texture for each number although the pixels are the same: the pointer is
            // what tells the pictures apart. Numbers from 40 on stay empty here and are added by
            // the tests that draw them.
            textures.Components.FrontEndPictures[size_t(n)] = Tex();
            pictureOf[textures.Components.FrontEndPictures[size_t(n)].get()] = n;
        }
        textures.Components.AlphaPicture = Tex();
        pictureOf[textures.Components.AlphaPicture.get()] = kAlphaTag;
        hooks.SendScreenState = [this](int32_t s) { reports.push_back(s); };
        hooks.LoadComponentElement = [this](int32_t e) { loaded.push_back(e); };
        hooks.UnloadComponentElement = [this](int32_t) { ++unloads; };
        hooks.PackageLookedAt = [this](int32_t v) { versionsLookedAt.push_back(v); };
        // Built after the hooks are filled, so it is given the finished set.
        screens.emplace(device, textures, text, state, viewer, errors, hooks);
        screens->ResolutionX = 2047;
        screens->ResolutionY = 2047;
        // Drops what the setup itself did on the device, so that a test starts from an empty log.
        device.ClearLog();
    }

    gfx::TexturePtr Tex() {
        gfx::Image picture{1, 1, {0xFF102030u}};
        auto bytes = gfx::test::PngBytes(picture);
        return device.CreateTextureFromFileInMemoryEx(bytes, 0, 0, 1, 0, 0, gfx::Pool::Managed,
                                                      gfx::ImageFilter::None,
                                                      gfx::ImageFilter::None, 0);
    }

    // One frame; the pictures its quads drew, in order.
    std::vector<int32_t> Frame() {
        device.ClearLog();
        text.texts.clear();
        device.BeginScene();
        // Stepping comes before rendering, so a frame shows the level it has just stepped to.
        screens->StepAnimations();
        screens->RenderLayoutSelect();
        device.EndScene();
        std::vector<int32_t> pictures;
        // A texture that is not in the map counts as -1. The list so has one entry for each draw,
        // and an index in it is also an index for Draw().
        for (const auto& d : device.Draws())
            pictures.push_back(pictureOf.count(d.texture) ? pictureOf.at(d.texture) : -1);
        return pictures;
    }
    // Reads the log of the last frame and throws if there is no such draw. The next Frame() clears
    // that log, so a reference must not be kept past it.
    const gfx::RecordedDraw& Draw(size_t i) const { return device.Draws().at(i); }
    // This and BlendedDraw ask for opposite states; a draw with both or neither of them switched
    // on fits neither helper.
    static bool AlphaTestedDraw(const gfx::RecordedDraw& d) {
        return d.states.render[gfx::RS::AlphaBlendEnable] == 0 &&
               d.states.render[gfx::RS::AlphaTestEnable] == 1;
    }
    static bool BlendedDraw(const gfx::RecordedDraw& d) {
        return d.states.render[gfx::RS::AlphaBlendEnable] == 1 &&
               d.states.render[gfx::RS::AlphaTestEnable] == 0;
    }
    void Library(int count, const std::string& extra = {}) {
        for (int i = 0; i < count; ++i)
            lib.AddPackage(Tag("l", 100 + i) + ".oxd", NamedLayout(Tag("Name", i), extra));
        viewer.ScanLayouts();
    }

    // Order matters: textures is built on device, errors on layoutName and boxes, and viewer on
    // lib and boxes. screens is given several of these and is destroyed before them.
    gfx::RecordingDevice device{2047, 2047};
    render::PanelTextures textures{&device};
    std::map<const gfx::Texture*, int32_t> pictureOf;
    TextRecorder text;
    FrontEndState state;
    TempLibrary lib;
    platform::RecordingMessageBoxes boxes;
    std::string layoutName;
    core::ErrorList errors{layoutName, boxes};
    layoutfiles::GameViewer viewer{lib.Layouts(), lib.Roms(), boxes};
    FrontEndScreenHooks hooks;
    std::optional<FrontEndScreens> screens;
    std::vector<int32_t> reports;
    std::vector<int32_t> loaded;
    int32_t unloads = 0;
    std::vector<int32_t> versionsLookedAt;
};

TEST_F(ScreensTest, ScreenChangesAreReportedOnTheNextFrame) {
    // The state starts on the intro, number 5. The first frame reports it, the second adds
    // nothing, and the title is then reported as 0.
    Frame();
    EXPECT_EQ(reports, (std::vector<int32_t>{5}));
    Frame();
    state.ScreenState = Screen::Title;
    Frame();
    state.ScreenState = 15;
    EXPECT_TRUE(Frame().empty());  // no screen, still reported
    state.ScreenState = 4;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(reports, (std::vector<int32_t>{5, 0, 15, 4}));
    hooks.SendScreenState = nullptr;  // offline: nothing sent, the byte still follows
    // A new object is built from the changed hooks, so the test does not depend on whether the
    // first one kept a copy of them.
    FrontEndScreens offline{device, textures, text, state, viewer, errors, hooks};
    state.ScreenState = Screen::MainMenu;
    offline.RenderLayoutSelect();
    EXPECT_EQ(state.LastReportedScreenState, 1);
}

TEST_F(ScreensTest, ComponentSets) {
    state.ScreenState = Screen::Title;
    screens->LoadScreenComponents();
    // Loading a screen's set calls the unload hook 779 times, even though nothing had been loaded
    // yet.
    EXPECT_EQ(unloads, 779);
    // Element 653 + n holds front end picture n: 659, 660 and 661 are pictures 6, 7 and 8, the
    // title button's three looks. 541 lies outside that run.
    EXPECT_EQ(loaded, (std::vector<int32_t>{653, 659, 660, 661, 662, 664, 541}));
    // A screen number without a set gives an empty list.
    for (int32_t screen : {11, 12, 13, 254}) EXPECT_TRUE(ScreenComponentSet(screen).empty());
    EXPECT_EQ(ScreenComponentSet(Screen::Library).size(), 42u);
    EXPECT_EQ(ScreenComponentSet(Screen::LayoutInfo).front(), 1);
    // The information screen draws its profile rows on picture 34.
    const auto info = ScreenComponentSet(Screen::LayoutInfo);
    EXPECT_NE(std::find(info.begin(), info.end(), 653 + 34), info.end());
}

TEST_F(ScreensTest, TitleScreen) {
    state.ScreenState = Screen::Title;
    EXPECT_EQ(Frame(), (std::vector<int32_t>{0, 9, 11, 6}));
    EXPECT_EQ(Draw(2).vertices[0].diffuse, 0xFFBEBEBEu);  // pulse 190 on the first frame
    EXPECT_TRUE(AlphaTestedDraw(Draw(2)));
    EXPECT_TRUE(BlendedDraw(Draw(3)));
    // Vertex 0 is a quad's top-left corner and vertex 3 its bottom-right one; later checks count
    // on this order too.
    EXPECT_EQ(Draw(3).vertices[0].x, 656.0f);
    EXPECT_EQ(Draw(3).vertices[3].y, 1664.0f);

    std::vector<int32_t> pulses;
    // Steps of 5 from the 190 already shown: 13 frames reach 255 at index 12. After the held
    // frame, 250 at index 14 takes 12 more steps to 190 at index 26.
    for (int i = 0; i < 28; ++i) {
        Frame();
        pulses.push_back(state.TitlePulse);
    }
    // Each end is held for one more frame: the step past it is clamped back.
    EXPECT_EQ(pulses[12], 255);
    EXPECT_EQ(pulses[13], 255);
    EXPECT_EQ(pulses[14], 250);
    EXPECT_EQ(pulses[26], 190);
    EXPECT_EQ(pulses[27], 190);

    state.Nav.FrontEndHoverItem = 1;
    EXPECT_EQ(Frame().back(), 7);
    // Under the pointer the pulse gives way to full white.
    EXPECT_EQ(Draw(2).vertices[0].diffuse, 0xFFFFFFFFu);
    // The pressed look wins over the hover look, but only while the pointer is still on the
    // button.
    state.Nav.FrontEndPressedItem = 1;
    EXPECT_EQ(Frame().back(), 8);
    state.Nav.FrontEndHoverItem = 0;  // pressed but moved off
    EXPECT_EQ(Frame().back(), 6);
}

TEST_F(ScreensTest, MainMenuButtonsShowTheirOwnLooks) {
    state.ScreenState = Screen::MainMenu;
    state.OfflineMode = 1;
    state.Nav.FrontEndHoverItem = 4;
    state.Nav.FrontEndPressedItem = 2;
    // Draws 3 to 8 are the six buttons in order. Button 4, under the pointer, shows picture 4;
    // button 2, pressed and not usable offline, shows picture 3 and is dimmed to 128; the other
    // four show picture 2.
    EXPECT_EQ(Frame(), (std::vector<int32_t>{0, 1, 10, 2, 3, 2, 4, 2, 2}));
    EXPECT_EQ(Draw(2).vertices[0].diffuse, RGB(200, 200, 200));  // the badge's first level
    EXPECT_EQ(Draw(4).vertices[0].diffuse, RGB(128, 128, 128));
    EXPECT_EQ(Draw(3).vertices[0].diffuse, RGB(255, 255, 255));
    // Texture coordinates are units of the 2047 canvas divided by 2047. They do not run from 0 to
    // 1 over the button.
    EXPECT_FLOAT_EQ(Draw(3).vertices[0].tu, float(106.0 / 2047.0));
    EXPECT_FLOAT_EQ(Draw(8).vertices[3].tv, float(1721.0 / 2047.0));
    EXPECT_TRUE(BlendedDraw(Draw(8)));
}

TEST_F(ScreensTest, CornerBadgeRunsBetween200And255) {
    state.ScreenState = Screen::MainMenu;
    std::vector<int32_t> levels;
    for (int i = 0; i < 58; ++i) {
        Frame();
        levels.push_back(state.CornerBadgeLevel);
    }
    // One level a frame: 200 at index 0 and 255 at index 55. The step to 256 is cut back to 255,
    // which holds it for one frame, and then it falls.
    EXPECT_EQ(levels[0], 200);
    EXPECT_EQ(levels[55], 255);
    EXPECT_EQ(levels[56], 255);
    EXPECT_EQ(levels[57], 254);
}

// Every screen that draws the badge steps it once a frame and draws it at
// the stepped level; the others leave it where it was.
TEST_F(ScreensTest, TheCornerBadgeStepsOnEveryScreenThatDrawsIt) {
    const int32_t drawing[] = {Screen::MainMenu,   Screen::Library,    Screen::LayoutInfo,
                               Screen::ArcadeList, Screen::ArcadeInfo, Screen::GameInfo,
                               Screen::Bingo,      Screen::Raffle,     Screen::Spin,
                               Screen::Challenge};
    // An empty library is enough, as the badge is drawn without any rows.
    viewer.ScanLayouts();
    for (int32_t screen : drawing) {
        state.ScreenState = screen;
        // Below the range and falling, to show that the first step brings the level up to 200 and
        // turns it, so that 201 and 202 follow.
        state.CornerBadgeLevel = 0;
        state.CornerBadgeRising = 0;
        for (int32_t expected : {200, 201, 202}) {
            const std::vector<int32_t> pictures = Frame();
            EXPECT_EQ(state.CornerBadgeLevel, expected) << "screen " << screen;
            const auto badge = std::find(pictures.begin(), pictures.end(), 10);
            ASSERT_NE(badge, pictures.end()) << "screen " << screen;
            const auto l = static_cast<uint32_t>(expected);
            EXPECT_EQ(Draw(size_t(badge - pictures.begin())).vertices[0].diffuse, RGB(l, l, l))
                << "screen " << screen;
        }
        EXPECT_TRUE(screens->AnimatedArea()) << "screen " << screen;
    }
    for (int32_t screen : {Screen::Title, Screen::Intro, Screen::Credits, Screen::LayoutRunning}) {
        state.ScreenState = screen;
        // Inside the range, so that a step in either direction would show as 229 or 231.
        state.CornerBadgeLevel = 230;
        Frame();
        EXPECT_EQ(state.CornerBadgeLevel, 230) << "screen " << screen;
    }
}

TEST_F(ScreensTest, EmptyLibraryDrawsOnlyTheFrame) {
    viewer.ScanLayouts();
    state.ScreenState = Screen::Library;
    // 25 and 28 are the previous and next buttons when there is no page to go to, and 16 is the
    // back button.
    EXPECT_EQ(Frame(), (std::vector<int32_t>{0, 32, 29, 33, 10, 25, 28, 16}));
    EXPECT_TRUE(BlendedDraw(Draw(3)));
    EXPECT_TRUE(AlphaTestedDraw(Draw(5)));
    EXPECT_TRUE(text.texts.empty());
}

TEST_F(ScreensTest, LibraryRowsAndPaging) {
    struct Case {
        int layouts;
        int32_t scroll;
        int32_t previous;
        int32_t next;
        size_t rows;
    };
    // The buttons follow the page. With 17 layouts the first page has a next one, so 22 is drawn
    // instead of 28; from position 16 of 20 there is a previous page, 13 instead of 25, and 4 rows
    // are left.
    const Case cases[] = {{16, 0, 25, 28, 16}, {17, 0, 25, 22, 16}, {20, 16, 13, 28, 4}};
    for (const Case& c : cases) {
        TempLibrary one;
        layoutfiles::GameViewer v{one.Layouts(), one.Roms(), boxes};
        for (int i = 0; i < c.layouts; ++i)
            one.AddPackage(Tag("l", 100 + i) + ".oxd", NamedLayout(Tag("N", i)));
        v.ScanLayouts();
        FrontEndState s;
        s.ScreenState = Screen::Library;
        s.Nav.FrontEndScroll = c.scroll;
        FrontEndScreens scr{device, textures, text, s, v, errors, hooks};
        scr.ResolutionX = scr.ResolutionY = 2047;
        device.ClearLog();
        text.texts.clear();
        device.BeginScene();
        scr.RenderLayoutSelect();
        device.EndScene();
        ASSERT_EQ(device.Draws().size(), 8u);
        EXPECT_EQ(pictureOf[device.Draws()[5].texture], c.previous) << c.layouts;
        EXPECT_EQ(pictureOf[device.Draws()[6].texture], c.next) << c.layouts;
        // Five columns a row, written row by row, so text 0 is the name in the first row shown.
        ASSERT_EQ(text.texts.size(), c.rows * 5) << c.layouts;
        EXPECT_EQ(text.texts[0].text, Tag("N", c.scroll));
    }
}

// Packages left out of the list are counted below it, with where to see
// why, clear of the paging buttons and the corner badge; a library without
// any says nothing.
TEST_F(ScreensTest, LibraryCountsThePackagesItCouldNotRead) {
    state.ScreenState = Screen::Library;
    Library(1);
    Frame();
    for (const auto& t : text.texts) EXPECT_EQ(t.text.find("could not be read"), std::string::npos);

    // One file that is no package at all and one package whose text has no LayoutName: both kinds
    // are counted, which makes 2.
    lib.AddRawFile("broken.oxd", {1, 2, 3});
    lib.AddPackage("nameless.oxd", "TechSelect,0\r\n");
    viewer.ScanLayouts();
    const std::vector<int32_t> pictures = Frame();
    ASSERT_EQ(text.texts.size(), 2u + 5u) << "the notice's two lines and the one good row";
    EXPECT_EQ(text.texts[0].text, "2 layout packages could not be read:");
    EXPECT_EQ(text.texts[1].text, "see Debug > Error Log.");
    EXPECT_EQ(DamagedPackagesNotice(1)[0], "1 layout package could not be read:");

    // The screen is 2047 pixels square here, a pixel to a unit of the
    // screens' own; a line takes at most its widest and a glyph's height.
    struct Box {
        float x0, y0, x1, y1;
        // Strict comparisons, so boxes that only touch along an edge do not meet.
        bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // Every picture but the full-screen ones: the badge and the buttons.
    std::vector<Box> pieces;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Starts inside out, so the first vertex sets all four sides and the others widen them.
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const gfx::TLVertex& v : Draw(i).vertices)
            box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::max(box.x1, v.x),
                   std::max(box.y1, v.y)};
        if (box.x1 - box.x0 < 2000.0f) pieces.push_back(box);
    }
    ASSERT_EQ(pieces.size(), 4u) << "the badge and three paging buttons";
    for (size_t line = 0; line < 2; ++line) {
        const RecordedText& t = text.texts[line];
        // With a width of 0 the box below would be empty, and it could then pass the checks
        // without showing anything.
        ASSERT_GT(t.maxWidth, 0.0f);
        const Box box{t.x, t.y, t.x + t.maxWidth, t.y + render::kGlyphHeight * t.scale};
        EXPECT_LE(box.y1, 2047.0f);
        for (const Box& piece : pieces)
            EXPECT_FALSE(box.Meets(piece))
                << t.text << " meets the piece at " << piece.x0 << "," << piece.y0;
    }
    EXPECT_LE(text.texts[0].y + render::kGlyphHeight * text.texts[0].scale, text.texts[1].y);
}

TEST_F(ScreensTest, LibraryRowColumnsAndLooks) {
    Library(3, "LayoutAuthor,Me\r\nLayoutManufacturerName,Maker\r\nLayoutManufactureYear,1999\r\n");
    state.ScreenState = Screen::Library;
    // Items count from 1: row 1 stays plain in font 16, row 2 is under the pointer in font 17, and
    // row 3 is pressed in font 18. Rows are 101 units apart, so row 3 is at 125 + 2 * 101 = 327.
    state.Nav.FrontEndHoverItem = 2;
    state.Nav.FrontEndPressedItem = 3;
    Frame();
    ASSERT_EQ(text.texts.size(), 15u);
    const std::vector<std::pair<std::string, float>> columns{
        {"Name0", 10}, {"Me", 512}, {"Maker", 835}, {"MPU4", 1159}, {"1999", 1483}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(text.texts[i].text, columns[i].first);
        EXPECT_EQ(text.texts[i].x, columns[i].second);
        EXPECT_EQ(text.texts[i].y, 125.0f);
    }
    EXPECT_EQ(text.texts[4].maxWidth, 138.0f);
    EXPECT_EQ(text.texts[0].font, 16);
    EXPECT_EQ(text.texts[5].font, 17);
    EXPECT_EQ(text.texts[10].font, 18);
    EXPECT_EQ(text.texts[10].y, 327.0f);
}

TEST_F(ScreensTest, LayoutInformationScreen) {
    Library(1,
            "LayoutVersionNum,1.5\r\nLayoutNativeX,1024\r\nLayoutNativeY,2047\r\n"
            "DecalName,0,Standard\r\nLayoutNotes,short notes\r\n");
    state.ScreenState = Screen::LayoutInfo;
    state.Nav.SelectedLibraryIndex = 0;
    state.Nav.FrontEndHoverItem = 1;
    // Without a preview picture only the backing is drawn in the frame, so it is followed directly
    // by picture 35.
    state.PreviewPresent = 0;
    const auto pictures = Frame();
    // Two pictures, the backing, picture 35, one for each of the 16 profile rows, and the back
    // button: 21 in all.
    ASSERT_EQ(pictures.size(), 2u + 1 + 1 + 16 + 1);
    EXPECT_EQ(pictures[2], kAlphaTag);
    EXPECT_EQ(Draw(2).vertices[0].diffuse, 1u);
    EXPECT_FLOAT_EQ(Draw(2).vertices[3].tu, float(1024 * (1.0 / 2047.0)));
    EXPECT_EQ(pictures[3], 35);
    EXPECT_EQ(pictures[4], 34);
    EXPECT_EQ(pictures.back(), 16);

    std::vector<std::string> all;
    for (const auto& t : text.texts) all.push_back(t.text);
    EXPECT_EQ(all[0], "Name0");
    EXPECT_EQ(text.texts[0].scale, 2.0f);
    EXPECT_EQ(all[5], "Version: 1.5");
    EXPECT_EQ(all[6], "Program ROMs: Found");
    EXPECT_EQ(all[7], "Sound ROMs: No Roms Set");
    EXPECT_EQ(text.texts[5].colour, 0x00F0BE30u);
    EXPECT_EQ(all[10], "short notes ");  // notes line 1, with the appended space
    // Drawing changes the list itself: the space that wrapping appends is stored in the entry's
    // own notes.
    EXPECT_EQ(viewer.List().Entries[0].Notes, "short notes ");
    // The profile rows are the last 16 texts. Their labels count from 1 while the profiles count
    // from 0, so "1: Standard" is DecalName 0.
    const RecordedText& row0 = text.texts[text.texts.size() - 16];
    EXPECT_EQ(row0.text, "1: Standard");
    EXPECT_EQ(row0.font, 18);  // hover on a profile row
}

// A preview is read and decoded aside: the call returns at once and the
// textures come with a later frame. A picture stating a size past the
// largest texture is refused from its header (a 29-byte GIF stating
// 65535 x 65535, saved under a PNG's name), with the others still shown.
TEST_F(ScreensTest, PreviewsAreDecodedAsideAndAHugePictureIsRefusedByItsHeader) {
    const std::vector<uint8_t> hugeGif{'G',  'I',  'F', '8', '9', 'a',  0xFF, 0xFF, 0xFF, 0xFF,
                                       0,    0,    0,   ',', 0,   0,    0,    0,    0xFF, 0xFF,
                                       0xFF, 0xFF, 0,   2,   2,   0x4C, 1,    0,    ';'};
    ASSERT_EQ(hugeGif.size(), 29u);
    const auto png = gfx::test::PngBytes(gfx::Image{3, 2, std::vector<D3DColor>(6, 0xFF336699u)});
    lib.AddPackage("l100.oxd", NamedLayout("Name0"), {{31, png}, {300, hugeGif}, {332, png}});
    viewer.ScanLayouts();
    const auto start = std::chrono::steady_clock::now();
    screens->LoadPreviewGfx(0);
    // Waits up to 60 seconds for the decoding instead of drawing frames until the textures come.
    // The check after it wants loading and waiting together to end in under 30.
    screens->FinishPreviewPictures(std::chrono::seconds(60));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // Element 31 sets flag 4 and element 332 sets flag 1. Flag 2 belongs to element 300, whose
    // picture was refused, so it stays clear.
    EXPECT_EQ(state.PreviewPresent, 4 | 1);
    ASSERT_TRUE(textures.Layout.PreviewSideArtTexture);
    EXPECT_EQ(textures.Layout.PreviewSideArtTexture->Width(), render::kPreviewTextureSize);
    EXPECT_FALSE(textures.Layout.PreviewBackOffTexture);
    ASSERT_FALSE(errors.Lines().empty());
    EXPECT_NE(errors.Lines().back().find("LoadPreviewGfx"), std::string::npos);
    EXPECT_NE(errors.Lines().back().find("larger than 8192"), std::string::npos)
        << errors.Lines().back();
    // Released while still decoding: nothing comes after.
    screens->LoadPreviewGfx(0);
    screens->ReleasePreviewGfx();
    // Nothing is left to take, so a picture decoded for a layout that has been left cannot appear
    // later.
    EXPECT_FALSE(screens->TakePreviewPictures());
    EXPECT_EQ(state.PreviewPresent, 0);
}

// The black backing fills the frame; the picture's machine part is fitted
// into it.
TEST_F(ScreensTest, InformationPreviewShowsTheMachinesPartFittedInTheFrame) {
    Library(1, "LayoutMachineW,1024\r\nLayoutMachineH,768\r\n");
    // The texture and its flag 2 are set by hand, so that no package has to be decoded for this
    // test.
    textures.Layout.PreviewBackOffTexture = Tex();
    state.ScreenState = Screen::LayoutInfo;
    state.Nav.SelectedLibraryIndex = 0;
    state.PreviewPresent = 2;
    Frame();
    const float u1 = float(1024 * (1.0 / 2047.0));
    const float v1 = float(768 * (1.0 / 2047.0));
    const auto& backing = Draw(2).vertices;
    EXPECT_EQ(backing[0].x, 1107.0f);
    EXPECT_EQ(backing[3].x, 1751.0f);
    // The backing shows the same 1024 x 768 part of its texture, but is stretched over the whole
    // frame.
    EXPECT_FLOAT_EQ(backing[3].tu, u1);
    const gfx::RecordedDraw& preview = Draw(3);
    EXPECT_EQ(preview.texture, textures.Layout.PreviewBackOffTexture.get());
    // At the full height of 480 a 4:3 picture is 640 wide, which leaves 2 units on each side of
    // the 644 wide frame.
    EXPECT_FLOAT_EQ(preview.vertices[0].x, 1109.0f);
    EXPECT_FLOAT_EQ(preview.vertices[0].y, 17.0f);
    EXPECT_FLOAT_EQ(preview.vertices[3].x, 1749.0f);
    EXPECT_FLOAT_EQ(preview.vertices[3].y, 497.0f);
    EXPECT_FLOAT_EQ(preview.vertices[3].tu, u1);
    EXPECT_FLOAT_EQ(preview.vertices[3].tv, v1);
}

TEST_F(ScreensTest, InformationScreenWithoutASelectedLayoutDrawsOnlyItsFrame) {
    viewer.ScanLayouts();
    state.ScreenState = Screen::LayoutInfo;
    state.Nav.SelectedLibraryIndex = 99;
    // As many pictures as with a layout selected. What is missing is the text: no details, just
    // the 16 profile labels with no names behind them.
    EXPECT_EQ(Frame().size(), 21u);
    ASSERT_EQ(text.texts.size(), 16u);
    EXPECT_EQ(text.texts[15].text, "16: ");
}

TEST_F(ScreensTest, NotesWrapping) {
    struct Case {
        std::string notes;
        std::array<size_t, 3> lengths;
    };
    const std::string fifty(50, 'x');
    const std::string noBreak = "abcd " + std::string(70, 'y');
    std::string hundred = std::string(30, 'a') + " " + std::string(69, 'b');
    // WrapNotes appends a space, then breaks after the last space within 60 characters, or at 60
    // if there is none. The appended space lets short notes stay whole. In noBreak "abcd " makes a
    // line of 5, the 70 letters are cut after 60, and the other 10 with the appended space make
    // 11. The last case has 191 characters, of which the three lines take the first 125.
    const Case cases[] = {
        {fifty, {51, 0, 0}},
        {"", {1, 0, 0}},
        {noBreak, {5, 60, 11}},
        {hundred, {31, 60, 10}},
        {std::string(59, 'a') + " " + std::string(59, 'b') + " " + std::string(70, 'c'),
         {60, 60, 5}},
    };
    for (const Case& c : cases) {
        // A copy, because WrapNotes changes the string it is given.
        std::string stored = c.notes;
        const auto lines = WrapNotes(stored);
        EXPECT_EQ(stored.back(), ' ');
        for (size_t n = 0; n < 3; ++n)
            EXPECT_EQ(lines[n].size(), c.lengths[n]) << c.notes.size() << " line " << n;
        // Joined together, the lines are the start of the stored notes, so nothing is dropped or
        // altered at a break.
        EXPECT_EQ(lines[0] + lines[1] + lines[2],
                  stored.substr(0, lines[0].size() + lines[1].size() + lines[2].size()));
    }
}

TEST_F(ScreensTest, NotesWrapCountsCharactersNotBytes) {
    std::string accented;
    // 59 letters of two bytes and a space are 60 characters but 119 bytes. A limit counted in
    // bytes would cut the line after about half of the letters.
    for (int i = 0; i < 59; ++i) accented += "\xC3\xA9";
    std::string stored = accented + " tail";
    const auto lines = WrapNotes(stored);
    EXPECT_EQ(lines[0], accented + " ");
    EXPECT_EQ(lines[1], "tail ");
}

TEST_F(ScreensTest, StatusTexts) {
    EXPECT_EQ(GameStatusText(1), "Available To Play");
    // A code without a text, -1 included, gives an empty string.
    EXPECT_EQ(GameStatusText(2), "");
    EXPECT_EQ(RomStatusText(2), "No ROMs Assigned!");
    EXPECT_EQ(RomStatusText(3), "");
    EXPECT_EQ(LayoutStatusText(-1), "");
    EXPECT_EQ(LayoutStatusText(1), "Not Found!");
}

TEST_F(ScreensTest, IntroFadesIntoTheCreditsAndTheTitle) {
    // The shell's intro timer ticks as the program's would, without a clock.
    auto tick = [&] { shell::IntroTimerTick(state, [&] { screens->LoadScreenComponents(); }); };
    EXPECT_EQ(Frame(), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(Draw(1).vertices[0].diffuse, 0u);  // the logo starts black
    EXPECT_TRUE(state.Intro.IntroTimerEnabled);
    // One pass of the fade takes 512 ticks: 255 up to full brightness, then 257 to come down again
    // and move on.
    for (int i = 0; i < 255; ++i) tick();
    Frame();
    EXPECT_EQ(Draw(1).vertices[0].diffuse, RGB(255, 255, 255));
    for (int i = 0; i < 257; ++i) tick();
    EXPECT_EQ(state.ScreenState, Screen::Credits);
    EXPECT_EQ(state.Intro.CreditsPage, 1);
    // The timer's change of screen has run the loading callback as well.
    EXPECT_EQ(loaded.back(), 541);

    Frame();
    // The heading and three names, the first of them being CreditNames[CreditsPage].
    ASSERT_EQ(text.texts.size(), 4u);
    EXPECT_EQ(text.texts[0].text, "With Special Thanks To");
    EXPECT_EQ(text.texts[1].text, CreditNames[1]);
    EXPECT_EQ(text.texts[3].text, CreditNames[3]);
    EXPECT_EQ(text.texts[3].y, 900.0f);
    EXPECT_EQ(text.texts[1].colour, 0u);
    EXPECT_EQ(text.texts[1].maxWidth, 1648.0f);

    for (int page = 2; page <= 8; ++page) {
        for (int i = 0; i < 512; ++i) tick();
        // CreditsPage is the index of a page's first name, not a page number: 4 on the second
        // page, 7 on the third and 22 on the eighth.
        EXPECT_EQ(state.Intro.CreditsPage, 3 * page - 2);
        EXPECT_EQ(state.ScreenState, Screen::Credits);
    }
    // One tick short of the eighth page's 512, to show that the title comes exactly on the last
    // one.
    for (int i = 0; i < 511; ++i) tick();
    EXPECT_EQ(state.ScreenState, Screen::Credits);
    tick();
    EXPECT_EQ(state.ScreenState, Screen::Title);
    EXPECT_FALSE(state.Intro.IntroTimerEnabled);
}

TEST_F(ScreensTest, CreditNamesAreFilled) {
    // Entry 0 is a line of its own and not one of the counted names, which run from 1 to
    // kCreditNameCount inclusive.
    EXPECT_EQ(CreditNames[0], "In no particular order");
    for (int i = 1; i <= kCreditNameCount; ++i) EXPECT_FALSE(CreditNames[size_t(i)].empty()) << i;
}

TEST_F(ScreensTest, PreviewPicturesFromThePackage) {
    gfx::Image picture{2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}};
    lib.AddPackage("a.oxd", NamedLayout("X"),
                   {{31, gfx::test::PngBytes(picture)}, {300, {1, 2, 3, 4}}});
    viewer.ScanLayouts();
    screens->LoadPreviewGfx(0);
    screens->FinishPreviewPictures(std::chrono::seconds(60));
    EXPECT_EQ(state.PreviewPresent, 4);  // the damaged picture is passed over
    // Made at the canvas's size, the picture unscaled at the top-left corner.
    const auto* side =
        dynamic_cast<const gfx::RecordedTexture*>(textures.Layout.PreviewSideArtTexture.get());
    // The recording device's own texture type keeps its pixels, which is what lets the checks
    // below read them back. The cast gives null if no texture was made.
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->Width(), 2048u);
    ASSERT_EQ(side->Height(), 2048u);
    EXPECT_EQ(side->image.Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(side->image.Pixel(1, 1), 0xFFFFFFFFu);
    // The first pixel right of the 2 x 2 picture: the rest of the canvas is clear.
    EXPECT_EQ(side->image.Pixel(2, 0), 0u);
    EXPECT_EQ(side->image.Pixel(2047, 2047), 0u);
    EXPECT_EQ(errors.Lines().size(), 1u);
    // A position past the end loads nothing, but the previews shown before are still released.
    screens->LoadPreviewGfx(5);  // outside the list
    EXPECT_EQ(state.PreviewPresent, 0);
    EXPECT_FALSE(textures.Layout.PreviewSideArtTexture);
}

// A scan may give the previewed list position to another layout: it lets
// the previews go first.
TEST_F(ScreensTest, AScanReleasesThePreview) {
    gfx::Image picture{2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}};
    lib.AddPackage("a.oxd", NamedLayout("X"), {{31, gfx::test::PngBytes(picture)}});
    viewer.ScanLayouts();
    screens->LoadPreviewGfx(0);
    screens->FinishPreviewPictures(std::chrono::seconds(60));
    ASSERT_TRUE(textures.Layout.PreviewSideArtTexture);
    // Connected after the preview is loaded, so the scan that follows is the one that has to let
    // it go.
    viewer.ReleasePreviewGfx = [this] { screens->ReleasePreviewGfx(); };
    viewer.ScanLayouts();
    EXPECT_FALSE(textures.Layout.PreviewSideArtTexture);
    EXPECT_EQ(state.PreviewPresent, 0);
}

// A preview makes its package the one looked at last.
TEST_F(ScreensTest, PreviewTellsThePackageVersion) {
    lib.AddPackage("a.oxd", NamedLayout("Old"));
    lib.SetVersion("a.oxd", 10005);
    viewer.ScanLayouts();
    screens->LoadPreviewGfx(0);
    EXPECT_EQ(versionsLookedAt, (std::vector<int32_t>{10005}));
    versionsLookedAt.clear();
    // The library is not scanned again, so position 0 is still in the list while its file is gone.
    std::filesystem::remove(lib.Layouts() / "a.oxd");
    screens->LoadPreviewGfx(0);
    EXPECT_TRUE(versionsLookedAt.empty()) << "a package that is gone tells nothing";
}

TEST(FrontEndRedraw, OnlyVisibleChangesAreDrawn) {
    using frontend::Redraw;
    FrontEndState drawn;
    // A screen that shows the badge, with the badge and the pulse both away from their ends, so
    // that a small change is judged by its size alone.
    drawn.ScreenState = Screen::MainMenu;
    drawn.CornerBadgeLevel = 220;
    drawn.TitlePulse = 200;
    struct Case {
        const char* what;
        std::function<void(FrontEndState&)> change;
        Redraw expected;
    };
    // A level moved by less than its draw step is not worth a frame, but reaching an end of the
    // range is drawn. A change of anything else, such as the hovered button, asks for a full
    // redraw, even when an animation has moved as well.
    const std::vector<Case> cases = {
        {"nothing", [](FrontEndState&) {}, Redraw::None},
        {"badge a level", [](FrontEndState& s) { s.CornerBadgeLevel += 1; }, Redraw::None},
        {"badge turning", [](FrontEndState& s) { s.CornerBadgeRising = 1; }, Redraw::None},
        {"badge seen", [](FrontEndState& s) { s.CornerBadgeLevel -= frontend::kBadgeDrawStep; },
         Redraw::Animation},
        {"badge at its end",
         [](FrontEndState& s) {
             s.CornerBadgeLevel = 200;
             s.ScreenState = Screen::MainMenu;
         },
         Redraw::Animation},
        {"title pulse a step", [](FrontEndState& s) { s.TitlePulse += 5; }, Redraw::None},
        {"title pulse seen", [](FrontEndState& s) { s.TitlePulse += frontend::kPulseDrawStep; },
         Redraw::Animation},
        {"title pulse at its end", [](FrontEndState& s) { s.TitlePulse = 190; }, Redraw::Animation},
        {"hover", [](FrontEndState& s) { s.Nav.FrontEndHoverItem = 2; }, Redraw::Full},
        {"hover and badge",
         [](FrontEndState& s) {
             s.Nav.FrontEndHoverItem = 2;
             s.CornerBadgeLevel += 1;
         },
         Redraw::Full},
        {"screen", [](FrontEndState& s) { s.ScreenState = Screen::Library; }, Redraw::Full},
        {"intro fade", [](FrontEndState& s) { s.Intro.IntroFadeLevel = 3; }, Redraw::Full},
    };
    // The intro and the credits draw every level of their fade, as an
    // animation; the turn of the fade alone shows nothing.
    for (const int32_t screen : {Screen::Intro, Screen::Credits}) {
        FrontEndState fading = drawn;
        fading.ScreenState = screen;
        FrontEndState now = fading;
        now.Intro.IntroFadeLevel = 1;
        EXPECT_EQ(frontend::RedrawNeeded(&fading, now), Redraw::Animation) << screen;
        now = fading;
        now.Intro.IntroFadeRising = 0;
        EXPECT_EQ(frontend::RedrawNeeded(&fading, now), Redraw::None) << screen;
        // Builds on the state before it. A fade step alone would be an animation, but the new page
        // brings other names, so the whole screen is drawn again.
        now.Intro.IntroFadeLevel = 1;
        now.Intro.CreditsPage += 3;
        EXPECT_EQ(frontend::RedrawNeeded(&fading, now), Redraw::Full) << screen;
    }
    for (const Case& c : cases) {
        FrontEndState now = drawn;
        c.change(now);
        EXPECT_EQ(frontend::RedrawNeeded(&drawn, now), c.expected) << c.what;
    }
    EXPECT_EQ(frontend::RedrawNeeded(nullptr, drawn), Redraw::Full) << "nothing drawn yet";
}

TEST_F(ScreensTest, AnimatedAreaCoversTheBadgeAndThePulse) {
    // A display on which a unit is not a pixel, so that the areas have to be rounded outward.
    screens->ResolutionX = 1024;
    screens->ResolutionY = 768;
    state.ScreenState = Screen::MainMenu;
    Frame();
    const auto badge = screens->AnimatedArea();
    ASSERT_TRUE(badge);
    // The badge quad, drawn last but the buttons, lies inside the area.
    const gfx::RecordedDraw& quad = Draw(2);
    for (const auto& v : quad.vertices) {
        EXPECT_GE(v.x, float(badge->Left));
        EXPECT_LE(v.x, float(badge->Right));
        EXPECT_GE(v.y, float(badge->Top));
        EXPECT_LE(v.y, float(badge->Bottom));
    }
    // The area is there to keep the redrawing small: less than a twentieth of the screen, which is
    // 39321 pixels here.
    EXPECT_LT((badge->Right - badge->Left) * (badge->Bottom - badge->Top), 1024 * 768 / 20);
    // No frame is drawn after this change; the area follows from the state alone.
    state.ScreenState = Screen::Title;
    ASSERT_TRUE(screens->AnimatedArea());
    const auto pulse = *screens->AnimatedArea();
    // 1536 * 768 / 2047 is 576.3, which is cut to 576, and one pixel of margin makes it 575.
    EXPECT_EQ(pulse.Top, int32_t(1536 * 768 / 2047.0) - 1);
    EXPECT_EQ(pulse.Left, int32_t(656 * 1024 / 2047.0) - 1);
    state.ScreenState = Screen::LayoutRunning;
    EXPECT_FALSE(screens->AnimatedArea());
}

// The credits' fade redraws a box for each line: its glyphs and a pixel
// more on every side, not right of a short name; a line without glyphs has
// none. The lines' glyphs overlap by some rows, which only one box holds.
TEST_F(ScreensTest, TheCreditsAreasCoverEachLineOfText) {
    screens->ResolutionX = 1024;
    screens->ResolutionY = 768;
    state.ScreenState = Screen::Credits;
    // The last page of the credits, with names 22 to 24.
    state.Intro.CreditsPage = 22;
    Frame();
    const std::vector<gfx::PixelRect> areas = screens->AnimatedAreas();
    ASSERT_EQ(text.texts.size(), 4u);
    ASSERT_EQ(areas.size(), 4u);
    const float sx = 1024 / 2047.0f, sy = 768 / 2047.0f;
    for (size_t n = 0; n < 4; ++n) {
        const RecordedText& t = text.texts[n];
        const gfx::PixelRect& a = areas[n];
        // Uses the same TextWidth that the screens are given, so the expected box and the real one
        // rest on one measure.
        const float right = t.x + text.TextWidth(t.text, t.scale, t.maxWidth);
        const float foot = t.y + 84.0f * t.scale;
        EXPECT_EQ(a.Left, int32_t(std::floor(t.x * sx)) - 1) << t.text;
        EXPECT_EQ(a.Right, int32_t(std::ceil(right * sx)) + 1) << t.text;
        // The heading starts at the top of the screen, where the extra pixel would otherwise give
        // -1.
        const int32_t top = std::max(0, int32_t(std::floor(t.y * sy)) - 1);
        const int32_t bottom = int32_t(std::ceil(foot * sy)) + 1;
        // The wider of two neighbours keeps the shared rows.
        const bool widerAbove = n > 0 && areas[n - 1].Right >= a.Right;
        const bool widerBelow = n < 3 && areas[n + 1].Right > a.Right;
        EXPECT_EQ(a.Top, widerAbove ? areas[n - 1].Bottom : top) << t.text;
        EXPECT_EQ(a.Bottom, widerBelow ? areas[n + 1].Top : bottom) << t.text;
        // Neighbouring boxes meet without a gap or an overlap, so no row of text is missed and
        // none belongs to two boxes.
        if (n > 0) EXPECT_EQ(areas[n - 1].Bottom, a.Top) << t.text;
    }
    // The whole span of the lines, as one area.
    const auto all = screens->AnimatedArea();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Top, 0);
    EXPECT_EQ(all->Bottom, areas[3].Bottom);
    EXPECT_LT(all->Bottom, 768 * 2 / 3);
    // A page past the last name leaves its lines empty: only the heading's box.
    state.Intro.CreditsPage = 10000;
    const std::vector<gfx::PixelRect> heading = screens->AnimatedAreas();
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_EQ(heading[0].Right, areas[0].Right);
    // Glyphs 84 high at scale 4 end at 126.1 pixels, which is rounded up to 127, and the margin
    // makes it 128.
    EXPECT_EQ(heading[0].Bottom, int32_t(std::ceil(84.0f * 4 * sy)) + 1);  // all its own
}

std::vector<std::string> TextsOf(const std::vector<RecordedText>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(t.text);
    return out;
}
// The whole text has to match; a part of a longer line does not count.
bool Has(const std::vector<RecordedText>& texts, const std::string& wanted) {
    return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == wanted; });
}

// The server's lists, as the client keeps them, drive the three screens.
TEST_F(ScreensTest, OnlineListsDriveTheArcadeAndGameScreens) {
    // The pictures past the fixture's 40 that the online screens use.
    for (int32_t n = 40; n < 48; ++n) {
        textures.Components.FrontEndPictures[size_t(n)] = Tex();
        pictureOf[textures.Components.FrontEndPictures[size_t(n)].get()] = n;
    }
    online::Lobby lobby;
    // Read by position: the first value is for the program ROMs, the second for the sound ROMs and
    // the last for the layout. 0 means found, 1 not found and 2 that none are assigned, which
    // gives the three lines checked at the end.
    std::array<uint8_t, 4> check{0, 2, 0, 1};
    const std::filesystem::path layouts = lib.Layouts();
    const OnlineScreenData data{&lobby, &check, &layouts};
    // The screens read through this pointer at each frame, so a change to lobby shows without
    // another call. data and the objects it points to have to live as long as frames are drawn.
    screens->SetOnlineData(&data);

    // An empty list: the frame, the buttons (both pages disabled), the
    // headings and no rows.
    state.ScreenState = Screen::ArcadeList;
    EXPECT_EQ(Frame(), (std::vector<int32_t>{0, 36, 10, 25, 28, 16}));
    EXPECT_EQ(TextsOf(text.texts),
              (std::vector<std::string>{"Select An Arcade", "Arcade Name", "Host Name", "Rating",
                                        "Number of Players"}));
    std::vector<online::server_msg::ArcadeEntry> arcades(40);
    for (int i = 0; i < 40; ++i)
        arcades[size_t(i)] = {"Arcade " + std::to_string(i), "Host", 100 + i, 0, 0, i, 2 * i};
    lobby.ArcadeList.Take(std::move(arcades));
    struct Page {
        int32_t top;
        int32_t next;
        std::string first;
        size_t rows;
    };
    // A page has 15 rows. From 0 there is more to come, so the next button is 22; from 32 the last
    // 8 end the list and it is 28. Five headings and four columns a row make up the number of
    // texts.
    for (const Page& p : {Page{0, 22, "Arcade 0", 15}, Page{32, 28, "Arcade 32", 8}}) {
        state.Nav.FrontEndScroll = p.top;
        const auto pictures = Frame();
        EXPECT_EQ(pictures[4], p.next) << p.top;
        ASSERT_EQ(text.texts.size(), 5 + 4 * p.rows) << p.top;
        EXPECT_EQ(text.texts[5].text, p.first);
    }
    state.Nav.FrontEndScroll = 0;
    state.Nav.FrontEndPressedItem = 4;
    Frame();
    // After the five headings come three rows of four texts, so this is the name in row 4, the
    // pressed one.
    EXPECT_EQ(text.texts[5 + 4 * 3].font, 17) << "a pressed row's name";
    EXPECT_EQ(text.texts[5 + 4 * 3 + 1].font, 16) << "the other columns stay";
    state.Nav.FrontEndPressedItem = 0;

    // The games of the arcade opened: a game being played in blue.
    state.ScreenState = Screen::ArcadeInfo;
    state.Nav.SelectedArcadeIndex = 3;
    std::vector<online::server_msg::GameEntry> games{
        {"Club Reels", "Maker", "10p/£5", "Ann", 0, 0, 7},
        {"Pier Classic", "Maker", "20p/£10", "Bob", 1, 9, 8},
    };
    lobby.ArcadeGameList.Take(std::move(games));
    Frame();
    EXPECT_EQ(text.texts[0].text, "Arcade 3");
    const auto row = std::find_if(text.texts.begin(), text.texts.end(),
                                  [](const auto& t) { return t.text == "Club Reels"; });
    ASSERT_NE(row, text.texts.end());
    // The first game has status 0, being played, and the second has status 1, available, which is
    // drawn in white.
    EXPECT_EQ(row->colour, RGB(63, 63, 255));
    EXPECT_TRUE(Has(text.texts, "System 85"));
    EXPECT_EQ(std::find_if(text.texts.begin(), text.texts.end(),
                           [](const auto& t) { return t.text == "Pier Classic"; })
                  ->colour,
              RGB(255, 255, 255));
    // The challenge button is never disabled: white, in its three looks.
    for (size_t n = 51; n <= 53; ++n) {
        textures.Components.GameBackgrounds[n] = Tex();
        pictureOf[textures.Components.GameBackgrounds[n].get()] = 1000 + int32_t(n);
    }
    struct ButtonLook {
        int32_t hover, pressed, picture;
    };
    for (const ButtonLook& l : {ButtonLook{0, 0, 1051}, ButtonLook{Item::ChallengeButton, 0, 1052},
                                ButtonLook{Item::ChallengeButton, Item::ChallengeButton, 1053}}) {
        state.Nav.FrontEndHoverItem = l.hover;
        state.Nav.FrontEndPressedItem = l.pressed;
        const auto pictures = Frame();
        const auto button = std::find(pictures.begin(), pictures.end(), l.picture);
        ASSERT_NE(button, pictures.end()) << l.picture;
        EXPECT_EQ(Draw(size_t(button - pictures.begin())).vertices[0].diffuse, RGB(255, 255, 255));
    }
    state.Nav.FrontEndHoverItem = state.Nav.FrontEndPressedItem = 0;

    // One game's details.
    state.ScreenState = Screen::GameInfo;
    state.Nav.SelectedGameIndex = 0;
    lobby.GameDetails.maintenanceRating = 50;
    lobby.GameDetails.layoutRating = 100;
    lobby.GameDetails.layoutVersion = 3;
    // The word "NULL" means that there is nobody to thank and hides the line, while an empty text,
    // tried further down, still shows it.
    lobby.GameDetails.thanks = "NULL";
    // A number of days with the time as the fraction: .75 of a day is 18:00:00.
    lobby.GameDetails.lastPlayed = 46005.75;
    state.Nav.FrontEndMessage = "Game Already In Use";
    const auto pictures = Frame();
    for (const char* line :
         {"Status: Being Played", "Times Played: Not Yet Played",
          "Last Played: 14/12/2025 18:00:00", "Layout: Not Found!", "Layout Version: 3",
          "Program ROMs: Found In Library", "Sound ROMs: No ROMs Assigned!", "Game Tech: MPU4",
          "Game Information", "Game Already In Use"})
        EXPECT_TRUE(Has(text.texts, line)) << line;
    EXPECT_FALSE(std::any_of(text.texts.begin(), text.texts.end(),
                             [](const auto& t) { return t.text.starts_with("Thanks To"); }));
    // Rating 50: two full marks and a half one; rating 100: five full marks;
    // then the play button, disabled while no start may be requested.
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), 41), 8);
    EXPECT_EQ(pictures.back(), 46);
    // Counted from the end: the play button is last, the five full marks come before it, and the
    // half mark before those. It shows the left half of its picture at half the width, so it is
    // cut and not squeezed.
    const auto& half = device.Draws()[device.Draws().size() - 7];
    EXPECT_FLOAT_EQ(half.vertices[3].tu, 0.5f);
    EXPECT_FLOAT_EQ(half.vertices[3].x - half.vertices[0].x, 100.0f);
    lobby.GameDetails.timesPlayed = 12;
    lobby.GameDetails.thanks = "";
    Frame();
    EXPECT_TRUE(Has(text.texts, "Times Played: 12"));
    EXPECT_TRUE(Has(text.texts, "Thanks To: "));
    // A game never played: the server's day 0 shows as its time of day.
    lobby.GameDetails.timesPlayed = 0;
    lobby.GameDetails.lastPlayed = 0;
    Frame();
    EXPECT_TRUE(Has(text.texts, "Times Played: Not Yet Played"));
    EXPECT_TRUE(Has(text.texts, "Last Played: 00:00:00"));
}

TEST_F(ScreensTest, ChallengeScreenShowsTheDetailsTheRulesAndTheHighScores) {
    textures.Components.FrontEndPictures[48] = Tex();
    pictureOf[textures.Components.FrontEndPictures[48].get()] = 48;
    // 55 is the background, and 56 to 59 are the play button's plain, hover, pressed and disabled
    // looks.
    for (size_t n = 55; n < 60; ++n) {
        textures.Components.GameBackgrounds[n] = Tex();
        pictureOf[textures.Components.GameBackgrounds[n].get()] = 1000 + int32_t(n);
    }
    online::Lobby lobby;
    std::array<uint8_t, 4> check{0, 2, 0, 0};
    const std::filesystem::path layouts = lib.Layouts();
    const OnlineScreenData data{&lobby, &check, &layouts};
    screens->SetOnlineData(&data);
    state.ScreenState = Screen::Challenge;
    auto& c = lobby.ChallengeDetails;
    c.machineName = "Club Reels";
    c.settings = "10p / 5 pounds";
    // Currency counts in ten-thousandths of a pound: 50000 is shown as 5, 125000 as 12.5 and the
    // score of 2000 as 0.2.
    c.creditAmount = online::Currency{50000};
    c.pot = online::Currency{125000};
    // A place nobody has taken carries the name "NULL" and is shown as "No Score Yet", whatever
    // its amount.
    for (auto& h : c.highScores) h = {online::Currency{0}, "NULL"};
    c.highScores[0] = {online::Currency{2000}, "ann"};
    state.Nav.FrontEndMessage = "Requesting Game Start";

    // Start allowed and the pointer over play: its hover look; then pressed
    // wins over hover; with the gate clear, the disabled look whatever the
    // pointer does.
    struct Look {
        int32_t enabled, hover, pressed, play, back;
    };
    for (const Look& l : {Look{1, 1, 0, 1057, 16}, Look{1, 1, 1, 1058, 16}, Look{0, 1, 1, 1059, 26},
                          Look{1, 0, 0, 1056, 16}}) {
        state.Nav.StartButtonEnabled = l.enabled;
        // The back button has a flag of its own. Both are switched together here, and with the
        // flag clear it shows picture 26 instead of 16.
        state.Nav.BackButtonEnabled = l.enabled;
        state.Nav.FrontEndHoverItem = l.hover;
        state.Nav.FrontEndPressedItem = l.pressed;
        const auto pictures = Frame();
        EXPECT_EQ(pictures.front(), 1055);
        EXPECT_EQ(pictures.back(), l.play);
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), 48), pictures.end());
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), l.back), pictures.end());
    }
    for (const char* line :
         {"Club Reels Challenge", "High Scores", "Settings: 10p / 5 pounds",
          "Credit Amount: \u00a35", "Layout: Found In Library", "Program ROMs: Found In Library",
          "Sound ROMs: No ROMs Assigned!", "1: \u00a30.2 - ann", "2: No Score Yet",
          "10: No Score Yet", "Challenge Mode :-", "you run out of credits. ",
          "The Pot currently stands at \u00a312.5", "Requesting Game Start"})
        EXPECT_TRUE(Has(text.texts, line)) << line;
    const auto row10 = std::find_if(text.texts.begin(), text.texts.end(),
                                    [](const auto& t) { return t.text == "10: No Score Yet"; });
    EXPECT_FLOAT_EQ(row10->y, 1290.0f);
    const auto fitted = std::find_if(text.texts.begin(), text.texts.end(), [](const auto& t) {
        return t.text == "score wins the free plays jackpot.";
    });
    EXPECT_FLOAT_EQ(fitted->maxWidth, 750.0f);
    EXPECT_EQ(text.texts.back().text, "Requesting Game Start");
}

// Money on the screens: the plain decimal form, exact to the ten-thousandth,
// with no grouping and no trailing zeros.
TEST(FrontEndMoney, PlainDecimalForm) {
    // 2500 is 0.2500 and loses its two trailing zeros, while 1 needs zeros put in front to give
    // 0.0001. The smallest value has no positive counterpart in 64 bits, so its sign cannot be
    // removed by negating it as a signed number.
    const std::pair<int64_t, const char*> cases[] = {
        {50000, "5"},
        {125000, "12.5"},
        {2500, "0.25"},
        {0, "0"},
        {1, "0.0001"},
        {12345678912, "1234567.8912"},
        {-50000, "-5"},
        {-2500, "-0.25"},
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& [units, text] : cases) EXPECT_EQ(PlainPounds(online::Currency{units}), text);
}

// The mini-game screens draw from the mini-games' state; each test sets the
// state a server's messages would have left.
class MiniGameScreensTest : public ScreensTest {
  protected:
    MiniGameScreensTest() {
        // Background n is tagged 1000 + n, so 1008 in a list below is background 8. Numbers under
        // 1000 are still front end pictures.
        for (size_t n = 0; n < 60; ++n) {
            textures.Components.GameBackgrounds[n] = Tex();
            pictureOf[textures.Components.GameBackgrounds[n].get()] = 1000 + int32_t(n);
        }
        // Points into client, so what a test writes through G() shows on the next frame without
        // another call.
        data.miniGames = &client.Mini;
        screens->SetOnlineData(&data);
    }
    ~MiniGameScreensTest() override { std::filesystem::remove_all(settingsFolder); }
    online::MiniGameState& G() { return client.Mini.State; }
    // The first text that equals t, or null if there is none. The pointer goes stale at the next
    // Frame(), which clears the texts.
    const RecordedText* Find(const std::string& t) const {
        for (const auto& r : text.texts)
            if (r.text == t) return &r;
        return nullptr;
    }

    // The process id keeps test programs that run side by side out of each other's folder. Order
    // matters from here on: settings is built on this path and client on settings.
    std::filesystem::path settingsFolder =
        std::filesystem::temp_directory_path() / ("orvex-mini-screens-" + std::to_string(getpid()));
    platform::SettingsStore settings{settingsFolder / "settings.ini"};
    online::OnlineClient client{settings, boxes, errors, 10914};
    OnlineScreenData data;
};

TEST_F(MiniGameScreensTest, BingoShowsTheCardInItsColumnsColoursAndTheStageLines) {
    state.ScreenState = Screen::Bingo;
    // Column c starts at 18 * c + 1, so row 0 reads 1, 19, 37, 55, 73 and the 2 is in row 1.
    // Column 2 ends at 39, so 40 is nowhere on the card and the text "40" can come only from the
    // called ball.
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 5; ++c) G().BingoCard[r][c] = int16_t(18 * c + 1 + r);
    G().BingoMarks[1][0] = 1;
    G().BallsCalled[0] = 2;
    G().BallsCalled[1] = 40;
    // The count says how many entries of BallsCalled are in use; the last of them, 40, is the ball
    // being called, announced as ball 2.
    G().BallsCalledCount = 2;
    G().FullHouseBalls = 45;
    G().BingoStage = 2;
    G().BingoCallEnabled = 1;
    // Each name is followed by a comma and a space, and the last such pair is cut off before the
    // line is shown.
    G().BingoWinners = "ann, bob, ";
    state.Nav.FrontEndHoverItem = 1;
    const auto pictures = Frame();
    // Background, badge, card panel, ball panel, call button (hover), ball 40.
    EXPECT_EQ(pictures, (std::vector<int32_t>{1008, 10, 1001, 34, 1015, 1032}));
    EXPECT_TRUE(Find("Get a full house in 45 Balls"));
    EXPECT_TRUE(Find("Now Playing for 2 Lines & \u00a33 Free Plays"));
    EXPECT_TRUE(Find("Congratulations to ann, bob \u00a32 Won"));
    EXPECT_TRUE(Find("Calling Ball 2"));
    ASSERT_TRUE(Find("40"));
    EXPECT_EQ(Find("40")->colour, RGB(128, 128, 128));
    ASSERT_TRUE(Find("2"));
    EXPECT_EQ(Find("2")->colour, RGB(0, 0, 255)) << "row 1, column 0: marked";
    EXPECT_EQ(Find("1")->colour, RGB(0, 0, 64));
    EXPECT_EQ(Find("73")->colour, RGB(48, 0, 48));
    EXPECT_FLOAT_EQ(Find("73")->x, 1265.0f);

    struct Stage {
        int16_t stage;
        const char* line;
        bool calling;
    };
    G().BingoNumber = 7;
    // Both stages show BingoNumber, but stage 5 has stopped calling balls while stage 6 goes on.
    for (const Stage& s : {Stage{5, "Game Over: 7", false},
                           Stage{6, "Bingo Has Been Called. Waiting for more calls :7", true}}) {
        G().BingoStage = s.stage;
        Frame();
        EXPECT_TRUE(Find(s.line)) << s.line;
        EXPECT_EQ(Find("Calling Ball 2") != nullptr, s.calling);
    }
    G().BingoStage = 4;  // no display of its own
    G().BingoCallEnabled = 0;
    // With calling switched off the button shows background 17, and as stage 4 draws no ball, the
    // button is the last picture.
    EXPECT_EQ(Frame().back(), 1017);
    EXPECT_FALSE(Find("40"));
}

TEST_F(MiniGameScreensTest, BingoWinnersTooShortToShowAreAFailedStepAndTheFrameGoesOn) {
    state.ScreenState = Screen::Bingo;
    G().BallsCalledCount = 1;
    G().BallsCalled[0] = 5;
    struct Case {
        const char* winners;
        int16_t stage;
        const char* line;  // nullptr: none, and one error logged
    };
    // The line needs two characters to cut off at the end. "" and "a" are too short for that, so
    // that one step fails; "ann, " is long enough and leaves "ann".
    for (const Case& c : {Case{"", 2, nullptr}, Case{"a", 5, nullptr},
                          Case{"ann, ", 3, "Congratulations to ann \u00a33 Won"}}) {
        G().BingoWinners = c.winners;
        G().BingoStage = c.stage;
        errors.Clear();
        Frame();
        const auto line = std::find_if(
            text.texts.begin(), text.texts.end(),
            [](const RecordedText& t) { return t.text.rfind("Congratulations", 0) == 0; });
        if (c.line == nullptr) {
            EXPECT_EQ(line, text.texts.end()) << c.winners;
            // Exactly one error, naming the method that drew the screen, and the frame carries on
            // after it.
            ASSERT_EQ(errors.Lines().size(), 1u) << c.winners;
            EXPECT_NE(errors.Lines()[0].find("RenderBingoScreen"), std::string::npos);
        } else {
            ASSERT_NE(line, text.texts.end());
            EXPECT_EQ(line->text, c.line);
            EXPECT_TRUE(errors.Lines().empty());
        }
        // The rest of the frame is still drawn.
        EXPECT_TRUE(Find("Calling Ball 1") || c.stage == 5);
        // The card was not filled in this test, so its cells read 0; finding one shows that the
        // card was drawn after the failed step.
        EXPECT_TRUE(Find("0")) << "the card";
    }
}

TEST_F(MiniGameScreensTest, BingoLeavesItsClosingStatesWhateverItsStage) {
    state.ScreenState = Screen::Bingo;
    for (int16_t stage : {0, 1, 4}) {
        G().BingoStage = stage;
        Frame();
        // Render states stay on the device after the screen is done, so whatever is drawn next
        // starts from them. They have to be the same, with blending off and the alpha test on,
        // even for a stage that shows nothing of its own.
        EXPECT_EQ(device.GetRenderState(gfx::RS::SrcBlend), 2u) << stage;
        EXPECT_EQ(device.GetRenderState(gfx::RS::DestBlend), 2u) << stage;
        EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaBlendEnable), 0u) << stage;
        EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaTestEnable), 1u) << stage;
    }
}

TEST_F(MiniGameScreensTest, TheRaffleKeepsEachTicketInItsPlaceAndShowsTheDraw) {
    state.ScreenState = Screen::Raffle;
    G().RaffleTickets[0] = 1234;
    // Ten places make a row, so index 12 is row 1, column 2. An empty place draws no ticket but
    // keeps its room: there are two ticket pictures, and the second stands at 400, 650 and not
    // next to the first.
    G().RaffleTickets[12] = 777;  // row 1, column 2; the places between stay empty
    G().RafflePrize = online::Currency{50000};
    const auto before = Frame();
    EXPECT_EQ(before, (std::vector<int32_t>{1035, 10, 1040, 1040}));
    EXPECT_FLOAT_EQ(Draw(3).vertices[0].x, 400.0f);
    EXPECT_FLOAT_EQ(Draw(3).vertices[0].y, 650.0f);
    // While the winning number is still 0 the draw has not been made, and no ticket is marked.
    EXPECT_TRUE(Find("And the winner is..."));
    EXPECT_EQ(Find("777")->font, 16);

    G().RaffleWinningNumber = 777;
    G().RaffleWon = 1;
    Frame();
    // Font 15 marks the winning ticket. It is found by its number, so the other ticket keeps font
    // 16.
    EXPECT_EQ(Find("777")->font, 15);
    EXPECT_EQ(Find("1234")->font, 16);
    // The winning ticket's number is blended, the others alpha-tested.
    EXPECT_EQ(Find("777")->blend, 1);
    EXPECT_EQ(Find("1234")->blend, 0);
    EXPECT_TRUE(Find("Winning Number: 777"));
    EXPECT_TRUE(Find("Congratulations, You Won \u00a35 Free Plays."));
    G().RaffleWinningNumber = 5;  // no ticket carries it
    G().RaffleWon = 0;
    Frame();
    EXPECT_TRUE(Find("Winning Number: 5"));
    EXPECT_TRUE(Find("Sorry, you didn't win this time."));
}

TEST_F(MiniGameScreensTest, TheSpinScreenTurnsTheWheelAndShowsTheJackpotsAndTheWin) {
    state.ScreenState = Screen::Spin;
    G().SpinJackpotFlag = 1;
    G().CommunityJackpot = online::Currency::FromPounds(100);
    G().SingleJackpot = online::Currency::FromPounds(25.5);
    G().SpinSpeed = 5;
    G().SpinRunning = 1;
    // One frame adds the speed to the angle while the wheel is running: 85 + 5 = 90.
    G().WheelAngle = 85;
    const auto pictures = Frame();
    EXPECT_EQ(pictures, (std::vector<int32_t>{1037, 34, 34, 1038, 1039, 1047, 10}));
    EXPECT_TRUE(Find("You've Won a JACKPOT Spin!"));
    EXPECT_TRUE(Find("\u00a3100"));
    EXPECT_TRUE(Find("\u00a325.5"));
    EXPECT_EQ(G().WheelAngle, 90.0f) << "one frame, one step";
    // At 90 degrees the square's top-left corner has turned to the top right.
    const auto& wheel = Draw(3).vertices;
    // The wheel is a square reaching 512 units to each side of its centre at 1024, 768. Its corner
    // at 512, 256 moves to 1536, 256, and the opposite one at 1536, 1280 moves to 512, 1280.
    EXPECT_NEAR(wheel[0].x, 1024 + 512, 0.01);
    EXPECT_NEAR(wheel[0].y, 768 - 512, 0.01);
    EXPECT_NEAR(wheel[3].x, 1024 - 512, 0.01);

    // Now a lucky spin that has ended: another background, no jackpot panels, and the win shown
    // because SpinFinished is set.
    G().SpinJackpotFlag = 0;
    G().SpinRunning = 0;
    G().SpinSpeed = 0;
    G().SpinFinished = 1;
    G().SpinWin = online::Currency::FromPounds(20);
    EXPECT_EQ(Frame(), (std::vector<int32_t>{1036, 1002, 1039, 1050, 10}));
    EXPECT_TRUE(Find("You've Won a Lucky Spin!"));
    EXPECT_TRUE(Find("Congratulations, you won \u00a320"));
}

}  // namespace
}  // namespace orvex::frontend::test
