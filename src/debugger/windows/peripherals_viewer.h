#pragma once
// The model of the peripherals viewer ("Peripherals Viewer"): the machine's
// lamps and reels and the displays its board has (the alphanumeric
// displays, the seven-segment cells, the dot-matrix picture, the multiplex
// counters) as the board drives them, filled only while "Enable Peripherals
// Viewer" is ticked, and the reel and display options it switches in the
// layout model.

#include <array>
#include <cstdint>
#include <string>

#include "core/common/control.h"
#include "emulator/board_kit.h"

namespace orvex::debugger {

// Colours as the classic colour numbers give them: red + 256 green +
// 65536 blue.
struct LampCell {
    int32_t Level = 0;
    int32_t Colour = 0;  // black when out
};

struct ReelCell {
    bool OptoLit = false;
    int32_t CurrentSteps = 0;
    int32_t InnerTop = 0;  // the inner picture's top: -140 per step
};

class PeripheralsViewerModel {
  public:
    explicit PeripheralsViewerModel(emulator::Emulator& emu);

    core::Control<int32_t> EnableChk;
    core::Control<int32_t> ReverseAlphaChk;
    std::array<core::Control<int32_t>, 6> InvOptoChk;
    std::array<core::Control<int32_t>, 6> ReverseSpinChk;

    std::array<LampCell, 256> LampOut{};
    // No board drives the second display, so it keeps its caption.
    std::array<std::string, 2> AlphaDisplay{"ALPHA 1", "ALPHA 2"};
    int32_t AlphaColour = 0;
    std::array<ReelCell, 6> Reels{};
    // The board's displays as its kit last gave them: the kinds it has
    // and their cells.
    emulator::ViewerPicture Displays;
    // The colour of seven-segment cell i (digit x 8 + segment): red while lit.
    int32_t SegmentColour(size_t cell) const {
        return Displays.SegmentLevels[cell] > 0 ? kSegmentLit : 0;
    }
    static constexpr int32_t kSegmentLit = 223;
    // The tool tip of lamp cell i.
    static std::string LampTip(int32_t lamp) { return "Lamp " + std::to_string(lamp); }

    // The per-frame fill; writes nothing while the viewer is not enabled.
    void UpdatePeripherals();
    // Re-reads the options the layout model holds (the designer edits them too).
    void Form_Load();

  private:
    // The cells as a freshly opened viewer has them, with the panes of the
    // machine now loaded.
    void ClearCells();

    emulator::Emulator& emu_;
    // The machine the cells were last filled for: a cell must never show
    // another machine's outputs.
    core::TechType shownTech_{};
    std::string shownLayout_;
};

}  // namespace orvex::debugger
