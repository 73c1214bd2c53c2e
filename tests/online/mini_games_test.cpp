// The client's mini-games driven by the server's messages: what each
// message does to the state the screens draw, what is refused, and the
// wheel's motion to its resting place.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>

#include "core/common/status_log.h"
#include "online/mini_games.h"
#include "online/online_client.h"
#include "online/spin_table.h"
#include "platform/message_box.h"

namespace orvex::online {
namespace {

namespace sm = server_msg;

// Runs a real client with no server. Messages go in through Receive, and the host callbacks note
// what the games ask of the emulator, so a test can check the state as well as the pauses,
// resumes, sounds and pictures.
class MiniGamesTest : public ::testing::Test {
  protected:
    MiniGamesTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("orvex-mini-" + std::to_string(::getpid()))),
          settings_(folder_ / "settings.ini"),
          errors_(layout_, boxes_),
          client_(settings_, boxes_, errors_, 10914) {
        // The callbacks capture this and write into the fixture's members, so they are valid only
        // while the fixture lives.
        MiniGameHost h;
        h.pause = [this](int32_t screen) { pauses.push_back(screen); };
        h.resume = [this] { ++resumes; };
        h.startSpinTimer = [this] { ++spinTimers; };
        h.playExtraSound = [this](int32_t sound) { sounds.push_back(sound); };
        h.loadPictures = [this](std::span<const int32_t> e) {
            pictures.assign(e.begin(), e.end());
        };
        // Hands out the scripted numbers in order, then 0.0 once they run out, so a test that
        // scripts none is still repeatable.
        h.random = [this] {
            const double r = randoms.empty() ? 0.0 : randoms.front();
            if (!randoms.empty()) randoms.pop_front();
            return r;
        };
        client_.Mini.SetHost(std::move(h));
    }
    ~MiniGamesTest() override { std::filesystem::remove_all(folder_); }

    // Encodes the message and dispatches the bytes, so each test also passes through the decoder
    // as real traffic would.
    void Receive(const ServerMessage& m) { client_.Dispatch(Encode(m)); }
    MiniGameState& G() { return client_.Mini.State; }
    size_t Errors() const { return errors_.Lines().size(); }
    // Starts a bingo game whose cells hold 1 to 15 in order, so a cell's number tells its
    // position: row r, column c holds 5r + c + 1.
    void Card() {
        sm::StartBingo start;
        for (uint8_t i = 0; i < 15; ++i) start.card[i] = static_cast<uint8_t>(i + 1);
        start.fullHouseBalls = 40;
        Receive(start);
    }

    // Declared in the order in which they are needed: settings_ uses folder_, errors_ uses layout_
    // and boxes_, and client_ uses the three objects before it.
    std::filesystem::path folder_;
    platform::SettingsStore settings_;
    platform::RecordingMessageBoxes boxes_;
    std::string layout_;
    core::ErrorList errors_;
    OnlineClient client_;
    std::vector<int32_t> pauses, sounds, pictures;
    int resumes = 0, spinTimers = 0;
    std::deque<double> randoms;
};

TEST_F(MiniGamesTest, ABingoCardIsReadRowByRowAndABallMarksItsOneCell) {
    Card();
    EXPECT_EQ(pauses, (std::vector<int32_t>{kBingoScreen}));
    EXPECT_EQ(G().MiniGameActive, 1);
    // The sixth number opens the second row, which shows that the fifteen bytes fill three rows of
    // five.
    EXPECT_EQ(G().BingoCard[1][0], 6);
    EXPECT_EQ(G().FullHouseBalls, 40);
    EXPECT_EQ(pictures.size(), 33u);
    Receive(sm::CallBingoBall{6});
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 5; ++c) EXPECT_EQ(G().BingoMarks[r][c], r == 1 && c == 0) << r << c;
    EXPECT_EQ(sounds, (std::vector<int32_t>{49}));
    EXPECT_EQ(G().BallsCalledCount, 1);

    Receive(sm::BingoWinners{{"ann", "bob"}, 2});
    // Each name is followed by a comma and a space, the last one too.
    EXPECT_EQ(G().BingoWinners, "ann, bob, ");
    EXPECT_EQ(sounds.back(), 136);
    Receive(sm::BingoNumber{17});
    EXPECT_EQ(G().BingoNumber, 17);

