#include "firststart/first_start.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "layoutfiles/package_files.h"
#include "layoutfiles/package_format.h"

namespace orvex::firststart {

namespace fs = std::filesystem;

namespace {

// Folders of the user's own making: never seeded into, whatever the shared
// tree holds.
constexpr std::array<std::string_view, 4> kUserFolders = {"Manager", "Current", "Import", "Export"};

bool IsUserFolder(const fs::path& relative) {
    if (relative.empty()) return false;
    std::string first = relative.begin()->string();
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kUserFolders.begin(), kUserFolders.end(), [&](std::string_view name) {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return first == lower;
    });
}

bool IsPack(const fs::path& relative) {
    std::string ext = relative.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".cpf" || ext == ".spf";
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A pack is replaced when the user's copy is older or cannot be read: the
// packs are the program's own files, which every installation renews.
bool PackNeedsCopy(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return true;
    if (!fs::is_regular_file(fs::is_symlink(status) ? fs::status(target, ec) : status))
        return false;
    const auto installed = PackFileVersion(source);
    const auto current = PackFileVersion(target);
    return installed && (!current || *current < *installed);
}

// The files other than packs that have reached the user once, one relative
// path a line. A demo machine or catalogue the user deleted stays deleted;
// only a file the installation has never offered before is copied.
std::set<std::string> ReadSeededRecord(const fs::path& record) {
    std::set<std::string> seeded;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) seeded.insert(line);
    }
    return seeded;
}

void WriteSeededRecord(const fs::path& record, const std::set<std::string>& seeded) {
    std::string text;
    for (const std::string& relative : seeded) text += relative + "\n";
    layoutfiles::WriteFileAtomically(
        record, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The program folder's names are found without regard to case, so a file
// this installation seeded under a name that now differs only in case (a
// demo machine renamed since) is found as the target: it takes the new
// name, so the library shows the name the installation gives. A file of
// the user's own under the old name keeps it. Returns the old relative
// name, empty when nothing was renamed.
std::string AdoptRenamedSeed(fs::path& target, const fs::path& relative,
                             const std::set<std::string>& seeded) {
    const std::string wanted = relative.filename().string();
    const std::string found = target.filename().string();
    if (found == wanted || Lower(found) != Lower(wanted) || !Exists(target)) return {};
    const std::string old = (relative.parent_path() / found).generic_string();
    if (!seeded.contains(old)) return {};
    const fs::path renamed = target.parent_path() / wanted;
    fs::rename(target, renamed);
    target = renamed;
    return old;
}

// The folder `name` in `parent`, found as every name in the program folder
// is and made when missing. Every start passes each of the program folder's
// folders, so one that is there already costs a single look-up.
fs::path MakeFolder(const fs::path& parent, std::string_view name) {
    fs::path exact = parent / name;
    std::error_code ec;
    if (core::IsBareFileName(name) && fs::is_directory(fs::symlink_status(exact, ec))) return exact;
    fs::path folder = core::ResolveBareName(parent, name);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

std::optional<fs::path> SharedDataFolder(const fs::path& executable) {
    if (executable.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path folder = (executable.parent_path() / kSharedDataRelative).lexically_normal();
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

fs::path RunningExecutable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

std::optional<int32_t> PackFileVersion(const fs::path& pack) {
    // Two bytes are read: a stream buffer would cost more than the read.
    std::ifstream in;
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(pack, std::ios::binary);
    std::array<uint8_t, 2> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    layoutfiles::InvertBytes(head);
    return layoutfiles::GetSignedVersion(head, 0);
}

SeedReport SeedProgramFolder(const fs::path& shared, const core::Paths& paths) {
    SeedReport report;
    const fs::path& home = paths.ProgramFolder();
    report.madeProgramFolder = !Exists(home);
    report.newInstallation = report.madeProgramFolder;
    const auto fail = [&](const fs::path& what, std::string_view why) {
        report.errors.push_back(what.string() + ": " + std::string(why));
    };
    const auto make = [&](const fs::path& parent, std::string_view name) {
        try {
            return MakeFolder(parent, name);
        } catch (const std::exception& e) {
            fail(parent / name, e.what());
            return parent / name;
        }
    };
    const fs::path components = make(home, "Components");
    make(components, "Sounds");
    const fs::path libraries = make(home, "Libraries");
    for (const char* name : {"Layouts", "Graphics", "ROMs"}) make(libraries, name);
    for (const char* name : {"Manager", "Export", "Import"}) make(home, name);
    const fs::path current = make(home, "Current");
    for (int32_t slot = 1; slot <= core::kInstanceSlots; ++slot)
        make(current, std::to_string(slot));

    const fs::path record = home / kSeededRecordName;
    const std::set<std::string> seededBefore = ReadSeededRecord(record);
    std::set<std::string> seeded = seededBefore;

    std::error_code ec;
    fs::recursive_directory_iterator walk(shared, ec), end;
    if (ec) {
        fail(shared, ec.message());
        return report;
    }
    // The program folder's folder for each folder the walk is in, found once
    // rather than name by name for every file below it.
    std::vector<fs::path> targets = {home};
    for (; walk != end; walk.increment(ec)) {
        if (ec) {
            fail(shared, ec.message());
            break;
        }
        const fs::path relative = walk->path().lexically_relative(shared);
        if (IsUserFolder(relative)) {
            if (walk->is_directory(ec)) walk.disable_recursion_pending();
            continue;
        }
        const auto depth = static_cast<size_t>(walk.depth());
        targets.resize(depth + 1);
        const std::string leaf = walk->path().filename().string();
        try {
            if (walk->is_directory(ec)) {
                targets.push_back(MakeFolder(targets[depth], leaf));
                continue;
            }
            if (!walk->is_regular_file(ec)) continue;
            fs::path target = core::ResolveBareName(targets[depth], leaf);
            const std::string name = relative.generic_string();
            const bool pack = IsPack(relative);
            if (!pack) {
                if (const std::string old = AdoptRenamedSeed(target, relative, seeded);
                    !old.empty()) {
                    seeded.erase(old);
                    report.renamed.push_back(old + " -> " + name);
                }
            }
            const bool copy = pack ? PackNeedsCopy(walk->path(), target)
                                   : !seeded.contains(name) && !Exists(target);
            if (copy) {
                layoutfiles::WriteFileAtomically(
                    target,
                    layoutfiles::ReadWholeFile(walk->path(), layoutfiles::kMaxPackFileSize));
                report.copied.push_back(name);
                if (pack) report.newInstallation = true;
            }
            // Whatever is not in the record was there or is now.
            if (!pack) seeded.insert(name);
        } catch (const std::exception& e) {
            fail(relative, e.what());
            // Nothing below a folder that could not be made can be copied.
            if (walk->is_directory(ec)) walk.disable_recursion_pending();
        }
    }
    if (seeded != seededBefore) {
        try {
            WriteSeededRecord(record, seeded);
        } catch (const std::exception& e) {
            fail(record, e.what());
        }
    }
    return report;
}

SeedReport SetUpInstallation(const fs::path& shared, const core::Paths& paths,
                             platform::SettingsStore& settings) {
    SeedReport report = SeedProgramFolder(shared, paths);
    if (!report.newInstallation) return report;
    try {
        settings.SaveSetting("AeroEnable", "1");
    } catch (const std::exception& e) {
        report.errors.push_back(settings.File().string() + ": " + e.what());
    }
    return report;
}

}  // namespace orvex::firststart
