#pragma once
// Bringing a chosen ROM file into the ROM library folder. A file of the same
// name already there is reused only when its bytes are the chosen file's;
// a different file of that name stays untouched and the chosen one is
// stored under a free name beside it, so a layout never names a file other
// than the one its user picked.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvex::wizard {

struct RomImport {
    bool ok = false;
    // The name the layout is to carry: the box's name, or the free name the
    // file was stored under.
    std::string name;
    bool copied = false;
    // Why the import failed, for the user.
    std::string why;
};

// The file name a ROM box names: what follows its last '\' or '/'.
std::string RomBoxFileName(std::string_view boxText);

// Imports the file at `source` (empty when the user chose none) into
// `library` under the name of `boxText`. With no source, a library file of
// that name is used as it is; without one the import fails.
RomImport ImportRom(const std::filesystem::path& library, std::string_view boxText,
                    const std::filesystem::path& source);

}  // namespace orvex::wizard
