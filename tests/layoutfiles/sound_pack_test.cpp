/*
 * Builds sound packs in memory, writes them under the fixture's root and loads them with
 * LoadSndFile, which returns how many sounds that one call wrote. A pack is a two-byte version
 * followed by an entry for each of 122 sound ids: a 17-byte header and, if the sound is present,
 * its compressed stream. A record kept in the output folder beside the sounds lets a later load
 * skip what has not changed, so a test that must start afresh empties that folder first. Failures
 * are looked for in the message boxes the fixture records and in its error list.
 */
#include "layoutfiles/sound_pack.h"

#include <gtest/gtest.h>

#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

using Elements = std::vector<PackElement>;

// The ids fall into groups with offsets of their own: 0 to 12 give 1Pd and id + 1, 13 is the
// click, 14 and 15 count from 0, 16 to 27 give rej and id - 15, and 28 to 121 give 0- and id - 27,
// so 121 ends in 94. The rows sit at the edges of the groups, and the ids just outside the range
// have an empty name.
TEST(SoundElementNames, Table) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "1Pd1.mp3"},        {12, "1Pd13.mp3"}, {13, "Click1.mp3"}, {14, "Coin Out 0.mp3"},
        {15, "Coin Out 1.mp3"}, {16, "rej1.mp3"},  {27, "rej12.mp3"},  {28, "0-1.mp3"},
        {121, "0-94.mp3"},      {122, ""},         {-1, ""},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(SoundElementName(id), name) << id;
}

// The base is constructed before the members, so errors and boxes exist when sounds is bound to
// them. One SoundPack serves a whole test, so what it remembers carries over from load to load.
struct SoundPackTest : PackFixture {
    SoundPack sounds{errors, boxes};
    fs::path out;
    void SetUp() override {
        PackFixture::SetUp();
        out = Folder("components/sounds");
    }
};

// A stream gives up its last byte to the header after it. Sound 0's header is at 2 and its stream
// starts at 19, so c bytes would reach up to 19 + c, yet the next header is read at 18 + c.
// CompressedSize still states the full c, so a walk through the entries has to step one byte less.
TEST_F(SoundPackTest, HeadersFollowTheStreamsLastByte) {
    const auto first = Noise(300, 1);
    const size_t c = CompressElement(first).stream.size();
    auto stored = EncodeSoundPack(10003, Elements{{0, first}, {1, Noise(20, 2)}});
    // The pack is stored inverted; inverting it again gives the plain bytes that the offsets below
    // refer to.
    InvertBytes(stored);
    EXPECT_EQ(PackEntryHeader::Read(stored, 2).CompressedSize, static_cast<int32_t>(c));
    EXPECT_EQ(PackEntryHeader::Read(stored, 18 + c).PresentFlag, 255);

    stored = EncodeSoundPack(10003, Elements{{1, first}});
    InvertBytes(stored);
    EXPECT_EQ(stored[2], 0);
    EXPECT_EQ(PackEntryHeader::Read(stored, 19).PresentFlag, 255);
    // Version, the absent sound 0's bare header, sound 1's header, its stream less the last byte,
    // then bare headers for ids 2 to 121.
    EXPECT_EQ(stored.size(), 2 + 17 + 17 + c - 1 + 120 * 17);
}

TEST_F(SoundPackTest, FullPackUnpacksEverySound) {
    std::vector<PackElement> all;
    // Each sound is as many bytes long as its id, so id 0 is an empty sound, and it counts as
    // unpacked like the others.
    for (int32_t id = 0; id < kSoundElementCount; ++id) {
        all.push_back({id, Noise(static_cast<size_t>(id), static_cast<uint32_t>(id))});
    }
    Put(root / "Sound.spf", EncodeSoundPack(10003, all));
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), kSoundElementCount);
    for (const PackElement& e : all) EXPECT_EQ(Get(out / SoundElementName(e.id)), e.data);
    EXPECT_EQ(sounds.SoundPackVersion(), 10003);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(errors.Lines().empty()) << LastError();
}

