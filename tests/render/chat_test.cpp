// The chat box: placement and default size, the lines that fit, scrolling
// out when the box shrinks, the money line and the frame.

#include <gmock/gmock.h>

#include "render/panel_fixture.h"

namespace orvex::render::test {
namespace {

using ::testing::ElementsAre;

// Drives the chat box through whole renders and checks the recorded draw calls, plus the money and
// time formatting on its own. A test sets fields of the renderer's chat state, calls
// RenderChatWindow, then reads both the draws and the values the render wrote back, such as
// position, size and line counts. The fixture registers one known font texture, which is how text
// draws are told from the box and frame. Tests that render repeatedly and inspect draws clear the
// device log in between, so that indexes count from the latest render.
class ChatTest : public PanelFixture {
  protected:
    ChatTest() {
        font = Tex(0xFFFFFFFF);
        textures.Components.ReelLampMasksAndFonts[26] = font;
        renderer.Resolution = {1024.0f, 768.0f};
        device.BeginScene();
    }
    std::vector<size_t> Glyphs() const {
        std::vector<size_t> g;
        for (size_t i = 0; i < Draws().size(); ++i)
            if (Draws()[i].texture == font.get()) g.push_back(i);
        return g;
    }
    gfx::TexturePtr font;
    // A reference, so writes here change what the next render sees.
    ChatOverlay& chat = renderer.Chat;
};

TEST_F(ChatTest, PlacementsPutTheDefaultSizedBoxAroundTheWindow) {
    struct Case {
        int16_t placement;
        float x, y;
    };
    // At 1024x768 a 512x128 box leaves 512 by 640 free, so centring gives 256 and 320. Placement 8
    // keeps the caller's 33, 44.
    for (Case c :
         {Case{0, 0, 0}, Case{1, 256, 0}, Case{2, 512, 0}, Case{3, 512, 320}, Case{4, 512, 640},
          Case{5, 256, 640}, Case{6, 0, 640}, Case{7, 0, 320}, Case{8, 33, 44}}) {
        // Resets the renderer's own state, so nothing the previous case wrote back carries over.
        chat = {};
        chat.ChatPlacement = c.placement;
        chat.ChatX = 33;
        chat.ChatY = 44;
        device.ClearLog();
        renderer.RenderChatWindow();
        EXPECT_EQ(chat.ChatWidth, 512);
        EXPECT_EQ(chat.ChatHeight, 128);
        EXPECT_FLOAT_EQ(chat.ChatX, c.x) << c.placement;
        EXPECT_FLOAT_EQ(chat.ChatY, c.y) << c.placement;
        const auto& box = Draws()[0].vertices;
        // The box is drawn 4 pixels up and left of the chat position, at its full size: 512 - 4 =
        // 508.
        EXPECT_FLOAT_EQ(box[0].x, c.x - 4);
        EXPECT_FLOAT_EQ(box[3].x, c.x + 508);
        EXPECT_FLOAT_EQ(box[3].y, c.y + 124);
    }
}

TEST_F(ChatTest, BoxColourFrameAndInputRow) {
    chat.ChatX = 100;
    chat.ChatY = 50;
    // Like 8, this placement leaves the position as set.
    chat.ChatPlacement = 9;
    chat.ChatWidth = 300;
    chat.ChatHeight = 100;
    renderer.RenderChatWindow();
    const auto& box = Draws().front();
    EXPECT_EQ(box.vertices[0].diffuse, gfx::MakeARGB(0, 92, 92, 92));
    EXPECT_EQ(box.states.render[gfx::RS::SrcBlend], gfx::Blend::SrcColor);
    EXPECT_EQ(box.states.render[gfx::RS::DestBlend], gfx::Blend::SrcColor);
    EXPECT_EQ(box.states.render[gfx::RS::AlphaBlendEnable], 1u);
    // Keeps the subtraction in the lambda below from going under zero.
    ASSERT_GE(Draws().size(), 4u);
    // The frame is drawn last, so its line draws are counted from the end.
    auto lines = [&](size_t fromEnd) {
        std::vector<float> xy;
        for (const auto& v : Draws()[Draws().size() - fromEnd].vertices)
            xy.insert(xy.end(), {v.x, v.y});
        return xy;
    };
    // Top and left edges: 100 - 4 = 96, 50 - 4 = 46, and 96 + 300 = 396.
    EXPECT_THAT(lines(3), ElementsAre(96, 46, 396, 46, 96, 46, 96, 146));
    // Right and bottom edges sit 2 pixels inside the box, at 394 and 144.
    EXPECT_THAT(lines(2), ElementsAre(394, 46, 394, 146, 96, 144, 396, 144));
    // The input row starts 23 above the bottom, 146 - 23 = 123, with its divider at 96 + 49 = 145.
    EXPECT_THAT(lines(1), ElementsAre(145, 123, 145, 146, 96, 123, 396, 123));
    EXPECT_EQ(Draws().back().vertices[0].diffuse, 0xFF800000u);
    EXPECT_EQ(Draws().back().states.render[gfx::RS::AlphaBlendEnable], 0u);

    chat.ChatHasFocus = 1;
    device.ClearLog();
    renderer.RenderChatWindow();
    EXPECT_EQ(Draws().front().vertices[0].diffuse, gfx::MakeARGB(0, 128, 128, 0));
    EXPECT_EQ(Draws().back().vertices[0].diffuse, 0xFF000040u);
}

TEST_F(ChatTest, LinesThatFitDependOnTheMoneyLine) {
    for (int i = 0; i < 10; ++i) chat.ChatLines[size_t(i)] = "l";
    chat.ChatTypedLine = "ab";
    renderer.RenderChatWindow();
    // Ten lines are stored, but (128 - 32) / 16 = 6 fit and only those are drawn.
    EXPECT_EQ(chat.ChatVisibleLines, 6);
    auto glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 6u + 2u);
    // The sixth line is at 5 * 16 = 80.
    EXPECT_FLOAT_EQ(Draws()[glyphs[5]].vertices[0].y, 80.0f);
    EXPECT_FLOAT_EQ(Draws()[glyphs[6]].vertices[0].x, 54.0f);
    EXPECT_FLOAT_EQ(Draws()[glyphs[6]].vertices[0].y, 102.0f);

