/*
 * Checks the components folder for each file of a small pack table and builds one message naming
 * the absent ones, worded for one or for both.
 */
#include "app/pack_check.h"

#include <array>
#include <vector>

#include "layoutfiles/package_files.h"

namespace orvex::app {

namespace {

struct Pack {
    const char* what;
    const char* file;
};

constexpr std::array<Pack, 2> kPacks = {{
    {"component pack", "Components.cpf"},
    {"sound pack", "Sound.spf"},
}};

}  // namespace

std::optional<std::string> MissingPacksMessage(const core::Paths& paths) {
    const std::filesystem::path folder = paths.Components();
    // The pointers stay valid because kPacks is static, and missing keeps the table's order.
    std::vector<const Pack*> missing;
    for (const Pack& pack : kPacks)
        if (!layoutfiles::FindElementFile(folder, pack.file)) missing.push_back(&pack);
    if (missing.empty()) return std::nullopt;

    // With both absent this gives "component pack (Components.cpf) and the sound pack
    // (Sound.spf)"; the "The " before it and "are" after it complete the sentence. With one absent
    // the joining text is left out and "is" and "it" are used.
    std::string names;
    for (size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) names += " and the ";
        names += std::string(missing[i]->what) + " (" + missing[i]->file + ")";
    }
    const bool both = missing.size() > 1;
    return "The " + names + (both ? " are" : " is") +
           " missing: the screens cannot be drawn or the sounds played without " +
           (both ? "them" : "it") + ".\n\nOrvex looked for " + (both ? "them" : "it") + " in " +
           folder.string() +
           ".\n\nFrom the Orvex source folder, install the packs of your build with\n"
           "    bash scripts/install-packs.sh build/release\n"
           "or build, install and start Orvex in one go with\n"
           "    bash scripts/run.sh\n"
           "An installed Orvex (its Debian package or scripts/install.sh) brings its packs "
           "itself.";
}

}  // namespace orvex::app
