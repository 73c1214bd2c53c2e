#pragma once
// A text box over a std::string that grows with what is typed, for boxes
// whose text is a path or a name of any length.

#include <string>

namespace orvex::app::artwork_views {

// Draws the box; true when the user changed `text` this frame.
bool StringBox(const char* label, std::string& text, float width);

}  // namespace orvex::app::artwork_views
