/*
 * Checks which selection flags the edit functions set, clear and leave. The flags sit on the
 * components in the layout model, while the edit state holds the mode, the kind last selected and
 * the multi-selection lists, so selecting, entering and leaving each take both objects. Listing
 * the multi-selection needs the edit state alone.
 */
#include "render/model/edit_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvex::render {
namespace {

struct EditStateTest : ::testing::Test {
    std::unique_ptr<LayoutModel> model = std::make_unique<LayoutModel>();
    EditState edit;
};

TEST_F(EditStateTest, EnteringSelectsLampZeroAndLeavingKeepsTheBandAndLastDigitsSelection) {
    model->Lamps[0].LampDrawType = 0;
    EnterEditMode(edit, *model);
    EXPECT_EQ(edit.EditMode, 1);
    EXPECT_EQ(model->Lamps[0].LampSelected, 1);
    EXPECT_EQ(edit.EditKind, 0);

    edit.MultiSelectActive = 1;
    edit.MultiSelLampCount = 1;
    SelectComponent(edit, *model, EditKind::Reel, 2);
    edit.MultiSelectActive = 1;
    SelectLed(edit, *model, 4, 3);
    model->DotMat.DotMatSelected = 1;
    model->Segs7[4].Segs7Selected = 1;
    model->Segs7[35].Segs7Selected = 1;
    // Selecting a component clears this flag, as the next test shows, so it is set again before
    // leaving.
    edit.MultiSelectActive = 1;
    LeaveEditMode(edit, *model);
    EXPECT_EQ(edit.EditMode, 0);
    EXPECT_EQ(model->Lamps[0].LampSelected, 0);
    EXPECT_EQ(model->Reels[2].ReelSelected, 0);
    EXPECT_EQ(model->Segs7[4].Segs7Selected, 0);
    EXPECT_EQ(model->Segs7[4].Segs7LedSelected[3], 1);
    EXPECT_EQ(model->Segs7[35].Segs7Selected, 1) << "digits 32 to 39 keep their selection";
    EXPECT_EQ(model->DotMat.DotMatSelected, 1);
    EXPECT_EQ(edit.MultiSelectActive, 1);
    EXPECT_EQ(edit.MultiSelLampCount, 1);
}

TEST_F(EditStateTest, ClickSelectionIsOnePerKindAcrossKinds) {
    edit.MultiSelectActive = 1;
    SelectComponent(edit, *model, EditKind::Reel, 1);
    SelectComponent(edit, *model, EditKind::Lamp, 7);
    SelectComponent(edit, *model, EditKind::Lamp, 9);
    // The reel stays selected because a click replaces the selection of its own kind alone; lamp 9
    // takes over from lamp 7.
    EXPECT_EQ(model->Reels[1].ReelSelected, 1);
    EXPECT_EQ(model->Lamps[7].LampSelected, 0);
    EXPECT_EQ(model->Lamps[9].LampSelected, 1);
    EXPECT_EQ(edit.EditKind, 0);
    EXPECT_EQ(edit.MultiSelectActive, 0);

    SelectComponent(edit, *model, EditKind::Lamp, 256);  // outside: nothing changes
    SelectComponent(edit, *model, EditKind::Back, 0);
    EXPECT_EQ(model->Lamps[9].LampSelected, 1);
    EXPECT_EQ(edit.EditKind, 0);
}

TEST_F(EditStateTest, DigitAndLedSelection) {
    SelectLed(edit, *model, 2, 5);
    SelectLed(edit, *model, 6, 1);
    // SelectLed sets the digit's flag and the LED's flag together, and moving to another digit
    // clears both on the old one.
    EXPECT_EQ(model->Segs7[2].Segs7Selected, 0);
    EXPECT_EQ(model->Segs7[2].Segs7LedSelected[5], 0);
    EXPECT_EQ(model->Segs7[6].Segs7Selected, 1);
    EXPECT_EQ(model->Segs7[6].Segs7LedSelected[1], 1);
    EXPECT_EQ(edit.EditKind, 1);
    // Selecting a digit leaves the LED flags.
    SelectComponent(edit, *model, EditKind::Segs, 3);
    EXPECT_EQ(model->Segs7[6].Segs7Selected, 0);
    EXPECT_EQ(model->Segs7[6].Segs7LedSelected[1], 1);
    EXPECT_EQ(model->Segs7[3].Segs7Selected, 1);
}

TEST_F(EditStateTest, MultiSelListGoesLampsSegsAlphasReels) {
    // The lists are filled in another order than the one expected, so the order of the result
    // comes from the function itself.
    edit.MultiSelLamps[0] = 12;
    edit.MultiSelLamps[1] = 40;
    edit.MultiSelLamps[2] = 99;  // stale, beyond the count
    edit.MultiSelLampCount = 2;
    edit.MultiSelReels[0] = 3;
    edit.MultiSelReelCount = 1;
    edit.MultiSelAlphas[0] = 1;
    edit.MultiSelAlphaCount = 1;
    edit.MultiSelSegs[0] = 0;
    edit.MultiSelSegCount = 1;
    EXPECT_EQ(MultiSelListEntries(edit),
              (std::vector<std::string>{"Lamp 12", "Lamp 40", "Segs 0", "Alpha 1", "Reel 3"}));
    // Ten lines are two lamps, one digit, one alpha and all six places of the reel list, set or
    // not.
    edit.MultiSelReelCount = 50;  // a count beyond the list reads only the list
    EXPECT_EQ(MultiSelListEntries(edit).size(), 10u);
}

}  // namespace
}  // namespace orvex::render
