/*
 * Packs folders into layout packages, extracts them again, and compares files, raw bytes and the
 * error log. The tests rely on a 7-byte head, a directory of 439 inverted 21-byte entries ending
 * at byte 9226, and zlib streams that overlap by one byte. One LayoutPackage serves a whole test
 * and holds on to a package it has loaded, so the order of calls matters. Damage to one element
 * leaves the others extractable, while a wrong overall length or total size refuses the package
 * whole; the count returned and the log tell these apart.
 */
#include "layoutfiles/package.h"

#include <gtest/gtest.h>

#include <set>

#include "core/common/paths.h"
#include "layoutfiles/package_files.h"
#include "layoutfiles/package_format.h"
#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

// Many of the ids are the ends of numbered runs, where a slip of one in a run's start or length
// would show: Lamp0 to Lamp255 take 32 to 287, as 32 + 255 = 287. An id outside 0 to 438 gives an
// empty name.
TEST(LayoutElementNames, Table) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Layout.Gam"},
        {1, "Map"},
        {2, "RAM.ram"},
        {3, "7Seg0.png"},
        {11, "7Seg8.png"},
        {12, "Alpha.png"},
        {17, "BackOn3.png"},
        {18, "Reel1.png"},
        {29, "ReelMask6.png"},
        {31, "SideArt.png"},
        {32, "Lamp0.png"},
        {287, "Lamp255.png"},
        {288, "ReelLampMask1.png"},
        {299, "NormalReel6.png"},
        {300, "0BackOff.png"},
        {315, "15BackOff.png"},
        {331, "15Sidart.png"},
        {395, "15BackOn3.png"},
        {396, "RAM0.ram"},
        {411, "RAM15.ram"},
        {412, "AlphaGlassAlpha.png"},
        {429, "AlphaSeg16.png"},
        {432, "Map4"},
        {433, "IntroArt.png"},
        {434, "7SegGlass.png"},
        {438, "MapPic4.png"},
        {439, ""},
        {-1, ""},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(PackageElementName(id), name) << id;

    // Elements are found on disk without regard to case, so two table names that differ only in
    // case would claim the same file.
    std::set<std::string> seen;
    for (int32_t id = 0; id < kLayoutElementCount; ++id) {
        std::string name = PackageElementName(id);
        ASSERT_TRUE(core::IsBareFileName(name)) << id;
        // The cast is needed because std::tolower is undefined for a negative char value other
        // than EOF.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(name).second) << "names clash without case: " << name;
    }
}

// The package reports into the fixture's log, which exists before it because base classes are
// built first. Tests read the log back through errors and LastError.
struct LayoutPackageTest : PackFixture {
    LayoutPackage package{errors};

    // Lets tests work out offsets and file sizes from the data instead of from fixed stream
    // lengths, which may differ between zlib builds.
    size_t StreamLength(const std::vector<uint8_t>& data) {
        return CompressElement(data).stream.size();
    }
    // Cuts entry id out of a raw file and undoes its inversion. Entries follow the 5-byte mark and
    // 2-byte version, so id 12 takes bytes 7 + 21 * 12 = 259 to 279. The file has to be long
    // enough to hold the entry, as no check is made here.
    PackDirectoryEntry StoredEntry(const std::vector<uint8_t>& file, int32_t id) {
        std::vector<uint8_t> entry(file.begin() + 7 + 21 * id, file.begin() + 7 + 21 * (id + 1));
        InvertBytes(entry);
        return PackDirectoryEntry::Read(entry, 0);
    }
};

TEST_F(LayoutPackageTest, EmptyFolderPacksIntoTheBareDirectory) {
    const fs::path out = root / "Empty.oxd";
    ASSERT_TRUE(package.SaveOxdFile(Folder("work"), out));
    const auto file = Get(out);
    // Head and directory take 7 + 21 * 439 = 9226 bytes, and one spare byte follows, on which a
    // first stream would start.
    ASSERT_EQ(file.size(), 9227u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "ORVEX");
    EXPECT_EQ(file[5], 0x27);
    EXPECT_EQ(file[6], 0x19);
    // An absent entry is all zeros, which inversion stores as 0xFF. The loop takes in the spare
    // byte too.
    for (size_t i = 7; i < file.size(); ++i) ASSERT_EQ(file[i], 0xFF) << i;
    EXPECT_TRUE(errors.Lines().empty());
}