    // The call button is live in the stages that play for something.
    for (uint8_t stage = 0; stage <= 7; ++stage) {
        // The second byte carries 99 throughout and must have no effect on the button.
        Receive(sm::SetBingoStage{stage, 99});
        EXPECT_EQ(G().BingoCallEnabled, stage == 1 || stage == 2 || stage == 3 || stage == 6)
            << int(stage);
    }
    // Leaves the button on before the game ends, so the check after the next card can tell a kept
    // value from a reset one.
    Receive(sm::SetBingoStage{2, 0});
    Receive(sm::EndBingo{});
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(G().MiniGameActive, 0);

    // The next game starts from stage 0 with no balls, but the button, the
    // number and the winners wait for their own messages; new winners
    // replace the old ones.
    Card();
    EXPECT_EQ(G().BingoStage, 0);
    EXPECT_EQ(G().BallsCalledCount, 0);
    EXPECT_EQ(G().BingoCallEnabled, 1);
    EXPECT_EQ(G().BingoNumber, 17);
    EXPECT_EQ(G().BingoWinners, "ann, bob, ");
    Receive(sm::BingoWinners{{"cy"}, 0});
    EXPECT_EQ(G().BingoWinners, "cy, ");
    Receive(sm::BingoWinners{{}, 0});
    EXPECT_EQ(G().BingoWinners, "");
}

TEST_F(MiniGamesTest, WhatTheCardAndTheSoundsCannotHoldIsRefused) {
    // An end with no game up restarts nothing.
    Receive(sm::EndBingo{});
    Receive(sm::EndRaffle{});
    EXPECT_EQ(resumes, 0);
    Card();
    const size_t before = Errors();
    // Only balls 1 to 90 exist. These three and the winners message with sound 4 are refused with
    // one log line each, which makes the four errors expected below.
    for (uint8_t ball : {0, 91, 255}) Receive(sm::CallBingoBall{ball});
    Receive(sm::BingoWinners{{"ann"}, 4});
    EXPECT_EQ(G().BallsCalledCount, 0);
    // An unknown sound refuses the whole message, so the name "ann" is not stored either.
    EXPECT_EQ(G().BingoWinners, "");
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(Errors(), before + 4);
    for (int i = 1; i <= 90; ++i) Receive(sm::CallBingoBall{static_cast<uint8_t>(i)});
    Receive(sm::CallBingoBall{5});  // a 91st ball
    EXPECT_EQ(G().BallsCalledCount, 90);
    // The list keeps the order of calling, so the 90th ball stands in the last slot, and the
    // refused one has not overwritten it.
    EXPECT_EQ(G().BallsCalled[89], 90);
    EXPECT_EQ(Errors(), before + 5);
    // A raffle's end does not end a bingo game.
    Receive(sm::EndRaffle{});
    EXPECT_EQ(resumes, 0);
    // More raffle tickets than the screen holds end the message.
    std::vector<uint8_t> many =
        Encode(ServerMessage{sm::StartRaffle{std::vector<int32_t>(50, 1), 0}});
    // Byte 1 is the low byte of the ticket count. Raising it from 50 to 51 goes one past the
    // screen's cells, and unlike a refused ball this ends the connection.
    many[1] = 51;
    client_.Dispatch(many);
    EXPECT_TRUE(client_.ConnectionLost());
    EXPECT_EQ(G().RaffleTickets[0], 0);
}

