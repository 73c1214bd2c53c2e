/*
 * Turns the scaling mode, the fitted side and the window size into a scale and two scroll limits.
 * Both key handlers change their setting in the view first, then refit, then show the message for
 * the new state. The layout settings are input and sometimes output: in play mode a zero size can
 * be filled in there, and later refits then use it.
 */
#include "render/model/view_state.h"

#include <cmath>
#include <limits>

namespace orvex::render {
namespace {

enum class ScalingKey { F3, F5 };

// The play-mode defaults by key and scaling mode.
const FitDefault* KeyDefaults(ScalingKey key, int32_t mode) {
    static constexpr FitDefault kF3Native{1280, 1024};
    static constexpr FitDefault kF3Machine{900, 700};
    static constexpr FitDefault kF5Machine{750, 950};
    // F5 has no default for the native size, so a zero size stays zero and RefitView falls back to
    // scale 1.
    if (mode == static_cast<int32_t>(ScalingMode::NativeResolution))
        return key == ScalingKey::F3 ? &kF3Native : nullptr;
    if (mode == static_cast<int32_t>(ScalingMode::MachineSize))
        return key == ScalingKey::F3 ? &kF3Machine : &kF5Machine;
    return nullptr;
}

// How far a scaled extent overhangs the window, as a whole number of pixels
// (halves to the even neighbour), 0 when it fits. Sizes come from layout
// files, so the result is held to the 32-bit range.
int32_t ScrollLimit(int32_t extent, float scale, float window) {
    const double scaled = static_cast<double>(extent) * static_cast<double>(scale);
    // The negated test also sends a NaN to 0.
    if (!(scaled > window)) return 0;
    // A fitted side can exceed the window by a trace of float error; rounding turns that into 0
    // instead of a scroll range.
    const double over = std::nearbyint(scaled - window);
    if (!(over > 0.0)) return 0;
    // Converting a double beyond the int32_t range is undefined, so the limit is applied before
    // the cast.
    if (over >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(over);
}

void Refit(ViewState& view, LayoutSettings& settings, WindowSize window, ScalingKey key,
           bool playMode) {
    // Outside play mode no default is passed, so the keys leave the layout's sizes unchanged.
    RefitView(view, settings, window, playMode ? KeyDefaults(key, view.ScalingMode) : nullptr);
    view.ShowMessage(ScalingMessage(view.ScalingMode, view.FitToWidth));
}

}  // namespace

void ViewState::ShowMessage(std::string_view text) {
    // The text is copied, so the caller's view need only last for the call.
    MessageText.assign(text);
    MessageShown = 1;
    ++MessageNumber;
}

WindowSize PanelWindowSize(float resX, float resY) {
    // One bad side discards both: 1920 x 0 gives 1024 x 768, not a mix.
    if (resX < 1.0f || resY < 1.0f) return {1024.0f, 768.0f};
    return {resX, resY};
}

void RefitView(ViewState& view, LayoutSettings& settings, WindowSize window,
               const FitDefault* defaults) {
    const bool native = view.ScalingMode == static_cast<int32_t>(ScalingMode::NativeResolution);
    // These are references, so a default assigned through them lands in the settings. Mode 0 also
    // takes the machine size, for its scroll limits.
    int32_t& width = native ? settings.LayoutNativeX : settings.LayoutMachineW;
    int32_t& height = native ? settings.LayoutNativeY : settings.LayoutMachineH;
    const bool fitWidth = view.FitToWidth != 0;

    if (view.ScalingMode == static_cast<int32_t>(ScalingMode::Disabled)) {
        view.Scale = 1.0f;
    } else {
        // Only the fitted side is checked and replaced; the other may stay zero and then has no
        // scroll range.
        int32_t& divisor = fitWidth ? width : height;
        if (divisor == 0 && defaults != nullptr)
            divisor = fitWidth ? defaults->width : defaults->height;
        // A size that is not positive cannot give a scale; the view then
        // stays unscaled rather than dividing by it.
        if (divisor > 0) {
            const double windowSide = fitWidth ? window.ResX : window.ResY;
            view.Scale = static_cast<float>((1.0 / divisor) * windowSide);
        } else {
            view.Scale = 1.0f;
        }
    }
    // Must follow the choice of scale. With a 1280 x 1024 layout fitted to the width of a 1024 x
    // 768 window, the scale is 0.8, the height becomes 819.2 and the limit is 51.
    view.ScrollMaxY = ScrollLimit(height, view.Scale, window.ResY);
    view.ScrollMaxX = ScrollLimit(width, view.Scale, window.ResX);
}

std::string_view ScalingMessage(int32_t scalingMode, int32_t fitToWidth) {
    const bool width = fitToWidth != 0;
    switch (static_cast<ScalingMode>(scalingMode)) {
        case ScalingMode::NativeResolution:
            return width ? "Scaled to Native Resolution Width"
                         : "Scaled to Native Resolution Height";
        case ScalingMode::MachineSize:
            return width ? "Scaled to machine size width" : "Scaled to machine size height";
        default: return "Scaling Disabled";
    }
}

void CycleScalingMode(ViewState& view, LayoutSettings& settings, WindowSize window, bool playMode) {
    // The range test also catches stray stored values: 2, 7 and -1 all go to 0.
    view.ScalingMode = view.ScalingMode >= 0 && view.ScalingMode < 2 ? view.ScalingMode + 1 : 0;
    Refit(view, settings, window, ScalingKey::F3, playMode);
}

void ToggleFitToWidth(ViewState& view, LayoutSettings& settings, WindowSize window, bool playMode) {
    view.FitToWidth = view.FitToWidth != 0 ? 0 : 1;
    Refit(view, settings, window, ScalingKey::F5, playMode);
}

}  // namespace orvex::render
