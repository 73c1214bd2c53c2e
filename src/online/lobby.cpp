/*
 * Answers the lobby's questions with free functions that hold no state of their own. CheckLibrary
 * and LayoutPackage turn names sent by the server into paths in the local folders, and both refuse
 * a name that is not bare before it is resolved. The two formatters build their text by hand, so
 * no locale takes part. For the chat overlay, ChatOverlayLineCount gives the number of usable
 * slots, and AddOverlayLine takes that number as its `count` and changes the caller's table in
 * place.
 */
#include "online/lobby.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/common/paths.h"

namespace orvex::online {

namespace {

constexpr int32_t kScorpion2Tech = 3;

// An empty name and the text "NULL" both mark an unused slot, so neither can make a check fail.
bool Listed(const std::string& name) {
    return !name.empty() && name != "NULL";
}

// Exists as a regular file inside `folder`, the name resolved without regard
// to case. A name that is not bare, or a look-up that fails, is missing.
bool InFolder(const std::filesystem::path& folder, const std::string& name) {
    if (!core::IsBareFileName(name)) return false;
    try {
        std::error_code ec;
        return std::filesystem::is_regular_file(core::ResolveBareName(folder, name), ec);
    } catch (const std::exception&) {
        return false;
    }
}

uint8_t CheckRoms(const std::filesystem::path& folder, const server_msg::RomNames& names) {
    const auto listed = std::count_if(names.begin(), names.end(), Listed);
    // Settled before the loop, which would find nothing missing in a table of unused slots and so
    // report Found.
    if (listed == 0) return LibraryCheckResult::NoneAssigned;
    for (const std::string& name : names)
        if (Listed(name) && !InFolder(folder, name)) return LibraryCheckResult::Missing;
    return LibraryCheckResult::Found;
}

}  // namespace

std::array<uint8_t, 4> CheckLibrary(const LibraryFolders& folders,
                                    const server_msg::RomNames& program,
                                    const server_msg::RomNames& sound,
                                    const server_msg::RomNames& dotMatrix,
                                    std::string_view layoutName, int32_t currentTech) {
    std::array<uint8_t, 4> check{};
    check[kProgramCheck] = CheckRoms(folders.roms, program);
    check[kSoundCheck] = CheckRoms(folders.roms, sound);
    // Any other tech reports Found without a look at the names, so leftover dot-matrix names
    // cannot fail the check.
    check[kDotMatrixCheck] = currentTech == kScorpion2Tech ? CheckRoms(folders.roms, dotMatrix)
                                                           : LibraryCheckResult::Found;
    const std::string package = std::string(layoutName) + ".oxd";
    check[kLayoutCheck] = InFolder(folders.layouts, package) ? 0 : 1;
    return check;
}

std::filesystem::path LayoutPackage(const std::filesystem::path& layoutsFolder,
                                    std::string_view layoutName) {
    const std::string package = std::string(layoutName) + ".oxd";
    // The empty layout name needs its own test because `package` already carries the extension and
    // is never empty here.
    if (!core::IsBareFileName(package) || layoutName.empty()) return {};
    try {
        return core::ResolveBareName(layoutsFolder, package);
    } catch (const std::exception&) {
        return {};
    }
}

std::string FormatPounds(Currency amount) {
    const bool negative = amount.units < 0;
    // Whole pence, rounded half away from zero.
    const uint64_t units =
        negative ? 0 - static_cast<uint64_t>(amount.units) : static_cast<uint64_t>(amount.units);
    // 12349 units give 12399 / 100 = 123 pence, shown as 1.23; 12350 units give 124 pence, shown
    // as 1.24.
    const uint64_t pence = (units + 50) / 100;
    const std::string digits = std::to_string(pence / 100);
    std::string whole;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: "1234567"
        // gets one before the 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) whole += ',';
        whole += digits[i];
    }
    const uint64_t cents = pence % 100;
    std::string text = whole + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
    // An amount that rounds to nothing loses its brackets: -30 units are 0 pence and read "0.00".
    return negative && pence != 0 ? "(" + text + ")" : text;
}

std::string FormatOleDate(OleDate date) {
    // Day 0 is 30 December 1899; the years 100 to 9999 lie within this.
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0) return {};
    using namespace std::chrono;
    const double dayPart = std::floor(date);
    auto seconds = static_cast<int64_t>(std::llround((date - dayPart) * 86400.0));
    int64_t day = static_cast<int64_t>(dayPart);
    // Rounding to whole seconds can reach the next midnight: 0.999999 of a day is 86399.91
    // seconds, which rounds to 86400. Without the carry the time would read 24:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    char text[32];
    if (day == 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 3600),
                      int(seconds / 60 % 60), int(seconds % 60));
        return text;
    }
    const year_month_day ymd{sys_days{year{1899} / December / 30} + days{day}};
    // The general date form: a date at midnight is the date alone.
    if (seconds == 0) {
        std::snprintf(text, sizeof text, "%02u/%02u/%04d", unsigned(ymd.day()),
                      unsigned(ymd.month()), int(ymd.year()));
        return text;
    }
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", unsigned(ymd.day()),
                  unsigned(ymd.month()), int(ymd.year()), int(seconds / 3600),
                  int(seconds / 60 % 60), int(seconds % 60));
    return text;
}

int32_t ChatOverlayLineCount(int32_t height, int32_t showTotal) {
    if (height == 0) height = 128;
    // The default height gives (128 - 32) / 16 = 6 lines without the total and 4 with it. A very
    // small height gives zero or less, which AddOverlayLine takes as no room.
    const int32_t lines = (height - (showTotal == 0 ? 32 : 64)) / 16;
    return std::min(lines, kChatOverlaySlots);
}

// `count` must not exceed kChatOverlaySlots, as the slots are indexed unchecked;
// ChatOverlayLineCount keeps to that limit.
void AddOverlayLine(ChatOverlayLines& overlay, int32_t count, std::string_view text) {
    if (count <= 0) return;
    ++overlay.Version;
    for (int32_t i = 0; i < count; ++i) {
        std::string& slot = overlay.Lines[static_cast<size_t>(i)];
        if (slot.empty()) {
            slot = text;
            ++overlay.Filled;
            return;
        }
    }
    // Reached only when the first `count` slots are all taken. The oldest line is overwritten and
    // Filled stays as it is, since no free slot was used.
    for (int32_t i = 0; i + 1 < count; ++i)
        overlay.Lines[static_cast<size_t>(i)] =
            std::move(overlay.Lines[static_cast<size_t>(i + 1)]);
    overlay.Lines[static_cast<size_t>(count - 1)] = text;
}

}  // namespace orvex::online
