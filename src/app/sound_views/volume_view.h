#pragma once
// Draws the "Volume Control" window over the panel from its model.

#include <array>
#include <functional>

#include "sound/windows/volume_form.h"

namespace orvex::app::views {

class VolumeView {
  public:
    void Show() { shown_ = true; }
    void Hide() { shown_ = false; }
    bool Shown() const { return shown_; }
    // `defer` queues a command for after the frame.
    void Draw(sound::VolumeForm& form, const std::function<void(std::function<void()>)>& defer);

  private:
    bool shown_ = false;
    std::array<char, 16> delay_{};
    bool editing_ = false;
};

}  // namespace orvex::app::views
