#pragma once
// The layout designer's windows over the panel, and the models they draw:
//
//   "LayoutHelpersForm"  "Extra Layout Tools"    docked at the top right
//   "LayoutToolsForm"    "Layout Tools"          below it
//   "QuickSettingsFrm"   "Quick Settings Tools"  the Tools menu's window
//
// The two side windows show while edit mode is on; their models live as long
// as the program, so their boxes keep their texts while hidden. The quick
// settings window is loaded afresh each time it opens.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/designer_views/designer_widgets.h"
#include "designer/layout_helpers.h"
#include "designer/layout_tools.h"
#include "designer/quick_settings.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::app::designer_views {

// The artwork dialogs the tool window's Import and Export buttons run; a
// button whose command is not set stays disabled.
struct ArtworkButtons {
    std::function<void(int32_t lamp)> importLamp, exportLamp;
    // The seven-segment picture 0-9 (0 the back, 1-8 segments 0-7, 9 the glass).
    std::function<void(int32_t index)> import7Seg, delete7Seg;
    // The Disp tab's "Import": shows "Alpha Display Import Select".
    std::function<void()> importAlpha;
    // The Back tab's option 0-6 (-1 none).
    std::function<void(int32_t option)> importBackground, exportBackground;
    std::function<void(int32_t reel)> openReelEditor;
    // The Segs tab's picture options "Back", "Seg 0"-"Seg 7", "Glass"; -1 none.
    int32_t SegsImportOpt = -1;
};

// One view file per window; each docks at (right, top) when it appears.
void DrawLayoutTools(designer::LayoutToolsModel& m, ArtworkButtons& art, const Defer& defer,
                     float right, float top);
// The decal name being asked for: 0 none, 1 "Add New Decal Set", 2 "Rename
// Current Set".
struct DecalQuestion {
    int32_t command = 0;
    std::string answer;
};
void DrawLayoutHelpers(designer::LayoutHelpersModel& m, DecalQuestion& question, const Defer& defer,
                       float right, float top);
// False once the user closed the window.
bool DrawQuickSettings(designer::QuickSettingsModel& m, const Defer& defer);

class DesignerViews {
  public:
    DesignerViews(emulator::Emulator& emu, platform::MessageBoxes& boxes,
                  std::function<std::string&(int32_t)> decalName, Defer defer);
    DesignerViews(const DesignerViews&) = delete;
    DesignerViews& operator=(const DesignerViews&) = delete;

    static bool Draws(std::string_view window);
    // Edit mode shows the side windows: the helpers with "Lamp1", the tools
    // with the "Lamp" tab loaded again.
    void Show(std::string_view window);
    void Hide(std::string_view window);
    bool Shown(std::string_view window) const;
    void Draw();

    designer::LayoutToolsModel& Tools() { return tools_; }
    designer::LayoutHelpersModel& Helpers() { return helpers_; }
    designer::QuickSettingsModel* Quick() { return quick_.get(); }
    ArtworkButtons& Artwork() { return artwork_; }

  private:
    emulator::Emulator& emu_;
    platform::MessageBoxes& boxes_;
    Defer defer_;
    designer::LayoutToolsModel tools_;
    designer::LayoutHelpersModel helpers_;
    std::unique_ptr<designer::QuickSettingsModel> quick_;
    bool toolsShown_ = false;
    bool helpersShown_ = false;
    DecalQuestion question_;
    ArtworkButtons artwork_;
};

}  // namespace orvex::app::designer_views
