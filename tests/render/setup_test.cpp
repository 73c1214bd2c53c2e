// Device set-up, the filter settings, the component texture slots and the
// layout texture loader with its component pack defaults.

#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "core/common/settings.h"
#include "core/temp_folder.h"
#include "gfx/picture_files.h"
#include "layoutfiles/component_pack.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/recording_device.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "render/model/alpha_record.h"
#include "render/panel/device_setup.h"
#include "render/panel/filter_settings.h"
#include "render/panel/panel_textures.h"
#include "render/panel/texture_loader.h"

namespace orvex::render {
namespace {

namespace gfx = platform::gfx;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One row of the table below: processing is passed on as it stands, the next three are 0 or 1
// switches, and type and flags are the expected answer.
struct ChoiceCase {
    int32_t processing, hal, pure, raster;
    gfx::DeviceType type;
    uint32_t flags;
};

TEST(DeviceSetupTest, DeviceTypeAndVertexProcessingFollowTheChoiceAndCapabilities) {
    using gfx::DeviceType;
    // The type follows hal alone. The flags follow processing when it is 1 to 4, whatever the
    // capabilities say: the first row expects 0x50 although pure is 0. With processing 0 the
    // capabilities decide, and either pure or raster is enough for 0x40, while neither gives 0x20.
    for (ChoiceCase c : {ChoiceCase{1, 1, 0, 0, DeviceType::HAL, 0x50},
                         ChoiceCase{1, 0, 0, 0, DeviceType::REF, 0x50},
                         ChoiceCase{2, 1, 0, 0, DeviceType::HAL, 0x40},
                         ChoiceCase{3, 0, 1, 1, DeviceType::REF, 0x80},
                         ChoiceCase{4, 1, 1, 1, DeviceType::HAL, 0x20},
                         ChoiceCase{0, 1, 1, 0, DeviceType::HAL, 0x40},
                         ChoiceCase{0, 1, 0, 0, DeviceType::HAL, 0x20},
                         ChoiceCase{0, 1, 0, 1, DeviceType::HAL, 0x40},
                         ChoiceCase{0, 0, 1, 1, DeviceType::REF, 0x40},
                         ChoiceCase{0, 0, 0, 0, DeviceType::REF, 0x20}}) {
        DeviceSetupSettings s;
        s.Processing = c.processing;
        // A set switch is passed as 255 rather than 1, so the code under test has to accept that
        // value as true.
        s.HALAvailable = c.hal ? 255 : 0;
        s.PureDeviceCap = c.pure ? 255 : 0;
        s.HWRasterCap = c.raster ? 255 : 0;
        // The four inputs are printed as digits on a failure, so a message ending in 0101 points
        // to the row with processing 0, hal 1, pure 0 and raster 1.
        EXPECT_EQ(ChooseDevice(s), (DeviceChoice{c.type, c.flags}))
            << c.processing << c.hal << c.pure << c.raster;
    }
}

TEST(DeviceSetupTest, PresentParametersForWindowAndFullScreen) {
    DeviceSetupSettings s;
    // The fractions lie on either side of a half to show rounding to the nearest: 1279.6 must
    // become 1280, where cutting off would give 1279, and 1024.2 must become 1024.
    s.ResX = 1279.6f;
    s.ResY = 1024.2f;
    s.AA = 17;
    s.BestMultiSample = 4;
    gfx::PresentParameters windowed = MakePresentParameters(s);
    EXPECT_EQ(windowed.Windowed, 1u);
    // In a window the resolution above is not used. Direct3D takes a zero size to mean the size of
    // the window's client area.
    EXPECT_EQ(windowed.BackBufferWidth, 0u);
    EXPECT_EQ(windowed.BackBufferCount, 0u);
    EXPECT_EQ(windowed.SwapEffect, gfx::SwapEffect::Discard);
    // The 17 in AA is not passed through; the best supported value, 4, comes out instead. With AA
    // at 1 further down, the result is 0 although BestMultiSample is still 4.
    EXPECT_EQ(windowed.MultiSampleType, 4u);
    EXPECT_EQ(windowed.BackBufferFormat, gfx::Format::X8R8G8B8);
    // A panel that shares its window with the menu bar gives its own size.
    s.PanelWidth = 1024;
    s.PanelHeight = 768;
    windowed = MakePresentParameters(s);
    EXPECT_EQ(windowed.BackBufferWidth, 1024u);
    EXPECT_EQ(windowed.BackBufferHeight, 768u);
    EXPECT_EQ(windowed.BackBufferCount, 0u);

    // The same settings object is used again, so the panel size of 1024 x 768 is still in it. Full
    // screen must ignore that size and take the rounded resolution, 1280 x 1024.
    s.FullScreen = 1;
    s.SwapEffect = 4;
    s.AA = 1;
    gfx::PresentParameters full = MakePresentParameters(s);
    EXPECT_EQ(full.Windowed, 0u);
    EXPECT_EQ(full.BackBufferWidth, 1280u);
    EXPECT_EQ(full.BackBufferHeight, 1024u);
    EXPECT_EQ(full.BackBufferCount, 1u);
    EXPECT_EQ(full.SwapEffect, gfx::SwapEffect::CopyVSync);
    EXPECT_EQ(full.MultiSampleType, 0u);
}

TEST(DeviceSetupTest, InitialiseCreatesTheDeviceWithTheDefaultStates) {
    gfx::RecordingDirect3D d3d;
    d3d.adapters.push_back({"adapter", true, {}, {}});
    platform::RecordingMessageBoxes boxes;
    DeviceSetupSettings s;
    s.HALAvailable = 255;
    s.HWRasterCap = 255;
    s.AnisotropyCap = 16;
    auto device = InitialiseDevice(d3d, nullptr, s, boxes);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(d3d.creations.size(), 1u);
    // These are the same flags as in the row of the table above with HAL and raster set and
    // processing 0.
    EXPECT_EQ(d3d.creations[0].behaviorFlags, 0x40u);
    // Together with GreaterEqual this means that, where alpha testing is on, only pixels with a
    // full alpha of 255 pass.
    EXPECT_EQ(device->GetRenderState(gfx::RS::AlphaRef), 255u);
    EXPECT_EQ(device->GetRenderState(gfx::RS::AlphaFunc), gfx::Cmp::GreaterEqual);
    EXPECT_EQ(device->GetRenderState(gfx::RS::Lighting), 0u);
    EXPECT_EQ(device->GetRenderState(gfx::RS::SrcBlend), gfx::Blend::SrcAlpha);
    EXPECT_EQ(device->GetRenderState(gfx::RS::DestBlend), gfx::Blend::DestColor);
    // The value comes from AnisotropyCap as set above.
    EXPECT_EQ(device->GetTextureStageState(0, gfx::TSS::MaxAnisotropy), 16u);
    EXPECT_EQ(device->GetTextureStageState(0, gfx::TSS::MipFilter), gfx::TexFilter::None);
}

TEST(DeviceSetupTest, FailedCreationReportsEveryStepAfterIt) {
    gfx::RecordingDirect3D d3d;
    d3d.adapters.push_back({"adapter", true, {}, {}});
    d3d.createResult = gfx::Result::OutOfVideoMemory;
    platform::RecordingMessageBoxes boxes;
    auto device = InitialiseDevice(d3d, nullptr, DeviceSetupSettings{}, boxes);
    EXPECT_EQ(device, nullptr);
    // Set-up does not stop at the first failure. The sum follows the steps in order: one box for
    // the creation, one for the shader, seven for render states and two for texture filtering.
    // That puts the render states at indices 2 to 8 and the filtering at 9 and 10, so the checks
    // on 8 and 10 look at the last box of each group.
    ASSERT_EQ(boxes.shown.size(), 1u + 1u + 7u + 2u);
    EXPECT_THAT(boxes.shown[0].text, HasSubstr("Create Device - Error: "));
    EXPECT_EQ(boxes.shown[0].title, "Orvex");
    EXPECT_THAT(boxes.shown[1].text, HasSubstr("Set Shader - Error: 91-"));
    EXPECT_THAT(boxes.shown[8].text, HasSubstr("Set Render States - Error: 91-"));
    EXPECT_THAT(boxes.shown[10].text, HasSubstr("Set Texture Filtering States - Error: 91-"));
}

// Pictures whose single pixel tells which element or file they came from.
gfx::D3DColor Mark(int32_t n) {
    // The number sits in the three colour bytes under a full alpha, so Mark(525) is 0xFF00020D. It
    // has to fit in 24 bits to be read back whole by MarkOf.
    return 0xFF000000u | uint32_t(n);
}
std::vector<uint8_t> Picture(int32_t n) {
    return gfx::test::PngBytes(gfx::Image{1, 1, {Mark(n)}});
}
int32_t MarkOf(const gfx::TexturePtr& texture) {
    // No mark is negative, so -1 can only mean an empty slot.
    if (!texture) return -1;
    // The cast is unchecked and holds only for textures made by a RecordingDevice, which keep
    // their picture.
    return int32_t(static_cast<const gfx::RecordedTexture&>(*texture).image.Pixel(0, 0) &
                   0xFFFFFFu);
}
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read straight afterwards.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// A one-pixel picture whose header states side x side pixels: enough for a
// loader that reads headers before it decodes.
std::vector<uint8_t> StatedPicture(uint32_t side) {
    std::vector<uint8_t> png = Picture(1);
    // In a PNG the width stands at byte 16 and the height at byte 20, each as four bytes with the
    // highest first. A side of 8192 is 0x2000 and is written as 00 00 20 00.
    for (size_t at : {16, 20})
        for (size_t i = 0; i < 4; ++i) png[at + i] = uint8_t(side >> (8 * (3 - i)));
    // The header chunk's checksum covers its 4-byte type and 13 bytes of data, which is 17 bytes
    // from offset 12, and is stored right behind them at 29. It must be worked out again after the
    // size is changed, or a reader that checks it would reject the picture.
    const uint32_t crc = layoutfiles::Crc32(std::span(png).subspan(12, 17));
    for (size_t i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (8 * (3 - i)));
    return png;
}
std::vector<uint8_t> ReadFile(const fs::path& path) {
    // A file that is missing reads as an empty vector, so comparing it with a picture fails
    // instead of throwing.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ComponentSlotsTest, PackElementsFillTheirSlotsAndFontsSitTenSlotsOn) {
    gfx::RecordingDevice device(16, 16);
    PanelTextures textures(&device);
    using layoutfiles::ComponentSlotOf;
    textures.LoadSlot(*ComponentSlotOf(525), Picture(525));
    textures.LoadSlot(*ComponentSlotOf(387), Picture(387));
    textures.LoadSlot(*ComponentSlotOf(369), Picture(369));
    textures.LoadSlot(*ComponentSlotOf(385), Picture(385));
    textures.LoadSlot(*ComponentSlotOf(320), Picture(320));
    EXPECT_EQ(MarkOf(textures.Components.FontMap(0)), 525);
    EXPECT_EQ(MarkOf(textures.Components.ReelLampMasksAndFonts[0]), 387);
    EXPECT_EQ(MarkOf(textures.Layout.AlphaSegTextures[3][0]), 369);
    // Elements 369 and 385 are 16 apart and land 16 places apart in the same set.
    EXPECT_EQ(MarkOf(textures.Layout.AlphaSegTextures[3][16]), 385);
    textures.ReleaseSlot(*ComponentSlotOf(525));
    textures.ReleaseSlot(*ComponentSlotOf(320));
    EXPECT_EQ(textures.Components.FontMap(0), nullptr);
    // Releasing the font's slot must leave its neighbour in the shared array alone.
    EXPECT_EQ(MarkOf(textures.Components.ReelLampMasksAndFonts[0]), 387);
    EXPECT_EQ(textures.Layout.AlphaSegTextures[0][8], nullptr);
    // An index far beyond the loaded fonts answers with null.
    EXPECT_EQ(textures.Components.FontMap(500), nullptr);

    // A picture that does not decode leaves its slot empty.
    EXPECT_THROW(textures.LoadSlot(*ComponentSlotOf(387), std::vector<uint8_t>{1, 2, 3}),
                 gfx::GfxError);
    // The slot still held picture 387 before the failed load, so null here shows that the old
    // picture does not survive the error.
    EXPECT_EQ(textures.Components.ReelLampMasksAndFonts[0], nullptr);
}

TEST(LayoutTexturesTest, ClosingALayoutKeepsOnlyTheSevenSegmentPictures) {
    gfx::RecordingDevice device(16, 16);
    LayoutTextures t;
    auto texture = device.CreateTextureFromFileInMemoryEx(Picture(1), 0, 0, 1, 0, 0, 1, 1, 1, 0);
    // One texture in all the slots is enough, since the test only asks which slots still hold it
    // after the release.
    t.BackOffTexture = t.LampTextures[3] = t.AlphaSegTextures[2][4] = texture;
    t.SevenSegTextures[8] = t.SevenSegGlassTexture = texture;
    t.ReleaseForNextLayout();
    EXPECT_EQ(t.BackOffTexture, nullptr);
    EXPECT_EQ(t.LampTextures[3], nullptr);
    EXPECT_EQ(t.AlphaSegTextures[2][4], nullptr);
    EXPECT_EQ(t.SevenSegTextures[8], texture);
    EXPECT_EQ(t.SevenSegGlassTexture, texture);
}

class TextureLoaderTest : public ::testing::Test {
  protected:
    TextureLoaderTest() {
        fs::create_directories(instance);
        fs::create_directories(components);
        std::vector<layoutfiles::PackElement> elements;
        // Each element's picture carries its own id, so MarkOf on a slot names the pack element
        // that filled it.
        for (int32_t id = 278; id <= 388; ++id) elements.push_back({id, Picture(id)});
        // The pack member is already constructed when this file is written, so it has to read the
        // file later, at load time. The test that removes the file relies on the same thing.
        WriteFile(components / "Components.cpf", layoutfiles::EncodeComponentPack(10032, elements));
        // Draw type 0 keeps a lamp's picture from being loaded; lamp 6 is the one lamp here that
        // takes a picture.
        for (int32_t n = 0; n < kLampCount; ++n) lamps[size_t(n)].LampDrawType = 0;
        lamps[6].LampDrawType = 2;
        sources.instanceFolder = instance;
        sources.componentsFolder = components;
        // Pictures whose names begin with this number are chosen over those beginning with 0.
        sources.currentProfile = 3;
        sources.lamps = &lamps;
        // One symbol count for each reel, counted from 0: the 12 at index 1 decides
        // ReelLampMaskTextures[1].
        sources.reelSymbols = {28, 12, 13, 16, 16, 16};
    }

