/*
 * Owns the models behind four debugger windows and decides when they are created, shown, drawn and
 * dropped. Models are made on first use and outlive a closed window until Unload. The main
 * window's shown state and caption live in mainWindow_, while the other three have flags here.
 * Draw renders what is shown, then empties pending_ through the defer hook, so queued commands
 * start after the drawing is done. The search holds on to the main model, which fixes the order in
 * which the two are built and destroyed.
 */
#include "app/debugger_views/debugger_views.h"

#include <imgui.h>

#include "core/shell/status_log_window.h"
#include "emulator/emulator.h"

namespace orvex::app::debugger_views {

DebuggerViews::DebuggerViews(emulator::Emulator& emu, platform::MessageBoxes& boxes,
                             shell::StatusLogWindow& mainWindow, std::function<void(Command)> defer)
    : emu_(emu), boxes_(boxes), mainWindow_(mainWindow), defer_(std::move(defer)) {}

DebuggerViews::~DebuggerViews() = default;

bool DebuggerViews::Draws(std::string_view window) {
    return window == kMainDebug || window == kMainDebug2 || window == kPeripheralsViewer ||
           window == kSearch;
}

// Only the main debugger gets the showSearch hook. The disassembly pane passed in is the same
// object the second debugger receives.
debugger::MainDebugModel& DebuggerViews::Main() {
    if (!main_) {
        main_ = std::make_unique<debugger::MainDebugModel>(
            emu_, boxes_, pane_, debugger::MainDebugModel::Processor::Main);
        main_->showSearch = [this] { Show(kSearch); };
    }
    return *main_;
}

debugger::MainDebugModel& DebuggerViews::Second() {
    if (!second_)
        second_ = std::make_unique<debugger::MainDebugModel>(
            emu_, boxes_, pane_, debugger::MainDebugModel::Processor::Second);
    return *second_;
}

debugger::RomSearchModel& DebuggerViews::Search() {
    // Calling Main() here builds the main model if needed, so the search can be opened first.
    if (!search_) search_ = std::make_unique<debugger::RomSearchModel>(emu_, Main());
    return *search_;
}

debugger::PeripheralsViewerModel& DebuggerViews::Peripherals() {
    if (!peripherals_) peripherals_ = std::make_unique<debugger::PeripheralsViewerModel>(emu_);
    return *peripherals_;
}

void DebuggerViews::Show(std::string_view window, std::string_view caption) {
    // The matching constant is stored, not the argument: raise_ is a view kept until a later
    // frame, and the caller's text may be gone by then. An unknown name leaves the earlier request
    // in place.
    for (std::string_view known : {kMainDebug, kMainDebug2, kPeripheralsViewer, kSearch})
        if (window == known) raise_ = known;
    if (window == kMainDebug) {
        // Opened, the window shows the machine at once rather than after
        // the first box change, its listing from where the processor is.
        debugger::MainDebugModel& main = Main();
        main.Refresh();
        main.DrawMemoryView(debugger::MemoryBox::Start);
        main.ListFromPC();
        mainWindow_.Show(caption);
    } else if (window == kMainDebug2) {
        debugger::MainDebugModel& second = Second();
        second.Refresh();
        second.DrawMemoryView(debugger::MemoryBox::Start);
        second.ListFromPC();
        if (!caption.empty()) secondCaption_ = caption;
        secondShown_ = true;
    } else if (window == kPeripheralsViewer) {
        // Form_Load runs on every Show, not just when the model is created.
        Peripherals().Form_Load();
        peripheralsShown_ = true;
    } else if (window == kSearch) {
        Search();
        searchShown_ = true;
    }
}

bool DebuggerViews::Shown(std::string_view window) const {
    if (window == kMainDebug) return mainWindow_.Shown();
    if (window == kMainDebug2) return secondShown_;
    if (window == kPeripheralsViewer) return peripheralsShown_;
    if (window == kSearch) return searchShown_;
    return false;
}

void DebuggerViews::Unload(std::string_view window) {
    if (window == kMainDebug) {
        mainWindow_.Hide();
        // The search jumps the main viewer, so it goes with it.
        search_.reset();
        searchShown_ = false;
        main_.reset();
        // The window takes its output list and message box with it; the
        // last logged line stays, as the log's repeat test reads it.
        emu_.Log.ClearOutPutList();
        emu_.Log.OutBoxMSG("", 0);
        // The count of lines seen goes back to zero along with the list just cleared.
        linesSeen_ = 0;
    } else if (window == kMainDebug2) {
        secondShown_ = false;
        second_.reset();
        emu_.Log.OutBoxMSG2("", 0);
    } else if (window == kPeripheralsViewer) {
        peripheralsShown_ = false;
        peripherals_.reset();
    } else if (window == kSearch) {
        searchShown_ = false;
        search_.reset();
    }
}

bool DebuggerViews::AnyShown() const {
    return mainWindow_.Shown() || secondShown_ || peripheralsShown_ || searchShown_;
}

void DebuggerViews::Raise(std::string_view window) {
    // Focus applies to the next window begun, so this has to be called right before that window's
    // Begin. Clearing raise_ makes it happen once, leaving the user free to bring another window
    // forward.
    if (raise_ != window) return;
    ImGui::SetNextWindowFocus();
    raise_ = {};
}

void DebuggerViews::ServeRunRequests() {
    // The pointers are tested directly because Main() and Second() would create a model just to
    // serve it.
    if (main_) main_->ServeRunRequests();
    if (second_) second_->ServeRunRequests();
}

void DebuggerViews::Draw() {
    // Main() is used here, not main_, so a window shown through mainWindow_ alone still gets its
    // model. A local flag takes the close button's answer, which is then passed on as Hide.
    if (mainWindow_.Shown()) {
        bool shown = true;
        DrawDebugger(Main(), mainWindow_.Caption() + "###" + std::string(kMainDebug), shown);
        if (!shown) mainWindow_.Hide();
    }
    // The flag is passed by reference, so closing the window clears it while the model stays.
    if (secondShown_ && second_)
        DrawDebugger(*second_, secondCaption_ + "###" + std::string(kMainDebug2), secondShown_);
    if (peripheralsShown_ && peripherals_) DrawPeripherals();
    if (searchShown_ && search_) DrawSearch();
    // The list is moved out before anything runs, because a command may queue another and growing
    // pending_ would upset the loop. Such late arrivals wait for the next Draw.
    std::vector<Command> commands = std::move(pending_);
    pending_.clear();
    for (Command& command : commands) {
        if (defer_)
            defer_(std::move(command));
        else
            command();
    }
}

}  // namespace orvex::app::debugger_views
