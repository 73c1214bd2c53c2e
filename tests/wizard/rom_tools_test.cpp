// The ROM library imports (a name already taken by other bytes is never
// silently reused) and the ROM change tools.

#include <fstream>
#include <iterator>

#include "wizard/rom_library.h"
#include "wizard_fixture.h"

namespace orvex::wizard::test {
namespace {

// Reads the file in binary mode so no byte is translated. A file that cannot be opened gives an
// empty vector, which then fails the comparison with the expected bytes.
std::vector<char> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One call of ImportRom: what the library holds beforehand, what the user entered, and what must
// come back.
struct ImportCase {
    const char* name;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> library;  // already there
    // The name as typed; it may carry a folder, of which the import keeps just the last part.
    std::string box;
    bool chooseFile;  // the user chose a file with bytes {9, 9}
    bool ok;
    // Checked only when the import succeeds; failing cases leave it empty.
    std::string storedName;
    // False when a file already in the library serves the import, so nothing new was written.
    bool copied;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.name;
}

class RomImports : public WizardFixture, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(RomImports, NameAndLibraryAsExpected) {
    const ImportCase& c = GetParam();
    for (const auto& [name, bytes] : c.library) WriteFile("home/Libraries/ROMs/" + name, bytes);
    // An empty path stands for no file chosen.
    const fs::path chosen = c.chooseFile ? WriteFile("chosen/pick.bin", {9, 9}) : fs::path();
    const RomImport import = ImportRom(Library(), c.box, chosen);
    EXPECT_EQ(import.ok, c.ok) << import.why;
    EXPECT_EQ(import.copied, c.copied);
    // A refused import must give its reason; there is no stored name or library file to check
    // after it.
    if (!c.ok) {
        EXPECT_FALSE(import.why.empty());
        return;
    }
    EXPECT_EQ(import.name, c.storedName);
    // Holds for copied and reused files alike: whatever name comes back, the file under it has the
    // chosen bytes.
    if (c.chooseFile) {
        EXPECT_EQ(Bytes(Library() / import.name), (std::vector<char>{9, 9}));
    }
    // A library file of the box's name keeps its own bytes.
    for (const auto& [name, bytes] : c.library)
        EXPECT_EQ(Bytes(Library() / name), std::vector<char>(bytes.begin(), bytes.end()));
}

// A taken name gets a number: with {1} in game.p1 and {2} in game_2.p1, the chosen {9, 9} goes to
// game_3.p1. If game_2.p1 already holds {9, 9}, it is used again and nothing is copied. Names
// match without regard to case and keep the library's spelling. A folder typed with backslashes is
// dropped, and a last part of ".." is refused even with a file chosen.
INSTANTIATE_TEST_SUITE_P(
    Wizard, RomImports,
    ::testing::Values(
        ImportCase{"NewName", {}, "game.p1", true, true, "game.p1", true},
        ImportCase{
            "SameBytesReused", {{"game.p1", {9, 9}}}, "game.p1", true, true, "game.p1", false},
        ImportCase{
            "OtherBytesGetAFreeName", {{"game.p1", {1}}}, "game.p1", true, true, "game_2.p1", true},
        ImportCase{"FreeNameTakenToo",
                   {{"game.p1", {1}}, {"game_2.p1", {2}}},
                   "game.p1",
                   true,
                   true,
                   "game_3.p1",
                   true},
        ImportCase{"EarlierCopyReused",
                   {{"game.p1", {1}}, {"game_2.p1", {9, 9}}},
                   "game.p1",
                   true,
                   true,
                   "game_2.p1",
                   false},
        ImportCase{
            "CaseOfTheLibraryKept", {{"GAME.P1", {9, 9}}}, "game.p1", true, true, "GAME.P1", false},
        ImportCase{"NoFileChosenLibraryHasIt",
                   {{"game.p1", {1}}},
                   "game.p1",
                   false,
                   true,
                   "game.p1",
                   false},
        ImportCase{"NoFileChosenNoneInLibrary", {}, "game.p1", false, false, "", false},
        ImportCase{"BoxWithFolder", {}, "C:\\roms\\game.p1", true, true, "game.p1", true},
        ImportCase{"NotAFileName", {}, "roms\\..", true, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

using RomImport_ = WizardFixture;

TEST_F(RomImport_, CopyFailureIsReported) {
    const fs::path chosen = WriteFile("chosen/pick.bin", {9});
    // The library's place is taken by a file: nothing can be copied into it.
    const fs::path notAFolder = WriteFile("blocked", {0});
    // The chosen file is readable here, so the failure comes from the destination.
    const RomImport import = ImportRom(notAFolder, "game.p1", chosen);
    EXPECT_FALSE(import.ok);
    EXPECT_FALSE(import.why.empty());
    // The reverse: the library is usable but the source does not exist, and the reason says so.
    const RomImport gone = ImportRom(Library(), "game.p1", root / "missing.bin");
    EXPECT_FALSE(gone.ok);
    EXPECT_NE(gone.why.find("cannot be read"), std::string::npos);
}

using RomTools = WizardFixture;

TEST_F(RomTools, OkWithUnchangedNamesCountsEveryFilledBox) {
    // The library needs all four files, because a name without a chosen file is accepted only if
    // the library has it.
    for (const char* name : {"a.p1", "b.p1", "c.p1", "d.p1"})
        WriteFile(std::string("home/Libraries/ROMs/") + name, {1});
    roms.program = {"a.p1", "b.p1", "c.p1", "d.p1"};
    gameRunning = true;
    // A path left from earlier use; if it stayed, OK would import that file for slot 1 instead of
    // finding b.p1 in the library.
    romPaths.WizardProgramROMPaths[1] = "/left/over";
    form->Show();
    form->ChangeROMsCmd_Click(RomKind::Program);
    EXPECT_EQ(form->Page(), WizardPage::ChangeProgFrame);
    EXPECT_EQ(romPaths.WizardProgramROMPaths[1], "");  // the tool starts with no choices
    // The tool's boxes follow the wizard's own four in the same array, so slot 1 is box 4 + 1 = 5.
    EXPECT_EQ(form->Answers.TRom[5], "b.p1");
    form->Ok();
    // A filled box counts as a change even when its name stayed the same.
    EXPECT_EQ(LastMessage(), "4 changes were made successfully");
    // One reload covers the four slots; the 0 is the number of RomKind::Program.
    EXPECT_EQ(roms.calls, std::vector<std::string>{"Reload0"});
    EXPECT_FALSE(form->Loaded());
}

TEST_F(RomTools, FailedSlotKeepsItsNameAndIsReported) {
    WriteFile("home/Libraries/ROMs/a.p1", {1});
    WriteFile("home/Libraries/ROMs/b.p1", {1});
    roms.dotMatrix = {"a.p1", "b.p1", "", ""};
    gameRunning = true;
    form->Show();
    form->ChangeROMsCmd_Click(RomKind::DotMatrix);
    // Slot 1: a different file of the same name; slot 2: a name with no file.
    const fs::path newer = WriteFile("pick/b.p1", {7});
    // Queued before browsing, since the scripted dialog cancels when it has no answer waiting.
    dialogs.answers.push_back(newer);
    form->BrowseRom(RomKind::DotMatrix, 5);
    // Box 6 is slot 2. The name is typed, with no file behind it, so this slot fails.
    form->Answers.DMROM[6] = "ghost.p1";
    form->Ok();
    // Slot 1 takes the free name b_2.p1 because the library's b.p1 holds {1} and the new file {7}.
    // Slot 2 keeps its old empty name.
    EXPECT_EQ(roms.dotMatrix, (std::array<std::string, 4>{"a.p1", "b_2.p1", "", ""}));
    EXPECT_EQ(Bytes(Library() / "b.p1"), std::vector<char>{1});
    // Guards the index below: the failure is shown first and the count after it.
    ASSERT_GE(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown[boxes.shown.size() - 2].text.find("ghost.p1"), std::string::npos);
    // The unchanged a.p1 and the new b_2.p1 count; the failed slot does not.
    EXPECT_EQ(LastMessage(), "2 changes were made successfully");
}

TEST_F(RomTools, SoundClearAllFromTheWizardStep) {
    roms.sound = {"s1", "s2", "", ""};
    form->Show();
    form->Answers.SROM[0] = "x";
    form->Answers.SROM[5] = "y";
    // No answer is queued for the question, and the clear goes ahead.
    form->ClearAll(RomKind::Sound);
    EXPECT_EQ(boxes.shown.front().text, "This will clear all Sound ROMs, are you sure?");
    // The recording target's ClearSoundROM just notes the call, so the emptied names were written
    // by the form through Names.
    EXPECT_EQ(roms.sound, (std::array<std::string, 4>{}));
    EXPECT_EQ(roms.calls, std::vector<std::string>{"ClearSoundROM"});
    EXPECT_EQ(LastMessage(), "Changes were made successfully");
    EXPECT_FALSE(form->Loaded());

    // No to the question changes nothing.
    roms.sound = {"s1", "", "", ""};
    // The first clear closed the window, so it is shown again.
    form->Show();
    // With No queued, both the names and the open window must stay.
    boxes.answers.push_back(platform::MsgBoxResult::No);
    form->ClearAll(RomKind::Sound);
    EXPECT_EQ(roms.sound[0], "s1");
    EXPECT_TRUE(form->Loaded());
}

TEST_F(RomTools, SoundOkHasNoCountAndBackChangesNothing) {
    WriteFile("home/Libraries/ROMs/s1", {1});
    roms.sound = {"s1", "", "", ""};
    gameRunning = true;
    form->Show();
    form->ChangeROMsCmd_Click(RomKind::Sound);
    // Leaves the tool for the start page without writing names or asking for a reload.
    form->Back();
    EXPECT_EQ(form->Page(), WizardPage::WizardFrame);
    EXPECT_EQ(roms.sound[0], "s1");
    form->ChangeROMsCmd_Click(RomKind::Sound);
    form->Ok();
    // Sound gets the message without a number, unlike the program and dot matrix tools.
    EXPECT_EQ(LastMessage(), "Changes were made successfully");
    // A single entry also shows that going back caused no reload; the 1 is the number of
    // RomKind::Sound.
    EXPECT_EQ(roms.calls, std::vector<std::string>{"Reload1"});
}

}  // namespace
}  // namespace orvex::wizard::test
