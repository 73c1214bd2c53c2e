#pragma once
// The status log window over the panel: the output list with its "Clear"
// button and the breakpoint message box.

#include "app/views/view_context.h"

namespace orvex::app::views {

class StatusLogView {
  public:
    void Draw(ViewContext& context);

  private:
    size_t linesSeen_ = 0;
};

}  // namespace orvex::app::views
