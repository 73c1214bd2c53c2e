#pragma once
// The lobby side of online play as the front end reads it: the server's
// arcade and game lists, one game's details, an arcade's challenge, the last
// library check, and the on-screen chat lines. The client fills them from
// the server's messages; the screens only read them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "online/messages.h"

namespace orvex::online {

// One list as received: its count and its entries, always at least one
// (an empty entry when the count is below 1) so that a screen may read
// entry 0 whatever came.
template <class Entry>
struct ReceivedList {
    int32_t Count = 0;
    std::vector<Entry> Entries = std::vector<Entry>(1);

    void Take(std::vector<Entry>&& entries) {
        Count = static_cast<int32_t>(entries.size());
        Entries = entries.empty() ? std::vector<Entry>(1) : std::move(entries);
    }
    // Entry `index`, or the empty entry past the list.
    const Entry& At(int32_t index) const {
        static const Entry kEmpty{};
        return index >= 0 && static_cast<size_t>(index) < Entries.size()
                   ? Entries[static_cast<size_t>(index)]
                   : kEmpty;
    }
};

// `LibraryCheckResult`: 0 every listed name present, 1 one missing, 2 none
// listed.
namespace LibraryCheckResult {
inline constexpr uint8_t Found = 0;
inline constexpr uint8_t Missing = 1;
inline constexpr uint8_t NoneAssigned = 2;
}  // namespace LibraryCheckResult

// Positions in `LibraryCheck`.
enum LibraryCheckIndex : size_t {
    kProgramCheck = 0,
    kSoundCheck = 1,
    kDotMatrixCheck = 2,
    kLayoutCheck = 3
};

struct LibraryFolders {
    std::filesystem::path roms;
    std::filesystem::path layouts;
};

// The library check of one game or challenge. A name the server sent is
// only ever a bare file name inside its folder: anything else counts as
// missing. `currentTech` is the tech type of the layout loaded last; the
// dot-matrix names are looked at only for a Scorpion 2.
std::array<uint8_t, 4> CheckLibrary(const LibraryFolders& folders,
                                    const server_msg::RomNames& program,
                                    const server_msg::RomNames& sound,
                                    const server_msg::RomNames& dotMatrix,
                                    std::string_view layoutName, int32_t currentTech);

// The local library's package of a layout the server named; empty when the
// name is not a bare file name.
std::filesystem::path LayoutPackage(const std::filesystem::path& layoutsFolder,
                                    std::string_view layoutName);

// Money as the online messages and chat lines show it, whatever the
// desktop's regional settings: two decimals, a leading zero, digit groups of three separated by
// commas, a negative amount in brackets ("1,234.50", "0.20", "(5.00)").
std::string FormatPounds(Currency amount);
// A date as "dd/mm/yyyy hh:mm:ss", the same on every desktop; the time of
// day alone ("hh:mm:ss") when the whole-day part is zero, the date alone
// ("dd/mm/yyyy") at midnight of any other day. A date outside the
// years 100 to 9999 reads as an empty text.
std::string FormatOleDate(OleDate date);

// The chat lines the on-panel overlay shows, oldest first; an empty text is
// a free slot.
inline constexpr int32_t kChatOverlaySlots = 51;
struct ChatOverlayLines {
    std::array<std::string, kChatOverlaySlots> Lines{};
    // Lines placed into free slots; the overlay reads it when it shows
    // fewer lines.
    int32_t Filled = 0;
    // Counts every change, so a drawer copies only what changed.
    uint64_t Version = 0;
};

// How many lines the overlay holds: its height (0 counts as 128) less the
// room of the money lines, 16 to a line, at most the table's size.
int32_t ChatOverlayLineCount(int32_t height, int32_t showTotal);

// Adds one line to the overlay: into the first free slot among the first
// `count`, else everything moves up one and the line goes last.
void AddOverlayLine(ChatOverlayLines& overlay, int32_t count, std::string_view text);

struct Lobby {
    ReceivedList<server_msg::ArcadeEntry> ArcadeList;
    ReceivedList<server_msg::GameEntry> ArcadeGameList;
    // The arcade picture file as the server sent it; a new one bumps
    // PictureVersion so that the drawer makes its texture once.
    std::vector<uint8_t> ArcadePicture;
    uint64_t PictureVersion = 0;
    server_msg::GameDetails GameDetails;
    server_msg::ChallengeDetails ChallengeDetails;
    // Bumped by every GameDetails and ChallengeDetails, so that the
    // previews follow them.
    uint64_t DetailsVersion = 0;
    // Bumped by every message that changes anything here, so that a screen
    // showing the lists is drawn again.
    uint64_t Version = 0;
};

}  // namespace orvex::online
