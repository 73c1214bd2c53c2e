/*
 * Builds an offscreen panel around a running emulator and turns its current state into a PNG. The
 * emulator's layout, view and lamp state are shared by reference, not copied, so the emulator must
 * outlive the panel. LoadTextures supplies the pictures; Write then pushes the board's display
 * state into the renderers and draws.
 */
#include "boards/dotmatrix/dotmatrix_board.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/triac_port.h"
#include "headless/headless_screenshot.h"
#include "layoutfiles/component_pack.h"
#include "render/displays/display_renderers.h"
#include "render/panel/headless_panel.h"

namespace orvex::tools {

namespace {

class GlScreenshotPanel final : public ScreenshotPanel {
  public:
    // The display lambdas read CurrentTech at each call, so a tech chosen after construction is
    // still followed.
    GlScreenshotPanel(emulator::Emulator& emu, platform::MessageBoxes& boxes)
        : emu_(emu),
          boxes_(boxes),
          panel_(render::PanelModel{emu.Layout, emu.View, emu.Edit, emu.Strobe,
                                    [&emu] { return emulator::PanelDisplaysOf(emu.CurrentTech); },
                                    emu.Errors},
                 kScreenshotWidth, kScreenshotHeight, random_),
          displays_(
              render::DisplayContext{panel_.Device(), panel_.Textures(), emu.Layout, emu.View,
                                     emu.Edit, panel_.Renderer().Filters,
                                     [&emu] { return emulator::PanelDisplaysOf(emu.CurrentTech); },
                                     emu.Errors, &panel_.Renderer().ShownLamps()}) {
        panel_.Renderer().SetComponentRenderers(&displays_);
    }

    bool LoadTextures(const std::filesystem::path& packagePath,
                      const std::filesystem::path& instanceFolder,
                      const std::filesystem::path& componentsFolder,
                      const std::array<int32_t, render::kReelCount>& reelSymbols) override {
        // The pack lives only for this call, while sources.lamps points straight at the emulator's
        // own lamps.
        layoutfiles::ComponentPack pack(emu_.Errors, boxes_, componentsFolder);
        render::TextureLoadSources sources;
        sources.instanceFolder = instanceFolder;
        sources.packageName = packagePath.string();
        sources.componentsFolder = componentsFolder;
        sources.currentProfile = emu_.CurrentProfile;
        sources.lamps = &emu_.Layout.Lamps;
        sources.reelSymbols = reelSymbols;
        return panel_.LoadTextures(pack, sources, emu_.Errors);
    }

    void Write(const std::filesystem::path& png) override {
        // A Scorpion's displays as the board last showed them.
        if (emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech))
            displays_.SetScorpDisplay(kit->CharacterDisplay());
        // The cabinet's triac lamp follows the port as the window's frame does.
        panel_.Renderer().Status.TriacPortORB = emulator::TriacPortORB(emu_);
        // The tech is tested first, so emu_.DotMatrix() is not touched for a board without such a
        // display. The renderer gets a pointer to the dots, not a copy made here.
        if (emulator::PanelDisplaysOf(emu_.CurrentTech).DotMatrix && emu_.DotMatrix().Enabled())
            displays_.SetDotMatrix(&emu_.DotMatrix().Dots());
        panel_.WriteScreenshot(png);
    }

  private:
    emulator::Emulator& emu_;
    platform::MessageBoxes& boxes_;
    // The panel's own effects (flicker) are seeded so that a run's picture is
    // the same every time.
    core::SeededRandom random_;
    // Declaration order matters: panel_ is built from random_, and displays_ from panel_'s device,
    // textures and filters. Destruction runs in reverse, so displays_ goes while panel_ still
    // exists.
    render::HeadlessPanel panel_;
    render::DisplayRenderers displays_;
};

}  // namespace

bool ScreenshotsAvailable() {
    return true;
}

std::unique_ptr<ScreenshotPanel> MakeScreenshotPanel(emulator::Emulator& emu,
                                                     platform::MessageBoxes& boxes) {
    // An exception during construction passes to the caller, and the members already built are
    // destroyed.
    return std::make_unique<GlScreenshotPanel>(emu, boxes);
}

}  // namespace orvex::tools
