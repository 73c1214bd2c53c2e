// "Main Debug Suite" and "Secondary Debug": the same window over the main
// and the second processor's settings.

#include <imgui.h>

#include "app/debugger_views/debugger_views.h"
#include "app/debugger_views/view_helpers.h"

namespace orvex::app::debugger_views {

namespace {

using debugger::MainDebugModel;
using IntControl = core::Control<int32_t>;
using TextControl = core::Control<std::string>;

// The position of an entry is the number kept in LockToSelect: choosing "X" stores 2. Reordering
// the list changes what a stored value means, and a new entry also needs the clamp's 5 and the
// loop's 6 raised where the combo is drawn.
constexpr const char* kLockItems[] = {"Custom", "PC", "X", "Y", "U", "S"};
// Index and caption agree here, so page 3 is stored as 3. The combo's clamp to 7 and its loop to 8
// repeat this array's length.
constexpr const char* kPages[] = {"0", "1", "2", "3", "4", "5", "6", "7"};

}  // namespace

// Draws straight from the model but never writes to a control here: each edit or click becomes a
// command given to Later, which finds the model anew. ImGui clears `shown` when the user closes
// the window.
void DebuggerViews::DrawDebugger(MainDebugModel& form, const std::string& title, bool& shown) {
    // Taken once and captured by value below, so a queued command still knows which processor it
    // belongs to after `form` itself may be gone.
    const bool second = form.Which() == MainDebugModel::Processor::Second;
    // Comes before the test on Begin, so the model is polled even in frames where the window is
    // collapsed.
    form.Poll();
    // Commands find the model again when they run: the emulator clear may
    // have unloaded it in between.
    auto model = [this, second]() -> MainDebugModel* {
        // Null once that window's model is unloaded. The commands below test for it and then do
        // nothing.
        return second ? second_.get() : main_.get();
    };
    // The shared helpers are free functions and take the queue as a callable, so the member
    // function is wrapped once here.
    const LaterFn later = [this](std::function<void()> c) { Later(std::move(c)); };
    // The member pointer serves twice: on `form` to show the value now, and on the model found
    // later to store the edit. The outer lambda may capture by reference because it is only called
    // during this frame; the queued one holds copies of `model` and `member`.
    auto text = [&](const char* id, TextControl MainDebugModel::*member, float width,
                    bool enabled = true) {
        Box(
            id, form.*member, width,
            [model, member]() -> TextControl* {
                MainDebugModel* m = model();
                return m ? &(m->*member) : nullptr;
            },
            later, enabled);
    };
    // Works as `text` does, for tick boxes: the control holds a number, where any value but 0
    // shows as ticked, and an edit stores 1 or 0.
    auto check = [&](const char* label, IntControl MainDebugModel::*member) {
        Check(
            label, form.*member,
            [model, member]() -> IntControl* {
                MainDebugModel* m = model();
                return m ? &(m->*member) : nullptr;
            },
            later);
    };
    // Takes handlers without arguments or result. The handler's address is queued rather than
    // called, so a button that unloads or changes the model cannot disturb the rest of this
    // frame's drawing.
    auto click = [&](const char* caption, void (MainDebugModel::*handler)(), bool enabled = true) {
        if (!enabled) ImGui::BeginDisabled();
        if (ImGui::Button(caption))
            Later([model, handler] {
                if (MainDebugModel* m = model()) (m->*handler)();
            });
        // Must test the same flag as the BeginDisabled above, or ImGui's disabled stack is left
        // unbalanced for the widgets that follow.
        if (!enabled) ImGui::EndDisabled();
    };

    PlaceDebugWindow(second ? debugger::DebugWindow::SecondDebugger
                            : debugger::DebugWindow::Debugger);
    Raise(second ? kMainDebug2 : kMainDebug);
    // Begin returns false for a collapsed or fully clipped window, and ImGui still wants the
    // matching End then.
    if (!ImGui::Begin(title.c_str(), &shown)) {
        ImGui::End();
        return;
    }
    // Read once so that the buttons of this row agree with each other within a frame.
    const bool run = form.RunButtonsActive();
    click("Go", &MainDebugModel::CMDGo_Click, run);
    ImGui::SameLine();
    // The second processor's Step stays live whatever the run state: with `run` false, Go, Pause
    // and Reset are grey in that window while Step can still be pressed.
    click("Step", &MainDebugModel::CMDStep_Click, run || second);
    ImGui::SameLine();
    click("Pause", &MainDebugModel::CMDPause_Click, run);
    ImGui::SameLine();
    click("Reset", &MainDebugModel::CMDReset_Click, run);
    // These three act from the main window only. Search and Meter Clear do not follow `run`,
    // unlike Update Debug.
    if (!second) {
        ImGui::SameLine();
        click("Update Debug", &MainDebugModel::CMDUpdateDebug_Click, run);
        ImGui::SameLine();
        click("Search", &MainDebugModel::Search_Click);
        ImGui::SameLine();
        click("Meter Clear", &MainDebugModel::MeterClear_Click);
    }
    ImGui::SameLine();
    click("RAM Clear", &MainDebugModel::RAMClear_Click);
    ImGui::SameLine();
    click("ROM Clear", &MainDebugModel::ROMClear_Click);
    ImGui::TextUnformatted("Breakpoint Message Box:");
    ImGui::SameLine();
    // The message goes through "%s" so that a percent sign in it is not taken as a format.
    ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.3f, 1.0f), "%s", form.OutputBox().c_str());

    // Unlike Begin and End, EndTable may be called only when BeginTable returned true, which is
    // why it sits inside this block.
    if (ImGui::BeginTable("layout", 2, ImGuiTableFlags_Resizable)) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        if (ImGui::CollapsingHeader("Breakpoints", ImGuiTreeNodeFlags_DefaultOpen)) {
            // The first pass draws the read rows and the second the write rows, with the same
            // widgets for both.
            for (int write = 0; write < 2; ++write) {
                for (size_t i = 0; i < debugger::kWatchCount; ++i) {
                    // Each row reuses labels such as "##start" and "Not", so the row number has to
                    // make their IDs distinct. Read row 2 gets 2 and write row 2 gets 12; this
                    // holds while kWatchCount is no more than 10.
                    ImGui::PushID(write * 10 + static_cast<int>(i));
                    // Good for drawing in this frame only. Commands must go through `find` instead
                    // of keeping this reference.
                    const debugger::WatchRow& row = write ? form.WriteRows[i] : form.ReadRows[i];
                    // Keeps the row's kind and index rather than its address, so the row is looked
                    // up in whichever model is loaded when the command runs.
                    auto find = [model, write, i]() -> debugger::WatchRow* {
                        MainDebugModel* m = model();
                        if (m == nullptr) return nullptr;
                        return write ? &m->WriteRows[i] : &m->ReadRows[i];
                    };
                    // Row version of `check`: the queued command goes from `find` to the row and
                    // then to the control, and a missing model ends it at the first step.
                    auto rowCheck = [&](const char* label, IntControl debugger::WatchRow::*member) {
                        Check(
                            label, row.*member,
                            [find, member]() -> IntControl* {
                                debugger::WatchRow* r = find();
                                return r ? &(r->*member) : nullptr;
                            },
                            later);
                    };
                    // Row version of `text`, for the boxes that hold a row's start, end, page and
                    // data as typed.
                    auto rowBox = [&](const char* id, TextControl debugger::WatchRow::*member,
                                      float width) {
                        Box(
                            id, row.*member, width,
                            [find, member]() -> TextControl* {
                                debugger::WatchRow* r = find();
                                return r ? &(r->*member) : nullptr;
                            },
                            later);
                    };
                    rowCheck(write ? "Write" : "Read ", &debugger::WatchRow::Chk);
                    ImGui::SameLine();
                    rowBox("##start", &debugger::WatchRow::Val, 50);
                    ImGui::SameLine();
                    rowBox("##end", &debugger::WatchRow::GroupVal, 50);
                    ImGui::SameLine();
                    rowBox("##page", &debugger::WatchRow::BankVal, 28);
                    ImGui::SameLine();
                    rowBox("##data", &debugger::WatchRow::DataVal, 28);
                    ImGui::SameLine();
                    rowCheck("Not", &debugger::WatchRow::NotSw);
                    ImGui::PopID();
                }
            }
            check("OP", &MainDebugModel::BreakOpcodeChk);
            ImGui::SameLine();
            // The stored page counts from 0 while the captions count from 1, so the button "2"
            // stores 1.
            for (int32_t page = 0; page < 3; ++page) {
                const char* captions[] = {"1", "2", "3"};
                // RadioButton only reports the press. The mark moves once the queued Set has run,
                // since it is drawn from the control's value.
                if (ImGui::RadioButton(captions[page], form.BreakOpcodePageOpt.Value() == page))
                    Later([model, page] {
                        if (MainDebugModel* m = model()) m->BreakOpcodePageOpt.Set(page);
                    });
                // Also runs after the last button, which keeps the opcode box on the same line.
                ImGui::SameLine();
            }
            text("##opcode", &MainDebugModel::BreakOpcodeVal, 30);
            check("PC", &MainDebugModel::BreakPCChk);
            ImGui::SameLine();
            text("##pc", &MainDebugModel::BreakPCVal, 50);
            ImGui::SameLine();
            ImGui::TextUnformatted("Page");
            ImGui::SameLine();
            text("##pcbank", &MainDebugModel::PCBankTxt, 28);
            check("Cycles", &MainDebugModel::BreakCyclesChk);
            ImGui::SameLine();
            text("##cycles", &MainDebugModel::BreakCyclesVal, 90);
            check("CPU Errors", &MainDebugModel::CoreErrorChk);
            ImGui::SameLine();
            check("General Errors", &MainDebugModel::GeneralErrorChk);
            ImGui::TextUnformatted("First use:");
            ImGui::SameLine();
            check("OpCodes", &MainDebugModel::OpcodeFirstUseChk);
            ImGui::SameLine();
            check("Address Modes", &MainDebugModel::AddressFirstUseChk);
            // The SameLine belongs inside the condition: without the IRQ box, FIRQ has to start
            // the row.
            if (!second) {
                check("IRQ", &MainDebugModel::IRQChk);
                ImGui::SameLine();
            }
            check("FIRQ", &MainDebugModel::FIRQChk);
            ImGui::SameLine();
            check("NMI", &MainDebugModel::NMIChk);
            if (!second) {
                const char* sources[] = {"MPU PIA", "Snd PIA", "Timer 1", "Timer 2"};
                // The loop follows the model's array, so `sources` needs a caption for each of its
                // entries.
                for (size_t i = 0; i < form.IRQType.size(); ++i) {
                    if (i > 0) ImGui::SameLine();
                    Check(
                        sources[i], form.IRQType[i],
                        [model, i]() -> IntControl* {
                            MainDebugModel* m = model();
                            return m ? &m->IRQType[i] : nullptr;
                        },
                        later);
                }
            }
        }
        // Closed at first. While it is closed the three traces are not expanded, which matters
        // because Pane converts its whole text every frame.
        if (ImGui::CollapsingHeader("Traces")) {
            check("Super Trace", &MainDebugModel::STraceChk);
            ImGui::SameLine();
            text("##slen", &MainDebugModel::STraceLen, 40);
            ImGui::SameLine();
            check("Read", &MainDebugModel::RTraceChk);
            ImGui::SameLine();
            text("##rlen", &MainDebugModel::RTraceLen, 40);
            ImGui::SameLine();
            check("Write", &MainDebugModel::WTraceChk);
            ImGui::SameLine();
            text("##wlen", &MainDebugModel::WTraceLen, 40);
            ImGui::TextUnformatted("Super Trace");
            // A width of 0 takes the rest of the column; only the height is fixed, and longer text
            // scrolls inside the pane.
            Pane("SuperTrace", form.SuperTrace, ImVec2(0, 120));
            ImGui::TextUnformatted("Memory Read Trace");
            Pane("MemRdTrace", form.MemRdTrace, ImVec2(0, 120));
            ImGui::TextUnformatted("Memory Write Trace");
            Pane("MemWrTrace", form.MemWrTrace, ImVec2(0, 120));
        }
        // Starts open for the main processor and closed for the second one.
        if (ImGui::CollapsingHeader("Output Messages",
                                    second ? 0 : ImGuiTreeNodeFlags_DefaultOpen)) {
            click("Clear", &MainDebugModel::ClearList_Click);
            // A reference suffices: Clear above is only queued, so the list does not shrink while
            // it is being drawn.
            const std::vector<std::string>& lines = form.OutPutList();
            ImGui::BeginChild("OutPutList", ImVec2(0, 160), true,
                              ImGuiWindowFlags_HorizontalScrollbar);
            // Only the lines in view are expanded and drawn, so a long list stays cheap. The
            // clipper reckons with rows of equal height.
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(lines.size()));
            while (clipper.Step())
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
                    ImGui::TextUnformatted(ExpandTabs(lines[static_cast<size_t>(i)]).c_str());
            // A new line scrolls the list to the end, as the list box showed it.
            if (!second && lines.size() != linesSeen_) {
                // The cursor now stands after the last line, and 1.0 brings that point to the
                // bottom edge. It has to happen before EndChild, since it scrolls the current
                // window, here the child.
                ImGui::SetScrollHereY(1.0f);
                // Only the main window uses this count, as one shared number could not follow two
                // lists. The test is for a difference, not growth, so going from 40 lines to 0
                // also updates it. The count rests while the section is closed, so lines added
                // meanwhile scroll the list when it opens again.
                linesSeen_ = lines.size();
            }
            // Needed whatever BeginChild returned, as with Begin and End.
            ImGui::EndChild();
        }

        ImGui::TableSetColumnIndex(1);
        if (ImGui::CollapsingHeader("Disassembler Output", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::TextUnformatted("Address");
            ImGui::SameLine();
            // This box and the ones beside it pass on the text as typed, up to the 63 characters
            // that fit the helper's buffer; no number is checked here.
            text("##disaddr", &MainDebugModel::DisAddr, 50);
            ImGui::SameLine();
            ImGui::TextUnformatted("Length");
            ImGui::SameLine();
            text("##dislen", &MainDebugModel::DisLength, 40);
            ImGui::SameLine();
            ImGui::TextUnformatted("Page (0-7)");
            ImGui::SameLine();
            text("##dispage", &MainDebugModel::DisPage, 24);
            ImGui::SameLine();
            check("Lock to PC", &MainDebugModel::LockDisAsmToPC);
            Pane("DisasmOut", form.DisasmOut, ImVec2(0, 300));
        }
        if (ImGui::CollapsingHeader("Memory Viewer", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::TextUnformatted("Start");
            ImGui::SameLine();
            text("##memfill", &MainDebugModel::MemFill, 50);
            ImGui::SameLine();
            ImGui::TextUnformatted("Bytes");
            ImGui::SameLine();
            text("##memsize", &MainDebugModel::MemSizeText, 50);
            ImGui::SameLine();
            ImGui::TextUnformatted("Page");
            ImGui::SameLine();
            text("##mempage", &MainDebugModel::MemViewPageSW, 24);
            ImGui::SameLine();
            // StringLength holds the index of the choice, not the length itself: picking "16"
            // stores 2.
            for (int32_t w = 0; w < 3; ++w) {
                const char* captions[] = {"5", "6", "16"};
                if (ImGui::RadioButton(captions[w], form.StringLength.Value() == w))
                    Later([model, w] {
                        if (MainDebugModel* m = model()) m->StringLength.Set(w);
                    });
                ImGui::SameLine();
            }
            check("Halt FF", &MainDebugModel::FFChk);
            check("Lock to", &MainDebugModel::LockMemViewToPC);
            ImGui::SameLine();
            ImGui::SetNextItemWidth(80);
            // Keeps the array access in range whatever the control holds: 9 shows "S" and -1 shows
            // "Custom". The control itself is not corrected.
            const int32_t select = std::clamp(form.LockToSelect.Value(), 0, 5);
            // EndCombo belongs inside the block, as it may only follow a BeginCombo that returned
            // true.
            if (ImGui::BeginCombo("##lockto", kLockItems[select])) {
                for (int32_t i = 0; i < 6; ++i)
                    if (ImGui::Selectable(kLockItems[i], i == select))
                        Later([model, i] {
                            if (MainDebugModel* m = model()) m->LockToSelect.Set(i);
                        });
                ImGui::EndCombo();
            }
            ImGui::SameLine();
            ImGui::SetNextItemWidth(50);
            // The disabled state surrounds the whole combo, so it ends outside the BeginCombo
            // block. Nothing in between writes the flag, which keeps the pair balanced.
            if (!form.LockToBankEnabled) ImGui::BeginDisabled();
            // Clamped for display only, like the selection above: a stored 12 shows page "7".
            const int32_t bank = std::clamp(form.LockToBank.Value(), 0, 7);
            if (ImGui::BeginCombo("##lockbank", kPages[bank])) {
                for (int32_t i = 0; i < 8; ++i)
                    if (ImGui::Selectable(kPages[i], i == bank))
                        Later([model, i] {
                            if (MainDebugModel* m = model()) m->LockToBank.Set(i);
                        });
                ImGui::EndCombo();
            }
            if (!form.LockToBankEnabled) ImGui::EndDisabled();
            ImGui::SameLine();
            // The model decides whether this box can be edited; the view only passes its flag on.
            text("##custom", &MainDebugModel::CustomTxt, 50, form.CustomTxtEnabled);
            // A size of 0 by 0 fills what is left of the column, so this pane has to stay the last
            // item in it.
            Pane("MemViewer", form.MemViewer, ImVec2(0, 0));
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

}  // namespace orvex::app::debugger_views