// A mini-game message that stops early is not fatal: each missing field reads as zero and is
// logged under the procedure's name, and the handler carries on.
TEST_F(MiniGamesTest, AShortMessageGoesOnWithWhatItHoldsAndLogsEachMissingField) {
    Card();
    struct Case {
        std::vector<uint8_t> bytes;
        std::string_view procedure;
        size_t missing;
    };
    const Case cases[] = {
        {{102, 3}, "SetBingoStage", 1},          // the unused second byte
        {{108, 33, 0, 0, 0}, "WinRaffle", 1},    // no won flag
        {{101}, "CallBingoBall", 1},             // no ball: ball 0, refused
        {{110}, "StartSpin", 1},                 // no flag: a lucky spin
    };
    for (const Case& c : cases) {
        const size_t before = Errors();
        client_.Dispatch(c.bytes);
        // At least, not exactly: a missing ball reads as ball 0, which is then refused and may log
        // a line of its own. The assertion must also hold before the log is indexed on the next
        // line.
        ASSERT_GE(Errors(), before + c.missing) << int(c.bytes[0]);
        EXPECT_NE(errors_.Lines()[before].find(c.procedure), std::string::npos)
            << errors_.Lines()[before];
    }
    EXPECT_FALSE(client_.ConnectionLost());
    EXPECT_EQ(G().BingoStage, 3);
    EXPECT_EQ(G().BingoCallEnabled, 1);
    EXPECT_EQ(G().RaffleWinningNumber, 33);
    EXPECT_EQ(G().RaffleWon, 0);
    EXPECT_EQ(G().SpinJackpotFlag, 0);
    // The spin took over the screen although the bingo card from the start of the test was never
    // ended.
    EXPECT_EQ(pauses.back(), kSpinScreen);
    // A message with no id at all is no mini-game's: it ends the session.
    client_.Dispatch({});
    EXPECT_TRUE(client_.ConnectionLost());
}

TEST_F(MiniGamesTest, ARaffleShowsItsTicketsThenTheDrawAndEnds) {
    // The zero in the middle keeps its cell instead of being skipped, and the cells after the
    // third stay zero.
    Receive(sm::StartRaffle{{11, 0, 33}, 50000});
    EXPECT_EQ(pauses, (std::vector<int32_t>{kRaffleScreen}));
    EXPECT_EQ(G().RaffleTickets[0], 11);
    EXPECT_EQ(G().RaffleTickets[1], 0);
    EXPECT_EQ(G().RaffleTickets[2], 33);
    EXPECT_EQ(G().RaffleTickets[3], 0);
    EXPECT_EQ(G().RafflePrize, Currency::FromPounds(5));
    Receive(sm::WinRaffle{33, 1});
    EXPECT_EQ(G().RaffleWinningNumber, 33);
    EXPECT_EQ(G().RaffleWon, 1);
    Receive(sm::EndRaffle{});
    EXPECT_EQ(resumes, 1);
    // The end clears the drawn number, so the next raffle does not open with an old winner.
    EXPECT_EQ(G().RaffleWinningNumber, 0);
}

// Flag 0 is a lucky spin with fixed prizes and kind 0. Flag 1 also offers the two jackpots sent
// with the message, told apart by kind 130 for the community amount and 129 for the single one.
// The angles are the middles of 45-degree segments: 22.5 plus a multiple of 45.
TEST_F(MiniGamesTest, TheSpinDrawsItsSegmentAndPrize) {
    struct Case {
        int32_t flag;
        int32_t result;
        int32_t side;
        float angle;
        Currency win;
        int32_t kind;
    };
    const Currency community = Currency::FromPounds(100), single = Currency::FromPounds(25);
    const Case cases[] = {
        {0, 7, 1, 337.5f, Currency::FromPounds(5), 0},
        {0, 12, 1, 247.5f, Currency::FromPounds(3), 0},
        {0, 0, 1, 22.5f, Currency::FromPounds(10), 0},
        {0, 19, 0, 112.5f, Currency::FromPounds(2), 0},
        {1, 2, 0, 22.5f, community, 130},
        {1, 1, 1, 202.5f, single, 129},
        {1, 6, 1, 337.5f, Currency::FromPounds(50), 128},
        {1, 11, 0, 112.5f, Currency::FromPounds(20), 128},
    };
    for (const Case& c : cases) {
        // The spin draws its result first and its side second. Aiming at the middle of each step
        // keeps rounding from slipping to a neighbour: result 7 gives 0.375, and 0.375 × 20 = 7.5
        // is cut to 7.
        randoms = {(c.result + 0.5) / 20.0, (c.side + 0.5) / 2.0};
        Receive(sm::StartSpin{c.flag, community, single});
        EXPECT_EQ(G().SpinResult, c.result);
        EXPECT_EQ(G().SpinTargetAngle, c.angle) << c.flag << " " << c.result;
        EXPECT_EQ(G().SpinWin, c.win) << c.flag << " " << c.result;
        EXPECT_EQ(G().SpinWinKind, c.kind) << c.flag << " " << c.result;
        EXPECT_TRUE(SpinClaimFits(c.flag, community, single, c.win, c.kind));
    }
    EXPECT_EQ(pictures.back(), 435);
    // 50 pounds is a prize of the jackpot wheel, not of the lucky one. The next claim has a
    // correct amount but a kind that does not belong to it.
    EXPECT_FALSE(SpinClaimFits(0, community, single, Currency::FromPounds(50), 0));
    EXPECT_FALSE(SpinClaimFits(1, community, single, community, 2));
    // A lucky spin's message ends after its flag.
    EXPECT_EQ(Encode(ServerMessage{sm::StartSpin{0, community, single}}).size(), 5u);
}

