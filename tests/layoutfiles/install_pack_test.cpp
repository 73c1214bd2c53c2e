/*
 * Checks the install pack, a run of 13 entries, each a 17-byte header followed by a zlib stream if
 * the entry is present. The header after a stream starts on that stream's last byte, and the whole
 * file is stored with its bytes complemented. The tests encode and decode packs, build some by
 * hand, damage others and look for the entry or reason in the error text. Offsets in the tests
 * refer to the logical bytes, before complementing.
 */
#include "layoutfiles/install_pack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/common/status_log.h"
#include "layoutfiles/package_format.h"
#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Noise(size_t n, uint32_t seed) {
    return PackFixture::Noise(n, seed);
}

// Complementing twice gives the first bytes back, so this turns stored bytes into logical ones and
// the reverse.
Bytes Complemented(Bytes bytes) {
    InvertBytes(bytes);
    return bytes;
}

// Returns an empty string when the pack decodes. Exceptions of other types are not caught and fail
// the test.
std::string DecodeError(Bytes stored) {
    try {
        DecodeInstallPack(std::move(stored));
    } catch (const core::OrvexError& e) {
        return e.what();
    }
    return "";
}

TEST(InstallPackTest, NamesFollowTheFileTable) {
    EXPECT_EQ(InstallPackFileName(0), "OrvexCleanUp.exe");
    EXPECT_EQ(InstallPackFileName(6), "Orvex.exe");
    EXPECT_EQ(InstallPackFileName(7), "Catfile.oxl");
    EXPECT_EQ(InstallPackFileName(12), "FreeImage.dll");
    EXPECT_EQ(InstallPackFileName(-1), "");
    EXPECT_EQ(InstallPackFileName(13), "");
}

TEST(InstallPackTest, RoundTripsAndLaysEntriesOutWithTheOverlap) {
    // Entry 0 empty, 1 and 2 back to back, a gap, and the last entry present.
    const std::vector<PackElement> files = {
        {1, Noise(500, 1)}, {2, Noise(40, 2)}, {6, Bytes(7000, 'x')}, {12, Noise(90, 3)}};
    const Bytes stored = EncodeInstallPack(files);
    const Bytes logical = Complemented(stored);

    EXPECT_EQ(stored[0], 0xFF) << "an empty entry 0 is a stored 0xFF flag";
    const PackEntryHeader first = PackEntryHeader::Read(logical, 17);
    ASSERT_NE(first.PresentFlag, 0);
    EXPECT_EQ(first.UncompressedSize, 500);
    // Entry 2's flag is the last byte of entry 1's stream.
    const size_t second = 17 + 16 + static_cast<size_t>(first.CompressedSize);
    // Header 1 is at 17 and its stream at 34. The next header starts one byte before the end of
    // that stream, hence 17 + 16 + the compressed size.
    EXPECT_EQ(PackEntryHeader::Read(logical, second).UncompressedSize, 40);

    Bytes padded = stored;
    padded.insert(padded.end(), {1, 2, 3});  // bytes after entry 12 are ignored
    const std::vector<PackElement> back = DecodeInstallPack(padded);
    // Absent entries are left out of the result, so four files come back and not thirteen.
    ASSERT_EQ(back.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(back[i].id, files[i].id);
        EXPECT_EQ(back[i].data, files[i].data) << files[i].id;
    }
    EXPECT_TRUE(DecodeInstallPack(EncodeInstallPack({})).empty());
}

TEST(InstallPackTest, ReadsAPackLaidOutByAnotherBuilder) {
    // Flag 1, spare fields of its own, and the next flag written over the
    // stream's last byte: the check value's last byte is lost.
    const Bytes data = Noise(3000, 9);
    uLongf length = compressBound(data.size());
    Bytes stream(length);
    ASSERT_EQ(compress(stream.data(), &length, data.data(), data.size()), Z_OK);
    // compress sets length to the bytes really used, less than the bound reserved above.
    stream.resize(length);
    Bytes logical;
    for (int32_t entry = 0; entry < kInstallPackEntryCount; ++entry) {
        const size_t at = logical.size();
        PackEntryHeader header;
        header.PresentFlag = 1;
        header.UncompressedSize = static_cast<int32_t>(data.size());
        header.ReservedA = 0xDEADBEEF;
        header.CompressedSize = static_cast<int32_t>(stream.size());
        // From the second entry on, the header goes one byte back, onto the end of the stream
        // before it. Entry 12 can be right only if the twelve overlaps before it were followed
        // correctly.
        header.Write(logical, at == 0 ? 0 : at - 1);
        logical.insert(logical.end(), stream.begin(), stream.end());
    }
    const auto files = DecodeInstallPack(Complemented(logical));
    ASSERT_EQ(files.size(), 13u);
    EXPECT_EQ(files[12].data, data);
}

