/*
 * Checks the object that joins the layout, the switch and meter tables, the memory images, the
 * logs and the machine kits. The MPU4 kit holds options and run state, and its board refers to
 * those same records. A halting log message goes to the current technology, and an error line
 * picks up the layout name when it is written. The clear test first marks cells with non-zero
 * values, then compares exactly which ones turned to zero.
 */
#include "emulator/emulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "platform/message_box.h"

namespace orvex::emulator {
namespace {

using machine::GetCellBits;
using machine::GetText;
using machine::LocateCell;
using machine::RecordTraits;

struct EmulatorTest : ::testing::Test {
    // Must stay declared before emu: members are built in order, and the emulator's constructor
    // takes the boxes.
    platform::RecordingMessageBoxes boxes;
    std::unique_ptr<Emulator> emu = std::make_unique<Emulator>(boxes);
};

TEST_F(EmulatorTest, FreshEmulatorStartsEmpty) {
    EXPECT_EQ(emu->CurrentTech, core::TechType::MPU4);
    EXPECT_EQ(emu->CurrentProfile, 0);
    EXPECT_TRUE(emu->LayoutFileName.empty());
    EXPECT_EQ(MPU4KitOf(*emu).Options.PrizeEnable, 0);
    EXPECT_FALSE(MPU4KitOf(*emu).Running.Running());
    EXPECT_EQ(emu->Layout.Lamps[255].LampBrightness, 0.0);
    EXPECT_EQ(emu->Memory().RAMSpace.size(), core::kRAMSpaceSize);
    EXPECT_EQ(emu->Memory().RAMSpace[core::kRAMSpaceSize - 1], 0);
    EXPECT_TRUE(emu->Log.OutPutList().empty());
    EXPECT_TRUE(emu->Errors.Lines().empty());
}

// The boards hold their kit's settings and run flags by reference: a board
// rebuilt on the program's services goes on with the same records, and the
// two Scorpion boards feed one display controller.
TEST_F(EmulatorTest, RebuiltBoardsKeepTheirKitsRecords) {
    MPU4Kit& mpu4 = MPU4KitOf(*emu);
    mpu4.Options.FPSDefault = 42;
    mpu4.Running.Start();
    emu->InstallBoardServices({});
    // The board is fetched after the rebuild, since a reference taken earlier would belong to the
    // replaced one.
    const mpu4::MPU4Machine& records = mpu4.Board().Machine();
    // Equal values could come from a copy; equal addresses show that board and kit share one
    // record.
    EXPECT_EQ(&records.Options, &mpu4.Options);
    EXPECT_EQ(&records.Running, &mpu4.Running);
    EXPECT_EQ(records.Options.FPSDefault, 42);
    EXPECT_TRUE(records.Running.Running());
    EXPECT_EQ(&Scorp1KitOf(*emu).Alpha(), &Scorp2KitOf(*emu).Alpha());
}

TEST_F(EmulatorTest, ErrorLinesCarryTheLoadedLayoutsName) {
    emu->Layout.Settings.LayoutName = "Layout A";
    emu->Errors.LogError("ReadLayoutFile", core::ErrorNumber::FileNotFound, "File not found");
    emu->Layout.Settings.LayoutName = "Second";
    emu->Errors.LogError("LoadLayout", core::ErrorNumber::InvalidCall, "x");
    ASSERT_EQ(emu->Errors.Lines().size(), 2u);
    // rfind with position 0 looks at the start alone, so a result of 0 means the line begins with
    // this text. The first line keeps the old name after the layout is renamed.
    EXPECT_EQ(emu->Errors.Lines()[0].rfind("Layout A: ReadLayoutFile", 0), 0u);
    EXPECT_EQ(emu->Errors.Lines()[1].rfind("Second: LoadLayout", 0), 0u);
}

TEST_F(EmulatorTest, HaltingLinesStopTheCurrentBoardThroughTheHooks) {
    // Collects the technology given to the halt hook at each halting message; the first message,
    // with 0, must add nothing.
    std::vector<core::TechType> halted;
    emu->SetHaltHooks([&](core::TechType t) { halted.push_back(t); }, [] {});
    MPU4KitOf(*emu).Running.Start();
    emu->Log.OutMSG("not halting", 0);
    EXPECT_TRUE(MPU4KitOf(*emu).Running.Running());
    emu->Log.OutMSG("halting", 1);
    EXPECT_FALSE(MPU4KitOf(*emu).Running.Running());
    EXPECT_EQ(MPU4KitOf(*emu).Running.Companion, 0);

    MPU4KitOf(*emu).Running.Start();
    // The MPU4 board keeps running while another technology becomes current, so the halt must go
    // to System85.
    emu->CurrentTech = core::TechType::System85;
    emu->Log.OutMSG("halting again", 1);
    EXPECT_TRUE(MPU4KitOf(*emu).Running.Running());  // only the named board stops
    EXPECT_EQ(halted,
              (std::vector<core::TechType>{core::TechType::MPU4, core::TechType::System85}));
}

// Fills every non-text cell of a record with a marker and every text with "x".
template <class Rec>
void Fill(Rec& record) {
    // 0x3F800000 is 1.0 as a float and non-zero as an integer, and both halves of a double get it,
    // so a cell that reads zero later was cleared.
    for (int32_t c = 0; c < RecordTraits<Rec>::kCellCount; ++c) {
        if (LocateCell<Rec>(c)->field->type == machine::CellType::Text)
            machine::SetText(record, c, "x");
        else
            machine::SetCellBits(record, c, 0x3F800000u);
    }
}

// The cells of a record that read 0 (or empty text) after the clear.
template <class Rec>
std::set<int32_t> ZeroCells(const Rec& record) {
    std::set<int32_t> zero;
    for (int32_t c = 0; c < RecordTraits<Rec>::kCellCount; ++c) {
        // A text cell gives no bits, so an empty result here selects the text check.
        const auto bits = GetCellBits(record, c);
        if (bits ? *bits == 0u : GetText(record, c)->empty()) zero.insert(c);
    }
    return zero;
}

// Both ends of a range are included: {155, 155} is one cell.
std::set<int32_t> Cells(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    std::set<int32_t> cells;
    for (auto [first, last] : ranges)
        for (int32_t c = first; c <= last; ++c) cells.insert(c);
    return cells;
}

TEST_F(EmulatorTest, ClearEmptiesTheLayoutDataItOwnsAndNothingElse) {
    render::LayoutModel& m = emu->Layout;
    for (auto& lamp : m.Lamps) Fill(lamp);
    for (auto& digit : m.Segs7) Fill(digit);
    for (auto& reel : m.Reels) Fill(reel);
    for (auto& display : m.Alphas) Fill(display);
    Fill(m.DotMat);
    Fill(m.TriacLamp);
    Fill(m.FloLamp2);
    Fill(m.Settings);
    Fill(MPU4KitOf(*emu).Options);
    for (auto& sw : emu->Switches.Elements) Fill(sw);
    for (auto& meter : emu->Meters.Elements) Fill(meter);
    core::MemoryImages& images = emu->Memory();
    images.ROMSpace.fill(0x5A);
    images.ROMSpace16.fill(0x5A5A);
    images.RAMSpace.fill(0xA5);
    emu->Strobe.StrobeOnTime[31] = 5;
    Scorp2KitOf(*emu).Options.UseDisplayPort = 1;

    emu->ClearLayoutData();

    // The sets must match exactly, so a cell cleared by mistake fails just like one left over.
    // Cells 99 and 100 are the two halves of the lamp's brightness and clear together.
    EXPECT_EQ(ZeroCells(m.Lamps[200]),
              Cells({{0, 1}, {3, 11}, {14, 15}, {17, 19}, {97, 102}, {105, 108}, {111, 112}}));
    EXPECT_EQ(ZeroCells(m.Segs7[39]),
              Cells({{0, 35}, {44, 50}, {59, 66}, {99, 106}, {131, 138}, {155, 155}}));
    EXPECT_EQ(ZeroCells(m.Reels[5]),
              Cells({{0, 31}, {33, 34}, {50, 50}, {60, 60}, {62, 63}, {83, 83}}));
    EXPECT_EQ(ZeroCells(m.Alphas[0]), Cells({{0, 3}, {6, 6}, {10, 13}, {15, 17}, {20, 20}}));
    // The second alpha display keeps every marker, unlike the first.
    EXPECT_TRUE(ZeroCells(m.Alphas[1]).empty());
    EXPECT_EQ(ZeroCells(m.DotMat), Cells({{0, 9}, {13, 15}}));
    EXPECT_EQ(ZeroCells(m.TriacLamp), Cells({{0, 9}}));
    EXPECT_EQ(ZeroCells(m.FloLamp2), Cells({{0, 9}}));
    EXPECT_EQ(ZeroCells(m.Settings), Cells({{8, 8}, {12, 14}}));  // the four texts
    EXPECT_TRUE(ZeroCells(MPU4KitOf(*emu).Options).empty());
    EXPECT_TRUE(ZeroCells(emu->Meters.At(15, 15)).empty());
    for (const auto& sw : emu->Switches.Elements) {
        // ASSERT stops at the first bad element instead of printing a failure for each of them.
        ASSERT_EQ(sw.State, 0);
        ASSERT_TRUE(sw.Name.empty());
        ASSERT_NE(sw.Strobe, 0);  // not cleared
    }
    EXPECT_EQ(emu->Strobe.StrobeOnTime[31], 0);
    EXPECT_EQ(Scorp2KitOf(*emu).Options.UseDisplayPort, 0);
    // RAM to 1FFF; the Castle's external RAM at 4000-47FF is kept.
    for (size_t a = 0; a < images.RAMSpace.size(); ++a)
        ASSERT_EQ(images.RAMSpace[a], a < 0x2000 ? 0 : 0xA5) << a;
    for (uint8_t b : images.ROMSpace) ASSERT_EQ(b, 0);
    for (uint16_t w : images.ROMSpace16) ASSERT_EQ(w, 0);
}

}  // namespace
}  // namespace orvex::emulator
