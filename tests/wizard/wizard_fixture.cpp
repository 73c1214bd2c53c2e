/*
 * Gives each wizard test a temporary program folder with an emulator and a form over it, and runs
 * the wizard's steps without a window. SetUp has to come first, as the other helpers work inside
 * its folder. GoTo fills in the answers and presses OK from page to page; RunBuild then hands
 * those answers and the chosen ROM paths to the build, which changes the shared emulator and
 * layout data and saves a package. LoadInTheProgram opens such a package with a separate emulator
 * and folder tree, so nothing held in memory by the build can reach the result.
 */
#include "wizard_fixture.h"

#include <stdlib.h>

#include <fstream>

#include "artwork/image_toolkit.h"
#include "emulator/board_registry.h"
#include "layoutfiles/layout_load_save.h"
#include "layoutfiles/package.h"

namespace orvex::wizard::test {

namespace {

// The layout save's calls outside the layout files; none matter here.
struct QuietLoadHooks final : layoutfiles::LayoutLoadHooks {
    void LoadTexturesFromFiles() override {}
    void SetMainCaption(std::string_view) override {}
    void CreateMaps() override {}
    void LoadSoundROMs() override {}
    void LoadDotMatrixROMs() override {}
    void EnableLayoutMenus() override {}
    void UncheckDoorSwitchMenu() override {}
    void UncheckRefillSwitchMenu() override {}
    void SetStatisticsBoxes(int32_t, int32_t, int32_t) override {}
    void StartMachineStatistics(layoutfiles::DateTime) override {}
    void DisableRenderTimer() override {}
    // A fixed time keeps the saved layout independent of the day the test runs.
    layoutfiles::DateTime Now() override { return 0.0; }
};

}  // namespace

void WizardFixture::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "orvex-wizard-XXXXXX").string();
    // mkdtemp replaces the X characters in place and creates the folder, so the text must be
    // writable and root is taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    home = root / "home";
    core::Paths(home).CreateFolders(1);
    // The emulator is made before the form, which is given its error list.
    emu = std::make_unique<emulator::Emulator>(boxes);
    // The lambda reads gameRunning when the form asks, so a test can still change it after SetUp.
    form = std::make_unique<WizardForm>(WizardServices{boxes, dialogs, emu->Errors,
                                                       core::Paths(home), romPaths,
                                                       [this] { return gameRunning; }, &roms});
}

void WizardFixture::TearDown() {
    std::error_code ignored;
    // The error code form does not throw, so a file that cannot be removed does not fail the test.
    fs::remove_all(root, ignored);
}

// The name is relative to root, so "home/..." lands in the program folder. Missing folders are
// made and an existing file is replaced.
fs::path WizardFixture::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path file = root / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

fs::path WizardFixture::WritePicture(const std::string& name, int32_t w, int32_t h, uint32_t fill,
                                     uint32_t mark) {
    const fs::path file = root / "pictures" / name;
    fs::create_directories(file.parent_path());
    artwork::Picture picture(w, h, fill);
    // The square is cut to the picture's size: on 80 x 900 it is 32 x 32, while a 16 x 24 picture
    // is covered whole.
    for (int32_t y = 0; y < std::min(h, 32); ++y)
        for (int32_t x = 0; x < std::min(w, 32); ++x) picture.SetTop(x, y, mark);
    const artwork::ArtworkContext ctx{root, 0, &boxes, &emu->Errors};
    EXPECT_TRUE(artwork::SaveImage(ctx, picture, file, "WritePicture"));
    return file;
}

fs::path WizardFixture::DemoRom() const {
    // A product of the build, so the demo ROM has to be built before these tests run.
    return fs::path(ORVEX_BINARY_DIR) / "tests/roms/mpu4/mpu4_demo.bin";
}