TEST_F(LayoutPackageTest, StreamsOverlapByOneByteAndStillExtractWhole) {
    const fs::path work = Folder("work");
    const auto gam = Noise(700, 1);
    const auto back = Noise(300, 2);
    Put(work / "Layout.Gam", gam);
    Put(work / "BackOff.png", back);
    const size_t c1 = StreamLength(gam);
    const size_t c2 = StreamLength(back);

    ASSERT_TRUE(package.SaveOxdFile(work, root / "Two.oxd"));
    const auto file = Get(root / "Two.oxd");
    // The second stream starts on the last byte of the first, hence the - 1. With c1 = 100 the
    // first would fill 9226 to 9325 and the second begin at 9325.
    ASSERT_EQ(file.size(), 9226 + c1 + c2 - 1);
    const auto first = StoredEntry(file, 0);
    const auto second = StoredEntry(file, 13);
    EXPECT_EQ(first.PresentFlag, 255);
    EXPECT_EQ(first.DataOffset, 9226);
    EXPECT_EQ(first.CompressedSize, static_cast<int32_t>(c1));
    EXPECT_EQ(first.UncompressedSize, 700);
    EXPECT_EQ(first.DataCrc, Crc32(gam));
    EXPECT_EQ(second.DataOffset, static_cast<int32_t>(9226 + c1 - 1));
    // The neighbours of the two slots in use, and the last slot of the table, have to stay absent.
    for (int32_t id : {1, 12, 14, 438}) {
        for (int i = 0; i < 21; ++i) ASSERT_EQ(file[7 + 21 * id + i], 0xFF);
    }

    const fs::path out = Folder("out");
    EXPECT_EQ(package.ExtractPackageToCurrent(root / "Two.oxd", out), 2);
    EXPECT_EQ(Get(out / "Layout.Gam"), gam);  // its stream lost its last byte
    EXPECT_EQ(Get(out / "BackOff.png"), back);
    EXPECT_EQ(package.InternalLayoutVersion(), 10009);
    EXPECT_TRUE(errors.Lines().empty()) << LastError();
}

TEST_F(LayoutPackageTest, RoundTripKeepsEveryTableFileAndOnlyThose) {
    const fs::path work = Folder("work");
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"layout.gam", Noise(2000, 3)},  // case differs from the table
        {"Map", std::vector<uint8_t>(100000, 0)},
        {"RAM.ram", {}},
        {"Lamp255.png", Noise(5000, 4)},
        {"15Sidart.png", Noise(10, 5)},
        {"RAM15.ram", Noise(64, 6)},
        {"MapPic4.png", Noise(1, 7)},
    };
    for (const auto& [name, data] : files) Put(work / name, data);
    Put(work / "notes.txt", std::string("not an element"));

    ASSERT_TRUE(package.SaveOxdFile(work, root / "All.oxd"));
    const fs::path out = Folder("out");
    EXPECT_EQ(package.ExtractPackageToCurrent(root / "All.oxd", out),
              static_cast<int32_t>(files.size()));
    // Packed as layout.gam, it comes out in the table's spelling, which is why the loop below
    // starts at 1.
    EXPECT_EQ(Get(out / "Layout.Gam"), files[0].second);
    for (size_t i = 1; i < files.size(); ++i) {
        // RAM.ram has no bytes but is still an element, so it has to come out as an empty file and
        // not be dropped as absent.
        EXPECT_TRUE(fs::exists(out / files[i].first)) << files[i].first;
        EXPECT_EQ(Get(out / files[i].first), files[i].second) << files[i].first;
    }
    EXPECT_FALSE(fs::exists(out / "notes.txt"));
    EXPECT_TRUE(errors.Lines().empty()) << LastError();
}

