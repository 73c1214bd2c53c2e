/*
 * Checks, on a real temporary directory tree, how a user's program folder is filled from a shared
 * data tree at first and later starts. The fixture builds a small shared tree, and a test may
 * change either side before seeding. Running the seeding again on the same home stands for another
 * start, so several tests compare a first report with a second. They check the report and the
 * files on disk, because a kept file must be both unreported and unchanged. The settings test goes
 * through SetUpInstallation instead, which also writes a setting.
 */
#include "firststart/first_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

namespace orvex::firststart {
namespace {

namespace fs = std::filesystem;

struct FirstStartTest : ::testing::Test {
    fs::path root;
    fs::path shared;
    fs::path home;

    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the path has to be in a writable string, and
        // root is read from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "orvex-firststart-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        shared = root / "usr/share/orvex";
        // Only the path is set here. The folder itself is not created, so a test's first Seed()
        // finds no program folder unless the test has put something there.
        home = root / "home/orvex";
        Put(shared / "Components/Components.cpf", Pack(7, "components"));
        Put(shared / "Components/Sound.spf", Pack(7, "sounds"));
        Put(shared / "Libraries/Graphics/CatFile.oxl", "CATAGORY\r\n");
        fs::create_directories(shared / "Libraries/Graphics/BWB/General");
        Put(shared / "Libraries/Layouts/Orvex Demo.oxd", "layout");
        // A shared tree never reaches the user's own folders.
        Put(shared / "Manager/Stray.sts", "stray");
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A pack file as far as its version goes: complemented, big-endian.
    static std::string Pack(int version, const std::string& body) {
        // Version 7 becomes the bytes FF F8 and version 8 becomes FF F7. The casts are needed
        // because a braced list refuses to narrow int to char.
        std::string bytes = {static_cast<char>(~(version >> 8)), static_cast<char>(~version)};
        return bytes + body;
    }
    static void Put(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next call reads it. An existing file is overwritten.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, the same as an empty one, so compare with non-empty
    // text or check existence separately.
    static std::string Get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    SeedReport Seed() { return SeedProgramFolder(shared, core::Paths(home)); }
};

TEST_F(FirstStartTest, FindsTheSharedDataBesideTheExecutable) {
    // The executable need not exist: from usr/bin the data is found at usr/share/orvex, while
    // home/bin has no such neighbour and gives nullopt.
    EXPECT_EQ(SharedDataFolder(root / "usr/bin/orvex"), shared);
    EXPECT_EQ(SharedDataFolder(root / "home/bin/orvex"), std::nullopt);
    EXPECT_EQ(SharedDataFolder(""), std::nullopt);
    EXPECT_FALSE(RunningExecutable().empty());
}

TEST_F(FirstStartTest, AnEmptyProgramFolderIsLaidOutAndFilled) {
    const SeedReport report = Seed();
    EXPECT_TRUE(report.madeProgramFolder);
    EXPECT_TRUE(report.errors.empty());
    // Two packs, the catalogue and one layout make four; the empty General folder is not counted,
    // and the stray Manager file is not copied.
    EXPECT_EQ(report.copied.size(), 4u);
    EXPECT_EQ(Get(home / "Components/Components.cpf"), Pack(7, "components"));
    EXPECT_EQ(Get(home / "Libraries/Layouts/Orvex Demo.oxd"), "layout");
    EXPECT_EQ(Get(home / "Libraries/Graphics/CatFile.oxl"), "CATAGORY\r\n");
    for (const char* folder : {"Components/Sounds", "Current/1", "Current/8", "Import", "Manager",
                               "Libraries/ROMs", "Libraries/Graphics/BWB/General"}) {
        EXPECT_TRUE(fs::is_directory(home / folder)) << folder;
    }
    EXPECT_FALSE(fs::exists(home / "Manager/Stray.sts"));

    const SeedReport again = Seed();
    EXPECT_FALSE(again.madeProgramFolder);
    EXPECT_TRUE(again.copied.empty());
}

TEST_F(FirstStartTest, AFileTheUserDeletedStaysDeletedWhileNewOnesArrive) {
    // The first run matters: the layout stays away only because it was seeded once, whereas a
    // deleted pack is copied again.
    Seed();
    fs::remove(home / "Libraries/Layouts/Orvex Demo.oxd");
    fs::remove(home / "Components/Sound.spf");
    Put(shared / "Libraries/Layouts/New Demo.oxd", "new");
    const SeedReport report = Seed();
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.copied, (std::vector<std::string>{"Components/Sound.spf",
                                                       "Libraries/Layouts/New Demo.oxd"}));
    EXPECT_FALSE(fs::exists(home / "Libraries/Layouts/Orvex Demo.oxd"));
}

// A demo machine whose file name changed only in case since it was seeded
// (an upgrade) is the user's copy renamed, never a second entry beside it;
// a file of the user's own that merely looks alike is left alone.
TEST_F(FirstStartTest, ASeededFileRenamedInCaseIsRenamedNotDoubled) {
    const fs::path layouts = home / "Libraries/Layouts";
    Put(shared / "Libraries/Layouts/Orvex m1 Demo.oxd", "old m1");
    Seed();
    fs::rename(shared / "Libraries/Layouts/Orvex m1 Demo.oxd",
               shared / "Libraries/Layouts/Orvex M1 Demo.oxd");
    // This differs only in case from the seeded Orvex Demo.oxd, whose shared name has not changed,
    // so both must remain. That needs a case-sensitive file system.
    Put(layouts / "orvex demo.OXD", "the user's own");
    const SeedReport report = Seed();
    EXPECT_TRUE(report.errors.empty());
    EXPECT_TRUE(report.copied.empty());
    EXPECT_EQ(report.renamed, (std::vector<std::string>{"Libraries/Layouts/Orvex m1 Demo.oxd -> "
                                                        "Libraries/Layouts/Orvex M1 Demo.oxd"}));
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(layouts))
        names.push_back(e.path().filename().string());
    // Directory iteration has no set order. Sorting by byte value puts capital O before small o,
    // as the expected list has it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Orvex Demo.oxd", "Orvex M1 Demo.oxd", "orvex demo.OXD"}));
    EXPECT_EQ(Get(layouts / "Orvex M1 Demo.oxd"), "old m1");
    // A further start must find the new name settled and not report the rename again.
    const SeedReport again = Seed();
    EXPECT_TRUE(again.copied.empty());
    EXPECT_TRUE(again.renamed.empty());
}

TEST_F(FirstStartTest, OnlyMissingOrOlderPacksAreReplacedAndUserFilesKept) {
    struct Case {
        const char* what;
        std::string mine;  // empty: no file
        bool replaced;
    };
    // The shared pack is version 7, so 6 is replaced while 7 and 8 stay. A single byte cannot hold
    // the two-byte version and counts as replaceable.
    const Case cases[] = {
        {"missing", "", true},
        {"older", Pack(6, "mine"), true},
        {"same version", Pack(7, "mine"), false},
        {"newer", Pack(8, "mine"), false},
        {"too short to read", "x", true},
    };
    for (const Case& c : cases) {
        // Each case starts without a home, so nothing seeded in the previous case can affect it.
        fs::remove_all(home);
        if (!c.mine.empty()) Put(home / "Components/Components.cpf", c.mine);
        Put(home / "Manager/Game.sts", "saved");
        Put(home / "Libraries/Graphics/CatFile.oxl", "my catalogue");
        Put(home / "Libraries/Layouts/Orvex Demo.oxd", "my layout");
        const SeedReport report = Seed();
        EXPECT_TRUE(report.errors.empty()) << c.what;
        EXPECT_EQ(Get(home / "Components/Components.cpf"),
                  c.replaced ? Pack(7, "components") : c.mine)
            << c.what;
        EXPECT_EQ(Get(home / "Manager/Game.sts"), "saved") << c.what;
        EXPECT_EQ(Get(home / "Libraries/Graphics/CatFile.oxl"), "my catalogue") << c.what;
        EXPECT_EQ(Get(home / "Libraries/Layouts/Orvex Demo.oxd"), "my layout") << c.what;
    }
}

TEST_F(FirstStartTest, AnInstallationLeavesAeroEnableOnAndAPlainStartLeavesTheUsersChoice) {
    // The settings file lies outside home but under root, so seeding does not touch it and
    // TearDown removes it.
    platform::SettingsStore settings(root / "config/settings.ini");
    const auto aero = [&] { return settings.GetSetting("AeroEnable"); };

    EXPECT_TRUE(SetUpInstallation(shared, core::Paths(home), settings).errors.empty());
    EXPECT_EQ(aero(), "1");

    // The user turns it off; starting again with the same installation keeps that.
    settings.SaveSetting("AeroEnable", "0");
    EXPECT_FALSE(SetUpInstallation(shared, core::Paths(home), settings).newInstallation);
    EXPECT_EQ(aero(), "0");

    // A newer installation's packs arrive: the setting is written again.
    Put(shared / "Components/Sound.spf", Pack(8, "sounds"));
    // Version 8 is newer than the 7 already in home, so this counts as a new installation and
    // overwrites the user's 0.
    EXPECT_TRUE(SetUpInstallation(shared, core::Paths(home), settings).newInstallation);
    EXPECT_EQ(aero(), "1");
}

TEST_F(FirstStartTest, AFailureIsReportedAndTheRestStillSeeded) {
    // Something of the user's where a folder or a file belongs is left alone.
    Put(home / "Libraries/Layouts", "mine");
    // A folder now stands where a pack file belongs, and the line above put a file where a folder
    // belongs, so both kinds of clash are covered.
    fs::create_directories(home / "Components/Sound.spf");
    const SeedReport report = Seed();
    // This must be an ASSERT, since the next line indexes the first error.
    ASSERT_FALSE(report.errors.empty());
    EXPECT_NE(report.errors[0].find("Layouts"), std::string::npos) << report.errors[0];
    EXPECT_EQ(Get(home / "Libraries/Layouts"), "mine");
    EXPECT_TRUE(fs::is_directory(home / "Components/Sound.spf"));
    EXPECT_EQ(Get(home / "Components/Components.cpf"), Pack(7, "components"));
    EXPECT_TRUE(fs::is_directory(home / "Current/8"));
}

}  // namespace
}  // namespace orvex::firststart
