// "Layout Tools": the eight tab buttons and the panel of the chosen tab.

#include <imgui.h>

#include <array>
#include <string>

#include "app/designer_views/designer_views.h"
#include "app/designer_views/designer_widgets.h"
#include "designer/layout_tools.h"
#include "render/model/lamp_record.h"
#include "render/model/reel_record.h"
#include "render/model/segs7_record.h"

namespace orvex::app::designer_views {
namespace {

using designer::LayoutToolsModel;

// Puts the box to the right of the control drawn just before it, so it must follow that control
// directly. The width is the default of `Box`, whatever width the neighbour has.
void SameLineBox(const Defer& defer, const char* label, designer::TextBox& box) {
    ImGui::SameLine();
    Box(defer, label, box);
}

// The number box and its two arrows, shared by the component panels. The labels are the same for
// each caller, so a panel must push its own ID first. The steps are handed to `Command` and run
// after the frame; the new number is seen when the box is next drawn from the model.
void NumberFrame(const Defer& defer, designer::TextBox& box, std::function<void()> down,
                 std::function<void()> up) {
    Frame("Number");
    Box(defer, "##number", box);
    ImGui::SameLine();
    Command(defer, "<", std::move(down));
    ImGui::SameLine();
    Command(defer, ">", std::move(up));
}

// Draws the lamp panel from `m.Lamp`. The panel's flags decide which controls are greyed or shown;
// this code only reads them. Changes to the boxes and lists go out through `defer`, while the
// picture buttons call the handlers in `art`.
void DrawLamp(LayoutToolsModel& m, ArtworkButtons& art, const Defer& defer) {
    designer::LampPanel& p = m.Lamp;
    ImGui::PushID("lamp");
    NumberFrame(
        defer, p.LampNumTxt, [&m] { m.LampDown(); }, [&m] { m.LampUp(); });
    Frame("Positioning");
    Box(defer, "X", p.LampXTxt);
    SameLineBox(defer, "Y", p.LampYTxt);
    Box(defer, "H", p.LampHTxt);
    SameLineBox(defer, "W", p.LampWTxt);
    Frame("Visibility");
    List(defer, "Type", p.LampVisCombo, render::LampDrawTypeNames, 100.0f);
    // A greyed control is still drawn, so the rows below do not move when the model switches it on
    // or off.
    ImGui::BeginDisabled(!p.LampBGSelEnabled);
    List(defer, "BG", p.LampBGSelCombo, designer::kBackLayerNames, 100.0f);
    ImGui::EndDisabled();
    Frame("Blending  and Transparency");
    List(defer, "##blend", p.LampBlendCombo, render::LampBlendModeNames, 170.0f);
    ImGui::TextUnformatted("Black is Transparent");
    Options(defer, "transparency", p.TransparencyOpt, designer::kNoYes);
    Frame("Lamp Colour");
    Box(defer, "R", p.LampR, 44.0f);
    ImGui::SameLine();
    Box(defer, "G", p.LampG, 44.0f);
    ImGui::SameLine();
    Box(defer, "B", p.LampB, 44.0f);
    Frame("Lamp as Switch");
    // The panel has three ticks captioned "Enable"; the part after "##" is not shown but gives
    // each its own ID.
    Check(defer, "Enable##switch", p.LampButtonEnableChk);
    ImGui::BeginDisabled(!p.SwitchEnabled);
    // The model chooses how the switch is entered: from the named list or as a number. Both forms
    // sit in the same disabled block, so `SwitchEnabled` covers either one.
    if (p.ScorpSwitchShown) {
        List(defer, "Select", p.ScorpSwitchCombo, ScorpSwitchItems(), 100.0f);
    } else {
        Box(defer, "Switch", p.LampButtonNumTxt);
    }
    ImGui::EndDisabled();
    Frame("Lamp as Coin In");
    Check(defer, "Enable##coin", p.LampCoinEnableChk);
    ImGui::BeginDisabled(!p.CoinEnabled);
    List(defer, "Coin", p.LampCoinCombo, render::LampCoinTypeNames, 110.0f);
    ImGui::EndDisabled();
    Frame("Keyboard Shortcut");
    Check(defer, "Enable##key", p.LampShortCutKeyEnableChk);
    ImGui::SameLine();
    Command(
        defer, "Set", [&m] { m.SetKbd(); }, p.SetKbdEnabled);
    ImGui::SameLine();
    // The key's code in a box of its own: what is typed there stays in the
    // box and sets no key; the next load shows the stored code again.
    PlainBox("##keycode", p.LampShortCutKeyOutTxt, 44.0f);
    Frame("Lamp Bitmap");
    // The number is read from the box while drawing and copied into the closures below. The
    // picture therefore goes to or comes from the lamp that was shown when the button was clicked,
    // even if an earlier deferred change alters the box first. The highest number passed as a
    // bound is one below the count, as lamps are numbered from 0.
    const int32_t lamp = designer::ComponentNumber(p.LampNumTxt, 0, render::kLampCount - 1);
    // A handler that is not set greys its button. The closure calls through `art` later, so both
    // `art` and the handler must still be there after the frame.
    Command(
        defer, "Import##lampbmp", [&art, lamp] { art.importLamp(lamp); },
        art.importLamp != nullptr);
    ImGui::SameLine();
    Command(
        defer, "Export##lampbmp", [&art, lamp] { art.exportLamp(lamp); },
        art.exportLamp != nullptr);
    ImGui::PopID();
}

// "Seg Layout": a digit with the number of each segment, the numbers that
// the lamp boxes and the picture options below use.
void SegLayout() {
    Frame("Seg Layout");
    // The draw list works in screen coordinates, so the digit is placed from the cursor's screen
    // position and moves with the panel when it scrolls.
    const ImVec2 o = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 bar = IM_COL32(200, 60, 60, 255);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    struct Segment {
        float x0, y0, x1, y1;  // the bar, in a 60 x 100 box
        const char* number;
        float tx, ty;  // where its number stands
    };
    // For an origin of (100, 200), left is 114 and top 214. Segment 7's bar then runs from (126,
    // 218) to (154, 222), and its number stands at (136, 204), above the bar.
    static constexpr std::array<Segment, 8> kSegments = {{
        {52, 92, 56, 96, "0", 60, 86},
        {12, 48, 40, 52, "1", 22, 34},
        {6, 10, 10, 46, "2", -4, 22},
        {6, 54, 10, 90, "3", -4, 66},
        {12, 92, 40, 96, "4", 22, 78},
        {42, 54, 46, 90, "5", 50, 66},
        {42, 10, 46, 46, "6", 50, 22},
        {12, 4, 40, 8, "7", 22, -10},
    }};
    // The margin of 14 makes room for the numbers with negative offsets: -4 across still lands 10
    // inside the left edge, and -10 down lands 4 below the top.
    const float left = o.x + 14.0f, top = o.y + 14.0f;
    for (const Segment& s : kSegments) {
        draw->AddRectFilled(ImVec2(left + s.x0, top + s.y0), ImVec2(left + s.x1, top + s.y1), bar);
        draw->AddText(ImVec2(left + s.tx, top + s.ty), text, s.number);
    }
    // Drawing on the list does not move ImGui's cursor. This reserves the digit's area, without
    // which the next frame would be drawn over it; the lowest bar ends at 14 + 96 = 110, inside
    // the 122.
    ImGui::Dummy(ImVec2(90.0f, 122.0f));
}

// Draws the seven segment panel from `m.Segs`. Two flags split it: `LedControlsEnabled` covers the
// single LED controls and the blend list, and `DigitControlsEnabled` covers brightness and glass.
// The picture buttons at the end work on the option kept in `art`.
void DrawSegs(LayoutToolsModel& m, ArtworkButtons& art, const Defer& defer) {
    designer::SegsPanel& p = m.Segs;
    ImGui::PushID("segs");
    NumberFrame(
        defer, p.SegNumTxt, [&m] { m.SegDown(); }, [&m] { m.SegUp(); });
    Frame("Visibility");
    List(defer, "##kind", p.SegVisCombo, render::Segs7KindNames, 130.0f);
    Frame("Single LEDs");
    ImGui::BeginDisabled(!p.LedControlsEnabled);
    Box(defer, "##led", p.IndividualNumTxt);
    ImGui::SameLine();
    // The suffix keeps these arrows apart from the "<" and ">" that `NumberFrame` drew under the
    // same ID scope.
    Command(defer, "<##led", [&m] { m.SingleDown(); });
    ImGui::SameLine();
    Command(defer, ">##led", [&m] { m.SingleUp(); });
    List(defer, "Draw From", p.SegDrawFromCombo, designer::kDrawFromNames, 100.0f);
    ImGui::EndDisabled();
    Frame("Positioning");
    Box(defer, "X", p.SegXTxt);
    SameLineBox(defer, "Y", p.SegYTxt);
    Box(defer, "H", p.SegHTxt);
    SameLineBox(defer, "W", p.SegWTxt);
    Frame("Brightness and Glass");
    ImGui::BeginDisabled(!p.DigitControlsEnabled);
    Box(defer, "Back", p.SegBackBrightTxt);
    SameLineBox(defer, "Glass", p.SegGlassBrightTxt);
    Box(defer, "Extend N", p.Seg7GlassExtN);
    SameLineBox(defer, "Extend E", p.Seg7GlassExtE);
    Box(defer, "Extend S", p.Seg7GlassExtS);
    SameLineBox(defer, "Extend W", p.Seg7GlassExtW);
    ImGui::EndDisabled();
    Frame("Blending and Transparency");
    ImGui::BeginDisabled(!p.LedControlsEnabled);
    List(defer, "##blend", p.Seg7BlendCombo, render::LampBlendModeNames, 170.0f);
    ImGui::EndDisabled();
    ImGui::TextUnformatted("Black is Transparent");
    Options(defer, "transparency", p.Seg7TranparencyOpt, designer::kNoYes);
    SegLayout();
    Frame("Import / Lamp #");
    ImGui::BeginDisabled(!p.SegLampNumEnabled);
    for (size_t i = 0; i < p.SegLampNumTxt.size(); ++i) {
        // Four boxes to a row: indexes 0 and 4 start a new line, the others continue it.
        if (i % 4 != 0) ImGui::SameLine();
        const std::string label = "Seg " + std::to_string(i);
        Box(defer, label.c_str(), p.SegLampNumTxt[i], 32.0f);
    }
    ImGui::EndDisabled();
    // The position in this list is the number stored in `SegsImportOpt` and passed to the
    // handlers: 0 is the back, 1 to 8 are segments 0 to 7, and 9 is the glass. "Seg 3" is thus
    // passed as 4, so reordering the captions would change which picture is meant.
    static constexpr std::array<const char*, 10> kSegsImport = {
        "Back", "Seg 0", "Seg 1", "Seg 2", "Seg 3", "Seg 4", "Seg 5", "Seg 6", "Seg 7", "Glass"};
    // The pictures' captions are also the lamp boxes' and brightness boxes'
    // above: under one ID a click on an option went to the box.
    ImGui::PushID("pictures");
    for (size_t i = 0; i < kSegsImport.size(); ++i) {
        // Five to a row, so the second row begins with "Seg 4".
        if (i % 5 != 0) ImGui::SameLine();
        // The chosen picture is a plain number in `art`, not a model's choice with a handler, so
        // it is set at once instead of being deferred.
        if (ImGui::RadioButton(kSegsImport[i], art.SegsImportOpt == int32_t(i)))
            art.SegsImportOpt = int32_t(i);
    }
    ImGui::PopID();
    // Unlike the lamp number, the option is read when the deferred call runs, not when the button
    // is drawn.
    Command(
        defer, "Import##segbmp", [&art] { art.import7Seg(art.SegsImportOpt); },
        art.import7Seg != nullptr);
    ImGui::SameLine();
    Command(
        defer, "Delete##segbmp", [&art] { art.delete7Seg(art.SegsImportOpt); },
        art.delete7Seg != nullptr);
    ImGui::PopID();
}

// Draws the reel panel from `m.Reel`. Which frames appear depends on `TypeFrame` and on the shown
// flags of the panel and the model, so a change of type in the list alters the panel only once the
// model has updated them.
void DrawReel(LayoutToolsModel& m, ArtworkButtons& art, const Defer& defer) {
    designer::ReelPanel& p = m.Reel;
    ImGui::PushID("reel");
    NumberFrame(
        defer, p.ReelNumTxt, [&m] { m.ReelDown(); }, [&m] { m.ReelUp(); });
    Frame("Positioning");
    Box(defer, "X", p.ReelXTxt);
    SameLineBox(defer, "Y", p.ReelYTxt);
    Box(defer, "H", p.ReelHTxt);
    SameLineBox(defer, "W", p.ReelWTxt);
    List(defer, "Reel Type", p.ReelTypeCombo, render::ReelTypeNames, 120.0f);
    // The style and lighting entries come from the panel rather than from fixed lists, so the
    // model can offer different ones. The stored choice is an index into the list it holds at the
    // time.
    List(defer, "Reel Style", p.ReelStyleCombo, p.StyleItems, 120.0f);
    List(defer, "Lighting", p.ReelLightingCombo, p.LightingItems, 120.0f);
    // The frame of the reel's type; the belt's and the dice unit's are empty.
    static constexpr std::array<const char*, 4> kTypeFrames = {"Standard Reel", "Disc Reel",
                                                               "Belt Reel", "Dice Reel"};
    // `TypeFrame` counts from 1 and the captions from 0, so 2 picks "Disc Reel". A value outside 1
    // to 4 draws no heading.
    if (p.TypeFrame >= 1 && p.TypeFrame <= 4) Frame(kTypeFrames[size_t(p.TypeFrame - 1)]);
    if (p.TypeFrame == 1 || p.TypeFrame == 2) {
        // Standard and disc reels keep separate steps and reverse settings: element 0 for the
        // standard reel, 1 for the disc.
        const size_t i = p.TypeFrame == 1 ? 0 : 1;
        Frame("Reel Settings");
        Box(defer, "Steps", p.ReelStepsTxt[i]);
        ImGui::SameLine();
        Check(defer, "Reverse", p.ReelReverseSpinChk[i]);
    }
    // Only a standard reel has these three frames. For each, one flag decides whether it is drawn
    // and another whether its controls can be used.
    if (p.TypeFrame == 1) {
        if (p.LampsFrameShown) {
            Frame("Lamps");
            ImGui::BeginDisabled(!p.LampBoxesEnabled);
            Box(defer, "Lamp A", p.ReelLampATxt, 40.0f);
            SameLineBox(defer, "Lamp B", p.ReelLampBTxt);
            SameLineBox(defer, "Lamp C", p.ReelLampCTxt);
            ImGui::EndDisabled();
        }
        if (p.DualColourFrameShown) {
            Frame("Dual Colour");
            ImGui::BeginDisabled(!p.DualColourEnabled);
            for (size_t row = 0; row < 2; ++row) {
                // Both rows use the labels R, G and B, so the row number has to separate their
                // IDs. The text beside them counts from 1.
                ImGui::PushID(static_cast<int>(row));
                ImGui::Text("%zu", row + 1);
                ImGui::SameLine();
                Box(defer, "R", p.DualColRTxt[row], 36.0f);
                SameLineBox(defer, "G", p.DualColGTxt[row]);
                SameLineBox(defer, "B", p.DualColBTxt[row]);
                ImGui::PopID();
            }
            ImGui::EndDisabled();
        }
        if (p.FloFrameShown) {
            Frame("Flourescent");
            ImGui::BeginDisabled(!p.FloChecksEnabled);
            Check(defer, "Above", p.FloAboveChk);
            ImGui::SameLine();
            Check(defer, "Below", p.FloBelowChk);
            ImGui::EndDisabled();
        }
    }
    Frame("Optos");
    Box(defer, "Start", p.ReelOptoSTxt);
    SameLineBox(defer, "End", p.ReelOptoETxt);
    ImGui::SameLine();
    Check(defer, "Invert", p.ReelOptoInvertChk);
    if (m.GfxOptsFrameShown) {
        Frame("Graphical Options");
        // These captions come from the model and can change or be alike, so a fixed suffix tells
        // the boxes apart. The joined string is a temporary that lasts until the call returns,
        // which is long enough for `c_str()`.
        Box(defer, (p.VariLabel[0] + "##0").c_str(), p.ReelBackBrightTxt);
        Box(defer, (p.VariLabel[1] + "##1").c_str(), p.ReelSymbolBrightTxt);
        Box(defer, (p.VariLabel[2] + "##2").c_str(), p.ReelMaxOnTxt);
        Box(defer, (p.VariLabel[3] + "##3").c_str(), p.ReelMaxOffTxt);
        Box(defer, "Visible Segs", p.ReelVisSegsTxt);
        Box(defer, "Mask Segs", p.ReelMaskSegsTxt);
        Box(defer, "Offset", p.ReelOffsetTxt);
    }
    if (m.BounceFrameShown) {
        Frame("Bounce");
        Check(defer, "Enable##bounce", p.BounceEnable);
        Box(defer, "Max", p.BounceMaxTxt);
        SameLineBox(defer, "Min", p.BounceMinTxt);
        Box(defer, "Max Offset", p.BounceMaxOffsetTxt);
        Box(defer, "Speed", p.BounceSpeedTxt);
    }
    Check(defer, "Preview Lamp Mask", p.PreviewLampMask);
    // Fixed at drawing time like the lamp number, so the editor opens for the reel that was shown
    // when the button was clicked.
    const int32_t reel = designer::ComponentNumber(p.ReelNumTxt, 0, render::kReelCount - 1);
    Command(
        defer, "Reel Editor", [&art, reel] { art.openReelEditor(reel); },
        art.openReelEditor != nullptr);
    ImGui::PopID();
}

// Draws the alpha display panel from `m.Alpha`. The colour boxes have hidden labels, and the
// frame's heading names their order: red, green, blue. Import passes no display number to its
// handler, unlike the lamp pictures.
void DrawAlpha(LayoutToolsModel& m, ArtworkButtons& art, const Defer& defer) {
    designer::AlphaPanel& p = m.Alpha;
    ImGui::PushID("alpha");
    NumberFrame(
        defer, p.AlphaNumTxt, [&m] { m.AlphaDown(); }, [&m] { m.AlphaUp(); });
    Frame("Positioning");
    Box(defer, "X", p.AlphaXTxt);
    SameLineBox(defer, "Y", p.AlphaYTxt);
    Box(defer, "H", p.AlphaHTxt);
    SameLineBox(defer, "W", p.AlphaWTxt);
    Frame("Glass Area Extension");
    Box(defer, "Height", p.AlphaExtH);
    SameLineBox(defer, "Width", p.AlphaExtW);
    Frame("Colour (RGB)");
    Box(defer, "##r", p.AlphaColRTxt, 40.0f);
    ImGui::SameLine();
    Box(defer, "##g", p.AlphaColGTxt, 40.0f);
    ImGui::SameLine();
    Box(defer, "##b", p.AlphaColBTxt, 40.0f);
    Frame("Brightness (0 to 63)");
    Box(defer, "Backing", p.AlphaBackBright);
    SameLineBox(defer, "Glass", p.GlassBackBright);
    Check(defer, "Visible", p.AlphaVisChk);
    ImGui::SameLine();
    Check(defer, "Reverse", p.AlphaRevChk);
    Command(
        defer, "Import", [&art] { art.importAlpha(); }, art.importAlpha != nullptr);
    ImGui::PopID();
}

// Draws the dot matrix panel from `m.DotMat`. It needs no `ArtworkButtons`, as there is no picture
// to import here.
void DrawDotMat(LayoutToolsModel& m, const Defer& defer) {
    designer::DotMatPanel& p = m.DotMat;
    ImGui::PushID("dm");
    // The one matrix is always number 0: its arrows are there but move
    // nothing.
    NumberFrame(
        defer, p.DMNumTxt, [] {}, [] {});
    Frame("Positioning");
    Box(defer, "X", p.DMXTxt);
    SameLineBox(defer, "Y", p.DMYTxt);
    Box(defer, "H", p.DMHTxt);
    SameLineBox(defer, "W", p.DMWTxt);
    Box(defer, "Border", p.DMBorderTxt);
    Check(defer, "Visible", p.DMVisChk);
    Frame("Dot Colour (RGB)");
    Box(defer, "##r", p.DMRed, 40.0f);
    ImGui::SameLine();
    Box(defer, "##g", p.DMGreen, 40.0f);
    ImGui::SameLine();
    Box(defer, "##b", p.DMBlue, 40.0f);
    Frame("Glass Colour  (RGB)");
    // The extra "g" keeps the glass colour boxes apart from the dot colour's "##r", "##g" and
    // "##b" in the same ID scope.
    Box(defer, "##gr", p.GlassRed, 40.0f);
    ImGui::SameLine();
    Box(defer, "##gg", p.GlassGreen, 40.0f);
    ImGui::SameLine();
    Box(defer, "##gb", p.GlassBlue, 40.0f);
    Frame("Glass Area Extension");
    Box(defer, "Height", p.GlassHTxt);
    SameLineBox(defer, "Width", p.GlassWTxt);
    ImGui::PopID();
}

// Draws the machine size, the background and glass layers and the preview ticks. There is no
// number frame, since nothing here is picked by number.
void DrawBack(LayoutToolsModel& m, ArtworkButtons& art, const Defer& defer) {
    designer::BackPanel& p = m.Back;
    ImGui::PushID("back");
    Frame("Machine Size");
    Box(defer, "Height", p.MachineHTxt);
    SameLineBox(defer, "Width", p.MachineWTxt);
    Frame("Background and Glass Layers");
    // Drawn here rather than with `Options`, which would put the buttons on one line; these stand
    // one below the other.
    for (size_t i = 0; i < render::EditBackImageCaptions.size(); ++i) {
        const std::string caption(render::EditBackImageCaptions[i]);
        const auto index = static_cast<int32_t>(i);
        if (ImGui::RadioButton(caption.c_str(), p.SelectImport.Value() == index))
            defer([&p, index] { p.SelectImport.Set(index); });
    }
    // `p` is a reference, so the closure refers to `m.Back` itself and stays valid after this
    // function returns. The layer is read when the closure runs, which makes import use the choice
    // the model holds then.
    Command(
        defer, "Import", [&art, &p] { art.importBackground(p.SelectImport.Value()); },
        art.importBackground != nullptr);
    ImGui::SameLine();
    Command(
        defer, "Export", [&art, &p] { art.exportBackground(p.SelectImport.Value()); },
        art.exportBackground != nullptr);
    Frame("Preview Mode");
    Check(defer, "Enable", p.BackPreviewChk);
    ImGui::BeginDisabled(!p.ShowMapEnabled);
    // Continues the line of the "Enable" tick, so the two preview ticks stand side by side
    // although only the second can be greyed.
    ImGui::SameLine();
    Check(defer, "Show Map", p.ShowMapChk);
    ImGui::EndDisabled();
    ImGui::PopID();
}

}  // namespace

// Draws the window for one frame: the tab row first, then the panel the model says is shown. A tab
// click is deferred, so `Highlighted` and `PanelShown` stay in step while the frame is being
// drawn. Like the other tool window, it is placed by its top right corner and only when it
// appears.
void DrawLayoutTools(LayoutToolsModel& m, ArtworkButtons& art, const Defer& defer, float right,
                     float top) {
    ImGui::SetNextWindowPos(ImVec2(right, top), ImGuiCond_Appearing, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(330.0f, 470.0f), ImGuiCond_Appearing);
    if (!ImGui::Begin("Layout Tools", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    for (int32_t i = 0; i < designer::kToolTabs; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 2.0f);
        // The same index picks the caption, the highlight and the argument of `FrameSelect`, so
        // the three must keep one order.
        const std::string caption(render::EditKindCaptions[static_cast<size_t>(i)]);
        if (TabButton(caption.c_str(), m.Highlighted[static_cast<size_t>(i)]))
            defer([&m, i] { m.FrameSelect(i); });
    }
    ImGui::BeginChild("panel");
    // `PanelShown` holds the number of an `EditKind`. Six kinds have a panel here; another value
    // leaves the child empty. Just one panel is drawn per frame.
    switch (static_cast<render::EditKind>(m.PanelShown)) {
        case render::EditKind::Lamp: DrawLamp(m, art, defer); break;
        case render::EditKind::Segs: DrawSegs(m, art, defer); break;
        case render::EditKind::Reel: DrawReel(m, art, defer); break;
        case render::EditKind::Disp: DrawAlpha(m, art, defer); break;
        case render::EditKind::Back: DrawBack(m, art, defer); break;
        case render::EditKind::DM: DrawDotMat(m, defer); break;
        default: break;
    }
    // Called whatever `BeginChild` returned, as ImGui requires; the same holds for `End`.
    ImGui::EndChild();
    ImGui::End();
}

}  // namespace orvex::app::designer_views