TEST_F(LayoutPackageTest, MarkIsCheckedAndVersionIsUnsigned) {
    const fs::path work = Folder("work");
    Put(work / "Layout.Gam", std::string("[Layout]"));
    ASSERT_TRUE(package.SaveOxdFile(work, root / "A.oxd"));
    auto file = Get(root / "A.oxd");
    const fs::path out = Folder("out");

    auto marked = file;
    std::copy_n("XXXXX", 5, marked.begin());
    Put(root / "X.oxd", marked);
    EXPECT_EQ(package.ExtractPackageToCurrent(root / "X.oxd", out), 0);
    ASSERT_EQ(errors.Lines().size(), 1u);
    EXPECT_NE(LastError().find("X.oxd: Not a layout package: it does not begin with \"ORVEX\""),
              std::string::npos)
        << LastError();
    EXPECT_TRUE(fs::is_empty(out));
    errors.Clear();

    // Read as signed, 0xFFFF would be -1; a layout's version has to come out as 65535.
    std::copy_n("ORVEX\xFF\xFF", 7, file.begin());
    Put(root / "A.oxd", file);
    EXPECT_TRUE(package.LoadElementFromOxdFile(root / "A.oxd", 0, out));
    EXPECT_EQ(package.InternalLayoutVersion(), 65535);
    EXPECT_FALSE(package.LoadElementFromOxdFile(root / "A.oxd", 1, out));  // absent
    // A missing package leaves the version as it was and reports nothing.
    EXPECT_FALSE(package.LoadElementFromOxdFile(root / "None.oxd", 0, out));
    EXPECT_EQ(package.InternalLayoutVersion(), 65535);
    EXPECT_TRUE(errors.Lines().empty()) << LastError();
    // The failed load of None.oxd has not dropped A.oxd, whose decoded bytes still answer here.
    // The size is 8 because "[Layout]" has eight characters.
    EXPECT_EQ(package.Get4ByteFromLayout(7 + 1), 8);  // entry 0's UncompressedSize
    // Three bytes are left at this offset, one too few. The result is then 0 with a line in the
    // log, so a 0 by itself does not show whether the read failed.
    EXPECT_EQ(package.Get4ByteFromLayout(file.size() - 3), 0);
    EXPECT_NE(LastError().find("Get4ByteFromLayout 62"), std::string::npos) << LastError();
}

TEST_F(LayoutPackageTest, DamagedElementsAreLoggedAndNotWritten) {
    const fs::path work = Folder("work");
    const auto gam = Noise(400, 8);
    Put(work / "Layout.Gam", gam);
    Put(work / "Alpha.png", Noise(400, 9));
    ASSERT_TRUE(package.SaveOxdFile(work, root / "Good.oxd"));
    const auto good = Get(root / "Good.oxd");
    const size_t entry12 = 7 + 21 * 12;
    const auto alphaOffset = static_cast<size_t>(StoredEntry(good, 12).DataOffset);

    struct Damage {
        const char* what;
        size_t at;
        uint8_t xorMask;
        const char* logged;
    };
    // Flipping a bit of an inverted entry flips the same bit of the decoded one, so the masks act
    // as they would on plain values: size 400 with mask 0x01 becomes 401. Fields have their low
    // byte first, so the signs of the size at 1 and the offset at 17 sit in bytes 4 and 20.
    const Damage cases[] = {
        {"data byte", alphaOffset + 40, 0x10, "is damaged"},
        {"stored CRC", entry12 + 5, 0x01, "CRC does not match"},
        {"size", entry12 + 1, 0x01, "stated size"},
        {"size sign", entry12 + 4, 0x80, "out of range"},
        {"offset sign", entry12 + 20, 0x80, "outside the file"},
        {"zlib header", alphaOffset, 0xFF, "zlib header"},
    };
    for (const Damage& d : cases) {
        auto bad = good;
        bad[d.at] ^= d.xorMask;
        const fs::path path = root / (std::string(d.what) + ".oxd");
        Put(path, bad);
        const fs::path out = Folder(std::string("out ") + d.what);
        errors.Clear();
        EXPECT_EQ(package.ExtractPackageToCurrent(path, out), 1) << d.what;
        // In the zlib header row the altered byte is also the last byte of Layout.Gam's stream, as
        // the two overlap there. Layout.Gam must extract all the same, so its check has to leave
        // that byte out.
        EXPECT_EQ(Get(out / "Layout.Gam"), gam) << d.what;
        EXPECT_FALSE(fs::exists(out / "Alpha.png")) << d.what;
        ASSERT_EQ(errors.Lines().size(), 1u) << d.what;
        EXPECT_NE(LastError().find("LoadElementFromOxdFile"), std::string::npos);
        EXPECT_NE(LastError().find("Element 12 (Alpha.png)"), std::string::npos) << LastError();
        EXPECT_NE(LastError().find(d.logged), std::string::npos) << d.what << ": " << LastError();
    }
}

