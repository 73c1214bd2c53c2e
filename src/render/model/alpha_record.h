#pragma once
// The 16-character alphanumeric display. Record 0 is the display and also
// holds the live state of the serial display controller that the MPU4, MPU3,
// M1, System 85 and System 83 receivers drive; record 1 is a second placement
// that shows record 0's characters.

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::render {

inline constexpr int32_t kAlphaCount = 2;
inline constexpr int32_t kAlphaPositions = 16;

struct AlphaRecord {
    float AlphaX = 0.0f;
    float AlphaY = 0.0f;
    int32_t AlphaH = 0;       // character height
    int32_t AlphaW = 0;       // width of one character cell
    int32_t AlphaSpareA = 0;  // carried by saved states only
    int32_t AlphaSpareB = 0;  // carried by saved states only
    int32_t AlphaVisible = 0;
    int32_t AlphaReverse = 0;  // record 0's value governs both records
    int32_t FontPicH = 0;      // carried through load and save only
    int32_t FontPicW = 0;      // carried through load and save only
    int32_t AlphaColour = 0;   // recomputed in record 0 by the renderers each frame
    int32_t AlphaColourR = 0;
    int32_t AlphaColourG = 0;
    int32_t AlphaColourB = 0;
    int32_t AlphaBackBright = 0;
    int32_t AlphaGlassBright = 0;
    int32_t AlphaGlassExtH = 0;   // extra glass height, half above and half below
    int32_t AlphaGlassExtW = 0;   // extra glass width, half on each side
    int32_t AlphaGfxType = 0;     // live, record 0: an AlphaGfxType
    int32_t AlphaBrightness = 0;  // live, record 0: brightness code 0-31
    int32_t AlphaSelected = 0;    // live: selected in edit mode
    std::array<int32_t, kAlphaPositions> AlphaSpareChars{};  // carried by saved states only
    // The serial display controller (record 0 only).
    int32_t AlphaClockPrev = 0;          // clock line at the previous receiver call
    int32_t AlphaClock = 0;              // clock line now
    std::array<int32_t, 8> AlphaBits{};  // bits of the byte being received, bit 7 first
    int32_t AlphaBitCount = 0;           // bits received, 0-7
    int32_t AlphaByte = 0;               // the last complete byte
    int32_t AlphaCursor = 0;             // position 0-15 written next
    std::array<int32_t, kAlphaPositions> AlphaChars{};  // six-bit character codes
    std::array<int32_t, kAlphaPositions> AlphaPunct{};  // 0x2C comma, 0x2E point
    int32_t AlphaDigitCount = 0;                        // positions shown, 1-16
};

enum class AlphaGfxType : int32_t {
    Alpha1 = 0,
    Alpha2 = 1,
    Alpha3 = 2,
    Alpha4 = 3,
    FastRotate = 4
};
inline constexpr std::array<std::string_view, 5> AlphaGfxTypeNames = {
    "Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4", "Fast Rotate"};

// Drawing level 5-63 of each brightness code 0-31 of the display controller.
inline constexpr std::array<int32_t, 32> AlphaBrightTable = {
    5,  10, 15, 19, 22, 25, 28, 30, 32, 34, 36, 38, 40, 41, 43, 44,
    46, 47, 49, 50, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

inline constexpr int32_t kAlphaComma = 0x2C;
inline constexpr int32_t kAlphaPoint = 0x2E;
// What a character write leaves in AlphaPunct: neither comma nor point.
inline constexpr int32_t kAlphaNoMark = 6;

// What the command bytes 0x80-0x9F do: nothing on the MPU4, MPU3 and M1
// receivers; on the System 85 and System 83 receivers they set the cursor.
enum class SerialAlphaCommand : uint8_t { IgnoreLowCommands, LowCommandsSetCursor };

// Blank display, cursor and clock at 0, brightness code 31. Leaves
// AlphaByte, AlphaDigitCount and the other cells alone.
void ResetAlphaDisplay(AlphaRecord& display);

// One receiver call of the clocked serial line: a low reset line resets the
// display; otherwise a falling clock edge shifts in one data bit, and the
// eighth bit completes a byte, which is handled at once.
void AlphaSerialInput(AlphaRecord& display, bool resetHigh, bool clockHigh, bool dataHigh,
                      SerialAlphaCommand commands);

// Handles one complete byte: a character (bit 7 clear) or a command.
void AlphaHandleByte(AlphaRecord& display, uint8_t byte, SerialAlphaCommand commands);

}  // namespace orvex::render

namespace orvex::machine {

template <>
struct RecordTraits<render::AlphaRecord> {
    using R = render::AlphaRecord;
    static constexpr std::string_view kName = "AlphaRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::Instance;
    static constexpr int32_t kCellCount = 83;
    static constexpr uint8_t S = FieldFlag::Stored;
    // The emulator clear zeroes these in record 0 only.
    static constexpr uint8_t C = FieldFlag::Cleared;
    static constexpr uint8_t SC = S | C;
    static constexpr auto kFields = std::array{
        Field<&R::AlphaX>(0, "AlphaX", SC),
        Field<&R::AlphaY>(1, "AlphaY", SC),
        Field<&R::AlphaH>(2, "AlphaH", SC),
        Field<&R::AlphaW>(3, "AlphaW", SC),
        Field<&R::AlphaSpareA>(4, "AlphaSpareA"),
        Field<&R::AlphaSpareB>(5, "AlphaSpareB"),
        Field<&R::AlphaVisible>(6, "AlphaVisible", SC),
        Field<&R::AlphaReverse>(7, "AlphaReverse", S),
        Field<&R::FontPicH>(8, "FontPicH", S),
        Field<&R::FontPicW>(9, "FontPicW", S),
        Field<&R::AlphaColour>(10, "AlphaColour", SC),
        Field<&R::AlphaColourR>(11, "AlphaColourR", SC),
        Field<&R::AlphaColourG>(12, "AlphaColourG", SC),
        Field<&R::AlphaColourB>(13, "AlphaColourB", SC),
        Field<&R::AlphaBackBright>(14, "AlphaBackBright", S),
        Field<&R::AlphaGlassBright>(15, "AlphaGlassBright", SC),
        Field<&R::AlphaGlassExtH>(16, "AlphaGlassExtH", SC),
        Field<&R::AlphaGlassExtW>(17, "AlphaGlassExtW", SC),
        Field<&R::AlphaGfxType>(18, "AlphaGfxType"),
        Field<&R::AlphaBrightness>(19, "AlphaBrightness"),
        Field<&R::AlphaSelected>(20, "AlphaSelected", C),
        Field<&R::AlphaSpareChars>(21, "AlphaSpareChars"),
        Field<&R::AlphaClockPrev>(37, "AlphaClockPrev"),
        Field<&R::AlphaClock>(38, "AlphaClock"),
        Field<&R::AlphaBits>(39, "AlphaBits"),
        Field<&R::AlphaBitCount>(47, "AlphaBitCount"),
        Field<&R::AlphaByte>(48, "AlphaByte"),
        Field<&R::AlphaCursor>(49, "AlphaCursor"),
        Field<&R::AlphaChars>(50, "AlphaChars"),
        Field<&R::AlphaPunct>(66, "AlphaPunct"),
        Field<&R::AlphaDigitCount>(82, "AlphaDigitCount"),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
