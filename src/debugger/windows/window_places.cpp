#include "debugger/windows/window_places.h"

#include <algorithm>

namespace orvex::debugger {

namespace {

// The debugger's two panes side by side need this width to show a listing
// line and a memory row whole; past it the rest of the screen is the left
// side's.
constexpr float kDebuggerWidth = 600.0f;
constexpr float kDebuggerMaxWidth = 900.0f;
constexpr float kLeftMinWidth = 380.0f;
constexpr float kCascade = 28.0f;

}  // namespace

WindowPlace DebugWindowPlace(DebugWindow window, float screenW, float screenH, float top) {
    const float width = std::max(screenW, 1.0f);
    const float height = std::max(screenH - top, 1.0f);
    const float debuggerW =
        std::min(width, std::clamp(width - kLeftMinWidth, kDebuggerWidth, kDebuggerMaxWidth));
    const float leftW = std::max(width - debuggerW, std::min(width, kLeftMinWidth));
    switch (window) {
        case DebugWindow::Debugger: return {width - debuggerW, top, debuggerW, height};
        case DebugWindow::SecondDebugger: {
            const float step = std::min(kCascade, width - debuggerW);
            return {width - debuggerW - step, top + kCascade, debuggerW,
                    std::max(height - kCascade, 1.0f)};
        }
        case DebugWindow::Peripherals: {
            const float h = std::min(height, std::max(height * 0.5f, 300.0f));
            return {0.0f, top + height - h, leftW, h};
        }
        case DebugWindow::Search: return {0.0f, top, leftW, std::min(height * 0.5f, 420.0f)};
    }
    return {0.0f, top, width, height};
}

}  // namespace orvex::debugger
