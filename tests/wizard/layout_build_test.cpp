// The layout build driven through the wizard's model: the package it saves,
// read back and run by the headless runner, the default places of lamps,
// digits, display and reels, the cleared start and a failed save.

#include <algorithm>
#include <sstream>

#include "artwork/image_toolkit.h"
#include "emulator/board_registry.h"
#include "emulator/mpu4_kit.h"
#include "headless/headless_runner.h"
#include "layoutfiles/layout_file.h"
#include "layoutfiles/package.h"
#include "platform/clock.h"
#include "wizard_fixture.h"

namespace orvex::wizard::test {
namespace {

using P = WizardPage;

// Drives the wizard's form to a finished build and reads the saved package into a second emulator.
// Checks on that copy prove what reached the file, while checks on emu and data show what the
// build left in memory.
class LayoutBuild : public WizardFixture {
  protected:
    // Goes through every page and runs the build the last OK asks for.
    BuildResult BuildThroughTheWizard(bool ticks = true) {
        // GoTo stops with the last page still open. The OK after it asks for the build, and
        // RunBuild does the work outside the form.
        GoTo(P::Classic11, ticks);
        form->Ok();
        EXPECT_EQ(form->Page(), P::MakeLayoutFrame);
        EXPECT_TRUE(form->TakeBuildRequest());
        // Taking the request also clears it, so a caller that keeps asking gets one build for one
        // OK.
        EXPECT_FALSE(form->TakeBuildRequest());
        BuildResult result = RunBuild();
        // The form learns the outcome here: a saved build closes the window, a failed one brings
        // the last page back with a message.
        form->BuildFinished(result.saved, result.why);
        return result;
    }

    // The file name follows from the names ValidAnswers fills in; change them together.
    fs::path Package() const { return home / "Libraries" / "Layouts" / "Wizard Machine.oxd"; }

    // The saved package as a fresh program reads it.
    void ReadBack(emulator::Emulator& fresh, layoutfiles::LayoutFileData& freshData) {
        // A folder apart from the build's working folder, so the layout is read from what the
        // package holds and not from files the build left behind.
        const fs::path folder = root / "readback";
        fs::create_directories(folder);
        layoutfiles::LayoutPackage reader(fresh.Errors);
        reader.ExtractPackageToCurrent(Package(), folder);
        // The targets tie the reader to this emulator and data, so they have to be made from the
        // same pair the caller inspects afterwards.
        layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(fresh, freshData, 0);
        layoutfiles::ReadLayoutFile(folder, targets, fresh.Errors);
    }

