/*
 * Checks how SDL scancodes, modifier bits and mouse buttons become the key codes and masks the
 * panel input works with, and how key codes become typed characters. The scancode and character
 * tests walk tables and name the failing input, so one bad row does not hide the rows after it.
 * The tests share no state and can run in any order.
 */
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "input/key_codes.h"

namespace orvex::input {
namespace {

TEST(KeyCodes, ScancodesBecomeUkVirtualKeys) {
    struct Case {
        int32_t scancode;
        int32_t vk;
    };
    // The mapping cannot be turned round: both Shift keys give 16, and two scancodes give 222. The
    // last three rows pin 0 as the answer for a scancode without a code, a negative number
    // included.
    const Case cases[] = {
        {SDL_SCANCODE_A, 65},
        {SDL_SCANCODE_Z, 90},
        {SDL_SCANCODE_0, 48},
        {SDL_SCANCODE_1, 49},
        {SDL_SCANCODE_9, 57},
        {SDL_SCANCODE_F1, 112},
        {SDL_SCANCODE_F8, 119},
        {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_BACKSPACE, 8},
        {SDL_SCANCODE_DELETE, 46},
        {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_PAGEUP, 33},
        {SDL_SCANCODE_PAGEDOWN, 34},
        {SDL_SCANCODE_END, 35},
        {SDL_SCANCODE_HOME, 36},
        {SDL_SCANCODE_LEFT, 37},
        {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},
        {SDL_SCANCODE_DOWN, 40},
        {SDL_SCANCODE_KP_PLUS, 107},
        {SDL_SCANCODE_KP_MINUS, 109},
        {SDL_SCANCODE_KP_PERIOD, 110},
        {SDL_SCANCODE_KP_1, 97},
        {SDL_SCANCODE_KP_0, 96},
        {SDL_SCANCODE_LSHIFT, 16},
        {SDL_SCANCODE_RSHIFT, 16},
        {SDL_SCANCODE_SEMICOLON, 186},
        {SDL_SCANCODE_EQUALS, 187},
        {SDL_SCANCODE_COMMA, 188},
        {SDL_SCANCODE_MINUS, 189},
        {SDL_SCANCODE_PERIOD, 190},
        {SDL_SCANCODE_SLASH, 191},
        {SDL_SCANCODE_APOSTROPHE, 192},
        {SDL_SCANCODE_LEFTBRACKET, 219},
        {SDL_SCANCODE_NONUSBACKSLASH, 220},
        {SDL_SCANCODE_RIGHTBRACKET, 221},
        {SDL_SCANCODE_NONUSHASH, 222},
        {SDL_SCANCODE_BACKSLASH, 222},
        {SDL_SCANCODE_GRAVE, 223},
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F13, 0},
        {-5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.vk) << "scancode " << c.scancode;
}

TEST(KeyCodes, ModifiersAndButtonsTakeTheClassicMasks) {
    EXPECT_EQ(ModifierMask(KMOD_NONE), 0);
    EXPECT_EQ(ModifierMask(KMOD_LSHIFT), 1);
    EXPECT_EQ(ModifierMask(KMOD_RCTRL), 2);
    EXPECT_EQ(ModifierMask(KMOD_LALT), 4);
    // The side of a key does not matter and the masks add up: left Ctrl 2 and right Shift 1 give
    // 3.
    EXPECT_EQ(ModifierMask(KMOD_LCTRL | KMOD_RSHIFT), 3);
    // Lock keys are no modifiers: Ctrl+P with Num Lock on is still Ctrl alone.
    EXPECT_EQ(ModifierMask(KMOD_CTRL | KMOD_NUM | KMOD_CAPS), 2);

    EXPECT_EQ(MouseButtonCode(1), kLeftButton);
    EXPECT_EQ(MouseButtonCode(2), kMiddleButton);
    EXPECT_EQ(MouseButtonCode(3), kRightButton);
    EXPECT_EQ(MouseButtonCode(4), 0);
    // The argument is SDL's button state, with bit 1 << (button - 1), so 4u means button 3, the
    // right one.
    EXPECT_EQ(MouseButtonMask(1u), kLeftButton);
    EXPECT_EQ(MouseButtonMask(4u), kRightButton);
    EXPECT_EQ(MouseButtonMask(1u | 2u | 4u), 7);
}

TEST(KeyCodes, KeyToCharacterTable) {
    struct Case {
        int32_t key;
        const char* plain;
        const char* shifted;
    };
    // Keys without a character differ by modifier: 112, 13, 0 and -1 give nothing when plain but a
    // space when shifted, while 16 gives nothing in both forms.
    const Case cases[] = {
        {65, "a", "A"},   {90, "z", "Z"},      {48, "0", ")"},  {49, "1", "!"},
        {50, "2", "'"},   {51, "3", "\u00a3"}, {52, "4", "$"},  {54, "6", "^"},
        {57, "9", "("},   {110, ".", "."},     {32, " ", " "},  {16, "", ""},
        {186, ";", ":"},  {187, "=", "+"},     {188, ",", "<"}, {189, "-", "_"},
        {190, ".", ">"},  {191, "/", "?"},     {192, "'", "@"}, {219, "[", "{"},
        {220, "\\", "|"}, {221, "]", "}"},     {222, "#", "~"}, {223, "`", "\u00ac"},
        {112, "", " "},   {13, "", " "},       {0, "", " "},    {-1, "", " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeToChar(c.key, 0), c.plain) << c.key;
        // Any modifier, not only Shift, selects the second form.
        EXPECT_EQ(KeyCodeToChar(c.key, 1), c.shifted) << c.key;
        // Mask 4 is Alt, as the modifier test above shows.
        EXPECT_EQ(KeyCodeToChar(c.key, 4), c.shifted) << c.key;
    }
}

}  // namespace
}  // namespace orvex::input