    test::TempFolder folder;
    fs::path instance = folder.Path() / "Current" / "1";
    fs::path components = folder.Path() / "Components";
    platform::RecordingMessageBoxes boxes;
    std::string layoutName = "Test";
    core::ErrorList errors{layoutName, boxes};
    layoutfiles::ComponentPack pack{errors, boxes, components};
    std::array<LampRecord, kLampCount> lamps{};
    TextureLoadSources sources;
    gfx::RecordingDevice device{16, 16};
    PanelTextures textures{&device};
};

TEST_F(TextureLoaderTest, LayoutPicturesFirstThenThePacksDefaults) {
    WriteFile(instance / "0BackOff.png", Picture(1));
    WriteFile(instance / "3backoff.PNG", Picture(2));  // names match in any case
    WriteFile(instance / "3BackOn2.png", Picture(3));
    WriteFile(instance / "Lamp5.png", Picture(4));
    WriteFile(instance / "Lamp6.png", Picture(5));
    WriteFile(instance / "AlphaSeg5.png", Picture(6));
    WriteFile(instance / "7Seg0.png", Picture(7));
    WriteFile(instance / "NormalReel2.png", Picture(8));
    WriteFile(instance / "SideArt.png", {'n', 'o', 't'});

    // One damaged picture makes the result false, but the rest of the layout and the defaults are
    // still loaded, as the checks below show.
    EXPECT_FALSE(LoadTexturesFromFiles(textures, pack, sources, errors));  // the side art
    const LayoutTextures& t = textures.Layout;

    // Both 0BackOff and 3backoff exist, and the one for profile 3 wins.
    EXPECT_EQ(MarkOf(t.BackOffTexture), 2);
    EXPECT_EQ(MarkOf(t.BackOnTextures[2]), 3);
    EXPECT_EQ(t.BackOnTextures[0], nullptr);
    EXPECT_EQ(t.SideArtTexture, nullptr);
    ASSERT_EQ(errors.Lines().size(), 1u);  // the damaged side art only
    EXPECT_THAT(errors.Lines()[0], HasSubstr("LoadTexturesFromFiles"));
    // Why, then the picture on a line of its own.
    EXPECT_THAT(errors.Lines()[0], HasSubstr("unknown picture format\nSideArt.png"));
    EXPECT_EQ(t.LampTextures[5], nullptr);  // draw type 0
    EXPECT_EQ(MarkOf(t.LampTextures[6]), 5);
    EXPECT_EQ(t.LampOffTextures[6], nullptr);

    EXPECT_EQ(MarkOf(t.ReelTextures[0]), 289);  // 28 symbols take the 16-symbol band
    // A default is also copied into the layout's folder, byte for byte, under the name the layout
    // itself would use. File names count reels from 1, so Reel1.png belongs to ReelTextures[0].
    EXPECT_EQ(ReadFile(instance / "Reel1.png"), Picture(289));
    EXPECT_EQ(MarkOf(t.ReelMaskTextures[1]), 280);
    EXPECT_EQ(MarkOf(t.ReelLampMaskTextures[1]), 388);  // 12 symbols
    EXPECT_EQ(MarkOf(t.ReelLampMaskTextures[2]), 387);  // 13 symbols
    EXPECT_EQ(MarkOf(t.ReelLampMaskTextures[6]), 329);
    EXPECT_EQ(ReadFile(instance / "NormalReel1.png"), Picture(297));
    // The layout's own picture is not overwritten by a default, unlike the missing
    // NormalReel1.png, which was filled from element 297.
    EXPECT_EQ(ReadFile(instance / "NormalReel2.png"), Picture(8));
    EXPECT_FALSE(fs::exists(components / "DefaultReel16SymbolMask.png"));

    // AlphaSeg5.png replaces segment 5 of set 0 only; segment 4 of that set and segment 5 of set 1
    // still come from the pack.
    EXPECT_EQ(MarkOf(t.AlphaSegTextures[0][5]), 6);
    EXPECT_EQ(MarkOf(t.AlphaSegTextures[0][4]), 316);
    EXPECT_EQ(MarkOf(t.AlphaSegTextures[1][5]), 338);
    EXPECT_EQ(MarkOf(t.AlphaGlassTextures[2]), 350);
    EXPECT_EQ(MarkOf(t.SevenSegGlassTexture), 331);
    EXPECT_EQ(MarkOf(t.SevenSegTextures[0]), 7);
    EXPECT_EQ(MarkOf(t.SevenSegTextures[8]), 310);

    // A second load finds the copied defaults as the layout's own pictures.
    size_t made = device.CreatedTextures().size();
    LoadTexturesFromFiles(textures, pack, sources, errors);
    EXPECT_EQ(MarkOf(t.ReelTextures[0]), 289);
    EXPECT_EQ(MarkOf(t.ReelLampMaskTextures[6]), 329);
    // The second load makes exactly as many textures as the first: nothing is reused, and each
    // copied default takes the place of one from the pack.
    EXPECT_EQ(device.CreatedTextures().size(), 2 * made);
}

TEST_F(TextureLoaderTest, MissingPackLeavesReelSlotsEmptyAndReportsIt) {
    fs::remove(components / "Components.cpf");
    // Stands for a picture left over from an earlier load, so the last check can tell a kept slot
    // from an emptied one.
    textures.Layout.SevenSegTextures[1] =
        device.CreateTextureFromFileInMemoryEx(Picture(9), 0, 0, 1, 0, 0, 1, 1, 1, 0);
    // The layout's own pictures all loaded: the missing defaults are the
    // program's fault, not the layout's.
    EXPECT_TRUE(LoadTexturesFromFiles(textures, pack, sources, errors));
    EXPECT_EQ(textures.Layout.ReelTextures[0], nullptr);
    EXPECT_FALSE(errors.Lines().empty());
    EXPECT_EQ(MarkOf(textures.Layout.SevenSegTextures[1]), 9);  // an absent element keeps it
}

TEST_F(TextureLoaderTest, ALayoutPastThePictureBudgetIsRefusedBeforeAnyPictureIsDecoded) {
    sources.packageName = "Libraries/Layouts/Big.oxd";
    // Two pictures of 8192 x 8192 are 512 MiB decoded, the whole budget; a
    // lamp of one pixel more is past it.
    WriteFile(instance / "3BackOff.png", StatedPicture(8192));
    WriteFile(instance / "3BackOn1.png", StatedPicture(8192));
    WriteFile(instance / "Lamp6.png", Picture(4));

    EXPECT_FALSE(LoadTexturesFromFiles(textures, pack, sources, errors));
    ASSERT_EQ(errors.Lines().size(), 1u) << errors.Lines()[1];
    // The total is 512 MiB and the 4 bytes of one pixel, rounded up to 513 so that the message
    // never shows a figure equal to the budget.
    EXPECT_THAT(errors.Lines()[0], HasSubstr("pictures need 513 MiB"));
    EXPECT_THAT(errors.Lines()[0], HasSubstr("none of them was loaded"));
    EXPECT_THAT(errors.Lines()[0], HasSubstr("\nLibraries/Layouts/Big.oxd"));
    EXPECT_TRUE(device.CreatedTextures().empty());
    EXPECT_FALSE(fs::exists(instance / "Reel1.png"));  // no default copied in either

    // Without the lamp the total is exactly 512 MiB, which is allowed: only a layout above the
    // budget is refused.
    fs::remove(instance / "Lamp6.png");
    errors.Clear();
    // The result is not checked, because the two pictures hold far less pixel data than their
    // headers state. What counts is that no line speaks of the budget any more.
    LoadTexturesFromFiles(textures, pack, sources, errors);
    for (const std::string& line : errors.Lines())
        EXPECT_THAT(line, ::testing::Not(HasSubstr("need")));
}

// Decoding that holds a picture until the test lets it go, as a large
// picture holds a real decode: what the loading thread does meanwhile shows.
// A hold is let go at the latest after a minute, and says so.
class HeldDecoding {
  public:
    gfx::Image Decode(const fs::path& file) {
        std::unique_lock lock(mutex_);
        // Noted before any hold, so the list has the pictures whose decoding was started, finished
        // or not.
        decoded_.push_back(file.filename().string());
        if (file.filename() == held_) {
            holding_ = true;
            // The wait gives up the mutex, which lets Turn run meanwhile. It returns false only if
            // letGo_ is still false after the minute, and the flag then stays set.
            heldTooLong_ |=
                !changed_.wait_for(lock, std::chrono::minutes(1), [this] { return letGo_(); });
            holding_ = false;
        }
        // The real decoding runs without the lock, so that Turn does not have to wait for it.
        lock.unlock();
        return DecodePictureTexture(file.string());
    }
    // A turn of the loading thread; `go` says whether the load goes on.
    // With `stopWhenHeld`, it goes on until the held picture is decoding.
    bool Turn(bool go, bool stopWhenHeld = false) {
        std::lock_guard lock(mutex_);
        ++turns_;
        // Replaces the caller's answer: the load goes on until Decode reports that it is holding,
        // and is stopped on the next turn.
        if (stopWhenHeld) go = !holding_;
        stopped_ |= !go;
        // Turns and stops are what letGo_ looks at, so the waiting decoder is woken to test it
        // again.
        changed_.notify_all();
        return go;
    }

