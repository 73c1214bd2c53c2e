#pragma once
// Layout.gam: the text description of one layout, read into and written from
// the places LayoutTargets names. The keys come from the records' descriptor
// tables; the line shapes, value forms and write order are those of the
// stored files, so files move between versions of the program unchanged.

#include <filesystem>
#include <string>
#include <string_view>

#include "layoutfiles/layout_data.h"

namespace orvex::core {
class ErrorList;
}

namespace orvex::layoutfiles {

inline constexpr std::string_view kLayoutFileName = "Layout.gam";
// No layout file comes near this; a larger one is refused before it is read.
inline constexpr size_t kMaxLayoutFileSize = 64u * 1024u * 1024u;

// Applies the records of a Layout.gam text in file order. A key that matches
// nothing is passed over one field at a time; an option key is applied only
// while CurrentTech names its board. A value that does not fit its target,
// a date-time that does not read and an index outside its table are logged
// under "ReadLayoutFile" and the record is read as 0 (the index case skips
// it); the rest of the file still loads. A record cut short by the end of
// the file throws OrvexError once every earlier record is applied.
void ReadLayoutText(std::string_view bytes, LayoutTargets& targets, core::ErrorList& errors);

// Reads <folder>/Layout.gam (any letter case). Throws OrvexError when the file
// is missing, unreadable or cut short.
void ReadLayoutFile(const std::filesystem::path& folder, LayoutTargets& targets,
                    core::ErrorList& errors);

// The whole file, Windows-1252 with CR LF. A profile whose name is empty or
// "0" is renamed "Empty", in memory too. The machine long-term time written
// is the stored one plus playingTime, the short-term period played so far.
std::string WriteLayoutText(LayoutTargets& targets, DateTime playingTime);

}  // namespace orvex::layoutfiles
