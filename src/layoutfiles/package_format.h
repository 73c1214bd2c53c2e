#pragma once
// The byte-level conventions shared by the layout package, the component pack,
// the sound pack and the auto-update package: byte inversion, the four-byte
// integers, the two entry records and the zlib streams. Nothing here touches
// files or logs; callers turn a thrown OrvexError into a log line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::layoutfiles {

// Largest element we inflate or pack. The largest legitimate element is the
// 16 MiB lamp map; the margin leaves room for uncompressed pictures.
inline constexpr size_t kMaxElementSize = 64u << 20;
// Largest package or pack file we read into memory.
inline constexpr size_t kMaxPackFileSize = 512u << 20;
// Most bytes deflate gives for one byte of stream; a stated size beyond that
// cannot be true.
inline constexpr uint64_t kMaxInflateRatio = 1032;
// Most bytes one package or pack may unpack to in all. A layout's four lamp
// maps and hundreds of pictures, the program's own pictures and its sounds
// each stay far below this.
inline constexpr uint64_t kMaxPackageExtractSize = 256u << 20;

// One entry's stream as a directory or header states it.
struct StatedStream {
    int64_t offset = 0;  // where its stream starts in the file
    int64_t length = 0;  // its stream's stored length
    int64_t size = 0;    // the bytes it states it unpacks to
};

// Refuses, before anything is unpacked, a file whose entries state more bytes
// in all than an unpack may write or than its streams can inflate to, or
// whose entries share stream bytes beyond the one byte that neighbouring
// streams of the stored formats overlap by. Every entry's inflation is also
// held to its own stated size, so a size that lies cannot get past this.
// `entries` names them in the message ("elements", "sounds"); `container`
// the file ("package", "pack"). Entries with a negative size, offset or
// length are left to the read of that entry, which refuses them. Throws
// OrvexError saying what was found.
void CheckUnpackBounds(std::span<const StatedStream> streams, uint64_t fileSize,
                       std::string_view entries, std::string_view container);
// Packed files store every byte complemented; the transformation is its own
// inverse.
void InvertBytes(std::span<uint8_t> bytes);

// Stores value as its 32-bit two's complement, least significant byte first,
// at position to position + 3; the buffer grows when needed.
void Add4ByteToLayout(std::vector<uint8_t>& buffer, int64_t value, size_t position);

// Reads the signed little-endian 32-bit value at position; throws OrvexError
// when the four bytes are not all inside the buffer.
int32_t Get4Byte(std::span<const uint8_t> buffer, size_t position);

// Big-endian version words: the layout package's is unsigned, the packs' are
// signed 16-bit. Both throw OrvexError past the end.
int32_t GetUnsignedVersion(std::span<const uint8_t> buffer, size_t position);
int32_t GetSignedVersion(std::span<const uint8_t> buffer, size_t position);
void PutVersion(std::vector<uint8_t>& buffer, size_t position, int32_t version);

// The 21-byte directory entry of the layout package and the component pack.
struct PackDirectoryEntry {
    static constexpr size_t kSize = 21;
    uint8_t PresentFlag = 0;
    int32_t UncompressedSize = 0;
    uint32_t DataCrc = 0;
    int32_t CompressedSize = 0;
    uint32_t StreamCrc = 0;
    int32_t DataOffset = 0;

    static PackDirectoryEntry Read(std::span<const uint8_t> buffer, size_t position);
    void Write(std::vector<uint8_t>& buffer, size_t position) const;
};

// The 17-byte entry header of the sound pack and the auto-update package.
struct PackEntryHeader {
    static constexpr size_t kSize = 17;
    uint8_t PresentFlag = 0;
    int32_t UncompressedSize = 0;
    uint32_t ReservedA = 0;
    int32_t CompressedSize = 0;
    uint32_t ReservedB = 0;

    static PackEntryHeader Read(std::span<const uint8_t> buffer, size_t position);
    void Write(std::vector<uint8_t>& buffer, size_t position) const;
};

uint32_t Crc32(std::span<const uint8_t> bytes);

// One element as the writers store it: a zlib stream from `compress` at the
// default level, with the CRC-32 of the data and of the stream.
struct CompressedElement {
    std::vector<uint8_t> stream;
    uint32_t dataCrc = 0;
    uint32_t streamCrc = 0;
};

// Throws OrvexError when the element is too large or zlib fails.
CompressedElement CompressElement(std::span<const uint8_t> data);

enum class InflateStatus { Ok, BadHeader, Damaged, WrongSize, TooLarge };
std::string_view InflateStatusText(InflateStatus status);

// How much of the stream's Adler-32 trailer can be trusted. A stream that a
// following stream or header overlaps keeps only its first three trailer bytes.
enum class TrailerCheck { None, FirstThreeBytes, Whole };

// Inflates one stored zlib stream into exactly expectedSize bytes. Inflation
// stops at the end of the deflate data, so a trailer clobbered by the format's
// one-byte overlap does not hide intact data; the caller checks the data's
// CRC, or asks for the surviving trailer bytes to be checked here.
InflateStatus InflateElement(std::span<const uint8_t> stream, int64_t expectedSize,
                             TrailerCheck trailer, std::vector<uint8_t>& out);

// Reads the element a directory entry points at inside a whole package image:
// its stream must lie inside the file, inflate to exactly its size and match
// its CRC. Returns why the element is damaged, or nothing when `out` holds it.
std::optional<std::string_view> ReadEntryStream(std::span<const uint8_t> file,
                                                const PackDirectoryEntry& entry,
                                                std::vector<uint8_t>& out);

// One run of an element name table: ids first to last are named prefix,
// the number numberAtFirst + (id - first), suffix; without a number when
// numberAtFirst is negative.
struct NameRun {
    int32_t first;
    int32_t last;
    int32_t numberAtFirst;
    std::string_view prefix;
    std::string_view suffix;
};

// The name of id in the table; the empty name when no run holds it.
std::string NameFromRuns(std::span<const NameRun> runs, int32_t id);

}  // namespace orvex::layoutfiles