    std::string held_;
    // Called with the mutex held, so it may read the fields directly but must not call Turn or
    // Decode, which would lock the same mutex again.
    std::function<bool()> letGo_;
    int32_t turns_ = 0;
    bool stopped_ = false;
    bool heldTooLong_ = false;
    bool holding_ = false;
    std::vector<std::string> decoded_;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

TEST_F(TextureLoaderTest, TheLoadingThreadTakesTurnsWhileAPictureDecodesAndAStopEndsTheLoad) {
    const std::vector<std::string> names = {"3BackOff.png", "3BackOn0.png", "3BackOn1.png",
                                            "3BackOn2.png", "3BackOn3.png"};
    for (size_t i = 0; i < names.size(); ++i) WriteFile(instance / names[i], Picture(int32_t(i)));
    // Lists the marks in the order of names, so a full load reads 0 to 4 and an empty slot shows
    // as -1.
    const auto made = [this] {
        const LayoutTextures& t = textures.Layout;
        return std::vector<int32_t>{MarkOf(t.BackOffTexture), MarkOf(t.BackOnTextures[0]),
                                    MarkOf(t.BackOnTextures[1]), MarkOf(t.BackOnTextures[2]),
                                    MarkOf(t.BackOnTextures[3])};
    };

    {  // The second picture is let go only once the loading thread has taken turns.
        HeldDecoding held;
        held.held_ = names[1];
        // If the loading thread simply waited for the decoder, the turns would stay below 5 and
        // the hold would run out after its minute.
        held.letGo_ = [&held] { return held.turns_ >= 5; };
        sources.decode = [&held](const fs::path& file) { return held.Decode(file); };
        sources.between = [&held](int32_t, int32_t count) {
            // Only the layout's own five pictures are counted, not the defaults from the pack.
            EXPECT_EQ(count, 5);
            return held.Turn(true);
        };
        EXPECT_TRUE(LoadTexturesFromFiles(textures, pack, sources, errors));
        EXPECT_FALSE(held.heldTooLong_) << held.turns_ << " turns";
        EXPECT_EQ(made(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    }
    {  // A stop after two pictures, once the third is decoding: nothing after
       // the second is made. (The decoding thread may start another picture
       // before it hears of the stop; it is dropped.)
        HeldDecoding held;
        held.held_ = names[2];
        held.letGo_ = [&held] { return held.stopped_; };
        // Both callbacks must be set again, since the earlier ones refer to a HeldDecoding that is
        // gone.
        sources.decode = [&held](const fs::path& file) { return held.Decode(file); };
        sources.between = [&held](int32_t picturesMade, int32_t) {
            // With two pictures made, the load still goes on until the third is being held.
            // Stopping at once could come before that decoding starts, and the list checked below
            // might then have only two names.
            return held.Turn(true, picturesMade >= 2);
        };
        EXPECT_FALSE(LoadTexturesFromFiles(textures, pack, sources, errors));
        EXPECT_FALSE(held.heldTooLong_);
        // The first load had filled the last three slots with 2, 3 and 4, so -1 also shows that an
        // ended load leaves no older pictures behind.
        EXPECT_EQ(made(), (std::vector<int32_t>{0, 1, -1, -1, -1}));
        ASSERT_GE(held.decoded_.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(held.decoded_.begin(), held.decoded_.begin() + 3),
                  (std::vector<std::string>{names[0], names[1], names[2]}));
        // A stop gives false just as a damaged picture does, but adds no error line.
        EXPECT_TRUE(errors.Lines().empty()) << errors.Lines()[0];
    }
}

}  // namespace
}  // namespace orvex::render
