#pragma once
// One lamp of the layout, which may also be a button, a coin slot and a key
// shortcut: its layout values, the carried presentation of the classic lamp,
// and the live state the boards and the brightness rule write.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::render {

inline constexpr int32_t kLampCount = 256;
inline constexpr int32_t kLampSlots = 5;

struct LampRecord {
    float LampX = 0.0f;  // canvas x of the top-left corner
    float LampY = 0.0f;
    int32_t LampTS = 0;  // carried through load and save only
    int32_t LampH = 0;
    int32_t LampW = 0;
    int32_t LampShortCutEnable = 0;  // the designer's tick; keys match on the code alone
    int32_t LampShortCutCode = 0;    // virtual-key code of the shortcut
    int32_t LampCoinEnable = 0;
    int32_t LampCoinValue = 0;  // a LampCoinType
    int32_t LampButtonEnable = 0;
    int32_t LampButtonValue = 0;  // switch 0-63 a press closes in the current profile
    int32_t LampBlendable = 0;    // a LampBlendMode
    int32_t LampTransparent = 0;  // alpha test while the artwork is drawn
    std::string LampText;         // carried through load and save only
    int32_t LampDrawType = 0;     // a LampDrawType
    int32_t LampBGSelect = 0;     // Back On layer 0-3 of the lit artwork
    int32_t LampInGroup = 0;      // the lamp renderer skips the lamp
    float LampColR = 0.0f;        // lit tint, 0-255
    float LampColG = 0.0f;
    float LampColb = 0.0f;
    // The classic lamp: carried from the file through the designer's save.
    std::array<int32_t, kLampSlots> LampLabelX{};
    std::array<int32_t, kLampSlots> LampLabelY{};
    std::array<int32_t, kLampSlots> LampLabelH{};
    std::array<int32_t, kLampSlots> LampLabelW{};
    int32_t LampClassicColourOn = 0;
    int32_t LampClassicColourOff = 0;
    int32_t LampClassicColourOnLIndex = 0;
    int32_t LampClassicColourOffLIndex = 0;
    std::array<int32_t, kLampSlots> LampClassicFontColourLIndex{};
    std::array<int32_t, kLampSlots> LampClassicFontColour{};
    std::array<std::string, kLampSlots> LampClassicText{};
    std::array<std::string, kLampSlots> LampClassicFontName{};
    std::array<int32_t, kLampSlots> LampClassicFontSizeLIndex{};
    std::array<int32_t, kLampSlots> LampClassicFontSize{};
    std::array<int32_t, kLampSlots> LampClassicFontBold{};
    std::array<int32_t, kLampSlots> LampClassicFontItalic{};
    std::array<int32_t, kLampSlots> LampClassicFontUnderline{};
    std::array<int32_t, kLampSlots> LampClassicFontStrikeThru{};
    int32_t LampClassicShape = 0;
    int32_t LampClassicBorderEnable = 0;
    int32_t LampClassicBorderColour = 0;
    // Edit mode and live state.
    int32_t LampSelected = 0;
    int32_t LampLit = 0;          // 1 while the level is above 0
    double LampBrightness = 0.0;  // drawing brightness 129-255
    int32_t LampLevel = 0;        // -63 to 63 from the brightness rule
    int32_t LampPrevLevel = 0;    // LampLevel of the previous frame
    int32_t LampStoredLevel = 0;  // kept by the brightness rule while dark
    int32_t LampOnTimeHeld = 0;   // driven cycles of the last lit period
    int32_t LampOnTime = 0;       // driven-time accumulator, falls while dark
    int32_t LampOffTime = 0;      // cycles since last driven
    int32_t LampLastOnTime = 0;   // LampOnTime at the previous strobe
    int32_t LampSpare = 0;        // zeroed by the lamp resets; nothing computes it
    int32_t LampFadeStep = 0;     // LampFadeTime / 63, rounded
    int32_t LampGlowStep = 0;     // LampGlowTime / 63, rounded
    int32_t LampFadeTime = 0;     // cycles to fade from full to dark (board option)
    int32_t LampGlowTime = 0;     // cycles to glow from dark to full (board option)
};

// The lamp integration holds LampOnTime and LampOffTime within these.
inline constexpr int32_t kLampTimeLimit = 5000000;

enum class LampDrawType : int32_t { Invisible = 0, Classic = 1, OldDX = 2, NewDX = 3 };
inline constexpr std::array<std::string_view, 4> LampDrawTypeNames = {"Invisible", "Classic",
                                                                      "OldDX", "NewDX"};

enum class LampBlendMode : int32_t {
    Disable = 0,
    BlendColours = 1,
    BlendColoursInverse = 2,
    BlendAlpha = 3,
    BlendAlphaInverse = 4,
};
inline constexpr std::array<std::string_view, 5> LampBlendModeNames = {
    "Disable", "Blend Colours", "Blend Colours Inverse", "Blend Alpha", "Blend Alpha Inverse"};

