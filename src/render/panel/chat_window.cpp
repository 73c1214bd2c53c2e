// The on-panel chat box, in window pixels: chat lines, the money line and
// the line being typed inside a translucent box with a frame.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/panel/panel_renderer.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;
namespace RS = gfx::RS;

namespace {

constexpr std::string_view kName = "RenderChatWindow";
constexpr float kChatScaleX = 0.4f;
constexpr float kChatScaleY = 0.3f;
constexpr float kChatLineStep = 16.0f;
constexpr D3DColor kWhite = 0xFFFFFFFFu;

// In the default rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes
// 4.
float R(float v) {
    return std::nearbyint(v);
}

}  // namespace

std::string FormatMoney(Currency amount) {
    // Cents, halves away from zero as the "0.00" pattern rounds.
    const int64_t magnitude = amount < 0 ? -amount : amount;
    // An amount has 10000 units to the pound, hence 100 to the penny, and adding 50 rounds to the
    // nearest one: -123456 becomes 1235 pence and prints as "-12.35".
    const int64_t cents = (magnitude + 50) / 100;
    char text[48];
    // The sign is printed apart from the digits and only when pence remain after rounding, so -49
    // gives "0.00" and not "-0.00".
    std::snprintf(text, sizeof text, "%s%lld.%02lld", amount < 0 && cents != 0 ? "-" : "",
                  static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));
    return text;
}

std::string FormatTimeOfDay(double days) {
    // Taking the floor drops whole days and also turns a negative value into a time of day: 1.5
    // gives 12:00:00 and -0.25 gives 18:00:00.
    double fraction = days - std::floor(days);
    // Rounding can reach a full day, as 0.999999 does with 86400 seconds; the remainder turns that
    // into 00:00:00 instead of 24:00:00.
    int64_t seconds = std::llround(fraction * 86400.0) % 86400;
    // Infinity and NaN have no usable fraction, so whatever the rounding returned is replaced and
    // 00:00:00 is shown.
    if (!std::isfinite(days)) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return text;
}

