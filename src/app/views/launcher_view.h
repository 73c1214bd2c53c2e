#pragma once
// The launcher's window: sign-in boxes, "Offline", the server's address and
// port, the graphics options,
// "Apply and Launch", "Cancel", and the right-hand column with the start-up
// list, the hardware list and "Save Log".

#include <array>

#include "app/views/view_context.h"

namespace orvex::app::views {

class LauncherView {
  public:
    // Fills the whole SDL window, which the app sizes to the launcher.
    void Draw(ViewContext& context);

  private:
    std::array<char, 256> userName_{};
    std::array<char, 256> password_{};
    std::array<char, 32> resX_{};
    std::array<char, 32> resY_{};
    std::array<char, 256> server_{};
    std::array<char, 32> port_{};
    bool synced_ = false;
};

}  // namespace orvex::app::views