enum class LampCoinType : int32_t {
    MarsPound = 0,
    Mars50p = 1,
    Mars20p = 2,
    Mars10p = 3,
    MarsCoin5 = 4,
    MarsCoin6 = 5,
    S10Coin1 = 6,
    S10Coin2 = 7,
    S10Coin3 = 8,
};
inline constexpr std::array<std::string_view, 9> LampCoinTypeNames = {
    "Mars \u00a31", "Mars 50p",   "Mars 20p",   "Mars 10p",  "Mars Coin 5",
    "Mars Coin 6",  "S10 Coin 1", "S10 Coin 2", "S10 Coin 3"};

}  // namespace orvex::render

namespace orvex::machine {

template <>
struct RecordTraits<render::LampRecord> {
    using L = render::LampRecord;
    static constexpr std::string_view kName = "LampRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::Instance;
    static constexpr int32_t kCellCount = 113;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr uint8_t C = FieldFlag::Cleared;
    static constexpr uint8_t SC = S | C;
    static constexpr uint8_t SN = S | FieldFlag::NullText;
    static constexpr auto kFields = std::array{
        Field<&L::LampX>(0, "LampX", SC),
        Field<&L::LampY>(1, "LampY", SC),
        Field<&L::LampTS>(2, "LampTS", S),
        Field<&L::LampH>(3, "LampH", SC),
        Field<&L::LampW>(4, "LampW", SC),
        Field<&L::LampShortCutEnable>(5, "LampShortCutEnable", SC),
        Field<&L::LampShortCutCode>(6, "LampShortCutCode", SC),
        Field<&L::LampCoinEnable>(7, "LampCoinEnable", SC),
        Field<&L::LampCoinValue>(8, "LampCoinValue", SC),
        Field<&L::LampButtonEnable>(9, "LampButtonEnable", SC),
        Field<&L::LampButtonValue>(10, "LampButtonValue", SC),
        Field<&L::LampBlendable>(11, "LampBlendable", SC),
        Field<&L::LampTransparent>(12, "LampTransparent", S),
        Field<&L::LampText>(13, "LampText", S),
        Field<&L::LampDrawType>(14, "LampDrawType", SC),
        Field<&L::LampBGSelect>(15, "LampBGSelect", SC),
        Field<&L::LampInGroup>(16, "LampInGroup", S),
        Field<&L::LampColR>(17, "LampColR", SC),
        Field<&L::LampColG>(18, "LampColG", SC),
        Field<&L::LampColb>(19, "LampColb", SC),
        Field<&L::LampLabelX>(20, "LampLabelX", S),
        Field<&L::LampLabelY>(25, "LampLabelY", S),
        Field<&L::LampLabelH>(30, "LampLabelH", S),
        Field<&L::LampLabelW>(35, "LampLabelW", S),
        Field<&L::LampClassicColourOn>(40, "LampClassicColourOn", S),
        Field<&L::LampClassicColourOff>(41, "LampClassicColourOff", S),
        Field<&L::LampClassicColourOnLIndex>(42, "LampClassicColourOnLIndex", S),
        Field<&L::LampClassicColourOffLIndex>(43, "LampClassicColourOffLIndex", S),
        Field<&L::LampClassicFontColourLIndex>(44, "LampClassicFontColourLIndex", S),
        Field<&L::LampClassicFontColour>(49, "LampClassicFontColour", S),
        Field<&L::LampClassicText>(54, "LampClassicText", SN),
        Field<&L::LampClassicFontName>(59, "LampClassicFontName", SN),
        Field<&L::LampClassicFontSizeLIndex>(64, "LampClassicFontSizeLIndex", S),
        Field<&L::LampClassicFontSize>(69, "LampClassicFontSize", S),
        Field<&L::LampClassicFontBold>(74, "LampClassicFontBold", S),
        Field<&L::LampClassicFontItalic>(79, "LampClassicFontItalic", S),
        Field<&L::LampClassicFontUnderline>(84, "LampClassicFontUnderline", S),
        Field<&L::LampClassicFontStrikeThru>(89, "LampClassicFontStrikeThru", S),
        Field<&L::LampClassicShape>(94, "LampClassicShape", S),
        Field<&L::LampClassicBorderEnable>(95, "LampClassicBorderEnable", S),
        Field<&L::LampClassicBorderColour>(96, "LampClassicBorderColour", S),
        Field<&L::LampSelected>(97, "LampSelected", C),
        Field<&L::LampLit>(98, "LampLit", C),
        Field<&L::LampBrightness>(99, "LampBrightness", C),
        Field<&L::LampLevel>(101, "LampLevel", C),
        Field<&L::LampPrevLevel>(102, "LampPrevLevel", C),
        Field<&L::LampStoredLevel>(103, "LampStoredLevel"),
        Field<&L::LampOnTimeHeld>(104, "LampOnTimeHeld"),
        Field<&L::LampOnTime>(105, "LampOnTime", C),
        Field<&L::LampOffTime>(106, "LampOffTime", C),
        Field<&L::LampLastOnTime>(107, "LampLastOnTime", C),
        Field<&L::LampSpare>(108, "LampSpare", C),
        Field<&L::LampFadeStep>(109, "LampFadeStep"),
        Field<&L::LampGlowStep>(110, "LampGlowStep"),
        Field<&L::LampFadeTime>(111, "LampFadeTime", C),
        Field<&L::LampGlowTime>(112, "LampGlowTime", C),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
