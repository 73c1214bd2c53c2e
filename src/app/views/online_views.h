#pragma once
// The online windows drawn over the panel: the chat window and the
// download manager.

#include <array>

#include "app/views/view_context.h"
#include "online/chat_window.h"
#include "online/update_download.h"

namespace orvex::app::views {

class ChatView {
  public:
    explicit ChatView(online::ChatWindow& model) : model_(model) {}
    // `open` is cleared when the user closes the window.
    void Draw(ViewContext& context, bool& open);

  private:
    online::ChatWindow& model_;
    std::array<char, 512> input_{};
    size_t shownLines_ = 0;
};

void DrawDownloadForm(online::DownloadFormModel& form);

}  // namespace orvex::app::views
