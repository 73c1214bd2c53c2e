/*
 * Builds, checks and unpacks layout packages, either whole in memory or as a stream. Saving
 * gathers element files from a folder, lets EncodeLayoutPackage lay out the directory and streams,
 * and swaps the result into place. Reading goes two ways: LayoutPackageReader keeps the whole
 * package with its complement undone, while PackageElementStream inflates one element piece by
 * piece; both pass the directory through CheckLayoutDirectory before an element is unpacked.
 * LayoutPackage sits on top, reusing one held reader while the file's path, size and time stay the
 * same, and its public operations turn exceptions into logged errors with a false or zero result.
 */
#include "layoutfiles/package.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "layoutfiles/package_files.h"

namespace orvex::layoutfiles {

namespace fs = std::filesystem;

namespace {

constexpr std::array<uint8_t, 5> kMagic = {'O', 'R', 'V', 'E', 'X'};

// An id is also the slot number in the stored directory, so changing a row's ids or names makes
// existing packages extract under other names. The rows follow on without gap or overlap from 0 to
// 438, one id for each of the kLayoutElementCount slots.
constexpr NameRun kElementNames[] = {
    {0, 0, -1, "Layout.Gam", ""},
    {1, 1, -1, "Map", ""},
    {2, 2, -1, "RAM.ram", ""},
    {3, 11, 0, "7Seg", ".png"},
    {12, 12, -1, "Alpha.png", ""},
    {13, 13, -1, "BackOff.png", ""},
    {14, 17, 0, "BackOn", ".png"},
    {18, 23, 1, "Reel", ".png"},
    {24, 29, 1, "ReelMask", ".png"},
    {30, 30, -1, "MaskOff.png", ""},
    {31, 31, -1, "SideArt.png", ""},
    {32, 287, 0, "Lamp", ".png"},
    {288, 293, 1, "ReelLampMask", ".png"},
    {294, 299, 1, "NormalReel", ".png"},
    {300, 315, 0, "", "BackOff.png"},
    {316, 331, 0, "", "Sidart.png"},
    {332, 347, 0, "", "BackOn0.png"},
    {348, 363, 0, "", "BackOn1.png"},
    {364, 379, 0, "", "BackOn2.png"},
    {380, 395, 0, "", "BackOn3.png"},
    {396, 411, 0, "RAM", ".ram"},
    {412, 412, -1, "AlphaGlassAlpha.png", ""},
    {413, 429, 0, "AlphaSeg", ".png"},
    {430, 430, -1, "Map2", ""},
    {431, 431, -1, "Map3", ""},
    {432, 432, -1, "Map4", ""},
    {433, 433, -1, "IntroArt.png", ""},
    {434, 434, -1, "7SegGlass.png", ""},
    {435, 438, 1, "MapPic", ".png"},
};

[[noreturn]] void ThrowDamaged(int32_t id, std::string_view why) {
    throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                           "Element " + std::to_string(id) + " (" + PackageElementName(id) +
                               ") is damaged: " + std::string(why) + "; it was not extracted");
}

}  // namespace

std::string PackageElementName(int32_t elementId) {
    return NameFromRuns(kElementNames, elementId);
}

fs::path LayoutPackagePath(const fs::path& programFolder, const std::string& layoutFileName) {
    // Without this check an empty name would go on as the file name ".oxd".
    if (layoutFileName.empty()) {
        throw core::OrvexError(core::ErrorNumber::BadFileName, "No layout name");
    }
    return core::ResolveBareName(core::ResolvePath(programFolder, "Libraries/Layouts"),
                                 layoutFileName + ".oxd");
}

