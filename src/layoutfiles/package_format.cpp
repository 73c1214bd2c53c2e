/*
 * Turns elements into checked byte records and zlib streams and back, all in memory. Writers pass
 * a buffer that grows to fit each field; readers pass a span and get an OrvexError for a field
 * that runs past its end. On the way out CompressElement packs an element and sums it; on the way
 * in ReadEntryStream bounds the stream, inflates it and compares its CRC. CheckUnpackBounds
 * belongs before the first inflation, as it judges stated sizes and places alone. The functions
 * share no state, and positions count from the start of the buffer.
 */
#include "layoutfiles/package_format.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "core/common/status_log.h"

namespace orvex::layoutfiles {

namespace {

[[noreturn]] void ThrowPastEnd(size_t position, size_t length, size_t bufferSize) {
    throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                           "Input past end of file (" + std::to_string(length) +
                               " bytes at offset " + std::to_string(position) + " of " +
                               std::to_string(bufferSize) + ")");
}

// position + length is never formed, so a huge position cannot wrap round and pass. In 8 bytes,
// position 6 with length 4 leaves 2 and throws; position 8 with length 0 passes.
void RequireBytes(std::span<const uint8_t> buffer, size_t position, size_t length) {
    if (position > buffer.size() || buffer.size() - position < length) {
        ThrowPastEnd(position, length, buffer.size());
    }
}

// Never shrinks, so a field inside the buffer is overwritten in place; a gap before a later field
// is filled with zeros.
void GrowTo(std::vector<uint8_t>& buffer, size_t end) {
    if (buffer.size() < end) buffer.resize(end, 0);
}

}  // namespace

void InvertBytes(std::span<uint8_t> bytes) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
}

