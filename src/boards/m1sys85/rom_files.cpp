#include "boards/m1sys85/rom_files.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "core/common/paths.h"
#include "core/common/status_log.h"

namespace orvex::m1sys85 {

std::optional<JoinedImage> JoinRomFiles(const std::filesystem::path& folder,
                                        const std::array<std::string, 4>& names, size_t limit,
                                        const RomFileLines& lines) {
    JoinedImage image;
    if (names[0].empty()) return image;
    size_t highest = 0;
    for (size_t i = 1; i < names.size(); ++i)
        if (!names[i].empty()) highest = i;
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
            return std::nullopt;
        }
        lines.Found(name);
        const auto size = std::filesystem::file_size(path, ec);
        if (ec || size > limit - image.Bytes.size()) {
            lines.TooLarge(name);
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (in && !bytes.empty())
            in.read(reinterpret_cast<char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        if (!in || static_cast<size_t>(in.gcount()) != bytes.size()) {
            lines.Unreadable(name);
            return std::nullopt;
        }
        image.Bytes.insert(image.Bytes.end(), bytes.begin(), bytes.end());
        image.LastPath = path;
        image.Files.emplace_back(name, bytes.size());
    }
    return image;
}

std::string KilobyteText(size_t bytes) {
    std::array<char, 32> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(bytes) / 1024.0);
    return std::string(text.data(), result.ptr);
}

}  // namespace orvex::m1sys85
