/*
 * Checks how file names are resolved below the program folder and how that folder is chosen. The
 * tests build small trees in a temporary folder and compare the resolved paths with the spelling
 * on disk, since lookups ignore case. Names that could lead outside their folder must be refused,
 * and the environment is replaced by a map so the real one has no influence.
 */
#include "core/common/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/common/status_log.h"
#include "temp_folder.h"

namespace orvex::core {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

TEST(Paths, BareNameChecker) {
    // Only "." and ".." are special as whole names, so "..." passes as an ordinary one.
    for (const char* good : {"Layout.gam", "a", "...", "ROM 1.p1", "\u00C9t\u00E9.bin"}) {
        EXPECT_TRUE(IsBareFileName(good)) << good;
    }
    // The view with an explicit length keeps the embedded NUL, which would otherwise end the text
    // at "a".
    for (std::string_view bad :
         {std::string_view(""), std::string_view("."), std::string_view(".."),
          std::string_view("a/b"), std::string_view("..\\x"), std::string_view("a\0b", 3)}) {
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    }
    EXPECT_TRUE(IsBareFileName(std::string(255, 'x')));
    EXPECT_FALSE(IsBareFileName(std::string(256, 'x')));
}

TEST(Paths, ResolverMatchesExistingEntriesWithoutCase) {
    test::TempFolder home;
    Touch(home.Path() / "components" / "COMPONENTS.CPF");
    Touch(home.Path() / "Libraries" / "roms" / "\u00C9T\u00C9.bin");
    Paths paths(home.Path());

    // Backslashes separate folders like slashes, and a leading one still means below the program
    // folder.
    EXPECT_EQ(paths.Resolve("\\Components\\Components.Cpf"),
              home.Path() / "components" / "COMPONENTS.CPF");
    EXPECT_EQ(paths.Components(), home.Path() / "components");
    EXPECT_EQ(ResolveBareName(paths.LibrariesROMs(), "\u00E9t\u00E9.BIN"),
              home.Path() / "Libraries" / "roms" / "\u00C9T\u00C9.bin");
    // No match: the name as given, below whatever did match.
    EXPECT_EQ(paths.Resolve("LIBRARIES/Layouts/New.oxd"),
              home.Path() / "Libraries" / "Layouts" / "New.oxd");
}

TEST(Paths, ResolverPrefersTheExactNameThenTheFirstInOrder) {
    test::TempFolder home;
    // The names differ only in case, so this needs a file system that tells them apart.
    for (const char* name : {"rom.B", "ROM.b", "Rom.b"}) Touch(home.Path() / name);
    EXPECT_EQ(ResolveBareName(home.Path(), "Rom.b"), home.Path() / "Rom.b");
    // No entry is spelled "ROM.B", so the first match in byte order wins: "ROM.b" sorts before
    // "Rom.b" and "rom.B" because capitals come first.
    EXPECT_EQ(ResolveBareName(home.Path(), "ROM.B"), home.Path() / "ROM.b");
}

TEST(Paths, NamesFromOutsideStayInTheirFolder) {
    test::TempFolder home;
    Paths paths(home.Path());
    for (const char* bad : {"..", "../etc/passwd", "..\\..\\x", "a/b", ""}) {
        EXPECT_THROW(ResolveBareName(paths.LibrariesROMs(), bad), OrvexError) << bad;
    }
    // Stepping up is refused inside a longer path too; this one would end beside the program
    // folder.
    EXPECT_THROW(paths.Resolve("Current/../../x"), OrvexError);
    try {
        ResolveBareName(home.Path(), "a/b");
    } catch (const OrvexError& e) {
        EXPECT_EQ(e.Number(), ErrorNumber::BadFileName);
    }
}

TEST(Paths, WorkingFoldersOnlyForSlots) {
    test::TempFolder home;
    Paths paths(home.Path());
    EXPECT_FALSE(paths.Current(0));
    // Slots run from 1 to 8, so 0 and 9 on either side have no folder.
    EXPECT_FALSE(paths.Current(9));
    EXPECT_EQ(paths.Current(8), home.Path() / "Current" / "8");
    paths.CreateFolders(3);
    for (const char* folder : {"Components", "Current/3", "Libraries/Layouts", "Libraries/Graphics",
                               "Libraries/ROMs", "Manager", "Export", "Import"}) {
        EXPECT_TRUE(fs::is_directory(home.Path() / folder)) << folder;
    }
}

TEST(Paths, ProgramFolderFromTheEnvironment) {
    using Env = std::map<std::string, std::string>;
    auto lookup = [](Env env) -> platform::Environment {
        // The closure keeps its own copy of the map, because the lookup outlives the call that
        // made it.
        return [env](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
    };
    // ORVEX_HOME wins and is used as it stands, while the base folders below get "orvex" appended.
    EXPECT_EQ(Paths::FromEnvironment(lookup({{"ORVEX_HOME", "/o"}, {"XDG_DATA_HOME", "/d"}}))
                  .ProgramFolder(),
              fs::path("/o"));
    EXPECT_EQ(
        Paths::FromEnvironment(lookup({{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}})).ProgramFolder(),
        fs::path("/d/orvex"));
    // A relative base variable does not count.
    EXPECT_EQ(
        Paths::FromEnvironment(lookup({{"XDG_DATA_HOME", "d"}, {"HOME", "/h"}})).ProgramFolder(),
        fs::path("/h/.local/share/orvex"));
    EXPECT_EQ(platform::ConfigFolder(lookup({{"HOME", "/h"}})), fs::path("/h/.config/orvex"));
    EXPECT_EQ(platform::ConfigFolder(lookup({{"XDG_CONFIG_HOME", "/c"}})), fs::path("/c/orvex"));
}

}  // namespace
}  // namespace orvex::core
