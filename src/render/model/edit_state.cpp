/*
 * Switches edit mode on and off and keeps the selected flags in the model's records in step with
 * the edit state. A click selection rewrites one flag across a whole record array, then ends the
 * multi-selection and sets the tab. Numbers are checked before anything is written, so a refused
 * selection leaves both state and model as they were. The multi-selection lists are only read
 * here, to be turned into text.
 */
#include "render/model/edit_state.h"

#include <algorithm>

namespace orvex::render {
namespace {

// Leaving edit mode clears the selection of the first 32 digits only.
constexpr size_t kEditModeClearedDigits = 32;

// Sets `flag` of record `number` and clears it in all the others.
template <class Rec, size_t N>
void SelectOnly(std::array<Rec, N>& records, int32_t Rec::*flag, int32_t number) {
    // A number outside the array would clear every flag and set none, so callers check the range
    // first.
    for (size_t i = 0; i < N; ++i) records[i].*flag = static_cast<int32_t>(i) == number ? 1 : 0;
}

template <size_t N>
void AppendEntries(std::vector<std::string>& out, std::string_view label,
                   const std::array<int32_t, N>& list, int32_t count) {
    // A negative count lists nothing, and one above N stops at N instead of reading past the
    // array.
    const int32_t valid = std::clamp<int32_t>(count, 0, static_cast<int32_t>(N));
    for (int32_t i = 0; i < valid; ++i)
        out.push_back(std::string(label) + " " + std::to_string(list[static_cast<size_t>(i)]));
}

}  // namespace

void EnterEditMode(EditState& edit, LayoutModel& model) {
    edit.EditMode = 1;
    // Lamps already selected stay so; lamp 0 is added to them.
    model.Lamps[0].LampSelected = 1;
    edit.EditKind = static_cast<int32_t>(EditKind::Lamp);
}

void LeaveEditMode(EditState& edit, LayoutModel& model) {
    edit.EditMode = 0;
    for (LampRecord& lamp : model.Lamps) lamp.LampSelected = 0;
    // The last eight of the forty digits keep their selection.
    for (size_t digit = 0; digit < kEditModeClearedDigits; ++digit)
        model.Segs7[digit].Segs7Selected = 0;
    for (ReelRecord& reel : model.Reels) reel.ReelSelected = 0;
    for (AlphaRecord& display : model.Alphas) display.AlphaSelected = 0;
}

void SelectComponent(EditState& edit, LayoutModel& model, EditKind kind, int32_t number) {
    switch (kind) {
        case EditKind::Lamp:
            if (number < 0 || number >= kLampCount) return;
            SelectOnly(model.Lamps, &LampRecord::LampSelected, number);
            break;
        case EditKind::Segs:
            if (number < 0 || number >= kSegs7Count) return;
            SelectOnly(model.Segs7, &Segs7Record::Segs7Selected, number);
            break;
        case EditKind::Reel:
            if (number < 0 || number >= kReelCount) return;
            SelectOnly(model.Reels, &ReelRecord::ReelSelected, number);
            break;
        case EditKind::Disp:
            if (number < 0 || number >= kAlphaCount) return;
            SelectOnly(model.Alphas, &AlphaRecord::AlphaSelected, number);
            break;
        // The model holds a single dot-matrix record, so `number` is ignored.
        case EditKind::DM: model.DotMat.DotMatSelected = 1; break;
        default: return;
    }
    edit.MultiSelectActive = 0;
    edit.EditKind = static_cast<int32_t>(kind);
}

void SelectLed(EditState& edit, LayoutModel& model, int32_t record, int32_t led) {
    if (record < 0 || record >= kSegs7Count || led < 0 || led >= kSegs7Slots) return;
    SelectOnly(model.Segs7, &Segs7Record::Segs7Selected, record);
    // Every record is walked because SelectOnly touches just the group flag. With record 2 and led
    // 5, flag 5 of record 2 ends as 1 and all the others as 0.
    for (int32_t r = 0; r < kSegs7Count; ++r) {
        SlotArray& flags = model.Segs7[static_cast<size_t>(r)].Segs7LedSelected;
        for (int32_t i = 0; i < kSegs7Slots; ++i)
            flags[static_cast<size_t>(i)] = r == record && i == led ? 1 : 0;
    }
    edit.MultiSelectActive = 0;
    edit.EditKind = static_cast<int32_t>(EditKind::Segs);
}

std::vector<std::string> MultiSelListEntries(const EditState& edit) {
    std::vector<std::string> entries;
    // A count of 2 with lamps 4 and 9 gives "Lamp 4" and "Lamp 9".
    AppendEntries(entries, "Lamp", edit.MultiSelLamps, edit.MultiSelLampCount);
    AppendEntries(entries, "Segs", edit.MultiSelSegs, edit.MultiSelSegCount);
    AppendEntries(entries, "Alpha", edit.MultiSelAlphas, edit.MultiSelAlphaCount);
    AppendEntries(entries, "Reel", edit.MultiSelReels, edit.MultiSelReelCount);
    return entries;
}

}  // namespace orvex::render
