#pragma once
// The main window's menu bar and the shell's own tool windows drawn over the
// panel: statistics, emulator options, About and the error list.

#include <array>
#include <cstdint>
#include <string_view>

#include "app/views/view_context.h"

namespace orvex::shell {
struct ShellState;
}

namespace orvex::app::views {

class MainView {
  public:
    // The windows this view draws; the menus enable only these and the
    // windows of subsystems that registered theirs.
    static bool Draws(std::string_view window);
    void Show(std::string_view window);
    void Hide(std::string_view window);

    void Draw(ViewContext& context);
    // The open windows without the menu bar.
    void DrawWindows(ViewContext& context);
    // Whether a window besides the menu bar is open.
    bool AnyShown() const { return statistics_ || options_ || about_ || errors_; }

  private:
    void DrawMenuBar(ViewContext& context);
    void DrawStatistics(ViewContext& context);
    void DrawOptions(ViewContext& context);
    void DrawAbout(ViewContext& context);
    void DrawErrors(ViewContext& context);

    bool statistics_ = false;
    bool options_ = false;
    bool about_ = false;
    bool errors_ = false;
    std::array<char, 16> chatWidth_{};
    std::array<char, 16> chatHeight_{};
    std::array<std::array<char, 16>, 3> settingBoxes_{};
};

// The panel's loading label, centred over the panel while it is shown.
void DrawLoadingLabel(const shell::ShellState& state);

// While a layout's pictures load: a bar at the foot of the window with how
// many of them are made.
void DrawLoadingProgress(int32_t made, int32_t count);

}  // namespace orvex::app::views
