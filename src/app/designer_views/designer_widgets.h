#pragma once
// The designer views' controls over the models' boxes and lists. A change is
// never applied inside the frame: it is handed to `defer`, as the handler it
// runs may show a message box.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "designer/layout_tools.h"
#include "designer/number_box.h"

namespace orvex::app::designer_views {

using Defer = std::function<void(std::function<void()>)>;

// The highlight of a chosen tab button: red 255, green 255, blue 192.
inline constexpr uint32_t kTabHighlight = 0xFFC0FFFFu;

// A number or text box with its caption before it; `maxChars` above 0 is the
// most characters it takes.
void Box(const Defer& defer, const char* label, designer::TextBox& box, float width = 52.0f,
         int maxChars = 0);
// A text the model keeps without change handling.
void PlainBox(const char* label, std::string& text, float width = 52.0f, int maxChars = 0);
// A tick box; a greyed value (2) shows as ticked.
void Check(const Defer& defer, const char* label, designer::Choice& choice);
void List(const Defer& defer, const char* label, designer::Choice& choice,
          std::span<const std::string_view> items, float width = 120.0f);
// An option array, one button per caption, on one line.
void Options(const Defer& defer, const char* id, designer::Choice& choice,
             std::span<const std::string_view> captions);
// A tab button; true when clicked.
bool TabButton(const char* caption, bool highlighted);
// A button whose click is deferred.
void Command(const Defer& defer, const char* caption, std::function<void()> command,
             bool enabled = true);
void Frame(const char* caption);
// The captions of the Scorpion switch list, made once.
const std::array<std::string_view, designer::kScorpSwitchEntries>& ScorpSwitchItems();

}  // namespace orvex::app::designer_views
