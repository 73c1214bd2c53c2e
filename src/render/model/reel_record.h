#pragma once
// One reel: geometry, band, lamps, lighting, opto window and bounce settings
// as the layout stores them, and the live stepper state the reel drivers and
// the panel's reel dragging keep.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::render {

inline constexpr int32_t kReelCount = 6;
// The reel renderers draw a reel whose ReelSteps is 0 with this many steps.
inline constexpr int32_t kDefaultReelSteps = 96;

struct ReelRecord {
    float ReelX = 0.0f;  // window's left edge; a disc's centre
    float ReelY = 0.0f;
    int32_t ReelH = 0;
    int32_t ReelW = 0;
    int32_t ReelSteps = 0;    // motor steps per turn of the band
    int32_t ReelVisSeg = 0;   // steps of band visible in the window
    int32_t ReelMaskSeg = 0;  // lamp bands of the "Normal" lighting
    int32_t ReelLampsEnable = 0;
    int32_t ReelLampA = 0;
    int32_t ReelLampB = 0;
    int32_t ReelLampC = 0;
    int32_t ReelOptoInv = 0;
    int32_t ReelReverse = 0;
    int32_t ReelOffset = 0;  // steps added to the position when drawing
    int32_t ReelOptoS = 0;
    int32_t ReelOptoE = 0;
    int32_t ReelBackBright = 0;
    int32_t ReelDualColR1 = 0;
    int32_t ReelDualColR2 = 0;
    int32_t ReelDualColG1 = 0;
    int32_t ReelDualColG2 = 0;
    int32_t ReelDualColB1 = 0;
    int32_t ReelDualColB2 = 0;
    int32_t ReelType = 0;   // a ReelType
    int32_t ReelStyle = 0;  // a ReelStyle
    int32_t ReelFloAbove = 0;
    int32_t ReelFloBelow = 0;
    int32_t ReelSymbolBright = 0;
    int32_t ReelMaxOnBright = 0;
    int32_t ReelMinOnBright = 0;
    int32_t ReelLightingStyle = 0;  // a ReelLightingStyle
    int32_t ReelBounceMax = 0;
    int32_t ReelBounceMin = 0;
    int32_t ReelBounceMaxOffset = 0;
    int32_t ReelSelected = 0;                  // live: selected in edit mode
    int32_t ReelCoilPattern = 0;               // live: last coil pattern written
    std::array<int32_t, 8> ReelCoilHistory{};  // live: the patterns before, newest first
    int32_t ReelStepCount = 0;                 // live: step counter before wrapping
    int32_t ReelPosition = 0;                  // live: current step, 0 to ReelSteps - 1
    int32_t ReelNewPhase = 0;                  // live: motor phase 0-7 of the last pattern
    int32_t ReelPhase = 0;                     // live: motor phase before it
    int32_t ReelOpto = 0;                      // live: opto state of the Starpoint driver
    int32_t ReelPreviewLampMask = 0;           // the designer's "Preview Lamp Mask"
    int32_t ReelDragActive = 0;                // live: the player turns the reel
    int32_t ReelSpareA = 0;                    // carried by saved states only
    int32_t ReelDragPosition = 0;
    int32_t ReelDragStart = 0;
    int32_t ReelDragGrabX = 0;
    int32_t ReelDragGrabY = 0;
    int32_t ReelSpareB = 0;  // carried by saved states only
    int32_t ReelDragMouseX = 0;
    int32_t ReelDragMouseY = 0;
    int32_t ReelBounceEnable = 0;
    int32_t ReelBounceActive = 0;  // live: a bounce is running
    int32_t ReelSpareC = 0;        // carried by saved states only
    int32_t ReelBounceTimer = 0;
    int32_t ReelBounceOffset = 0;
    int32_t ReelBounceAmplitude = 0;
    std::array<int32_t, 16> ReelBounceTable{};
    int32_t ReelBounceTrigger = 0;
    int32_t ReelBounceIndex = 0;
    int32_t ReelRestOffset = 0;
    int32_t ReelBounceSpeed = 0;  // cycles per bounce step; below 1 the driver's default
    int32_t ReelStepInterval = 0;
    int32_t ReelPrevStepInterval = 0;
    int32_t ReelStepTimer = 0;
    int32_t ReelInertia = 0;  // shown by the hardware views; nothing computes it
    int32_t ReelSpeed = 0;
    int32_t ReelPrevSpeed = 0;
    int32_t ReelStopped = 0;
    int32_t ReelDirection = 0;
};

enum class ReelType : int32_t {
    Invisible = 0,
    StandardReel = 1,
    DiscReel = 2,
    BeltReel = 3,
    DiceUnit = 4
};
inline constexpr std::array<std::string_view, 5> ReelTypeNames = {
    "Invisible", "Standard Reel", "Disc Reel", "Belt Reel", "Dice Unit"};

// The designer's list texts of ReelStyle and ReelLightingStyle depend on the
// reel type; an unknown type has the texts of the invisible reel (none).
std::span<const std::string_view> ReelStyleNames(int32_t reelType);
std::span<const std::string_view> ReelLightingStyleNames(int32_t reelType);

}  // namespace orvex::render

