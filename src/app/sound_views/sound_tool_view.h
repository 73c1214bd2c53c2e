#pragma once
// Draws the sound tool window over the panel from its model: the ROM map,
// the sample grid, the hex viewer and the output messages.

#include <array>
#include <functional>

#include "sound/windows/sound_tool.h"

namespace orvex::app::views {

class SoundToolView {
  public:
    void Show() { shown_ = true; }
    void Hide() { shown_ = false; }
    bool Shown() const { return shown_; }
    void Draw(sound::SoundTool& tool, const std::function<void(std::function<void()>)>& defer);

  private:
    bool shown_ = false;
    std::array<char, 16> start_{};
    std::array<char, 16> bytes_{};
    bool editingStart_ = false;
    bool editingBytes_ = false;
};

}  // namespace orvex::app::views
