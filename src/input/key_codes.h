#pragma once
// Key and pointer codes as the panel handlers see them. Layouts store their
// shortcut keys as Windows virtual-key codes, so SDL's keys are translated to
// those codes (by key position, UK keyboard) before they reach the panel;
// modifiers and mouse buttons become the classic masks.

#include <cstdint>
#include <string_view>

namespace orvex::input {

// Virtual-key codes the panel handlers name.
namespace VK {
inline constexpr int32_t Back = 8;
inline constexpr int32_t Tab = 9;
inline constexpr int32_t Return = 13;
inline constexpr int32_t Shift = 16;
inline constexpr int32_t Control = 17;
inline constexpr int32_t Menu = 18;
inline constexpr int32_t Escape = 27;
inline constexpr int32_t Space = 32;
inline constexpr int32_t Prior = 33;
inline constexpr int32_t Next = 34;
inline constexpr int32_t End = 35;
inline constexpr int32_t Home = 36;
inline constexpr int32_t Left = 37;
inline constexpr int32_t Up = 38;
inline constexpr int32_t Right = 39;
inline constexpr int32_t Down = 40;
inline constexpr int32_t Delete = 46;
inline constexpr int32_t Add = 107;
inline constexpr int32_t Subtract = 109;
inline constexpr int32_t Decimal = 110;
inline constexpr int32_t F1 = 112;
inline constexpr int32_t F3 = 114;
inline constexpr int32_t F4 = 115;
inline constexpr int32_t F5 = 116;
inline constexpr int32_t F6 = 117;
inline constexpr int32_t F7 = 118;
inline constexpr int32_t F8 = 119;
}  // namespace VK

// Modifier mask bits of the key and mouse events.
inline constexpr int32_t kShiftMask = 1;
inline constexpr int32_t kCtrlMask = 2;
inline constexpr int32_t kAltMask = 4;

// Mouse buttons and held-button masks.
inline constexpr int32_t kLeftButton = 1;
inline constexpr int32_t kRightButton = 2;
inline constexpr int32_t kMiddleButton = 4;

// The virtual-key code of the key at an SDL scancode, as a UK keyboard names
// it; 0 for keys without one.
int32_t VirtualKeyFromScancode(int32_t scancode);
// The modifier mask of an SDL key modifier state (Shift 1, Ctrl 2, Alt 4).
int32_t ModifierMask(int32_t sdlKeymod);
// The button code of an SDL mouse button (left 1, right 2, middle 4); 0 for others.
int32_t MouseButtonCode(int32_t sdlButton);
// The held-button mask of an SDL mouse state mask.
int32_t MouseButtonMask(uint32_t sdlButtonState);

// The text a key adds to the chat line: the first form without modifiers,
// the second with any modifier held. UTF-8.
std::string_view KeyCodeToChar(int32_t keyCode, int32_t shift);

}  // namespace orvex::input
