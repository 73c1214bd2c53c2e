/*
 * Writes small layout packages into a temporary library folder, has a GameViewer scan it, and
 * checks what comes out. A scan yields a record for a package it has read, a list of the named
 * ones that points back into those records, the name lists a screen shows, and a line of text for
 * a package left out. Later tests go on from a scan to choosing a layout and a profile and to
 * Play, which works through hooks the tests record. The global allocation operators are replaced
 * for the whole program, so the test that measures memory must reset their counter just before its
 * scan.
 */
#include "layoutfiles/game_viewer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "library_fixture.h"
#include "platform/message_box.h"

// The largest single allocation of this test program since the last reset,
// so that a test can show what the scan holds at once.
namespace {
// Atomic because allocations may come from more than one thread. It is constant-initialised, so
// allocations made by other static initialisers before main already find it valid.
std::atomic<size_t> gLargestAllocation{0};
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global form for the whole program. The default array form forwards here and is
// counted too; the over-aligned forms are separate functions and are not.
void* operator new(size_t n) {
    size_t seen = gLargestAllocation.load();
    // A failed exchange loads the current value into seen, so the test against n is made afresh.
    // The loop ends when n is stored or another thread has recorded something at least as large.
    while (n > seen && !gLargestAllocation.compare_exchange_weak(seen, n)) {
    }
    // malloc(0) may return null, which would look like a lack of memory here, so a request for
    // nothing asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The library's own allocations come through the no-throw form: it too
// must take from malloc, since every delete here gives back to free.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    size_t seen = gLargestAllocation.load();
    while (n > seen && !gLargestAllocation.compare_exchange_weak(seen, n)) {
    }
    // Failure goes back as null: this form is noexcept, and a throw would end the program.
    return std::malloc(n ? n : 1);
}
// Called by the language when a constructor throws inside a no-throw new expression, so it has to
// match the malloc above.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The size is not needed, since free finds the extent of the block itself. The form must still be
// replaced along with the others, because the compiler may choose it for complete types.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace orvex::frontend::test {
namespace {

using layoutfiles::GameViewer;
using layoutfiles::GameViewerHooks;

// Each test gets its own library folder, message recorder and viewer. Packages must be written
// before Scan is called, as the viewer sees what is on disk at that moment.
class GameViewerTest : public ::testing::Test {
  protected:
    GameViewer& Scan() {
        viewer.ScanLayouts();
        return viewer;
    }
    // The order of these members matters: viewer is initialised from lib and boxes, so both must
    // be declared before it, and they are then destroyed after it.
    TempLibrary lib;
    platform::RecordingMessageBoxes boxes;
    GameViewer viewer{lib.Layouts(), lib.Roms(), boxes};
};

TEST_F(GameViewerTest, EmptyLibraryGivesNoRecordsAndEmptyLists) {
    Scan();
    EXPECT_TRUE(viewer.Records().empty());
    EXPECT_EQ(viewer.List().Count(), 0);
    EXPECT_TRUE(viewer.Lists()[0].empty());
}

TEST_F(GameViewerTest, MissingLibraryFolderScansNothing) {
    // The folder is never created; the scan has to come back with an empty list and not throw.
    GameViewer missing{lib.Layouts() / "absent", lib.Roms(), boxes};
    missing.ScanLayouts();
    EXPECT_EQ(missing.List().Count(), 0);
}

TEST_F(GameViewerTest, ExtensionCaseAndOtherFiles) {
    // Added in the order b, a so that the sorted result below cannot come from the order of
    // writing. The extension matches in either case, while "c.oxd.bak" ends in another extension
    // and is passed over.
    lib.AddPackage("b.OXD", NamedLayout("Upper"));
    lib.AddPackage("a.oxd", NamedLayout("Lower"));
    lib.AddPackage("c.oxd.bak", NamedLayout("Backup"));
    lib.AddRawFile("notes.txt", {'x'});
    Scan();
    // File names lose their extension here, whichever case it had.
    EXPECT_EQ(viewer.FileNameList(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(viewer.Lists()[0], (std::vector<std::string>{"Lower", "Upper"}));
}

TEST_F(GameViewerTest, UnnamedAndDamagedPackagesKeepRecordsButAreNotListed) {
    lib.AddPackage("a.oxd", NamedLayout("First"));
    lib.AddPackage("b.oxd", "TechSelect,3\r\n");  // no LayoutName
    lib.AddRawFile("c.oxd", {'O', 'R', 'V', 'E', 'X', 0, 1, 2});
    lib.AddPackage("d.oxd", NamedLayout("Last"));
    Scan();
    // Records and file names count all four packages, the list just the two with a readable name.
    // Positions in the two therefore drift apart: list position 1 is "d.oxd", but record 1 is
    // "b.oxd".
    ASSERT_EQ(viewer.Records().size(), 4u);
    EXPECT_EQ(viewer.FileNameList().size(), 4u);
    ASSERT_EQ(viewer.List().Count(), 2);
    // List position 1 stands for record 3: every lookup goes through it.
    EXPECT_EQ(viewer.List().Entries[1].RecordIndex, 3);
    EXPECT_EQ(viewer.RecordAt(1)->LayoutName, "Last");
    EXPECT_EQ(viewer.PackageAt(1).filename(), "d.oxd");
    // Record 2 exists, but the list ends at position 1. The argument is a list position, so this
    // is out of range and gives null.
    EXPECT_EQ(viewer.RecordAt(2), nullptr);
    // Each one left out is named, with what is wrong, for the error list.
    ASSERT_EQ(viewer.DamagedPackages().size(), 2u);
    EXPECT_EQ(viewer.DamagedPackages()[0],
              "The layout package \"b.oxd\" in the layouts library is left out of the library: "
              "its description names no layout. Replace it with a good copy.");
    EXPECT_EQ(viewer.DamagedPackages()[1],
              "The layout package \"c.oxd\" in the layouts library is left out of the library: "
              "it is damaged and its description cannot be read. Replace it with a good copy.");
    // Were the lines of the first scan kept, there would be four here.
    Scan();
    EXPECT_EQ(viewer.DamagedPackages().size(), 2u) << "a new scan starts a new list";
}

// The box a person gets when the layout they chose does not start cleanly.
TEST(LoadProblemText, NamesTheLayoutItsFileWhatWentWrongAndWhatToDo) {
    layoutfiles::LocalGameRecord record;
    record.LayoutName = "Demo";
    record.PlatformName = "MPU4";
    record.ProgramRomStatus = "Found";
    const std::filesystem::path roms = "/home/p/.local/share/orvex/Libraries/ROMs";
    struct Case {
        const char* romStatus;
        bool platformRuns;
        std::vector<std::string> errors;
        std::string text;
    };
    // No problem gives an empty text, which means no box. A missing ROM or a platform that does
    // not run says "cannot run"; load errors say "started with errors". With six errors the first
    // four are quoted and the other 6 - 4 = 2 are counted.
    const Case cases[] = {
        {"Found", true, {}, ""},
        {"Missing",
         true,
         {},
         "The layout \"Demo\" (demo.oxd) cannot run.\n\nProgram ROMs it names are missing. Put "
         "the ROM files into /home/p/.local/share/orvex/Libraries/ROMs and choose the layout "
         "again."},
        {"Found",
         false,
         {},
         "The layout \"Demo\" (demo.oxd) cannot run.\n\nIts platform, MPU4, is not one this "
         "version of Orvex runs. Choose a layout of another platform."},
        {"Found",
         true,
         {"Demo: LoadLayout 62 Input past end of file"},
         "The layout \"Demo\" (demo.oxd) started with errors.\n\nWhat went wrong:\nDemo: "
         "LoadLayout 62 Input past end of file\n\nIf the machine does not play, the package may "
         "be damaged: replace it with a good copy."},
        {"Found",
         true,
         {"1", "2", "3", "4", "5", "6"},
         "The layout \"Demo\" (demo.oxd) started with errors.\n\nWhat went wrong:\n1\n2\n3\n4\n"
         "(2 more in the Errors window)\n\nIf the machine does not play, the package may be "
         "damaged: replace it with a good copy."},
    };
    for (const Case& c : cases) {
        // One record serves all the cases, so the status is set afresh each time. Whether the
        // platform runs comes from the argument and not from the record's platform name.
        record.ProgramRomStatus = c.romStatus;
        EXPECT_EQ(layoutfiles::LoadProblemText(record, "demo.oxd", c.platformRuns, c.errors, roms),
                  c.text);
    }
}

TEST_F(GameViewerTest, LibraryIsNotCappedAtOneHundred) {
    for (int i = 0; i < 105; ++i) {
        // Counting from 1000 keeps the file names the same length, l1000 to l1104, so name order
        // is also number order. With plain numbers "l10" would sort before "l2" and the entry
        // checked at position 104 would be another one.
        lib.AddPackage(Tag("l", 1000 + i) + ".oxd", NamedLayout(Tag("Layout ", i)));
    }
    Scan();
    ASSERT_EQ(viewer.List().Count(), 105);
    EXPECT_EQ(viewer.List().Entries[104].LayoutName, "Layout 104");
}

// Past the count of packages read, the rest in name order are left out,
// said in one line; a library at the count is read whole.
TEST_F(GameViewerTest, TheLibraryReadsAtMostItsCountOfPackages) {
    for (int i = 0; i < 4; ++i) lib.AddPackage(Tag("p", i) + ".oxd", NamedLayout(Tag("L", i)));
    struct Case {
        size_t count;
        std::vector<std::string> listed;
        std::vector<std::string> lines;
    };
    // Four packages against a count of four is still within bounds and gives no line. Against
    // three, the last in name order is dropped, and the line names the last one read.
    const Case cases[] = {
        {4, {"L0", "L1", "L2", "L3"}, {}},
        {3,
         {"L0", "L1", "L2"},
         {"The layouts library holds 4 packages, more than the 3 it reads: the 1 after \"p2.oxd\" "
          "in name order are left out of the library. Move some packages to another folder to "
          "see the others."}},
    };
    for (const Case& c : cases) {
        layoutfiles::LibraryBounds bounds;
        bounds.packages = c.count;
        GameViewer bounded{lib.Layouts(), lib.Roms(), boxes, bounds};
        bounded.ScanLayouts();
        EXPECT_EQ(bounded.Lists()[0], c.listed) << c.count;
        // Packages past the count get no file name either, unlike those left out for their
        // description's size, which keep theirs.
        EXPECT_EQ(bounded.FileNameList().size(), c.listed.size()) << c.count;
        EXPECT_EQ(bounded.DamagedPackages(), c.lines) << c.count;
    }
}

// The bytes of descriptions unpacked at start are known from each
// directory; a package that would pass the budget is left out and named,
// and a later one that fits is still read.
TEST_F(GameViewerTest, TheDescriptionsUnpackedAtStartHaveABudget) {
    // Only the middle package is large, so leaving it out or reading it decides what room is left
    // for the last one.
    const std::string a = NamedLayout("A"), c = NamedLayout("C"),
                      big =
                          NamedLayout("Big", "LayoutNotes," + std::string(3u << 20, 'n') + "\r\n");
    lib.AddPackage("a.oxd", a);
    lib.AddPackage("b.oxd", big);
    lib.AddPackage("c.oxd", c);
    const uint64_t all = a.size() + big.size() + c.size();
    struct Case {
        uint64_t budget;
        std::vector<std::string> listed;
        size_t lines;
    };
    // Packages are charged in name order, and one left out costs nothing. At a + c, "Big" does not
    // fit, and C then uses the budget to its last byte. One byte less and C is refused as well,
    // giving two lines; at all - 1, Big fits and C alone is a byte over.
    const Case cases[] = {
        {all, {"A", "Big", "C"}, 0},
        {all - 1, {"A", "Big"}, 1},
        {a.size() + c.size(), {"A", "C"}, 1},
        {a.size() + c.size() - 1, {"A"}, 2},
    };
    for (const Case& k : cases) {
        layoutfiles::LibraryBounds bounds;
        bounds.descriptionBytes = k.budget;
        GameViewer bounded{lib.Layouts(), lib.Roms(), boxes, bounds};
        bounded.ScanLayouts();
        EXPECT_EQ(bounded.Lists()[0], k.listed) << k.budget;
        // A package refused for its size keeps its file name, so all three remain whatever the
        // budget.
        EXPECT_EQ(bounded.FileNameList().size(), 3u) << k.budget;
        ASSERT_EQ(bounded.DamagedPackages().size(), k.lines) << k.budget;
    }
    layoutfiles::LibraryBounds bounds;
    // After A is charged, 3 MiB plus the size of C is left. Big's notes alone take 3 MiB, and its
    // name and field labels are longer than C's whole description, so it is refused. The message
    // still says 3 MiB: the odd bytes of the budget do not show.
    bounds.descriptionBytes = (3u << 20) + a.size() + c.size();
    GameViewer bounded{lib.Layouts(), lib.Roms(), boxes, bounds};
    bounded.ScanLayouts();
    EXPECT_EQ(bounded.DamagedPackages().at(0),
              "The layout package \"b.oxd\" in the layouts library is left out of the library: "
              "its description of " +
                  std::to_string(big.size()) +
                  " bytes would take the descriptions read at start past 3 MiB. Move packages "
                  "with large descriptions to another folder.");
}

// Past the library's budget of kept text, each text is kept to what a
// screen can show of it, cut between characters; before it, as read.
TEST_F(GameViewerTest, PastTheKeptTextBudgetTextsAreKeptToWhatAScreenShows) {
    // One ASCII byte, then two-byte characters: the cut falls inside one.
    std::string notes = "x";
    // One byte in the package, but two once converted to UTF-8, so 501 bytes read become 1 + 2 *
    // 500 = 1001 bytes kept.
    for (int i = 0; i < 500; ++i) notes += '\xA3';
    // Built by adding whole characters while they fit, so it never ends in half of one. Were the
    // limit 10 bytes, it would stop at 1 + 2 * 4 = 9.
    std::string shownNotes = "x";
    while (shownNotes.size() + 2 <= layoutfiles::kShownText) shownNotes += "\u00A3";
    lib.AddPackage("a.oxd", NamedLayout("First", "LayoutNotes," + notes + "\r\n"));
    lib.AddPackage("b.oxd", NamedLayout("Second", "LayoutNotes," + notes + "\r\n"));
    // 5 + 1001 = 1006 bytes for the first package; the second needs 1007.
    const uint64_t each = 5 + (1 + 2 * 500);  // "First" and the notes in UTF-8
    struct Case {
        uint64_t budget;
        size_t secondNotes;
    };
    // 1006 + 1007 = 2013 is exactly 2 * each + 1, so both are kept as read. At 2012 the second is
    // one byte over and its notes are cut.
    const Case cases[] = {
        {2 * each + 1, 1 + 2 * 500},  // "Second" is a byte longer than "First"
        {2 * each, shownNotes.size()},
    };
    for (const Case& c : cases) {
        layoutfiles::LibraryBounds bounds;
        bounds.keptText = c.budget;
        GameViewer bounded{lib.Layouts(), lib.Roms(), boxes, bounds};
        bounded.ScanLayouts();
        ASSERT_EQ(bounded.List().Count(), 2) << c.budget;
        // The first package was within the budget when it was read, and passing the budget later
        // does not shorten it.
        EXPECT_EQ(bounded.List().Entries[0].Notes.size(), 1u + 2 * 500) << c.budget;
        EXPECT_EQ(bounded.List().Entries[1].Notes.size(), c.secondNotes) << c.budget;
        EXPECT_EQ(bounded.List().Entries[1].LayoutName, "Second");
        // A shortened text is not damage: the package stays listed and gets no line.
        EXPECT_TRUE(bounded.DamagedPackages().empty());
    }
    // The loop compared lengths; this scan at the tighter budget compares the bytes, which shows
    // that the cut fell between characters.
    layoutfiles::LibraryBounds bounds;
    bounds.keptText = 2 * each;
    GameViewer bounded{lib.Layouts(), lib.Roms(), boxes, bounds};
    bounded.ScanLayouts();
    EXPECT_EQ(bounded.List().Entries[1].Notes, shownNotes);
}

// The library keeps the start of each text, far more than a screen shows:
// a package whose notes run to megabytes costs the library kilobytes.
TEST_F(GameViewerTest, TheLibraryKeepsTheStartOfAHugeTextOnly) {
    const std::string notes = "Line one of the notes " + std::string(3u << 20, 'n');
    // The short machine notes come after both huge texts, so they are found only if reading goes
    // on to the end of a line whose kept part is already full.
    lib.AddPackage("a.oxd", "LayoutName," + std::string(100000, 'A') + "\r\nLayoutNotes," + notes +
                                "\r\nLayoutMachineNotes,\xA3 short\r\n");
    Scan();
    ASSERT_EQ(viewer.List().Count(), 1);
    const layoutfiles::LocalGameEntry& e = viewer.List().Entries[0];
    EXPECT_EQ(e.Notes, notes.substr(0, layoutfiles::kMaxKeptText));
    EXPECT_EQ(e.LayoutName.size(), layoutfiles::kMaxKeptText);
    EXPECT_EQ(e.MachineNotes, "\u00A3 short");
    EXPECT_EQ(viewer.Records().at(0).Notes.size(), layoutfiles::kMaxKeptText);
}

// The scan reads a description a piece at a time: a package whose notes
// unpack to megabytes never has them in memory, whole or in large part.
TEST_F(GameViewerTest, TheScanNeverHoldsAHugeDescription) {
    // The name and the platform come after the notes, so the scan cannot stop early: it has to
    // pass through all 8 MiB to find them.
    lib.AddPackage("a.oxd", "LayoutNotes," + std::string(8u << 20, 'n') +
                                "\r\nLayoutName,After the notes\r\nTechSelect,3\r\n");
    // The reset must follow AddPackage, since building the 8 MiB string went through the counting
    // operator new and would fail the check.
    gLargestAllocation = 0;
    Scan();
    // The limit of 1 MiB is an eighth of the notes. It bounds the largest single allocation, not
    // the sum of them.
    EXPECT_LT(gLargestAllocation.load(), size_t{1} << 20);
    ASSERT_EQ(viewer.List().Count(), 1);
    EXPECT_EQ(viewer.List().Entries[0].LayoutName, "After the notes");
    EXPECT_EQ(viewer.List().Entries[0].PlatformName, "Scorp2");
    EXPECT_EQ(viewer.List().Entries[0].Notes, std::string(layoutfiles::kMaxKeptText, 'n'));
}

// Its CRC is only known once the description has gone by: nothing read
// before is kept.
TEST_F(GameViewerTest, ADescriptionFailingItsCrcIsNotTaken) {
    lib.AddPackage("a.oxd", NamedLayout("Damaged"));
    {
        // Opened for both reading and writing, because opening for output alone would empty the
        // file.
        std::fstream file(lib.Layouts() / "a.oxd", std::ios::binary | std::ios::in | std::ios::out);
        file.seekg(7 + 5);  // the first byte of element 0's data CRC
        const char byte = static_cast<char>(file.get());
        // Reading moved the position on by one. The seek returns to the same byte, and a file
        // stream also needs one between a read and a write.
        file.seekp(7 + 5);
        // Inverting the byte changes it whatever its value was, so the stored CRC is sure to be
        // wrong.
        file.put(static_cast<char>(~byte));
    }
    // The stream was closed at the end of its block, so the changed byte is in the file before the
    // scan opens it.
    Scan();
    EXPECT_EQ(viewer.List().Count(), 0);
    // The record stays, keeping its place for the file, but its name is empty although the text
    // itself could be unpacked.
    ASSERT_EQ(viewer.Records().size(), 1u);
    EXPECT_EQ(viewer.Records()[0].LayoutName, "");
    ASSERT_EQ(viewer.DamagedPackages().size(), 1u);
    EXPECT_NE(viewer.DamagedPackages()[0].find("it is damaged"), std::string::npos);
}

TEST_F(GameViewerTest, HeaderFieldsAndTheirRules) {
    lib.AddPackage("a.oxd",
                   "LayoutName,Test Machine\r\n"
                   "TechSelect,2.5\r\n"
                   "LayoutAuthor,NULL\r\n"
                   "LayoutManufacturerName,Maker\r\n"
                   "LayoutManufactureYear,NULL\r\n"
                   "LayoutVersionNum,1.5\r\n"
                   "LayoutNotes,NULL\r\n"
                   "LayoutMachineNotes,Some notes\r\n"
                   "LayoutNativeX,1024\r\nLayoutNativeY,768\r\n"
                   "LayoutMachineW,900\r\nLayoutMachineH,x\r\n"
                   "DecalName,0,Standard\r\nDecalName,3,Empty\r\n"
                   "DecalName,16,Outside\r\nLayoutName,Renamed\r\n");
    Scan();
    const auto& r = viewer.Records().at(0);
    // The last of two LayoutName lines wins. It also follows a width that is no number and a
    // DecalName place outside 0 to 15, so neither of those ends the reading.
    EXPECT_EQ(r.LayoutName, "Renamed");
    // 2.5 is stored as the whole number 2, and the platform name follows from that number.
    EXPECT_EQ(r.TechType, 2);
    EXPECT_EQ(r.PlatformName, "System83");
    // NULL stands for no text in the author and the notes, but the year keeps the word as it was
    // written.
    EXPECT_EQ(r.Author, "");
    EXPECT_EQ(r.Year, "NULL");
    EXPECT_EQ(r.Notes, "");
    EXPECT_EQ(r.MachineNotes, "Some notes");
    EXPECT_EQ(r.NativeWidth, 1024);
    EXPECT_EQ(r.MachineWidth, 900);
    EXPECT_EQ(r.MachineHeight, 0);  // not a number
    EXPECT_EQ(r.ProfileName[3], "Empty");
    EXPECT_EQ(viewer.List().Entries[0].Version, "1.5");
}

TEST_F(GameViewerTest, PlatformNamesAndVersionText) {
    struct Case {
        const char* tech;
        const char* platform;
        const char* version;
        const char* shown;
    };
    // Numbers 12 and -1 lie above and below the known platforms and give the same error name. The
    // version is shown with one decimal, so "2" becomes "2.0" and "0.24" becomes "0.2"; an empty
    // one counts as zero.
    const Case cases[] = {
        {"0", "MPU4", "2", "2.0"},
        {"9", "System85", "0.24", "0.2"},
        {"12", "UNKNOWN/ERROR!", "", "0.0"},
        {"-1", "UNKNOWN/ERROR!", "3.05", "3.0"},
    };
    for (const Case& c : cases) {
        // A fresh library for each case, so that the package of the case before is not scanned
        // too.
        TempLibrary one;
        one.AddPackage("a.oxd", std::string("LayoutName,X\r\nTechSelect,") + c.tech +
                                    "\r\nLayoutVersionNum," + c.version + "\r\n");
        GameViewer v{one.Layouts(), one.Roms(), boxes};
        v.ScanLayouts();
        ASSERT_EQ(v.List().Count(), 1) << c.tech;
        EXPECT_EQ(v.List().Entries[0].PlatformName, c.platform) << c.tech;
        EXPECT_EQ(v.List().Entries[0].Version, c.shown) << c.version;
    }
}

TEST_F(GameViewerTest, RomStatusTexts) {
    struct Case {
        const char* lines;
        const char* program;
        const char* sound;
    };
    // With no ROM named, the program status is "Found" but the sound status is "No Roms Set".
    // HERE.BIN finds here.bin, so case does not matter. A path leading out of the ROM folder
    // counts as missing even though that package exists. In the last row the places 9 and 4 are
    // out of range, so gone.bin is ignored and not reported missing.
    const Case cases[] = {
        {"ProRom,0,0,NULL\r\nSndRom,0,NULL\r\nSndRom,1,NULL\r\n", "Found", "No Roms Set"},
        {"ProRom,0,0,here.bin\r\nSndRom,0,here.bin\r\n", "Found", "Found"},
        {"ProRom,2,1,gone.bin\r\nSndRom,3,gone.bin\r\n", "Missing", "Missing"},
        {"ProRom,0,0,HERE.BIN\r\n", "Found", "No Roms Set"},
        {"ProRom,0,0,../Layouts/a.oxd\r\n", "Missing", "No Roms Set"},
        {"ProRom,0,9,gone.bin\r\nSndRom,4,gone.bin\r\n", "Found", "No Roms Set"},
    };
    for (const Case& c : cases) {
        TempLibrary one;
        one.AddRom("here.bin");
        one.AddPackage("a.oxd", NamedLayout("X", c.lines));
        GameViewer v{one.Layouts(), one.Roms(), boxes};
        v.ScanLayouts();
        ASSERT_EQ(v.Records().size(), 1u);
        EXPECT_EQ(v.Records()[0].ProgramRomStatus, c.program) << c.lines;
        EXPECT_EQ(v.Records()[0].SoundRomStatus, c.sound) << c.lines;
    }
}

TEST_F(GameViewerTest, CutShortDescriptionKeepsWhatWasRead) {
    // The last line stops before its name and has no line end. The complete lines before it still
    // count, and the package is listed.
    lib.AddPackage("a.oxd", "LayoutName,Kept\r\nLayoutAuthor,Someone\r\nDecalName,2");
    Scan();
    ASSERT_EQ(viewer.List().Count(), 1);
    EXPECT_EQ(viewer.List().Entries[0].Author, "Someone");
}

TEST_F(GameViewerTest, SelectionFillsProfilesAndGatesPlay) {
    lib.AddPackage("a.oxd", NamedLayout("X", "DecalName,1,Second\r\n"));
    Scan();
    viewer.SelectLayout(0);
    // All sixteen places are shown, named or not, so a position in this list is also the profile's
    // number.
    ASSERT_EQ(viewer.Lists()[4].size(), 16u);
    EXPECT_EQ(viewer.Lists()[4][1], "1: Second");
    EXPECT_EQ(viewer.Lists()[4][15], "15: ");
    // Choosing a layout is not enough: Play also needs a profile.
    EXPECT_FALSE(viewer.PlayEnabled());
    viewer.SelectProfile(1);
    EXPECT_TRUE(viewer.PlayEnabled());
    // A position outside the list clears the choice made before, and the profiles and Play go with
    // it.
    viewer.SelectLayout(7);  // outside the list
    EXPECT_FALSE(viewer.LayoutSelection());
    EXPECT_TRUE(viewer.Lists()[4].empty());
}

TEST_F(GameViewerTest, PlayHandsTheSelectionToTheLoader) {
    lib.AddPackage("a.oxd", NamedLayout("First"));
    lib.AddPackage("z.oxd", NamedLayout("Second"));
    Scan();
    std::vector<std::string> steps;
    GameViewerHooks hooks;
    hooks.EnterLoadingScreen = [&] { steps.push_back("loading screen"); };
    hooks.SetCurrentProfile = [&](int32_t p) { steps.push_back(Tag("profile ", p)); };
    hooks.SetLayoutFileName = [&](const std::string& n) { steps.push_back("name " + n); };
    hooks.AddProgress = [&](std::string_view t) { steps.push_back(std::string(t)); };
    hooks.ExtractPackage = [&](const std::filesystem::path& p) {
        steps.push_back("extract " + p.filename().string());
    };
    hooks.LoadLayout = [&] { steps.push_back("load"); };

    // Without a selection Play returns before calling a hook, so not even the loading screen is
    // entered.
    viewer.Play(hooks);  // nothing selected
    EXPECT_TRUE(steps.empty());

    // List position 1 is z.oxd. Its file name and layout name differ, so the steps below show
    // which of the two is used where.
    viewer.SelectLayout(1);
    viewer.SelectProfile(4);
    viewer.Play(hooks);
    // The order is part of the contract: the profile and file name are set before the package is
    // extracted, and the load comes last. The name and the extraction use the file, "z", while the
    // progress text "Second.oxd" is made from the layout's name.
    EXPECT_EQ(steps, (std::vector<std::string>{"loading screen", "profile 4", "name z",
                                               "Set File Name", "Second.oxd", "Set List Index",
                                               "Enabled Counter", "extract z.oxd", "load"}));
    // Play uses up the selection, so another start needs a new choice.
    EXPECT_FALSE(viewer.LayoutSelection());
    EXPECT_FALSE(viewer.PlayEnabled());
}

TEST_F(GameViewerTest, PlayWhileALayoutRunsIsRefused) {
    lib.AddPackage("a.oxd", NamedLayout("First"));
    Scan();
    viewer.SelectLayout(0);
    viewer.SelectProfile(0);
    int loads = 0;
    int screens = 0;
    GameViewerHooks hooks;
    hooks.GameRunning = [] { return true; };
    hooks.EnterLoadingScreen = [&] { ++screens; };
    hooks.LoadLayout = [&] { ++loads; };
    viewer.Play(hooks);
    // The loading screen is entered before the running layout is noticed, so it counts one even
    // though the load is refused.
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(loads, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "You must exit the existing layout before you can load a new layout");
    EXPECT_EQ(boxes.shown[0].title, "Orvex");
}

// The scan reads each package, so the package it read last is the one a
// load from no package (the wizard's) is judged by.
TEST_F(GameViewerTest, TheLastPackageReadGivesTheVersion) {
    Scan();
    // With no package read there is no version, which is told apart from a version of zero.
    EXPECT_EQ(viewer.LastPackageVersion(), std::nullopt);
    lib.AddPackage("a.oxd", NamedLayout("New"));
    lib.AddPackage("b.oxd", "TechSelect,3\r\n");  // read, though not listed
    // Package a has version 10009, so 10005 can only have come from b, the later of the two in
    // name order.
    lib.SetVersion("b.oxd", 10005);
    lib.AddRawFile("c.oxd", {'O', 'R', 'V'});  // too short to hold a version
    Scan();
    // c.oxd comes last in name order but yields no version, so the one from b stands.
    EXPECT_EQ(viewer.LastPackageVersion(), 10005);
    // Starts at a value no package here has, so the check below shows that the call wrote to it.
    int32_t version = -1;
    EXPECT_TRUE(layoutfiles::ReadPackageElement(lib.Layouts() / "a.oxd", 0, &version));
    EXPECT_EQ(version, 10009);
    EXPECT_FALSE(layoutfiles::ReadPackageElement(lib.Layouts() / "b.oxd", 300, &version));
    EXPECT_EQ(version, 10005) << "an absent element still shows the package's version";
}

TEST_F(GameViewerTest, PackageElementsReadInMemory) {
    lib.AddPackage("a.oxd", NamedLayout("X"), {{31, {9, 8, 7}}});
    EXPECT_EQ(layoutfiles::ReadPackageElement(lib.Layouts() / "a.oxd", 31),
              (std::vector<uint8_t>{9, 8, 7}));
    // An element the package does not hold and a file that does not exist both give an empty
    // result and no exception.
    EXPECT_FALSE(layoutfiles::ReadPackageElement(lib.Layouts() / "a.oxd", 300));
    EXPECT_FALSE(layoutfiles::ReadPackageElement(lib.Layouts() / "none.oxd", 0));
}

}  // namespace
}  // namespace orvex::frontend::test
