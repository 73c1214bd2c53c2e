#pragma once
// "Wizards": draws the page the model shows and hands each button to the
// model between frames. The controls sit at fixed places in a window of a
// fixed size, one page over another as the form's frames do.

#include <functional>
#include <string_view>

#include "wizard/wizard_form.h"

namespace orvex::app::wizard_views {

using Defer = std::function<void(std::function<void()>)>;

class WizardView {
  public:
    // `runBuild` runs the build that step 14's OK asked for.
    WizardView(wizard::WizardForm& form, Defer defer, std::function<void()> runBuild)
        : form_(form), defer_(std::move(defer)), runBuild_(std::move(runBuild)) {}

    static bool Draws(std::string_view window) { return window == "WizardForm"; }
    void Draw();

  private:
    void DrawStart();
    void DrawPage();
    void DrawNotes();
    void Command(std::function<void()> command);

    wizard::WizardForm& form_;
    Defer defer_;
    std::function<void()> runBuild_;
    bool focusNotes_ = false;
};

}  // namespace orvex::app::wizard_views
