#pragma once
// The main window's lifecycle: its load finishes the start-up, its unload
// asks the closing questions, stores the settings and statistics, gives up
// the instance slot and releases sound, graphics and network.

#include <string_view>

namespace orvex::shell {

class Shell;

// How the window is closed: by its user, who answers its questions, or by
// a signal to end, which asks nothing and saves no layout.
enum class Closing { Asking, Quietly };

class MainWindow {
  public:
    explicit MainWindow(Shell& shell) : shell_(shell) {}

    bool Loaded() const { return loaded_; }
    bool Visible = false;

    // Loads the window the first time it is touched.
    void EnsureLoaded();
    // False when the close was cancelled and the program goes on; true when
    // the program ends (the top-level loop then stops).
    bool Form_Unload(Closing how = Closing::Asking);
    void ShowMessage(std::string_view text);

  private:
    void Form_Load();

    Shell& shell_;
    bool loaded_ = false;
};

}  // namespace orvex::shell