std::vector<uint8_t> EncodeLayoutPackage(std::span<const PackElement> elements) {
    std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
    PutVersion(out, kMagic.size(), LayoutFormatVersion);
    // The zeroed directory leaves each slot with a PresentFlag of 0, so a slot that no element
    // fills reads as absent. With no elements at all, these 9227 bytes are the whole package.
    out.resize(kEmptyLayoutPackageSize, 0);
    size_t writePosition = kLayoutStreamStart;
    int32_t previousId = -1;
    for (const PackElement& element : elements) {
        // Ids must strictly rise, so a duplicate is refused as well as a step back; starting
        // previousId at -1 also refuses negative ids. An id past the last slot would write its
        // entry over the streams.
        if (element.id <= previousId || element.id >= kLayoutElementCount) {
            throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                                   "Element " + std::to_string(element.id) + " out of order");
        }
        previousId = element.id;
        const CompressedElement packed = CompressElement(element.data);
        const size_t length = packed.stream.size();
        // Tested before the buffer grows, so an oversized layout fails without first being copied.
        if (writePosition + length > kMaxPackFileSize) {
            throw core::OrvexError(core::ErrorNumber::Overflow,
                                   "The layout is too large for one package");
        }
        // Each stream's first byte overwrites the previous stream's last one;
        // stored packages have this shape, so the writer keeps it.
        out.resize(writePosition + length);
        std::copy(packed.stream.begin(), packed.stream.end(), out.begin() + writePosition);
        PackDirectoryEntry entry;
        entry.PresentFlag = 255;
        entry.UncompressedSize = static_cast<int32_t>(element.data.size());
        entry.DataCrc = packed.dataCrc;
        entry.CompressedSize = static_cast<int32_t>(length);
        entry.StreamCrc = packed.streamCrc;
        entry.DataOffset = static_cast<int32_t>(writePosition);
        entry.Write(out, kLayoutDirectoryOffset + PackDirectoryEntry::kSize * element.id);
        // The next stream starts on this one's last byte: a first stream of 100 bytes fills 9226
        // to 9325, and the second starts at 9325.
        writePosition += length - 1;
    }
    // Complementing comes last because the entries and overlapping streams are put together in
    // plain form. The mark and version before the directory stay plain, so they can be read
    // without undoing anything.
    InvertBytes(std::span(out).subspan(kLayoutDirectoryOffset));
    return out;
}

LayoutPackageReader::LayoutPackageReader(std::vector<uint8_t> stored) : bytes_(std::move(stored)) {
    // This must come before the spans below, which assume that the directory is there in full.
    if (bytes_.size() < kLayoutStreamStart) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Not a layout package: " + std::to_string(bytes_.size()) +
                                   " bytes is shorter than its directory");
    }
    InvertBytes(std::span(bytes_).subspan(kLayoutDirectoryOffset));
    CheckLayoutDirectory(std::span(bytes_).first(kLayoutStreamStart), bytes_.size());
}

// The caller passes at least kLayoutStreamStart bytes with the directory already complemented
// back; nothing here tests the length of head.
void CheckLayoutDirectory(std::span<const uint8_t> head, uint64_t fileSize) {
    if (!std::equal(kMagic.begin(), kMagic.end(), head.begin())) {
        throw core::OrvexError(core::ErrorNumber::BadFileMode,
                               "Not a layout package: it does not begin with \"ORVEX\"");
    }
    auto entry = [&](int32_t id) {
        return PackDirectoryEntry::Read(head,
                                        kLayoutDirectoryOffset + PackDirectoryEntry::kSize * id);
    };

    // Every element's size is checked against its own stream when it is
    // read, but entries may share one stream; the sum is bounded here, and
    // shared streams refused, so that nothing at all is unpacked from such a
    // package.
    std::vector<StatedStream> streams;
    for (int32_t id = 0; id < kLayoutElementCount; ++id) {
        const PackDirectoryEntry e = entry(id);
        if (e.PresentFlag != 0)
            streams.push_back({e.DataOffset, e.CompressedSize, e.UncompressedSize});
    }
    CheckUnpackBounds(streams, fileSize, "elements", "package");

    // A package ends with its last stream, which alone keeps all its bytes,
    // or with the spare byte after the directory when it holds nothing: any
    // other length is a package cut short or with bytes added after it. An
    // entry with a negative offset or length tells nothing of the end; its
    // element alone is refused when read.
    int64_t end = 0;
    for (int32_t id = 0; id < kLayoutElementCount; ++id) {
        const PackDirectoryEntry e = entry(id);
        if (e.PresentFlag == 0) continue;
        if (e.DataOffset < 0 || e.CompressedSize <= 0) return;
        // The sum is widened first, as two int32_t values could overflow. Streams at 9226 with 100
        // bytes and at 9325 with 50 end at 9326 and 9375, so the file must be exactly 9375 bytes
        // long.
        end = std::max<int64_t>(end, int64_t{e.DataOffset} + e.CompressedSize);
    }
    if (end == 0) end = kEmptyLayoutPackageSize;
    const auto length = static_cast<int64_t>(fileSize);
    if (end > length) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Damaged layout package: cut short, its last element ends at byte " +
                                   std::to_string(end) + " of a file of " + std::to_string(length));
    }
    if (end < length) {
        throw core::OrvexError(core::ErrorNumber::BadFileMode,
                               "Damaged layout package: " + std::to_string(length - end) +
                                   (length - end == 1 ? " byte follows" : " bytes follow") +
                                   " its last element");
    }
}

