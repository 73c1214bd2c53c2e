#pragma once
// How the panel window shows the 2048 x 2048 layout canvas: scale, scroll and
// its limits, how the scale is chosen, the display switches and the on-screen
// message. A canvas point (cx, cy) is drawn at window point
// ((cx - ScrollX) x Scale, (cy - ScrollY) x Scale).

#include <cstdint>
#include <string>
#include <string_view>

#include "render/model/layout_settings.h"

namespace orvex::render {

enum class ScalingMode : int32_t { Disabled = 0, NativeResolution = 1, MachineSize = 2 };

struct ViewState {
    float Scale = 1.0f;  // window pixels per canvas pixel
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    int32_t ScrollMaxX = 0;
    int32_t ScrollMaxY = 0;
    int32_t ScalingMode = 0;  // a ScalingMode; the launcher's choice at start
    int32_t FitToWidth = 0;   // 1 fit the window width, 0 its height
    int32_t AntiAliasOn = 0;  // the launcher's anti-aliasing list index
    int32_t AlphaFilterMode = 0;
    int32_t SegFilterMode = 0;
    int32_t SpeedMeterOn = 0;
    std::string MessageText;
    int32_t MessageShown = 0;
    int32_t ShortcutHelpHeld = 0;  // 255 while F1 is held
    // Counts the messages shown, so the message timer tells a new message
    // from the one it is already timing.
    uint32_t MessageNumber = 0;

    // Shows a message over the panel; the message timer hides it.
    void ShowMessage(std::string_view text);
};

// The panel window's size in pixels.
struct WindowSize {
    float ResX = 0.0f;
    float ResY = 0.0f;
};

// The window size from the launcher's resolution boxes: 1024 x 768 when
// they hold less than 1.
WindowSize PanelWindowSize(float resX, float resY);

// The layout size that RefitView puts in place of a zero size it would
// divide by; applied only by the scaling keys in play mode.
struct FitDefault {
    int32_t width = 0;   // used when fitting the width
    int32_t height = 0;  // used when fitting the height
};

// Chooses Scale and the scroll limits from ScalingMode, FitToWidth, the
// window and the layout sizes. With a default, a zero size that the scale is
// divided by is first replaced in the layout settings. ScrollX and ScrollY
// are left as they are.
void RefitView(ViewState& view, LayoutSettings& settings, WindowSize window,
               const FitDefault* defaults = nullptr);

// The message naming a scaling mode and fit ("Scaling Disabled", ...).
std::string_view ScalingMessage(int32_t scalingMode, int32_t fitToWidth);

// F3: the next scaling mode (0, 1, 2, 0), refit and its message. In play mode
// a zero layout size is replaced by the key's default.
void CycleScalingMode(ViewState& view, LayoutSettings& settings, WindowSize window, bool playMode);
// F5: fit the other dimension, refit and the mode's message.
void ToggleFitToWidth(ViewState& view, LayoutSettings& settings, WindowSize window, bool playMode);

}  // namespace orvex::render
