#include "core/common/status_log.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"

namespace orvex::core {
namespace {

struct LogFixture : ::testing::Test {
    TechType tech = TechType::MPU4;
    MessageLog log{tech};
    std::vector<TechType> halted;
    int dotMatrixHalts = 0;

    void SetUp() override {
        log.SetHaltHandlers([this](TechType t) { halted.push_back(t); },
                            [this] { ++dotMatrixHalts; });
    }
};

TEST_F(LogFixture, ListEmptiesAfter201Lines) {
    for (int i = 0; i < 201; ++i) log.OutMSG("line " + std::to_string(i), 0);
    EXPECT_EQ(log.OutPutList().size(), 201u);
    log.OutMSG("next", 0);
    ASSERT_EQ(log.OutPutList().size(), 1u);
    EXPECT_EQ(log.OutPutList()[0], "next");
}

TEST_F(LogFixture, HaltFollowsTheHaltTable) {
    for (TechType t : {TechType::MPU4, TechType::CastleRev1E, TechType::System85,
                       TechType::CastleRev2A, TechType::SpAce}) {
        tech = t;
        log.OutMSG("x", 1);
    }
    EXPECT_EQ(halted, (std::vector<TechType>{TechType::MPU4, TechType::CastleRev1E,
                                             TechType::System85}));
    EXPECT_EQ(log.OutPutList().size(), 5u);
}

TEST_F(LogFixture, ExternalClockWarningIsNotRepeated) {
    const std::string warning(MessageLog::kExternalClockWarning);
    log.OutMSG(warning, 1);
    log.OutMSG(warning, 1);
    EXPECT_EQ(log.OutPutList().size(), 1u);
    EXPECT_EQ(halted.size(), 1u);
    log.OutMSG("other", 0);
    log.OutMSG(warning, 0);
    EXPECT_EQ(log.OutPutList().size(), 3u);
    log.OutMSG("same", 0);
    log.OutMSG("same", 0);
    EXPECT_EQ(log.OutPutList().size(), 5u);
}

TEST_F(LogFixture, SecondBoxHaltsOnlyTheDotMatrixOfAScorpion2) {
    log.OutBoxMSG2("dot", 1);
    EXPECT_EQ(log.OutputBox2(), "dot");
    EXPECT_EQ(dotMatrixHalts, 0);
    tech = TechType::Scorpion2;
    log.OutBoxMSG2("dot2", 1);
    EXPECT_EQ(dotMatrixHalts, 1);
    EXPECT_TRUE(halted.empty());
    log.OutBoxMSG("main", 1);
    EXPECT_EQ(log.OutputBox(), "main");
    EXPECT_EQ(halted.size(), 1u);
}

TEST(StatusLine, LevelTabText) {
    EXPECT_EQ(StatusLine(LogLevel::Running, "MPU4"), "RUNNING: \tMPU4");
    EXPECT_EQ(StatusLine(LogLevel::Fatal, " Error in Core1"), "FATAL!!!:\t Error in Core1");
}

TEST(ErrorListTest, LinesNumbersAndCap) {
    std::string layout;
    platform::RecordingMessageBoxes boxes;
    ErrorList errors(layout, boxes);
    errors.LogError("LoadLayout", ErrorNumber::FileNotFound, "File not found");
    EXPECT_EQ(errors.Lines().back(), ": LoadLayout 53 File not found");
    layout = "Demo";
    try {
        throw std::bad_alloc();
    } catch (...) {
        errors.LogCurrentException("Render");
    }
    EXPECT_EQ(errors.Lines().back(), "Demo: Render 7 Out of memory");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "OUT OF MEMORY!");
    for (size_t i = 0; i < ErrorList::kMaxLines + 5; ++i) errors.LogError("Step", 6, "Overflow");
    EXPECT_EQ(errors.Lines().size(), ErrorList::kMaxLines);
    EXPECT_EQ(errors.Lines().front(), "Demo: Step 6 Overflow");
}

}  // namespace
}  // namespace orvex::core
