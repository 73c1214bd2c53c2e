#pragma once
// The local game viewer: the catalogue of the layout packages in
// Libraries/Layouts, scanned once at launch, and the selection model from
// which the front end picks a layout and a profile and starts it.
//
// The scan reads each package's layout description straight out of the
// package in memory, so no scratch file is shared between the instances that
// may run at once. Descriptions are read on worker threads, several at once,
// and taken in name order. The catalogue grows with the library up to bounds
// that no real library meets (LibraryBounds); past them the scan says what it
// left out and why, and leaves the files as they are.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layoutfiles/layout_data.h"

namespace orvex::core {
class ErrorList;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::layoutfiles {

class LayoutPackage;
class PieceFieldReader;

inline constexpr int32_t kLocalProfiles = 16;
// A ROM slot that names no ROM.
inline constexpr int32_t kRomNotSet = 255;
// The most the library keeps of each text of a package's description
// (names, notes, thanks): far more than its screens show of any.
inline constexpr size_t kMaxKeptText = 4096;
// No package comes near this; a larger file is passed over unread.
inline constexpr uintmax_t kMaxScannedPackageSize = 512u * 1024u * 1024u;
// What a screen can show of any one text of a package (a name on a line of
// at most 1000 of 2047 units, notes on three lines of 60 characters): a
// text is kept to this, whole characters, once the library's budget of kept
// text is spent.
inline constexpr size_t kShownText = 256;

// What the whole library may take at a scan. A library of thousands of
// packages of ordinary size (a description of up to about 1 MB, texts of a
// line or two) is far inside each bound.
struct LibraryBounds {
    // Packages read, in name order; the others are left out, said once.
    size_t packages = 20000;
    // Bytes of descriptions unpacked at one scan, the size its directory
    // gives each: the time at start (some seconds a GiB). A package whose
    // description would pass it is left out and named.
    uint64_t descriptionBytes = 16ull << 30;
    // Bytes of text kept in the records; past it each text is kept to
    // kShownText, so the screens show the same.
    uint64_t keptText = 64u << 20;
};

using RomNameTable = std::array<std::array<std::string, kRomSlots>, kLocalProfiles>;
using RomFoundTable = std::array<std::array<int32_t, kRomSlots>, kLocalProfiles>;

struct LocalGameRecord {
    std::array<std::string, kLocalProfiles> ProfileName;
    std::string PackagePath;
    std::string Author;
    std::string LayoutName;
    int32_t TechType = 0;
    std::string PlatformName;
    RomNameTable ProgramRom;  // [profile][slot]
    RomFoundTable ProgramRomFound{};
    std::string ProgramRomStatus;
    RomNameTable SoundRom;  // only profile 0 is filled
    RomFoundTable SoundRomFound{};
    std::string SoundRomStatus;
    int32_t NativeWidth = 0;
    int32_t NativeHeight = 0;
    int32_t MachineWidth = 0;  // the machine's part of the canvas
    int32_t MachineHeight = 0;
    int32_t SortKey = 0;
    int32_t Listed = 0;
    std::string Manufacturer;
    std::string Year;
    float Version = 0.0f;
    std::string ThankNames;
    std::string MachineNotes;
    std::string Notes;
};

struct LocalGameEntry {
    int32_t RecordIndex = 0;
    std::string LayoutName;
    std::string Author;
    std::string PlatformName;
    std::string Manufacturer;
    std::string Year;
    std::string Version;
    std::string ThankNames;
    std::string MachineNotes;
    std::string Notes;
    std::array<std::string, kLocalProfiles> ProfileNames;
};

struct LocalGameList {
    std::vector<LocalGameEntry> Entries;
    int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
};

// The format version in the plain header of the package at `package`;
// nullopt when the file cannot be read that far.
std::optional<int32_t> ReadPackageVersion(const std::filesystem::path& package);

// The scan's platform names; "UNKNOWN/ERROR!" outside the table.
std::string_view ScanPlatformName(int32_t techType);

// One element of the package at `package`, read in memory; nullopt when the
// file, its directory or the element is missing, damaged or too large.
// `version`, when given, receives the package's format version whenever the
// file itself could be read, whether or not the element is in it.
std::optional<std::vector<uint8_t>> ReadPackageElement(const std::filesystem::path& package,
                                                       int32_t elementId,
                                                       int32_t* version = nullptr);

// ReadLayoutInfo: fills `record` from the bytes of a layout description and
// checks its ROM names against romFolder. Anything that does not read is
// passed over; the record keeps what was read.
void ReadLayoutInfo(std::string_view layoutText, const std::filesystem::path& romFolder,
                    int32_t recordIndex, LocalGameRecord& record);
// The same from a description read a piece at a time.
void ReadLayoutInfo(PieceFieldReader& reader, const std::filesystem::path& romFolder,
                    int32_t recordIndex, LocalGameRecord& record);

// What Play hands over to the rest of the program. A hook left empty does
// nothing (GameRunning then reads false).
struct GameViewerHooks {
    std::function<bool()> GameRunning;
    // ScreenState 255 and its components.
    std::function<void()> EnterLoadingScreen;
    std::function<void(int32_t)> SetCurrentProfile;
    std::function<void(const std::string&)> SetLayoutFileName;
    std::function<void()> ClearProgress;
    std::function<void(std::string_view)> AddProgress;
    // Extracts the package into the instance's working folder.
    std::function<void(const std::filesystem::path& package)> ExtractPackage;
    // Releases the old intro art and makes the working folder's introArt.png.
    std::function<void()> LoadIntroArt;
    std::function<void()> LoadLayout;
};

// What a person is told when a layout they chose does not start cleanly:
// which layout and file, what went wrong and what to do. `errorLines` are the
// error-list lines its load added; `platformRuns` says whether this program
// runs the layout's platform. Empty when nothing went wrong.
std::string LoadProblemText(const LocalGameRecord& record, const std::string& packageFile,
                            bool platformRuns, const std::vector<std::string>& errorLines,
                            const std::filesystem::path& romFolder);

class GameViewer {
  public:
    GameViewer(std::filesystem::path layoutsFolder, std::filesystem::path romFolder,
               platform::MessageBoxes& boxes, LibraryBounds bounds = {})
        : layoutsFolder_(std::move(layoutsFolder)),
          romFolder_(std::move(romFolder)),
          boxes_(boxes),
          bounds_(bounds) {}

