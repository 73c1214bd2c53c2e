#pragma once
// The layout package (.oxd): every file of one layout, each zlib-compressed,
// filed under a fixed directory of 439 element slots. Byte layout:
//   0..4     "ORVEX", plain
//   5..6     format version, big-endian, plain
//   7..9225  439 PackDirectoryEntry records, complemented
//   9226..   the streams in ascending id order, complemented; each stream
//            after the first starts on the previous stream's last byte.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "layoutfiles/package_format.h"

namespace orvex::core {
class ErrorList;
}

namespace orvex::layoutfiles {

inline constexpr int32_t LayoutFormatVersion = 10009;
inline constexpr int32_t kLayoutElementCount = 439;
inline constexpr size_t kLayoutDirectoryOffset = 7;
// The first stream begins on the spare byte after the directory.
inline constexpr size_t kLayoutStreamStart =
    kLayoutDirectoryOffset + PackDirectoryEntry::kSize * kLayoutElementCount;
inline constexpr size_t kEmptyLayoutPackageSize = kLayoutStreamStart + 1;

// Element id to file name; the empty name for ids outside 0 to 438.
std::string PackageElementName(int32_t elementId);

// `<program folder>/Libraries/Layouts/<layoutFileName>.oxd`, matching existing
// folders without regard to case. Throws OrvexError when layoutFileName is not
// a bare name.
std::filesystem::path LayoutPackagePath(const std::filesystem::path& programFolder,
                                        const std::string& layoutFileName);

struct PackElement {
    int32_t id = 0;
    std::vector<uint8_t> data;
};

// Builds the stored bytes of a package from elements given in ascending id
// order. Throws OrvexError when an element cannot be compressed.
std::vector<uint8_t> EncodeLayoutPackage(std::span<const PackElement> elements);

// Reads elements out of a package's stored bytes, every offset bounded by the
// file's length. Used by LayoutPackage, the pack tool and the fuzz target.
class LayoutPackageReader {
  public:
    // Throws OrvexError when the file is shorter than its directory, does not
    // begin with the package's mark, or states more data than it can hold:
    // in all more than kMaxPackageExtractSize, or more than deflate can give
    // from the file's bytes (entries that share one stream).
    explicit LayoutPackageReader(std::vector<uint8_t> stored);

    int32_t Version() const { return GetUnsignedVersion(bytes_, 5); }
    PackDirectoryEntry Entry(int32_t elementId) const;
    // The element's bytes, or nullopt when it is absent. Throws OrvexError for
    // an element whose entry or stream is damaged.
    std::optional<std::vector<uint8_t>> ReadElement(int32_t elementId) const;
    std::span<const uint8_t> Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;  // bytes 7 onward complemented back
};

// Checks a package's plain header and directory (`head`: its first
// kLayoutStreamStart bytes, the directory complemented back) against the
// length of the whole file, as LayoutPackageReader does. Throws OrvexError.
void CheckLayoutDirectory(std::span<const uint8_t> head, uint64_t fileSize);

// One element of a package file, inflated a piece at a time: only the
// directory and that element's stream are read, and no more than a piece of
// either is held, however large the element. The package is checked as
// LayoutPackageReader checks it, and the element as ReadElement does; the
// element's damage shows only once it has been read to its end.
class PackageElementStream {
  public:
    // Throws OrvexError when the file cannot be read, is not a package or is
    // damaged. `version` receives the format version once the plain header
    // is read.
    PackageElementStream(const std::filesystem::path& package, int32_t elementId,
                         int32_t* version = nullptr);
    ~PackageElementStream();
    PackageElementStream(const PackageElementStream&) = delete;
    PackageElementStream& operator=(const PackageElementStream&) = delete;

    bool Present() const;
    // The next piece of the element; empty at its end. Throws OrvexError when
    // its stream is damaged, gives another size or does not match its CRC.
    std::span<const uint8_t> Next();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The module's layout-package operations with their program-wide state: the
// held package and `InternalLayoutVersion`. Failures go to the error list
// under the operation's name; nothing here shows a window.
class LayoutPackage {
  public:
    explicit LayoutPackage(core::ErrorList& errors) : errors_(errors) {}

    // Packs the element files found in folder into packagePath. Returns true
    // only once the new package is in place; on any failure the old package
    // stays as it was.
    bool SaveOxdFile(const std::filesystem::path& folder, const std::filesystem::path& packagePath);

    // Extracts one element into outFolder. Returns true when a file was
    // written.
    bool LoadElementFromOxdFile(const std::filesystem::path& packagePath, int32_t elementId,
                                const std::filesystem::path& outFolder);

    // Extracts every present element into the instance's working folder.
    // Returns the number of files written. A package the reader refuses is
    // reported once and nothing is written.
    int32_t ExtractPackageToCurrent(const std::filesystem::path& packagePath,
                                    const std::filesystem::path& currentFolder);

    int32_t InternalLayoutVersion() const { return internalLayoutVersion_; }
    // A package read elsewhere (the library scan, a preview) counts as the
    // one looked at last, as an extraction does.
    void PackageLookedAt(int32_t version) { internalLayoutVersion_ = version; }

    // Reads the held package; logs and gives 0 past its end.
    int32_t Get4ByteFromLayout(size_t position);

    void ClearPackageBuffers();

  private:
    // Makes the held copy that of packagePath; false when there is no file.
    bool Hold(const std::filesystem::path& packagePath);

    core::ErrorList& errors_;
    int32_t internalLayoutVersion_ = 0;
    std::optional<LayoutPackageReader> held_;
    std::filesystem::path heldPath_;
    uintmax_t heldSize_ = 0;
    std::filesystem::file_time_type heldTime_{};
};

}  // namespace orvex::layoutfiles