    chat.ShowTotal = 1;
    // The money line shows elapsed time, so the clock is fixed.
    renderer.NowDays = [] { return 0.0; };
    device.ClearLog();
    renderer.RenderChatWindow();
    EXPECT_EQ(chat.ChatVisibleLines, 4);
}

TEST_F(ChatTest, MoneyLineShowsTheBalanceOfTheGameOrTheSession) {
    chat.ShowTotal = 1;
    chat.ChatWidth = 2000;  // wide enough that no line is squeezed
    renderer.NowDays = [] { return 10.5; };
    // Times are in days: this start lies 1 h 2 min 3 s before now.
    chat.SessionStartTime = 10.5 - (1.0 + 2.0 / 60 + 3.0 / 3600) / 24;
    chat.GameStartTime = 10.5 - 5.0 / 86400;
    struct Case {
        int32_t game;
        Currency balance;
        std::string text;
    };
    // The literals are split after \xA3 because a hex escape would swallow the digits that follow.
    for (const Case& c : {Case{0, 0,
                               "Session - Breaking Even \xA3"
                               "0.00 Time: 01:02:03"},
                          Case{0, -15000, "Session - Losing \xA3-1.50 Time: 01:02:03"},
                          Case{1, 123456,
                               "Game - Winning \xA3"
                               "12.35 Play Time: 00:00:05"}}) {
        // Both balances get the same value, so the label and elapsed time show which one was
        // picked.
        renderer.Status.OnlineGameRunning = c.game;
        chat.SessionWinLoss = c.balance;
        chat.GameWinLoss = c.balance;
        device.ClearLog();
        renderer.RenderChatWindow();
        auto glyphs = Glyphs();
        // The money line is the only text: no chat lines, no typed line.
        EXPECT_EQ(Spelled(glyphs.front(), glyphs.size()), c.text);
        EXPECT_FLOAT_EQ(Draws()[glyphs.front()].vertices[0].y, 128 - 58);
    }
}

// Lines drop out during the render, not when the height is set: a and b leave and c moves to slot
// 0.
TEST_F(ChatTest, ShrinkingTheBoxScrollsTheOldestLinesOut) {
    for (int i = 0; i < 6; ++i) chat.ChatLines[size_t(i)] = std::string(1, char('a' + i));
    chat.ChatLineCount = 6;
    renderer.RenderChatWindow();
    EXPECT_EQ(chat.ChatShownLines, 6);

    chat.ChatHeight = 96;  // (96 - 32) / 16 = 4 lines
    renderer.RenderChatWindow();
    EXPECT_EQ(chat.ChatVisibleLines, 4);
    EXPECT_EQ(chat.ChatShownLines, 4);
    EXPECT_THAT(std::vector<std::string>(chat.ChatLines.begin(), chat.ChatLines.begin() + 6),
                ElementsAre("c", "d", "e", "", "", ""));
}

TEST_F(ChatTest, LineCountStaysWithinTheSlots) {
    chat.ChatHeight = 30000;
    renderer.RenderChatWindow();
    EXPECT_EQ(chat.ChatVisibleLines, kChatLineSlots);
    // (8 - 32) / 16 is negative, yet one line stays visible.
    chat.ChatHeight = 8;
    chat.ChatLineCount = 1000000;
    renderer.RenderChatWindow();
    EXPECT_EQ(chat.ChatVisibleLines, 1);
}

// Money counts 10000 to the unit and rounds to two places: 1234550 is 123.455, shown as 123.46.
// Time of day ignores whole days: 0.75 * 24 = 18 hours.
TEST(ChatFormatTest, MoneyAndTimeTexts) {
    EXPECT_EQ(FormatMoney(0), "0.00");
    EXPECT_EQ(FormatMoney(-15000), "-1.50");
    EXPECT_EQ(FormatMoney(5), "0.00");
    EXPECT_EQ(FormatMoney(1234550), "123.46");
    EXPECT_EQ(FormatTimeOfDay(2.75), "18:00:00");
}

}  // namespace
}  // namespace orvex::render::test
