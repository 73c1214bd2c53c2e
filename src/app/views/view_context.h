#pragma once
// What the ImGui views work on: the shell's models and a queue for the
// commands they ask for. A view never runs a command inside its frame: a
// command may show a modal box, which draws frames of its own.

#include <functional>

namespace orvex::shell {
class Shell;
}

namespace orvex::app::views {

struct ViewContext {
    shell::Shell& shell;
    std::function<void(std::function<void()>)> defer;
};

// Form geometry is in twips.
inline float Pixels(int twips) {
    return static_cast<float>(twips) / 15.0f;
}

}  // namespace orvex::app::views
