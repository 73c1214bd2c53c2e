/*
 * Checks how component ids map to file names and texture slots, and how a whole pack is read,
 * loaded and unpacked. Tests encode a pack into a folder, open a ComponentPack on it and pass a
 * RecordingTextures as the sink, so that loaded pictures can be compared byte by byte. The
 * fixture's errors and boxes collect what would be logged or shown to the user. Damaged packs are
 * made by undoing the byte inversion of the stored file, patching the directory and inverting
 * again.
 */
#include "layoutfiles/component_pack.h"

#include <gtest/gtest.h>

#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

// The rows sit mostly at the ends of runs of ids, where an offset wrong by one would show. Ids 2
// to 21 are IntroScreen1 to 20, for instance, and 22 starts the numbered pictures at 0.png. An id
// outside 0 to 780 gives an empty name, not an error.
TEST(ComponentElementNames, Table) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "INFO"},
        {1, "Alpha.png"},
        {2, "IntroScreen1.png"},
        {21, "IntroScreen20.png"},
        {22, "0.png"},
        {277, "255.png"},
        {278, "DefaultReel4BackMask.png"},
        {285, "DefaultReel28BackMask.png"},
        {292, "DefaultReel25SymbolMask.png"},
        {297, "DefaultReel16.png"},
        {301, "DefaultReel28.png"},
        {310, "Default7Seg8.png"},
        {328, "AlphaSeg16.png"},
        {330, "NULLPICTURE.png"},
        {331, "Default7SegGlass.png"},
        {349, "Alpha2Seg16.png"},
        {368, "Alpha4GlassAlpha.png"},
        {386, "AlphaSquare.png"},
        {396, "DefaultReelLampMask9.png"},
        {524, "GamesBack127.png"},
        {652, "FontMap127.png"},
        {780, "NewIntro127.png"},
        {781, ""},
        {-1, ""},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(ComponentElementName(id), name) << id;
}

// Having a name does not mean having a slot: 278 is DefaultReel4BackMask.png above but has none
// here. One table can also take two separate runs of ids: the lamp masks 387 to 396 fill slots 0
// to 9 of ReelLampMasksAndFonts, so the first font, 525, goes to slot 10.
TEST(ComponentSlots, Table) {
    using T = ComponentTable;
    const std::pair<int32_t, std::optional<ComponentSlot>> cases[] = {
        {0, std::nullopt},
        {1, ComponentSlot{T::AlphaPicture, 0, 0}},
        {21, ComponentSlot{T::IntroScreens, 0, 19}},
        {277, ComponentSlot{T::NumberedPictures, 0, 255}},
        {278, std::nullopt},
        {301, std::nullopt},
        {302, ComponentSlot{T::SevenSegTextures, 0, 0}},
        {311, ComponentSlot{T::AlphaGlassTextures, 1, 0}},
        {320, ComponentSlot{T::AlphaSegTextures, 1, 8}},
        {329, std::nullopt},
        {330, std::nullopt},
        {331, ComponentSlot{T::SevenSegGlassTexture, 0, 0}},
        {350, ComponentSlot{T::AlphaGlassTextures, 3, 0}},
        {369, ComponentSlot{T::AlphaSegTextures, 4, 0}},
        {385, ComponentSlot{T::AlphaSegTextures, 4, 16}},
        {386, std::nullopt},
        {387, ComponentSlot{T::ReelLampMasksAndFonts, 0, 0}},
        {524, ComponentSlot{T::GameBackgrounds, 0, 127}},
        {525, ComponentSlot{T::ReelLampMasksAndFonts, 0, 10}},
        {652, ComponentSlot{T::ReelLampMasksAndFonts, 0, 137}},
        {780, ComponentSlot{T::FrontEndPictures, 0, 127}},
        {781, std::nullopt},
    };
    for (const auto& [id, slot] : cases) EXPECT_EQ(ComponentSlotOf(id), slot) << id;
}

// Stands in for graphics memory. A load copies the bytes, so they can be compared after the call,
// and a release erases the key, so the size of the map is the number of slots now loaded.
struct RecordingTextures : ComponentTextureSink {
    std::map<std::tuple<ComponentTable, int32_t, int32_t>, std::vector<uint8_t>> slots;
    void LoadSlot(const ComponentSlot& s, std::span<const uint8_t> picture) override {
        slots[{s.table, s.set, s.slot}].assign(picture.begin(), picture.end());
    }
    void ReleaseSlot(const ComponentSlot& s) override { slots.erase({s.table, s.set, s.slot}); }
};

