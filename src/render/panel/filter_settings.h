#pragma once
// The user's texture filter for each class of panel component (the device's
// filter numbers 0 none, 1 point, 2 linear, 3 anisotropic), and the
// alphanumeric graphics type, read from the settings at every board reset.

#include <cstdint>

struct SDL_Window;

namespace orvex::core {
class StartUpSettings;
}

namespace orvex::render {

struct AlphaRecord;

struct FilterSettings {
    int32_t AlphaDisplayFilter = 0;
    int32_t BackgroundFilter = 0;
    int32_t DotMatrixFilter = 0;
    int32_t LampsFilter = 0;
    int32_t ReelsFilter = 0;
    int32_t Segs7Filter = 0;
};

// A missing key, or one that is not a number, reads as 0. The graphics type
// goes to `AlphaGfxType` of alphanumeric record 0.
void LoadFilterSettings(const core::StartUpSettings& settings, FilterSettings& filters,
                        AlphaRecord& alphaRecord0);

// Makes the window topmost (onTop -1) or not, leaving its place and size.
void SetAlwaysOnTop(SDL_Window* window, int16_t onTop);

}  // namespace orvex::render