    // ScanLayouts: releases the front end's preview pictures, empties the
    // catalogue and reads every package of the library folder in name order.
    // `progress` is told each layout name read.
    void ScanLayouts(const std::function<void(const std::string&)>& progress = {});
    // Releases the three preview pictures of the layout information screen.
    std::function<void()> ReleasePreviewGfx;
    void FillLists();

    // Click of list 0 (nullopt clears its selection) and of list 4.
    void SelectLayout(std::optional<int32_t> listPosition);
    void SelectProfile(int32_t profile);
    // Click of PlayCMD.
    void Play(const GameViewerHooks& hooks);

    const std::vector<LocalGameRecord>& Records() const { return records_; }
    // The packages of the last scan whose description could not be read, or
    // that are past the library's bounds, so that they are left out of the
    // list: one line each (one for all past the count of packages), saying
    // which file, what is wrong and what to do.
    const std::vector<std::string>& DamagedPackages() const { return damaged_; }
    const std::vector<std::string>& FileNameList() const { return fileNameList_; }
    LocalGameList& List() { return list_; }
    const LocalGameList& List() const { return list_; }
    // The record behind a list position; nullptr outside the list.
    const LocalGameRecord* RecordAt(int32_t listPosition) const;
    // The package path of a list position; empty outside the list.
    std::filesystem::path PackageAt(int32_t listPosition) const;

    // GameManagerList(0) to (4) and their selections.
    const std::array<std::vector<std::string>, 5>& Lists() const { return lists_; }
    std::optional<int32_t> LayoutSelection() const { return layoutSelection_; }
    std::optional<int32_t> ProfileSelection() const { return profileSelection_; }
    bool PlayEnabled() const { return playEnabled_; }
    int32_t LayoutsProcessed() const { return layoutsProcessed_; }
    // The format version of the package the last scan read last; nullopt
    // when it read none. The loader judges a layout that comes from no
    // package (the wizard's) by the package looked at last.
    std::optional<int32_t> LastPackageVersion() const { return lastPackageVersion_; }

  private:
    std::filesystem::path layoutsFolder_;
    std::filesystem::path romFolder_;
    platform::MessageBoxes& boxes_;
    LibraryBounds bounds_;
    std::vector<LocalGameRecord> records_;
    std::vector<std::string> damaged_;
    std::vector<std::string> fileNameList_;
    LocalGameList list_;
    std::array<std::vector<std::string>, 5> lists_;
    std::optional<int32_t> layoutSelection_;
    std::optional<int32_t> profileSelection_;
    bool playEnabled_ = false;
    int32_t layoutsProcessed_ = 0;
    std::optional<int32_t> lastPackageVersion_;
};

}  // namespace orvex::layoutfiles
