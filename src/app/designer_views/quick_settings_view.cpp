// "Quick Settings Tools": the range, then one tool set's properties, each
// with its "Change" tick that enables its controls.

#include <imgui.h>

#include <array>
#include <string>

#include "app/designer_views/designer_views.h"
#include "app/designer_views/designer_widgets.h"
#include "designer/layout_tools.h"
#include "designer/quick_settings.h"
#include "render/model/lamp_record.h"
#include "render/model/reel_record.h"
#include "render/model/segs7_record.h"

namespace orvex::app::designer_views {
namespace {

using designer::QuickSettingsModel;

// The most characters the boxes take: the range boxes and the display set's.
constexpr int kRangeChars = 3;
// The limit for the LED set's text boxes, in characters rather than as a largest value. A minus
// sign counts too, so "-120" just fits. The reel set gives its limits in the calls themselves.
constexpr int kLedChars = 4;

// The "Change" tick of a property; true while its controls are enabled.
template <size_t N>
bool Change(const Defer& defer, std::array<designer::Choice, N>& ticks, size_t p) {
    // The index makes the ID: "Change##7" shows only "Change", yet differs from every other tick
    // in the set.
    const std::string label = "Change##" + std::to_string(p);
    Check(defer, label.c_str(), ticks[p]);
    ImGui::SameLine();
    // Reads the model, not the click. A new tick is stored by a deferred call, so the control
    // beside it becomes usable in a later frame.
    return ticks[p].Value() != 0;
}

// Draws a control, greyed unless `enabled`. Callers pass `Change(...)` as the argument, which is
// evaluated before the body runs: the tick is therefore drawn first and its `SameLine` puts the
// control beside it. `draw` is called at once and not kept, so its lambda may capture locals by
// reference.
template <class Draw>
void Property(bool enabled, Draw&& draw) {
    ImGui::BeginDisabled(!enabled);
    draw();
    ImGui::EndDisabled();
}

// Draws the lamp set. The numbers 0 to 14 are the slots of the ticks in `q.Change`, and each must
// stay with its property: a swapped number would tie a control to another property's tick. The
// boxes go through `Box`, so their changes are deferred, unlike the text boxes of the LED and reel
// sets.
void DrawLamps(QuickSettingsModel& m, const Defer& defer) {
    designer::QuickLampSet& q = m.Lamps;
    auto& c = q.Change;
    Frame("Positioning");
    Property(Change(defer, c, 0), [&] { Box(defer, "X", q.LampXTxt); });
    Property(Change(defer, c, 1), [&] { Box(defer, "Y", q.LampYTxt); });
    Property(Change(defer, c, 2), [&] { Box(defer, "H", q.LampHTxt); });
    Property(Change(defer, c, 3), [&] { Box(defer, "W", q.LampWTxt); });
    Frame("Visibility");
    Property(Change(defer, c, 4),
             [&] { List(defer, "Type", q.LampVisCombo, render::LampDrawTypeNames); });
    Property(Change(defer, c, 5),
             [&] { List(defer, "BG", q.LampBGSelCombo, designer::kBackLayerNames); });
    Frame("Blending  and Transparency");
    Property(Change(defer, c, 6),
             [&] { List(defer, "Blend", q.LampBlendCombo, render::LampBlendModeNames, 170.0f); });
    Property(Change(defer, c, 7),
             [&] { Options(defer, "transparent", q.TransparencyOpt, designer::kNoYes); });
    Frame("Lamp Colour (RGB)");
    // One tick covers all three colour parts, so they are enabled together.
    Property(Change(defer, c, 8), [&] {
        Box(defer, "R", q.LampR, 40.0f, 3);
        ImGui::SameLine();
        Box(defer, "G", q.LampG, 40.0f, 3);
        ImGui::SameLine();
        Box(defer, "B", q.LampB, 40.0f, 3);
    });
    Frame("Lamp as Switch");
    Property(Change(defer, c, 9), [&] { Check(defer, "Enable##switch", q.LampButtonEnableChk); });
    // Slot 10 stands for the switch in either form, the list or the number box of at most 2
    // characters.
    Property(Change(defer, c, 10), [&] {
        if (m.ScorpSwitchShown)
            List(defer, "Select", q.ScorpSwitchCombo, ScorpSwitchItems(), 100.0f);
        else
            Box(defer, "Switch", q.LampButtonNumTxt, 52.0f, 2);
    });
    Frame("Lamp as Coin In");
    Property(Change(defer, c, 11), [&] { Check(defer, "Enable##coin", q.LampCoinEnableChk); });
    Property(Change(defer, c, 12),
             [&] { List(defer, "Coin", q.LampCoinCombo, render::LampCoinTypeNames); });
    Frame("Keyboard Shortcut");
    Property(Change(defer, c, 13),
             [&] { Check(defer, "Enable##key", q.LampShortCutKeyEnableChk); });
    Property(Change(defer, c, 14), [&] {
        // Takes a single character; the text beside it is the model's `LampShortCutKeyOutTxt`,
        // which is shown but cannot be edited here.
        Box(defer, "Key", q.LampShortCutTxt, 30.0f, 1);
        ImGui::SameLine();
        ImGui::Text("%s", q.LampShortCutKeyOutTxt.c_str());
    });
    // The button hands the whole set to the model in one deferred call; the edits above do not
    // call `ApplyLamps` themselves.
    Command(defer, "Apply##lamps", [&m] { m.ApplyLamps(); });
}

// Draws the LED set with slots 0 to 13. Its text boxes are `PlainBox`, so what is typed is in the
// model at once and no change handler runs, while the lists, options and ticks are still deferred.
void DrawLEDs(QuickSettingsModel& m, const Defer& defer) {
    designer::QuickLedSet& q = m.LEDs;
    auto& c = q.Change;
    Frame("Positioning");
    Property(Change(defer, c, 0), [&] { PlainBox("X", q.SegXTxt, 52.0f, kLedChars); });
    Property(Change(defer, c, 1), [&] { PlainBox("Y", q.SegYTxt, 52.0f, kLedChars); });
    Property(Change(defer, c, 2), [&] { PlainBox("H", q.SegHTxt, 52.0f, kLedChars); });
    Property(Change(defer, c, 3), [&] { PlainBox("W", q.SegWTxt, 52.0f, kLedChars); });
    Frame("Visibility");
    Property(Change(defer, c, 4),
             [&] { List(defer, "Kind", q.SegVisCombo, render::Segs7KindNames); });
    Property(Change(defer, c, 5),
             [&] { List(defer, "Draw From", q.SegDrawFromCombo, designer::kDrawFromNames); });
    Frame("Glass Extensions");
    Property(Change(defer, c, 6), [&] { PlainBox("N", q.Seg7GlassExtN, 52.0f, kLedChars); });
    Property(Change(defer, c, 7), [&] { PlainBox("E", q.Seg7GlassExtE, 52.0f, kLedChars); });
    Property(Change(defer, c, 8), [&] { PlainBox("S", q.Seg7GlassExtS, 52.0f, kLedChars); });
    // Positioning already has a box labelled "W" in this window; the suffix gives the glass
    // extension its own ID.
    Property(Change(defer, c, 9), [&] { PlainBox("W##ext", q.Seg7GlassExtW, 52.0f, kLedChars); });
    Frame("Brightness");
    Property(Change(defer, c, 10),
             [&] { PlainBox("Glass", q.SegGlassBrightTxt, 52.0f, kLedChars); });
    Property(Change(defer, c, 11),
             [&] { PlainBox("Backing", q.SegBackBrightTxt, 52.0f, kLedChars); });
    Frame("Blending  and Transparency");
    Property(Change(defer, c, 12),
             [&] { List(defer, "Blend", q.Seg7BlendCombo, render::LampBlendModeNames, 170.0f); });
    // Uses its own captions here instead of the No/Yes pair of the lamp set.
    Property(Change(defer, c, 13), [&] {
        Options(defer, "transparency", q.Seg7TranparencyOpt, designer::kSegTransparencyNames);
    });
    Command(defer, "Apply##leds", [&m] { m.ApplyLEDs(); });
}

// Draws the reel set with slots 0 to 30. Two loops work out their slots by adding to a base, 10
// for the colour rows and 17 for the labelled boxes, so adding a property before or inside them
// shifts the numbers that follow.
void DrawReels(QuickSettingsModel& m, const Defer& defer) {
    designer::QuickReelSet& q = m.Reels;
    auto& c = q.Change;
    Frame("Positioning");
    Property(Change(defer, c, 0), [&] { PlainBox("X", q.ReelXTxt, 52.0f, 4); });
    Property(Change(defer, c, 1), [&] { PlainBox("Y", q.ReelYTxt, 52.0f, 4); });
    Property(Change(defer, c, 2), [&] { PlainBox("H", q.ReelHTxt, 52.0f, 4); });
    Property(Change(defer, c, 3), [&] { PlainBox("W", q.ReelWTxt, 52.0f, 4); });
    Property(Change(defer, c, 4),
             [&] { List(defer, "Reel Type", q.ReelTypeCombo, render::ReelTypeNames); });
    Property(Change(defer, c, 5),
             [&] { List(defer, "Reel Style", q.ReelStyleCombo, q.StyleItems); });
    Property(Change(defer, c, 6),
             [&] { List(defer, "Lighting", q.ReelLightingCombo, q.LightingItems); });
    if (q.LampsFrameShown) Frame("Lamps");
    Property(Change(defer, c, 7), [&] { PlainBox("Lamp A", q.ReelLampATxt, 52.0f, 3); });
    Property(Change(defer, c, 8), [&] { PlainBox("Lamp B", q.ReelLampBTxt, 52.0f, 3); });
    Property(Change(defer, c, 9), [&] { PlainBox("Lamp C", q.ReelLampCTxt, 52.0f, 3); });
    if (q.DualColourFrameShown) Frame("Dual Colour");
    for (size_t row = 0; row < 2; ++row) {
        // Both rows reuse the labels R, G and B; the scope keeps them apart.
        ImGui::PushID(static_cast<int>(row));
        // Rows 0 and 1 take slots 10 and 11, which is why "Above" below continues at 12.
        Property(Change(defer, c, 10 + row), [&] {
            ImGui::Text("%zu", row + 1);
            ImGui::SameLine();
            PlainBox("R", q.DualColRTxt[row], 36.0f, 3);
            ImGui::SameLine();
            PlainBox("G", q.DualColGTxt[row], 36.0f, 3);
            ImGui::SameLine();
            PlainBox("B", q.DualColBTxt[row], 36.0f, 3);
        });
        ImGui::PopID();
    }
    if (q.FloFrameShown) Frame("Flourescent");
    Property(Change(defer, c, 12), [&] { Check(defer, "Above", q.FloAboveChk); });
    Property(Change(defer, c, 13), [&] { Check(defer, "Below", q.FloBelowChk); });
    Frame("Graphical Options");
    Property(Change(defer, c, 14), [&] { PlainBox("Visible Segs", q.ReelVisSegsTxt, 52.0f, 2); });
    Property(Change(defer, c, 15), [&] { PlainBox("Mask Segs", q.ReelMaskSegsTxt, 52.0f, 1); });
    Property(Change(defer, c, 16), [&] { PlainBox("Offset", q.ReelOffsetTxt, 52.0f, 3); });
    // In the order of `VariLabel` and of slots 17 to 20. Index 2, for example, edits
    // `ReelMaxOnTxt` under slot 19 with the suffix "##v2". The pointers lead into the model, so an
    // edit lands there directly.
    std::array<std::string*, 4> bright = {&q.ReelBackBrightTxt, &q.ReelSymbolBrightTxt,
                                          &q.ReelMaxOnTxt, &q.ReelMaxOffTxt};
    for (size_t i = 0; i < bright.size(); ++i) {
        // The captions come from the model and may be alike, so the index is added to the hidden
        // part of the label.
        const std::string label = q.VariLabel[i] + "##v" + std::to_string(i);
        Property(Change(defer, c, 17 + i), [&] { PlainBox(label.c_str(), *bright[i], 52.0f, 3); });
    }
    Frame("Optos");
    Property(Change(defer, c, 21), [&] { PlainBox("Start", q.ReelOptoSTxt, 52.0f, 2); });
    Property(Change(defer, c, 22), [&] { PlainBox("End", q.ReelOptoETxt, 52.0f, 2); });
    Property(Change(defer, c, 23), [&] { Check(defer, "Invert", q.ReelOptoInvertChk); });
    Frame("Bounce");
    Property(Change(defer, c, 24), [&] { Check(defer, "Enable##bounce", q.BounceEnable); });
    Property(Change(defer, c, 25), [&] { PlainBox("Max", q.BounceMaxTxt, 52.0f, 2); });
    Property(Change(defer, c, 26), [&] { PlainBox("Min", q.BounceMinTxt, 52.0f, 2); });
    Property(Change(defer, c, 27), [&] { PlainBox("Max Offset", q.BounceMaxOffsetTxt, 52.0f, 2); });
    Property(Change(defer, c, 28), [&] { PlainBox("Speed", q.BounceSpeedTxt, 52.0f, 2); });
    Frame("Reel Settings");
    Property(Change(defer, c, 29), [&] { PlainBox("Steps", q.ReelStepsTxt, 52.0f, 3); });
    Property(Change(defer, c, 30), [&] { Check(defer, "Reverse", q.ReelReverseSpinChk); });
    Command(defer, "Apply##reels", [&m] { m.ApplyReels(); });
}

}  // namespace

// Draws the window for one frame and returns false when the user has closed it. Nothing is
// remembered here: `open` starts as true on each call, so the caller must keep the result and stop
// calling.
bool DrawQuickSettings(QuickSettingsModel& m, const Defer& defer) {
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(400.0f, 560.0f), ImGuiCond_Appearing);
    // Passing `&open` adds the close button. A collapsed window also makes `Begin` return false,
    // but then `open` is still true, so the two cases must not be confused.
    if (!ImGui::Begin("Quick Settings Tools", &open)) {
        ImGui::End();
        return open;
    }
    List(defer, "##set", m.ToolsSelectCombo, designer::kToolSetNames, 120.0f);
    PlainBox("Range", m.StartNumTxt, 40.0f, kRangeChars);
    ImGui::SameLine();
    PlainBox("To", m.EndNumTxt, 40.0f, kRangeChars);
    if (m.LEDRangeShown) {
        // The suffix separates this pair from the "Range" and "To" boxes above, which show the
        // same captions.
        PlainBox("Range##led", m.IndividualLEDStartTxt, 40.0f, kRangeChars);
        ImGui::SameLine();
        PlainBox("To##led", m.IndividualLEDEndTxt, 40.0f, kRangeChars);
    }
    ImGui::TextUnformatted(m.OutputLabel.c_str());
    // Only the chosen set scrolls; the set list, the ranges and the output text stay in view above
    // it.
    ImGui::BeginChild("set");
    // The value is an index into `kToolSetNames`, so these cases must follow that list's order. A
    // new selection is deferred, so the old set is still drawn in the frame of the click.
    switch (m.ToolsSelectCombo.Value()) {
        case 0: DrawLamps(m, defer); break;
        case 1: DrawLEDs(m, defer); break;
        case 2: DrawReels(m, defer); break;
        default: break;
    }
    ImGui::EndChild();
    ImGui::End();
    return open;
}

}  // namespace orvex::app::designer_views
