/*
 * Checks the byte-level parts that packages are built from: integers and version words in a
 * buffer, zlib streams inflated under a stated size, and directory records. Reading past the end
 * of a buffer has to throw, while a bad stream comes back as a status that names the kind of
 * fault. The streams are made by CompressElement and then cut or altered, so each fault is a known
 * one.
 */
#include "layoutfiles/package_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <string>
#include <tuple>

#include "core/common/status_log.h"

namespace orvex::layoutfiles {
namespace {

// The low byte comes first: 0x19 + 0x27 * 256 = 25 + 9984 = 10009.
TEST(FourByteIntegers, ReadSignedLittleEndian) {
    const std::tuple<std::array<uint8_t, 4>, int32_t> cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x00, 0x00, 0x00, 0x80}, INT32_MIN},
        {{0x19, 0x27, 0x00, 0x00}, 10009},
        {{0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX},
    };
    for (const auto& [bytes, value] : cases) {
        EXPECT_EQ(Get4Byte(bytes, 0), value);
        // Starts empty, so the write itself has to grow the buffer, and to exactly four bytes.
        std::vector<uint8_t> written;
        Add4ByteToLayout(written, value, 0);
        EXPECT_EQ(written, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
}

TEST(FourByteIntegers, CrcRoundTripsAsItsOwnBitsAndReadsStayInBounds) {
    std::vector<uint8_t> buffer(6, 0);
    Add4ByteToLayout(buffer, uint32_t{0xDEADBEEF}, 2);
    EXPECT_EQ(static_cast<uint32_t>(Get4Byte(buffer, 2)), 0xDEADBEEFu);
    EXPECT_THROW(Get4Byte(buffer, 3), core::OrvexError);
    // SIZE_MAX - 1 + 4 wraps round to 2, so a bounds check that adds before comparing would let
    // this read through.
    EXPECT_THROW(Get4Byte(buffer, SIZE_MAX - 1), core::OrvexError);
}

// Version words have the high byte first, the reverse of the four-byte integers: 0x27, 0x19 is
// 0x2719 = 10009.
TEST(VersionWords, LayoutIsUnsignedPacksAreSigned) {
    const std::vector<uint8_t> v = {0x27, 0x19, 0xFF, 0xFF, 0x80, 0x00};
    EXPECT_EQ(GetUnsignedVersion(v, 0), 10009);
    EXPECT_EQ(GetUnsignedVersion(v, 2), 65535);
    EXPECT_EQ(GetSignedVersion(v, 4), -32768);
    EXPECT_THROW(GetSignedVersion(v, 5), core::OrvexError);
}

TEST(Inflate, AcceptsOnlyTheStatedSizeAndAnIntactStream) {
    const std::vector<uint8_t> data(1000, 'x');
    const CompressedElement packed = CompressElement(data);
    std::vector<uint8_t> out;
    EXPECT_EQ(InflateElement(packed.stream, 1000, TrailerCheck::Whole, out), InflateStatus::Ok);
    EXPECT_EQ(out, data);

    // With the trailer left unchecked, the wrong size alone has to be noticed. The output is
    // emptied on failure, so the 1000 bytes of the call before do not linger.
    EXPECT_EQ(InflateElement(packed.stream, 999, TrailerCheck::None, out),
              InflateStatus::WrongSize);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(InflateElement(packed.stream, 1001, TrailerCheck::None, out),
              InflateStatus::WrongSize);
    EXPECT_EQ(InflateElement(packed.stream, -1, TrailerCheck::None, out), InflateStatus::TooLarge);
    EXPECT_EQ(InflateElement(packed.stream, int64_t{kMaxElementSize} + 1, TrailerCheck::None, out),
              InflateStatus::TooLarge);
    // A claimed size no deflate stream of this length could reach is refused
    // before anything is allocated for it.
    EXPECT_EQ(InflateElement(packed.stream, int64_t{kMaxElementSize}, TrailerCheck::None, out),
              InflateStatus::WrongSize);

    auto cut = packed.stream;
    cut.resize(cut.size() / 2);
    EXPECT_EQ(InflateElement(cut, 1000, TrailerCheck::None, out), InflateStatus::Damaged);
    auto noHeader = packed.stream;
    noHeader[0] = 0x00;
    EXPECT_EQ(InflateElement(noHeader, 1000, TrailerCheck::None, out), InflateStatus::BadHeader);
    // Even an element of size 0 needs a stream; no bytes at all is a missing header, not an empty
    // element.
    EXPECT_EQ(InflateElement({}, 0, TrailerCheck::None, out), InflateStatus::BadHeader);
}

TEST(Inflate, TrailerChecksSurviveTheOverlappedLastByte) {
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    auto stream = CompressElement(data).stream;
    std::vector<uint8_t> out;
    stream.back() ^= 0x5A;  // what the next stream or header does to it
    // A zlib stream ends in a four-byte checksum. Only its last byte was changed, so a check of
    // the first three still passes and a check of the whole does not.
    EXPECT_EQ(InflateElement(stream, 5, TrailerCheck::FirstThreeBytes, out), InflateStatus::Ok);
    EXPECT_EQ(InflateElement(stream, 5, TrailerCheck::Whole, out), InflateStatus::Damaged);
    // The second byte from the end is the third of the checksum, which the shorter check does
    // cover.
    stream[stream.size() - 2] ^= 0x01;
    EXPECT_EQ(InflateElement(stream, 5, TrailerCheck::FirstThreeBytes, out),
              InflateStatus::Damaged);
}

TEST(Inflate, EmptyElement) {
    const auto packed = CompressElement({});
    // Holds a byte beforehand, so finding it empty later proves that it was cleared.
    std::vector<uint8_t> out{9};
    EXPECT_EQ(InflateElement(packed.stream, 0, TrailerCheck::Whole, out), InflateStatus::Ok);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(packed.dataCrc, 0u);
}

// The flag is byte 0, followed by five four-byte fields: size at 1, data CRC at 5, compressed size
// at 9, stream CRC at 13 and offset at 17, which makes 21 bytes.
TEST(EntryRecords, DirectoryEntryLayout) {
    PackDirectoryEntry e{255, 10, 0xA1B2C3D4, 20, 0x01020304, 9226};
    std::vector<uint8_t> buffer;
    e.Write(buffer, 0);
    ASSERT_EQ(buffer.size(), PackDirectoryEntry::kSize);
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(buffer[5], 0xD4);
    EXPECT_EQ(buffer[17], 0x0A);  // 9226 = 0x240A
    EXPECT_EQ(buffer[18], 0x24);
    const auto back = PackDirectoryEntry::Read(buffer, 0);
    EXPECT_EQ(back.DataCrc, 0xA1B2C3D4u);
    EXPECT_EQ(back.StreamCrc, 0x01020304u);
    EXPECT_EQ(back.DataOffset, 9226);
    EXPECT_THROW(PackDirectoryEntry::Read(buffer, 1), core::OrvexError);
    EXPECT_THROW(PackEntryHeader::Read(buffer, 5), core::OrvexError);
}

}  // namespace
}  // namespace orvex::layoutfiles
