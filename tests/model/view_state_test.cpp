/*
 * Checks how a view is scaled to the window and how far it may scroll. The scaling mode picks
 * which pair of layout sizes counts, the fit flag picks width or height as the divisor, and the
 * scroll limits are whatever scaled size sticks out past the window. The key handlers change the
 * mode or the fit, may fill in a missing size, then refit and set the message.
 */
#include "render/model/view_state.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvex::render {
namespace {

constexpr WindowSize kWindow{1024.0f, 768.0f};

TEST(RefitView, ScaleAndLimitsByMode) {
    // Mode 0 keeps scale 1, 1 uses the native size and 2 the machine size. In the last row 1024 /
    // 800 gives 1.28, so the height 1200 becomes 1536 and 768 of it lies below the window.
    struct Case {
        int32_t mode, fitToWidth, nativeX, nativeY, machineW, machineH;
        float scale;
        int32_t maxX, maxY;
    };
    for (const Case& c : {
             Case{0, 0, 0, 0, 900, 700, 1.0f, 0, 0},
             Case{0, 1, 0, 0, 3000, 1000, 1.0f, 1976, 232},
             Case{2, 0, 0, 0, 900, 700, static_cast<float>(768.0 / 700.0), 0, 0},
             Case{2, 1, 0, 0, 1024, 2000, 1.0f, 0, 1232},
             Case{1, 1, 800, 1200, 0, 0, 1.28f, 0, 768},
         }) {
        ViewState view;
        view.ScalingMode = c.mode;
        view.FitToWidth = c.fitToWidth;
        // 17 is past the limit of 0 that several rows expect, so clamping the scroll during a
        // refit would show.
        view.ScrollX = 17;
        LayoutSettings settings;
        settings.LayoutNativeX = c.nativeX;
        settings.LayoutNativeY = c.nativeY;
        settings.LayoutMachineW = c.machineW;
        settings.LayoutMachineH = c.machineH;
        RefitView(view, settings, kWindow);
        EXPECT_EQ(view.Scale, c.scale) << c.mode << "/" << c.fitToWidth;
        EXPECT_EQ(view.ScrollMaxX, c.maxX) << c.mode << "/" << c.fitToWidth;
        EXPECT_EQ(view.ScrollMaxY, c.maxY) << c.mode << "/" << c.fitToWidth;
        EXPECT_EQ(view.ScrollX, 17);  // scroll is left alone
    }
}

// Sizes come from layout files: a zero or negative size cannot be divided by
// and a huge one cannot overflow the limits.
TEST(RefitView, UnusableSizesLeaveTheViewUnscaled) {
    ViewState view;
    view.ScalingMode = 2;
    LayoutSettings settings;
    settings.LayoutMachineW = std::numeric_limits<int32_t>::max();
    RefitView(view, settings, kWindow);
    EXPECT_EQ(view.Scale, 1.0f);
    // The limit must be exact: as a float, 2147483647 rounds to 2147483648 and the result would be
    // one too high.
    EXPECT_EQ(view.ScrollMaxX, std::numeric_limits<int32_t>::max() - 1024);
    settings.LayoutMachineH = -5;
    RefitView(view, settings, kWindow);
    EXPECT_EQ(view.Scale, 1.0f);
    EXPECT_EQ(view.ScrollMaxY, 0);
    EXPECT_EQ(settings.LayoutMachineH, -5);
}

TEST(ScalingKeys, F3CyclesModesWithPlayModeDefaults) {
    ViewState view;
    LayoutSettings settings;  // all sizes 0
    CycleScalingMode(view, settings, kWindow, true);
    EXPECT_EQ(view.ScalingMode, 1);
    EXPECT_EQ(settings.LayoutNativeY, 1024);
    EXPECT_EQ(settings.LayoutNativeX, 0);  // only the divisor is replaced
    EXPECT_EQ(view.MessageText, "Scaled to Native Resolution Height");
    EXPECT_EQ(view.MessageShown, 1);
    CycleScalingMode(view, settings, kWindow, true);
    EXPECT_EQ(settings.LayoutMachineH, 700);
    EXPECT_EQ(view.Scale, static_cast<float>(768.0 / 700.0));
    // With scaling off, the fit does not alter the message.
    view.FitToWidth = 1;
    CycleScalingMode(view, settings, kWindow, true);
    EXPECT_EQ(view.ScalingMode, 0);
    EXPECT_EQ(view.MessageText, "Scaling Disabled");
}

TEST(ScalingKeys, F5InvertsTheFitAndUsesItsOwnDefaults) {
    ViewState view;
    view.ScalingMode = 2;
    view.FitToWidth = 1;
    LayoutSettings settings;
    // The fit flips to height first, so the height is the size that gets the default: 950 here,
    // where F3 gives 700.
    ToggleFitToWidth(view, settings, kWindow, true);
    EXPECT_EQ(view.FitToWidth, 0);
    EXPECT_EQ(settings.LayoutMachineH, 950);
    EXPECT_EQ(view.MessageText, "Scaled to machine size height");

    LayoutSettings editing;  // in edit mode no default is applied
    ToggleFitToWidth(view, editing, kWindow, false);
    EXPECT_EQ(editing.LayoutMachineW, 0);
    EXPECT_EQ(view.Scale, 1.0f);
    EXPECT_EQ(view.MessageText, "Scaled to machine size width");

    view.ScalingMode = 1;
    ToggleFitToWidth(view, editing, kWindow, true);  // F5 has no native default
    EXPECT_EQ(editing.LayoutNativeY, 0);
}

TEST(PanelWindowSize, FallsBackWhenTheLauncherHasNoResolution) {
    EXPECT_EQ(PanelWindowSize(0.5f, 600.0f).ResX, 1024.0f);
    EXPECT_EQ(PanelWindowSize(800.0f, 600.0f).ResY, 600.0f);
}

}  // namespace
}  // namespace orvex::render
