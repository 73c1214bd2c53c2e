/*
 * Applies the server's bingo, raffle and spin messages to State, and has the host pause the
 * machine at a game's start and resume it at its end. `running_` names the game that is up, and an
 * end or a spin report that does not match it is logged and ignored. A spin runs through
 * StartSpin, repeated SpinFrame calls, StopSpin, further frames until SpinFinished is set, and
 * SendSpinResults. Its outcome is settled in StartSpin; the frames only bring the wheel to rest.
 * Every host callback is optional and is tested before it is called.
 */
#include "online/mini_games.h"

#include <cmath>

#include "online/online_client.h"
#include "online/spin_table.h"

namespace orvex::online {

namespace {

// The component-pack pictures each screen draws.
constexpr std::array<int32_t, 33> kBingoPictures{
    398, 405, 410, 411, 412, 413, 414, 427, 428, 429, 430, 431, 663, 525, 526, 527, 528,
    529, 530, 531, 532, 533, 534, 535, 536, 537, 538, 539, 540, 541, 542, 543, 687};
constexpr std::array<int32_t, 23> kRafflePictures{432, 437, 525, 526, 527, 528, 529, 530,
                                                  531, 532, 533, 534, 535, 536, 537, 538,
                                                  539, 540, 541, 542, 543, 687, 663};
constexpr std::array<int32_t, 26> kSpinPictures{525, 526, 527, 528, 529, 530, 531, 532, 533,
                                                534, 535, 536, 537, 538, 539, 540, 541, 542,
                                                543, 687, 663, 436, 444, 445, 446, 447};
// This and the lucky set must have equal lengths: StartSpin binds one reference to either and
// reserves exactly two places for it.
constexpr std::array<int32_t, 2> kJackpotSpinPictures{434, 435};
constexpr std::array<int32_t, 2> kLuckySpinPictures{433, 399};

// Degrees added per SpinFrame, so a free wheel turns once in 72 frames.
constexpr float kFreeSpinSpeed = 5.0f;

}  // namespace

// Keeps the result in [0, 1), so that Random() * n cut to an integer stays within 0 to n - 1. A
// host value of 1.0, a negative one or NaN, which fails both comparisons, becomes 0.
double MiniGames::Random() {
    const double r = host_.random ? host_.random() : 0.0;
    return r >= 0.0 && r < 1.0 ? r : 0.0;
}

void MiniGames::PlayExtra(int32_t sound) {
    if (host_.playExtraSound) host_.playExtraSound(sound);
}

void MiniGames::Pause(Game game, int32_t screen, std::span<const int32_t> pictures) {
    if (host_.loadPictures && !pictures.empty()) host_.loadPictures(pictures);
    // A second start while a game is up only changes the screen: the host
    // keeps what was on before the first, which the end brings back.
    running_ = game;
    State.MiniGameActive = 1;
    if (host_.pause) host_.pause(screen);
}

void MiniGames::Resume() {
    running_ = Game::None;
    State.MiniGameActive = 0;
    if (host_.resume) host_.resume();
}

void MiniGames::StartBingo(const server_msg::StartBingo& m) {
    for (int32_t row = 0; row < kBingoRows; ++row)
        for (int32_t column = 0; column < kBingoColumns; ++column) {
            State.BingoCard[size_t(row)][size_t(column)] =
                m.card[size_t(row * kBingoColumns + column)];
            State.BingoMarks[size_t(row)][size_t(column)] = 0;
        }
    State.FullHouseBalls = m.fullHouseBalls;
    State.BingoStage = 0;
    // Only the count is reset. Entries of BallsCalled at or past it are left over from the last
    // game and must not be read.
    State.BallsCalledCount = 0;
    // The call button, the status number and the winners stay as the last
    // game left them until the server sends this game's own.
    Pause(Game::Bingo, kBingoScreen, kBingoPictures);
}

void MiniGames::CallBingoBall(const server_msg::CallBingoBall& m) {
    if (m.ball < 1 || m.ball > kBingoBalls) {
        client_.LogProblem("CallBingoBall", "ball " + std::to_string(m.ball) +
                                                " is not 1 to 90; the call is refused");
        return;
    }
    // The count doubles as the index of the next free place, so it has to be checked before the
    // write: with 89 balls called, the 90th goes to index 89.
    if (State.BallsCalledCount >= kBingoBalls) {
        client_.LogProblem("CallBingoBall", "a game has 90 balls; the 91st is refused");
        return;
    }
    State.BallsCalled[size_t(State.BallsCalledCount)] = m.ball;
    ++State.BallsCalledCount;
    bool marked = false;
    for (auto& row : State.BingoCard) {
        // The marks are a separate table with the same indexes, so the row number is recovered
        // from the element's address.
        const auto r = static_cast<size_t>(&row - State.BingoCard.data());
        for (size_t c = 0; c < row.size() && !marked; ++c)
            if (row[c] == m.ball) {
                State.BingoMarks[r][c] = 1;
                marked = true;
            }
        // Together with the test in the inner loop this ends the search at the first match, so one
        // call marks at most one cell.
        if (marked) break;
    }
    // Played whether or not the card holds the ball.
    PlayExtra(kBallCallSoundBase + m.ball);
}

void MiniGames::SetBingoStage(const server_msg::SetBingoStage& m) {
    State.BingoStage = m.stage;
    const int32_t s = m.stage;
    State.BingoCallEnabled = s == 1 || s == 2 || s == 3 || s == 6 ? 1 : 0;
}

void MiniGames::ShowBingoWinners(const server_msg::BingoWinners& m) {
    // Checked before anything changes, so a refused message leaves the previous winners in place.
    if (m.sound >= kWinnersSounds) {
        client_.LogProblem("SetBingoStage", "winners' sound " + std::to_string(m.sound) +
                                                " is not 0 to 3; the message is refused");
        return;
    }
    State.BingoWinners.clear();
    // The separator follows the last name too: A and B give "A, B, ".
    for (const std::string& name : m.names) State.BingoWinners += name + ", ";
    PlayExtra(kWinnersSoundBase + m.sound);
}

void MiniGames::Endbingo() {
    // An end that comes with no bingo up would restart a machine that some
    // other screen stopped, or one that was never running.
    if (running_ != Game::Bingo) {
        client_.LogProblem("Endbingo", "no bingo game is up; the end is ignored");
        return;
    }
    Resume();
}

void MiniGames::SetBingoNumber(const server_msg::BingoNumber& m) {
    State.BingoNumber = m.number;
}

void MiniGames::StartRaffle(const server_msg::StartRaffle& m) {
    // The decoder refuses more tickets than the table holds.
    State.RaffleTickets.fill(0);
    for (size_t i = 0; i < m.tickets.size() && i < State.RaffleTickets.size(); ++i)
        State.RaffleTickets[i] = m.tickets[i];
    // Going through uint32_t keeps the widening from extending the sign: -1 becomes 4294967295 and
    // not a negative prize.
    State.RafflePrize = Currency{static_cast<int64_t>(static_cast<uint32_t>(m.prize))};
    State.RaffleWinningNumber = 0;
    State.RaffleWon = 0;
    Pause(Game::Raffle, kRaffleScreen, kRafflePictures);
}

void MiniGames::WinRaffle(const server_msg::WinRaffle& m) {
    State.RaffleWinningNumber = m.winningNumber;
    State.RaffleWon = m.won;
}

void MiniGames::EndRaffle() {
    if (running_ != Game::Raffle) {
        client_.LogProblem("EndRaffle", "no raffle is up; the end is ignored");
        return;
    }
    // RaffleWon is left alone here and is cleared by the next StartRaffle.
    State.RaffleWinningNumber = 0;
    Resume();
}

void MiniGames::StartSpin(const server_msg::StartSpin& m) {
    State.SpinResult = static_cast<int32_t>(Random() * kSpinResults);
    State.SpinJackpotFlag = m.jackpotFlag;
    // Without the flag, State keeps the amounts of an earlier jackpot spin, and those are what
    // SpinOutcomeFor receives below.
    if (m.jackpotFlag != 0) {
        State.CommunityJackpot = m.communityJackpot;
        State.SingleJackpot = m.singleJackpot;
    }
    State.SpinSide = static_cast<int32_t>(Random() * 2);
    const SpinOutcome outcome = SpinOutcomeFor(m.jackpotFlag, State.SpinResult, State.SpinSide,
                                               State.CommunityJackpot, State.SingleJackpot);
    State.SpinTargetAngle = outcome.angle;
    State.SpinWin = outcome.win;
    State.SpinWinKind = outcome.kind;
    // WheelAngle is not reset, so the wheel sets off from where the last spin left it.
    State.SpinRunning = 1;
    State.SpinSpeed = kFreeSpinSpeed;
    State.SpinStop = 0;
    State.SpinArrived = 0;
    State.SpinFinished = 0;
    spinTimerStarted_ = false;
    std::array<int32_t, kSpinPictures.size() + 2> pictures{};
    std::copy(kSpinPictures.begin(), kSpinPictures.end(), pictures.begin());
    const auto& last = m.jackpotFlag != 0 ? kJackpotSpinPictures : kLuckySpinPictures;
    std::copy(last.begin(), last.end(), pictures.begin() + kSpinPictures.size());
    Pause(Game::Spin, kSpinScreen, pictures);
}

void MiniGames::CallForBingo() {
    if (client_.Session.OfflineMode != 0) return;
    client_.Send(client_msg::CallForBingo{client_.Session.UserId});
}

// The first stop clears SpinRunning, so a repeated one does nothing.
void MiniGames::StopSpin() {
    if (State.SpinRunning == 0) return;
    State.SpinRunning = 0;
    State.SpinStop = 1;
}

void MiniGames::SpinFrame() {
    MiniGameState& s = State;
    s.WheelAngle += s.SpinSpeed;
    // An angle of exactly 360 is left as it is.
    if (s.WheelAngle > 360.0f) s.WheelAngle -= 360.0f;
    if (s.SpinStop == 0) return;
    // Slowing from 5 to 1 by 0.01 a frame takes about 400 frames, and the target is not looked at
    // until then.
    if (s.SpinSpeed > 1.0f) {
        s.SpinSpeed -= 0.01f;
        return;
    }
    // Compares whole degrees, as the fractions would hardly ever meet. SpinArrived stays set
    // because the wheel rolls on past the target while it brakes.
    if (std::floor(s.SpinTargetAngle) == std::floor(s.WheelAngle)) s.SpinArrived = 1;
    if (s.SpinArrived == 0) {
        // Holds the pace at one degree a frame while searching; a larger step could pass over the
        // target's degree between two frames.
        s.SpinSpeed = 1.0f;
        return;
    }
    if (s.SpinSpeed > 0.0f) {
        // From 1.0 this takes about 34 frames, in which the wheel moves some 16 degrees further.
        s.SpinSpeed -= 0.03f;
        return;
    }
    // The last subtraction can end just below 0, near -0.02, which would turn the wheel slowly
    // backwards if it stayed.
    s.SpinSpeed = 0.0f;
    s.SpinFinished = 1;
    // Later frames reach this point again, so the flag limits the timer to one start per spin.
    if (!spinTimerStarted_) {
        spinTimerStarted_ = true;
        if (host_.startSpinTimer) host_.startSpinTimer();
    }
}

void MiniGames::SendSpinResults() {
    // Resume sets `running_` to None, so a second call for the same spin stops here and the result
    // is sent once.
    if (running_ != Game::Spin || State.SpinFinished == 0) {
        client_.LogProblem("SendSpinResults", "no finished spin to report");
        return;
    }
    client_.Send(client_msg::SpinResults{client_.Session.UserId, State.SpinWin, State.SpinWinKind});
    State.RaffleWinningNumber = 0;
    Resume();
}

}  // namespace orvex::online
