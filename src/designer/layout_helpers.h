#pragma once
// "Extra Layout Tools": the designer's whole-layout tools beside the
// per-component window. Lamp1 clones and swaps lamp records and holds the
// auto-size switch and the lamp overlays; Lamp2 edits the cabinet lamps; Vis
// sets visibility across every record of a kind and grids the unused ones;
// Details edits the layout's descriptive values; Decals names and frees the
// decal sets (profiles).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "designer/number_box.h"
#include "machine/io_records.h"
#include "render/model/edit_state.h"
#include "render/model/layout_model.h"

namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::designer {

inline constexpr std::string_view kLayoutHelpersForm = "LayoutHelpersForm";
inline constexpr int32_t kHelperTabs = 5;
inline constexpr std::array<std::string_view, kHelperTabs> kHelperTabCaptions = {
    "Lamp1", "Lamp2", "Vis", "Details", "Decals"};
inline constexpr std::array<std::string_view, 3> kLampOverlayCaptions = {"Hide", "Number",
                                                                         "Brightness"};
inline constexpr std::array<std::string_view, 9> kTriacDriveNames = {
    "Triac 1",  "Triac 2",  "Triac 4",   "Triac 8", "Triac 16",
    "Triac 32", "Triac 64", "Triac 128", "Flo Lamp"};
inline constexpr std::array<int32_t, 9> kTriacDriveMasks = {1, 2, 4, 8, 16, 32, 64, 128, 255};
extern const std::array<std::string_view, 20> kManufacturerNames;
extern const std::array<std::string_view, 9> kTechNames;
inline constexpr int32_t kFirstYear = 1960;
inline constexpr int32_t kLastYear = 2011;
inline constexpr std::string_view kDecalPrompt =
    "Please enter the profile name in the following format...\n\nJackpot - Price Of Play - "
    "Percentage\nExample: \u00a315 - 25p - 86%";

// The unused rule: right of the machine area, taller than it, or at (0, 0).
bool LampUnused(const render::LampRecord& lamp, const render::LayoutSettings& s);
bool SegsUnused(const render::Segs7Record& digit, const render::LayoutSettings& s);

// The controls of one cabinet lamp's frame.
struct CabinetLampPanel {
    TextBox X, Y, H, W, Bright, Flicker;
    Choice Enable{0}, Blend{0};
};

enum class VisCommand {
    SetLampsInvisible,
    SetLampsClassicDX,
    SetLampsDX,
    SetLampsBlendable,
    SetLampsNotBlendable,
    HideUnusedLamps,
    GridUnusedLamps,
    SetSegsVisible,
    SetSegsHidden,
    Hide7Segs,
    Grid7Segs,
    SetReelsVisible,
    SetReelsHidden,
};
struct VisButton {
    VisCommand command;
    std::string_view caption;
};
extern const std::array<VisButton, 13> kVisButtons;

class LayoutHelpersModel {
  public:
    struct Services {
        render::LayoutModel& layout;
        render::EditState& edit;
        machine::SwitchMatrix& switches;
        const int32_t& currentProfile;
        // The name of decal set 0-15.
        std::function<std::string&(int32_t)> decalName;
        platform::MessageBoxes& boxes;
    };
    explicit LayoutHelpersModel(Services services);
    LayoutHelpersModel(const LayoutHelpersModel&) = delete;
    LayoutHelpersModel& operator=(const LayoutHelpersModel&) = delete;

    void FrameSelect(int32_t index);
    void HideHelperFrames();
    // Edit mode starting shows "Lamp1" and lights its button, leaving the
    // other buttons' colours; edit mode ending resets buttons 0-3 only, so a
    // lit "Decals" stays lit until its tab or another is chosen again.
    void EditModeStarted();
    void EditModeEnded();
    // The tab shown (-1 none) and the highlighted buttons.
    int32_t FrameShown = -1;
    std::array<bool, kHelperTabs> Highlighted{};

    // Lamp1.
    std::string Clone1Txt, Clone2Txt, Swap1Txt, Swap2Txt;
    void CloneLamp();
    void SwapLamp();
    Choice LampAutoSizeChk{0};
    // The lamp overlays: 0 "Hide", 1 "Number", 2 "Brightness".
    Choice LampsShowHide{0};

    // Lamp2: the triac lamp and the two tubes.
    CabinetLampPanel Triac, FloA, FloB;
    Choice TriacSelect{kNoChoice};
    void LoadCabinetLamps();

    // Vis.
    void Vis(VisCommand command);

    // Details.
    std::string LayNameTxt, AuthNameTxt, ThanksTxt, MachNotesTxt, LayNotesTxt;
    std::string ManuCombo, ManuYearCombo, TechCombo, LayVersionTxt, XRes, YRes;
    void LoadDetails();
    void DetailsApply();

    // Decals: the list, and the three commands with the answer of the input
    // box the view asked (nullopt when it was cancelled).
    std::array<std::string, machine::kProfileCount> DecalSetList;
    void FillDecalList();
    void AddDecalProfile(const std::string& answer);
    void RenameDecalSet(const std::string& answer);
    void DeleteDecalProfile();

  private:
    void WireCabinetLamps();
    bool LampBoxes(const std::string& from, const std::string& to, std::string_view fromMessage,
                   std::string_view toMessage, size_t& a, size_t& b);

    Services s_;
};

}  // namespace orvex::designer
