/*
 * Tests loading a layout from the working folder and saving it back into a package. Boards and
 * window hooks are fakes that append to one script, while the emulator, package and files on disk
 * are real. A load test puts a Layout.gam into the working folder, calls LoadLayout and checks the
 * script, the emulator state and the error list. A save test sets up state, calls SaveLayout and
 * reads the resulting files back. The board comes from the layout's TechSelect, so it must be
 * registered before the load for board steps to appear in the script.
 */
#include "layoutfiles/layout_load_save.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/common/paths.h"
#include "layout_fixture.h"
#include "layoutfiles/package.h"
#include "layoutfiles/package_files.h"
#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

using core::TechType;

// Records every call, in order, as one shared script.
struct Script {
    std::vector<std::string> calls;
    bool Has(std::string_view call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

struct FakeBoard final : BoardSetup {
    explicit FakeBoard(Script& s) : script(s) {}
    void ReloadConfigWindow() override { script.calls.push_back("config"); }
    void TickAutoSpeed() override { script.calls.push_back("autospeed"); }
    // Records the call and keeps the names before it may throw, so a failing load still shows in
    // the script.
    void LoadROMs(const ProgramRoms& r) override {
        script.calls.push_back("roms");
        roms = r;
        if (failRoms) throw core::OrvexError(53, "File not found: prog.p1");
    }
    void LoadRAM(const fs::path&, int32_t profile) override {
        script.calls.push_back("loadram" + std::to_string(profile));
    }
    // Writes nothing itself: it hands back a path and three bytes, and the code under test has to
    // store them. Profile 1 gives RAM1.ram in the given folder.
    emulator::RAMFile SaveRAM(const fs::path& folder, int32_t profile) override {
        script.calls.push_back("saveram" + std::to_string(profile));
        return {folder / ("RAM" + std::to_string(profile) + ".ram"), {'r', 'a', 'm'}};
    }
    void Reset() override { script.calls.push_back("reset"); }
    void Run() override { script.calls.push_back("run"); }
    machine::OptionTextError SetOption(std::string_view) override {
        return machine::OptionTextError::Name;
    }
    Script& script;
    bool failRoms = false;
    ProgramRoms roms;
};

struct FakeBoards final : BoardDirectory {
    // A platform nobody registered gives null, which is how the tests stand for a platform without
    // a board. The map does not own its boards; they are members or locals of the test.
    BoardSetup* Find(TechType tech) override {
        const auto it = boards.find(tech);
        return it == boards.end() ? nullptr : it->second;
    }
    std::map<TechType, BoardSetup*> boards;
};

struct FakeHooks final : LayoutLoadHooks {
    explicit FakeHooks(Script& s) : script(s) {}
    void LoadTexturesFromFiles() override { script.calls.push_back("textures"); }
    // Records the caption text itself, so the expected script contains "Orvex - Reels" rather than
    // a step name.
    void SetMainCaption(std::string_view c) override { script.calls.push_back(std::string(c)); }
    void CreateMaps() override { script.calls.push_back("maps"); }
    void LoadSoundROMs() override { script.calls.push_back("sound"); }
    void LoadDotMatrixROMs() override { script.calls.push_back("dotmatrix"); }
    void EnableLayoutMenus() override { script.calls.push_back("menus"); }
    void UncheckDoorSwitchMenu() override { script.calls.push_back("doormenu"); }
    void UncheckRefillSwitchMenu() override { script.calls.push_back("refillmenu"); }
    void SetStatisticsBoxes(int32_t pop, int32_t jackpot, int32_t percent) override {
        script.calls.push_back("stats " + std::to_string(pop) + " " + std::to_string(jackpot) +
                               " " + std::to_string(percent));
    }
    // Leaves no entry, so the scripts compared below say nothing about when this is called.
    void StartMachineStatistics(DateTime) override {}
    void DisableRenderTimer() override { script.calls.push_back("rendertimer"); }
    DateTime Now() override { return now; }
    Script& script;
    // A fixed clock in days, where .5 is noon, so that times derived from it can be compared
    // exactly.
    DateTime now = 45000.5;
};

// The script comes before the fakes that hold a reference to it, and the package reports into the
// emulator's error list, the one Logged searches. The PackFixture base has its own separate list,
// which these tests do not look at.
struct LoadSaveTest : PackFixture, LayoutWorld {
    Script script;
    FakeHooks hooks{script};
    FakeBoard board{script};
    FakeBoards boards;
    LayoutPackage package{emu.Errors};
    // Optional because they need the temporary folder, which exists only once SetUp has run.
    std::optional<core::Paths> paths;
    std::optional<LayoutLoadSave> loader;
    fs::path current;

    // The order matters: the base makes root, the paths are built on it, the folders are created,
    // and only then is the working folder looked up and the loader given its services.
    void SetUp() override {
        PackFixture::SetUp();
        paths.emplace(root);
        paths->CreateFolders(1);
        current = *paths->Current(1);
        loader.emplace(LayoutLoadSave::Services{emu, data, package, *paths, hooks, boards});
    }
    void PutLayout(const std::string& text) { Put(current / "Layout.gam", text); }
    // Packs the working folder with the given format version and unpacks it
    // again, as Play does.
    void PlayPackage(int32_t version) {
        const fs::path pkg = paths->LibrariesLayouts() / "Game.oxd";
        ASSERT_TRUE(package.SaveOxdFile(current, pkg));
        auto bytes = Get(pkg);
        // The version is stored high byte first: 10005 is 0x2715, so byte 5 becomes 0x27 and byte
        // 6 becomes 0x15.
        bytes[5] = static_cast<uint8_t>(version >> 8);
        bytes[6] = static_cast<uint8_t>(version);
        Put(pkg, bytes);
        package.ExtractPackageToCurrent(pkg, current);
    }
};

TEST_F(LoadSaveTest, Mpu4LoadRunsTheStepsInOrder) {
    // With profile 2 current, a load must touch that profile only. Switches are indexed by number
    // and then profile, so the name at (7, 2) is cleared while (7, 3) survives.
    emu.CurrentProfile = 2;
    emu.Switches.At(7, 2).Name = "old";
    emu.Switches.At(7, 3).Name = "other profile";
    // These two bytes straddle the end of the cleared range: 2047 is zeroed by the load and 2048
    // keeps its 9.
    emu.Memory().RAMSpace[2047] = 9;
    emu.Memory().RAMSpace[2048] = 9;
    emu.View.ScalingMode = 2;
    emu.View.FitToWidth = 1;
    boards.boards[TechType::MPU4] = &board;
    // The two SwitchVal rows turn switches 23 and 22 on for profile 2, so finding them off
    // afterwards shows that the load itself reset them. The ProRom row of profile 1 must not reach
    // the board.
    PutLayout(
        "LayoutName, Reels\r\nTechSelect, 0\r\nLayoutMachineW, 800\r\nLayoutMachineH, 1000\r\n"
        "SwitchVal, 2, 23, 1\r\nSwitchVal, 2, 22, 1\r\nStatsPopIn, 20\r\n"
        "StatsJackpotIn, 500\r\nStatsPercentIn, 78\r\n"
        "ProRom, 1, 0, other.p1\r\nProRom, 2, 0, game.p1\r\nProRom, 2, 1, game.p2\r\n");
    loader->LoadLayout("1");

    // The whole script is compared, so an added, missing or moved step fails the test.
    const std::vector<std::string> expected = {
        "textures",        "Orvex - Reels", "maps",     "sound",
        "config",          "autospeed",     "roms",     "menus",
        "doormenu",        "refillmenu",    "loadram2", "reset",
        "stats 20 500 78", "rendertimer",   "run"};
    EXPECT_EQ(script.calls, expected);
    EXPECT_EQ(board.roms.Folder, paths->LibrariesROMs());
    EXPECT_EQ(board.roms.Names, (std::array<std::string, 4>{"game.p1", "game.p2", "", ""}));
    EXPECT_EQ(emu.Switches.At(7, 2).Name, "");
    EXPECT_EQ(emu.Switches.At(7, 3).Name, "other profile");
    EXPECT_EQ(emu.Switches.At(23, 2).State, 0);
    EXPECT_EQ(emu.Switches.At(22, 2).State, 0);
    EXPECT_EQ(emu.Memory().RAMSpace[2047], 0);
    EXPECT_EQ(emu.Memory().RAMSpace[2048], 9);
    // Fitting to width gives 1.28 × 800 = 1024. The height becomes 1.28 × 1000 = 1280, and a
    // scroll range of 512 leaves 768 of it in view.
    EXPECT_FLOAT_EQ(emu.View.Scale, 1.28f);
    EXPECT_EQ(emu.View.ScrollMaxY, 512);
    EXPECT_EQ(loader->GameRunning, 1);
    EXPECT_DOUBLE_EQ(data.Stats.ShortTermStart, 45000.5);
    EXPECT_TRUE(emu.Errors.Lines().empty());
}

TEST_F(LoadSaveTest, FailuresAreLoggedAndTheLoadGoesOn) {
    // Two failures in one load: the ROMs throw and the layout file is absent. Without a TechSelect
    // row the platform stays at its default, under which the MPU4 board is found, reset and run.
    board.failRoms = true;
    boards.boards[TechType::MPU4] = &board;
    loader->LoadLayout("1");  // no Layout.gam
    EXPECT_TRUE(Logged("LoadLayout 53"));
    EXPECT_TRUE(script.Has("reset"));
    EXPECT_TRUE(script.Has("run"));
    EXPECT_EQ(loader->GameRunning, 1);

    emu.Errors.Clear();
    loader->LoadLayout("../elsewhere");
    EXPECT_TRUE(Logged("LoadLayout 52")) << "the folder name must be bare";
}

TEST_F(LoadSaveTest, BoardRowsForDoorsDotMatrixAndCastle) {
    FakeBoard m1{script};
    boards.boards[TechType::M1] = &m1;
    // Three cases of a door number: 0 means no switch is closed, 12 closes switch 12, and 70 is
    // out of range and gets logged.
    PutLayout(
        "TechSelect, 4\r\nM1OptionBackDoor, 0\r\nM1OptionCashDoor, 12\r\nM1OptionRefill, 70\r\n");
    loader->LoadLayout("1");
    EXPECT_EQ(emu.Switches.At(12, 0).State, 1);
    EXPECT_EQ(emu.Switches.At(0, 0).State, 0);
    EXPECT_TRUE(Logged("Switch 70 out of range"));
    EXPECT_EQ(emu.View.Scale, 1.0f) << "no scaling";

    emu.View.ScalingMode = 7;
    emu.View.Scale = 3.0f;
    loader->LoadLayout("1");
    EXPECT_EQ(emu.View.Scale, 3.0f) << "an unknown scaling mode keeps the view";

    // Has searches the whole list, so calls from the previous load must go before the next
    // platform is checked.
    script.calls.clear();
    boards.boards[TechType::Scorpion2] = &board;
    PutLayout("TechSelect, 3\r\n");
    loader->LoadLayout("1");
    EXPECT_TRUE(script.Has("dotmatrix"));
    EXPECT_EQ(emu.Switches.At(24, 0).State, 1);
    EXPECT_EQ(emu.Switches.At(13, 0).State, 0);

    script.calls.clear();
    boards.boards[TechType::CastleRev1E] = &board;
    // Castle skips the automatic speed and the RAM load but is still reset. The 5 must survive,
    // since its RAM is not cleared either.
    emu.Memory().RAMSpace[0] = 5;
    PutLayout("TechSelect, 6\r\n");
    loader->LoadLayout("1");
    EXPECT_FALSE(script.Has("autospeed"));
    EXPECT_FALSE(script.Has("loadram0"));
    EXPECT_TRUE(script.Has("reset"));
    EXPECT_EQ(emu.Memory().RAMSpace[0], 5);
}

// The number is reported both on screen and in the log, and the load stops short of running.
TEST_F(LoadSaveTest, AnUnknownPlatformSaysSo) {
    PutLayout("TechSelect, 99\r\n");
    loader->LoadLayout("1");
    EXPECT_FALSE(script.Has("run"));
    EXPECT_EQ(emu.View.MessageText,
              "The layout's TechSelect 99 names no platform: the layout is loaded but not started");
    EXPECT_NE(emu.Log.LastLine().find("TechSelect 99"), std::string::npos);
}

TEST_F(LoadSaveTest, PlatformsWithoutBoardsLoadButDoNotRun) {
    // No board is registered for either number. 7 stays silent and 1 logs one line; 1 comes last
    // so that the message checked after the loop is its own.
    for (const int tech : {7, 1}) {
        script.calls.clear();
        emu.Log.ClearOutPutList();
        PutLayout("TechSelect, " + std::to_string(tech) + "\r\n");
        loader->LoadLayout("1");
        EXPECT_TRUE(script.Has("textures"));
        EXPECT_TRUE(script.Has("rendertimer"));
        EXPECT_FALSE(script.Has("menus"));
        EXPECT_FALSE(script.Has("run"));
        EXPECT_EQ(loader->GameRunning, 1);
        // A platform that will have a board says why nothing runs.
        EXPECT_EQ(emu.Log.OutPutList().size(), tech == 1 ? 1u : 0u);
    }
    EXPECT_NE(emu.View.MessageText.find("MPU3"), std::string::npos);
}

TEST_F(LoadSaveTest, OldPackagesGetWhiteLamps) {
    // The versions on both sides of the limit. At 10005 the file's red 12 and blending 3 give way
    // to 255 and 0; at 10006 they are kept, and blue stays 0 because no row sets it.
    for (const int32_t version : {10005, 10006}) {
        // Without this, colours from the previous pass could satisfy the checks.
        emu.Layout.Lamps[9] = {};
        PutLayout("TechSelect, 8\r\nLampColR, 9, 12\r\nLampBlendable, 9, 3\r\n");
        PlayPackage(version);
        loader->LoadLayout("1");
        const auto& lamp = emu.Layout.Lamps[9];
        EXPECT_EQ(lamp.LampColR, version < 10006 ? 255.0f : 12.0f) << version;
        EXPECT_EQ(lamp.LampColb, version < 10006 ? 255.0f : 0.0f) << version;
        EXPECT_EQ(lamp.LampBlendable, version < 10006 ? 0 : 3) << version;
    }
}

// A layout built in the working folder comes from no package: the package
// looked at last (by the scan or a preview) decides.
TEST_F(LoadSaveTest, ALayoutFromNoPackageIsJudgedByThePackageLookedAtLast) {
    // Leaves 10009 as the version last played. The 10005 pass must still whiten the lamp, so the
    // version looked at later has to win.
    PlayPackage(10009);
    for (const int32_t version : {10005, 10009}) {
        emu.Layout.Lamps[9] = {};
        PutLayout("TechSelect, 8\r\nLampColR, 9, 12\r\n");
        package.PackageLookedAt(version);
        loader->LoadLayout("1");
        EXPECT_EQ(emu.Layout.Lamps[9].LampColR, version < 10006 ? 255.0f : 12.0f) << version;
    }
}

TEST_F(LoadSaveTest, SaveWritesRamLayoutAndPackage) {
    // LayoutFileName is still empty here, which makes the save return without a call or a message.
    loader->SaveLayout();
    EXPECT_TRUE(script.calls.empty()) << "no layout loaded";
    EXPECT_EQ(emu.View.MessageShown, 0);

    boards.boards[TechType::MPU4] = &board;
    emu.LayoutFileName = "Game";
    emu.CurrentProfile = 1;
    emu.Layout.Settings.LayoutName = "Saved";
    // The running time is added on saving: 1.0 plus the quarter day since ShortTermStart is 1.25,
    // and with day 0 at 1899-12-30 that is 06:00 on 1899-12-31.
    data.Stats.MLPreviousTime = 1.0;
    data.Stats.ShortTermStart = hooks.now - 0.25;
    loader->SaveLayout();
    EXPECT_EQ(script.calls, std::vector<std::string>{"saveram1"});
    EXPECT_EQ(emu.View.MessageText, "Layout Saved");
    EXPECT_TRUE(emu.Errors.Lines().empty());

    const fs::path pkg = paths->LibrariesLayouts() / "Game.oxd";
    LayoutPackageReader reader(Get(pkg));
    // Element 0 holds the layout text, and the RAM of profile 1 sits at 396 + 1.
    const auto gam = reader.ReadElement(0);
    ASSERT_TRUE(gam);
    const std::string text(gam->begin(), gam->end());
    EXPECT_TRUE(text.starts_with("LayoutName, Saved\r\nTechSelect, 0\r\n"));
    EXPECT_NE(text.find("MLPreviousTime, 1899-12-31 06:00:00\r\n"), std::string::npos);
    EXPECT_TRUE(reader.ReadElement(396 + 1)) << "RAM1.ram travels in the package";
}

TEST_F(LoadSaveTest, FailedDescriptionKeepsThePackageAndShowsNothing) {
    emu.LayoutFileName = "Game";
    loader->SaveLayout();
    const fs::path pkg = paths->LibrariesLayouts() / "Game.oxd";
    const auto oldPackage = Get(pkg);
    // The first save succeeded and showed its message, so the flag is reset to watch the second
    // one alone.
    emu.View.MessageShown = 0;

    // Layout.gam cannot be replaced: a folder stands in its place.
    fs::remove(current / "Layout.gam");
    fs::create_directory(current / "Layout.gam");
    // Makes the new content differ, so a package written in spite of the failure would not equal
    // the old bytes.
    emu.Layout.Settings.LayoutName = "Changed";
    loader->SaveLayout();
    EXPECT_TRUE(Logged("SaveLayout"));
    EXPECT_EQ(emu.View.MessageShown, 0);
    EXPECT_EQ(Get(pkg), oldPackage);
}

// The package's destination has to be checked before anything is written: a refused save leaves
// the old Layout.gam and adds no RAM file, even though a board is there to supply one.
TEST_F(LoadSaveTest, ASaveThatCannotGoAheadWritesNothing) {
    boards.boards[TechType::MPU4] = &board;
    emu.LayoutFileName = "Game";
    PutLayout("LayoutName, Old\r\n");
    const fs::path pkg = paths->LibrariesLayouts() / "Game.oxd";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* logged;
    };
    const Case cases[] = {
        {"read-only package",
         [&] {
             // The file must be written first, as it cannot be opened for writing once it is
             // read-only.
             Put(pkg, std::string("old package"));
             fs::permissions(pkg, fs::perms(0444));
         },
         "Game.oxd is read-only"},
        {"no layouts folder", [&] { fs::remove_all(paths->LibrariesLayouts()); }, "Path not found"},
    };
    for (const Case& c : cases) {
        // Gives each case the folder to start from; arrange may then remove it.
        fs::create_directories(paths->LibrariesLayouts());
        c.arrange();
        emu.Errors.Clear();
        emu.View.MessageShown = 0;
        loader->SaveLayout();
        EXPECT_TRUE(Logged(c.logged)) << c.what;
        const auto gam = Get(current / "Layout.gam");
        EXPECT_EQ(std::string(gam.begin(), gam.end()), "LayoutName, Old\r\n") << c.what;
        // Get returns no bytes for a file that does not exist, so empty means RAM0.ram was not
        // created.
        const auto ram = Get(current / "RAM0.ram");
        EXPECT_TRUE(ram.empty() || std::string(ram.begin(), ram.end()) == "old") << c.what;
        EXPECT_EQ(emu.View.MessageShown, 0) << c.what;
        std::error_code ec;
        // The error code overload is used because the package does not exist after the case that
        // removes the folder.
        fs::permissions(pkg, fs::perms(0644), ec);
        fs::remove(pkg, ec);
    }
}

// Unlike a read-only package, a read-only RAM file does not stop the save: it is logged and keeps
// its old bytes, while the layout and package are written and the message appears.
TEST_F(LoadSaveTest, ARamFileThatCannotBeWrittenIsReportedAndTheLayoutSaved) {
    boards.boards[TechType::MPU4] = &board;
    emu.LayoutFileName = "Game";
    emu.Layout.Settings.LayoutName = "New";
    PutLayout("LayoutName, Old\r\n");
    Put(current / "RAM0.ram", std::string("old"));
    fs::permissions(current / "RAM0.ram", fs::perms(0444));
    loader->SaveLayout();
    EXPECT_TRUE(Logged("RAM0.ram is read-only"));
    const auto ram = Get(current / "RAM0.ram");
    EXPECT_EQ(std::string(ram.begin(), ram.end()), "old");
    const auto gam = Get(current / "Layout.gam");
    EXPECT_TRUE(std::string(gam.begin(), gam.end()).starts_with("LayoutName, New\r\n"));
    EXPECT_TRUE(fs::exists(paths->LibrariesLayouts() / "Game.oxd"));
    EXPECT_EQ(emu.View.MessageText, "Layout Saved");
    fs::permissions(current / "RAM0.ram", fs::perms(0644));
}

}  // namespace
}  // namespace orvex::layoutfiles