void WizardFixture::ValidAnswers(bool ticks) {
    WizardAnswers& a = form->Answers;
    a.AuthorNameTxt = "Tester";
    a.SaveFileNameTxt = "Wizard Machine";
    a.MachineNameTxt = "Wizard Machine";
    a.ManuCombo = 0;
    a.ManuYearCombo = 30;
    a.TechCombo = 0;
    a.ThanksTxt = "Everyone";
    const fs::path rom = root / "roms" / "demo.p1";
    fs::create_directories(rom.parent_path());
    // Copied under the name the tests look for. Overwriting lets a test fill in the answers more
    // than once.
    fs::copy_file(DemoRom(), rom, fs::copy_options::overwrite_existing);
    // Must be queued before BrowseRom, or the dialog cancels and no program ROM is chosen.
    dialogs.answers.push_back(rom);
    form->BrowseRom(RomKind::Program, 0);
    a.LayHeightTxt = "768";
    a.LayWidthTxt = "1024";
    a.MachineHTxt = "600";
    a.MachineWTxt = "800";
    a.StakeKeyCombo = 4;
    a.JPKeyCombo = 3;
    a.PercentKeyCombo = 15;
    a.CustomSegsChk = a.LoadReelBandsChk = a.CustomBackChk = ticks;
    if (!ticks) return;
    for (size_t i = 0; i < a.Seg7Txt.size(); ++i)
        a.Seg7Txt[i] =
            WritePicture("seg" + std::to_string(i) + ".png", 16, 24, 0xFFFF0000u).string();
    // Entries 0 and 6 are the two pictures of the first reel, its back and its symbols; the other
    // reels get none.
    a.ReelTxt[0] = WritePicture("band_back.png", 80, 900, 0xFF000000u, 0xFFFFFFFFu).string();
    a.ReelTxt[6] = WritePicture("band_symbols.png", 80, 900, 0xFF2040C0u).string();
    a.ReelMaskedBackNumSymbolsTxt[0] = "16";
    a.OffBMPTxt = WritePicture("off.png", 800, 600, 0xFF303030u).string();
    // Lit where lamp 0 sits on the panel.
    a.OnBMPTxt[0] = WritePicture("on.png", 800, 600, 0xFF303030u, 0xFFFFFF00u).string();
}

void WizardFixture::GoTo(WizardPage page, bool ticks) {
    form->Show();
    ValidAnswers(ticks);
    form->NewClassicCMD_Click();
    // The limit of 20 ends the loop when a page refuses its answers, and the check below then
    // fails instead of the test hanging.
    for (int guard = 0; form->Page() != page && guard < 20; ++guard) form->Ok();
    ASSERT_EQ(form->Page(), page);
}

BuildResult WizardFixture::RunBuild() {
    layoutfiles::LayoutPackage package(emu->Errors);
    QuietLoadHooks hooks;
    emulator::EmulatorBoards boards(*emu);
    const core::Paths paths(home);
    layoutfiles::LayoutLoadSave loader({*emu, data, package, paths, hooks, boards});
    // The same number as the folders made in SetUp and the build's instanceNumber below, so the
    // save packs the folder the build wrote to.
    loader.InstanceNumber = 1;
    BuildServices services{*emu, data, paths};
    services.instanceNumber = 1;
    services.boxes = &boxes;
    services.saveLayout = [&loader] { return loader.SaveLayout(); };
    // Counts the request in place of redrawing a window.
    services.refreshSwitches = [this](core::TechType) { ++switchRefreshes; };
    return ClassicWizardCommon(form->Answers, romPaths, services, form->MakeLayoutList);
}

void WizardFixture::LoadInTheProgram(const fs::path& package, emulator::Emulator& fresh,
                                     layoutfiles::LayoutFileData& freshData) {
    const core::Paths instance(root / "program");
    instance.CreateFolders(1);
    layoutfiles::LayoutPackage reader(fresh.Errors);
    // A result of 0 means nothing was extracted, and loading would have no layout to read.
    ASSERT_NE(reader.ExtractPackageToCurrent(package, *instance.Current(1)), 0);
    QuietLoadHooks hooks;
    emulator::EmulatorBoards boards(fresh);
    layoutfiles::LayoutLoadSave loader({fresh, freshData, reader, instance, hooks, boards});
    loader.InstanceNumber = 1;
    // The new folder tree has no ROMs of its own, so the loader is pointed at the library the
    // build imported into.
    loader.RomFolder = Library();
    loader.LoadLayout("1");
}

}  // namespace orvex::wizard::test
