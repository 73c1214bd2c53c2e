#pragma once
// "Layout Tools": the side window of edit mode with a row of eight tab
// buttons and one panel per component kind. Each panel shows one component,
// the one named in its number box, and every change is written at once into
// the layout model; the renderer draws it in its next frame. The tab switch
// stores the tab in EditKind, which tells the panel input and the renderer's
// outlines which kind they act on.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "designer/number_box.h"
#include "render/model/edit_state.h"
#include "render/model/layout_model.h"

namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::designer {

inline constexpr std::string_view kLayoutToolsForm = "LayoutToolsForm";
inline constexpr int32_t kToolTabs = 8;

// The Scorpion 2 switch list: 55 entries "ST:s DA:d", strobe 1-11 and data
// line 0-4 at position (s - 1) x 5 + d.
inline constexpr int32_t kScorpSwitchEntries = 55;
int32_t ScorpSwitchNumber(int32_t entry);
// The entry of a switch number; 0 for the nine numbers without one.
int32_t ScorpSwitchEntry(int32_t switchNumber);
std::string ScorpSwitchCaption(int32_t entry);

inline constexpr std::array<std::string_view, 4> kBackLayerNames = {"Back1", "Back2", "Back3",
                                                                    "Back4"};
inline constexpr std::array<std::string_view, 4> kDrawFromNames = {"Back On 1", "Back On 2",
                                                                   "Back On 3", "Back On 4"};
inline constexpr std::array<std::string_view, 2> kNoYes = {"No", "Yes"};
inline constexpr std::array<std::string_view, 1> kUnusedItems = {"Unused"};

struct LampPanel {
    TextBox LampNumTxt{"0"};
    TextBox LampXTxt, LampYTxt, LampHTxt, LampWTxt;
    Choice LampVisCombo{kNoChoice}, LampBGSelCombo{kNoChoice}, LampBlendCombo{kNoChoice};
    Choice TransparencyOpt{kNoChoice};
    TextBox LampR, LampG, LampB;
    Choice LampButtonEnableChk{0};
    TextBox LampButtonNumTxt;
    Choice ScorpSwitchCombo{kNoChoice};
    Choice LampCoinEnableChk{0}, LampCoinCombo{kNoChoice};
    Choice LampShortCutKeyEnableChk{0};
    std::string LampShortCutKeyOutTxt;
    // Enabled states that follow their box or list; enabled until it changes.
    bool LampBGSelEnabled = true;
    bool SwitchEnabled = true;  // LampButtonNumTxt and ScorpSwitchCombo
    bool CoinEnabled = true;
    bool SetKbdEnabled = true;
    // The Scorpion list stands in place of the switch number box.
    bool ScorpSwitchShown = false;
};

struct SegsPanel {
    TextBox SegNumTxt, IndividualNumTxt;
    Choice SegVisCombo{kNoChoice};
    TextBox SegXTxt, SegYTxt, SegHTxt, SegWTxt;
    TextBox SegBackBrightTxt, SegGlassBrightTxt;
    TextBox Seg7GlassExtN, Seg7GlassExtE, Seg7GlassExtS, Seg7GlassExtW;
    std::array<TextBox, render::kSegs7Slots> SegLampNumTxt;
    Choice SegDrawFromCombo{kNoChoice}, Seg7BlendCombo{kNoChoice};
    // 0 "No", 1 "Yes".
    Choice Seg7TranparencyOpt{kNoChoice};
    bool LedControlsEnabled = true;    // LED box, its arrows, the two per-LED lists
    bool DigitControlsEnabled = true;  // brightness and glass extension boxes
    bool SegLampNumEnabled = true;
};

struct ReelPanel {
    TextBox ReelNumTxt{"0"};
    TextBox ReelXTxt, ReelYTxt, ReelHTxt, ReelWTxt;
    Choice ReelTypeCombo{kNoChoice}, ReelStyleCombo{kNoChoice}, ReelLightingCombo{kNoChoice};
    // The standard reel's and the disc's "Reel Settings" edit the same fields.
    std::array<TextBox, 2> ReelStepsTxt;
    std::array<Choice, 2> ReelReverseSpinChk{Choice{0}, Choice{0}};
    TextBox ReelLampATxt, ReelLampBTxt, ReelLampCTxt;
    std::array<TextBox, 2> DualColRTxt, DualColGTxt, DualColBTxt;
    Choice FloAboveChk{0}, FloBelowChk{0};
    TextBox ReelBackBrightTxt, ReelSymbolBrightTxt, ReelMaxOnTxt, ReelMaxOffTxt;
    TextBox ReelVisSegsTxt, ReelMaskSegsTxt, ReelOffsetTxt, ReelOptoSTxt, ReelOptoETxt;
    Choice ReelOptoInvertChk{0};
    Choice BounceEnable{0};
    TextBox BounceMaxTxt, BounceMinTxt, BounceMaxOffsetTxt, BounceSpeedTxt;
    Choice PreviewLampMask{0};
    // The lists of the chosen type.
    std::span<const std::string_view> StyleItems;
    std::span<const std::string_view> LightingItems;
    // The frame of the reel type shown: 0 none, 1 standard, 2 disc, 3 belt, 4 dice.
    int32_t TypeFrame = 0;
    bool LampsFrameShown = false, DualColourFrameShown = false, FloFrameShown = false;
    bool LampBoxesEnabled = true, DualColourEnabled = true, FloChecksEnabled = true;
    std::array<std::string, 4> VariLabel{"Back Bright", "Back Bright", "Back Bright",
                                         "Back Bright"};
};

struct AlphaPanel {
    TextBox AlphaNumTxt{"0"};
    TextBox AlphaXTxt, AlphaYTxt, AlphaHTxt, AlphaWTxt, AlphaExtH, AlphaExtW;
    TextBox AlphaColRTxt, AlphaColGTxt, AlphaColBTxt;
    TextBox AlphaBackBright, GlassBackBright;
    Choice AlphaVisChk{0}, AlphaRevChk{0};
};

struct DotMatPanel {
    TextBox DMNumTxt{"0"};
    TextBox DMXTxt, DMYTxt, DMHTxt, DMWTxt, DMBorderTxt;
    Choice DMVisChk{0};
    TextBox DMRed, DMGreen, DMBlue, GlassRed, GlassGreen, GlassBlue, GlassHTxt, GlassWTxt;
    std::string ToolTip;
};

struct BackPanel {
    TextBox MachineHTxt, MachineWTxt;
    // The background layer option 0-6; EditBackImage is its index + 1.
    Choice SelectImport{kNoChoice};
    Choice BackPreviewChk{0}, ShowMapChk{0};
    // "Show Map" only works on a previewed layer.
    bool ShowMapEnabled = false;
};

class LayoutToolsModel {
  public:
    // `strobeSwitches` tells whether the layout's board names a lamp's
    // switch by strobe and data line, asked with true by the tab switch and
    // with false by a reload of the lamp.
    LayoutToolsModel(render::LayoutModel& layout, render::EditState& edit,
                     std::function<bool(bool tabSwitch)> strobeSwitches,
                     platform::MessageBoxes& boxes);
    LayoutToolsModel(const LayoutToolsModel&) = delete;
    LayoutToolsModel& operator=(const LayoutToolsModel&) = delete;

    // FrameSelectCMD's click with the button's index 0-7 (also called by the
    // Edit Mode command with 0 and by the panel input's click selection).
    void FrameSelect(int32_t index);
    void HideToolFrames();

    void RefreshLampTools();
    void RefreshSegTools();
    void RefreshReelTools();
    void RefreshAlphaTools();
    void RefreshDotMatrixTools();
    void RefreshBackTools();
    // The refresh of a kind, as the panel input asks after moving components.
    void RefreshTools(render::EditKind kind);
    // The panel input's click selection: the component's number into its box
    // ("0" for the dot matrix; the LED box too for an LED) and the tab switch.
    void ShowToolTab(render::EditKind kind, int32_t number, int32_t led);

    // "<" and ">" of the number frames.
    void LampDown();
    void LampUp();
    void SegDown();
    void SegUp();
    void SingleDown();
    void SingleUp();
    void ReelDown();
    void ReelUp();
    void AlphaDown();
    void AlphaUp();
    // "Set" of the keyboard shortcut: asks the user to press the key on the
    // panel, then waits for it there.
    void SetKbd();

    // Which tab buttons carry the highlight, which panel shows (its tab's
    // index, -1 none), and the Reel tab's two side frames.
    std::array<bool, kToolTabs> Highlighted{};
    int32_t PanelShown = -1;
    bool BounceFrameShown = false;
    bool GfxOptsFrameShown = false;

    LampPanel Lamp;
    SegsPanel Segs;
    ReelPanel Reel;
    AlphaPanel Alpha;
    DotMatPanel DotMat;
    BackPanel Back;

  private:
    void WireLamp();
    void WireSegs();
    void WireReel();
    void WireAlpha();
    void WireDotMat();
    void WireBack();
    void LoadLamp(bool tabSwitch);
    void LoadSegsTab();
    void LoadAlphaTab();
    void LoadDotMatTab();
    void SelectLamp();
    void SelectSegs();
    void SelectReel();
    void SelectAlpha();
    void SegsKindSetUp();
    void ReelTypeSetUp();
    void ReelLightingSetUp();
    void SegsLoadDigitBoxes();

    render::LampRecord& CurrentLamp();
    render::Segs7Record& CurrentSegs();
    size_t CurrentLed() const;
    render::ReelRecord& CurrentReel();
    render::AlphaRecord& CurrentAlpha();

    render::LayoutModel& layout_;
    render::EditState& edit_;
    std::function<bool(bool tabSwitch)> strobeSwitches_;
    platform::MessageBoxes& boxes_;
};

}  // namespace orvex::designer
