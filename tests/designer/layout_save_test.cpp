// A layout edited through the designer's windows writes the same Layout.gam
// as one whose records were set directly, and reads back to it.

#include <gtest/gtest.h>

#include <memory>

#include "designer/layout_helpers.h"
#include "designer/layout_tools.h"
#include "designer/quick_settings.h"
#include "emulator/emulator.h"
#include "layoutfiles/layout_file.h"
#include "platform/message_box.h"

namespace orvex::designer::test {
namespace {

// Builds the same layout twice, once through the three window models and once by writing the
// records, and compares the text each produces. Machine pairs an emulator with the layout file
// data, and Text() turns the two into layout text. A value typed in EditThroughWindows() needs its
// clamped or converted counterpart in EditDirectly(), so the two functions must be changed
// together.
struct Machine {
    platform::RecordingMessageBoxes boxes;
    // Constructed from boxes, so boxes has to stay declared above it.
    std::unique_ptr<emulator::Emulator> emu = std::make_unique<emulator::Emulator>(boxes);
    layoutfiles::LayoutFileData data;

    Machine() {
        render::LayoutSettings& s = emu->Layout.Settings;
        s.LayoutName = "Designer";
        s.LayoutMachineW = 1000;
        s.LayoutMachineH = 700;
        // Slot 0 gets a name below and the rest stay free, so AddDecalProfile("Second") lands in
        // slot 1.
        for (auto& profile : data.Profiles) profile.DecalName = "Empty";
        data.Profiles[0].DecalName = "First";
    }

    std::string Text() {
        layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(*emu, data, 0);
        return layoutfiles::WriteLayoutText(targets, 0.0);
    }
};

void EditThroughWindows(Machine& m) {
    emulator::Emulator& e = *m.emu;
    LayoutToolsModel tools(
        e.Layout, e.Edit, [](bool) { return false; }, m.boxes);
    LayoutHelpersModel helpers(
        {e.Layout, e.Edit, e.Switches, e.CurrentProfile,
         [&m](int32_t set) -> std::string& { return m.data.Profiles[size_t(set)].DecalName; },
         m.boxes});
    QuickSettingsModel quick(
        e.Layout, [] { return false; }, m.boxes, e.Errors);

    tools.FrameSelect(0);
    // The number comes first: the boxes after it write to the lamp it chooses.
    tools.Lamp.LampNumTxt.Set("12");
    tools.Lamp.LampXTxt.Set("340.5");
    tools.Lamp.LampYTxt.Set("212");
    tools.Lamp.LampWTxt.Set("40");
    tools.Lamp.LampHTxt.Set("30");
    tools.Lamp.LampVisCombo.Set(3);
    tools.Lamp.LampBGSelCombo.Set(2);
    tools.Lamp.LampR.Set("255");
    // Clamped to 255, the value that EditDirectly() stores.
    tools.Lamp.LampG.Set("300");
    tools.Lamp.LampB.Set("64.5");
    tools.Lamp.LampCoinEnableChk.Set(1);
    tools.Lamp.LampCoinCombo.Set(3);
    tools.FrameSelect(2);
    tools.Reel.ReelNumTxt.Set("1");
    tools.Reel.ReelTypeCombo.Set(1);
    tools.Reel.ReelLightingCombo.Set(2);
    // This has no counterpart in EditDirectly(), so it must leave the written text unchanged.
    tools.Reel.DualColRTxt[1].Set("-8");
    tools.Reel.ReelStepsTxt[0].Set("96");
    tools.FrameSelect(4);
    tools.Back.MachineHTxt.Set("720");

    helpers.FrameSelect(1);
    // Stored as 2048, the upper limit; entry 3 of the list below it stores 8.
    helpers.Triac.X.Set("3000");
    helpers.TriacSelect.Set(3);
    helpers.Triac.Enable.Set(1);
    helpers.FrameSelect(3);
    helpers.AuthNameTxt = "Designer's author";
    helpers.DetailsApply();
    helpers.AddDecalProfile("Second");

    // The range includes both ends, so lamps 20, 21 and 22 change, and only in their blend value.
    quick.StartNumTxt = "20";
    quick.EndNumTxt = "22";
    quick.Lamps.Change[6].Set(1);
    quick.Lamps.LampBlendCombo.Set(4);
    quick.ApplyLamps();
}

void EditDirectly(Machine& m) {
    render::LayoutModel& l = m.emu->Layout;
    render::LampRecord& lamp = l.Lamps[12];
    lamp.LampX = 340.5f;
    lamp.LampY = 212.0f;
    lamp.LampW = 40;
    lamp.LampH = 30;
    lamp.LampDrawType = 3;
    lamp.LampBGSelect = 2;
    lamp.LampColR = 255.0f;
    lamp.LampColG = 255.0f;
    lamp.LampColb = 64.5f;
    lamp.LampCoinEnable = 1;
    lamp.LampCoinValue = 3;
    render::ReelRecord& reel = l.Reels[1];
    reel.ReelType = 1;
    reel.ReelLightingStyle = 2;
    reel.ReelSteps = 96;
    l.Settings.LayoutMachineH = 720;
    l.TriacLamp.X = 2048.0f;
    l.TriacLamp.Select = 8;
    l.TriacLamp.Enable = 1;
    l.Settings.LayoutAuthor = "Designer's author";
    m.data.Profiles[1].DecalName = "Second";
    for (size_t n = 20; n <= 22; ++n) l.Lamps[n].LampBlendable = 4;
}

TEST(DesignerSave, EditedLayoutWritesAsOneWrittenDirectly) {
    Machine edited;
    EditThroughWindows(edited);
    Machine direct;
    EditDirectly(direct);
    const std::string text = edited.Text();
    EXPECT_EQ(text, direct.Text());
    // Guards against both edits doing nothing, which would also make the two texts equal.
    EXPECT_NE(text, Machine().Text());

    Machine reread;
    layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(*reread.emu, reread.data, 0);
    // Reading into a fresh machine and writing again must give the same text; the lamp check
    // confirms that a fractional position reaches the record.
    layoutfiles::ReadLayoutText(text, targets, reread.emu->Errors);
    EXPECT_EQ(reread.Text(), text);
    EXPECT_EQ(reread.emu->Layout.Lamps[12].LampX, 340.5f);
}

}  // namespace
}  // namespace orvex::designer::test
