/*
 * Shows, hides and draws the layout designer's windows, each known by its form name. Show and Hide
 * change the state that Draw reads in each frame: two flags for the side windows and, for the
 * quick settings, whether their model exists. The side windows' models are members and outlast
 * hiding, while the quick settings model is created by Show and destroyed on closing. The view
 * functions receive the models together with a queue for work that must wait.
 */
#include "app/designer_views/designer_views.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "emulator/board_registry.h"
#include "emulator/emulator.h"

namespace orvex::app::designer_views {
namespace {

// A platform without facts counts as having no strobe names. `tabSwitch` chooses which of two
// separate facts answers.
bool StrobeSwitchNames(const emulator::Emulator& emu, bool tabSwitch = false) {
    const boards::PlatformFacts* facts = emulator::PlatformFactsOf(emu.CurrentTech);
    if (facts == nullptr) return false;
    return tabSwitch ? facts->StrobeSwitchNamesOnTab : facts->StrobeSwitchNames;
}

}  // namespace

// The callbacks and models keep references to the emulator and the message boxes, so both must
// outlive this object.
DesignerViews::DesignerViews(emulator::Emulator& emu, platform::MessageBoxes& boxes,
                             std::function<std::string&(int32_t)> decalName, Defer defer)
    : emu_(emu),
      boxes_(boxes),
      defer_(std::move(defer)),
      tools_(
          emu.Layout, emu.Edit,
          [&emu](bool tabSwitch) { return StrobeSwitchNames(emu, tabSwitch); }, boxes),
      helpers_(
          {emu.Layout, emu.Edit, emu.Switches, emu.CurrentProfile, std::move(decalName), boxes}) {}

bool DesignerViews::Draws(std::string_view window) {
    return window == designer::kLayoutToolsForm || window == designer::kLayoutHelpersForm ||
           window == designer::kQuickSettingsFrm;
}

// Showing the tools again always returns to tab 0, whereas quick settings that are already open
// keep their model and what was entered in it.
void DesignerViews::Show(std::string_view window) {
    if (window == designer::kLayoutToolsForm) {
        toolsShown_ = true;
        tools_.FrameSelect(0);
    } else if (window == designer::kLayoutHelpersForm) {
        helpersShown_ = true;
        helpers_.EditModeStarted();
    } else if (window == designer::kQuickSettingsFrm && !quick_) {
        quick_ = std::make_unique<designer::QuickSettingsModel>(
            emu_.Layout, [this] { return StrobeSwitchNames(emu_); }, boxes_, emu_.Errors);
    }
}

// The flag is tested so that a repeated Hide does not end the helpers' edit mode twice.
void DesignerViews::Hide(std::string_view window) {
    if (window == designer::kLayoutToolsForm) toolsShown_ = false;
    if (window == designer::kLayoutHelpersForm && helpersShown_) {
        helpersShown_ = false;
        helpers_.EditModeEnded();
    }
    if (window == designer::kQuickSettingsFrm) quick_.reset();
}

bool DesignerViews::Shown(std::string_view window) const {
    if (window == designer::kLayoutToolsForm) return toolsShown_;
    if (window == designer::kLayoutHelpersForm) return helpersShown_;
    if (window == designer::kQuickSettingsFrm) return quick_ != nullptr;
    return false;
}

void DesignerViews::Draw() {
    // The work area as this frame's menu bar leaves it: the viewport's own
    // lags a frame, and the first frame after a dialog (whose frames draw no
    // menu bar) would dock the windows up over the bar's place.
    const ImRect work = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->GetBuildWorkRect();
    const float right = work.Max.x;
    float top = work.Min.y;
    if (helpersShown_) {
        DrawLayoutHelpers(helpers_, question_, defer_, right, top);
        // Leaves 250 pixels for the helpers window; with it hidden, the tools dock at the very
        // top.
        top += 250.0f;
    }
    if (toolsShown_) DrawLayoutTools(tools_, artwork_, defer_, right, top);
    // The model is still in use by this frame when the user closes the window, so its release is
    // deferred.
    if (quick_ && !DrawQuickSettings(*quick_, defer_)) defer_([this] { quick_.reset(); });
}

}  // namespace orvex::app::designer_views