TEST_F(SoundPackTest, OldPackWarnsOnceAndStillUnpacks) {
    Put(root / "Sound.spf",
        EncodeSoundPack(10002, Elements{{13, Noise(10, 3)}, {14, Noise(10, 4)}}));
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 2);
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 0);  // unpacked already
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The sound pack installed is too old, please upgrade it to at least version 10003");
    EXPECT_TRUE(fs::exists(out / "Coin Out 0.mp3"));
}

// Each start unpacks the pack again only where it or a sound's file
// changed since the last unpack: a pack at the bound would otherwise write
// hundreds of megabytes at every start.
TEST_F(SoundPackTest, OnlyWhatChangedSinceTheLastUnpackIsUnpackedAgain) {
    const auto first = Noise(400, 1), second = Noise(500, 2);
    Put(root / "Sound.spf", EncodeSoundPack(10003, Elements{{0, first}, {13, second}}));
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 2);
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 0);
    EXPECT_EQ(Get(out / "1Pd1.mp3"), first);

    // A sound's file edited, or gone: that sound alone.
    Put(out / "Click1.mp3", Noise(500, 9));
    // The edited file is as long as the pack's own sound, 500 bytes, so its size alone does not
    // give the change away.
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 1);
    EXPECT_EQ(Get(out / "Click1.mp3"), second);
    fs::remove(out / "1Pd1.mp3");
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 1);
    EXPECT_EQ(Get(out / "1Pd1.mp3"), first);

    // Another pack, or a record that does not read: every sound.
    const auto other = Noise(400, 3);
    Put(root / "Sound.spf", EncodeSoundPack(10003, Elements{{0, other}, {13, second}}));
    // Sound 13 is the same in both packs but is written again: a changed pack makes the whole
    // record void, not single entries.
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 2);
    EXPECT_EQ(Get(out / "1Pd1.mp3"), other);
    Put(out / std::string(kUnpackRecordName), std::string("pack x\n"));
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 2);
    // The load before this one replaced the unreadable record, so nothing is left to write.
    EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(errors.Lines().empty()) << LastError();
}

