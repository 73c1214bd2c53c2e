/*
 * Draws the main window's menu bar, the loading label and progress bar, and four windows:
 * statistics, emulator options, about and errors. Show and Hide set a flag per window by its name,
 * DrawWindows draws those whose flag is set, and a window closed by the user clears its own flag.
 * The figures and settings live in the shell's objects and are read again on each draw. Menu
 * clicks and most option changes are queued with context.defer, so their handling does not run in
 * the middle of building the ImGui windows.
 */
#include "app/views/main_view.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "app/views/window_fit.h"
#include "core/shell/shell.h"
#include "emulator/emulator.h"

namespace orvex::app::views {
namespace {

using shell::MenuItem;

// Draws, Show and Hide compare against these names exactly, including case. A new window needs a
// name here, a flag, and a branch in each of those three and in DrawWindows.
constexpr std::string_view kStatisticsForm = "StatisticsForm";
constexpr std::string_view kOptionsForm = "EmuOptsFrm";
constexpr std::string_view kAboutForm = "AboutFrm";
constexpr std::string_view kErrorForm = "ErrorForm";

// Drops each '&', which marks a shortcut letter in the captions: "&About" becomes "About". A
// doubled "&&" vanishes as well.
std::string Plain(std::string_view caption) {
    std::string text;
    for (char c : caption)
        if (c != '&') text += c;
    return text;
}

// Draws one entry of an open menu with its tick and enabled state asked afresh from the menu.
// Unlike the menu titles, the caption is used as it stands, without Plain.
void Item(ViewContext& context, const shell::MenuEntry& entry) {
    shell::MainMenu& menu = context.shell.Menu;
    std::string caption = std::string(entry.caption);
    if (ImGui::MenuItem(caption.c_str(), nullptr, menu.Checked(entry.item),
                        menu.Enabled(entry.item))) {
        // The command runs after this function has returned, so it holds its own copy of the item;
        // the menu is held by reference and has to outlive the queue.
        MenuItem item = entry.item;
        context.defer([&menu, item] { menu.Click(item); });
    }
}

// Changing an option may write the settings, so the change is a command.
void SetLater(ViewContext& context, core::Control<int32_t>& control, int32_t value) {
    // The value is copied but the control is captured by reference, so it must still exist when
    // the queued command runs.
    context.defer([&control, value] { control.Set(value); });
}

// A value outside 0 to count - 1 shows "Select" and highlights no entry, and the range test comes
// before names is indexed. Since a pick is queued, the preview keeps the old name until the
// command has run.
void ControlCombo(ViewContext& context, const char* label, core::Control<int32_t>& control,
                  const std::string* names, size_t count) {
    int32_t value = control.Value();
    const char* preview =
        value >= 0 && static_cast<size_t>(value) < count ? names[value].c_str() : "Select";
    if (ImGui::BeginCombo(label, preview)) {
        for (size_t i = 0; i < count; ++i) {
            if (ImGui::Selectable(names[i].c_str(), static_cast<int32_t>(i) == value))
                SetLater(context, control, static_cast<int32_t>(i));
        }
        ImGui::EndCombo();
    }
}

// ImGui flips only the local copy; the control changes when the queued command runs, and the next
// draw reads it back. If the handling refuses the change, the tick falls back by itself.
void CheckBox(ViewContext& context, const char* label, core::Control<int32_t>& control) {
    bool ticked = control.Value() != 0;
    if (ImGui::Checkbox(label, &ticked)) SetLater(context, control, ticked ? 1 : 0);
}

}  // namespace

// Tells whether a name belongs to this view. Show and Hide silently ignore other names, so a
// caller that must know has to ask here.
bool MainView::Draws(std::string_view window) {
    return window == kStatisticsForm || window == kOptionsForm || window == kAboutForm ||
           window == kErrorForm;
}

void MainView::Show(std::string_view window) {
    if (window == kStatisticsForm) statistics_ = true;
    if (window == kOptionsForm) options_ = true;
    if (window == kAboutForm) about_ = true;
    if (window == kErrorForm) errors_ = true;
}

void MainView::Hide(std::string_view window) {
    if (window == kStatisticsForm) statistics_ = false;
    if (window == kOptionsForm) options_ = false;
    if (window == kAboutForm) about_ = false;
    if (window == kErrorForm) errors_ = false;
}

void MainView::Draw(ViewContext& context) {
    DrawLoadingLabel(context.shell.State);
    DrawMenuBar(context);
    DrawWindows(context);
}

// The flags are independent, so several windows can be open together. A window closed during its
// draw is still finished in this frame and left out from the next.
void MainView::DrawWindows(ViewContext& context) {
    if (statistics_) DrawStatistics(context);
    if (options_) DrawOptions(context);
    if (about_) DrawAbout(context);
    if (errors_) DrawErrors(context);
}

void MainView::DrawMenuBar(ViewContext& context) {
    // EndMainMenuBar may be called only when BeginMainMenuBar returned true, hence the early
    // return.
    if (!ImGui::BeginMainMenuBar()) return;
    const auto& bar = shell::kMenuBar;
    size_t first = 0;
    // kMenuBar is a flat list in which neighbouring entries with the same menu text form one menu.
    // Each pass handles the run from first up to, but not including, end. Entries of one menu must
    // therefore stand together, or the menu would appear twice.
    while (first < bar.size()) {
        size_t end = first;
        while (end < bar.size() && bar[end].menu == bar[first].menu) ++end;
        std::string menuCaption = Plain(bar[first].menu);
        if (bar[first].caption.empty()) {
            // A menu that is a command of its own ("&About", "&Exit").
            shell::MainMenu& menu = context.shell.Menu;
            MenuItem item = bar[first].item;
            // Such a title is its own command, so both the item and the menu have to be enabled.
            if (ImGui::MenuItem(menuCaption.c_str(), nullptr, false,
                                menu.Enabled(item) && menu.MenuEnabled(bar[first].menu)))
                context.defer([&menu, item] { menu.Click(item); });
        } else if (ImGui::BeginMenu(menuCaption.c_str(),
                                    context.shell.Menu.MenuEnabled(bar[first].menu))) {
            for (size_t i = first; i < end; ++i) {
                // This entry and the one after it share a submenu. The bound makes sure that the
                // second belongs to the same menu; without it, the entry is drawn as a plain item.
                if (bar[i].item == MenuItem::SaveOrvex && i + 1 < end) {
                    if (ImGui::BeginMenu("Save Layout")) {
                        Item(context, bar[i]);
                        Item(context, bar[i + 1]);
                        ImGui::EndMenu();
                    }
                    // Skips the second entry even when the submenu is closed, or it would show up
                    // again outside it. From i = 3, this and the loop's own step go on to 5.
                    ++i;
                    continue;
                }
                Item(context, bar[i]);
            }
            ImGui::EndMenu();
        }
        first = end;
    }
    ImGui::EndMainMenuBar();
}

// Fills the table by building box names from a column prefix and a row name, then looking them up
// in the form's Boxes. Below it come the settings, which are sent to the form as they are typed,
// and the ticks that choose what "Clear Selected" works on.
void MainView::DrawStatistics(ViewContext& context) {
    shell::StatisticsWindow& form = context.shell.StatisticsForm;
    ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Statistics", &open)) {
        // These are parts of box names, while kCaptions holds the words shown; the two lists run
        // in parallel, so a row must be added or moved in both.
        static constexpr std::array<const char*, 13> kRows = {
            "CashIn",      "CashOut",     "CashProfit", "TokenIn",     "TokenOut",
            "TokenProfit", "TotalIn",     "TotalOut",   "TotalProfit", "TotalDrift",
            "Percent",     "SpinsPlayed", "SessionTime"};
        static constexpr std::array<const char*, 13> kCaptions = {
            "Cash In",      "Cash Out", "Cash Profit", "Token In",     "Token Out",
            "Token Profit", "Total In", "Total Out",   "Total Profit", "Drift",
            "Percent",      "Spins",    "Time"};
        if (ImGui::BeginTable("money", 5, ImGuiTableFlags_Borders)) {
            for (const char* head : {"", "Short Term", "Long Term", "Current", "Forever"})
                ImGui::TableSetupColumn(head);
            // The two groups over their columns: the machine's and the
            // program's.
            ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
            int column = 0;
            for (const char* group : {"", "Current Machine", "", "Session", ""}) {
                ImGui::TableNextColumn();
                // Three of the headings are empty, and without an ID of their own they would clash
                // in ImGui.
                ImGui::PushID(column++);
                ImGui::TableHeader(group);
                ImGui::PopID();
            }
            ImGui::TableHeadersRow();
            for (size_t row = 0; row < kRows.size(); ++row) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(kCaptions[row]);
                // The prefixes follow the column order: MS is Short Term, ML Long Term, SS Current
                // and SL Forever.
                for (const char* prefix : {"MS", "ML", "SS", "SL"}) {
                    ImGui::TableNextColumn();
                    // Prefix "MS" with row "CashIn" gives "MSCashInTxt". The TokenOut boxes end in
                    // "TXt", and as the lookup minds case, "MLTokenOutTXt" needs the odd spelling.
                    std::string name = std::string(prefix) + kRows[row] +
                                       (std::strcmp(kRows[row], "TokenOut") == 0 ? "TXt" : "Txt");
                    // Using find leaves the cell blank for a missing box, without adding an entry
                    // to Boxes.
                    auto it = form.Boxes.find(name);
                    if (it != form.Boxes.end()) ImGui::TextUnformatted(it->second.c_str());
                }
            }
            ImGui::EndTable();
        }
        ImGui::TextUnformatted("Meters (Long Term)");
        ImGui::Text("Refill %s   VTP %s", form.Boxes["MetersRefillTxt"].c_str(),
                    form.Boxes["MetersVTPTxt"].c_str());
        ImGui::TextUnformatted("Settings");
        static constexpr std::array<std::pair<const char*, const char*>, 3> kSettings = {
            {{"Price Of Play p", "POPInTxt"},
             {"Jackpot \xC2\xA3", "JPInTxt"},
             {"Payout %", "PayoutInTxt"}}};
        for (size_t i = 0; i < kSettings.size(); ++i) {
            const auto& [caption, box] = kSettings[i];
            std::array<char, 16>& text = settingBoxes_[i];
            ImGui::SetNextItemWidth(80);
            if (ImGui::InputText(caption, text.data(), text.size())) {
                // The command takes copies of the name and the text, because the buffer may be
                // refilled from the form before the command runs.
                std::string typed = text.data();
                std::string name = box;
                context.defer([&form, name, typed] { form.SetSettingBox(name, typed); });
            }
            // While the user types the box keeps the typed text.
            if (!ImGui::IsItemActive())
                std::strncpy(text.data(), form.Boxes[box].c_str(), text.size() - 1);
            if (i + 1 < kSettings.size()) ImGui::SameLine();
        }
        ImGui::TextUnformatted("Resets");
        static constexpr std::array<const char*, 4> kClear = {
            "Current Session", "Forever", "Short Term Machine", "Long Term Machine"};
        for (size_t i = 0; i < kClear.size(); ++i) {
            bool ticked = form.ClearChk[i] != 0;
            // Ticks are stored at once while the button below is queued, so ClearCMD_Click finds
            // them already in place.
            if (ImGui::Checkbox(kClear[i], &ticked)) form.ClearChk[i] = ticked ? 1 : 0;
            if (i + 1 < kClear.size()) ImGui::SameLine();
        }
        if (ImGui::Button("Clear Selected")) context.defer([&form] { form.ClearCMD_Click(); });
    }
    ImGui::End();
    // Closing only hides the window: its refresh goes on working out the
    // spins, which the session and forever totals are made of.
    if (!open) statistics_ = false;
}