PackDirectoryEntry LayoutPackageReader::Entry(int32_t elementId) const {
    if (elementId < 0 || elementId >= kLayoutElementCount) {
        throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                               "No layout element " + std::to_string(elementId));
    }
    return PackDirectoryEntry::Read(bytes_,
                                    kLayoutDirectoryOffset + PackDirectoryEntry::kSize * elementId);
}

// An absent element and a damaged one are kept apart: the first gives nullopt, the second throws,
// and an element that is present but empty gives an empty vector.
std::optional<std::vector<uint8_t>> LayoutPackageReader::ReadElement(int32_t elementId) const {
    const PackDirectoryEntry entry = Entry(elementId);
    if (entry.PresentFlag == 0) return std::nullopt;
    std::vector<uint8_t> data;
    // The returned value is the reason for the damage; no value means that data holds the element.
    if (const auto damage = ReadEntryStream(bytes_, entry, data)) ThrowDamaged(elementId, *damage);
    return data;
}

// What one element's stream carries between calls of Next: the open file, the inflate state, both
// buffers and the running counts and CRC that are compared with the directory entry at the end.
struct PackageElementStream::State {
    std::ifstream in;
    int32_t id = 0;
    bool present = false;
    z_stream z{};
    bool zOpen = false;
    bool ended = false;
    uint64_t streamLeft = 0;  // stored bytes not yet read from the file
    uint64_t expected = 0;
    uint64_t produced = 0;
    uint32_t dataCrc = 0;
    uLong crc = 0;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;

    // inflateEnd may run only after inflateInit2 has succeeded, which zOpen records. This also
    // cleans up when the stream's constructor throws, since state_ is already built by then.
    ~State() {
        if (zOpen) inflateEnd(&z);
    }
    // Marks the stream as ended before throwing, so a later Next gives an empty piece instead of
    // inflating on from a broken state. A caller that swallows the exception must therefore not
    // take that empty piece for a good end.
    [[noreturn]] void Damaged(std::string_view why) {
        ended = true;
        ThrowDamaged(id, why);
    }
    // Reads up to the input buffer's size of the stream, complemented back.
    size_t Read(uint8_t* into, size_t most) {
        // Capped by streamLeft, so reading never runs past this element's stream into the bytes
        // after it; 0 means that the stream is used up.
        const auto n = static_cast<size_t>(std::min<uint64_t>(most, streamLeft));
        if (n == 0) return 0;
        in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(n));
        if (static_cast<size_t>(in.gcount()) != n) Damaged("its stream cannot be read");
        InvertBytes(std::span(into, n));
        streamLeft -= n;
        return n;
    }
};

namespace {
constexpr size_t kStreamPiece = 64u << 10;
}

