/*
 * Scans a folder of .oxd layout packages into records and handles choosing and starting one of
 * them. ScanLayouts picks the packages in name order, spends a budget on the description sizes
 * their directories state, and then takes each package's record in order from PackageReaders,
 * whose threads do the reading. records_ and fileNameList_ share one index, while FillLists builds
 * the visible lists from listed records only, so RecordAt must translate a list position into a
 * record. SelectLayout and then SelectProfile must succeed before Play does anything, and Play
 * works through the hooks it is given.
 */
#include "layoutfiles/game_viewer.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "core/common/text_encoding.h"
#include "layoutfiles/layout_text.h"
#include "layoutfiles/package.h"
#include "platform/message_box.h"

namespace orvex::layoutfiles {

namespace {

// The position is the tech type number, so the order must not change.
constexpr std::array<std::string_view, 10> kScanPlatformNames = {
    "MPU4",   "MPU3",          "System83",      "Scorp2",        "M1x",
    "Scorp1", "Castle Rev 1E", "Castle Rev 2A", "SP-ACE Rev 3A", "System85",
};

// What the library keeps of a text: its screens show a name on a line and
// notes on three, so a text of megabytes is kept as its start only, and a
// library of many packages takes little memory whatever their texts say.
std::string Shown(const std::string& field) {
    // One byte a character: a cut anywhere is a cut between characters.
    return core::Cp1252ToUtf8(std::string_view(field).substr(0, kMaxKeptText));
}

// Descriptions may spell an empty text as the word NULL; only that exact spelling is turned into
// an empty string.
std::string NullAsEmpty(const std::string& field) {
    return field == "NULL" ? std::string() : Shown(field);
}

// The limit itself is out of range, and a number that could not be read counts as out of range
// too.
bool InRange(const std::optional<int32_t>& v, int32_t limit) {
    return v && *v >= 0 && *v < limit;
}

// A name that is not a bare file name, or that starts with a dot, counts as missing without a look
// at the disk.
bool RomFileExists(const std::filesystem::path& romFolder, const std::string& name) {
    // Dot files are the hidden files of this platform.
    if (!core::IsBareFileName(name) || name.front() == '.') return false;
    // With an error code the check answers false on a file system error instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(core::ResolveBareName(romFolder, name), ec);
}

// Fills found from names; true when any named ROM is missing.
bool CheckRoms(const std::filesystem::path& romFolder, const RomNameTable& names,
               RomFoundTable& found) {
    bool missing = false;
    for (int32_t p = 0; p < kLocalProfiles; ++p) {
        for (int32_t j = 0; j < kRomSlots; ++j) {
            const std::string& name = names[p][j];
            // A slot without a name is marked as not set and does not count as missing.
            if (name.empty() || name == "NULL") {
                found[p][j] = kRomNotSet;
            } else {
                // Shown turned the name into UTF-8 when it was read; the lookup needs it back in
                // the one-byte code page.
                found[p][j] = RomFileExists(romFolder, core::Utf8ToCp1252(name)) ? 1 : 0;
                missing = missing || found[p][j] == 0;
            }
        }
    }
    return missing;
}

// std::to_chars ignores the locale, so the separator is a point everywhere: 2 gives "2.0". The
// largest float needs 39 digits before the point, so 64 characters are enough for any finite
// value.
std::string OneDecimal(float value) {
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                   static_cast<double>(value), std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0.0");
}

// Ignores case, so "A.OXD" counts. ScanLayouts relies on the extension being four characters long
// when it cuts it off.
bool IsPackageName(const std::string& fileName) {
    if (fileName.size() < 4) return false;
    std::string ext = fileName.substr(fileName.size() - 4);
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // above 127 can be in a plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".oxd";
}

}  // namespace

namespace {

// The version sits in the plain header, ahead of anything damaged.
constexpr size_t kVersionEnd = 7;
// Bytes 5 and 6 hold the version, high byte first: 39 and 48 give 39 * 256 + 48 = 10032.
int32_t HeaderVersion(const uint8_t* header) {
    return header[5] * 256 + header[6];
}

}  // namespace

std::optional<int32_t> ReadPackageVersion(const std::filesystem::path& package) {
    std::ifstream in(package, std::ios::binary);
    uint8_t header[kVersionEnd];
    // A file that cannot be opened and one shorter than seven bytes both give nullopt.
    if (!in || !in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    return HeaderVersion(header);
}

// Too large a file, an absent element and a failure part way through all give nullopt, so a caller
// cannot tell them apart. Bytes gathered before a failure are dropped.
std::optional<std::vector<uint8_t>> ReadPackageElement(const std::filesystem::path& package,
                                                       int32_t elementId, int32_t* version) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(package, ec);
    if (ec || size > kMaxScannedPackageSize) return std::nullopt;
    // Only the directory and the element's own stream are read.
    try {
        PackageElementStream stream(package, elementId, version);
        if (!stream.Present()) return std::nullopt;
        std::vector<uint8_t> bytes;
        // An empty piece marks the end of the stream.
        for (auto piece = stream.Next(); !piece.empty(); piece = stream.Next())
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string_view ScanPlatformName(int32_t techType) {
    return techType >= 0 && techType < static_cast<int32_t>(kScanPlatformNames.size())
               ? kScanPlatformNames[static_cast<size_t>(techType)]
               : std::string_view("UNKNOWN/ERROR!");
}

namespace {

// The keys the scan reads. A description is mostly records of other keys
// (every switch, lamp, meter and coin), so each field is told from these by
// its length before any is compared.
enum class HeaderKey {
    None,
    ProRom,
    DecalName,
    SndRom,
    LayoutName,
    TechSelect,
    LayoutNativeX,
    LayoutNativeY,
    LayoutMachineW,
    LayoutMachineH,
    LayoutAuthor,
    LayoutManufacturerName,
    LayoutManufactureYear,
    LayoutThankNames,
    LayoutVersionNum,
    LayoutNotes,
    LayoutMachineNotes,
};

// Rejects a field by its length first and compares text only with keys of the same length. The
// match is exact, including case.
HeaderKey HeaderKeyOf(std::string_view field) {
    struct Named {
        std::string_view name;
        HeaderKey key;
    };
    static constexpr std::array<Named, 16> kKeys = {{
        {"ProRom", HeaderKey::ProRom},
        {"DecalName", HeaderKey::DecalName},
        {"SndRom", HeaderKey::SndRom},
        {"LayoutName", HeaderKey::LayoutName},
        {"TechSelect", HeaderKey::TechSelect},
        {"LayoutNativeX", HeaderKey::LayoutNativeX},
        {"LayoutNativeY", HeaderKey::LayoutNativeY},
        {"LayoutMachineW", HeaderKey::LayoutMachineW},
        {"LayoutMachineH", HeaderKey::LayoutMachineH},
        {"LayoutAuthor", HeaderKey::LayoutAuthor},
        {"LayoutManufacturerName", HeaderKey::LayoutManufacturerName},
        {"LayoutManufactureYear", HeaderKey::LayoutManufactureYear},
        {"LayoutThankNames", HeaderKey::LayoutThankNames},
        {"LayoutVersionNum", HeaderKey::LayoutVersionNum},
        {"LayoutNotes", HeaderKey::LayoutNotes},
        {"LayoutMachineNotes", HeaderKey::LayoutMachineNotes},
    }};
    // The lengths of ProRom and SndRom, and of LayoutManufacturerName. A new key outside these
    // lengths would be taken for None until they are changed.
    constexpr size_t kShortest = 6;
    constexpr size_t kLongest = 22;
    if (field.size() < kShortest || field.size() > kLongest) return HeaderKey::None;
    for (const Named& named : kKeys)
        if (named.name.size() == field.size() && named.name == field) return named.key;
    return HeaderKey::None;
}

}  // namespace

void ReadLayoutInfo(std::string_view layoutText, const std::filesystem::path& romFolder,
                    int32_t recordIndex, LocalGameRecord& record) {
    // Set by the first call of the source below, which hands over the whole text; later calls get
    // an empty piece, which ends the reader.
    bool given = false;
    PieceFieldReader reader(
        [&] { return std::exchange(given, true) ? std::string_view() : layoutText; }, kMaxKeptText);
    ReadLayoutInfo(reader, romFolder, recordIndex, record);
}

// Walks the fields as a key followed by its values and skips an unknown field one at a time. The
// ROM statuses and the platform name are worked out after the loop, so an empty or cut description
// gets them too. ReadPackage relies on this for packages it could not read.
void ReadLayoutInfo(PieceFieldReader& reader, const std::filesystem::path& romFolder,
                    int32_t recordIndex, LocalGameRecord& record) {
    try {
        while (!reader.AtEnd()) {
            switch (HeaderKeyOf(reader.Next())) {
                case HeaderKey::None: break;
                case HeaderKey::ProRom: {
                    // All three values are read, in this order, before the indexes are tested.
                    // Leaving early on a bad index would let the name be taken for the next key.
                    // DecalName and SndRom follow the same rule.
                    auto p = LayoutInteger(reader.Next());
                    auto j = LayoutInteger(reader.Next());
                    std::string name = Shown(reader.Next());
                    if (InRange(p, kLocalProfiles) && InRange(j, kRomSlots))
                        record.ProgramRom[*p][*j] = std::move(name);
                    break;
                }
                case HeaderKey::DecalName: {
                    auto p = LayoutInteger(reader.Next());
                    std::string name = Shown(reader.Next());
                    if (InRange(p, kLocalProfiles)) record.ProfileName[*p] = std::move(name);
                    break;
                }
                case HeaderKey::SndRom: {
                    auto k = LayoutInteger(reader.Next());
                    std::string name = Shown(reader.Next());
                    // The key carries no profile number, so sound ROMs go into row 0.
                    if (InRange(k, kRomSlots)) record.SoundRom[0][*k] = std::move(name);
                    break;
                }
                case HeaderKey::LayoutName:
                    record.LayoutName = Shown(reader.Next());
                    // Only this key marks the record as listed; a description without it is left
                    // out of the visible lists and reported by ScanLayouts.
                    record.Listed = 255;
                    record.SortKey = recordIndex;
                    break;
                case HeaderKey::TechSelect:
                    // A number that cannot be read leaves the field as it was; the other numeric
                    // keys do the same.
                    if (auto v = LayoutInteger(reader.Next())) record.TechType = *v;
                    break;
                case HeaderKey::LayoutNativeX:
                    if (auto v = LayoutInteger(reader.Next())) record.NativeWidth = *v;
                    break;
                case HeaderKey::LayoutNativeY:
                    if (auto v = LayoutInteger(reader.Next())) record.NativeHeight = *v;
                    break;
                case HeaderKey::LayoutMachineW:
                    if (auto v = LayoutInteger(reader.Next())) record.MachineWidth = *v;
                    break;
                case HeaderKey::LayoutMachineH:
                    if (auto v = LayoutInteger(reader.Next())) record.MachineHeight = *v;
                    break;
                case HeaderKey::LayoutAuthor: record.Author = NullAsEmpty(reader.Next()); break;
                case HeaderKey::LayoutManufacturerName:
                    record.Manufacturer = NullAsEmpty(reader.Next());
                    break;
                case HeaderKey::LayoutManufactureYear: record.Year = Shown(reader.Next()); break;
                case HeaderKey::LayoutThankNames:
                    record.ThankNames = NullAsEmpty(reader.Next());
                    break;
                case HeaderKey::LayoutVersionNum:
                    if (auto v = LayoutSingle(reader.Next())) record.Version = *v;
                    break;
                case HeaderKey::LayoutNotes: record.Notes = NullAsEmpty(reader.Next()); break;
                case HeaderKey::LayoutMachineNotes:
                    record.MachineNotes = NullAsEmpty(reader.Next());
                    break;
            }
        }
    } catch (const core::OrvexError&) {
        // A description cut short keeps what was read before the cut.
    }

    record.ProgramRomStatus =
        CheckRoms(romFolder, record.ProgramRom, record.ProgramRomFound) ? "Missing" : "Found";
    const bool soundMissing = CheckRoms(romFolder, record.SoundRom, record.SoundRomFound);
    const bool anySoundNamed =
        std::any_of(record.SoundRomFound[0].begin(), record.SoundRomFound[0].end(),
                    [](int32_t f) { return f != kRomNotSet; });
    // The case without names must be tested first: CheckRoms finds nothing missing in an empty
    // table, which would otherwise read as "Found".
    record.SoundRomStatus = !anySoundNamed ? "No Roms Set" : soundMissing ? "Missing" : "Found";
    record.PlatformName = std::string(ScanPlatformName(record.TechType));
}

// Returns an empty text when there is nothing to report. A platform that does not run or a missing
// program ROM gives "cannot run", and error lines alone give "started with errors".
std::string LoadProblemText(const LocalGameRecord& record, const std::string& packageFile,
                            bool platformRuns, const std::vector<std::string>& errorLines,
                            const std::filesystem::path& romFolder) {
    const bool romsMissing = record.ProgramRomStatus == "Missing";
    if (platformRuns && !romsMissing && errorLines.empty()) return {};
    const std::string name = record.LayoutName.empty() ? packageFile : record.LayoutName;
    std::string text = "The layout \"" + name + "\" (" + packageFile + ") ";
    text += platformRuns && !romsMissing ? "started with errors." : "cannot run.";
    if (!platformRuns)
        text += "\n\nIts platform, " + record.PlatformName +
                ", is not one this version of Orvex runs. Choose a layout of another platform.";
    if (romsMissing)
        text += "\n\nProgram ROMs it names are missing. Put the ROM files into " +
                romFolder.string() + " and choose the layout again.";
    // The first few lines say enough; the Errors window keeps them all.
    constexpr size_t kShownLines = 4;
    // Of six error lines, four are shown, followed by "(2 more in the Errors window)".
    if (!errorLines.empty()) {
        text += "\n\nWhat went wrong:";
        for (size_t i = 0; i < errorLines.size() && i < kShownLines; ++i)
            text += "\n" + errorLines[i];
        if (errorLines.size() > kShownLines)
            text += "\n(" + std::to_string(errorLines.size() - kShownLines) +
                    " more in the Errors window)";
        // Damage is suggested only when neither the platform nor missing ROMs already explain the
        // trouble.
        if (platformRuns && !romsMissing)
            text +=
                "\n\nIf the machine does not play, the package may be damaged: replace it "
                "with a good copy.";
    }
    return text;
}

namespace {

// One package as a worker read it.
struct ScannedPackage {
    LocalGameRecord record;
    int32_t version = -1;  // stays so when the file cannot be read
    // True when the description was present and no piece of it failed to unpack.
    bool described = false;
};

// Opens the package's description; null when the file cannot be read that
// far. `version` gets the format version once the plain header is read.
std::unique_ptr<PackageElementStream> OpenDescription(const std::filesystem::path& package,
                                                      int32_t& version) {
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(package, sizeError);
    // Checked before the stream is built, so an oversized file is not opened at all.
    if (sizeError || size > kMaxScannedPackageSize) return nullptr;
    try {
        // Element 0 is the description.
        return std::make_unique<PackageElementStream>(package, 0, &version);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The bytes the package's description unpacks to, as its directory entry
// says, read from the entry alone; 0 when it has none that would be read.
uint64_t DescriptionSize(const std::filesystem::path& package) {
    // Reads no further than the end of the first directory entry, so the cost does not depend on
    // the package's size.
    constexpr size_t kEntryEnd = kLayoutDirectoryOffset + PackDirectoryEntry::kSize;
    std::ifstream in(package, std::ios::binary);
    std::array<uint8_t, kEntryEnd> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return 0;
    // Only the bytes from the directory on are stored complemented; the header in front of them is
    // plain.
    InvertBytes(std::span(head).subspan(kLayoutDirectoryOffset));
    const PackDirectoryEntry entry = PackDirectoryEntry::Read(head, kLayoutDirectoryOffset);
    // The negative check must come before the cast, which would turn -1 into a huge size. A result
    // of 0 takes nothing from the budget, so such a package stays wanted and ReadPackage decides
    // about it.
    if (entry.PresentFlag == 0 || entry.UncompressedSize < 0 ||
        static_cast<uint64_t>(entry.UncompressedSize) > kMaxElementSize)
        return 0;
    return static_cast<uint64_t>(entry.UncompressedSize);
}

// Gives a record even for a package that cannot be read, so that each package keeps its place.
// `described` tells the two cases apart, and the version stays as far as it was read, because it
// lies outside the record that is reset.
ScannedPackage ReadPackage(const std::filesystem::path& package,
                           const std::filesystem::path& romFolder, int32_t index) {
    ScannedPackage scanned;
    LocalGameRecord& record = scanned.record;
    record.PackagePath = package.string();
    // The description is read a piece at a time, each of its texts kept
    // to its start as it goes by: a package's notes of any length cost
    // the scan no more memory than the list keeps of them.
    const auto stream = OpenDescription(package, scanned.version);
    const bool present = stream && stream->Present();
    // Failures must not pass through the field reader: they set this flag and end the text with an
    // empty piece. ReadLayoutInfo then returns as if the description were complete, so the flag is
    // what shows the damage afterwards.
    bool damaged = false;
    PieceFieldReader reader(
        [&]() -> std::string_view {
            if (!present || damaged) return {};
            try {
                const auto piece = stream->Next();
                return {reinterpret_cast<const char*>(piece.data()), piece.size()};
            } catch (const std::exception&) {
                damaged = true;
                return {};
            }
        },
        kMaxKeptText);
    ReadLayoutInfo(reader, romFolder, index, record);
    scanned.described = present && !damaged;
    if (!scanned.described) {
        // What a damaged description gave before its damage showed is
        // not taken.
        record = LocalGameRecord{};
        // The reset cleared the path as well, and PackageAt depends on it.
        record.PackagePath = package.string();
        // An empty description fills in the ROM statuses and the platform name.
        ReadLayoutInfo(std::string_view(), romFolder, index, record);
    }
    return scanned;
}

// Every text of a record, for the library's budget of kept text.
template <typename Visit>
void ForEachText(LocalGameRecord& r, Visit visit) {
    // PackagePath and the status texts are not visited, so KeepShownOnly cannot cut the path that
    // Play opens. The ROM names can be cut, which does not matter to the statuses, as these were
    // worked out when the description was read.
    for (auto& name : r.ProfileName) visit(name);
    for (auto& profile : r.ProgramRom)
        for (auto& name : profile) visit(name);
    for (auto& profile : r.SoundRom)
        for (auto& name : profile) visit(name);
    for (std::string* text : {&r.Author, &r.LayoutName, &r.Manufacturer, &r.Year, &r.ThankNames,
                              &r.MachineNotes, &r.Notes})
        visit(*text);
}

uint64_t KeptText(LocalGameRecord& record) {
    uint64_t bytes = 0;
    ForEachText(record, [&](std::string& text) { bytes += text.size(); });
    return bytes;
}

// Keeps each text to what a screen can show of it, cut between characters.
void KeepShownOnly(LocalGameRecord& record) {
    ForEachText(record, [](std::string& text) {
        if (text.size() <= kShownText) return;
        // text[cut] is the first byte to be dropped. While it is a continuation byte, the cut
        // would split a character, so it moves back to the lead byte: with a limit of 10 and a
        // two-byte character at 9 and 10, the text keeps 9 bytes.
        size_t cut = kShownText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        // resize alone keeps the old capacity, and the memory is what this is meant to save.
        text.shrink_to_fit();
    });
}

// The first `most` package files of the folder in name order, and how many
// there are in all; no more than `most` names are held at once.
std::vector<std::filesystem::path> FirstPackages(const std::filesystem::path& folder, size_t most,
                                                 size_t& total) {
    std::vector<std::filesystem::path> packages;  // a heap, the largest name on top
    total = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name is tested first, which spares the file type check for other files. A folder
        // named like a package is skipped.
        if (!IsPackageName(name) || !it->is_regular_file(ec)) continue;
        // Counts the packages that are not kept too; ScanLayouts compares this number with the
        // size of the result.
        ++total;
        if (packages.size() < most) {
            packages.push_back(it->path());
            std::push_heap(packages.begin(), packages.end());
        } else if (!packages.empty() && it->path() < packages.front()) {
            // The largest held name moves to the back, where the smaller new one replaces it. With
            // `most` at 2 and a and c held, b pushes out c.
            std::pop_heap(packages.begin(), packages.end());
            packages.back() = it->path();
            std::push_heap(packages.begin(), packages.end());
        }
    }
    // Turns the heap into ascending name order.
    std::sort_heap(packages.begin(), packages.end());
    return packages;
}

// Reads packages on worker threads, a few ahead of the one taken, and hands
// them over in order on the calling thread.
class PackageReaders {
  public:
    // Keeps references to the three arguments, so they must outlive this object, and `packages`
    // and `wanted` must not change meanwhile because the workers read them without the lock.
    PackageReaders(const std::vector<std::filesystem::path>& packages,
                   const std::vector<bool>& wanted, const std::filesystem::path& romFolder)
        : packages_(packages), wanted_(wanted), romFolder_(romFolder), results_(packages.size()) {
        // hardware_concurrency may return 0 when the number is not known.
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t count = std::min({cores, kMostWorkers, packages.size()});
        // Must be set before the threads start, since they read it. Four workers may work up to
        // eight packages ahead of the last one taken.
        ahead_ = 2 * count;
        for (size_t i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
    }
    // Workers that wait leave at once; one that is reading finishes its package first, and the
    // destructor waits for it. This also covers a scan that ends early by an exception.
    ~PackageReaders() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }
    PackageReaders(const PackageReaders&) = delete;
    PackageReaders& operator=(const PackageReaders&) = delete;

    // Call once for each index, in ascending order. The slot is emptied here, so a second call for
    // the same index would wait forever, and taking index n lets the workers start on packages up
    // to n + ahead_.
    ScannedPackage Take(size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return results_[index] != nullptr; });
        ScannedPackage scanned = std::move(*results_[index]);
        results_[index].reset();
        taken_ = index + 1;
        // Released before the wake-up, so that the woken workers do not run straight into a held
        // lock.
        lock.unlock();
        changed_.notify_all();
        return scanned;
    }

  private:
    static constexpr size_t kMostWorkers = 8;

    void Work() {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                // Limits how many finished records pile up while the caller is busy. With ahead_
                // at 8 and nothing taken, indexes 0 to 7 may start and 8 waits for the first Take.
                changed_.wait(lock, [&] {
                    return stop_ || next_ >= packages_.size() || next_ < taken_ + ahead_;
                });
                if (stop_ || next_ >= packages_.size()) return;
                // Claimed under the lock, so no two workers read the same package.
                index = next_++;
            }
            auto scanned = std::make_unique<ScannedPackage>();
            // An unwanted package still gets an empty result, because Take waits for a result at
            // every index.
            if (wanted_[index]) {
                try {
                    *scanned =
                        ReadPackage(packages_[index], romFolder_, static_cast<int32_t>(index));
                } catch (const std::exception&) {
                    // Out of memory reading one package: it is taken as
                    // unreadable, and the scan goes on.
                    *scanned = ScannedPackage{};
                }
            }
            {
                std::lock_guard lock(mutex_);
                results_[index] = std::move(scanned);
            }
            changed_.notify_all();
        }
    }

    const std::vector<std::filesystem::path>& packages_;
    const std::vector<bool>& wanted_;
    const std::filesystem::path& romFolder_;
    // Guards results_, next_, taken_ and stop_. The reading itself runs outside it, otherwise the
    // workers would take turns.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Only the packages in flight are held: a pointer each for the rest.
    std::vector<std::unique_ptr<ScannedPackage>> results_;
    // The next index to be claimed by a worker; taken_ is one past the last index handed to the
    // caller.
    size_t next_ = 0;
    size_t taken_ = 0;
    size_t ahead_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

// Rounds down to whole units of 1048576 bytes: 3500000 gives "3 MiB".
std::string MiB(uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

// Replaces the records and lists of the scan before, so pointers from RecordAt do not survive this
// call. Packages that are left out are explained in damaged_.
void GameViewer::ScanLayouts(const std::function<void(const std::string&)>& progress) {
    // The previews belong to a list position, which the new scan may give
    // to another layout.
    if (ReleasePreviewGfx) ReleasePreviewGfx();
    records_.clear();
    damaged_.clear();
    fileNameList_.clear();
    layoutsProcessed_ = 0;
    lastPackageVersion_.reset();

    size_t found = 0;
    const std::vector<std::filesystem::path> packages =
        FirstPackages(layoutsFolder_, bounds_.packages, found);
    if (found > packages.size())
        damaged_.push_back(
            "The layouts library holds " + std::to_string(found) + " packages, more than the " +
            std::to_string(bounds_.packages) + " it reads: the " +
            std::to_string(found - packages.size()) + " after \"" +
            (packages.empty() ? std::string() : packages.back().filename().string()) +
            "\" in name order are left out of the library. Move some packages to another "
            "folder to see the others.");

    // The bytes each description unpacks to are known from the directory
    // before any is unpacked, so the budget is spent in name order whatever
    // the threads do.
    std::vector<bool> wanted(packages.size(), true);
    std::vector<std::string> tooLarge(packages.size());
    uint64_t unpacked = 0;
    for (size_t i = 0; i < packages.size(); ++i) {
        const uint64_t size = DescriptionSize(packages[i]);
        // Compares with what is left, since unpacked stays within the budget and the difference
        // cannot wrap. With a budget of 100, sizes 60, 50 and 30 keep the first and the third: 50
        // exceeds the 40 left, but 30 still fits.
        if (size > bounds_.descriptionBytes - unpacked) {
            wanted[i] = false;
            tooLarge[i] = "The layout package \"" + packages[i].filename().string() +
                          "\" in the layouts library is left out of the library: its "
                          "description of " +
                          std::to_string(size) +
                          " bytes would take the descriptions read at start past " +
                          MiB(bounds_.descriptionBytes) +
                          ". Move packages with large descriptions to another folder.";
        } else {
            unpacked += size;
        }
    }

    uint64_t kept = 0;
    records_.reserve(packages.size());
    fileNameList_.reserve(packages.size());
    // Built only now that `wanted` is final, because the workers start reading it at once.
    PackageReaders readers(packages, wanted, romFolder_);
    for (size_t i = 0; i < packages.size(); ++i) {
        const std::filesystem::path& package = packages[i];
        const std::string fileName = package.filename().string();
        fileNameList_.push_back(fileName.substr(0, fileName.size() - 4));
        // Called for unwanted packages as well; skipping one would hold back the window the
        // workers may read in.
        ScannedPackage scanned = readers.Take(i);
        if (!wanted[i]) {
            scanned.record = LocalGameRecord{};
            scanned.record.PackagePath = package.string();
            scanned.version = -1;
        }
        // Ends up as the version of the last package in name order whose version could be read.
        if (scanned.version >= 0) lastPackageVersion_ = scanned.version;
        LocalGameRecord& record = records_.emplace_back(std::move(scanned.record));
        // Once the budget would be passed, a record is shortened but still kept, so the total can
        // go beyond the budget by the shortened texts.
        if (kept + KeptText(record) > bounds_.keptText) KeepShownOnly(record);
        kept += KeptText(record);
        if (!wanted[i])
            damaged_.push_back(std::move(tooLarge[i]));
        else if (record.Listed == 0)
            damaged_.push_back("The layout package \"" + fileName +
                               "\" in the layouts library is left out of the library: " +
                               (scanned.described
                                    ? "its description names no layout"
                                    : "it is damaged and its description cannot be read") +
                               ". Replace it with a good copy.");
        // The name is empty when the package gave none.
        if (progress) progress(record.LayoutName);
        ++layoutsProcessed_;
    }
    FillLists();
}

void GameViewer::FillLists() {
    // The fifth list holds the profiles of the selected layout and is left to SelectLayout.
    for (int32_t i = 0; i < 4; ++i) lists_[i].clear();
    list_.Entries.clear();
    for (size_t i = 0; i < records_.size(); ++i) {
        const LocalGameRecord& r = records_[i];
        if (r.Listed == 0) continue;
        lists_[0].push_back(r.LayoutName);
        lists_[1].push_back(r.PlatformName);
        lists_[2].push_back(r.ProgramRomStatus);
        lists_[3].push_back(r.SoundRomStatus);
        LocalGameEntry& e = list_.Entries.emplace_back();
        // Unlisted records are skipped, so position and index drift apart: if record 1 is
        // unlisted, position 1 points to record 2.
        e.RecordIndex = static_cast<int32_t>(i);
        e.LayoutName = r.LayoutName;
        e.Author = r.Author;
        e.PlatformName = r.PlatformName;
        e.Manufacturer = r.Manufacturer;
        e.Year = r.Year;
        e.Version = OneDecimal(r.Version);
        e.ThankNames = r.ThankNames;
        e.MachineNotes = r.MachineNotes;
        e.Notes = r.Notes;
        e.ProfileNames = r.ProfileName;
    }
}

// Null for a position outside the list. The pointer leads into records_ and holds until the next
// scan.
const LocalGameRecord* GameViewer::RecordAt(int32_t listPosition) const {
    if (listPosition < 0 || listPosition >= list_.Count()) return nullptr;
    const int32_t index = list_.Entries[static_cast<size_t>(listPosition)].RecordIndex;
    return index >= 0 && index < static_cast<int32_t>(records_.size())
               ? &records_[static_cast<size_t>(index)]
               : nullptr;
}

// Gives an empty path when the position has no record.
std::filesystem::path GameViewer::PackageAt(int32_t listPosition) const {
    const LocalGameRecord* record = RecordAt(listPosition);
    return record ? std::filesystem::path(record->PackagePath) : std::filesystem::path();
}

// Any call, even with the same position, drops the chosen profile and disables Play. A position
// outside the list counts as no selection.
void GameViewer::SelectLayout(std::optional<int32_t> listPosition) {
    if (listPosition && (*listPosition < 0 || *listPosition >= list_.Count())) listPosition.reset();
    layoutSelection_ = listPosition;
    profileSelection_.reset();
    playEnabled_ = false;
    lists_[4].clear();
    if (const LocalGameRecord* record = listPosition ? RecordAt(*listPosition) : nullptr) {
        // Profiles without a name get a row too, so the row number is the profile number that
        // SelectProfile expects.
        for (int32_t p = 0; p < kLocalProfiles; ++p)
            lists_[4].push_back(std::to_string(p) + ": " + record->ProfileName[p]);
    }
}

void GameViewer::SelectProfile(int32_t profile) {
    // Without a selected layout the profile list is empty, so this refuses every number.
    if (profile < 0 || profile >= static_cast<int32_t>(lists_[4].size())) return;
    profileSelection_ = profile;
    playEnabled_ = true;
}

// Hooks that are not set are skipped. The selection is cleared on the way, so starting again needs
// a new choice of layout and profile.
void GameViewer::Play(const GameViewerHooks& hooks) {
    if (!playEnabled_ || !layoutSelection_ || !profileSelection_) return;
    const LocalGameRecord* record = RecordAt(*layoutSelection_);
    if (!record) return;
    if (hooks.EnterLoadingScreen) hooks.EnterLoadingScreen();
    // Leaves before SelectLayout is called, so the choice is still there once the running layout
    // has been closed.
    if (hooks.GameRunning && hooks.GameRunning()) {
        boxes_.Show("You must exit the existing layout before you can load a new layout",
                    platform::MsgBoxButtons::OK, "Orvex");
        return;
    }
    const int32_t profile = *profileSelection_;
    // The record lies inside records_, so the pointer difference is its index, which fileNameList_
    // shares.
    const size_t recordIndex = static_cast<size_t>(record - records_.data());
    const std::string base = fileNameList_[recordIndex];
    const std::filesystem::path package(record->PackagePath);
    const std::string layoutName = record->LayoutName;

    if (hooks.SetCurrentProfile) hooks.SetCurrentProfile(profile);
    if (hooks.ClearProgress) hooks.ClearProgress();
    if (hooks.SetLayoutFileName) hooks.SetLayoutFileName(base);
    if (hooks.AddProgress) {
        hooks.AddProgress("Set File Name");
        hooks.AddProgress(layoutName + ".oxd");
    }
    // Clears profileSelection_ and playEnabled_, which is why the profile was copied above.
    SelectLayout(std::nullopt);
    if (hooks.AddProgress) {
        hooks.AddProgress("Set List Index");
        hooks.AddProgress("Enabled Counter");
    }
    if (hooks.ExtractPackage) hooks.ExtractPackage(package);
    if (hooks.LoadIntroArt) hooks.LoadIntroArt();
    if (hooks.LoadLayout) hooks.LoadLayout();
}

}  // namespace orvex::layoutfiles