TEST_F(SoundPackTest, DamagedAndShortPacks) {
    EXPECT_EQ(sounds.LoadSndFile(root / "missing.spf", out), 0);
    EXPECT_TRUE(boxes.shown.empty());

    const auto good = EncodeSoundPack(10003, Elements{{0, Noise(400, 5)}, {1, Noise(400, 6)}});
    auto bad = good;
    bad[2 + 17 + 50] ^= 0x20;  // inside sound 0's stream
    Put(root / "Bad.spf", bad);
    // The damage leaves sound 0's header whole, so the length stated there still leads to sound 1,
    // which unpacks.
    EXPECT_EQ(sounds.LoadSndFile(root / "Bad.spf", out), 1);
    EXPECT_FALSE(fs::exists(out / "1Pd1.mp3"));
    EXPECT_TRUE(fs::exists(out / "1Pd2.mp3"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(
        boxes.shown[0].text.rfind("The sound file failed to load correctly. Error: Sound 0", 0), 0u)
        << boxes.shown[0].text;
    EXPECT_NE(LastError().find("LoadSndFile"), std::string::npos);

    // Cut short: everything before the cut is kept, the rest is one report.
    for (const size_t length : std::vector<size_t>{1, 10, good.size() - 120 * 17 - 100}) {
        // This removes the record along with the sounds, so the count can only come from the
        // present load.
        fs::remove_all(out);
        fs::create_directories(out);
        boxes.shown.clear();
        // One byte is half a version and ten end inside the first header, so neither yields a
        // sound. The third length drops the 120 bare headers and 100 bytes more, which cuts into
        // sound 1's stream and leaves sound 0 whole.
        Put(root / "Short.spf", std::vector<uint8_t>(good.begin(), good.begin() + length));
        EXPECT_EQ(sounds.LoadSndFile(root / "Short.spf", out), length > 400 ? 1 : 0);
        EXPECT_EQ(boxes.shown.size(), 1u) << length;
    }
}

// The pack ends with its last entry: bytes after it are reported once, after
// every sound has been unpacked (each is whole and checked on its own).
TEST_F(SoundPackTest, BytesAfterTheLastSoundAreReported) {
    // The two packs end differently, one with the stream of the last id and the other with a bare
    // header, so the end is worked out from either kind of entry.
    const auto lastPresent = EncodeSoundPack(10003, Elements{{121, Noise(300, 7)}});
    const auto lastAbsent = EncodeSoundPack(10003, Elements{{0, Noise(300, 8)}});
    const auto with = [](std::vector<uint8_t> bytes, size_t added) {
        bytes.resize(bytes.size() + added, 0x33);
        return bytes;
    };
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string box;  // empty: no message
    };
    const std::string prefix = "The sound file failed to load correctly. Error: ";
    const Row rows[] = {
        {"last present", lastPresent, ""},
        {"last absent", lastAbsent, ""},
        {"one byte after a stream", with(lastPresent, 1),
         prefix + "the pack is damaged: 1 byte follows its last sound"},
        {"1 MiB after a header", with(lastAbsent, 1u << 20),
         prefix + "the pack is damaged: 1048576 bytes follow its last sound"},
    };
    for (const Row& row : rows) {
        fs::remove_all(out);
        fs::create_directories(out);
        boxes.shown.clear();
        Put(root / "Sound.spf", row.bytes);
        EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 1) << row.name;
        if (row.box.empty()) {
            EXPECT_TRUE(boxes.shown.empty()) << row.name;
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u) << row.name;
            EXPECT_EQ(boxes.shown[0].text, row.box);
        }
    }
}

// Every stream inflates within the per-sound cap, but the sum would fill
// the disk at every start: the pack is refused whole, before anything is
// written, with sizes that are true and with sizes that lie.
TEST_F(SoundPackTest, APackStatingMoreThanAnUnpackMayWriteIsRefusedWhole) {
    // Zeros compress to very little, so a small pack can truthfully state an enormous unpacked
    // size.
    const CompressedElement zeros = CompressElement(std::vector<uint8_t>(kMaxElementSize));
    const CompressedElement small = CompressElement(Noise(100, 7));
    struct Case {
        const char* name;
        int32_t present;
        // A reference, so the streams must outlive the cases; both are locals declared before the
        // loop.
        const CompressedElement& stream;
        int32_t size;
    };
    for (const Case& c : {Case{"true sizes", 5, zeros, int32_t(kMaxElementSize)},
                          Case{"lying sizes", kSoundElementCount, small, 3 << 20}}) {
        std::vector<uint8_t> stored;
        PutVersion(stored, 0, 10003);
        // The stated size is separate from the stream: in the second case each of 122 streams
        // holds 100 bytes but states 3 MiB, 383,778,816 bytes in all.
        PutHeaderRun(stored, kSoundEntriesOffset, kSoundElementCount, c.present, c.stream, c.size);
        InvertBytes(stored);
        Put(root / "Sound.spf", stored);
        boxes.shown.clear();

        EXPECT_EQ(sounds.LoadSndFile(root / "Sound.spf", out), 0) << c.name;
        // An empty folder means that not even the unpack record was written.
        EXPECT_TRUE(fs::is_empty(out)) << c.name;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        const std::string& text = boxes.shown[0].text;
        EXPECT_EQ(text.rfind("The sound file failed to load correctly. Error: Not unpacked: "
                             "its sounds state " +
                                 std::to_string(int64_t{c.present} * c.size) + " bytes in all",
                             0),
                  0u)
            << text;
        EXPECT_TRUE(text.ends_with("\n" + (root / "Sound.spf").string())) << text;
    }
}

}  // namespace
}  // namespace orvex::layoutfiles