PackageElementStream::PackageElementStream(const fs::path& package, int32_t elementId,
                                           int32_t* version)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.id = elementId;
    std::error_code ec;
    const uintmax_t size = fs::file_size(package, ec);
    if (ec)
        throw core::OrvexError(core::ErrorNumber::FileNotFound,
                               "File not found: " + package.string());
    s.in.open(package, std::ios::binary);
    if (!s.in)
        throw core::OrvexError(core::ErrorNumber::FileNotFound,
                               "File not found: " + package.string());
    std::vector<uint8_t> head(kLayoutStreamStart);
    s.in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto got = static_cast<size_t>(s.in.gcount());
    // Given out before the length and directory checks, so a caller can learn the version even of
    // a package that is then refused.
    if (version != nullptr && got >= kLayoutDirectoryOffset) *version = GetUnsignedVersion(head, 5);
    if (got < head.size()) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Not a layout package: " + std::to_string(size) +
                                   " bytes is shorter than its directory");
    }
    InvertBytes(std::span(head).subspan(kLayoutDirectoryOffset));
    CheckLayoutDirectory(head, size);
    if (elementId < 0 || elementId >= kLayoutElementCount) {
        throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                               "No layout element " + std::to_string(elementId));
    }
    const PackDirectoryEntry entry = PackDirectoryEntry::Read(
        head, kLayoutDirectoryOffset + PackDirectoryEntry::kSize * elementId);
    s.present = entry.PresentFlag != 0;
    if (!s.present) return;
    // CheckLayoutDirectory stops at the first entry with a negative offset or a length below one,
    // so it may not have vetted this entry; its range is tested here before the seek.
    if (entry.DataOffset < 0 || entry.CompressedSize <= 0 ||
        static_cast<uint64_t>(entry.DataOffset) + static_cast<uint64_t>(entry.CompressedSize) >
            size)
        s.Damaged("its stream lies outside the file");
    if (entry.UncompressedSize < 0 ||
        static_cast<uint64_t>(entry.UncompressedSize) > kMaxElementSize)
        s.Damaged(InflateStatusText(InflateStatus::TooLarge));
    s.expected = static_cast<uint64_t>(entry.UncompressedSize);
    s.dataCrc = entry.DataCrc;
    s.streamLeft = static_cast<uint64_t>(entry.CompressedSize);
    s.in.seekg(entry.DataOffset);
    uint8_t zlibHeader[2];
    // Taking the two zlib header bytes here also lowers streamLeft by two and leaves the file at
    // the raw deflate data.
    if (s.Read(zlibHeader, 2) < 2) s.Damaged(InflateStatusText(InflateStatus::BadHeader));
    const uint8_t cmf = zlibHeader[0];
    const uint8_t flg = zlibHeader[1];
    // Raw inflate never sees this header, so its rules are applied by hand: method deflate, a
    // window of at most 32 KB, a multiple of 31 and no preset dictionary. For 0x78 0x9C, 0x78 *
    // 256 + 0x9C = 30876 = 996 * 31, which passes.
    if ((cmf & 0x0F) != Z_DEFLATED || (cmf >> 4) > 7 || (cmf * 256u + flg) % 31 != 0 ||
        (flg & 0x20) != 0)
        s.Damaged(InflateStatusText(InflateStatus::BadHeader));
    // A stated size that the remaining bytes could not give at the greatest ratio is refused
    // before anything is inflated.
    if (s.expected > s.streamLeft * kMaxInflateRatio)
        s.Damaged(InflateStatusText(InflateStatus::WrongSize));
    // Negative window bits select raw deflate, which leaves the Adler-32 trailer unchecked. That
    // is needed because the next stream's first byte overwrites this one's last byte, which
    // belongs to the trailer; the entry's DataCrc checks the data instead.
    if (inflateInit2(&s.z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    s.zOpen = true;
    s.crc = crc32(0L, Z_NULL, 0);
    s.input.resize(kStreamPiece);
    s.output.resize(kStreamPiece);
}

PackageElementStream::~PackageElementStream() = default;

bool PackageElementStream::Present() const {
    return state_->present;
}

// The returned span points into the output buffer, so it holds only until the next call or the end
// of this object. Pieces before the last are handed out before the CRC is known, so what is made
// from them must stay provisional until the end is reached.
std::span<const uint8_t> PackageElementStream::Next() {
    State& s = *state_;
    if (!s.present || s.ended) return {};
    s.z.next_out = s.output.data();
    s.z.avail_out = static_cast<uInt>(s.output.size());
    int rc = Z_OK;
    // Goes on until there is at least one byte of output or the stream ends. Leaving earlier would
    // return an empty piece, which callers read as the end of the element.
    while (s.z.avail_out == s.output.size()) {
        if (s.z.avail_in == 0) {
            s.z.next_in = s.input.data();
            s.z.avail_in = static_cast<uInt>(s.Read(s.input.data(), s.input.size()));
            // The deflate data ends ahead of the trailer, so a whole stream reaches Z_STREAM_END
            // before its input runs out.
            if (s.z.avail_in == 0) s.Damaged(InflateStatusText(InflateStatus::Damaged));
        }
        rc = inflate(&s.z, Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only means that no progress was possible with the input at hand; the next
        // round supplies more.
        if (rc != Z_OK && rc != Z_BUF_ERROR) s.Damaged(InflateStatusText(InflateStatus::Damaged));
    }
    const size_t n = s.output.size() - s.z.avail_out;
    s.produced += n;
    // Tested for each piece, so a stream longer than its stated size is stopped at the first piece
    // that goes over, not after it has all been inflated.
    if (s.produced > s.expected) s.Damaged(InflateStatusText(InflateStatus::WrongSize));
    s.crc = crc32(s.crc, s.output.data(), static_cast<uInt>(n));
    if (rc == Z_STREAM_END) {
        s.ended = true;
        if (s.produced != s.expected) s.Damaged(InflateStatusText(InflateStatus::WrongSize));
        if (static_cast<uint32_t>(s.crc) != s.dataCrc) s.Damaged("its CRC does not match");
        // The last piece is whole and sound; the next call gives the end.
    }
    return std::span<const uint8_t>(s.output.data(), n);
}

// A folder with none of the element files still gives a valid, empty package and returns true.
bool LayoutPackage::SaveOxdFile(const fs::path& folder, const fs::path& packagePath) {
    try {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            throw core::OrvexError(core::ErrorNumber::PathNotFound,
                                   "Path not found: " + folder.string());
        }
        // An element file that exists but cannot be read fails the save: a
        // package written without it would silently lose it.
        std::vector<PackElement> elements;
        for (int32_t id = 0; id < kLayoutElementCount; ++id) {
            const auto path = FindPackableElementFile(folder, PackageElementName(id));
            if (path) elements.push_back({id, ReadWholeFile(*path, kMaxElementSize)});
        }
        // The loop above went through the ids in rising order, as the encoder demands.
        const std::vector<uint8_t> stored = EncodeLayoutPackage(elements);
        WriteFileAtomically(packagePath, stored);
        // The held copy may be of the package just replaced, so it is dropped and the next load
        // reads the file again.
        ClearPackageBuffers();
        return true;
    } catch (...) {
        errors_.LogCurrentException("SaveOxdFile");
        return false;
    }
}

// A path with no regular file gives false without an error, while a file that cannot be read or is
// refused throws. The absolute, normalised key lets different spellings of one path share the held
// copy.
bool LayoutPackage::Hold(const fs::path& packagePath) {
    std::error_code ec;
    const fs::path key = fs::absolute(packagePath, ec).lexically_normal();
    if (!fs::is_regular_file(packagePath, ec)) return false;
    const uintmax_t size = fs::file_size(packagePath, ec);
    if (ec) return false;
    // Size and time are taken before the bytes are read. If the file is replaced in between, the
    // old stamp no longer matches on the next call and the package is read again.
    const fs::file_time_type time = fs::last_write_time(packagePath, ec);
    if (held_ && heldPath_ == key && heldSize_ == size && heldTime_ == time) return true;
    // Dropping the old copy first keeps two packages from being in memory at once, and leaves
    // nothing held if the read below fails.
    held_.reset();
    std::vector<uint8_t> stored = ReadWholeFile(packagePath, kMaxPackFileSize);
    try {
        held_.emplace(std::move(stored));
    } catch (const core::OrvexError& e) {
        throw core::OrvexError(e.Number(), packagePath.string() + ": " + e.what());
    }
    heldPath_ = key;
    heldSize_ = size;
    heldTime_ = time;
    return true;
}

bool LayoutPackage::LoadElementFromOxdFile(const fs::path& packagePath, int32_t elementId,
                                           const fs::path& outFolder) {
    try {
        if (!Hold(packagePath)) return false;
        // Set before the element is read, so the version counts even when the element turns out
        // absent or damaged.
        internalLayoutVersion_ = held_->Version();
        const auto data = held_->ReadElement(elementId);
        if (!data) return false;
        WriteElementFile(outFolder, PackageElementName(elementId), *data);
        return true;
    } catch (...) {
        errors_.LogCurrentException("LoadElementFromOxdFile");
        return false;
    }
}

// Files already in currentFolder stay there when the package has no such element; nothing is
// cleared first.
int32_t LayoutPackage::ExtractPackageToCurrent(const fs::path& packagePath,
                                               const fs::path& currentFolder) {
    // A package that cannot be held is reported once, not once per element.
    try {
        if (!Hold(packagePath)) return 0;
    } catch (...) {
        errors_.LogCurrentException("LoadElementFromOxdFile");
        return 0;
    }
    int32_t written = 0;
    for (int32_t id = 0; id < kLayoutElementCount; ++id) {
        // Each call goes through Hold again, which normally costs only a look at the file's size
        // and time. A damaged element is logged and the rest are still extracted.
        if (LoadElementFromOxdFile(packagePath, id, currentFolder)) ++written;
    }
    return written;
}

// Positions count from the start of the package, and from byte 7 on the values are read with the
// complement undone. A result of 0 may be a stored zero or a logged failure.
int32_t LayoutPackage::Get4ByteFromLayout(size_t position) {
    try {
        if (!held_) {
            throw core::OrvexError(core::ErrorNumber::InputPastEnd, "No layout package is held");
        }
        return Get4Byte(held_->Bytes(), position);
    } catch (...) {
        errors_.LogCurrentException("Get4ByteFromLayout");
        return 0;
    }
}

// Resetting held_ is what forces the next Hold to read the file; the version last looked at is
// kept.
void LayoutPackage::ClearPackageBuffers() {
    held_.reset();
    heldPath_.clear();
    heldSize_ = 0;
}

}  // namespace orvex::layoutfiles
