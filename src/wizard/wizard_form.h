#pragma once
// "Wizards": the window where a new layout is made and a running layout's
// ROMs are changed. The model holds the pages, the answers and every button's
// action; its view only draws the page shown and calls these handlers.
//
// The custom-graphics pages that step 9's OK leads through are a queue of
// pages, not a wait: each page's OK moves on to the next, Back ends the
// sequence on step 8, and closing the window drops it. The build that the
// last page's OK asks for runs from the application's loop between frames.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/paths.h"
#include "wizard/wizard_lists.h"

namespace orvex::core {
class ErrorList;
}
namespace orvex::platform {
class MessageBoxes;
}
namespace orvex::shell {
class FileDialogs;
}

namespace orvex::wizard {

enum class WizardPage {
    WizardFrame,  // the start page
    Classic1,
    Classic2,
    Classic3,
    Classic4,
    Classic5,
    Classic6,
    Classic7,
    Classic8,
    Classic9,
    Seg7Frame,
    ReelBandBack,     // ReelBandFrame item 0
    ReelBandSymbols,  // ReelBandFrame item 1
    Classic10,
    Classic11,
    MakeLayoutFrame,
    ChangeProgFrame,
    ChangeSndFrame,
    ChangeDotMatrixFrame,
};

struct PageCaption {
    std::string_view caption;
    std::string_view step;  // empty on pages without a step label
};
PageCaption CaptionOf(WizardPage page);

// The loaded layout's ROM names and their reloads, which the ROM tools change.
class RomToolTarget {
  public:
    virtual ~RomToolTarget() = default;
    // Names 0-3 of that kind (program and dot-matrix: the current profile's).
    virtual std::array<std::string, kRomSlots>& Names(RomKind kind) = 0;
    virtual void Reload(RomKind kind) = 0;
    // Every byte of the sound memory to 0.
    virtual void ClearSoundROM() = 0;
};

struct WizardServices {
    platform::MessageBoxes& boxes;
    shell::FileDialogs& dialogs;
    core::ErrorList& errors;
    core::Paths paths;
    WizardRomPaths& romPaths;
    std::function<bool()> gameRunning;
    RomToolTarget* roms = nullptr;
};

class WizardForm {
  public:
    explicit WizardForm(WizardServices services) : s_(std::move(services)) {}

    // Showing the window loads it when it is not loaded.
    void Show();
    // Closing or unloading: the next showing starts afresh.
    void Unload();
    bool Loaded() const { return loaded_; }
    WizardPage Page() const { return page_; }

    WizardAnswers Answers;
    // Enabled at load: the wizard without a running layout, the tools with one.
    bool NewClassicEnabled() const { return newClassicEnabled_; }
    bool RomToolsEnabled() const { return !newClassicEnabled_; }
    // The build's progress lines ("Attempting to create layout...").
    std::vector<std::string> MakeLayoutList;

    // Start page.
    void NewClassicCMD_Click();
    void ChangeROMsCmd_Click(RomKind kind);
    // Steps: OK and Back of the page shown.
    void Ok();
    void Back();
    // A click into the machine notes clears the example text.
    void MachineNotes_Click();

    // The file dialogs. Box k of a ROM kind is 0-7; the picture boxes below
    // take their own item numbers.
    void BrowseRom(RomKind kind, int32_t box);
    void Seg7Browse(int32_t item);
    void ReelBrowse(int32_t item);
    void BrowseOffBmp();
    void BrowseOnBmp(int32_t item);
    void BrowseSideArt();
    void BrowseIntroArt();

    // ROM tool pages.
    void RomToolOk(RomKind kind);
    void ClearAll(RomKind kind);

    // Step 14's OK asked for the build; the application takes the request
    // and runs the build between frames.
    bool TakeBuildRequest();
    // The build saved the layout: the window closes. It did not: the user's
    // answers stay and step 14 is shown again.
    void BuildFinished(bool saved, std::string_view why);

  private:
    void ShowPage(WizardPage page);
    void Message(std::string_view text);
    bool Ask(std::string_view text);
    // The pages step 9's OK leads through, then step 14.
    void StartCustomGraphics();
    void NextCustomPage();
    bool Seg7Ok();
    bool ReelBackOk();
    void ReelSymbolsOk();
    bool BackgroundsOk();
    std::string Browse(std::string_view title, std::string_view ext, bool rom,
                       std::string_view procedure, std::string* bareName = nullptr);
    void Load();

    WizardServices s_;
    bool loaded_ = false;
    bool newClassicEnabled_ = true;
    WizardPage page_ = WizardPage::WizardFrame;
    std::deque<WizardPage> pending_;
    bool buildRequested_ = false;
};

}  // namespace orvex::wizard
