/*
 * Translates SDL's keyboard and mouse input into the codes and masks the panel handlers compare
 * against, and turns those key codes into chat text. A key passes through two stages: its scancode
 * becomes a virtual-key code, by arithmetic where SDL numbers the keys in a run and by table
 * otherwise, and that code with the modifier mask later picks a string. Both stages assume the UK
 * layout, so a change to a punctuation code in one table needs the same change in the other.
 * Nothing here holds state, and unknown input yields 0 or a fallback string instead of an error.
 */
#include "input/key_codes.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <array>
#include <utility>

namespace orvex::input {
namespace {

// By key position: a UK keyboard's keys carry the codes its Windows layout
// gives them, whatever layout the X server has loaded.
constexpr std::array<std::pair<int32_t, int32_t>, 50> kNamedKeys = {{
    {SDL_SCANCODE_RETURN, VK::Return},
    {SDL_SCANCODE_ESCAPE, VK::Escape},
    {SDL_SCANCODE_BACKSPACE, VK::Back},
    {SDL_SCANCODE_TAB, VK::Tab},
    {SDL_SCANCODE_SPACE, VK::Space},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    // The key beside Enter is "#~" on a UK keyboard; X reports it either way.
    {SDL_SCANCODE_BACKSLASH, 222},
    {SDL_SCANCODE_NONUSHASH, 222},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 192},
    {SDL_SCANCODE_GRAVE, 223},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_NONUSBACKSLASH, 220},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, VK::Home},
    {SDL_SCANCODE_PAGEUP, VK::Prior},
    {SDL_SCANCODE_DELETE, VK::Delete},
    {SDL_SCANCODE_END, VK::End},
    {SDL_SCANCODE_PAGEDOWN, VK::Next},
    {SDL_SCANCODE_RIGHT, VK::Right},
    {SDL_SCANCODE_LEFT, VK::Left},
    {SDL_SCANCODE_DOWN, VK::Down},
    {SDL_SCANCODE_UP, VK::Up},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, VK::Subtract},
    {SDL_SCANCODE_KP_PLUS, VK::Add},
    {SDL_SCANCODE_KP_ENTER, VK::Return},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_PERIOD, VK::Decimal},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_LCTRL, VK::Control},
    {SDL_SCANCODE_RCTRL, VK::Control},
    {SDL_SCANCODE_LSHIFT, VK::Shift},
    {SDL_SCANCODE_RSHIFT, VK::Shift},
    {SDL_SCANCODE_LALT, VK::Menu},
    {SDL_SCANCODE_RALT, VK::Menu},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_MENU, 93},
}};

// The digit row with Shift on a UK keyboard, digits 0 to 9.
constexpr std::array<std::string_view, 10> kShiftedDigits = {")", "!", "'", "\u00a3", "$",
                                                             "%", "^", "&", "*",      "("};

// Indexed by the code's distance from 'A', so the order must stay alphabetical and in step with
// the capitals below. The entries view string literals, which is why the views handed out stay
// valid for the whole run.
constexpr std::array<std::string_view, 26> kLower = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                     "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                     "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr std::array<std::string_view, 26> kUpper = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                     "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                     "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::array<std::string_view, 10> kDigits = {"0", "1", "2", "3", "4",
                                                      "5", "6", "7", "8", "9"};

// One row holds both texts of a key; the second is used for any modifier, not just Shift.
struct Punctuation {
    int32_t keyCode;
    std::string_view plain;
    std::string_view shifted;
};
// Searched from the front by key code, so a code should appear once: a second row for it would
// never be reached. Shift has an empty row because without it the key would fall through to the
// final return and add a space whenever the mask is nonzero.
constexpr std::array<Punctuation, 15> kPunctuation = {{
    {VK::Decimal, ".", "."},
    {VK::Space, " ", " "},
    {VK::Shift, "", ""},
    {186, ";", ":"},
    {187, "=", "+"},
    {188, ",", "<"},
    {189, "-", "_"},
    {190, ".", ">"},
    {191, "/", "?"},
    {192, "'", "@"},
    {219, "[", "{"},
    {220, "\\", "|"},
    {221, "]", "}"},
    {222, "#", "~"},
    {223, "`", "\u00ac"},
}};

}  // namespace

// The ranges are tried before the table. Left and right modifiers share one code, and both Enter
// keys give 13, so the result can't be turned back into a scancode.
int32_t VirtualKeyFromScancode(int32_t scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    // SDL places 0 after 9, while the character codes place it before 1, so the offset used for 1
    // to 9 can't cover it.
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK::F1 + (scancode - SDL_SCANCODE_F1);
    // Keypad 1 to 9 become 97 to 105, so keypad 5 gives 97 + 4 = 101. Keypad 0 follows 9 in SDL's
    // order and gets its 96 from the table.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return 97 + (scancode - SDL_SCANCODE_KP_1);
    for (const auto& [code, vk] : kNamedKeys)
        if (code == scancode) return vk;
    // KeyDown and KeyUp in the panel drop code 0, so an unmapped key does nothing there.
    return 0;
}

// Either side's key sets the bit: left Shift with right Ctrl gives 1 | 2 = 3. Caps Lock and Num
// Lock bits are left out, which matters because KeyDown compares the mask for equality with 0 and
// with Ctrl alone.
int32_t ModifierMask(int32_t sdlKeymod) {
    int32_t mask = 0;
    if (sdlKeymod & KMOD_SHIFT) mask |= kShiftMask;
    if (sdlKeymod & KMOD_CTRL) mask |= kCtrlMask;
    if (sdlKeymod & KMOD_ALT) mask |= kAltMask;
    return mask;
}

// SDL numbers its buttons left 1, middle 2, right 3 and its state mask bits
// likewise; the panel's masks put right before middle.
int32_t MouseButtonCode(int32_t sdlButton) {
    switch (sdlButton) {
        case 1: return kLeftButton;
        case 2: return kMiddleButton;
        case 3: return kRightButton;
        default: return 0;
    }
}

// Bits change place here: left and right held arrive as 1 | 4 = 5 and leave as 1 | 2 = 3, while
// middle alone goes from 2 to 4. Higher bits, such as those of side buttons, are dropped.
int32_t MouseButtonMask(uint32_t sdlButtonState) {
    int32_t mask = 0;
    if (sdlButtonState & 1u) mask |= kLeftButton;
    if (sdlButtonState & 2u) mask |= kMiddleButton;
    if (sdlButtonState & 4u) mask |= kRightButton;
    return mask;
}

std::string_view KeyCodeToChar(int32_t keyCode, int32_t shift) {
    const bool shifted = shift != 0;
    if (keyCode >= 'A' && keyCode <= 'Z') {
        const auto i = static_cast<size_t>(keyCode - 'A');
        return shifted ? kUpper[i] : kLower[i];
    }
    if (keyCode >= '0' && keyCode <= '9') {
        const auto i = static_cast<size_t>(keyCode - '0');
        return shifted ? kShiftedDigits[i] : kDigits[i];
    }
    for (const Punctuation& p : kPunctuation)
        if (p.keyCode == keyCode) return shifted ? p.shifted : p.plain;
    // Keys without a character still add a space when a modifier is held.
    return shifted ? " " : "";
}

}  // namespace orvex::input
