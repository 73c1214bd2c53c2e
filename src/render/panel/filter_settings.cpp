#include "render/panel/filter_settings.h"

#include <SDL.h>

#include <string_view>

#include "core/common/settings.h"
#include "render/model/alpha_record.h"

namespace orvex::render {

namespace {

// A value that is no number, or too large for one, reads as 0: a damaged
// settings file must not stop the board reset that reads it.
int32_t ReadFilter(const core::StartUpSettings& settings, std::string_view key) {
    try {
        return settings.ReadNumber<int32_t>(key);
    } catch (const core::OrvexError&) {
        return 0;
    }
}

}  // namespace

void LoadFilterSettings(const core::StartUpSettings& settings, FilterSettings& filters,
                        AlphaRecord& alphaRecord0) {
    filters.AlphaDisplayFilter = ReadFilter(settings, "AlphaDisplayFilter");
    filters.BackgroundFilter = ReadFilter(settings, "BackgroundFilter");
    filters.DotMatrixFilter = ReadFilter(settings, "DotMatrixFilter");
    filters.LampsFilter = ReadFilter(settings, "LampsFilter");
    filters.ReelsFilter = ReadFilter(settings, "ReelsFilter");
    filters.Segs7Filter = ReadFilter(settings, "Segs7Filter");
    alphaRecord0.AlphaGfxType = ReadFilter(settings, "AlphaGfx");
}

void SetAlwaysOnTop(SDL_Window* window, int16_t onTop) {
    if (window == nullptr) return;
    SDL_SetWindowAlwaysOnTop(window, onTop == -1 ? SDL_TRUE : SDL_FALSE);
}

}  // namespace orvex::render
