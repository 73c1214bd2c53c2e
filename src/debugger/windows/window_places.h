#pragma once
// Where the debugger's windows first open on a screen of a given size: the
// debugger (main or secondary) down the right-hand side, where its listing
// and memory view have room; the left-hand side split between the board's
// hardware window above and the Peripherals Viewer below, so that the three
// a debug menu item opens lie side by side and none hides another; the ROM
// search, opened later from the debugger, over the hardware window. Every
// place lies within the screen; on a screen too small for them side by side
// they overlap, never run off it.

namespace orvex::debugger {

// The secondary debugger takes the debugger's side too, set a little down,
// so that with both open each shows its caption; the second processor's
// hardware window does the same below the board's.
enum class DebugWindow { Debugger, SecondDebugger, Peripherals, Search, Hardware, SecondHardware };

struct WindowPlace {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

// `top` is the height of the menu bar above the windows.
WindowPlace DebugWindowPlace(DebugWindow window, float screenW, float screenH, float top);

}  // namespace orvex::debugger