TEST(InstallPackTest, DamagedPacksAreErrorsNamingTheEntry) {
    const Bytes good = EncodeInstallPack(std::vector<PackElement>{{6, Noise(800, 4)}});
    // Entries 0 to 5 are absent and have no stream to overlap, so each takes its full 17 bytes.
    const size_t header6 = 6 * 17;
    const size_t streamEnd =
        header6 + 17 +
        static_cast<size_t>(PackEntryHeader::Read(Complemented(good), header6).CompressedSize);
    const auto changed = [&](std::initializer_list<std::pair<size_t, uint8_t>> edits) {
        Bytes b = good;
        // Edits are given as logical values and complemented here, as the file stores them.
        for (const auto& [at, logicalValue] : edits) b[at] = static_cast<uint8_t>(~logicalValue);
        return b;
    };
    struct Case {
        const char* what;
        Bytes stored;
        const char* message;
    };
    // Cut to 40 bytes, the file ends inside header 2, which covers 34 to 50. The size 800 is
    // 0x0320, low byte first, so 0x10 in its first byte states 784. Byte 12 of the header is the
    // top of the compressed size, and 0x80 there makes it negative. The check value is changed
    // three bytes from the end, because the last byte already holds entry 7's flag.
    const Case cases[] = {
        {"empty file", {}, "empty"},
        {"cut inside a header", Bytes(good.begin(), good.begin() + 40), "entry 2"},
        {"cut inside the stream", Bytes(good.begin(), good.begin() + header6 + 100),
         "entry 6 (Orvex.exe)"},
        {"size zero with data", changed({{header6 + 1, 0}, {header6 + 2, 0}}), "states no data"},
        {"negative compressed size", changed({{header6 + 12, 0x80}}), "past the end"},
        {"stated size too small", changed({{header6 + 1, 0x10}}), "stated size"},
        {"stream byte changed", changed({{header6 + 17 + 300, 0x55}}), "entry 6"},
        {"check value changed", changed({{streamEnd - 3, uint8_t(~good[streamEnd - 3] + 1)}}),
         "entry 6"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(DecodeError(c.stored).find(c.message), std::string::npos)
            << c.what << ": " << DecodeError(c.stored);
    }
}

TEST(InstallPackTest, WriterRefusesWhatItCannotStore) {
    // An id past 12, ids out of order and a file without data are each refused.
    EXPECT_THROW(EncodeInstallPack(std::vector<PackElement>{{13, {1}}}), core::OrvexError);
    EXPECT_THROW(EncodeInstallPack(std::vector<PackElement>{{3, {1}}, {2, {1}}}), core::OrvexError);
    EXPECT_THROW(EncodeInstallPack(std::vector<PackElement>{{3, {}}}), core::OrvexError);
}

// Thirteen streams each within the per-file cap: held whole, their sum
// would take the memory; unpacked, the disk.
TEST(InstallPackTest, EntriesComeOneAtATimeWithinTheBoundOnAnUnpack) {
    // Repeats one stream of zeros in the first present entries. Zeros compress to very little, so
    // the pack stays small however much it states.
    const auto pack = [](int32_t present, int32_t size) {
        Bytes logical;
        PackFixture::PutHeaderRun(logical, 0, kInstallPackEntryCount, present,
                                  CompressElement(Bytes(size_t(size))), size);
        return Complemented(logical);
    };
    // 13 x 25165824 = 327155712 bytes, over the bound.
    EXPECT_NE(DecodeError(pack(kInstallPackEntryCount, 24 << 20))
                  .find("Not unpacked: its files state 327155712 bytes in all"),
              std::string::npos);

    // Under the bound, each entry is handed over and dropped in turn.
    const InstallPackReader reader(pack(3, 4 << 20));
    std::vector<int32_t> seen;
    // The callback is called for the present entries only, in file order.
    reader.ForEach([&](int32_t entry, std::span<const uint8_t> data) {
        EXPECT_EQ(data.size(), size_t{4} << 20);
        seen.push_back(entry);
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace orvex::layoutfiles