    // Compares whole lines, so spacing counts, including a space at the end.
    bool Has(const std::string& line) const {
        const auto& list = form->MakeLayoutList;
        return std::find(list.begin(), list.end(), line) != list.end();
    }
};

TEST_F(LayoutBuild, PackageHasTheDefaultPlacesAndRunsHeadless) {
    const BuildResult result = BuildThroughTheWizard();
    // Stops here on failure, since everything below reads the saved package.
    ASSERT_TRUE(result.saved) << result.why;
    EXPECT_FALSE(form->Loaded());  // the window closes after a saved build
    ASSERT_TRUE(fs::is_regular_file(Package()));
    // The build copies the browsed ROM into the library under its own file name.
    EXPECT_TRUE(fs::is_regular_file(Library() / "demo.p1"));

    platform::RecordingMessageBoxes freshBoxes;
    emulator::Emulator fresh(freshBoxes);
    layoutfiles::LayoutFileData freshData;
    ReadBack(fresh, freshData);
    const render::LayoutModel& l = fresh.Layout;
    EXPECT_EQ(l.Settings.LayoutName, "Wizard Machine");
    EXPECT_EQ(l.Settings.LayoutAuthor, "Tester");
    // The answer was entry 30 of the year list; the layout holds the year itself, not the entry's
    // number.
    EXPECT_EQ(l.Settings.LayoutManufactureYear, 1990);
    EXPECT_EQ(l.Settings.LayoutMachineW, 800);
    EXPECT_EQ(freshData.Profiles[0].ProRom[0], "demo.p1");
    // The three key answers, 4, 3 and 15, arrive unchanged in the first entry of each list.
    EXPECT_EQ(fresh.PriceKeys.DecalStake[0], 4);
    EXPECT_EQ(fresh.PriceKeys.DecalPrize[0], 3);
    EXPECT_EQ(fresh.PriceKeys.DecalPercent[0], 15);
    EXPECT_EQ(MPU4KitOf(fresh).Options.CoinDelay, 130000);
    EXPECT_EQ(MPU4KitOf(fresh).Options.MuxDrive, 1);

    struct Place {
        int lamp;
        float x, y;
    };
    // The lamps stand in four 8 x 8 blocks right of the 800 wide machine, 26 apart. Lamp 63 is
    // column 7, row 7 of the first: 802 + 7 * 26 = 984 and 2 + 7 * 26 = 184. Lamp 64 starts the
    // second block 212 to the right, lamp 128 the third 214 further down.
    for (const Place& p : {Place{0, 802, 2}, Place{63, 984, 184}, Place{64, 1014, 2},
                           Place{128, 802, 216}, Place{192, 1014, 216}, Place{255, 1196, 398}}) {
        const render::LampRecord& lamp = l.Lamps[size_t(p.lamp)];
        EXPECT_EQ(lamp.LampX, p.x) << "lamp " << p.lamp;
        EXPECT_EQ(lamp.LampY, p.y) << "lamp " << p.lamp;
        EXPECT_EQ(lamp.LampW, 24);
        EXPECT_EQ(lamp.LampDrawType, 3);
    }
    // Eight digits to a row and 34 between rows, so digits 0, 8, 16, 24 and 32 open the five rows.
    // Digit 39 ends the last one at 432 + 4 * 34 = 568.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(l.Segs7[size_t(8 * k)].Segs7Y, 432.0f + 34 * k);
    EXPECT_EQ(l.Segs7[39].Segs7X, 1040.0f);
    EXPECT_EQ(l.Segs7[39].Segs7Y, 568.0f);
    // Digit n takes the eight lamps from 8 * n, so digit 2 has 16 to 23.
    EXPECT_EQ(l.Segs7[2].Segs7AsLamp, (render::SlotArray{16, 17, 18, 19, 20, 21, 22, 23}));
    // Digit 32 would begin at lamp 256, one past the last lamp, and gets 255 instead.
    EXPECT_EQ(l.Segs7[32].Segs7AsLamp[0], 255);
    EXPECT_EQ(l.Alphas[0].AlphaX, 818.0f);
    EXPECT_EQ(l.Alphas[0].AlphaY, 610.0f);
    EXPECT_EQ(l.Alphas[0].AlphaVisible, 1);
    // The six reels stand side by side, each 80 wide, so reel 5 begins at 802 + 5 * 80 = 1202.
    for (size_t r = 0; r < 6; ++r) {
        EXPECT_EQ(l.Reels[r].ReelX, 802.0f + 80 * float(r));
        EXPECT_EQ(l.Reels[r].ReelY, 632.0f);
        EXPECT_EQ(l.Reels[r].ReelOptoE, 3);
    }
    EXPECT_EQ(fresh.Switches.At(63, 0).Name, "Switch 63");
    // The custom band of reel 1: 80 x 900 with 16 symbols.
    const layoutfiles::ReelBandGeometry& band = freshData.BandGeometry[0];
    EXPECT_EQ(band.NumSymbols, 16);
    // 900 / 16 = 56.25, stored as 56. The mask height of 169 agrees with three symbols taken
    // before rounding, 3 * 56.25 = 168.75; three times the stored 56 would give 168.
    EXPECT_EQ(band.SymbolHeight, 56);
    EXPECT_EQ(band.LampMaskHeight, 169);
    EXPECT_EQ(freshData.BandGeometry[1].SymbolHeight, 56);  // the default band

    // One line or more for each kind of import. Only the first reel was given pictures, so band 5
    // reports a default band, and program slot 2 was left empty, so it counts as not requested.
    for (const char* line :
         {"Step 1...", "Imported Program ROM 1", "ROM2 Import not requested/failed",
          "Custom 7 Seg 8 Imported", "Custom 7 Seg Glass Imported", "Custom Reel Band 0 Imported",
          "Default Reel Band 5 Imported", "Background Off Imported ", "Background On 0 Imported "})
        EXPECT_TRUE(Has(line)) << line;

    std::ostringstream out, err;
    // The home folder is passed along because its library holds the demo.p1 that the layout names.
    const int status = tools::RunHeadless(
        {"--layout", Package().string(), "--home", home.string(), "--frames", "100", "--json"}, out,
        err);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_NE(out.str().find("\"lamps\""), std::string::npos) << out.str();
}

// Every board of the registry: the build gives the layout the board's own
// wizard defaults and options, and the saved layout reads back as that
// board's.
class WizardBoard : public LayoutBuild,
                    public ::testing::WithParamInterface<emulator::BoardEntry> {};

TEST_P(WizardBoard, TheBuildGivesTheBoardItsDefaults) {
    GoTo(P::Classic11, false);
    // The board is changed after the earlier pages were passed with entry 0, just before the OK
    // that asks for the build. The list's entries are numbered like the tech values, hence the
    // plain cast.
    form->Answers.TechCombo = static_cast<int32_t>(GetParam().Tech);
    form->Ok();
    ASSERT_TRUE(form->TakeBuildRequest());
    const BuildResult result = RunBuild();
    ASSERT_TRUE(result.saved) << result.why;
    const boards::WizardDefaults& w = GetParam().Facts->Wizard;
    // Boards that want their switch window redrawn get one call from the build, the others none.
    EXPECT_EQ(switchRefreshes, w.RefreshesSwitches ? 1 : 0);
    // Fade and glow times are compared just for boards whose defaults say the wizard finishes
    // them.
    if (w.Finishes) {
        EXPECT_EQ(emu->Layout.Lamps[200].LampFadeTime, w.FadeTime);
        EXPECT_EQ(emu->Layout.Lamps[200].LampGlowTime, w.GlowTime);
    }

    platform::RecordingMessageBoxes freshBoxes;
    emulator::Emulator fresh(freshBoxes);
    layoutfiles::LayoutFileData freshData;
    ReadBack(fresh, freshData);
    EXPECT_EQ(fresh.CurrentTech, GetParam().Tech);
    const render::LayoutModel& l = fresh.Layout;
    for (const render::ReelRecord& reel : l.Reels) {
        // The reel offset is expected on all boards; the opto and bounce values belong to the
        // finishing step.
        EXPECT_EQ(reel.ReelOffset, w.ReelOffset);
        if (w.Finishes) {
            EXPECT_EQ(reel.ReelOptoS, w.OptoS);
            EXPECT_EQ(reel.ReelOptoE, w.OptoE);
            EXPECT_EQ(reel.ReelBounceSpeed, w.BounceSpeed);
        }
    }
    // Digit 1's segments: counted up from lamp 8, or down from its point's.
    EXPECT_EQ(l.Segs7[1].Segs7AsLamp[1], w.ReversedDigits ? 15 : 9);
    // The board's option block carries the wizard's coin delay.
    layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(fresh, freshData, 0);
    // Writes the layout that was read back out again as text, which makes the board's own option
    // lines visible without knowing the board's type.
    const std::string text = layoutfiles::WriteLayoutText(targets, 0.0);
    // The comparison works both ways: the line must be there for a finished board and must be
    // missing for the others.
    EXPECT_EQ(text.find("CoinDelay, 130000\r\n") != std::string::npos, w.Finishes) << text;
    const std::string glow = "GlowTime, " + std::to_string(w.GlowTime) + "\r\n";
    EXPECT_EQ(text.find(glow) != std::string::npos, w.Finishes) << text;

    // Loaded in the program, the board's lamps keep the wizard's times.
    platform::RecordingMessageBoxes loadedBoxes;
    emulator::Emulator loaded(loadedBoxes);
    platform::FakeClock clock;
    // The board services, with a clock the test controls, are installed before the layout is
    // loaded.
    loaded.InstallBoardServices({.clock = &clock});
    layoutfiles::LayoutFileData loadedData;
    LoadInTheProgram(Package(), loaded, loadedData);
    if (w.Finishes) {
        // The first and the last lamp, so a loop that stops short at either end shows up.
        for (const size_t lamp : {size_t{0}, size_t{255}}) {
            EXPECT_EQ(loaded.Layout.Lamps[lamp].LampFadeTime, w.FadeTime) << "lamp " << lamp;
            EXPECT_EQ(loaded.Layout.Lamps[lamp].LampGlowTime, w.GlowTime) << "lamp " << lamp;
        }
    }
}

// One test for each entry of the registry, so a newly registered board is covered without a change
// here.
INSTANTIATE_TEST_SUITE_P(Registry, WizardBoard, ::testing::ValuesIn(emulator::BoardEntries()),
                         [](const ::testing::TestParamInfo<emulator::BoardEntry>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ; the tech number gives both.
                             return "Tech" + std::to_string(static_cast<int32_t>(info.param.Tech));
                         });

TEST_F(LayoutBuild, AWideMachineKeepsTheGroupsBesideIt) {
    GoTo(P::Classic11, false);
    // No page's OK runs after this change, so the width goes straight to the build. The layout
    // itself stays 1024 wide.
    form->Answers.MachineWTxt = "1600";
    RunBuild();
    const render::LayoutModel& l = emu->Layout;
    // Past the canvas edge, but neither clipped nor moved.
    EXPECT_EQ(l.Reels[5].ReelX, 2002.0f);
    EXPECT_EQ(l.Reels[5].ReelW, 80);
    EXPECT_EQ(l.Lamps[0].LampX, 1602.0f);
    EXPECT_EQ(l.Lamps[255].LampX, 1996.0f);
    EXPECT_EQ(l.Segs7[39].Segs7X, 1840.0f);
    EXPECT_EQ(l.Alphas[0].AlphaX, 1618.0f);
}

TEST_F(LayoutBuild, NothingOfAnEarlierLayoutCarriesOver) {
    // One leftover is planted in each store the build fills: layout, switches, ROM profile, sound
    // data and working folder.
    emu->Layout.Lamps[5].LampButtonEnable = 1;
    emu->Layout.Settings.LayoutNotes = "old notes";
    emu->Switches.At(3, 2).Name = "old switch";
    // The answers leave this slot empty, so nothing new overwrites the old name and it has to be
    // cleared.
    data.Profiles[0].ProRom[2] = "old.p1";
    data.Sound.SndRom[0] = "old.snd";
    // Number 1 is the instance RunBuild works in.
    const fs::path work = *core::Paths(home).Current(1);
    WriteFile("home/Current/1/0BackOn3.png", {1});
    GoTo(P::Classic11, false);
    const BuildResult result = RunBuild();
    ASSERT_TRUE(result.saved) << result.why;
    EXPECT_EQ(emu->Layout.Lamps[5].LampButtonEnable, 0);
    EXPECT_TRUE(emu->Layout.Settings.LayoutNotes.empty());
    EXPECT_TRUE(emu->Switches.At(3, 2).Name.empty());
    EXPECT_TRUE(data.Profiles[0].ProRom[2].empty());
    EXPECT_TRUE(data.Sound.SndRom[0].empty());
    EXPECT_FALSE(fs::exists(work / "0BackOn3.png"));
}

// A count that reads 0 fails only the two height divisions: the band's
// pictures, its count and its widths are taken, and the heights keep what
// they held.
TEST_F(LayoutBuild, ABandCountOfNoneFailsOnlyTheHeights) {
    GoTo(P::Classic11);
    form->Answers.ReelMaskedBackNumSymbolsTxt[0] = "none";  // past the page's check
    RunBuild();
    EXPECT_TRUE(Has("Custom Reel Band 0 Imported"));
    const layoutfiles::ReelBandGeometry& band = data.BandGeometry[0];
    // The text has no number in it and reads as 0, which is stored as the count.
    EXPECT_EQ(band.NumSymbols, 0);
    // These heights are 0 because the data was fresh before the build, not because the division
    // gave 0.
    EXPECT_EQ(band.SymbolHeight, 0);
    EXPECT_EQ(band.LampMaskHeight, 0);
    EXPECT_EQ(band.SymbolWidth, 80);
    EXPECT_EQ(band.LampMaskWidth, 80);
    const fs::path work = *core::Paths(home).Current(1);
    // File numbers start at 1 while the list of bands starts at 0.
    EXPECT_TRUE(fs::exists(work / "ReelMask1.png"));
    EXPECT_TRUE(fs::exists(work / "Reel1.png"));
    size_t divisions = 0;
    for (const std::string& line : emu->Errors.Lines())
        divisions += line.find("division by zero") != std::string::npos;
    // Symbol height and lamp mask height each divide by the count, and each failure is logged
    // separately.
    EXPECT_EQ(divisions, 2u) << "one for each height";
}

TEST_F(LayoutBuild, AFailedRomCopyStillNamesTheSlot) {
    GoTo(P::Classic11, false);
    // The name is typed without browsing, so there is neither a path to copy from nor a library
    // file to fall back on.
    form->Answers.TRom[1] = "gone.p1";  // no file chosen, none in the library
    RunBuild();
    EXPECT_EQ(data.Profiles[0].ProRom[1], "gone.p1");
    const auto& list = form->MakeLayoutList;
    const auto line = std::find(list.begin(), list.end(), "Imported Program ROM2");
    // Both iterators are checked before the next line is read through them.
    ASSERT_NE(line, list.end());
    // The reason follows on a line of its own.
    ASSERT_NE(line + 1, list.end());
    EXPECT_NE(line[1].find("no file was chosen"), std::string::npos) << line[1];
    // That message is for a slot left empty; a slot with a name that failed must not be reported
    // the same way.
    EXPECT_FALSE(Has("ROM2 Import not requested/failed"));
    EXPECT_FALSE(emu->Errors.Lines().empty());
}

TEST_F(LayoutBuild, FailedSaveIsReportedAndTheAnswersStay) {
    // A folder where the package should go cannot be replaced.
    fs::create_directories(Package());
    const BuildResult result = BuildThroughTheWizard(false);
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.why.empty());
    EXPECT_TRUE(form->Loaded());
    // The form steps back from the build page to the last question page, so the user can correct
    // an answer and press OK again.
    EXPECT_EQ(form->Page(), P::Classic11);
    EXPECT_EQ(form->Answers.AuthorNameTxt, "Tester");
    EXPECT_NE(LastMessage().find("could not be saved"), std::string::npos);
}

}  // namespace
}  // namespace orvex::wizard::test
