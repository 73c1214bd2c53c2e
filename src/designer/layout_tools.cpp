/*
 * Converts between the Scorpion switch list and matrix switch numbers, and runs the tab row of the
 * side window. The constructor wires the panels' handlers; after that a tab press or a click on a
 * component goes through FrameSelect, which stores the kind in the shared edit state and has the
 * chosen panel loaded from the layout model. The Current functions turn the text of a number box
 * into a reference to its record, so the box must hold its number before a panel is loaded or
 * edited.
 */
#include "designer/layout_tools.h"

#include <algorithm>

namespace orvex::designer {

// Strobes 1-7 take 8 x s + d, so entry 0 is switch 8 and entry 34 is switch 60. Strobes 8-11 fill
// gaps those leave: entry 35 (strobe 8, data 0) gives 5 and entry 38 (strobe 8, data 3) gives 37.
// An entry outside 0-54 gives -1.
int32_t ScorpSwitchNumber(int32_t entry) {
    if (entry < 0 || entry >= kScorpSwitchEntries) return -1;
    const int32_t s = entry / 5 + 1;
    const int32_t d = entry % 5;
    if (s <= 7) return 8 * s + d;
    const int32_t k = s - 8;
    return d <= 2 ? 8 * k + 5 + d : 8 * (k + 4) + 2 + d;
}

// Inverts ScorpSwitchNumber by trying the entries in turn, so the mapping is written down once. A
// result of 0 is ambiguous, as it is also the real entry of switch 8.
int32_t ScorpSwitchEntry(int32_t switchNumber) {
    for (int32_t entry = 0; entry < kScorpSwitchEntries; ++entry)
        if (ScorpSwitchNumber(entry) == switchNumber) return entry;
    return 0;
}

std::string ScorpSwitchCaption(int32_t entry) {
    return "ST:" + std::to_string(entry / 5 + 1) + " DA:" + std::to_string(entry % 5);
}

LayoutToolsModel::LayoutToolsModel(render::LayoutModel& layout, render::EditState& edit,
                                   std::function<bool(bool tabSwitch)> strobeSwitches,
                                   platform::MessageBoxes& boxes)
    : layout_(layout), edit_(edit), strobeSwitches_(std::move(strobeSwitches)), boxes_(boxes) {
    WireLamp();
    WireSegs();
    WireReel();
    WireAlpha();
    WireDotMat();
    WireBack();
    // The window's load ticks the side-art layer.
    Back.SelectImport.Set(0);
}

void LayoutToolsModel::HideToolFrames() {
    for (size_t i = 0; i < 6; ++i) Highlighted[i] = false;
    PanelShown = -1;
}

void LayoutToolsModel::FrameSelect(int32_t index) {
    if (index < 0 || index >= kToolTabs) return;
    // Resets PanelShown to -1 first, so an index above DM ends with no panel shown.
    HideToolFrames();
    edit_.EditKind = index;
    Highlighted[static_cast<size_t>(index)] = true;
    const bool reel = index == static_cast<int32_t>(render::EditKind::Reel);
    if (index <= static_cast<int32_t>(render::EditKind::DM)) {
        PanelShown = index;
        BounceFrameShown = reel;
        GfxOptsFrameShown = reel;
    }
    switch (static_cast<render::EditKind>(index)) {
        case render::EditKind::Lamp: LoadLamp(true); break;
        case render::EditKind::Segs: LoadSegsTab(); break;
        case render::EditKind::Reel: RefreshReelTools(); break;
        case render::EditKind::Disp: LoadAlphaTab(); break;
        case render::EditKind::Back: RefreshBackTools(); break;
        case render::EditKind::DM: LoadDotMatTab(); break;
        default: break;
    }
}

void LayoutToolsModel::RefreshTools(render::EditKind kind) {
    switch (kind) {
        case render::EditKind::Lamp: RefreshLampTools(); break;
        case render::EditKind::Segs: RefreshSegTools(); break;
        case render::EditKind::Reel: RefreshReelTools(); break;
        case render::EditKind::Disp: RefreshAlphaTools(); break;
        case render::EditKind::DM: RefreshDotMatrixTools(); break;
        default: break;
    }
}

// The number goes into its box before FrameSelect, because the loaders find their record through
// that box. Other kinds return without switching the tab.
void LayoutToolsModel::ShowToolTab(render::EditKind kind, int32_t number, int32_t led) {
    switch (kind) {
        case render::EditKind::Lamp: Lamp.LampNumTxt.Set(WholeText(number)); break;
        case render::EditKind::Segs:
            Segs.SegNumTxt.Set(WholeText(number));
            if (led >= 0) Segs.IndividualNumTxt.Set(WholeText(led));
            break;
        case render::EditKind::Reel: Reel.ReelNumTxt.Set(WholeText(number)); break;
        case render::EditKind::Disp: Alpha.AlphaNumTxt.Set(WholeText(number)); break;
        case render::EditKind::DM: DotMat.DMNumTxt.Set("0"); break;
        default: return;
    }
    FrameSelect(static_cast<int32_t>(kind));
}

// No index is cached: the box is read on each call, so a handler writes to the lamp the box names
// at that moment.
render::LampRecord& LayoutToolsModel::CurrentLamp() {
    return layout_
        .Lamps[static_cast<size_t>(ComponentNumber(Lamp.LampNumTxt, 0, render::kLampCount - 1))];
}

render::Segs7Record& LayoutToolsModel::CurrentSegs() {
    return layout_
        .Segs7[static_cast<size_t>(ComponentNumber(Segs.SegNumTxt, 0, render::kSegs7Count - 1))];
}

size_t LayoutToolsModel::CurrentLed() const {
    return static_cast<size_t>(ComponentNumber(Segs.IndividualNumTxt, 0, render::kSegs7Slots - 1));
}

render::ReelRecord& LayoutToolsModel::CurrentReel() {
    return layout_
        .Reels[static_cast<size_t>(ComponentNumber(Reel.ReelNumTxt, 0, render::kReelCount - 1))];
}

render::AlphaRecord& LayoutToolsModel::CurrentAlpha() {
    return layout_.Alphas[static_cast<size_t>(
        ComponentNumber(Alpha.AlphaNumTxt, 0, render::kAlphaCount - 1))];
}

}  // namespace orvex::designer
