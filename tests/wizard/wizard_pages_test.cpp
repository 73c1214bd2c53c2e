// The wizard's pages: each OK's checks and messages, the order the pages
// come in, the file dialogs' boxes and path table, and the window's life.

#include <functional>

#include "wizard_fixture.h"

namespace orvex::wizard::test {
namespace {

using P = WizardPage;

// One page check. The spoil step damages one answer after the page is reached, and the message is
// compared as a whole string, so a change of wording or punctuation in the form fails the case.
struct CheckCase {
    const char* name;
    // Serves twice: the page the test goes to, and the page that must still be showing after the
    // refused OK.
    P page;
    std::function<void(WizardAnswers&)> spoil;
    const char* message;
};

// Named in test listings by its case name, not its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// Joining the fixture with the parameter interface gives one test body both the form and boxes and
// GetParam.
class PageChecks : public WizardFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PageChecks, RefusedWithItsMessageAndThePageStays) {
    const CheckCase& c = GetParam();
    GoTo(c.page);
    c.spoil(form->Answers);
    // Counted after GoTo, so boxes raised on the way to the page do not matter. The refused OK
    // must then add exactly one.
    const size_t before = boxes.shown.size();
    form->Ok();
    EXPECT_EQ(form->Page(), c.page);
    // An ASSERT, because the next two lines call back() on the list, which is undefined when it is
    // empty.
    ASSERT_EQ(boxes.shown.size(), before + 1);
    EXPECT_EQ(boxes.shown.back().text, c.message);
    EXPECT_EQ(boxes.shown.back().title, "Orvex");
}

// Each case spoils answers for one page only. The lambda at the end turns the case name into the
// test name, so names must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Wizard, PageChecks,
    ::testing::Values(
        CheckCase{"NoAuthor", P::Classic1, [](auto& a) { a.AuthorNameTxt.clear(); },
                  "You must enter an author name."},
        CheckCase{"NoFileName", P::Classic1, [](auto& a) { a.SaveFileNameTxt.clear(); },
                  "You must enter File Name"},
        CheckCase{"FileNameWithFolder", P::Classic1,
                  [](auto& a) { a.SaveFileNameTxt = "../elsewhere"; },
                  "The File Name must be a plain file name, without \\ or / in it."},
        CheckCase{"NoMachineName", P::Classic2, [](auto& a) { a.MachineNameTxt.clear(); },
                  "You must enter a machine name."},
        CheckCase{"NoMaker", P::Classic2, [](auto& a) { a.ManuCombo = -1; },
                  "You must select a manufacturer name."},
        CheckCase{"NoYear", P::Classic2, [](auto& a) { a.ManuYearCombo = -1; },
                  "You must select a year of manufacture."},
        CheckCase{"NoTech", P::Classic2, [](auto& a) { a.TechCombo = -1; },
                  "You must select a technology type."},
        CheckCase{"CastleRev2A", P::Classic2, [](auto& a) { a.TechCombo = 7; },
                  "That tech is not Valid"},
        CheckCase{"SpAce", P::Classic2, [](auto& a) { a.TechCombo = 8; }, "That tech is not Valid"},
        CheckCase{"OnlySecondRom", P::Classic4,
                  [](auto& a) {
                      // Moves the ROM to the second box. Slot 0 is then cleared whatever the swap
                      // put there, so the page must refuse a list whose first box is empty
                      // although another is filled.
                      std::swap(a.TRom[0], a.TRom[1]);
                      a.TRom[0].clear();
                  },
                  "You must add at least 1 program ROM."},
        CheckCase{"RomPlaceholder", P::Classic4, [](auto& a) { a.TRom[0] = "ROM0"; },
                  "You must add at least 1 program ROM."},
        CheckCase{"NativeHeightZero", P::Classic7, [](auto& a) { a.LayHeightTxt = "0"; },
                  "You must enter layout Height and Width (In Pixels)"},
        CheckCase{"NativeWidthText", P::Classic7, [](auto& a) { a.LayWidthTxt = "abc"; },
                  "You must enter layout Height and Width (In Pixels)"},
        CheckCase{"NoMachineWidth", P::Classic7, [](auto& a) { a.MachineWTxt.clear(); },
                  "You must enter machine Height and Width. (In Pixels)"},
        CheckCase{"NoSegment3", P::Seg7Frame, [](auto& a) { a.Seg7Txt[3].clear(); },
                  "You need to browse for a valid bitmap for segment 3"},
        CheckCase{"NoDigitBackground", P::Seg7Frame, [](auto& a) { a.Seg7Txt[0].clear(); },
                  "You need to browse for a valid bitmap for the background"},
        CheckCase{"BandWithoutCount", P::ReelBandBack,
                  [](auto& a) {
                      // Gives index 2 a band with no count. The message counts reels from 1, so it
                      // must say reel 3.
                      a.ReelTxt[2] = std::string(a.ReelTxt[0]);
                      a.ReelMaskedBackNumSymbolsTxt[2].clear();
                  },
                  "You must enter the number of reel symbols for reel 3"},
        CheckCase{"NoOnPicture", P::Classic10, [](auto& a) { a.OnBMPTxt[0].clear(); },
                  "You must select at least 1 On bitmap to import."},
        CheckCase{"NoOffPicture", P::Classic10, [](auto& a) { a.OffBMPTxt.clear(); },
                  "You must select an Off bitmap to import."}),
    [](const auto& info) { return std::string(info.param.name); });

