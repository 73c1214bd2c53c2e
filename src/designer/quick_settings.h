/*
 * Holds the state of a settings window apart from its drawing: the text in its boxes, the position
 * of its lists and ticks, and which frames are shown. Lamps, displays and reels each have a set of
 * their own, while the start and end numbers stand outside the sets. The model declares one apply
 * call for each set and works on a layout it only refers to, so that layout must outlive it.
 */
#pragma once
// "Quick Settings Tools": writes chosen properties into a range of lamps,
// seven-segment displays (and the LEDs of groups) or reels at once. Each
// property has a "Change" tick; Apply writes every ticked property into every
// component of the range, property by property.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "designer/number_box.h"
#include "render/model/layout_model.h"

namespace orvex::core {
class ErrorList;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::designer {

inline constexpr std::string_view kQuickSettingsFrm = "QuickSettingsFrm";
inline constexpr std::array<std::string_view, 3> kToolSetNames = {"Lamps", "7 Segs/LEDs", "Reels"};
// These counts size the Change arrays, so adding a property means raising its count too. With 15
// lamp properties the valid places are 0 to 14, and operator[] of std::array does not check a
// larger one.
inline constexpr int32_t kLampProperties = 15;
inline constexpr int32_t kLedProperties = 14;
inline constexpr int32_t kReelProperties = 31;
// Seg7TranparencyOpt holds a position in this list, so swapping the names would make each choice
// read as the other.
inline constexpr std::array<std::string_view, 2> kSegTransparencyNames = {"Use Black", "Use Alpha"};

struct QuickLampSet {
    std::array<Choice, kLampProperties> Change;
    TextBox LampXTxt, LampYTxt, LampHTxt, LampWTxt;
    Choice LampVisCombo{kNoChoice}, LampBGSelCombo{kNoChoice}, LampBlendCombo{kNoChoice};
    Choice TransparencyOpt{kNoChoice};
    TextBox LampR{"0"}, LampG{"0"}, LampB{"0"};
    Choice LampButtonEnableChk{0};
    Choice ScorpSwitchCombo{kNoChoice};
    TextBox LampButtonNumTxt;
    Choice LampCoinEnableChk{0}, LampCoinCombo{kNoChoice};
    Choice LampShortCutKeyEnableChk{0};
    TextBox LampShortCutTxt;
    std::string LampShortCutKeyOutTxt;
};

struct QuickLedSet {
    std::array<Choice, kLedProperties> Change;
    std::string SegXTxt, SegYTxt, SegHTxt, SegWTxt;
    Choice SegVisCombo{kNoChoice}, SegDrawFromCombo{kNoChoice};
    std::string Seg7GlassExtN, Seg7GlassExtE, Seg7GlassExtS, Seg7GlassExtW;
    std::string SegGlassBrightTxt, SegBackBrightTxt;
    Choice Seg7BlendCombo{kNoChoice};
    // 0 "Use Black", 1 "Use Alpha".
    Choice Seg7TranparencyOpt{kNoChoice};
};

struct QuickReelSet {
    std::array<Choice, kReelProperties> Change;
    std::string ReelXTxt, ReelYTxt, ReelHTxt, ReelWTxt;
    Choice ReelTypeCombo{kNoChoice}, ReelStyleCombo{kNoChoice}, ReelLightingCombo{kNoChoice};
    std::string ReelLampATxt, ReelLampBTxt, ReelLampCTxt;
    std::array<std::string, 2> DualColRTxt, DualColGTxt, DualColBTxt;
    Choice FloAboveChk{0}, FloBelowChk{0};
    std::string ReelVisSegsTxt, ReelMaskSegsTxt, ReelOffsetTxt;
    std::string ReelBackBrightTxt, ReelSymbolBrightTxt, ReelMaxOnTxt, ReelMaxOffTxt;
    std::string ReelOptoSTxt, ReelOptoETxt;
    Choice ReelOptoInvertChk{0}, BounceEnable{0};
    std::string BounceMaxTxt, BounceMinTxt, BounceMaxOffsetTxt, BounceSpeedTxt;
    std::string ReelStepsTxt;
    Choice ReelReverseSpinChk{0};
    // Spans own nothing: the names they point at must live as long as this set does, as a
    // constexpr table would. Pointing one at another list leaves the matching combo's number
    // alone, so a position chosen in the old list would then name an entry of the new one.
    std::span<const std::string_view> StyleItems;
    std::span<const std::string_view> LightingItems;
    bool LampsFrameShown = false, DualColourFrameShown = false, FloFrameShown = false;
    std::array<std::string, 4> VariLabel{"Back Bright", "Back Bright", "Back Bright",
                                         "Back Bright"};
};

class QuickSettingsModel {
  public:
    // `strobeSwitches` tells whether the layout's board names a lamp's
    // switch by strobe and data line.
    QuickSettingsModel(render::LayoutModel& layout, std::function<bool()> strobeSwitches,
                       platform::MessageBoxes& boxes, core::ErrorList& errors);
    // The reference members would tie a copy to the same layout. Deleting the copy also suppresses
    // the implicit move, so the model has to be built where it will stay.
    QuickSettingsModel(const QuickSettingsModel&) = delete;
    QuickSettingsModel& operator=(const QuickSettingsModel&) = delete;

    Choice ToolsSelectCombo{kNoChoice};
    std::string StartNumTxt{"0"}, EndNumTxt{"255"};
    std::string IndividualLEDStartTxt, IndividualLEDEndTxt;
    std::string OutputLabel;
    bool LEDRangeShown = false;
    // The Scorpion list stands in for the switch number box.
    bool ScorpSwitchShown = false;

    QuickLampSet Lamps;
    QuickLedSet LEDs;
    QuickReelSet Reels;

    void ApplyLamps();
    void ApplyLEDs();
    void ApplyReels();

  private:
    bool ReadRange(int32_t top, int32_t& start, int32_t& end);
    void ChooseToolSet();
    void ReelTypeLists();
    void ReelLightingFrames();

    render::LayoutModel& layout_;
    // A callable instead of a stored bool lets the answer follow a change of board; whatever it
    // captures must outlive the model.
    std::function<bool()> strobeSwitches_;
    platform::MessageBoxes& boxes_;
    core::ErrorList& errors_;
};

}  // namespace orvex::designer
