// The Reel tab: one reel's settings; the lists of style and lighting follow
// the reel's type, and the lighting style decides which lamp, colour and tube
// controls mean anything.

#include "designer/layout_tools.h"
#include "designer/selection.h"

namespace orvex::designer {
namespace {

using R = render::ReelRecord;
// Neither kWhole nor kPosition names a range, so BindNumber stores whatever number the reader
// returns and leaves the typed text alone.
constexpr NumberRule kWhole{NumberRule::Whole};
constexpr NumberRule kPosition{NumberRule::Position};
// An entry outside 0 to 255 is rewritten in the box itself: typing 300 turns the text into 255,
// and that change runs the handler again, which stores 255.
constexpr NumberRule kByte{NumberRule::Whole, Range::Rewrite, 0.0, 255.0};

}  // namespace

// Each handler calls CurrentReel() when it runs, not once here, so an edit lands in the reel that
// is current at that moment. The handlers keep this and the addresses of panel controls, so the
// model must stay at one address while they are installed.
void LayoutToolsModel::WireReel() {
    ReelPanel& p = Reel;
    BindComponentNumber(p.ReelNumTxt, 0, render::kReelCount - 1, [this](int32_t) { SelectReel(); });
    BindNumber(p.ReelXTxt, kPosition, [this](double v) { CurrentReel().ReelX = float(v); });
    BindNumber(p.ReelYTxt, kPosition, [this](double v) { CurrentReel().ReelY = float(v); });
    // The field travels as a member pointer because the record can differ from call to call. The
    // values come from ReadWhole, already rounded and within 32 bits, so the cast drops nothing.
    const auto number = [this](TextBox& box, NumberRule rule, int32_t R::*field) {
        BindNumber(box, rule, [this, field](double v) { CurrentReel().*field = int32_t(v); });
    };
    // The reference names a member of the panel, so the capture stays valid after this function
    // returns.
    const auto check = [this](Choice& box, int32_t R::*field) {
        box.SetHandler([this, &box, field] { CurrentReel().*field = box.Value(); });
    };
    number(p.ReelHTxt, kWhole, &R::ReelH);
    number(p.ReelWTxt, kWhole, &R::ReelW);
    // Two controls share each of these fields; RefreshReelTools fills both from the record.
    for (size_t i = 0; i < 2; ++i) {
        number(p.ReelStepsTxt[i], kWhole, &R::ReelSteps);
        check(p.ReelReverseSpinChk[i], &R::ReelReverse);
    }
    number(p.ReelLampATxt, kByte, &R::ReelLampA);
    number(p.ReelLampBTxt, kByte, &R::ReelLampB);
    number(p.ReelLampCTxt, kByte, &R::ReelLampC);
    number(p.DualColRTxt[0], kByte, &R::ReelDualColR1);
    number(p.DualColGTxt[0], kByte, &R::ReelDualColG1);
    number(p.DualColBTxt[0], kByte, &R::ReelDualColB1);
    number(p.DualColRTxt[1], kByte, &R::ReelDualColR2);
    number(p.DualColGTxt[1], kByte, &R::ReelDualColG2);
    number(p.DualColBTxt[1], kByte, &R::ReelDualColB2);
    check(p.FloAboveChk, &R::ReelFloAbove);
    check(p.FloBelowChk, &R::ReelFloBelow);
    number(p.ReelBackBrightTxt, kByte, &R::ReelBackBright);
    number(p.ReelSymbolBrightTxt, kByte, &R::ReelSymbolBright);
    number(p.ReelMaxOnTxt, kByte, &R::ReelMaxOnBright);
    // The box called ReelMaxOffTxt edits ReelMinOnBright, and RefreshReelTools loads it from that
    // same field; keep the two in step.
    number(p.ReelMaxOffTxt, kByte, &R::ReelMinOnBright);
    number(p.ReelVisSegsTxt, kWhole, &R::ReelVisSeg);
    number(p.ReelMaskSegsTxt, kWhole, &R::ReelMaskSeg);
    number(p.ReelOffsetTxt, kWhole, &R::ReelOffset);
    number(p.ReelOptoSTxt, kWhole, &R::ReelOptoS);
    number(p.ReelOptoETxt, kWhole, &R::ReelOptoE);
    check(p.ReelOptoInvertChk, &R::ReelOptoInv);
    check(p.BounceEnable, &R::ReelBounceEnable);
    number(p.BounceMaxTxt, kWhole, &R::ReelBounceMax);
    number(p.BounceMinTxt, kWhole, &R::ReelBounceMin);
    number(p.BounceMaxOffsetTxt, kWhole, &R::ReelBounceMaxOffset);
    number(p.BounceSpeedTxt, kWhole, &R::ReelBounceSpeed);
    check(p.PreviewLampMask, &R::ReelPreviewLampMask);
    // The type is stored before ReelTypeSetUp runs, because that method reads it back from the
    // record to choose the lists.
    p.ReelTypeCombo.SetHandler([this] {
        CurrentReel().ReelType = Reel.ReelTypeCombo.Value();
        ReelTypeSetUp();
    });
    // Emptying a list selects nothing and raises no click, so only a chosen
    // item stores.
    p.ReelStyleCombo.SetHandler([this] {
        if (Reel.ReelStyleCombo.Value() != kNoChoice)
            CurrentReel().ReelStyle = Reel.ReelStyleCombo.Value();
    });
    p.ReelLightingCombo.SetHandler([this] {
        if (Reel.ReelLightingCombo.Value() == kNoChoice) return;
        CurrentReel().ReelLightingStyle = Reel.ReelLightingCombo.Value();
        // The record must already hold the new style, since ReelLightingSetUp switches on the
        // stored value and not on the list.
        ReelLightingSetUp();
    });
}

void LayoutToolsModel::ReelTypeSetUp() {
    ReelPanel& p = Reel;
    const int32_t type = CurrentReel().ReelType;
    // Types 1 to 4 have a frame of their own; another value, such as 5 or -1, falls back to frame
    // 0.
    p.TypeFrame = type >= 1 && type <= 4 ? type : 0;
    p.StyleItems = render::ReelStyleNames(type);
    p.LightingItems = render::ReelLightingStyleNames(type);
    // A type without names gets the placeholder entries, so neither list is left empty.
    if (p.StyleItems.empty()) p.StyleItems = kUnusedItems;
    if (p.LightingItems.empty()) p.LightingItems = kUnusedItems;
    // The old positions may mean something else in the new lists, so both selections are dropped.
    // The handlers ignore kNoChoice, so the stored style and lighting survive and RefreshReelTools
    // can select them again.
    p.ReelStyleCombo.Set(kNoChoice);
    p.ReelLightingCombo.Set(kNoChoice);
}

// Starts from everything off and every label unused, then turns on what the stored style needs.
// The early return for other reel types and the default case therefore leave a fully disabled
// panel.
void LayoutToolsModel::ReelLightingSetUp() {
    ReelPanel& p = Reel;
    p.DualColourEnabled = false;
    p.LampBoxesEnabled = false;
    p.FloChecksEnabled = false;
    p.LampsFrameShown = p.DualColourFrameShown = p.FloFrameShown = false;
    p.VariLabel = {"Not Used", "Not Used", "Not Used", "Not Used"};
    if (CurrentReel().ReelType != static_cast<int32_t>(render::ReelType::StandardReel)) return;
    switch (CurrentReel().ReelLightingStyle) {
        case 0: p.VariLabel[0] = "Brightness"; break;
        case 1:
        case 2:
            p.LampBoxesEnabled = p.LampsFrameShown = true;
            // Style 2 is style 1 plus the colour controls, so it shows both the lamp frame and the
            // dual colour frame.
            if (CurrentReel().ReelLightingStyle == 2)
                p.DualColourEnabled = p.DualColourFrameShown = true;
            p.VariLabel = {"Back Bright", "Symbol Bright", "Max On", "Min On"};
            break;
        case 3:
            p.FloChecksEnabled = p.FloFrameShown = true;
            // Here the third label reads Flo Bright, where styles 1 and 2 show Max On.
            p.VariLabel = {"Not Used", "Symbol Bright", "Flo Bright", "Not Used"};
            break;
        default: break;
    }
}

// Runs when the number box settles on a reel in range. The reel is marked before its number goes
// to CancelReelSelections, and the panel is reloaded last.
void LayoutToolsModel::SelectReel() {
    const int32_t n = ComponentNumber(Reel.ReelNumTxt, 0, render::kReelCount - 1);
    CurrentReel().ReelSelected = 1;
    CancelReelSelections(layout_, n);
    RefreshReelTools();
}

// Changes the text alone; the box's own handler then selects the reel. At 0 nothing changes, so no
// handler runs.
void LayoutToolsModel::ReelDown() {
    const int32_t n = ReadWhole(Reel.ReelNumTxt.Value());
    if (n > 0) Reel.ReelNumTxt.Set(WholeText(int64_t(n) - 1));
}

void LayoutToolsModel::ReelUp() {
    const int32_t n = ReadWhole(Reel.ReelNumTxt.Value());
    if (n < render::kReelCount - 1) Reel.ReelNumTxt.Set(WholeText(int64_t(n) + 1));
}

// Copies the current record into the panel. A control whose value changes runs its handler and
// writes back to the record, so loading can alter it: a stored ReelLampA of 300 shows as 300, is
// rewritten to 255, and 255 is stored.
void LayoutToolsModel::RefreshReelTools() {
    ReelPanel& p = Reel;
    const auto r = [this]() -> R& { return CurrentReel(); };
    for (size_t i = 0; i < 2; ++i) p.ReelReverseSpinChk[i].Set(r().ReelReverse);
    p.ReelOptoInvertChk.Set(r().ReelOptoInv);
    p.FloAboveChk.Set(r().ReelFloAbove);
    p.FloBelowChk.Set(r().ReelFloBelow);
    p.ReelXTxt.Set(PositionText(r().ReelX));
    p.ReelYTxt.Set(PositionText(r().ReelY));
    p.ReelHTxt.Set(WholeText(r().ReelH));
    p.ReelWTxt.Set(WholeText(r().ReelW));
    p.ReelLampATxt.Set(WholeText(r().ReelLampA));
    p.ReelLampBTxt.Set(WholeText(r().ReelLampB));
    p.ReelLampCTxt.Set(WholeText(r().ReelLampC));
    for (size_t i = 0; i < 2; ++i) p.ReelStepsTxt[i].Set(WholeText(r().ReelSteps));
    p.ReelVisSegsTxt.Set(WholeText(r().ReelVisSeg));
    p.ReelMaskSegsTxt.Set(WholeText(r().ReelMaskSeg));
    p.ReelOffsetTxt.Set(WholeText(r().ReelOffset));
    p.ReelOptoSTxt.Set(WholeText(r().ReelOptoS));
    p.ReelOptoETxt.Set(WholeText(r().ReelOptoE));
    p.BounceEnable.Set(r().ReelBounceEnable);
    p.DualColRTxt[0].Set(WholeText(r().ReelDualColR1));
    p.DualColGTxt[0].Set(WholeText(r().ReelDualColG1));
    p.DualColBTxt[0].Set(WholeText(r().ReelDualColB1));
    p.DualColRTxt[1].Set(WholeText(r().ReelDualColR2));
    p.DualColGTxt[1].Set(WholeText(r().ReelDualColG2));
    p.DualColBTxt[1].Set(WholeText(r().ReelDualColB2));
    p.ReelSymbolBrightTxt.Set(WholeText(r().ReelSymbolBright));
    p.ReelBackBrightTxt.Set(WholeText(r().ReelBackBright));
    p.ReelMaxOnTxt.Set(WholeText(r().ReelMaxOnBright));
    p.ReelMaxOffTxt.Set(WholeText(r().ReelMinOnBright));
    p.BounceMaxTxt.Set(WholeText(r().ReelBounceMax));
    p.BounceMinTxt.Set(WholeText(r().ReelBounceMin));
    p.BounceMaxOffsetTxt.Set(WholeText(r().ReelBounceMaxOffset));
    p.BounceSpeedTxt.Set(WholeText(r().ReelBounceSpeed));
    // The type must come before style and lighting: when it changes, its handler replaces both
    // lists and clears both selections, which would wipe anything set earlier. A negative stored
    // type leaves the list as it is.
    if (r().ReelType >= 0) p.ReelTypeCombo.Set(r().ReelType);
    // Style and lighting are selected for types from 1 upwards, and a negative stored value is
    // skipped. A changed lighting selection also runs ReelLightingSetUp, which brings the frames
    // and labels up to date.
    if (r().ReelType >= 1) {
        if (r().ReelStyle >= 0) p.ReelStyleCombo.Set(r().ReelStyle);
        if (r().ReelLightingStyle >= 0) p.ReelLightingCombo.Set(r().ReelLightingStyle);
    }
}

}  // namespace orvex::designer