using WizardPages = WizardFixture;

// Covers three ways of leaving the custom graphics pages: finishing them, going Back, and closing
// the window. After each, the old sequence must not resume halfway.
TEST_F(WizardPages, CustomGraphicsPagesComeInOrderAndBackEndsTheSequence) {
    GoTo(P::Classic9, false);
    form->Ok();
    EXPECT_EQ(form->Page(), P::Classic11);  // nothing ticked: straight to step 14

    GoTo(P::Classic9);
    std::vector<P> seen;
    // Five OKs from step 9 visit the four custom pages and then Classic11, the page reached
    // directly when nothing is ticked.
    for (int i = 0; i < 5; ++i) {
        form->Ok();
        seen.push_back(form->Page());
    }
    EXPECT_EQ(seen, (std::vector<P>{P::Seg7Frame, P::ReelBandBack, P::ReelBandSymbols, P::Classic10,
                                    P::Classic11}));

    // Back on a custom page: step 8; a new step-9 OK starts the pages afresh.
    form->Back();
    // Back from Classic11 skips the custom pages and lands on Classic9, where the next OK builds
    // the sequence again.
    ASSERT_EQ(form->Page(), P::Classic9);
    form->Ok();
    EXPECT_EQ(form->Page(), P::Seg7Frame);
    form->Ok();
    EXPECT_EQ(form->Page(), P::ReelBandBack);
    // Leaves with two custom pages still to come. The OKs below go from Classic8 to Classic9 and
    // then to Seg7Frame; a leftover sequence would show ReelBandSymbols instead.
    form->Back();
    EXPECT_EQ(form->Page(), P::Classic8);
    form->Ok();
    form->Ok();
    EXPECT_EQ(form->Page(), P::Seg7Frame);

    // Closed on a custom page: nothing waits on, and the next showing starts afresh.
    form->Unload();
    // The window was closed midway, so this OK must stay on the start page and leave no build
    // request behind.
    form->Show();
    form->Ok();
    EXPECT_EQ(form->Page(), P::WizardFrame);
    EXPECT_FALSE(form->TakeBuildRequest());
}

// Runs the steps with two tech types: the first goes from step 5 straight to step 7, the second
// (TechCombo 3) passes through Classic6, whose OK sets the dot matrix flag in the path table.
TEST_F(WizardPages, DotMatrixPageOnlyForScorpion2AndItsAnswer) {
    GoTo(P::Classic5);
    form->Ok();
    EXPECT_EQ(form->Page(), P::Classic7);
    for (int i = 0; i < 4; ++i) form->Back();  // 7, 5, 4, 3, then step 2
    ASSERT_EQ(form->Page(), P::Classic2);
    form->Answers.TechCombo = 3;
    // Four OKs, from steps 2, 3, 4 and 5, must end on Classic6 this time.
    form->Ok();
    form->Ok();
    form->Ok();
    form->Ok();
    EXPECT_EQ(form->Page(), P::Classic6);
    form->Answers.DMROM[0] = "dm.bin";
    form->Ok();
    EXPECT_TRUE(romPaths.WizardHasDotMatrix);
    form->Ok();
    EXPECT_EQ(form->Page(), P::Classic8);
    form->Back();
    EXPECT_EQ(form->Page(), P::Classic6);  // Back from step 8 for any tech type

    // A later MPU4 run does not keep the Scorpion 2 answer.
    GoTo(P::Classic5);
    form->Ok();
    EXPECT_FALSE(romPaths.WizardHasDotMatrix);
}

// Unlike the band page, which refuses a missing count and stays, the symbols page shows its
// message and moves on.
TEST_F(WizardPages, ReelSymbolsPageWarnsButGoesOn) {
    GoTo(P::ReelBandBack);
    form->Answers.ReelMaskedBackNumSymbolsTxt[3] = "16";  // no band: copied all the same
    form->Ok();
    ASSERT_EQ(form->Page(), P::ReelBandSymbols);
    // The symbols page keeps its counts six places after those of the band page, so index 3 is
    // copied to index 9. In the same way index 7 below is reel 2.
    EXPECT_EQ(form->Answers.ReelMaskedBackNumSymbolsTxt[9], "16");
    form->Answers.ReelTxt[7] = form->Answers.ReelTxt[6];  // reel 2, count 0
    form->Ok();
    EXPECT_EQ(LastMessage(), "You must enter the number of reel symbols for reel 2");
    EXPECT_EQ(form->Page(), P::Classic10);
}