TEST_F(LayoutPackageTest, ShortPackagesAreReportedOnce) {
    const fs::path work = Folder("work");
    Put(work / "Layout.Gam", Noise(400, 10));
    ASSERT_TRUE(package.SaveOxdFile(work, root / "Good.oxd"));
    const auto good = Get(root / "Good.oxd");
    const fs::path out = Folder("out");

    // An empty file, a cut head and a cut directory. One line is expected for the package as a
    // whole, not one for each of its 439 slots.
    for (size_t length : {size_t{0}, size_t{6}, size_t{9000}}) {
        Put(root / "Short.oxd", std::vector<uint8_t>(good.begin(), good.begin() + length));
        errors.Clear();
        EXPECT_EQ(package.ExtractPackageToCurrent(root / "Short.oxd", out), 0);
        EXPECT_EQ(errors.Lines().size(), 1u) << length;
        EXPECT_NE(LastError().find("shorter than its directory"), std::string::npos);
    }
    // Cut inside the stream: the element lies past the end.
    Put(root / "Short.oxd", std::vector<uint8_t>(good.begin(), good.end() - 1));
    errors.Clear();
    EXPECT_EQ(package.ExtractPackageToCurrent(root / "Short.oxd", out), 0);
    EXPECT_EQ(errors.Lines().size(), 1u);
    EXPECT_FALSE(fs::exists(out / "Layout.Gam"));
}

TEST_F(LayoutPackageTest, HeldCopyFollowsPathSizeAndModificationTime) {
    const fs::path work = Folder("work");
    Put(work / "Layout.Gam", std::string(100, 'a'));
    ASSERT_TRUE(package.SaveOxdFile(work, root / "A.oxd"));
    Put(work / "Layout.Gam", std::string(100, 'b'));
    ASSERT_TRUE(package.SaveOxdFile(work, root / "B.oxd"));
    // Without equal sizes the test would prove little, since the length alone could tell the two
    // packages apart.
    ASSERT_EQ(fs::file_size(root / "A.oxd"), fs::file_size(root / "B.oxd"));

    const fs::path out = Folder("out");
    ASSERT_TRUE(package.LoadElementFromOxdFile(root / "A.oxd", 0, out));
    EXPECT_EQ(Get(out / "Layout.Gam")[0], 'a');
    // Another package of the same length.
    ASSERT_TRUE(package.LoadElementFromOxdFile(root / "B.oxd", 0, out));
    EXPECT_EQ(Get(out / "Layout.Gam")[0], 'b');
    ASSERT_TRUE(package.LoadElementFromOxdFile(root / "A.oxd", 0, out));
    EXPECT_EQ(Get(out / "Layout.Gam")[0], 'a');
    // The same path rewritten with the same length.
    const auto time = fs::last_write_time(root / "A.oxd");
    fs::copy_file(root / "B.oxd", root / "A.oxd", fs::copy_options::overwrite_existing);
    // Path and size are unchanged, so the time is all that shows the rewrite. It is set by hand
    // because two quick writes could carry the same stamp on a coarse clock.
    fs::last_write_time(root / "A.oxd", time + std::chrono::seconds(5));
    ASSERT_TRUE(package.LoadElementFromOxdFile(root / "A.oxd", 0, out));
    EXPECT_EQ(Get(out / "Layout.Gam")[0], 'b');
}