// Combos and tick boxes change their controls through queued commands, while the chat size texts
// are written straight into the options. Closing the window clears the flag at once and queues
// Unload, so the options are told after the frame.
void MainView::DrawOptions(ViewContext& context) {
    shell::EmulatorOptions& options = context.shell.Options;
    bool open = true;
    FitNextWindowToContents();
    // Boxes of a fixed width: sized by the window, which is sized by them,
    // they would leave their labels no room.
    if (ImGui::Begin("Emulator Options", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::PushItemWidth(150);
        ImGui::TextUnformatted("Online Options");
        CheckBox(context, "Running Total", options.RunningTotalChk);
        CheckBox(context, "Mini Games", options.MiniGameEnableChk);
        ImGui::Separator();
        ImGui::TextUnformatted("Chat Window");
        CheckBox(context, "Play Sounds", options.ChatSoundsChk);
        CheckBox(context, "Classic Chat", options.ClassicChatChk);
        ImGui::BeginDisabled(!options.ChatSizeEnabled);
        ControlCombo(context, "Position", options.ChatWindowPositionCombo,
                     shell::EmulatorOptions::kPlacementNames.data(),
                     shell::EmulatorOptions::kPlacementNames.size());
        // The buffers are refilled from the options on each draw, so an edit lasts only because it
        // is written back below in the same frame. Apply then works on the text as last typed.
        std::strncpy(chatWidth_.data(), options.ChatWindowWidthTxt.c_str(), chatWidth_.size() - 1);
        std::strncpy(chatHeight_.data(), options.ChatWindowHeightTxt.c_str(),
                     chatHeight_.size() - 1);
        if (ImGui::InputText("Width", chatWidth_.data(), chatWidth_.size()))
            options.ChatWindowWidthTxt = chatWidth_.data();
        if (ImGui::InputText("Height", chatHeight_.data(), chatHeight_.size()))
            options.ChatWindowHeightTxt = chatHeight_.data();
        if (ImGui::Button("Apply")) context.defer([&options] { options.ChatApplyCmd_Click(); });
        ImGui::EndDisabled();
        ImGui::Separator();
        ControlCombo(context, "Alpha Graphics", options.AlphaDisplayCombo,
                     shell::EmulatorOptions::kAlphaNames.data(),
                     shell::EmulatorOptions::kAlphaNames.size());
        ImGui::TextUnformatted("Texture Filtering");
        // Label i names FilterCombo[i], so the order matters. The array has kFilterCount places:
        // too many labels fail to compile, but too few would leave null pointers that reach ImGui.
        static constexpr std::array<const char*, shell::EmulatorOptions::kFilterCount> kLabels = {
            "Lamps", "Dot Matrix", "Background", "Reels", "7 Segment Displays", "Alpha Display"};
        for (size_t i = 0; i < kLabels.size(); ++i)
            ControlCombo(context, kLabels[i], options.FilterCombo[i],
                         shell::EmulatorOptions::kFilterNames.data(),
                         shell::EmulatorOptions::kFilterNames.size());
        ImGui::Separator();
        ImGui::TextUnformatted("Vista/7 Aero Offset");
        CheckBox(context, "Enable", options.AeroEnableChk);
        ImGui::PopItemWidth();
    }
    ImGui::End();
    if (!open) {
        options_ = false;
        context.defer([&options] { options.Unload(); });
    }
}

void MainView::DrawAbout(ViewContext& context) {
    shell::AboutBox& about = context.shell.About;
    bool open = true;
    if (ImGui::Begin(shell::AboutBox::kCaption, &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        // The rows point at the box's own strings, which avoids copying them on each draw.
        const std::pair<const char*, const std::string*> rows[] = {
            {"Emulator Version", &about.VersionOut},
            {"Emulator Instance", &about.InstanceOut},
            {"Req Components", &about.ReqComOut},
            {"Req Sound", &about.ReqSndOut},
            {"Emulator Format Version", &about.LayForVer},
            {"Internal Layout Version", &about.LayVer},
            {"Designer Layout Version", &about.LayVer2},
        };
        // Captions are padded to 26 characters, the longest having 23, so the values line up in a
        // fixed-width font.
        for (const auto& [caption, value] : rows) ImGui::Text("%-26s %s", caption, value->c_str());
    }
    ImGui::End();
    if (!open) about_ = false;
}

void MainView::DrawErrors(ViewContext& context) {
    core::ErrorList& errors = context.shell.Emu.Errors;
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(480, 260), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Errors", &open)) {
        // Clears before the lines are walked, so the list is not changed during the loop and shows
        // empty in the same frame.
        if (ImGui::Button("Clear")) errors.Clear();
        // The lines scroll in a child of their own, which keeps the Clear button in view.
        ImGui::BeginChild("lines");
        // Long lines wrap at the window's edge rather than run past it.
        for (const std::string& line : errors.Lines()) ImGui::TextWrapped("%s", line.c_str());
        ImGui::EndChild();
    }
    ImGui::End();
    if (!open) errors_ = false;
}

// Centres the label in the viewport's work area, sized to its text plus the window padding on both
// sides. It takes no input or focus, so the mouse reaches what lies beneath it.
void DrawLoadingLabel(const shell::ShellState& state) {
    if (!state.LoadingLabelVisible || state.LoadingLabel.empty()) return;
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 text = ImGui::CalcTextSize(state.LoadingLabel.c_str());
    const auto width = static_cast<int>(text.x + style.WindowPadding.x * 2.0f);
    const auto height = static_cast<int>(text.y + style.WindowPadding.y * 2.0f);
    // Each halving truncates, as the panel's own centring does.
    const int left = static_cast<int>(screen->WorkSize.x) / 2 - width / 2;
    // With a work height of 601 and a label 31 high, this is 300 - 15 = 285, where halving the
    // difference in floating point would also give 285; at 600 and 31 it gives 285 rather than
    // 284.5.
    const int top = static_cast<int>(screen->WorkSize.y) / 2 - height / 2;
    ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + static_cast<float>(left),
                                   screen->WorkPos.y + static_cast<float>(top)),
                            ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)),
                             ImGuiCond_Always);
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs |
        ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##LoadingLbl", nullptr, kFlags))
        ImGui::TextUnformatted(state.LoadingLabel.c_str());
    ImGui::End();
}

// A count of zero or less draws nothing, which also keeps the division below from dividing by
// zero.
void DrawLoadingProgress(int32_t made, int32_t count) {
    if (count <= 0) return;
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    // At most 360 wide, and in a narrow window 8 pixels short of each side: a work width of 300
    // gives 284.
    const float width = std::min(360.0f, screen->WorkSize.x - 16.0f);
    // The pivot (0.5, 1) makes this point the middle of the window's bottom edge. As the height of
    // 0 below means "fit the contents", the window grows upwards from there.
    ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + screen->WorkSize.x * 0.5f,
                                   screen->WorkPos.y + screen->WorkSize.y - 8.0f),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_Always);
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##LoadingPictures", nullptr, kFlags)) {
        // With 3 made out of 12 the bar is a quarter full and reads "3 / 12".
        const std::string shown = std::to_string(made) + " / " + std::to_string(count);
        ImGui::TextUnformatted("Loading pictures");
        ImGui::ProgressBar(static_cast<float>(made) / static_cast<float>(count),
                           ImVec2(-1.0f, 0.0f), shown.c_str());
    }
    ImGui::End();
}

}  // namespace orvex::app::views
