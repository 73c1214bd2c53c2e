#include "debugger/windows/window_places.h"

#include <algorithm>

namespace orvex::debugger {

namespace {

// The debugger's two panes side by side need this width to show a listing
// line and a memory row whole. The left side takes what the boards'
// hardware windows ask for (the widest, the MPU3's, is a timer row with its
// bits spelt out), as far as the debugger's width leaves; only past that
// does the debugger grow, up to its most.
constexpr float kDebuggerWidth = 600.0f;
constexpr float kDebuggerMaxWidth = 900.0f;
constexpr float kHardwareWidth = 680.0f;
constexpr float kLeftMinWidth = 380.0f;
constexpr float kCascade = 28.0f;
// Below this the hardware window's register rows no longer show; on such a
// screen it reaches down over the viewer rather than shrink further.
constexpr float kHardwareMinHeight = 200.0f;

}  // namespace

WindowPlace DebugWindowPlace(DebugWindow window, float screenW, float screenH, float top) {
    const float width = std::max(screenW, 1.0f);
    const float height = std::max(screenH - top, 1.0f);
    const float debuggerW =
        std::min(width, std::clamp(width - kHardwareWidth, kDebuggerWidth, kDebuggerMaxWidth));
    const float leftW = std::max(width - debuggerW, std::min(width, kLeftMinWidth));
    const float peripheralsH = std::min(height, std::max(height * 0.5f, 300.0f));
    const float hardwareH = std::max(height - peripheralsH, std::min(height, kHardwareMinHeight));
    switch (window) {
        case DebugWindow::Debugger: return {width - debuggerW, top, debuggerW, height};
        case DebugWindow::SecondDebugger:
            return {width - debuggerW, top + std::min(kCascade, height * 0.5f), debuggerW,
                    height - std::min(kCascade, height * 0.5f)};
        case DebugWindow::Peripherals:
            return {0.0f, top + height - peripheralsH, leftW, peripheralsH};
        case DebugWindow::Search: return {0.0f, top, leftW, std::min(height * 0.5f, 420.0f)};
        case DebugWindow::Hardware: return {0.0f, top, leftW, hardwareH};
        // Down from the board's, so that it stays above the viewer.
        case DebugWindow::SecondHardware: {
            const float down = std::min(kCascade, hardwareH * 0.5f);
            return {0.0f, top + down, leftW, hardwareH - down};
        }
    }
    return {0.0f, top, width, height};
}

}  // namespace orvex::debugger