TEST_F(WizardPages, NegativeSymbolCountIsNotRefused) {
    // Only a count of 0 is refused on either reel page; the build answers a
    // negative one with the default band.
    GoTo(P::ReelBandBack);
    form->Answers.ReelMaskedBackNumSymbolsTxt[0] = "-4";
    const size_t before = boxes.shown.size();
    form->Ok();
    EXPECT_EQ(boxes.shown.size(), before);
    ASSERT_EQ(form->Page(), P::ReelBandSymbols);
    EXPECT_EQ(form->Answers.ReelMaskedBackNumSymbolsTxt[6], "-4");
    // Puts a band in the same reel on the symbols page, so that its count of -4 is put to the
    // check there too.
    form->Answers.ReelTxt[6] = form->Answers.ReelTxt[0];
    form->Ok();
    EXPECT_EQ(boxes.shown.size(), before);
    EXPECT_EQ(form->Page(), P::Classic10);
}

TEST_F(WizardPages, OverwriteQuestionForAnExistingPackage) {
    // The file's name must match the file name answered on step 1, or no question is asked. Its
    // content plays no part here.
    WriteFile("home/Libraries/Layouts/Wizard Machine.oxd", {1, 2, 3});
    GoTo(P::Classic1);
    // Queued before the OK, because the question is asked and answered while Ok runs.
    boxes.answers.push_back(platform::MsgBoxResult::No);
    form->Ok();
    EXPECT_EQ(LastMessage(),
              "The File Name given is the same as another layout, do you wish to overwrite the "
              "file?");
    EXPECT_EQ(form->Page(), P::Classic1);
    boxes.answers.push_back(platform::MsgBoxResult::Yes);
    form->Ok();
    EXPECT_EQ(form->Page(), P::Classic2);
}

TEST_F(WizardPages, FileDialogsFillTheirBoxesAndSharePathEntries) {
    form->Show();
    const fs::path tool = WriteFile("roms/tool.p1", {1});
    const fs::path wizard = WriteFile("roms/wizard.p1", {2});
    // Answers are used in the order of the calls, and nullopt is a cancel. The later bitmap dialog
    // has no answer queued; only its request is looked at.
    dialogs.answers = {tool, wizard, std::nullopt};
    // Index 4 writes path entry 0, the same entry that the dialog for index 0 overwrites next. The
    // text boxes stay separate, so TRom[4] keeps tool.p1.
    form->BrowseRom(RomKind::Program, 4);
    EXPECT_EQ(romPaths.WizardProgramROMPaths[0], tool.string());
    form->BrowseRom(RomKind::Program, 0);
    EXPECT_EQ(romPaths.WizardProgramROMPaths[0], wizard.string());
    EXPECT_EQ(form->Answers.TRom[0], "wizard.p1");
    EXPECT_EQ(form->Answers.TRom[4], "tool.p1");
    // A cancel changes nothing.
    form->BrowseRom(RomKind::Program, 0);
    EXPECT_EQ(form->Answers.TRom[0], "wizard.p1");
    EXPECT_EQ(romPaths.WizardProgramROMPaths[0], wizard.string());
    form->BrowseOnBmp(0);
    // The cancelled dialog is recorded as well, so the bitmap request is number 3. ROM titles
    // count from 1, while the On bitmap title uses the index as it is.
    ASSERT_EQ(dialogs.requests.size(), 4u);
    EXPECT_EQ(dialogs.requests[0].title, "Open Program Rom 5");
    EXPECT_EQ(dialogs.requests[1].title, "Open Program Rom 1");
    EXPECT_EQ(dialogs.requests[1].defaultExt, ".hex");
    EXPECT_EQ(dialogs.requests[3].title, "Open Back On 0 Bitmap ");
    EXPECT_EQ(dialogs.requests[3].filter, "Bmp(*.png)|*.png|All Files (*.*)|*.*");
}

TEST_F(WizardPages, StartButtonsFollowTheRunningLayoutAtLoad) {
    gameRunning = true;
    form->Show();
    EXPECT_FALSE(form->NewClassicEnabled());
    EXPECT_TRUE(form->RomToolsEnabled());
    gameRunning = false;  // a layout stopping meanwhile changes nothing
    // Showing a loaded window again does not read the running state anew; only the Unload and Show
    // below do.
    form->Show();
    EXPECT_FALSE(form->NewClassicEnabled());
    form->Unload();
    form->Show();
    EXPECT_TRUE(form->NewClassicEnabled());
    EXPECT_FALSE(form->RomToolsEnabled());
}

// Answers belong to the loaded window and are reset with it, while romPaths lives outside the form
// and keeps its entries.
TEST_F(WizardPages, ReloadedWindowStartsAfreshButPathsRemain) {
    GoTo(P::Classic3);
    // The click empties the example text, so finding the example again after the reload proves
    // that the notes were reset.
    form->MachineNotes_Click();
    EXPECT_TRUE(form->Answers.MachineNotes.empty());
    form->Unload();
    form->Show();
    EXPECT_EQ(form->Page(), P::WizardFrame);
    EXPECT_TRUE(form->Answers.AuthorNameTxt.empty());
    EXPECT_EQ(form->Answers.MachineNotes, kMachineNotesExample);
    EXPECT_FALSE(romPaths.WizardProgramROMPaths[0].empty());
}

}  // namespace
}  // namespace orvex::wizard::test
