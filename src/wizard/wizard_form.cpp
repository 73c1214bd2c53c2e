/*
 * Drives the layout wizard and the ROM tools as a state machine over one current page. Ok() checks
 * the answers of the page shown and picks the next one, Back() picks an earlier one, and the
 * browse handlers write chosen files into the answers and the shared ROM paths. From step 9 on,
 * the next page comes from a queue built from the ticked options. The last step only raises a
 * flag: the application must poll TakeBuildRequest() and report through BuildFinished(). Show()
 * has to come first, because loading resets the answers and decides whether the wizard or the ROM
 * tools are enabled.
 */
#include "wizard/wizard_form.h"

#include <filesystem>
#include <optional>

#include "core/common/status_log.h"
#include "core/shell/services.h"
#include "layoutfiles/package.h"
#include "platform/message_box.h"
#include "wizard/rom_library.h"

namespace orvex::wizard {

namespace fs = std::filesystem;
using platform::MsgBoxButtons;
using platform::MsgBoxResult;

namespace {

// Label and pattern alternate, separated by '|', so an added file type needs both parts or the
// pairs after it shift.
constexpr std::string_view kRomFilter =
    "Hex(*.hex)|*.hex|ROM(*.rom)|*.rom|BIN(*.bin)|*.bin|P1(*.p1)|*.p1|P2(*.p2)|*.p2|"
    "All Files (*.*)|*.*";
constexpr std::string_view kPictureFilter = "Bmp(*.png)|*.png|All Files (*.*)|*.*";
// File must exist, explorer style, long names.
constexpr uint32_t kOpenFlags = 0x1000 | 0x80000 | 0x200000;

// Ends in a space because the reel number, counted from 1, is appended to it.
constexpr std::string_view kReelSymbolsMessage =
    "You must enter the number of reel symbols for reel ";

// Looks at the text alone; whether the file named still exists is not checked here.
bool Filled(const std::string& text) {
    return !text.empty();
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// page added without a caption. The views returned refer to string literals and stay valid for the
// whole run.
PageCaption CaptionOf(WizardPage page) {
    switch (page) {
        case WizardPage::WizardFrame: return {"Please Select an action", ""};
        case WizardPage::Classic1: return {"Setup Items", "Step 1/14"};
        case WizardPage::Classic2:
            return {"Machine details - If you don't know please ask!", "Step 2/14"};
        case WizardPage::Classic3:
            return {"Please type the name(s) of anyone to be thanked for help.", "Step 3/14"};
        case WizardPage::Classic4:
            return {"Please enter the location of the Program ROMs", "Step 4/14"};
        case WizardPage::Classic5:
            return {"Please enter the location of the Sound ROMs", "Step 5/14"};
        case WizardPage::Classic6:
            return {"Please enter the location of the Dot Matrix ROMs", "Step 6/14"};
        case WizardPage::Classic7: return {"Layout Options", "Step 7/14"};
        case WizardPage::Classic8:
            return {"Please select Stake, Prize, Percent settings.", "Step 8/14"};
        case WizardPage::Classic9: return {"Custom Graphics", "Step 9/14"};
        case WizardPage::Seg7Frame: return {"Custom 7 Segment Display Graphics", "Step 11/14"};
        case WizardPage::ReelBandBack: return {"Load Reel - Background Masked", "Step 12a/14"};
        case WizardPage::ReelBandSymbols: return {"Load Reel - Symbols Masked", "Step 12b/14"};
        case WizardPage::Classic10: return {"Layout Background Graphics", "Step 13/14"};
        case WizardPage::Classic11: return {"Done", "Step 14/14"};
        case WizardPage::MakeLayoutFrame: return {"Attempting to create layout...", ""};
        case WizardPage::ChangeProgFrame:
            return {"Please enter the location of the Program ROMs", ""};
        case WizardPage::ChangeSndFrame: return {"Please enter the location of the Sound ROMs", ""};
        case WizardPage::ChangeDotMatrixFrame:
            return {"Please enter the location of the Dot Matrix ROMs", ""};
    }
    // Reached only by a value that is no enumerator; both texts are then empty.
    return {};
}

// A window that is already loaded keeps its page and answers, so showing it again does not lose a
// half-filled wizard.
void WizardForm::Show() {
    if (!loaded_) Load();
}

// Everything left by an earlier showing is reset here rather than in Unload(), apart from the ROM
// paths, which live in the services and outlast the window.
void WizardForm::Load() {
    Answers = WizardAnswers{};
    MakeLayoutList.clear();
    pending_.clear();
    buildRequested_ = false;
    page_ = WizardPage::WizardFrame;
    // Fixed for as long as the window stays loaded.
    newClassicEnabled_ = !(s_.gameRunning && s_.gameRunning());
    loaded_ = true;
}

// Dropping the build request matters: a window closed before the application has taken it must not
// start a build afterwards. The answers stay in memory until the next Load() replaces them.
void WizardForm::Unload() {
    loaded_ = false;
    pending_.clear();
    buildRequested_ = false;
}

// Makes no checks and leaves the queue alone; validating the page being left is up to the caller.
void WizardForm::ShowPage(WizardPage page) {
    page_ = page;
}

void WizardForm::Message(std::string_view text) {
    s_.boxes.Show(text, MsgBoxButtons::OK, kTitle);
}

// Any result other than Yes counts as a refusal.
bool WizardForm::Ask(std::string_view text) {
    return s_.boxes.Show(text, MsgBoxButtons::YesNo, kTitle) == MsgBoxResult::Yes;
}

void WizardForm::NewClassicCMD_Click() {
    if (!newClassicEnabled_) return;
    // The enabled state dates from the load, so the game is asked about again: one started while
    // the window was open would otherwise be lost without a question.
    if (s_.gameRunning && s_.gameRunning() &&
        !Ask("This wizard will cause you to lose data from any open layout. Please remember to "
             "save your layout first. Do you wish to continue?"))
        return;
    ShowPage(WizardPage::Classic1);
}

void WizardForm::MachineNotes_Click() {
    // Only the exact example text is cleared, so notes the user has typed survive further clicks.
    if (Answers.MachineNotes == kMachineNotesExample) Answers.MachineNotes.clear();
}

// A refused answer shows its message and returns with page_ unchanged, so the user stays on the
// page with everything typed still there. The start page and the page shown during the build have
// no OK action and fall through to the default.
void WizardForm::Ok() {
    WizardAnswers& a = Answers;
    switch (page_) {
        case WizardPage::Classic1: {
            if (a.AuthorNameTxt.empty()) return Message("You must enter an author name.");
            if (a.SaveFileNameTxt.empty()) return Message("You must enter File Name");
            const std::string file = a.SaveFileNameTxt + ".oxd";
            // The check runs on the name with its extension: "Demo" is tested as "Demo.oxd". A
            // name containing a folder part would lead outside the place where layouts are kept.
            if (!core::IsBareFileName(file))
                return Message("The File Name must be a plain file name, without \\ or / in it.");
            std::error_code ec;
            const fs::path existing =
                layoutfiles::LayoutPackagePath(s_.paths.ProgramFolder(), a.SaveFileNameTxt);
            // The error_code form does not throw; a path that cannot be examined counts as no
            // existing file, and the question is then skipped.
            if (fs::is_regular_file(existing, ec) &&
                !Ask("The File Name given is the same as another layout, do you wish to "
                     "overwrite the file?"))
                return;
            return ShowPage(WizardPage::Classic2);
        }
        case WizardPage::Classic2:
            if (a.MachineNameTxt.empty()) return Message("You must enter a machine name.");
            // The lists hold -1 until something is picked, so index 0 is a valid answer and only
            // negative values are refused.
            if (a.ManuCombo < 0) return Message("You must select a manufacturer name.");
            if (a.ManuYearCombo < 0) return Message("You must select a year of manufacture.");
            if (a.TechCombo < 0) return Message("You must select a technology type.");
            // These are positions in WizardTechList, "Castle Rev2A" and "spACE": they can be
            // picked in the list but not used for a layout. Reordering that list means changing
            // these numbers and the 3 tested at step 5.
            if (a.TechCombo == 7 || a.TechCombo == 8) return Message("That tech is not Valid");
            return ShowPage(WizardPage::Classic3);
        case WizardPage::Classic3: return ShowPage(WizardPage::Classic4);
        case WizardPage::Classic4:
            // The text "ROM0" counts as an empty box. Only the first box is required; the other
            // three may stay blank.
            if (a.TRom[0].empty() || a.TRom[0] == "ROM0")
                return Message("You must add at least 1 program ROM.");
            return ShowPage(WizardPage::Classic5);
        case WizardPage::Classic5:
            // Only the Scorpion 2 has a dot-matrix board; for any other the
            // answer of an earlier run must not carry over.
            if (a.TechCombo == 3) return ShowPage(WizardPage::Classic6);
            s_.romPaths.WizardHasDotMatrix = false;
            return ShowPage(WizardPage::Classic7);
        case WizardPage::Classic6:
            // Assigned on each OK, not just set, so going back and emptying the first box turns
            // the dot matrix off again.
            s_.romPaths.WizardHasDotMatrix = Filled(a.DMROM[0]);
            return ShowPage(WizardPage::Classic7);
        case WizardPage::Classic7:
            // LeadingNumber() gives 0 for a blank box or a text without a number, so one
            // comparison covers both; "800 px" passes as 800.
            if (LeadingNumber(a.LayHeightTxt) == 0 || LeadingNumber(a.LayWidthTxt) == 0)
                return Message("You must enter layout Height and Width (In Pixels)");
            if (LeadingNumber(a.MachineWTxt) == 0 || LeadingNumber(a.MachineHTxt) == 0)
                return Message("You must enter machine Height and Width. (In Pixels)");
            return ShowPage(WizardPage::Classic8);
        case WizardPage::Classic8: return ShowPage(WizardPage::Classic9);
        case WizardPage::Classic9: return StartCustomGraphics();
        case WizardPage::Seg7Frame:
            if (Seg7Ok()) NextCustomPage();
            return;
        case WizardPage::ReelBandBack:
            if (ReelBackOk()) NextCustomPage();
            return;
        // Unlike the other custom pages this one does not hold the user back: missing counts are
        // reported and the sequence moves on.
        case WizardPage::ReelBandSymbols: ReelSymbolsOk(); return NextCustomPage();
        case WizardPage::Classic10:
            if (BackgroundsOk()) NextCustomPage();
            return;
        case WizardPage::Classic11:
            // Removes the progress lines of an earlier failed attempt. The build is not run from
            // here; the flag is picked up by TakeBuildRequest().
            MakeLayoutList.clear();
            ShowPage(WizardPage::MakeLayoutFrame);
            buildRequested_ = true;
            return;
        case WizardPage::ChangeProgFrame: return RomToolOk(RomKind::Program);
        case WizardPage::ChangeSndFrame: return RomToolOk(RomKind::Sound);
        case WizardPage::ChangeDotMatrixFrame: return RomToolOk(RomKind::DotMatrix);
        default: return;
    }
}

// Nothing is validated or undone on the way back, so the answers given so far remain. From a ROM
// tool page it returns to the start page without importing anything.
void WizardForm::Back() {
    switch (page_) {
        case WizardPage::Classic1: return ShowPage(WizardPage::WizardFrame);
        case WizardPage::Classic2: return ShowPage(WizardPage::Classic1);
        case WizardPage::Classic3: return ShowPage(WizardPage::Classic2);
        case WizardPage::Classic4: return ShowPage(WizardPage::Classic3);
        case WizardPage::Classic5: return ShowPage(WizardPage::Classic4);
        case WizardPage::Classic6: return ShowPage(WizardPage::Classic5);
        case WizardPage::Classic7: return ShowPage(WizardPage::Classic5);
        case WizardPage::Classic8: return ShowPage(WizardPage::Classic6);
        case WizardPage::Classic9: return ShowPage(WizardPage::Classic7);
        case WizardPage::Seg7Frame:
        case WizardPage::ReelBandBack:
        case WizardPage::ReelBandSymbols:
        case WizardPage::Classic10:
            // Back ends the sequence: a later step-9 OK starts a new one.
            pending_.clear();
            return ShowPage(WizardPage::Classic8);
        case WizardPage::Classic11: return ShowPage(WizardPage::Classic9);
        case WizardPage::ChangeProgFrame:
        case WizardPage::ChangeSndFrame:
        case WizardPage::ChangeDotMatrixFrame: return ShowPage(WizardPage::WizardFrame);
        default: return;
    }
}

// Queues the optional pages in step order, with step 14 last in every case. With custom segments
// and backgrounds ticked but no reel bands, the queue is Seg7Frame, Classic10, Classic11, and the
// first of them is shown at once.
void WizardForm::StartCustomGraphics() {
    pending_.clear();
    if (Answers.CustomSegsChk) pending_.push_back(WizardPage::Seg7Frame);
    if (Answers.LoadReelBandsChk) {
        pending_.push_back(WizardPage::ReelBandBack);
        pending_.push_back(WizardPage::ReelBandSymbols);
    }
    if (Answers.CustomBackChk) pending_.push_back(WizardPage::Classic10);
    pending_.push_back(WizardPage::Classic11);
    NextCustomPage();
}

void WizardForm::NextCustomPage() {
    // Falling back to step 14 keeps front() from being called on an empty deque, which is
    // undefined.
    if (pending_.empty()) return ShowPage(WizardPage::Classic11);
    const WizardPage next = pending_.front();
    pending_.pop_front();
    ShowPage(next);
}

// Segments 1 to 8 are checked before the background in entry 0, and only the first gap is
// reported. The glass picture in entry 9 is optional.
bool WizardForm::Seg7Ok() {
    for (int32_t item = 1; item <= 8; ++item)
        if (!Filled(Answers.Seg7Txt[size_t(item)])) {
            Message("You need to browse for a valid bitmap for segment " + std::to_string(item));
            return false;
        }
    if (!Filled(Answers.Seg7Txt[0])) {
        Message("You need to browse for a valid bitmap for the background");
        return false;
    }
    return true;
}

// Reels without a picture need no count. The loop stops at the first reel refused, by which time
// the counts of the reels before it have already been copied.
bool WizardForm::ReelBackOk() {
    for (size_t reel = 0; reel < 6; ++reel) {
        // Only a missing count is refused; a negative one goes on to the
        // build, which keeps the default band for it and says so.
        if (Filled(Answers.ReelTxt[reel]) &&
            LeadingNumber(Answers.ReelMaskedBackNumSymbolsTxt[reel]) == 0) {
            Message(std::string(kReelSymbolsMessage) + std::to_string(reel + 1));
            return false;
        }
        // Carries the count over to the symbols page, whose entries lie six further on: reel 1's
        // count goes from entry 0 to entry 6. Each OK here overwrites what was typed there
        // earlier.
        Answers.ReelMaskedBackNumSymbolsTxt[reel + 6] = Answers.ReelMaskedBackNumSymbolsTxt[reel];
    }
    return true;
}

// Works on entries 6 to 11 but names the reels 1 to 6, with one message for each reel that has a
// picture and no count.
void WizardForm::ReelSymbolsOk() {
    for (size_t reel = 0; reel < 6; ++reel)
        if (Filled(Answers.ReelTxt[reel + 6]) &&
            LeadingNumber(Answers.ReelMaskedBackNumSymbolsTxt[reel + 6]) == 0)
            Message(std::string(kReelSymbolsMessage) + std::to_string(reel + 1));
}

// Only the first On picture and the Off picture are required; the other three On pictures may be
// left out.
bool WizardForm::BackgroundsOk() {
    if (!Filled(Answers.OnBMPTxt[0])) {
        Message("You must select at least 1 On bitmap to import.");
        return false;
    }
    if (!Filled(Answers.OffBMPTxt)) {
        Message("You must select an Off bitmap to import.");
        return false;
    }
    return true;
}

// Returns the full path, or an empty string both when the user cancels and when the dialog fails.
// Callers therefore store a result only if it is not empty, which keeps the previous choice.
std::string WizardForm::Browse(std::string_view title, std::string_view ext, bool rom,
                               std::string_view procedure, std::string* bareName) {
    shell::FileDialogRequest request;
    request.title = std::string(title);
    request.defaultExt = std::string(ext);
    request.filter = std::string(rom ? kRomFilter : kPictureFilter);
    request.flags = kOpenFlags;
    try {
        const std::optional<fs::path> chosen = s_.dialogs.Run(request);
        if (!chosen) return {};
        if (bareName != nullptr) *bareName = chosen->filename().string();
        return chosen->string();
    } catch (const std::exception& e) {
        // A failing dialog is logged under the caller's procedure name and goes no further, so it
        // cannot end the wizard.
        s_.errors.LogError(procedure, core::ErrorNumber::InvalidCall, e.what());
        return {};
    }
}

// One choice is stored twice: the full path for the later import and the bare file name for the
// box. Both title tables are indexed by RomKind and must keep its order.
void WizardForm::BrowseRom(RomKind kind, int32_t box) {
    if (box < 0 || box >= kRomBoxes) return;
    static constexpr std::array<std::string_view, 3> kTitles = {
        "Open Program Rom ", "Open Sound Rom ", "Open Dot Matrix Rom "};
    static constexpr std::array<std::string_view, 3> kProcedures = {
        "TROMFileOpenDialog", "SROMFileOpenDialog", "DMROMFileOpenDialog"};
    const auto k = static_cast<size_t>(kind);
    std::string bare;
    const std::string path = Browse(std::string(kTitles[k]) + std::to_string(box + 1), ".hex", true,
                                    kProcedures[k], &bare);
    if (path.empty()) return;
    // The wizard's boxes 0-3 and the tools' boxes 4-7 share four path slots: box 5 writes slot 1,
    // while the name still goes into box 5.
    s_.romPaths.Of(kind)[size_t(box % kRomSlots)] = path;
    Answers.Boxes(kind)[size_t(box)] = bare;
}

// Item 9 is the glass and gets its own title; items 0 to 8 show their number.
void WizardForm::Seg7Browse(int32_t item) {
    if (item < 0 || item > 9) return;
    const std::string title = item == 9 ? std::string("Open 7 Segment Display Glass Bmp")
                                        : "Open 7 Segment Display Bmp " + std::to_string(item);
    const std::string path = Browse(title, ".png", false, "Seg7FileOpenDialog");
    if (!path.empty()) Answers.Seg7Txt[size_t(item)] = path;
}

// Items 0 to 5 are the background-masked bands and 6 to 11 the symbols-masked ones. The title
// counts from 1, so item 6 reads "Open Reel Bmp 7".
void WizardForm::ReelBrowse(int32_t item) {
    if (item < 0 || item > 11) return;
    const std::string path =
        Browse("Open Reel Bmp " + std::to_string(item + 1), ".png", false, "ReelFileOpenDialog");
    if (!path.empty()) Answers.ReelTxt[size_t(item)] = path;
}

void WizardForm::BrowseOffBmp() {
    const std::string path = Browse("Open Back Off Bmp ", ".png", false, "BackOffFileOpenDialog");
    if (!path.empty()) Answers.OffBMPTxt = path;
}

void WizardForm::BrowseOnBmp(int32_t item) {
    if (item < 0 || item > 3) return;
    const std::string path = Browse("Open Back On " + std::to_string(item) + " Bitmap ", ".png",
                                    false, "BackOnFileOpenDialog");
    if (!path.empty()) Answers.OnBMPTxt[size_t(item)] = path;
}

void WizardForm::BrowseSideArt() {
    const std::string path = Browse("Open Side Art Bmp ", ".png", false, "SideArtFileOpenDialog");
    if (!path.empty()) Answers.SideArtTxt = path;
}

void WizardForm::BrowseIntroArt() {
    const std::string path = Browse("Open Intro Art Bmp ", ".png", false, "IntroArtFileOpenDialog");
    if (!path.empty()) Answers.IntroArtTxt = path;
}

// Needs a game that was running when the window loaded, and a target whose names can be changed.
void WizardForm::ChangeROMsCmd_Click(RomKind kind) {
    if (!RomToolsEnabled() || s_.roms == nullptr) return;
    // Paths from earlier browsing must go: a slot the user does not browse for then has an empty
    // source, and ImportRom() takes the library file of that name instead of an unrelated file
    // chosen before.
    s_.romPaths.Of(kind) = {};
    switch (kind) {
        case RomKind::Program: ShowPage(WizardPage::ChangeProgFrame); break;
        case RomKind::Sound: ShowPage(WizardPage::ChangeSndFrame); break;
        case RomKind::DotMatrix: ShowPage(WizardPage::ChangeDotMatrixFrame); break;
    }
    // The boxes start with the names in use, placed in 4-7 so that the wizard's own answers in 0-3
    // are not touched.
    const std::array<std::string, kRomSlots>& names = s_.roms->Names(kind);
    for (size_t slot = 0; slot < names.size(); ++slot)
        Answers.Boxes(kind)[slot + kRomSlots] = names[slot];
}

// Handles each slot separately, so one failed import does not stop the others. The target is
// reloaded once after the loop, and the window closes whether or not there were failures.
void WizardForm::RomToolOk(RomKind kind) {
    if (s_.roms == nullptr) return;
    // A reference into the target: assigning to a slot below changes the loaded layout's name
    // directly.
    std::array<std::string, kRomSlots>& names = s_.roms->Names(kind);
    std::array<std::string, kRomBoxes>& boxes = Answers.Boxes(kind);
    const std::array<std::string, kRomSlots>& sources = s_.romPaths.Of(kind);
    int32_t count = 0;
    std::string failures;
    for (size_t slot = 0; slot < kRomSlots; ++slot) {
        const std::string& box = boxes[slot + kRomSlots];
        // An emptied box removes the ROM from its slot and needs no import.
        if (box.empty()) {
            names[slot].clear();
            continue;
        }
        const RomImport import = ImportRom(s_.paths.LibrariesROMs(), box, sources[slot]);
        if (!import.ok) {
            // The slot keeps the name it had: the layout never names a file
            // that is not in the library.
            s_.errors.LogError("RomToolOk", core::ErrorNumber::PathFileAccess, import.why);
            failures +=
                "ROM " + std::to_string(slot) + " (" + import.name + "): " + import.why + "\n";
            continue;
        }
        // Takes the name the import returned, not the box's text, since the file may have been
        // stored under a free name beside a different file of the same name.
        names[slot] = import.name;
        ++count;
    }
    // Has to follow the loop, when all four names are settled.
    s_.roms->Reload(kind);
    if (!failures.empty()) Message("These ROMs could not be changed:\n" + failures);
    if (kind == RomKind::Sound)
        Message("Changes were made successfully");
    else
        Message(std::to_string(count) + " changes were made successfully");
    Unload();
}

// Declining leaves everything as it was. The questions are indexed by RomKind, like the dialog
// titles.
void WizardForm::ClearAll(RomKind kind) {
    static constexpr std::array<std::string_view, 3> kQuestions = {
        "This will clear all Program ROMs, are you sure?",
        "This will clear all Sound ROMs, are you sure?",
        "This will clear all Dot Matrix ROMs, are you sure?"};
    if (!Ask(kQuestions[static_cast<size_t>(kind)])) return;
    if (s_.roms != nullptr) {
        s_.roms->Names(kind) = {};
        if (kind == RomKind::Sound) s_.roms->ClearSoundROM();
    }
    // Empties all eight boxes, the wizard's answers for this kind as well as the tool page's.
    Answers.Boxes(kind) = {};
    Message("Changes were made successfully");
    Unload();
}

// Reading the request also clears it, so a caller polling between frames gets true once for each
// OK on step 14.
bool WizardForm::TakeBuildRequest() {
    const bool requested = buildRequested_;
    buildRequested_ = false;
    return requested;
}

// Must be called after each build taken. On failure the window stays loaded and returns to step
// 14, where another OK raises the request again with the same answers.
void WizardForm::BuildFinished(bool saved, std::string_view why) {
    if (saved) return Unload();
    Message(
        "The layout could not be saved, so it was not started. Your answers are kept: "
        "correct the problem and press OK again.\n" +
        std::string(why));
    ShowPage(WizardPage::Classic11);
}

}  // namespace orvex::wizard