TEST_F(LayoutPackageTest, SavingReplacesWholeOrNotAtAll) {
    const fs::path work = Folder("work");
    Put(work / "Layout.Gam", Noise(3000, 11));
    Put(work / "BackOff.png", Noise(3000, 12));
    const fs::path target = root / "Game.oxd";
    ASSERT_TRUE(package.SaveOxdFile(work, target));
    const auto big = Get(target);

    fs::remove(work / "BackOff.png");
    ASSERT_TRUE(package.SaveOxdFile(work, target));
    // The smaller package must leave no tail of the larger one behind. A lone stream starts on the
    // spare byte, so the size is 9226 plus the stream's length.
    EXPECT_EQ(fs::file_size(target), 9226 + StreamLength(Noise(3000, 11)));

    // An element too large to pack fails the save and keeps the package.
    Put(target, big);
    Put(work / "Map", std::vector<uint8_t>{});
    // Growing the file this way fills it with zeros without building a buffer of that size in
    // memory.
    fs::resize_file(work / "Map", kMaxElementSize + 1);
    EXPECT_FALSE(package.SaveOxdFile(work, target));
    EXPECT_EQ(Get(target), big);
    EXPECT_NE(LastError().find("SaveOxdFile"), std::string::npos);
    fs::remove(work / "Map");

    EXPECT_FALSE(package.SaveOxdFile(root / "missing", target));
    EXPECT_EQ(Get(target), big);
    EXPECT_FALSE(package.SaveOxdFile(work, root / "no such folder" / "Game.oxd"));
    EXPECT_FALSE(package.SaveOxdFile(work, Folder("a folder")));
    // One line each for the oversized Map, the missing work folder, the missing target folder and
    // the target that is itself a folder. The log is not cleared in this test, so the good saves
    // must have added nothing.
    EXPECT_EQ(errors.Lines().size(), 4u);
    // Good and failed saves alike have to clear away their temporary files.
    for (const auto& entry : fs::directory_iterator(root)) {
        EXPECT_EQ(entry.path().string().find("tmp-"), std::string::npos) << entry.path();
    }
}

