#pragma once
// The state of layout editing on the panel: edit mode, the component kind the
// layout tool window edits, the background preview, the band selection and
// the multi-selection it builds, and the move or edge drag a press started.
// The selected flag of each component lives in its record. Never saved with
// a layout, and loading or closing a layout leaves it alone.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/model/layout_model.h"

namespace orvex::render {

// The layout tool window's tab, which is the component kind being edited.
enum class EditKind : int32_t {
    Lamp = 0,
    Segs = 1,
    Reel = 2,
    Disp = 3,
    Back = 4,
    DM = 5,
    Twin = 6,
    Vend = 7,
};
inline constexpr std::array<std::string_view, 8> EditKindCaptions = {
    "Lamp", "Segs", "Reel", "Disp", "Back", "DM", "Twin", "Vend"};

// EditBackImage values: the chosen option's index + 1; 0 none.
inline constexpr std::array<std::string_view, 7> EditBackImageCaptions = {
    "Backing (Sideart)", "Off Bitmap",  "On Bitmap 1", "On Bitmap 2",
    "On Bitmap 3",       "On Bitmap 4", "Intro Screen"};

struct EditState {
    int32_t EditMode = 0;
    int32_t EditKind = 0;  // an EditKind
    int32_t EditBackImage = 0;
    int32_t EditBackPreview = 0;
    int32_t EditShowMap = 0;
    int32_t LampAutoSizeEnabled = 0;
    int32_t KeyCaptureLamp = 0;  // lamp number + 1 awaiting its shortcut key; 0 none

    // The selection band, in window pixels.
    int32_t RubberBandActive = 0;
    float RubberBandStartX = 0.0f;
    float RubberBandStartY = 0.0f;
    float RubberBandEndX = 0.0f;
    float RubberBandEndY = 0.0f;

    // The band selection. Entries 0 to count - 1 are valid (the lists count
    // from 1 in the designer's terms); entries beyond the count are stale.
    int32_t MultiSelectActive = 0;
    std::array<int32_t, kLampCount> MultiSelLamps{};
    int32_t MultiSelLampCount = 0;
    std::array<int32_t, kSegs7Count> MultiSelSegs{};
    int32_t MultiSelSegCount = 0;
    std::array<int32_t, kReelCount> MultiSelReels{};
    int32_t MultiSelReelCount = 0;
    std::array<int32_t, kAlphaCount> MultiSelAlphas{};
    int32_t MultiSelAlphaCount = 0;
    int32_t GroupMoveHit = 0;
    float GroupMoveLastX = 0.0f;
    float GroupMoveLastY = 0.0f;
    float GroupMovePointerX = 0.0f;
    float GroupMovePointerY = 0.0f;

    // A move or edge drag: component number + 1 (LED number + 1 in the
    // "2" fields) of what is dragged, 0 for none; at most one of the five
    // main fields is set. The kind is EditKind's.
    int32_t DragEnable = 0;
    int32_t DragEnable2 = 0;
    int32_t NSDragStartVal = 0;
    int32_t EWDragStartVal = 0;
    int32_t NSDragStaticStartVal = 0;
    int32_t EWDragStaticStartVal = 0;
    int32_t NSResizeEnable = 0;
    int32_t NSResizeEnable2 = 0;
    int32_t NSResizeStartVal = 0;
    int32_t NSResizeStaticStartVal = 0;
    int32_t YNSResizeEnable = 0;
    int32_t YNSResizeEnable2 = 0;
    int32_t YNSResizeStartVal = 0;
    int32_t YNSResizeStaticStartVal = 0;
    int32_t YNSResizeStaticStartVal2 = 0;
    int32_t EWResizeEnable = 0;
    int32_t EWResizeEnable2 = 0;
    int32_t EWResizeStartVal = 0;
    int32_t EWResizeStaticStartVal = 0;
    int32_t XEWResizeEnable = 0;
    int32_t XEWResizeEnable2 = 0;
    int32_t XEWResizeStartVal = 0;
    int32_t XEWResizeStaticStartVal = 0;
    int32_t XEWResizeStaticStartVal2 = 0;
    // Canvas point of the right press that opened the lamp-art menu.
    int32_t SavedX = 0;
    int32_t SavedY = 0;
};

// The Edit Mode command's effect on the model when entering: edit mode on,
// lamp 0 selected (drawn or not) and the "Lamp" tab.
void EnterEditMode(EditState& edit, LayoutModel& model);
// When leaving: edit mode off and the selected flags of all lamps, seven-
// segment records, reels and alphanumeric displays cleared. The LED and
// dot-matrix flags, the band and the multi-selection stay.
void LeaveEditMode(EditState& edit, LayoutModel& model);

// A click selection of one component of a kind: its flag set, the same flag
// of every other component of that kind cleared (other kinds keep theirs),
// the multi-selection ended and the kind's tab shown. Kinds without
// components on the panel, and numbers outside their arrays, change nothing.
void SelectComponent(EditState& edit, LayoutModel& model, EditKind kind, int32_t number);
// A click selection of LED `led` of seven-segment record `record`: the
// group's flag and the LED's flag set, every other record's group flag and
// every other LED flag in all records cleared.
void SelectLed(EditState& edit, LayoutModel& model, int32_t record, int32_t led);

// The multi-selection as the main window's hidden list carries it: "Lamp n",
// then "Segs n", "Alpha n", "Reel n", in list order.
std::vector<std::string> MultiSelListEntries(const EditState& edit);

}  // namespace orvex::render
