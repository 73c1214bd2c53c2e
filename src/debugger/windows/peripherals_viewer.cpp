/*
 * Carries the viewer's option ticks into the emulator's settings and layout, and copies lamp,
 * display and reel state the other way into cells a window can draw. The constructor clears the
 * cells, loads the ticks and then attaches the handlers. After that UpdatePeripherals does the
 * work, starting again from cleared cells when the technology or layout file name has changed.
 */
#include "debugger/windows/peripherals_viewer.h"

#include "emulator/emulator.h"

namespace orvex::debugger {

PeripheralsViewerModel::PeripheralsViewerModel(emulator::Emulator& emu) : emu_(emu) {
    ClearCells();
    // Loaded before the handlers exist, so this first load cannot write back. The handlers hold
    // `this`, so the model must stay at its address.
    Form_Load();
    EnableChk.SetHandler(
        [this] { emu_.Debug.PeripheralsViewerEnabled = EnableChk.Value() != 0 ? 1 : 0; });
    ReverseAlphaChk.SetHandler(
        [this] { emu_.Layout.Alphas[0].AlphaReverse = ReverseAlphaChk.Value() != 0 ? 1 : 0; });
    for (size_t i = 0; i < InvOptoChk.size(); ++i) {
        InvOptoChk[i].SetHandler(
            [this, i] { emu_.Layout.Reels[i].ReelOptoInv = InvOptoChk[i].Value() != 0 ? 1 : 0; });
        ReverseSpinChk[i].SetHandler([this, i] {
            emu_.Layout.Reels[i].ReelReverse = ReverseSpinChk[i].Value() != 0 ? 1 : 0;
        });
    }
}

void PeripheralsViewerModel::Form_Load() {
    EnableChk.Set(emu_.Debug.PeripheralsViewerEnabled != 0 ? 1 : 0);
    ReverseAlphaChk.Set(emu_.Layout.Alphas[0].AlphaReverse != 0 ? 1 : 0);
    for (size_t i = 0; i < InvOptoChk.size(); ++i) {
        InvOptoChk[i].Set(emu_.Layout.Reels[i].ReelOptoInv != 0 ? 1 : 0);
        ReverseSpinChk[i].Set(emu_.Layout.Reels[i].ReelReverse != 0 ? 1 : 0);
    }
}

void PeripheralsViewerModel::ClearCells() {
    shownTech_ = emu_.CurrentTech;
    shownLayout_ = emu_.LayoutFileName;
    LampOut = {};
    AlphaDisplay = {"ALPHA 1", "ALPHA 2"};
    AlphaColour = 0;
    Reels = {};
    Displays = emulator::ViewerPicture{};
    if (const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech))
        Displays.Kinds = kit->Facts().Viewer;
}

void PeripheralsViewerModel::UpdatePeripherals() {
    // Tested before the enabled flag, so a change of machine clears the cells of a disabled viewer
    // too.
    if (emu_.CurrentTech != shownTech_ || emu_.LayoutFileName != shownLayout_) ClearCells();
    if (emu_.Debug.PeripheralsViewerEnabled == 0) return;
    const render::LayoutModel& layout = emu_.Layout;
    for (size_t i = 0; i < LampOut.size() && i < layout.Lamps.size(); ++i) {
        const int32_t level = layout.Lamps[i].LampLevel;
        // Red and green both come to 127 + 2 x level: level 10 gives 37779, which is 147 in each.
        LampOut[i].Level = level;
        // Wide: a restored state's level may be any 32-bit value.
        LampOut[i].Colour = level > 0 ? static_cast<int32_t>(32639 + int64_t{514} * level) : 0;
    }
    if (const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech))
        kit->ViewerDisplays(Displays);
    else
        Displays = emulator::ViewerPicture{};
    if (Displays.Kinds.Alpha) {
        AlphaDisplay[0] = Displays.AlphaText;
        // At brightness 10 the green tint gives green 167 alone; the other gives red 192 with
        // green 228.
        const int64_t b = Displays.AlphaBrightness;
        AlphaColour = static_cast<int32_t>(
            Displays.Kinds.AlphaTint == boards::ViewerAlphaTint::Green ? 256 * (4 * b + 127)
                                                                       : 56000 + 256 * b);
    }
    for (size_t i = 0; i < Reels.size() && i < layout.Reels.size(); ++i) {
        const render::ReelRecord& reel = layout.Reels[i];
        int32_t position = reel.ReelPosition;
        if (Displays.Kinds.Reels == boards::ViewerReelSense::OptoLine) {
            Reels[i].OptoLit = reel.ReelOpto != 0;
            // Mirrored over positions 0 to 95, so 0 is shown as 95; the steps and picture below
            // use the mirrored value.
            if (reel.ReelReverse != 0) position = 95 - position;
        } else if (Displays.Kinds.Reels == boards::ViewerReelSense::PositionWindow) {
            const bool inside = position >= 2 && position <= 92;
            Reels[i].OptoLit = reel.ReelOptoInv != 0 ? !inside : inside;
        } else if (position >= 0) {
            Reels[i].OptoLit = reel.ReelOptoInv != 0 ? position <= 2 : position > 2;
        }
        Reels[i].CurrentSteps = position;
        Reels[i].InnerTop = -140 * position;
    }
}

}  // namespace orvex::debugger
