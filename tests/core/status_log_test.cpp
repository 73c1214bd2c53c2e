/*
 * Checks when the message log empties its list, when it drops a repeated line and which halt
 * handler it calls. The second argument of a message decides whether it also halts: 1 does and 0
 * does not. The fixture's handlers only record their calls, so halts can be counted without an
 * emulator.
 */
#include "core/common/status_log.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"

namespace orvex::core {
namespace {

struct LogFixture : ::testing::Test {
    TechType tech = TechType::MPU4;
    // The log looks at tech when a message arrives, so a test switches platform by assigning to
    // tech, which must be declared first.
    MessageLog log{tech};
    std::vector<TechType> halted;
    int dotMatrixHalts = 0;

    void SetUp() override {
        log.SetHaltHandlers([this](TechType t) { halted.push_back(t); },
                            [this] { ++dotMatrixHalts; });
    }
};

TEST_F(LogFixture, ListEmptiesAfter201Lines) {
    // The list holds 201 lines; the next one finds it full, empties it and stands alone.
    for (int i = 0; i < 201; ++i) log.OutMSG("line " + std::to_string(i), 0);
    EXPECT_EQ(log.OutPutList().size(), 201u);
    log.OutMSG("next", 0);
    ASSERT_EQ(log.OutPutList().size(), 1u);
    EXPECT_EQ(log.OutPutList()[0], "next");
}

// The log names the platform; which platforms have a loop to stop is the
// board registry's (the platforms test asks the Emulator).
TEST_F(LogFixture, HaltNamesTheCurrentPlatform) {
    for (TechType t : {TechType::MPU4, TechType::CastleRev1E, TechType::SpAce}) {
        tech = t;
        log.OutMSG("x", 1);
    }
    log.OutMSG("y", 0);
    EXPECT_EQ(halted,
              (std::vector<TechType>{TechType::MPU4, TechType::CastleRev1E, TechType::SpAce}));
    EXPECT_EQ(log.OutPutList().size(), 4u);
}

TEST_F(LogFixture, ExternalClockWarningIsNotRepeated) {
    const std::string warning(MessageLog::kExternalClockWarning);
    log.OutMSG(warning, 1);
    log.OutMSG(warning, 1);
    EXPECT_EQ(log.OutPutList().size(), 1u);
    EXPECT_EQ(halted.size(), 1u);
    // Once another line has come between, the warning is accepted again. Other texts may repeat
    // directly.
    log.OutMSG("other", 0);
    log.OutMSG(warning, 0);
    EXPECT_EQ(log.OutPutList().size(), 3u);
    log.OutMSG("same", 0);
    log.OutMSG("same", 0);
    EXPECT_EQ(log.OutPutList().size(), 5u);
}

TEST_F(LogFixture, SecondBoxHaltsTheSecondProcessor) {
    log.OutBoxMSG2("dot", 0);
    EXPECT_EQ(log.OutputBox2(), "dot");
    EXPECT_EQ(dotMatrixHalts, 0);
    log.OutBoxMSG2("dot2", 1);
    EXPECT_EQ(dotMatrixHalts, 1);
    // The second box calls only the dot matrix handler.
    EXPECT_TRUE(halted.empty());
    log.OutBoxMSG("main", 1);
    EXPECT_EQ(log.OutputBox(), "main");
    EXPECT_EQ(halted.size(), 1u);
}

}  // namespace
}  // namespace orvex::core
