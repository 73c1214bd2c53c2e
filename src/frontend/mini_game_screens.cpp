// The mini-game screens: bingo, the raffle and the prize wheel, drawn from
// the mini-games' state while the machine underneath is paused.

#include <cmath>

#include "frontend/front_end_screens.h"
#include "online/mini_games.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"

namespace orvex::frontend {

namespace gfx = platform::gfx;

namespace {

// RGB leaves the alpha byte 0, so this white is 0x00FFFFFF; the wheel's own vertices use
// kWhiteColour, whose alpha byte is 0xFF.
constexpr D3DColor kWhite = RGB(255, 255, 255);
constexpr D3DColor kGrey = RGB(128, 128, 128);
constexpr uint32_t kAnisotropic = 3;
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendDestAlpha = 7;
constexpr uint32_t kBlendOne = 2;
constexpr int32_t kBadgePicture = 10;
constexpr int32_t kJackpotPanel = 34;
// Passed to Quad, while the ball pictures go to GamesQuad, so this 34 and the last ball picture,
// also 34, are told apart by the method that takes them.
constexpr int32_t kBallPanel = 34;
constexpr uint8_t kFont15 = 15;
constexpr uint8_t kFont16 = 16;
constexpr uint8_t kFont7 = 7;

// Bingo's pictures among the games' pictures.
constexpr int32_t kBingoBackground = 8;
constexpr int32_t kBingoCardPanel = 1;
constexpr int32_t kCallNormal = 14;
constexpr int32_t kCallHover = 15;
constexpr int32_t kCallPressed = 16;
constexpr int32_t kCallDisabled = 17;
// The first of five ball pictures, 30 to 34, one for each group of 18 numbers; BallPicture does
// the sum.
constexpr int32_t kFirstBall = 30;

constexpr int32_t kRaffleBackground = 35;
constexpr int32_t kRaffleTicket = 40;

constexpr int32_t kLuckyBackground = 36;
constexpr int32_t kJackpotBackground = 37;
constexpr int32_t kLuckyWheel = 2;
constexpr int32_t kJackpotWheel = 38;
constexpr int32_t kBelowWheel = 39;
constexpr int32_t kStopNormal = 47;
constexpr int32_t kStopHover = 48;
constexpr int32_t kStopPressed = 49;
constexpr int32_t kStopInactive = 50;

// Text positions in virtual units, one x for each card column and one y for each row; the waiting
// card and the game's card share them.
constexpr std::array<float, 5> kCardX{655, 805, 954, 1112, 1265};
constexpr std::array<float, 3> kCardY{900, 1020, 1140};
// Indexed by card column, as kUnmarked is, so the two tables and kCardX must keep the same length
// and order.
constexpr std::array<D3DColor, 5> kMarked{RGB(0, 0, 255), RGB(0, 255, 255), RGB(0, 255, 0),
                                          RGB(255, 128, 0), RGB(192, 0, 192)};
// The column colours at about a quarter of their brightness (255 becomes 64, 192 becomes 48), so
// an unmarked number keeps its column's hue.
constexpr std::array<D3DColor, 5> kUnmarked{RGB(0, 0, 64), RGB(0, 64, 64), RGB(0, 64, 0),
                                            RGB(64, 32, 0), RGB(48, 0, 48)};

// Balls 1 to 18 give picture 30, 19 to 36 give 31, and ball 90 gives 30 + 89 / 18 = 34. A number
// outside 1 to 90, such as the 0 used before the first call, falls back to the first picture.
int32_t BallPicture(int32_t ball) {
    if (ball < 1 || ball > 90) return kFirstBall;
    return kFirstBall + (ball - 1) / 18;
}

}  // namespace

// Money on the front end's screens is the amount's plain decimal form: 20,
// 2.5, 0.25, 1234567.8912; no grouping and no trailing zeros. Worked in
// whole ten-thousandths, so every amount the server can send shows exactly.
std::string PlainPounds(online::Currency amount) {
    constexpr uint64_t kUnitsPerPound = 10000;
    const bool negative = amount.units < 0;
    // The sign is taken off in unsigned arithmetic, because negating the lowest signed value would
    // overflow.
    const uint64_t units =
        negative ? 0 - static_cast<uint64_t>(amount.units) : static_cast<uint64_t>(amount.units);
    std::string out = negative ? "-" : "";
    out += std::to_string(units / kUnitsPerPound);
    // Adding 10000 and dropping the leading 1 keeps the fraction's leading zeros: 500 units give
    // 10500, then "0500", and the trimming below leaves "05", so the result is 0.05.
    std::string fraction = std::to_string(units % kUnitsPerPound + kUnitsPerPound).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // A whole amount has lost all its fraction digits by now and gets no decimal point: 200000
    // units print as 20.
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// Turns virtual units into pixels with the screen scales and hands the quad to PixelQuad. A
// picture number outside GameBackgrounds passes an empty texture pointer instead of reading past
// the end.
void FrontEndScreens::GamesQuad(float x1, float x2, float y1, float y2, D3DColor colour,
                                int32_t picture) {
    static const gfx::TexturePtr kNone;
    const auto& pictures = textures_.Components.GameBackgrounds;
    const gfx::TexturePtr& texture = picture >= 0 && picture < static_cast<int32_t>(pictures.size())
                                         ? pictures[static_cast<size_t>(picture)]
                                         : kNone;
    PixelQuad(x1 * ScreenScaleX, y1 * ScreenScaleY, x2 * ScreenScaleX, y2 * ScreenScaleY, colour,
              texture);
}

namespace {
// A static default state, so the screens can bind a reference to it and draw without online data
// or mini-games.
const online::MiniGameState& NoGame() {
    static const online::MiniGameState kNone;
    return kNone;
}
}  // namespace

void FrontEndScreens::MiniGameStates() {
    RS(gfx::RS::MultisampleAntialias, 0);
    RS(gfx::RS::EdgeAntialias, 0);
    RS(gfx::RS::SrcBlend, kBlendSrcAlpha);
    RS(gfx::RS::DestBlend, kBlendDestAlpha);
    // A device error here is logged under the running screen's procedure name, and the frame
    // carries on.
    Guard([&] {
        device_.SetTextureStageState(0, gfx::TSS::MagFilter, kAnisotropic);
        device_.SetTextureStageState(0, gfx::TSS::MinFilter, kAnisotropic);
    });
}

void FrontEndScreens::RenderBingoScreen() {
    // Names this screen in the error log; the destructor puts the outer name back on every way
    // out, including an exception.
    const ProcedureScope scope(procedure_, "RenderBingoScreen");
    const online::MiniGameState& g =
        online_ && online_->miniGames ? online_->miniGames->State : NoGame();
    MiniGameStates();

    AlphaTested();
    GamesQuad(0, 2047, 0, 2047, kWhite, kBingoBackground);
    CornerBadge();
    AlphaTested();
    GamesQuad(640, 1408, 768, 1280, kWhite, kBingoCardPanel);
    AlphaTested();
    Quad(100, 506, 768, 1280, RGB(200, 200, 200), kBallPanel);
    AlphaTested();
    // A BingoCallEnabled of 0 overrides the pressed and hover looks. The square must match
    // kMiniGameRect in navigation.cpp, where the click on item 1 is tested.
    GamesQuad(
        1550, 1850, 896, 1196, kWhite,
        g.BingoCallEnabled == 0 ? kCallDisabled : Look(1, kCallPressed, kCallHover, kCallNormal));

    Text("Its On The Hour", 70, 10, kFont15, kWhite, 3, 3, 0);
    Text("Lets Play Bingo!", 70, 170, kFont15, kWhite, 3, 3, 0);
    Text("Win a Jackpot Spin", 575, 520, kFont7, kWhite, 1, 1, 0);
    Text("Get a full house in " + std::to_string(g.FullHouseBalls) + " Balls", 425, 600, kFont7,
         kWhite, 1, 1, 0);

    // Stage 0 shows the random waiting card, and 1, 2, 3, 5 and 6 show the running or finished
    // game. Any other stage leaves just the background, panels, button and headings drawn above.
    const int32_t stage = g.BingoStage;
    if (stage == 0)
        BingoWaiting();
    else if (stage == 1 || stage == 2 || stage == 3 || stage == 5 || stage == 6)
        BingoGame(g);

    // The states the next frame, or the machine's own drawing, starts from.
    Guard([&] {
        device_.SetTextureStageState(0, gfx::TSS::MagFilter, kAnisotropic);
        device_.SetTextureStageState(0, gfx::TSS::MinFilter, kAnisotropic);
    });
    RS(gfx::RS::SrcBlend, kBlendOne);
    RS(gfx::RS::DestBlend, kBlendOne);
    RS(gfx::RS::AlphaBlendEnable, 0);
    RS(gfx::RS::AlphaTestEnable, 1);
}

// Draws a ball and a full card of fresh random numbers on each call, keeping nothing between
// frames. The numbers are drawn independently, so a column can show the same one twice.
void FrontEndScreens::BingoWaiting() {
    auto draw = [&](int32_t low, int32_t count) {
        const double r = hooks_.Random ? hooks_.Random() : 0.0;
        // With r = 0.5, the second column gives 19 + 9 = 28. The min keeps a generator that
        // returns 1.0 inside the range, and without a generator every draw gives its low end.
        return low + std::min(count - 1, static_cast<int32_t>(r * count));
    };
    AlphaTested();
    GamesQuad(150, 450, 896, 1196, RGB(220, 220, 220), BallPicture(draw(1, 90)));
    // Column c holds the 18 numbers from 18c + 1, so the five columns cover 1 to 90 and agree with
    // the grouping in BallPicture.
    for (size_t row = 0; row < kCardY.size(); ++row)
        for (size_t c = 0; c < kCardX.size(); ++c)
            Text(std::to_string(draw(18 * static_cast<int32_t>(c) + 1, 18)), kCardX[c], kCardY[row],
                 kFont15, kMarked[c], 1.5f, 1.5f, 0);
    Text("Calling Ball", 110, 800, kFont7, kWhite, 0.75f, 0.75f, 0);
}

void FrontEndScreens::BingoGame(const online::MiniGameState& g) {
    const int32_t stage = g.BingoStage;
    // The latest call is the last filled entry of BallsCalled. A count of 0, or one above
    // kBingoBalls, gives ball 0 rather than an index outside the array.
    const int32_t ball = g.BallsCalledCount >= 1 && g.BallsCalledCount <= online::kBingoBalls
                             ? g.BallsCalled[static_cast<size_t>(g.BallsCalledCount - 1)]
                             : 0;
    AlphaTested();
    GamesQuad(150, 450, 896, 1196, RGB(220, 220, 220), BallPicture(ball));
    Text(std::to_string(ball), 230, 985, kFont15, kGrey, 1.5f, 1.5f, 0);
    const std::string number = std::to_string(g.BingoNumber);
    struct StageText {
        std::string line;
        const char* suffix;
        bool calling;
    };
    // The first text names the prize being played for and the suffix the one just won, so stage 2
    // plays for £3 and announces £2. RenderBingoScreen lets through five stages, which leaves
    // stage 6 for the last branch.
    const StageText text =
        stage == 1 ? StageText{"Now Playing for 1 Line & \u00a32 Free Plays", nullptr, true}
        : stage == 2
            ? StageText{"Now Playing for 2 Lines & \u00a33 Free Plays", " \u00a32 Won", true}
        : stage == 3
            ? StageText{"Now Playing for Full House & \u00a35 Free Plays", " \u00a33 Won", true}
        : stage == 5
            ? StageText{"Game Over: " + number, " \u00a35 Won", false}
            : StageText{"Bingo Has Been Called. Waiting for more calls :" + number, nullptr, true};
    Text(text.line, 150, 1400, kFont7, kGrey, 2, 2, 1740);
    if (text.suffix != nullptr) {
        // Each name is stored with ", " after it; a text too short to lose
        // the last one has no line to show, and that is a failed step.
        Guard([&] {
            const std::string& winners = g.BingoWinners;
            // Without this test a one-character text would make size() - 2 wrap to the largest
            // size_t, and substr would return the whole text. The throw ends this step alone;
            // Guard logs it and the card is still drawn.
            if (winners.size() < 2)
                throw core::OrvexError(core::ErrorNumber::InvalidCall,
                                       "Invalid procedure call or argument");
            Text("Congratulations to " + winners.substr(0, winners.size() - 2) + text.suffix, 150,
                 1600, kFont7, kGrey, 2, 2, 1740);
        });
    }
    if (text.calling)
        Text("Calling Ball " + std::to_string(g.BallsCalledCount), 110, 800, kFont7, kGrey, 0.75f,
             0.75f, 380);
    // Numbers come from the player's card and the brightness from BingoMarks at the same row and
    // column; any nonzero mark counts.
    for (size_t row = 0; row < kCardY.size(); ++row)
        for (size_t c = 0; c < kCardX.size(); ++c)
            Text(std::to_string(g.BingoCard[row][c]), kCardX[c], kCardY[row], kFont15,
                 g.BingoMarks[row][c] != 0 ? kMarked[c] : kUnmarked[c], 1.5f, 1.5f, 0);
}

// Shows the collected tickets first and then either the waiting line or the result, depending on
// whether a winning number has arrived.
void FrontEndScreens::RenderRaffleScreen() {
    const ProcedureScope scope(procedure_, "RenderRaffleScreen");
    const online::MiniGameState& g =
        online_ && online_->miniGames ? online_->miniGames->State : NoGame();
    MiniGameStates();
    AlphaTested();
    GamesQuad(0, 2047, 0, 2047, kWhite, kRaffleBackground);
    Text("Its the Quarter Hour", 70, 0, kFont15, kWhite, 3, 2, 1900);
    Text("Its Raffle Time!", 70, 90, kFont15, kWhite, 3, 2, 0);
    Text("You Have Collected These Tickets", 150, 200, kFont16, kWhite, 2, 2, 1740);
    CornerBadge();
    // The y of each row of ten tickets. Five entries allow for 50 ticket slots at most, so a
    // longer ticket array needs more rows here.
    constexpr std::array<float, 5> kRowY{350, 650, 950, 1250, 1550};
    for (size_t i = 0; i < g.RaffleTickets.size(); ++i) {
        const int32_t ticket = g.RaffleTickets[i];
        // A 0 is an empty slot. Its place stays blank, because positions come from the index: slot
        // 23 is at x = 200 * 3 = 600 and y = kRowY[2] = 950.
        if (ticket == 0) continue;
        const float x = 200.0f * static_cast<float>(i % 10);
        const float y = kRowY[i / 10];
        // Set again for each ticket, because the winning ticket's number is drawn blended.
        AlphaTested();
        GamesQuad(x, x + 190, y, y + 256, kWhite, kRaffleTicket);
        // Until the draw RaffleWinningNumber is 0 and matches nothing, since empty slots were
        // skipped above. The winning ticket then changes font and is drawn blended, the others
        // alpha-tested.
        const bool winning = ticket == g.RaffleWinningNumber;
        Text(std::to_string(ticket), x + 20, y + 50, winning ? kFont15 : kFont16, kWhite, 2, 2, 60,
             winning ? 1 : 0);
    }
    // No number drawn yet: the waiting line takes the place of both result lines.
    if (g.RaffleWinningNumber == 0) {
        Text("And the winner is...", 200, 1000, kFont15, kWhite, 3, 3, 1648);
        return;
    }
    Text("Winning Number: " + std::to_string(g.RaffleWinningNumber), 200, 1000, kFont15, kWhite, 3,
         3, 1648);
    Text(g.RaffleWon != 0
             ? "Congratulations, You Won \u00a3" + PlainPounds(g.RafflePrize) + " Free Plays."
             : std::string("Sorry, you didn't win this time."),
         200, 1200, kFont15, kWhite, 3, 3, 1648);
}

void FrontEndScreens::RenderSpinScreen() {
    const ProcedureScope scope(procedure_, "RenderSpinScreen");
    online::MiniGames* games = online_ ? online_->miniGames : nullptr;
    // A reference, so what SpinFrame changes in the state further down is seen by the angle and
    // result lines of this same frame.
    const online::MiniGameState& g = games ? games->State : NoGame();
    const bool jackpot = g.SpinJackpotFlag != 0;
    MiniGameStates();
    AlphaTested();
    GamesQuad(0, 2047, 0, 2047, kWhite, jackpot ? kJackpotBackground : kLuckyBackground);
    Text(jackpot ? "You've Won a JACKPOT Spin!" : "You've Won a Lucky Spin!", 70, 0, kFont15,
         kWhite, 3, 2, 1900);
    if (jackpot) {
        AlphaTested();
        Quad(20, 500, 200, 500, kWhite, kJackpotPanel);
        Text("Community Jackpot", 30, 210, kFont15, kWhite, 3, 2, 460);
        Text("\u00a3" + PlainPounds(g.CommunityJackpot), 30, 320, kFont15, kWhite, 3, 2, 460);
        AlphaTested();
        Quad(1520, 2000, 200, 500, kWhite, kJackpotPanel);
        Text("Single Jackpot", 1540, 210, kFont15, kWhite, 3, 2, 440);
        Text("\u00a3" + PlainPounds(g.SingleJackpot), 1540, 320, kFont15, kWhite, 3, 2, 440);
    }

    const float cx = 1024.0f * ScreenScaleX;
    const float cy = 768.0f * ScreenScaleY;
    // Both sides of the wheel use the vertical scale, which keeps it square in pixels whatever the
    // window's shape. At a ScreenScaleY of 0.375 the side is 384 pixels.
    const float side = std::nearbyint(1024.0f * ScreenScaleY);  // halves to even
    // Drawing drives the spin: one step for each drawn frame, taken before WheelAngle is read so
    // that the corners show the new angle.
    if (games) games->SpinFrame();
    const double t = static_cast<double>(g.WheelAngle) * 3.14159265358979 / 180.0;
    const double a = side / 2.0, b = side / 2.0;
    const double cosT = std::cos(t), sinT = std::sin(t);
    auto corner = [&](double x, double y) {
        return std::pair<float, float>{static_cast<float>(x), static_cast<float>(y)};
    };
    // Turns the four half-side offsets about the centre. At 0 degrees the first corner is (cx - a,
    // cy - b); at 90 it is (cx + b, cy - a), the old top right, so a growing angle turns clockwise
    // on screen.
    WheelCorners = {
        corner(cx - a * cosT + b * sinT, cy - a * sinT - b * cosT),
        corner(cx + a * cosT + b * sinT, cy + a * sinT - b * cosT),
        corner(cx - a * cosT - b * sinT, cy - a * sinT + b * cosT),
        corner(cx + a * cosT - b * sinT, cy + a * sinT + b * cosT),
    };
    AlphaTested();
    // The texture coordinates stay fixed while the corners move, which turns the picture. Both
    // lists run top-left, top-right, bottom-left, bottom-right, the order a two-triangle strip
    // needs to fill the square.
    Guard([&] {
        const std::array<std::pair<float, float>, 4> uv{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
        std::array<gfx::TLVertex, 4> wheel{};
        for (size_t i = 0; i < 4; ++i)
            wheel[i] = render::CreateTLVertex(WheelCorners[i].first, WheelCorners[i].second, 0, 1,
                                              kWhiteColour, 0, uv[i].first, uv[i].second);
        device_.SetTexture(
            0, textures_.Components
                   .GameBackgrounds[static_cast<size_t>(jackpot ? kJackpotWheel : kLuckyWheel)]);
        device_.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, wheel.data(),
                                sizeof(gfx::TLVertex));
    });
    AlphaTested();
    // Drawn after the wheel to lie over its lower part.
    GamesQuad(874, 1174, 1200, 1500, kWhite, kBelowWheel);
    AlphaTested();
    // The button shows its inactive look unless the wheel is running. Its square must match
    // kMiniGameRect in navigation.cpp.
    GamesQuad(1550, 1850, 896, 1196, kWhite,
              g.SpinRunning == 0 ? kStopInactive : Look(1, kStopPressed, kStopHover, kStopNormal));
    CornerBadge();
    if (g.SpinFinished != 0)
        Text("Congratulations, you won \u00a3" + PlainPounds(g.SpinWin), 70, 1500, kFont15, kWhite,
             2, 2, 1900);
}

}  // namespace orvex::frontend