TEST_F(MiniGamesTest, TheWheelComesToRestInItsTargetSegmentAndReportsOnce) {
    randoms = {7.5 / 20.0, 0.75};  // lucky, result 7, side 1: 337.5 degrees, 5 pounds
    Receive(sm::StartSpin{0, {}, {}});
    MiniGames& mini = client_.Mini;
    for (int i = 0; i < 500; ++i) mini.SpinFrame();
    EXPECT_EQ(G().SpinSpeed, 5.0f) << "without a stop the wheel turns freely";
    EXPECT_EQ(G().SpinFinished, 0);
    mini.StopSpin();
    EXPECT_EQ(G().SpinRunning, 0);
    EXPECT_EQ(G().SpinStop, 1);
    mini.StopSpin();  // a second press does nothing
    int frames = 0;
    float arrivedAt = -1;
    // The limit of 2000 frames turns a wheel that never stops into a failed assertion instead of a
    // hanging test.
    while (G().SpinFinished == 0 && frames < 2000) {
        mini.SpinFrame();
        ++frames;
        // Keeps the angle of the first frame that reports arrival, because the wheel rolls on past
        // it before it rests.
        if (arrivedAt < 0 && G().SpinArrived != 0) arrivedAt = G().WheelAngle;
    }
    ASSERT_EQ(G().SpinFinished, 1);
    EXPECT_EQ(std::floor(arrivedAt), 337.0f);
    // About 16 degrees past the target's whole degree, inside its segment.
    const float rest = std::fmod(G().WheelAngle, 360.0f);
    EXPECT_GT(rest, 337.0f + 14.0f);
    // The segment around 337.5 ends at 360 degrees, so a wheel rolling further would stop on
    // another prize.
    EXPECT_LT(rest, 337.5f + 22.5f);
    EXPECT_EQ(G().SpinSpeed, 0.0f);
    // Frames after the finish must not start the timer again, or the result would be reported more
    // than once.
    for (int i = 0; i < 5; ++i) mini.SpinFrame();
    EXPECT_EQ(spinTimers, 1);
    EXPECT_EQ(std::fmod(G().WheelAngle, 360.0f), rest) << "a stopped wheel stays";

    mini.SendSpinResults();
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(G().MiniGameActive, 0);
    mini.SendSpinResults();
    EXPECT_EQ(resumes, 1) << "one spin, one result";
}

TEST_F(MiniGamesTest, AnAngleOfExactly360IsLeftAndOneBeyondItWraps) {
    randoms = {0, 0};
    Receive(sm::StartSpin{0, {}, {}});
    // A free wheel moves 5 degrees a frame, so 355 lands exactly on 360 and stays, while 355.5
    // reaches 360.5 and becomes 0.5. These values are exact in a float, so comparing with equality
    // is sound.
    G().WheelAngle = 355.0f;
    client_.Mini.SpinFrame();
    EXPECT_EQ(G().WheelAngle, 360.0f);
    G().WheelAngle = 355.5f;
    client_.Mini.SpinFrame();
    EXPECT_EQ(G().WheelAngle, 0.5f);
}

}  // namespace
}  // namespace orvex::online