// A package ends with its last stream (or the spare byte of an empty one),
// so one cut short or with bytes after it is refused whole.
TEST_F(LayoutPackageTest, CutOrPaddedPackagesAreRefused) {
    const fs::path work = Folder("work");
    // Has to be saved before work is given a file, so that it is the bare directory of 9227 bytes.
    ASSERT_TRUE(package.SaveOxdFile(work, root / "Empty.oxd"));
    Put(work / "Layout.Gam", Noise(400, 40));
    Put(work / "Alpha.png", Noise(300, 41));
    ASSERT_TRUE(package.SaveOxdFile(work, root / "Good.oxd"));
    const auto good = Get(root / "Good.oxd");
    const auto empty = Get(root / "Empty.oxd");
    const auto with = [](std::vector<uint8_t> bytes, size_t cut, size_t added) {
        bytes.resize(bytes.size() - cut);
        bytes.resize(bytes.size() + added, 0x5A);
        return bytes;
    };
    auto longStream = good;
    longStream[7 + 21 * 12 + 11] ^= 0x40;  // the last element's stream 4 MiB longer

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;  // empty: the package unpacks
    };
    const Row rows[] = {
        {"Good.oxd", good, ""},
        {"Empty.oxd", empty, ""},
        {"OneMore.oxd", with(good, 0, 1),
         "Damaged layout package: 1 byte follows its last element"},
        {"Junk.oxd", with(good, 0, 16u << 20),
         "Damaged layout package: 16777216 bytes follow its last element"},
        {"EmptyPlusOne.oxd", with(empty, 0, 1),
         "Damaged layout package: 1 byte follows its last element"},
        {"LastByteCut.oxd", with(good, 1, 0),
         "Damaged layout package: cut short, its last element ends at byte " +
             std::to_string(good.size()) + " of a file of " + std::to_string(good.size() - 1)},
        {"EmptyCut.oxd", with(empty, 1, 0),
         "Damaged layout package: cut short, its last element ends at byte 9227 of a file of 9226"},
        {"LongStream.oxd", longStream, "Damaged layout package: cut short"},
    };
    for (const Row& row : rows) {
        Put(root / row.name, row.bytes);
        const fs::path out = Folder(std::string("out ") + row.name);
        errors.Clear();
        const int32_t written = package.ExtractPackageToCurrent(root / row.name, out);
        if (row.message.empty()) {
            EXPECT_TRUE(errors.Lines().empty()) << row.name << ": " << LastError();
            // The empty package unpacks without a fault yet writes 0 elements, the same count as a
            // refusal, so it is the empty log that tells the two apart.
            EXPECT_EQ(written, row.bytes == good ? 2 : 0) << row.name;
        } else {
            EXPECT_EQ(written, 0) << row.name;
            EXPECT_TRUE(fs::is_empty(out)) << row.name;
            ASSERT_EQ(errors.Lines().size(), 1u) << row.name;
            EXPECT_NE(LastError().find(row.message), std::string::npos)
                << row.name << ": " << LastError();
        }
    }
}

TEST_F(LayoutPackageTest, PackagesStatingMoreThanTheyHoldAreNotUnpacked) {
    const fs::path work = Folder("work");
    Put(work / "Layout.Gam", Noise(400, 20));
    Put(work / "Map", std::vector<uint8_t>(8u << 20, 0));  // a stream of a few KB
    ASSERT_TRUE(package.SaveOxdFile(work, root / "Good.oxd"));
    const auto good = Get(root / "Good.oxd");

    // Rewrites entry id's stored record.
    const auto setEntry = [](std::vector<uint8_t>& file, int32_t id, PackDirectoryEntry entry) {
        // Goes the opposite way to StoredEntry: lay out the record, invert it, then copy its 21
        // bytes over the slot. Nothing else in the file changes, so the streams stay as they were.
        std::vector<uint8_t> record;
        entry.Write(record, 0);
        InvertBytes(record);
        std::copy(record.begin(), record.end(), file.begin() + 7 + 21 * id);
    };
    // Five more slots share the map's stream: 48 MiB from some 30 KB.
    auto shared = good;
    for (int32_t id = 430; id <= 432; ++id) setEntry(shared, id, StoredEntry(good, 1));
    for (int32_t id = 2; id <= 3; ++id) setEntry(shared, id, StoredEntry(good, 1));
    // Sizes no stream is read for, in a file long enough for their ratio:
    // only the bound on the sum refuses them.
    auto stated = good;
    PackDirectoryEntry big = StoredEntry(good, 1);
    // Five slots at 60 MiB, with the map's own 8 MiB, state 308 MiB. Deflate reaches about 1032 to
    // 1 at best, so the 400 KiB of padding alone would allow some 400 MiB and a test of the ratio
    // would pass.
    big.UncompressedSize = 60 << 20;
    for (int32_t id = 430; id <= 434; ++id) setEntry(stated, id, big);
    const auto padding = Noise(400u << 10, 21);
    // Bytes after the last element are a reason for refusal too, yet the message expected below is
    // the one about stated sizes, so that check has to come first.
    stated.insert(stated.end(), padding.begin(), padding.end());

    for (const auto& [name, bytes] : {std::pair{"Shared.oxd", shared}, {"Stated.oxd", stated}}) {
        Put(root / name, bytes);
        const fs::path out = Folder(std::string("out ") + name);
        errors.Clear();
        EXPECT_EQ(package.ExtractPackageToCurrent(root / name, out), 0) << name;
        EXPECT_TRUE(fs::is_empty(out)) << name;
        ASSERT_EQ(errors.Lines().size(), 1u) << name;
        EXPECT_NE(LastError().find("Not unpacked: its elements state"), std::string::npos)
            << LastError();
        EXPECT_NE(LastError().find(name), std::string::npos) << LastError();
    }
    const fs::path out = Folder("out good");
    // The map shrinks from 8 MiB to a few KB here as well, so a high ratio by itself must not be
    // refused.
    EXPECT_EQ(package.ExtractPackageToCurrent(root / "Good.oxd", out), 2);
}