struct ComponentPackTest : PackFixture {
    fs::path components;
    void SetUp() override {
        PackFixture::SetUp();
        components = Folder("Components");
    }
    void WritePack(int32_t version, const std::vector<PackElement>& elements) {
        Put(components / "Components.Cpf", EncodeComponentPack(version, elements));
    }
};

TEST_F(ComponentPackTest, DirectoryLayoutAndUse) {
    const auto seg0 = Noise(50, 1);
    const auto seg16 = Noise(60, 2);
    const auto font = Noise(70, 3);
    const auto reel = Noise(80, 4);
    // The elements come in ascending id order, and 297 is the first, so its stream begins right
    // after the directory.
    WritePack(10032, {{297, reel}, {369, seg0}, {385, seg16}, {525, font}});
    auto stored = Get(components / "Components.Cpf");
    // The file is stored with its bytes inverted, so fields can be read only after this.
    InvertBytes(stored);
    EXPECT_EQ(GetSignedVersion(stored, 0), 10032);
    // A 2-byte version comes first, then 21 bytes for each id. Entry 297 is therefore at 2 + 6237
    // = 6239, and 781 entries end at 16403, where the streams start.
    const auto entry = PackDirectoryEntry::Read(stored, 2 + 21 * 297);
    EXPECT_EQ(entry.DataOffset, static_cast<int32_t>(kComponentStreamStart));
    EXPECT_EQ(PackDirectoryEntry::Read(stored, 2 + 21 * 296).PresentFlag, 0);

    ComponentPack pack(errors, boxes, components);
    RecordingTextures textures;
    // Only the first three ids are in the pack. The others must add no slot and log no error.
    for (int32_t id : {369, 385, 525, 0, 278, 300})
        pack.LoadComponentElementInGfxMemory(id, textures);
    ASSERT_EQ(textures.slots.size(), 3u);
    EXPECT_EQ((textures.slots[{ComponentTable::AlphaSegTextures, 4, 0}]), seg0);
    EXPECT_EQ((textures.slots[{ComponentTable::AlphaSegTextures, 4, 16}]), seg16);
    EXPECT_EQ((textures.slots[{ComponentTable::ReelLampMasksAndFonts, 0, 10}]), font);
    pack.UnloadComponentElement(525, textures);
    EXPECT_EQ(textures.slots.size(), 2u);

    EXPECT_TRUE(pack.UnpackComponent(297));
    EXPECT_EQ(Get(components / "DefaultReel16.png"), reel);
    EXPECT_FALSE(pack.UnpackComponent(298));  // absent
    EXPECT_EQ(pack.ComponentPackVersion(), 10032);
    // Byte 7752 is one past the start of entry 369, just after its flag, where the size of the
    // unpacked data is stated: the 50 bytes of seg0.
    EXPECT_EQ(pack.Get4ByteFromCpf(2 + 21 * 369 + 1), 50);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(errors.Lines().empty()) << LastError();
}

TEST_F(ComponentPackTest, TooOldPackWarnsOncePerRun) {
    // 10031 is one short of the wanted version, and -5 shows that the version is read as signed.
    // An old pack is still used: both pictures load and one unpacks, with a single box for the
    // three calls.
    for (int32_t version : {10031, -5}) {
        WritePack(version, {{1, Noise(10, 5)}, {2, Noise(10, 6)}});
        // The boxes belong to the fixture, so the first version's warning would otherwise be
        // counted again.
        boxes.shown.clear();
        ComponentPack pack(errors, boxes, components);
        RecordingTextures textures;
        pack.LoadComponentElementInGfxMemory(1, textures);
        pack.LoadComponentElementInGfxMemory(2, textures);
        EXPECT_TRUE(pack.UnpackComponent(2));
        EXPECT_EQ(textures.slots.size(), 2u);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "The component pack installed (v" + std::to_string(version) +
                                           "is too old, please upgrade it to v10032.");
    }
}

