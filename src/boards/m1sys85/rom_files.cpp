/*
 * Joins up to four named files from one folder into a single byte image, slot after slot, checking
 * each file's name, kind and size before reading it. The first failure logs one line through the
 * caller's callbacks and ends the load with no bytes and no file list, so a partial set is never
 * handed back.
 */
#include "boards/m1sys85/rom_files.h"

#include <fstream>
#include <system_error>

#include "core/common/paths.h"
#include "core/common/status_log.h"

namespace orvex::m1sys85 {

namespace {

// LastPath is left alone, so after a failure it still names the last file read in full.
bool Fail(JoinedImage& image) {
    image.Bytes.clear();
    image.Files.clear();
    return false;
}

}  // namespace

bool JoinRomFiles(const std::filesystem::path& folder, const std::array<std::string, 4>& names,
                  size_t limit, const RomFileLines& lines, JoinedImage& image) {
    image.Bytes.clear();
    image.LastPath.clear();
    image.Files.clear();
    if (names[0].empty()) return true;
    size_t highest = 0;
    for (size_t i = 1; i < names.size(); ++i)
        if (!names[i].empty()) highest = i;
    // A gap below the highest named slot counts as a missing file: with only slots 0 and 2 named,
    // slot 1 fails the load.
    for (size_t i = 0; i <= highest; ++i) {
        const std::string& name = names[i];
        std::filesystem::path path;
        bool found = !name.empty() && core::IsBareFileName(name);
        if (found) {
            try {
                path = core::ResolveBareName(folder, name);
            } catch (const core::OrvexError&) {
                found = false;
            }
        }
        std::error_code ec;
        if (!found || !std::filesystem::is_regular_file(path, ec)) {
            lines.NotFound(name);
            return Fail(image);
        }
        lines.Found(name);
        const auto size = std::filesystem::file_size(path, ec);
        // Comparing with the room left cannot wrap, because Bytes never grows past limit.
        if (ec || size > limit - image.Bytes.size()) {
            lines.TooLarge(name);
            return Fail(image);
        }
        // One read of the whole file into its place in the image: a stream
        // buffer or a copy of the file between would only be filled and
        // copied again.
        std::ifstream in;
        in.rdbuf()->pubsetbuf(nullptr, 0);
        in.open(path, std::ios::binary);
        const size_t used = image.Bytes.size();
        image.Bytes.resize(used + static_cast<size_t>(size));
        if (in && size > 0)
            in.read(reinterpret_cast<char*>(image.Bytes.data() + used),
                    static_cast<std::streamsize>(size));
        // Catches a failed open as well as a short read; an empty file passes with 0 equal to 0.
        if (!in || static_cast<uintmax_t>(in.gcount()) != size) {
            lines.Unreadable(name);
            return Fail(image);
        }
        image.LastPath = path;
        image.Files.emplace_back(name, static_cast<size_t>(size));
    }
    return true;
}

}  // namespace orvex::m1sys85
