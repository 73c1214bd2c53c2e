#pragma once
// The on-panel chat box of online play: its lines, placement, size and the
// money balances it shows. Online play fills the lines and balances, the
// launcher and the options window the size and placement, the panel input
// the focus; the chat renderer places the box and keeps the line count.

#include <array>
#include <cstdint>
#include <string>

namespace orvex::render {

inline constexpr int32_t kChatLineSlots = 51;
inline constexpr int16_t kChatDefaultWidth = 512;
inline constexpr int16_t kChatDefaultHeight = 128;

enum class ChatPlacement : int16_t {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Right = 3,
    BottomRight = 4,
    Bottom = 5,
    BottomLeft = 6,
    Left = 7,
};

// A currency: pounds in units of 1/10000.
using Currency = int64_t;
inline constexpr Currency kCurrencyUnit = 10000;

struct ChatOverlay {
    std::array<std::string, kChatLineSlots> ChatLines{};  // oldest first; empty = free
    std::string ChatTypedLine;
    uint8_t ChatHasFocus = 0;
    uint8_t ChatSendHover = 0;
    uint8_t ChatSendPressed = 0;
    uint8_t ChatSendDone = 0;
    float ChatX = 0.0f;  // top-left of the text area, screen pixels
    float ChatY = 0.0f;
    int16_t ChatWidth = 0;   // 0 counts as 512
    int16_t ChatHeight = 0;  // 0 counts as 128
    int16_t ChatPlacement = 0;
    int32_t ChatVisibleLines = 0;
    int32_t ChatShownLines = 0;
    int32_t ChatLineCount = 0;
    uint8_t ShowChat = 0;
    int32_t ShowTotal = 0;
    Currency GameWinLoss = 0;
    Currency SessionWinLoss = 0;
    double GamePlayTime = 0.0;  // date-times count days
    double GameStartTime = 0.0;
    double SessionPlayTime = 0.0;
    double SessionStartTime = 0.0;
    uint8_t ClassicChat = 0;
};

// A balance as "0.00" shows it ("-1.50", "0.00", "12.35").
std::string FormatMoney(Currency amount);
// The hh:mm:ss of a date-time's time of day.
std::string FormatTimeOfDay(double days);

}  // namespace orvex::render