namespace orvex::machine {

template <>
struct RecordTraits<render::ReelRecord> {
    using R = render::ReelRecord;
    static constexpr std::string_view kName = "ReelRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::Instance;
    static constexpr int32_t kCellCount = 93;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr uint8_t C = FieldFlag::Cleared;
    static constexpr uint8_t SC = S | C;
    static constexpr auto kFields = std::array{
        Field<&R::ReelX>(0, "ReelX", SC),
        Field<&R::ReelY>(1, "ReelY", SC),
        Field<&R::ReelH>(2, "ReelH", SC),
        Field<&R::ReelW>(3, "ReelW", SC),
        Field<&R::ReelSteps>(4, "ReelSteps", SC),
        Field<&R::ReelVisSeg>(5, "ReelVisSeg", SC),
        Field<&R::ReelMaskSeg>(6, "ReelMaskSeg", SC),
        Field<&R::ReelLampsEnable>(7, "ReelLampsEnable", SC),
        Field<&R::ReelLampA>(8, "ReelLampA", SC),
        Field<&R::ReelLampB>(9, "ReelLampB", SC),
        Field<&R::ReelLampC>(10, "ReelLampC", SC),
        Field<&R::ReelOptoInv>(11, "ReelOptoInv", SC),
        Field<&R::ReelReverse>(12, "ReelReverse", SC),
        Field<&R::ReelOffset>(13, "ReelOffset", SC),
        Field<&R::ReelOptoS>(14, "ReelOptoS", SC),
        Field<&R::ReelOptoE>(15, "ReelOptoE", SC),
        Field<&R::ReelBackBright>(16, "ReelBackBright", SC),
        Field<&R::ReelDualColR1>(17, "ReelDualColR1", SC),
        Field<&R::ReelDualColR2>(18, "ReelDualColR2", SC),
        Field<&R::ReelDualColG1>(19, "ReelDualColG1", SC),
        Field<&R::ReelDualColG2>(20, "ReelDualColG2", SC),
        Field<&R::ReelDualColB1>(21, "ReelDualColB1", SC),
        Field<&R::ReelDualColB2>(22, "ReelDualColB2", SC),
        Field<&R::ReelType>(23, "ReelType", SC),
        Field<&R::ReelStyle>(24, "ReelStyle", SC),
        Field<&R::ReelFloAbove>(25, "ReelFloAbove", SC),
        Field<&R::ReelFloBelow>(26, "ReelFloBelow", SC),
        Field<&R::ReelSymbolBright>(27, "ReelSymbolBright", SC),
        Field<&R::ReelMaxOnBright>(28, "ReelMaxOnBright", SC),
        Field<&R::ReelMinOnBright>(29, "ReelMinOnBright", SC),
        Field<&R::ReelLightingStyle>(30, "ReelLightingStyle", SC),
        Field<&R::ReelBounceMax>(31, "ReelBounceMax", SC),
        Field<&R::ReelBounceMin>(32, "ReelBounceMin", S),
        Field<&R::ReelBounceMaxOffset>(33, "ReelBounceMaxOffset", SC),
        Field<&R::ReelSelected>(34, "ReelSelected", C),
        Field<&R::ReelCoilPattern>(35, "ReelCoilPattern"),
        Field<&R::ReelCoilHistory>(36, "ReelCoilHistory"),
        Field<&R::ReelStepCount>(44, "ReelStepCount"),
        Field<&R::ReelPosition>(45, "ReelPosition"),
        Field<&R::ReelNewPhase>(46, "ReelNewPhase"),
        Field<&R::ReelPhase>(47, "ReelPhase"),
        Field<&R::ReelOpto>(48, "ReelOpto"),
        Field<&R::ReelPreviewLampMask>(49, "ReelPreviewLampMask"),
        Field<&R::ReelDragActive>(50, "ReelDragActive", C),
        Field<&R::ReelSpareA>(51, "ReelSpareA"),
        Field<&R::ReelDragPosition>(52, "ReelDragPosition"),
        Field<&R::ReelDragStart>(53, "ReelDragStart"),
        Field<&R::ReelDragGrabX>(54, "ReelDragGrabX"),
        Field<&R::ReelDragGrabY>(55, "ReelDragGrabY"),
        Field<&R::ReelSpareB>(56, "ReelSpareB"),
        Field<&R::ReelDragMouseX>(57, "ReelDragMouseX"),
        Field<&R::ReelDragMouseY>(58, "ReelDragMouseY"),
        Field<&R::ReelBounceEnable>(59, "ReelBounceEnable", S),
        Field<&R::ReelBounceActive>(60, "ReelBounceActive", C),
        Field<&R::ReelSpareC>(61, "ReelSpareC"),
        Field<&R::ReelBounceTimer>(62, "ReelBounceTimer", C),
        Field<&R::ReelBounceOffset>(63, "ReelBounceOffset", C),
        Field<&R::ReelBounceAmplitude>(64, "ReelBounceAmplitude"),
        Field<&R::ReelBounceTable>(65, "ReelBounceTable"),
        Field<&R::ReelBounceTrigger>(81, "ReelBounceTrigger"),
        Field<&R::ReelBounceIndex>(82, "ReelBounceIndex"),
        Field<&R::ReelRestOffset>(83, "ReelRestOffset", C),
        Field<&R::ReelBounceSpeed>(84, "ReelBounceSpeed", S),
        Field<&R::ReelStepInterval>(85, "ReelStepInterval"),
        Field<&R::ReelPrevStepInterval>(86, "ReelPrevStepInterval"),
        Field<&R::ReelStepTimer>(87, "ReelStepTimer"),
        Field<&R::ReelInertia>(88, "ReelInertia"),
        Field<&R::ReelSpeed>(89, "ReelSpeed"),
        Field<&R::ReelPrevSpeed>(90, "ReelPrevSpeed"),
        Field<&R::ReelStopped>(91, "ReelStopped"),
        Field<&R::ReelDirection>(92, "ReelDirection"),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
