#pragma once
// The server's mini-games on the client: bingo, the raffle and the prize
// wheel. A start message pauses the running machine and puts up the game's
// screen; the end (or, for the wheel, the reported result) brings the
// machine back where it stopped. The state here is what the screens draw.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "online/messages.h"

namespace orvex::online {

class OnlineClient;

inline constexpr int32_t kBingoScreen = 11;
inline constexpr int32_t kRaffleScreen = 12;
inline constexpr int32_t kSpinScreen = 13;
inline constexpr int32_t kBingoBalls = 90;
inline constexpr int32_t kBingoRows = 3;
inline constexpr int32_t kBingoColumns = 5;
// The extra sounds: the call of ball b is 43 + b, winners' jingles 134 to 137.
inline constexpr int32_t kBallCallSoundBase = 43;
inline constexpr int32_t kWinnersSoundBase = 134;
inline constexpr int32_t kWinnersSounds = 4;
// SpinTimer ticks (1 ms each) from the wheel's stop to the reported result.
inline constexpr int32_t kSpinResultTicks = 400;

struct MiniGameState {
    int32_t MiniGameActive = 0;
    int16_t BallsCalledCount = 0;
    std::array<int16_t, kBingoBalls> BallsCalled{};
    // [row][column]
    std::array<std::array<int16_t, kBingoColumns>, kBingoRows> BingoCard{};
    std::array<std::array<int16_t, kBingoColumns>, kBingoRows> BingoMarks{};
    int16_t BingoStage = 0;
    int16_t FullHouseBalls = 0;
    int32_t BingoCallEnabled = 0;
    int32_t BingoNumber = 0;
    std::string BingoWinners;

    std::array<int32_t, kRaffleTicketCells> RaffleTickets{};
    int32_t RaffleWinningNumber = 0;
    int32_t RaffleWon = 0;
    Currency RafflePrize;

    Currency CommunityJackpot;
    Currency SingleJackpot;
    int32_t SpinJackpotFlag = 0;
    int32_t SpinResult = 0;
    int32_t SpinSide = 0;
    float SpinTargetAngle = 0;
    Currency SpinWin;
    int32_t SpinWinKind = 0;
    int32_t SpinRunning = 0;
    int32_t SpinStop = 0;
    float SpinSpeed = 0;
    int32_t SpinArrived = 0;
    int32_t SpinFinished = 0;
    // The wheel's angle; never reset, each spin starts where the last stopped.
    float WheelAngle = 0;
};

// The program's side of a mini-game.
struct MiniGameHost {
    // The screen's component-pack pictures, by element number.
    std::function<void(std::span<const int32_t> elements)> loadPictures;
    // Stops the running machine's loop (its state stays) and shows the
    // mini-game's screen.
    std::function<void(int32_t screen)> pause;
    // Back to what was on before the start: the layout's textures again and
    // the machine's loop re-entered 100 ms later, or the front-end screen.
    std::function<void()> resume;
    // Starts the wheel's SpinTimer (400 one-millisecond ticks).
    std::function<void()> startSpinTimer;
    std::function<void(int32_t extraSound)> playExtraSound;
    // The program's one pseudo-random generator, uniform in [0, 1).
    std::function<double()> random;
};

class MiniGames {
  public:
    explicit MiniGames(OnlineClient& client) : client_(client) {}
    void SetHost(MiniGameHost host) { host_ = std::move(host); }

    void StartBingo(const server_msg::StartBingo& m);
    void CallBingoBall(const server_msg::CallBingoBall& m);
    void SetBingoStage(const server_msg::SetBingoStage& m);
    void ShowBingoWinners(const server_msg::BingoWinners& m);
    void Endbingo();
    void SetBingoNumber(const server_msg::BingoNumber& m);
    void StartRaffle(const server_msg::StartRaffle& m);
    void WinRaffle(const server_msg::WinRaffle& m);
    void EndRaffle();
    void StartSpin(const server_msg::StartSpin& m);

    // The bingo screen's call button: message 103, not while offline.
    void CallForBingo();
    // The spin screen's stop button; only while the wheel spins freely.
    void StopSpin();
    // One frame of the wheel's motion, as the spin screen draws it; starts
    // the SpinTimer once the wheel has stopped.
    void SpinFrame();
    // The SpinTimer's 400th tick: message 112, then the machine resumes.
    void SendSpinResults();

    MiniGameState State;

  private:
    // Which game put its screen up; an end message of another game, or one
    // with no game up, changes nothing.
    enum class Game { None, Bingo, Raffle, Spin };
    void Pause(Game game, int32_t screen, std::span<const int32_t> pictures);
    void Resume();
    void PlayExtra(int32_t sound);
    double Random();

    OnlineClient& client_;
    MiniGameHost host_;
    Game running_ = Game::None;
    bool spinTimerStarted_ = false;
};

}  // namespace orvex::online
