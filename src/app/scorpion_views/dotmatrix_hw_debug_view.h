#pragma once
// The view of the dot-matrix board's hardware window, "DotMatrixHWDebugFrm"
// ("Dot Matrix Display"), which the Debug menu's "System Board 2" opens
// beside the secondary debugger for Scorpion layouts.

#include <functional>
#include <memory>
#include <string_view>

#include "boards/dotmatrix/dotmatrix_hw_debug.h"

namespace orvex::app::views {

inline constexpr std::string_view kDotMatrixHWDebugFrm = "DotMatrixHWDebugFrm";

class DotMatrixHWDebugView {
  public:
    DotMatrixHWDebugView(const dotmatrix::DotMatrixBoard& board, debugger::DebuggerSettings& debug)
        : board_(board), debug_(debug) {}

    static bool Draws(std::string_view window) { return window == kDotMatrixHWDebugFrm; }
    void Show(std::string_view window);
    void Unload(std::string_view window);
    bool AnyShown() const { return shown_; }
    void Draw();

  private:
    const dotmatrix::DotMatrixBoard& board_;
    debugger::DebuggerSettings& debug_;
    std::unique_ptr<dotmatrix::DotMatrixHWDebugModel> model_;
    bool shown_ = false;
};

}  // namespace orvex::app::views
