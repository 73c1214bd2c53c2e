// The Disp, DM and Back tabs: the two alphanumeric displays, the dot matrix,
// and the machine area with the background layer preview.

#include "designer/layout_tools.h"
#include "designer/selection.h"
#include "platform/message_box.h"

namespace orvex::designer {
namespace {

using A = render::AlphaRecord;
using D = render::DotMatRecord;
constexpr NumberRule kWhole{NumberRule::Whole};
constexpr NumberRule kPosition{NumberRule::Position};
// Colour parts here are whole numbers held in int32_t fields, limited to 0-255.
constexpr NumberRule kByte{NumberRule::Whole, Range::Rewrite, 0.0, 255.0};
// Brightness levels run from 0 to 63, unlike the colours.
constexpr NumberRule kLevel{NumberRule::Whole, Range::Rewrite, 0.0, 63.0};

}  // namespace

// Connects the display panel to the record named in its number box. The two brightness boxes are
// the exception, as they write to display 0 whichever display is chosen.
void LayoutToolsModel::WireAlpha() {
    AlphaPanel& p = Alpha;
    BindComponentNumber(p.AlphaNumTxt, 0, render::kAlphaCount - 1,
                        [this](int32_t) { SelectAlpha(); });
    BindNumber(p.AlphaXTxt, kPosition, [this](double v) { CurrentAlpha().AlphaX = float(v); });
    BindNumber(p.AlphaYTxt, kPosition, [this](double v) { CurrentAlpha().AlphaY = float(v); });
    // Binds a box to one integer field through a member pointer. The inner handler copies the
    // pointer, because it runs long after this function and its parameters are gone.
    const auto number = [this](TextBox& box, NumberRule rule, int32_t A::*field) {
        BindNumber(box, rule, [this, field](double v) { CurrentAlpha().*field = int32_t(v); });
    };
    number(p.AlphaHTxt, kWhole, &A::AlphaH);
    number(p.AlphaWTxt, kWhole, &A::AlphaW);
    number(p.AlphaExtH, kWhole, &A::AlphaGlassExtH);
    number(p.AlphaExtW, kWhole, &A::AlphaGlassExtW);
    number(p.AlphaColRTxt, kByte, &A::AlphaColourR);
    number(p.AlphaColGTxt, kByte, &A::AlphaColourG);
    number(p.AlphaColBTxt, kByte, &A::AlphaColourB);
    // The renderer takes both displays' brightness from display 0.
    BindNumber(p.AlphaBackBright, kLevel,
               [this](double v) { layout_.Alphas[0].AlphaBackBright = int32_t(v); });
    BindNumber(p.GlassBackBright, kLevel,
               [this](double v) { layout_.Alphas[0].AlphaGlassBright = int32_t(v); });
    p.AlphaVisChk.SetHandler([this] { CurrentAlpha().AlphaVisible = Alpha.AlphaVisChk.Value(); });
    p.AlphaRevChk.SetHandler([this] { CurrentAlpha().AlphaReverse = Alpha.AlphaRevChk.Value(); });
}

// Both CurrentAlpha and n come from the same box, so the record marked as selected is the one
// whose number goes to CancelAlphaSelections. The refresh comes last and shows that display's
// values.
void LayoutToolsModel::SelectAlpha() {
    const int32_t n = ComponentNumber(Alpha.AlphaNumTxt, 0, render::kAlphaCount - 1);
    CurrentAlpha().AlphaSelected = 1;
    CancelAlphaSelections(layout_, n);
    RefreshAlphaTools();
}

// At display 0 the number stays put, but SelectAlpha still runs and selects and reloads it.
void LayoutToolsModel::AlphaDown() {
    const int32_t n = ComponentNumber(Alpha.AlphaNumTxt, 0, render::kAlphaCount - 1);
    if (n > 0) Alpha.AlphaNumTxt.Set(WholeText(n - 1));
    SelectAlpha();
}

// Stops at the last display without wrapping round to 0, and selects it again there.
void LayoutToolsModel::AlphaUp() {
    const int32_t n = ComponentNumber(Alpha.AlphaNumTxt, 0, render::kAlphaCount - 1);
    if (n < render::kAlphaCount - 1) Alpha.AlphaNumTxt.Set(WholeText(n + 1));
    SelectAlpha();
}

// Reloads the boxes that belong to the chosen display. The brightness boxes are left alone here
// and are filled by LoadAlphaTab.
void LayoutToolsModel::RefreshAlphaTools() {
    AlphaPanel& p = Alpha;
    p.AlphaXTxt.Set(PositionText(CurrentAlpha().AlphaX));
    p.AlphaYTxt.Set(PositionText(CurrentAlpha().AlphaY));
    p.AlphaExtH.Set(WholeText(CurrentAlpha().AlphaGlassExtH));
    p.AlphaExtW.Set(WholeText(CurrentAlpha().AlphaGlassExtW));
    p.AlphaHTxt.Set(WholeText(CurrentAlpha().AlphaH));
    p.AlphaWTxt.Set(WholeText(CurrentAlpha().AlphaW));
    p.AlphaVisChk.Set(CurrentAlpha().AlphaVisible);
    p.AlphaRevChk.Set(CurrentAlpha().AlphaReverse);
    p.AlphaColRTxt.Set(WholeText(CurrentAlpha().AlphaColourR));
    p.AlphaColGTxt.Set(WholeText(CurrentAlpha().AlphaColourG));
    p.AlphaColBTxt.Set(WholeText(CurrentAlpha().AlphaColourB));
}

void LayoutToolsModel::LoadAlphaTab() {
    RefreshAlphaTools();
    Alpha.AlphaBackBright.Set(WholeText(CurrentAlpha().AlphaBackBright));
    Alpha.GlassBackBright.Set(WholeText(CurrentAlpha().AlphaGlassBright));
}

void LayoutToolsModel::WireDotMat() {
    DotMatPanel& p = DotMat;
    // There is one dot matrix, so any other number is put back: typing 3 returns the box to 0. The
    // comparison keeps the handler from setting the box again once it holds 0, so it cannot go on
    // triggering itself.
    p.DMNumTxt.SetHandler([this] {
        if (DotMat.DMNumTxt.Value() != "0") DotMat.DMNumTxt.Set("0");
    });
    BindNumber(p.DMXTxt, kPosition, [this](double v) { layout_.DotMat.DotMatX = float(v); });
    BindNumber(p.DMYTxt, kPosition, [this](double v) { layout_.DotMat.DotMatY = float(v); });
    // The same member pointer scheme as in WireAlpha, but the target is the single DotMat record,
    // so no number has to be looked up.
    const auto number = [this](TextBox& box, NumberRule rule, int32_t D::*field) {
        BindNumber(box, rule, [this, field](double v) { layout_.DotMat.*field = int32_t(v); });
    };
    number(p.DMHTxt, kWhole, &D::DotMatH);
    number(p.DMWTxt, kWhole, &D::DotMatW);
    number(p.DMBorderTxt, kWhole, &D::DotMatBorder);
    number(p.DMRed, kByte, &D::DotMatColourR);
    number(p.DMGreen, kByte, &D::DotMatColourG);
    number(p.DMBlue, kByte, &D::DotMatColourB);
    number(p.GlassRed, kByte, &D::DotMatGlassColourR);
    number(p.GlassGreen, kByte, &D::DotMatGlassColourG);
    number(p.GlassBlue, kByte, &D::DotMatGlassColourB);
    number(p.GlassHTxt, kWhole, &D::DotMatGlassH);
    number(p.GlassWTxt, kWhole, &D::DotMatGlassW);
    p.DMVisChk.SetHandler([this] { layout_.DotMat.DotMatVisible = DotMat.DMVisChk.Value(); });
}

// Reloads position, size, visibility and the colour and glass boxes. The border is not among them;
// LoadDotMatTab adds it when the tab is opened.
void LayoutToolsModel::RefreshDotMatrixTools() {
    DotMatPanel& p = DotMat;
    // A reference to the live record, not a copy, so the boxes show whatever the model holds at
    // that moment.
    const D& d = layout_.DotMat;
    p.DMXTxt.Set(PositionText(d.DotMatX));
    p.DMYTxt.Set(PositionText(d.DotMatY));
    p.DMHTxt.Set(WholeText(d.DotMatH));
    p.DMWTxt.Set(WholeText(d.DotMatW));
    p.DMVisChk.Set(d.DotMatVisible);
    p.DMRed.Set(WholeText(d.DotMatColourR));
    p.DMGreen.Set(WholeText(d.DotMatColourG));
    p.DMBlue.Set(WholeText(d.DotMatColourB));
    p.GlassRed.Set(WholeText(d.DotMatGlassColourR));
    p.GlassGreen.Set(WholeText(d.DotMatGlassColourG));
    p.GlassBlue.Set(WholeText(d.DotMatGlassColourB));
    p.GlassHTxt.Set(WholeText(d.DotMatGlassH));
    p.GlassWTxt.Set(WholeText(d.DotMatGlassW));
}

void LayoutToolsModel::LoadDotMatTab() {
    RefreshDotMatrixTools();
    DotMat.DMBorderTxt.Set(WholeText(layout_.DotMat.DotMatBorder));
    DotMat.ToolTip = "True";
}

// Connects the machine size to the layout settings and the layer controls to the edit state. The
// size is therefore part of the layout, while the preview choices are state of the editor.
void LayoutToolsModel::WireBack() {
    BackPanel& p = Back;
    BindNumber(p.MachineHTxt, kWhole,
               [this](double v) { layout_.Settings.LayoutMachineH = int32_t(v); });
    BindNumber(p.MachineWTxt, kWhole,
               [this](double v) { layout_.Settings.LayoutMachineW = int32_t(v); });
    // Layer numbers start at 1 because 0 stands for no layer: option 0 stores 1 and option 6
    // stores 7. A list with no choice leaves the stored layer alone.
    p.SelectImport.SetHandler([this] {
        if (Back.SelectImport.Value() >= 0) edit_.EditBackImage = Back.SelectImport.Value() + 1;
    });
    // Starts from layer 0 in both directions, so switching the preview off, or on without a
    // choice, leaves no layer set.
    p.BackPreviewChk.SetHandler([this] {
        edit_.EditBackImage = 0;
        if (Back.BackPreviewChk.Value() == 0) {
            Back.ShowMapEnabled = false;
            // The map depends on a previewed layer, so its box is cleared as well as disabled when
            // the preview ends.
            Back.ShowMapChk.Set(0);
            edit_.EditBackPreview = 0;
            return;
        }
        Back.ShowMapEnabled = true;
        edit_.EditBackPreview = 1;
        // The preview is already on at this point. With a layer chosen it is shown at once;
        // otherwise the user is asked to select one, and the SelectImport handler stores the layer
        // when that happens.
        if (Back.SelectImport.Value() >= 0)
            edit_.EditBackImage = Back.SelectImport.Value() + 1;
        else
            boxes_.Show("You must select an image to preview", platform::MsgBoxButtons::OK,
                        "Orvex");
    });
    p.ShowMapChk.SetHandler([this] { edit_.EditShowMap = Back.ShowMapChk.Value(); });
}

// Reloads the machine size alone. The chosen layer, the preview and the map keep their state when
// the tab is opened again.
void LayoutToolsModel::RefreshBackTools() {
    Back.MachineHTxt.Set(WholeText(layout_.Settings.LayoutMachineH));
    Back.MachineWTxt.Set(WholeText(layout_.Settings.LayoutMachineW));
}

}  // namespace orvex::designer
