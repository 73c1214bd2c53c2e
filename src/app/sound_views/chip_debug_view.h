#pragma once
// Draws one sound chip debug window over the panel from its model.

#include <functional>

#include "sound/windows/chip_debug.h"

namespace orvex::app::views {

class ChipDebugView {
  public:
    void Show() { shown_ = true; }
    void Hide() { shown_ = false; }
    bool Shown() const { return shown_; }
    // `defer` queues a command for after the frame.
    void Draw(sound::ChipDebugWindow& window,
              const std::function<void(std::function<void()>)>& defer);

  private:
    bool shown_ = false;
};

}  // namespace orvex::app::views