TEST_F(ComponentPackTest, MissingAndHostilePacks) {
    ComponentPack missing(errors, boxes, components);
    RecordingTextures textures;
    // With no pack in the folder, loading does nothing and unpacking returns false, both without
    // an error.
    missing.LoadComponentElementInGfxMemory(2, textures);
    EXPECT_FALSE(missing.UnpackComponent(2));
    EXPECT_TRUE(errors.Lines().empty());

    // The same object now finds a file put there after its first calls, under a name in lower
    // case. Its 100 bytes cannot hold the 16403 of version and directory.
    Put(components / "components.cpf", std::vector<uint8_t>(100, 0x00));
    EXPECT_FALSE(missing.UnpackComponent(2));
    EXPECT_NE(LastError().find("UnpackComponent"), std::string::npos);
    EXPECT_NE(LastError().find("shorter than its directory"), std::string::npos);

    // Where file names are case sensitive, the new pack would otherwise lie beside this one.
    fs::remove(components / "components.cpf");
    WritePack(10032, {{2, Noise(500, 7)}});
    auto stored = Get(components / "Components.Cpf");
    // One flipped bit in the stream. Inversion does not matter here, since flipping a stored bit
    // flips the same bit of the real data.
    stored[kComponentStreamStart + 100] ^= 0x01;
    Put(components / "Components.Cpf", stored);
    ComponentPack damaged(errors, boxes, components);
    damaged.LoadComponentElementInGfxMemory(2, textures);
    EXPECT_TRUE(textures.slots.empty());
    EXPECT_NE(LastError().find("LoadComponentElementInGfxMemory"), std::string::npos);
    damaged.LoadComponentElementInGfxMemory(900, textures);
    EXPECT_NE(LastError().find("No component 900"), std::string::npos) << LastError();
    // Two bytes are left at this offset and four are needed, so the result is 0 and an error is
    // logged.
    EXPECT_EQ(damaged.Get4ByteFromCpf(stored.size() - 2), 0);
    EXPECT_NE(LastError().find("Get4ByteFromCpf"), std::string::npos);
}

// Entries that share one stream, or state more than an unpack may write,
// refuse the whole pack at its first read, once, naming it; nothing of it is
// unpacked then or after.
TEST_F(ComponentPackTest, SharedStreamsAndOversizedPacksAreRefusedWhole) {
    // Writes one directory entry over all ids from first to last, so they point at the same
    // stream. The bytes are inverted before the edit and again after it, which leaves a file in
    // its stored form.
    const auto withEntries = [](std::vector<uint8_t> stored, int32_t first, int32_t last,
                                PackDirectoryEntry entry) {
        InvertBytes(stored);
        for (int32_t id = first; id <= last; ++id)
            entry.Write(stored, kComponentDirectoryOffset + PackDirectoryEntry::kSize * id);
        InvertBytes(stored);
        return stored;
    };
    // Gives the entry the encoder itself makes for this data as element 2, so that its copies
    // carry a true offset, sizes and check value.
    const auto one = [](const std::vector<uint8_t>& data) {
        auto stored = EncodeComponentPack(10032, std::vector<PackElement>{{2, data}});
        InvertBytes(stored);
        return PackDirectoryEntry::Read(stored, kComponentDirectoryOffset + 21 * 2);
    };
    const auto noise = Noise(2000, 8);
    const auto plain = EncodeComponentPack(10032, std::vector<PackElement>{{2, noise}});
    // 781 entries of one stream of 1 MiB of zeros, their CRCs right: 781 MiB.
    const std::vector<uint8_t> zeros(1u << 20);
    const auto zeroPack = EncodeComponentPack(10032, std::vector<PackElement>{{2, zeros}});
    PackDirectoryEntry lying = one(noise);
    // 2000 bytes of noise now claim 40 MiB. Ids 2 to 8 are seven such entries, and 7 x 41943040 =
    // 293601280.
    lying.UncompressedSize = 40 << 20;
    struct Case {
        const char* name;
        std::vector<uint8_t> stored;
        const char* message;
    };
    // The last two packs share a stream as well, yet the message is about the total size, so the
    // sum is judged first.
    const Case cases[] = {
        {"three share a stream", withEntries(plain, 3, 4, one(noise)),
         "Not unpacked: two of its components share the stream at byte 16403"},
        {"every entry shares a stream of zeros",
         withEntries(zeroPack, 0, kComponentElementCount - 1, one(zeros)),
         "Not unpacked: its components state 818937856 bytes in all"},
        {"sizes that lie", withEntries(plain, 2, 8, lying),
         "Not unpacked: its components state 293601280 bytes in all"},
    };
    for (const Case& c : cases) {
        Put(components / "Components.Cpf", c.stored);
        errors.Clear();
        ComponentPack pack(errors, boxes, components);
        RecordingTextures textures;
        EXPECT_FALSE(pack.UnpackComponent(2)) << c.name;
        pack.LoadComponentElementInGfxMemory(2, textures);
        EXPECT_FALSE(pack.UnpackComponent(3)) << c.name;
        EXPECT_TRUE(textures.slots.empty()) << c.name;
        // Three calls, one line: the refusal is remembered and not logged again.
        ASSERT_EQ(errors.Lines().size(), 1u) << c.name;
        EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
        EXPECT_NE(LastError().find((components / "Components.Cpf").string()), std::string::npos);
        // The pack is the only file in the folder, so nothing was written beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(components), fs::directory_iterator()), 1)
            << c.name;
    }
}

}  // namespace
}  // namespace orvex::layoutfiles
