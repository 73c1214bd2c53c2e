#pragma once
// The texture filter for each class of panel component (the device's filter
// numbers 0 none, 1 point, 2 linear, 3 anisotropic): the Emulator Options'
// choices in force, handed to the renderer each frame.

#include <cstdint>

struct SDL_Window;

namespace orvex::render {

struct FilterSettings {
    int32_t AlphaDisplayFilter = 0;
    int32_t BackgroundFilter = 0;
    int32_t DotMatrixFilter = 0;
    int32_t LampsFilter = 0;
    int32_t ReelsFilter = 0;
    int32_t Segs7Filter = 0;
};

// Makes the window topmost (onTop -1) or not, leaving its place and size.
void SetAlwaysOnTop(SDL_Window* window, int16_t onTop);

}  // namespace orvex::render