TEST_F(LayoutPackageTest, SavingKeepsTheModeRefusesReadOnlyAndFitsLongNames) {
    const fs::path work = Folder("work");
    Put(work / "Layout.Gam", Noise(300, 30));
    const fs::path target = root / "Game.oxd";
    ASSERT_TRUE(package.SaveOxdFile(work, target));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
    fs::permissions(target, fs::perms(0640));
    // Saving over a package keeps the mode it has and does not go back to that of a new file.
    ASSERT_TRUE(package.SaveOxdFile(work, target));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));

    const auto before = Get(target);
    // New contents, so that a save which went through would show in the bytes. On POSIX a rename
    // needs write access to the folder, not to the file it replaces, so the read-only mode has to
    // be checked for by itself.
    Put(work / "Layout.Gam", Noise(300, 31));
    fs::permissions(target, fs::perms(0444));
    EXPECT_FALSE(package.SaveOxdFile(work, target));
    EXPECT_EQ(Get(target), before);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0444));
    EXPECT_NE(LastError().find("Game.oxd is read-only"), std::string::npos) << LastError();

    // A name one short of the file system's limit with ".oxd".
    const fs::path longName = root / (std::string(251, 'n') + ".oxd");
    // With 251 + 4 characters there is little room left, so a temporary name cannot be this name
    // with more added to it.
    EXPECT_TRUE(package.SaveOxdFile(work, longName)) << LastError();
    // Reads the element straight from the file's bytes, without a folder to extract into. The
    // comparison relies on Noise giving the same bytes for the same arguments.
    EXPECT_EQ(LayoutPackageReader(Get(longName)).ReadElement(0), Noise(300, 31));
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find("tmp-"), std::string::npos);
}

TEST_F(LayoutPackageTest, ElementsAreWrittenOnlyInsideTheirFolder) {
    const fs::path out = Folder("out");
    Put(out / "layout.gam", std::string("old"));
    // The file already there under another case is the one rewritten. On a case-sensitive file
    // system a second file would leave two candidates for one element.
    WriteElementFile(out, "Layout.Gam", std::vector<uint8_t>{'n'});
    EXPECT_EQ(Get(out / "layout.gam"), std::vector<uint8_t>{'n'});  // replaced, not doubled
    EXPECT_FALSE(fs::exists(out / "Layout.Gam"));
    // The backslash is refused as well, although POSIX allows it in a file name.
    for (const std::string& bad : std::vector<std::string>{"", "..", "../x", "a/b", "a\\b"}) {
        EXPECT_THROW(WriteElementFile(out, bad, std::vector<uint8_t>{1}), core::OrvexError) << bad;
    }
    // This is where "../x" would have landed, one level above out.
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST_F(LayoutPackageTest, PackagePathIsABareNameInTheLibrary) {
    Folder("libraries/layouts");
    EXPECT_EQ(LayoutPackagePath(root, "Game"), root / "libraries" / "layouts" / "Game.oxd");
    // The caller gives the name without folder or extension. A bad one throws instead of going to
    // the log, and that includes 300 letters, more than common file systems allow in one name.
    for (const std::string& bad :
         std::vector<std::string>{"", "../Game", "a/b", std::string(300, 'g')}) {
        EXPECT_THROW(LayoutPackagePath(root, bad), core::OrvexError) << bad;
    }
}

}  // namespace
}  // namespace orvex::layoutfiles
