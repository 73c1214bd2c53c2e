/*
 * Passes a topmost choice on to SDL; any value but -1, even 1, clears it.
 */
#include "render/panel/filter_settings.h"

#include <SDL.h>

namespace orvex::render {

void SetAlwaysOnTop(SDL_Window* window, int16_t onTop) {
    if (window == nullptr) return;
    SDL_SetWindowAlwaysOnTop(window, onTop == -1 ? SDL_TRUE : SDL_FALSE);
}

}  // namespace orvex::render