// The wide parameter takes signed sizes and unsigned CRCs alike without loss. 258 is stored as 02
// 01 00 00, and -2 as FE FF FF FF.
void Add4ByteToLayout(std::vector<uint8_t>& buffer, int64_t value, size_t position) {
    const auto bits = static_cast<uint32_t>(value);
    GrowTo(buffer, position + 4);
    for (size_t i = 0; i < 4; ++i) buffer[position + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t Get4Byte(std::span<const uint8_t> buffer, size_t position) {
    RequireBytes(buffer, position, 4);
    // Each byte is widened to unsigned before its shift; a byte promoted to int and shifted by 24
    // could run into the sign bit.
    const uint32_t bits = uint32_t{buffer[position]} | uint32_t{buffer[position + 1]} << 8 |
                          uint32_t{buffer[position + 2]} << 16 |
                          uint32_t{buffer[position + 3]} << 24;
    return static_cast<int32_t>(bits);
}

int32_t GetUnsignedVersion(std::span<const uint8_t> buffer, size_t position) {
    RequireBytes(buffer, position, 2);
    return buffer[position] * 256 + buffer[position + 1];
}

int32_t GetSignedVersion(std::span<const uint8_t> buffer, size_t position) {
    // The cast folds the upper half of the range below zero: FF FE gives 65534 from
    // GetUnsignedVersion and -2 here.
    return static_cast<int16_t>(GetUnsignedVersion(buffer, position));
}

// Keeps only the low 16 bits, high byte first, so 513 is stored as 02 01. A negative version comes
// back intact through GetSignedVersion only.
void PutVersion(std::vector<uint8_t>& buffer, size_t position, int32_t version) {
    GrowTo(buffer, position + 2);
    buffer[position] = static_cast<uint8_t>((version & 0xFF00) >> 8);
    buffer[position + 1] = static_cast<uint8_t>(version & 0xFF);
}

PackDirectoryEntry PackDirectoryEntry::Read(std::span<const uint8_t> buffer, size_t position) {
    // Checking the whole record first makes a record cut short report all its bytes, not just the
    // field that failed.
    RequireBytes(buffer, position, kSize);
    PackDirectoryEntry e;
    e.PresentFlag = buffer[position];
    e.UncompressedSize = Get4Byte(buffer, position + 1);
    // Get4Byte returns a signed value; the cast gives back the same 32 bits.
    e.DataCrc = static_cast<uint32_t>(Get4Byte(buffer, position + 5));
    e.CompressedSize = Get4Byte(buffer, position + 9);
    e.StreamCrc = static_cast<uint32_t>(Get4Byte(buffer, position + 13));
    e.DataOffset = Get4Byte(buffer, position + 17);
    return e;
}

// Fields go to fixed offsets one by one, as the struct's padding and byte order need not match the
// file: one flag byte and five 4-byte fields make 21. The offsets must stay equal to those in
// Read.
void PackDirectoryEntry::Write(std::vector<uint8_t>& buffer, size_t position) const {
    GrowTo(buffer, position + kSize);
    buffer[position] = PresentFlag;
    Add4ByteToLayout(buffer, UncompressedSize, position + 1);
    Add4ByteToLayout(buffer, DataCrc, position + 5);
    Add4ByteToLayout(buffer, CompressedSize, position + 9);
    Add4ByteToLayout(buffer, StreamCrc, position + 13);
    Add4ByteToLayout(buffer, DataOffset, position + 17);
}

PackEntryHeader PackEntryHeader::Read(std::span<const uint8_t> buffer, size_t position) {
    RequireBytes(buffer, position, kSize);
    PackEntryHeader h;
    h.PresentFlag = buffer[position];
    h.UncompressedSize = Get4Byte(buffer, position + 1);
    h.ReservedA = static_cast<uint32_t>(Get4Byte(buffer, position + 5));
    h.CompressedSize = Get4Byte(buffer, position + 9);
    h.ReservedB = static_cast<uint32_t>(Get4Byte(buffer, position + 13));
    return h;
}

// The reserved words are written as they were read, so Read followed by Write gives the same 17
// bytes.
void PackEntryHeader::Write(std::vector<uint8_t>& buffer, size_t position) const {
    GrowTo(buffer, position + kSize);
    buffer[position] = PresentFlag;
    Add4ByteToLayout(buffer, UncompressedSize, position + 1);
    Add4ByteToLayout(buffer, ReservedA, position + 5);
    Add4ByteToLayout(buffer, CompressedSize, position + 9);
    Add4ByteToLayout(buffer, ReservedB, position + 13);
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt; feed large buffers in pieces.
    constexpr size_t kPiece = 1u << 30;
    // Carrying crc from piece to piece gives the same sum as one call over all the bytes. An empty
    // span skips the loop and gives 0.
    for (size_t done = 0; done < bytes.size(); done += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - done);
        crc = crc32(crc, bytes.data() + done, static_cast<uInt>(n));
    }
    return static_cast<uint32_t>(crc);
}

CompressedElement CompressElement(std::span<const uint8_t> data) {
    // The same limit as in InflateElement, so an element accepted here is not refused for its size
    // when it is unpacked.
    if (data.size() > kMaxElementSize) {
        throw core::OrvexError(core::ErrorNumber::Overflow,
                               "Element of " + std::to_string(data.size()) +
                                   " bytes is larger than a package may hold");
    }
    CompressedElement out;
    // length goes in as the room available, the worst case for this input, and comes back as the
    // bytes used; the stream is cut to that before its CRC is taken.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    out.stream.resize(length);
    const int rc =
        compress(out.stream.data(), &length, data.data(), static_cast<uLong>(data.size()));
    if (rc != Z_OK) {
        throw core::OrvexError(
            rc == Z_MEM_ERROR ? core::ErrorNumber::OutOfMemory : core::ErrorNumber::InvalidCall,
            std::string("Compression failed: ") + zError(rc));
    }
    out.stream.resize(length);
    out.dataCrc = Crc32(data);
    out.streamCrc = Crc32(out.stream);
    return out;
}

// The views point at string literals, so callers such as ReadEntryStream may pass them on without
// copying.
std::string_view InflateStatusText(InflateStatus status) {
    switch (status) {
        case InflateStatus::Ok: return "intact";
        case InflateStatus::BadHeader: return "its stream has no valid zlib header";
        case InflateStatus::Damaged: return "its stream is damaged or cut short";
        case InflateStatus::WrongSize: return "its stream does not give the stated size";
        case InflateStatus::TooLarge: return "its stated size is out of range";
    }
    return "unknown";
}

// Every status but Ok leaves out empty. Damage is returned as a status, while a lack of memory
// throws std::bad_alloc, so that it is not mistaken for a bad stream.
InflateStatus InflateElement(std::span<const uint8_t> stream, int64_t expectedSize,
                             TrailerCheck trailer, std::vector<uint8_t>& out) {
    out.clear();
    if (expectedSize < 0 || static_cast<uint64_t>(expectedSize) > kMaxElementSize) {
        return InflateStatus::TooLarge;
    }
    const auto expected = static_cast<size_t>(expectedSize);
    if (stream.size() < 2) return InflateStatus::BadHeader;
    const uint8_t cmf = stream[0];
    const uint8_t flg = stream[1];
    // The zlib header by hand: deflate method, window of at most 32 KiB, both bytes as one
    // big-endian number divisible by 31, and no preset dictionary. 78 9C passes, as 30876 is 31 *
    // 996.
    const bool header = (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 &&
                        (cmf * 256u + flg) % 31 == 0 && (flg & 0x20) == 0;
    if (!header) return InflateStatus::BadHeader;
    // Refuses an impossible size before memory is set aside for it: a 12-byte stream has 10 bytes
    // after its header and can give at most 10320.
    if (expected > (stream.size() - 2) * kMaxInflateRatio) return InflateStatus::WrongSize;

    // One spare byte shows a stream that would give more than it should.
    out.resize(expected + 1);
    z_stream z{};
    // Negative window bits select raw deflate, so zlib neither expects the two header bytes
    // skipped below nor checks the trailer itself.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(stream.data() + 2);
    z.avail_in = static_cast<uInt>(stream.size() - 2);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = z.total_out;
    const size_t consumed = 2 + z.total_in;
    inflateEnd(&z);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_STREAM_END) {
        out.clear();
        // A full buffer, spare byte included, means the stream gives more than was stated;
        // otherwise the input was bad or ran out.
        return z.avail_out == 0 ? InflateStatus::WrongSize : InflateStatus::Damaged;
    }
    // Catches a stream that ends properly but early, or that ends exactly on the spare byte.
    if (produced != expected) {
        out.clear();
        return InflateStatus::WrongSize;
    }
    out.resize(expected);
    if (trailer != TrailerCheck::None) {
        const size_t checked = trailer == TrailerCheck::Whole ? 4 : 3;
        // Four bytes must be present even when three are compared, as the fourth exists but
        // belongs to the neighbour too.
        if (stream.size() - consumed < 4) {
            out.clear();
            return InflateStatus::Damaged;
        }
        const uint32_t adler =
            static_cast<uint32_t>(adler32_z(adler32(0L, Z_NULL, 0), out.data(), out.size()));
        for (size_t i = 0; i < checked; ++i) {
            // The trailer is stored most significant byte first, so i = 0 compares the top byte
            // and the fourth, overlapped byte is the lowest.
            if (stream[consumed + i] != static_cast<uint8_t>(adler >> (8 * (3 - i)))) {
                out.clear();
                return InflateStatus::Damaged;
            }
        }
    }
    return InflateStatus::Ok;
}

void CheckUnpackBounds(std::span<const StatedStream> streams, uint64_t fileSize,
                       std::string_view entries, std::string_view container) {
    uint64_t total = 0;
    for (const StatedStream& s : streams)
        if (s.size > 0) total += static_cast<uint64_t>(s.size);
    const std::string stated = "Not unpacked: its " + std::string(entries) + " state " +
                               std::to_string(total) + " bytes in all, more than ";
    if (total > kMaxPackageExtractSize) {
        throw core::OrvexError(core::ErrorNumber::Overflow,
                               stated + "the " + std::to_string(kMaxPackageExtractSize) + " one " +
                                   std::string(container) + " may unpack to");
    }
    // The whole file is taken as if it were stream, which is generous: 1000 bytes may state up to
    // 1032000.
    if (total > fileSize * kMaxInflateRatio) {
        throw core::OrvexError(core::ErrorNumber::Overflow, stated + "a " + std::string(container) +
                                                                " of " + std::to_string(fileSize) +
                                                                " bytes can hold");
    }
    std::vector<StatedStream> placed;
    placed.reserve(streams.size());
    for (const StatedStream& s : streams)
        if (s.offset >= 0 && s.length > 0) placed.push_back(s);
    std::sort(placed.begin(), placed.end(), [](const StatedStream& a, const StatedStream& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
    });
    // Sorted by start, a stream that begins before the furthest end seen so
    // far, less the shared byte, reads bytes another entry reads too.
    int64_t furthestEnd = 0;
    for (const StatedStream& s : placed) {
        // A stream at 100 of length 50 ends at 150: the next may start at 149, sharing one byte,
        // but one at 148 is refused.
        if (s.offset < furthestEnd - 1) {
            throw core::OrvexError(core::ErrorNumber::BadFileMode,
                                   "Not unpacked: two of its " + std::string(entries) +
                                       " share the stream at byte " + std::to_string(s.offset));
        }
        furthestEnd = std::max(furthestEnd, s.offset + s.length);
    }
}

// The first run that holds id wins, so runs should not overlap. Zero is a real starting number,
// which is why a negative one marks a name without a number.
std::string NameFromRuns(std::span<const NameRun> runs, int32_t id) {
    for (const NameRun& run : runs) {
        if (id < run.first || id > run.last) continue;
        std::string name(run.prefix);
        if (run.numberAtFirst >= 0) name += std::to_string(run.numberAtFirst + (id - run.first));
        name += run.suffix;
        return name;
    }
    return {};
}

// Use out only when nothing is returned: a stream outside the file leaves its earlier content, and
// a CRC mismatch leaves the wrong bytes in it.
std::optional<std::string_view> ReadEntryStream(std::span<const uint8_t> file,
                                                const PackDirectoryEntry& entry,
                                                std::vector<uint8_t>& out) {
    // Both values are widened before the sum, as two large 32-bit values would overflow; the signs
    // are tested first because a negative one would turn huge.
    if (entry.DataOffset < 0 || entry.CompressedSize <= 0 ||
        static_cast<uint64_t>(entry.DataOffset) + static_cast<uint64_t>(entry.CompressedSize) >
            file.size()) {
        return "its stream lies outside the file";
    }
    // The trailer is not checked, since the CRC below covers the same inflated data.
    const InflateStatus status =
        InflateElement(file.subspan(static_cast<size_t>(entry.DataOffset),
                                    static_cast<size_t>(entry.CompressedSize)),
                       entry.UncompressedSize, TrailerCheck::None, out);
    if (status != InflateStatus::Ok) return InflateStatusText(status);
    if (Crc32(out) != entry.DataCrc) return "its CRC does not match";
    return std::nullopt;
}

}  // namespace orvex::layoutfiles
