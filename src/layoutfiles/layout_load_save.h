#pragma once
// Loading a layout that lies unpacked in the instance's working folder into a
// running machine, and saving the loaded layout back into its package. The
// subsystems these steps call into (textures, lamp maps, sound ROMs, the
// boards, the main window and the statistics window) are reached through the
// interfaces below, so each is filled in where it is built.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/paths.h"
#include "core/common/tech_type.h"
#include "emulator/board_setup.h"
#include "layoutfiles/layout_data.h"
#include "render/model/view_state.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::layoutfiles {

class LayoutPackage;

// The boards' share of loading and saving, implemented beside the Emulator.
using emulator::BoardDirectory;
using emulator::BoardSetup;
using emulator::ProgramRoms;

// What loading a layout asks of the other subsystems.
class LayoutLoadHooks {
  public:
    virtual ~LayoutLoadHooks() = default;
    virtual void LoadTexturesFromFiles() = 0;
    virtual void SetMainCaption(std::string_view caption) = 0;
    // Rebuilds the lamp map when it must and makes the map textures.
    virtual void CreateMaps() = 0;
    virtual void LoadSoundROMs() = 0;
    // The dot-matrix board's ROMs of the current profile.
    virtual void LoadDotMatrixROMs() = 0;
    // Enables the main window's "Edit Mode" and "Save Layout".
    virtual void EnableLayoutMenus() = 0;
    virtual void UncheckDoorSwitchMenu() = 0;
    virtual void UncheckRefillSwitchMenu() = 0;
    // The statistics window's price of play, jackpot and payout boxes.
    virtual void SetStatisticsBoxes(int32_t popIn, int32_t jackpotIn, int32_t percentIn) = 0;
    // The machine's statistics scopes follow the loaded layout: the short
    // term starts again, and the long term goes on from the play time the
    // layout kept.
    virtual void StartMachineStatistics(DateTime longTermTime) = 0;
    virtual void DisableRenderTimer() = 0;
    virtual DateTime Now() = 0;
};

// A package older than this gets white lamp tints and no blending.
inline constexpr int32_t kLampColourVersion = 10006;

class LayoutLoadSave {
  public:
    struct Services {
        emulator::Emulator& emulator;
        LayoutFileData& data;
        LayoutPackage& package;
        const core::Paths& paths;
        LayoutLoadHooks& hooks;
        BoardDirectory& boards;
    };

    explicit LayoutLoadSave(Services services) : s_(services) {}

    // The instance slot (1-8) whose working folder holds the loaded layout.
    int32_t InstanceNumber = 1;
    // 0 when no platform is forced, else the forced TechType + 1.
    int32_t ForcedTech = 0;
    // The panel window's size, which the view is fitted to.
    render::WindowSize Window{1024.0f, 768.0f};
    // 1 while a layout is loaded and its machine runs.
    int32_t GameRunning = 0;
    // Where the program ROMs are read from; empty: the program folder's
    // Libraries/ROMs. A headless run unpacks into a folder of its own but
    // reads the ROMs of the user's program folder.
    std::filesystem::path RomFolder;
    // False for a run that never saves the layout nor asks about unsaved
    // edits: the load then keeps no text to compare with, which costs as
    // much as writing the whole layout twice, and LayoutChanged, having
    // nothing to compare, answers that the layout may have changed.
    bool TracksEdits = true;

    // Loads the layout of Current/<folder> and sets its board running. Every
    // step runs even when the one before failed; failures are logged under
    // "LoadLayout". A platform without a board is loaded but not run, with a
    // message saying so.
    void LoadLayout(std::string_view folder);

    // Writes the board's RAM file and Layout.gam, then rebuilds the package
    // and shows "Layout Saved". Each file replaces the old one only once
    // complete. A package that cannot be replaced (a missing folder, a
    // read-only file) fails the save before anything is written; after a
    // failed RAM file or Layout.gam nothing is repacked and no message shows.
    // Does nothing while no layout is loaded. True when the package was written.
    bool SaveLayout();

    // Whether the loaded layout was edited since it was loaded or last
    // saved: what Layout.gam would hold, less what playing moves (the
    // meters' counts, the switches and the time played), where the names the
    // board's switch window gives are no edit either. False while none is
    // loaded.
    bool LayoutChanged();

    void ResetShortTermStats();

    // Reads Current/<folder>/Layout.gam into the program's layout data, for
    // the callers that start the machine themselves. Throws OrvexError.
    void ReadLayoutFile(std::string_view folder);

  private:
    LayoutTargets Targets();
    std::filesystem::path WorkingFolder() const;
    void SetUpBoard(BoardSetup* board);
    void ClearRAMAndReset(BoardSetup* board);
    std::string CurrentEditableText();
    // Takes the editable text as it stands for the one loaded or saved.
    void KeepSavedText();

    Services s_;
    // The editable text as last loaded or saved, and the same once the
    // board's switch window has named the switches.
    std::string savedText_;
    std::string savedNamedText_;
};

}  // namespace orvex::layoutfiles