// The steps depend on their order: placement settles the corner and size, the line count follows
// from the height, and the texts and frame are then drawn over the box. Each step has its own
// Guard.
void PanelRenderer::RenderChatWindow() {
    ChatOverlay& chat = Chat;
    Guard(kName, [&] {
        // The defaults are written back into the overlay, so the size copied after this block is
        // never the 0 that stood for "unset".
        if (chat.ChatHeight == 0) chat.ChatHeight = kChatDefaultHeight;
        if (chat.ChatWidth == 0) chat.ChatWidth = kChatDefaultWidth;
        const float w = float(chat.ChatWidth);
        const float h = float(chat.ChatHeight);
        const float resX = Resolution.ResX;
        const float resY = Resolution.ResY;
        // The numbers match the ChatPlacement enumeration, clockwise from the top left. On a 1920
        // by 1080 screen a 512 by 128 box gets X 704 for placement 1 and Y 476 for placement 3.
        switch (chat.ChatPlacement) {
            case 0:
                chat.ChatX = 0;
                chat.ChatY = 0;
                break;
            case 1:
                chat.ChatX = resX / 2 - w / 2;
                chat.ChatY = 0;
                break;
            case 2:
                chat.ChatX = resX - w;
                chat.ChatY = 0;
                break;
            case 3:
                chat.ChatX = resX - w;
                chat.ChatY = resY / 2 - h / 2;
                break;
            case 4:
                chat.ChatX = resX - w;
                chat.ChatY = resY - h;
                break;
            case 5:
                chat.ChatX = resX / 2 - w / 2;
                chat.ChatY = resY - h;
                break;
            case 6:
                chat.ChatX = 0;
                chat.ChatY = resY - h;
                break;
            case 7:
                chat.ChatX = 0;
                chat.ChatY = resY / 2 - h / 2;
                break;
            // Another value leaves ChatX and ChatY as they were, so the box stays where it was
            // last put.
            default: break;
        }
    });
    const float x = chat.ChatX;
    const float y = chat.ChatY;
    const float w = float(chat.ChatWidth);
    const float h = float(chat.ChatHeight);

    Guard(kName, [&] {
        D3DColor box =
            chat.ChatHasFocus != 0 ? gfx::MakeARGB(0, 128, 128, 0) : gfx::MakeARGB(0, 92, 92, 92);
        SetFilter(gfx::TexFilter::Anisotropic);
        // Both factors are the source colour, giving s*s + d*s: a source of 0.36 yields about 0.13
        // over black and 0.49 over white, so the panel shows through. The zero alpha in the box
        // colour has no part in this.
        SetBlend(Blend::SrcColor, Blend::SrcColor);
        SetRS(RS::AlphaBlendEnable, 1);
        SetRS(RS::AlphaTestEnable, 0);
        SetQuad(x - 4, y - 4, x + w - 4, y + h - 4, box);
        Bind(textures_.Components.AlphaPicture);
        DrawQuad();
    });

    Guard(kName, [&] {
        // Room kept at the bottom for the typed line, and for the money line when it is on. A
        // height of 128 leaves (128 - 32) / 16 = 6 chat lines, or 4 with the money line.
        const float reserved = chat.ShowTotal == 0 ? 32.0f : 64.0f;
        // The box holds at most the 51 line slots and always shows one line.
        const int32_t visible =
            int32_t(std::clamp(R((h - reserved) / kChatLineStep), 1.0f, float(kChatLineSlots)));
        chat.ChatVisibleLines = visible;
        // Lines move only when the box now has room for fewer than it last showed and fewer than
        // are counted. On the first frame ChatShownLines is 0, so nothing moves.
        if (visible < chat.ChatShownLines && visible < chat.ChatLineCount) {
            // Shifting more often than there are slots changes nothing more.
            const int64_t shifts =
                std::min<int64_t>(int64_t(chat.ChatLineCount) - visible, kChatLineSlots);
            const int32_t shown = std::min(chat.ChatShownLines, kChatLineSlots);
            // Each pass moves the lines one slot forward and drops the oldest. Because shown is
            // capped at the slot count, k + 1 stays inside the array.
            for (int64_t s = 0; s < shifts; ++s)
                for (int32_t k = 0; k + 1 < shown; ++k)
                    chat.ChatLines[size_t(k)] = chat.ChatLines[size_t(k + 1)];
            for (int32_t k = visible - 1; k < kChatLineSlots; ++k)
                chat.ChatLines[size_t(k)].clear();
        }
        // Remembered for the next frame, which compares its own line count with this one to notice
        // a smaller box.
        chat.ChatShownLines = visible;
    });

    Guard(kName, [&] {
        const float left = R(x);
        const float top = R(y);
        const float maxWidth = R(x + w) - R(x);
        for (int32_t i = 0; i < chat.ChatVisibleLines; ++i)
            RenderText(chat.ChatLines[size_t(i)], left, top + kChatLineStep * float(i),
                       TextPosition::WindowPixels, kPanelFont, kWhite, 1, kChatScaleX, kChatScaleY,
                       maxWidth);
    });

    if (chat.ShowTotal != 0) {
        Guard(kName, [&] {
            // With no clock plugged in the time counts as 0 instead of calling an empty function.
            const double now = NowDays ? NowDays() : 0.0;
            const bool game = Status.OnlineGameRunning != 0;
            Currency balance;
            double played;
            if (game) {
                chat.GamePlayTime = now - chat.GameStartTime;
                balance = chat.GameWinLoss;
                played = chat.GamePlayTime;
            } else {
                chat.SessionPlayTime = now - chat.SessionStartTime;
                balance = chat.SessionWinLoss;
                played = chat.SessionPlayTime;
            }
            const char* state = balance == 0 ? "Breaking Even" : balance < 0 ? "Losing" : "Winning";
            // Short texts stay within the strings' own storage: no allocation
            // per frame.
            const std::string amount = FormatMoney(balance);
            const std::string time = FormatTimeOfDay(played);
            char line[128];
            // The two escaped bytes are the pound sign in UTF-8. A game balance of -15000 after
            // one hour reads "Game - Losing £-1.50 Play Time: 01:00:00".
            int n = std::snprintf(line, sizeof line, "%s - %s \xC2\xA3%s %s: %s",
                                  game ? "Game" : "Session", state, amount.c_str(),
                                  game ? "Play Time" : "Time", time.c_str());
            // snprintf returns the length it wanted, which may exceed the buffer, or a negative
            // number on failure; the clamp keeps the view within the characters actually written.
            std::string_view text(line, size_t(std::clamp(n, 0, int(sizeof line) - 1)));
            RenderText(text, R(x), R(y + h - 58), TextPosition::WindowPixels, kPanelFont, kWhite, 1,
                       kChatScaleX, kChatScaleY, R(x + w - 4) - R(x));
        });
    }

    Guard(kName, [&] {
        // The text starts to the right of the divider drawn at x + 45 and just below the one at y
        // + h - 27; these offsets must move together.
        RenderText(chat.ChatTypedLine, R(x + 54), R(y + h - 26), TextPosition::WindowPixels,
                   kPanelFont, kWhite, 1, kChatScaleX, kChatScaleY, R(x + w - 4) - R(x + 54));
    });

    Guard(kName, [&] {
        const D3DColor frame =
            chat.ChatHasFocus != 0 ? gfx::MakeARGB(255, 0, 0, 64) : gfx::MakeARGB(255, 128, 0, 0);
        SetRS(RS::AlphaBlendEnable, 0);
        SetRS(RS::AlphaTestEnable, 0);
        Bind(textures_.Components.AlphaPicture);
        // Each SetLines call carries two lines: first the top and left edges, then the right and
        // bottom ones two pixels inside the box, and last the dividers around the typed line.
        SetLines(x - 4, y - 4, x + w - 4, y - 4, x - 4, y - 4, x - 4, y + h - 4, frame);
        DrawLines();
        SetLines(x + w - 6, y - 4, x + w - 6, y + h - 4, x - 4, y + h - 6, x + w - 4, y + h - 6,
                 frame);
        DrawLines();
        SetLines(x + 45, y + h - 27, x + 45, y + h - 4, x - 4, y + h - 27, x + w - 4, y + h - 27,
                 frame);
        DrawLines();
    });
}

}  // namespace orvex::render
