// The Segs tab: a seven-segment digit, or a group of eight single LEDs whose
// LED the second number box names.

#include "designer/layout_tools.h"
#include "designer/selection.h"

namespace orvex::designer {
namespace {

constexpr NumberRule kWhole{NumberRule::Whole};
constexpr NumberRule kByte{NumberRule::Whole, Range::Rewrite, 0.0, 255.0};
// The value of Segs7Visible that makes a record a group of LEDs; the cast lets it be compared with
// the plain integer field.
constexpr int32_t kSingleLEDs = static_cast<int32_t>(render::Segs7Kind::SingleLEDs);

}  // namespace

// As the handlers look up CurrentSegs() and CurrentLed() at each run, the two number boxes decide
// where every edit goes. What is looked up must not be cached across a change of either box.
void LayoutToolsModel::WireSegs() {
    SegsPanel& p = Segs;
    BindComponentNumber(p.SegNumTxt, 0, render::kSegs7Count - 1, [this](int32_t) { SelectSegs(); });
    // Choosing an LED keeps the digit as it is: the LED is marked, the digit and LED numbers go to
    // Cancel7SegIndSelections, and the panel reloads to show that LED's values.
    BindComponentNumber(p.IndividualNumTxt, 0, render::kSegs7Slots - 1, [this](int32_t) {
        const int32_t n = ComponentNumber(Segs.SegNumTxt, 0, render::kSegs7Count - 1);
        const size_t led = CurrentLed();
        CurrentSegs().Segs7LedSelected[led] = 1;
        Cancel7SegIndSelections(layout_, n, static_cast<int32_t>(led));
        RefreshSegTools();
    });
    // The position boxes edit the LED of a group, the digit otherwise.
    const auto position = [this](TextBox& box, float render::Segs7Record::*digit,
                                 render::SlotArray render::Segs7Record::*led) {
        // BindNumber takes one fixed rule, but here the reading depends on the kind at the time of
        // the edit. Typing 12.5 stores 12 for an LED, whose position is whole, and 12.5 for a
        // digit.
        box.SetHandler([this, &box, digit, led] {
            render::Segs7Record& r = CurrentSegs();
            if (r.Segs7Visible == kSingleLEDs)
                (r.*led)[CurrentLed()] = ReadWhole(box.Value());
            else
                r.*digit = ReadPosition(box.Value());
        });
    };
    position(p.SegXTxt, &render::Segs7Record::Segs7X, &render::Segs7Record::Segs7X2);
    position(p.SegYTxt, &render::Segs7Record::Segs7Y, &render::Segs7Record::Segs7Y2);
    const auto size = [this](TextBox& box, int32_t render::Segs7Record::*digit,
                             render::SlotArray render::Segs7Record::*led) {
        // Sizes are whole in both kinds, so one rule serves and the kind merely picks the target
        // field.
        BindNumber(box, kWhole, [this, digit, led](double v) {
            render::Segs7Record& r = CurrentSegs();
            if (r.Segs7Visible == kSingleLEDs)
                (r.*led)[CurrentLed()] = int32_t(v);
            else
                r.*digit = int32_t(v);
        });
    };
    size(p.SegHTxt, &render::Segs7Record::Segs7H, &render::Segs7Record::Segs7H2);
    size(p.SegWTxt, &render::Segs7Record::Segs7W, &render::Segs7Record::Segs7W2);
    // These fields exist once for the record, so the LED number plays no part.
    const auto byte = [this](TextBox& box, int32_t render::Segs7Record::*field) {
        BindNumber(box, kByte, [this, field](double v) { CurrentSegs().*field = int32_t(v); });
    };
    byte(p.SegBackBrightTxt, &render::Segs7Record::Segs7BackBright);
    byte(p.SegGlassBrightTxt, &render::Segs7Record::Segs7GlassBright);
    byte(p.Seg7GlassExtN, &render::Segs7Record::Segs7GlassExtN);
    byte(p.Seg7GlassExtE, &render::Segs7Record::Segs7GlassExtE);
    byte(p.Seg7GlassExtS, &render::Segs7Record::Segs7GlassExtS);
    byte(p.Seg7GlassExtW, &render::Segs7Record::Segs7GlassExtW);
    for (size_t i = 0; i < p.SegLampNumTxt.size(); ++i)
        BindNumber(p.SegLampNumTxt[i], kWhole,
                   [this, i](double v) { CurrentSegs().Segs7AsLamp[i] = int32_t(v); });
    // The kind is stored first because SegsKindSetUp reads it from the record.
    p.SegVisCombo.SetHandler([this] {
        CurrentSegs().Segs7Visible = Segs.SegVisCombo.Value();
        SegsKindSetUp();
    });
    p.SegDrawFromCombo.SetHandler(
        [this] { CurrentSegs().Segs7BG[CurrentLed()] = Segs.SegDrawFromCombo.Value(); });
    p.Seg7BlendCombo.SetHandler(
        [this] { CurrentSegs().Segs7Blendable[CurrentLed()] = Segs.Seg7BlendCombo.Value(); });
    // The second option is stored as -1 and the other as 0. Loading treats any nonzero value as
    // the second option.
    p.Seg7TranparencyOpt.SetHandler([this] {
        CurrentSegs().Segs7Transparency[CurrentLed()] =
            Segs.Seg7TranparencyOpt.Value() == 1 ? -1 : 0;
    });
}

// Marks both the digit and its current LED, then cancels selections at both levels before
// reloading the panel. It serves the number box's handler as well as SegDown and SegUp.
void LayoutToolsModel::SelectSegs() {
    const int32_t n = ComponentNumber(Segs.SegNumTxt, 0, render::kSegs7Count - 1);
    const size_t led = CurrentLed();
    render::Segs7Record& r = CurrentSegs();
    r.Segs7Selected = 1;
    r.Segs7LedSelected[led] = 1;
    Cancel7SegSelections(layout_, n);
    Cancel7SegIndSelections(layout_, n, static_cast<int32_t>(led));
    RefreshSegTools();
}

void LayoutToolsModel::SegDown() {
    const int32_t n = ComponentNumber(Segs.SegNumTxt, 0, render::kSegs7Count - 1);
    if (n > 0) Segs.SegNumTxt.Set(WholeText(n - 1));
    // Needed for the case where the text does not change: at digit 0 no handler runs, and this
    // call still selects the digit and reloads the panel.
    SelectSegs();
}

void LayoutToolsModel::SegUp() {
    const int32_t n = ComponentNumber(Segs.SegNumTxt, 0, render::kSegs7Count - 1);
    if (n < render::kSegs7Count - 1) Segs.SegNumTxt.Set(WholeText(n + 1));
    // At the last digit the text stays as it is, so this call does the selecting.
    SelectSegs();
}

// Relies on the box's handler to mark the LED and refresh; at 0 the text is left alone and nothing
// runs.
void LayoutToolsModel::SingleDown() {
    const int32_t led = ReadWhole(Segs.IndividualNumTxt.Value());
    if (led > 0) Segs.IndividualNumTxt.Set(WholeText(int64_t(led) - 1));
}

void LayoutToolsModel::SingleUp() {
    const int32_t led = ReadWhole(Segs.IndividualNumTxt.Value());
    if (led < render::kSegs7Slots - 1) Segs.IndividualNumTxt.Set(WholeText(int64_t(led) + 1));
}

// Fills the boxes from the same fields their handlers write, since both choose by Segs7Visible.
// The kind and both number boxes must be settled before this runs, or a handler would write a
// loaded value into the wrong place.
void LayoutToolsModel::SegsLoadDigitBoxes() {
    SegsPanel& p = Segs;
    if (CurrentSegs().Segs7Visible == kSingleLEDs) {
        const size_t led = CurrentLed();
        p.SegXTxt.Set(WholeText(CurrentSegs().Segs7X2[led]));
        p.SegYTxt.Set(WholeText(CurrentSegs().Segs7Y2[led]));
        p.SegHTxt.Set(WholeText(CurrentSegs().Segs7H2[led]));
        p.SegWTxt.Set(WholeText(CurrentSegs().Segs7W2[led]));
        // The brightness and glass boxes belong to the whole digit, so for a group they keep what
        // they showed.
        return;
    }
    p.SegXTxt.Set(PositionText(CurrentSegs().Segs7X));
    p.SegYTxt.Set(PositionText(CurrentSegs().Segs7Y));
    p.SegHTxt.Set(WholeText(CurrentSegs().Segs7H));
    p.SegWTxt.Set(WholeText(CurrentSegs().Segs7W));
    p.SegBackBrightTxt.Set(WholeText(CurrentSegs().Segs7BackBright));
    p.SegGlassBrightTxt.Set(WholeText(CurrentSegs().Segs7GlassBright));
    p.Seg7GlassExtN.Set(WholeText(CurrentSegs().Segs7GlassExtN));
    p.Seg7GlassExtE.Set(WholeText(CurrentSegs().Segs7GlassExtE));
    p.Seg7GlassExtS.Set(WholeText(CurrentSegs().Segs7GlassExtS));
    p.Seg7GlassExtW.Set(WholeText(CurrentSegs().Segs7GlassExtW));
}

void LayoutToolsModel::SegsKindSetUp() {
    SegsPanel& p = Segs;
    const int32_t kind = CurrentSegs().Segs7Visible;
    // A stored kind outside the known range leaves the enabled flags as they were, while the boxes
    // below are still loaded.
    if (kind >= 0 && kind <= kSingleLEDs) {
        p.LedControlsEnabled = kind == kSingleLEDs;
        p.DigitControlsEnabled = kind == 1;
        p.SegLampNumEnabled = kind == 1;
    }
    SegsLoadDigitBoxes();
    p.Seg7TranparencyOpt.Set(CurrentSegs().Segs7Transparency[CurrentLed()] != 0 ? 1 : 0);
    p.Seg7BlendCombo.Set(CurrentSegs().Segs7Blendable[CurrentLed()]);
}

void LayoutToolsModel::LoadSegsTab() {
    SegsPanel& p = Segs;
    // Filling an empty box runs its handler, so the first load also selects digit 0 and LED 0.
    // Both numbers are set before anything is read from the record.
    if (p.SegNumTxt.Value().empty()) p.SegNumTxt.Set("0");
    if (p.IndividualNumTxt.Value().empty()) p.IndividualNumTxt.Set("0");
    p.SegVisCombo.Set(CurrentSegs().Segs7Visible);
    // The list's handler runs SegsKindSetUp when the shown kind changes. When it is the same as
    // before no handler runs, so the boxes are loaded here as well.
    SegsLoadDigitBoxes();
    p.Seg7TranparencyOpt.Set(CurrentSegs().Segs7Transparency[CurrentLed()] != 0 ? 1 : 0);
    p.Seg7BlendCombo.Set(CurrentSegs().Segs7Blendable[CurrentLed()]);
}

void LayoutToolsModel::RefreshSegTools() {
    SegsPanel& p = Segs;
    if (CurrentSegs().Segs7Visible == kSingleLEDs) {
        SegsLoadDigitBoxes();
        // This change runs the LED box's handler, which calls RefreshSegTools again from inside.
        // The nested call finds the box filled, so the recursion ends there.
        if (p.IndividualNumTxt.Value().empty()) p.IndividualNumTxt.Set("0");
        p.SegLampNumEnabled = false;
    } else {
        SegsLoadDigitBoxes();
        p.SegLampNumEnabled = true;
        // Lamp numbers are loaded for digits alone; for a group the boxes are disabled and keep
        // their old text.
        for (size_t i = 0; i < p.SegLampNumTxt.size(); ++i)
            p.SegLampNumTxt[i].Set(WholeText(CurrentSegs().Segs7AsLamp[i]));
    }
    p.Seg7TranparencyOpt.Set(CurrentSegs().Segs7Transparency[CurrentLed()] != 0 ? 1 : 0);
    p.Seg7BlendCombo.Set(CurrentSegs().Segs7Blendable[CurrentLed()]);
    p.SegVisCombo.Set(CurrentSegs().Segs7Visible);
    p.SegDrawFromCombo.Set(CurrentSegs().Segs7BG[CurrentLed()]);
}

}  // namespace orvex::designer
