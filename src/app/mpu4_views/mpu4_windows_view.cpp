/*
 * Draws the MPU4 switch, hardware debug, configuration and data capture windows with ImGui,
 * working from models that are created when first needed. Show creates or refreshes a model and
 * sets a shown flag; Draw then draws each shown window from its model's current values. Most edits
 * do not touch the model while it is being drawn: Later queues them, and Draw hands the queue on
 * once the windows are finished. A queued command looks its model up again when it runs, because
 * Unload may have dropped it in between. The register boxes are the exception, as they are edited
 * in place until Apply is pressed.
 */
#include "app/mpu4_views/mpu4_windows_view.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/board_views/chip_panes.h"
#include "app/views/form_widgets.h"
#include "app/views/hardware_place.h"
#include "app/views/window_fit.h"
#include "boards/mpu4/mpu4_config.h"
#include "boards/mpu4/windows/mpu4_config_items.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"

namespace orvex::app::views {
namespace {

using mpu4::MPU4ConfigModel;

constexpr ImU32 kLampOn = IM_COL32(255, 64, 32, 255);
constexpr ImU32 kLampRim = IM_COL32(160, 160, 160, 255);

// Gives the text a closed list shows for its stored index. With a three-entry list, index 2 gives
// the third entry, kNoSelection gives the `none` text, and a stray 7 gives "7", so an odd stored
// value stays visible. The sign is tested before the cast to size_t, since a negative index would
// otherwise turn into a huge one.
template <size_t N>
std::string ListText(const std::array<std::string_view, N>& items, int32_t index,
                     const char* none) {
    if (index >= 0 && static_cast<size_t>(index) < N) return std::string(items[index]);
    // A stored layout may carry an index the list does not offer.
    return index == mpu4::kNoSelection ? none : std::to_string(index);
}

// Frames drawn side by side, each in a column of its own.
bool BeginFrameRow(const char* id, int columns) {
    // When this returns false the table was not opened, so neither FrameColumn nor EndTable may be
    // called. Callers therefore keep the whole row inside the if.
    return ImGui::BeginTable(id, columns, ImGuiTableFlags_SizingFixedFit);
}
// Column 0 opens the table row, so a row's columns must be filled starting with column 0. Any
// other column only moves along the row already open.
void FrameColumn(int column, const char* caption) {
    if (column == 0) ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(column);
    Frame(caption);
}

// One output lamp, lit or not, with its bit weight under it.
void Lamp(bool lit, int32_t weight) {
    // The group makes the circle and its number one item, so a SameLine after it puts the next
    // lamp beside both instead of beside the number alone.
    ImGui::BeginGroup();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float radius = 8.0f;
    const ImVec2 centre(at.x + 14.0f, at.y + radius + 1.0f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (lit) draw->AddCircleFilled(centre, radius, kLampOn);
    draw->AddCircle(centre, radius, kLampRim);
    // Shapes added to the draw list take no room in the layout. This blank item reserves 28 by 18
    // pixels, which matches a circle of radius 8 centred 14 across and 9 down, and pushes the
    // number below it.
    ImGui::Dummy(ImVec2(28.0f, 2.0f * radius + 2.0f));
    ImGui::Text("%d", weight);
    ImGui::EndGroup();
}

// The configuration model's control named by a member, or by an array
// member and an index.
template <class T>
core::Control<T>& ConfigControl(MPU4ConfigModel& m, core::Control<T> MPU4ConfigModel::*member,
                                size_t) {
    return m.*member;
}
// Overload for array members. The type of the member pointer picks the overload, so callers can
// pass an index every time; the overload for single controls ignores it. The index is not checked
// here and must be below N.
template <class T, size_t N>
core::Control<T>& ConfigControl(MPU4ConfigModel& m,
                                std::array<core::Control<T>, N> MPU4ConfigModel::*member,
                                size_t i) {
    return (m.*member)[i];
}

}  // namespace

// The kit's refresh hook captures this view's address, so the view must stay where it is for as
// long as the hook is set. The rectangles are sized once here, as drawing writes them by index and
// never grows the vector.
MPU4WindowsView::MPU4WindowsView(emulator::Emulator& emu, std::function<bool()> challengeActive,
                                 std::function<void(Command)> defer)
    : emu_(emu),
      challengeActive_(std::move(challengeActive)),
      defer_(std::move(defer)),
      switchRects_(mpu4::kIOFormSwitches) {
    Kit().SwitchWindowRefresh = [this] { RefreshSwitches(); };
}

// Clears the hook so the kit cannot call into a destroyed view. This reaches through emu_, so the
// emulator has to outlive the view.
MPU4WindowsView::~MPU4WindowsView() {
    Kit().SwitchWindowRefresh = nullptr;
}

emulator::MPU4Kit& MPU4WindowsView::Kit() {
    return emu_.KitAs<emulator::MPU4Kit>(emulator::kMPU4Facts);
}

// The same four names are tested again in Show, Hide, Shown and Unload, so a window added here
// needs a branch in each of them and a call in Draw.
bool MPU4WindowsView::Draws(std::string_view window) {
    return window == kMPU4IOForm || window == kMPU4HWDebugFrm || window == kMPU4ConfigFrm ||
           window == kEDCForm;
}

// Each branch readies the model before it sets the flag, so the next Draw finds something to draw.
// A window that is already shown is refreshed again, and an unknown name does nothing. The
// configuration model is held by the kit, not by this view, so only its flag is kept here.
void MPU4WindowsView::Show(std::string_view window) {
    if (window == kMPU4IOForm) {
        if (!ioForm_) ioForm_ = std::make_unique<mpu4::MPU4IOFormModel>(emu_, challengeActive_);
        ioForm_->InitialiseSwitches();
        ioShown_ = true;
    }
    if (window == kMPU4HWDebugFrm) {
        if (!hwDebug_) hwDebug_ = std::make_unique<mpu4::MPU4HWDebugModel>(emu_);
        hwDebug_->ShowMachineNow();
        hwDebugShown_ = true;
    }
    if (window == kMPU4ConfigFrm) {
        // Showing activates the window: its controls are read afresh.
        MPU4KitOf(emu_).Config().InitialiseOptionsForm();
        configShown_ = true;
    }
    if (window == kEDCForm) {
        LoadEDC();
        edcShown_ = true;
    }
}

// Only the flag changes: the model stays loaded. A hidden switch window is therefore still brought
// up to date by RefreshSwitches, and showing it again reuses the same model. Unload is the call
// that drops it.
void MPU4WindowsView::Hide(std::string_view window) {
    if (window == kMPU4IOForm) ioShown_ = false;
    if (window == kMPU4HWDebugFrm) hwDebugShown_ = false;
    if (window == kMPU4ConfigFrm) configShown_ = false;
    if (window == kEDCForm) edcShown_ = false;
}

bool MPU4WindowsView::Shown(std::string_view window) const {
    if (window == kMPU4IOForm) return ioShown_;
    if (window == kMPU4HWDebugFrm) return hwDebugShown_;
    if (window == kMPU4ConfigFrm) return configShown_;
    if (window == kEDCForm) return edcShown_;
    return false;
}

// Hiding comes first so no shown flag is left set for a model that is gone. Commands already
// queued for the window may still run later; they test the model and do nothing if it is missing.
void MPU4WindowsView::Unload(std::string_view window) {
    Hide(window);
    if (window == kMPU4IOForm) ioForm_.reset();
    if (window == kMPU4HWDebugFrm) hwDebug_.reset();
    if (window == kMPU4ConfigFrm) Kit().UnloadConfig();
    if (window == kEDCForm) {
        edc_.reset();
        edcBoard_ = nullptr;
    }
}

// Returns the capture form for the present board, building a new one when none exists or when the
// board's address has changed. The form is built on the board's own capture and port objects, so
// one made for an earlier board must not be kept. Callers should fetch the form through here
// rather than hold the reference across frames.
mpu4::EDCFormModel& MPU4WindowsView::LoadEDC() {
    mpu4::MPU4Board& board = MPU4KitOf(emu_).Board();
    if (!edc_ || edcBoard_ != &board) {
        edc_ = std::make_unique<mpu4::EDCFormModel>(board.DataCapture(), board.DataPort());
        edcBoard_ = &board;
    }
    return *edc_;
}

void MPU4WindowsView::RefreshSwitches() {
    if (ioForm_) ioForm_->RefreshSwitches();
}

// Tests whether the model is loaded, not whether the window is shown, so a request made just
// before the window was hidden is still reported and served. Unloading the window drops it with
// the model.
bool MPU4WindowsView::RunRequestsPending() const {
    return hwDebug_ && hwDebug_->RunRequestsPending();
}

void MPU4WindowsView::ServeRunRequests() {
    if (hwDebug_) hwDebug_->ServeRunRequests();
}

// Gives an all-zero rectangle for an index out of range, and also for a box that has not been
// drawn yet. After the window is hidden or collapsed, the last drawn position is still returned.
ItemRect MPU4WindowsView::SwitchBoxRect(int32_t i) const {
    if (i < 0 || i >= mpu4::kIOFormSwitches) return {};
    return switchRects_[static_cast<size_t>(i)];
}

void MPU4WindowsView::Draw() {
    if (ioShown_ && ioForm_) DrawIOForm();
    if (hwDebugShown_ && hwDebug_) DrawHWDebug();
    if (configShown_) DrawConfig();
    if (edcShown_) DrawEDC();
    // The queue is moved to a local before anything runs. A command that calls Later then adds to
    // the emptied pending_ and waits for the next Draw, instead of growing the vector this loop is
    // walking. The clear makes pending_ surely empty, as a moved-from vector is only promised to
    // be valid.
    std::vector<Command> commands = std::move(pending_);
    pending_.clear();
    for (Command& command : commands) {
        if (defer_)
            defer_(std::move(command));
        else
            command();
    }
}

void MPU4WindowsView::DrawIOForm() {
    mpu4::MPU4IOFormModel& form = *ioForm_;
    form.Poll();
    // Each window opens at a place of its own, as the other boards' do: at
    // ImGui's default place they would all open under the debugger.
    Place(ImVec2(240, 60), ImVec2(720, 640));
    // ImGui clears ioShown_ when the close button is pressed. Begin returns false for a collapsed
    // window, but End must still be called, hence the early exit further down.
    const bool open = ImGui::Begin("MPU4 I/O Viewer###MPU4IOForm", &ioShown_);
    // Activating the window re-reads the switch matrix, as its Activate did.
    const bool focused = open && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // Only the change from unfocused to focused queues the re-read; without the remembered flag it
    // would be queued on every frame with focus. A collapsed window counts as unfocused, so
    // opening it out again with focus is a fresh activation.
    if (focused && !ioFocused_)
        Later([this] {
            if (ioForm_) ioForm_->InitialiseSwitches();
        });
    ioFocused_ = focused;
    if (!open) {
        ImGui::End();
        return;
    }
    Frame("Switches");
    if (ImGui::BeginTable("switches", 3)) {
        for (int32_t row = 0; row < 16; ++row) {
            ImGui::TableNextRow();
            for (int32_t column = 0; column < 3; ++column) {
                // Switches run down the columns, not across: row 3 of column 2 is switch 2 * 16 +
                // 3 = 35. The highest index is 47, so the model's switch arrays and switchRects_
                // must hold at least 48 entries.
                const int32_t i = column * 16 + row;
                const auto k = static_cast<size_t>(i);
                ImGui::TableSetColumnIndex(column);
                ImGui::PushID(i);
                bool ticked = form.SwitchIn[k].Value() != 0;
                // ImGui takes the id from the "###" onward, so the tick box keeps its identity
                // when the caption changes. The PushID above tells the 48 boxes apart.
                const std::string caption = form.SwitchCaption[k] + "###tick";
                ImGui::SetNextItemWidth(60.0f);
                if (ImGui::Checkbox(caption.c_str(), &ticked)) {
                    const int32_t value = ticked ? 1 : 0;
                    Later([this, k, value] {
                        if (ioForm_) ioForm_->SwitchIn[k].Set(value);
                    });
                }
                // These calls report the last item submitted, so they must come straight after the
                // tick box and before the name field.
                const ImVec2 min = ImGui::GetItemRectMin();
                const ImVec2 max = ImGui::GetItemRectMax();
                switchRects_[k] = {min.x, min.y, max.x, max.y};
                ImGui::SameLine(90.0f);
                std::string name;
                if (EditText("##name", form.SwitchText[k].Value(), name, 120.0f))
                    Later([this, k, name] {
                        if (ioForm_) ioForm_->SwitchText[k].Set(name);
                    });
                ImGui::PopID();
            }
        }
        ImGui::EndTable();
    }
    Frame("Coins");
    ImGui::TextUnformatted("Mars Mech Switches");
    for (size_t i = 0; i < mpu4::kCoinSwitchCaptions.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        // The part after "##" is not shown but counts towards the button's id, keeping it apart
        // from other items with the same visible caption.
        const std::string caption = std::string(mpu4::kCoinSwitchCaptions[i]) + "##coin";
        if (ImGui::Button(caption.c_str(), ImVec2(48, 0))) {
            const auto index = static_cast<int32_t>(i);
            Later([this, index] {
                if (ioForm_) ioForm_->CoinSwitch_Click(index);
            });
        }
    }
    ImGui::TextUnformatted("Switches 5/6 can be Token / 5p / £2 ");
    ImGui::TextUnformatted("S10 Mech Switches");
    for (size_t i = 0; i < mpu4::kS10CoinCaptions.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        const std::string caption(mpu4::kS10CoinCaptions[i]);
        if (ImGui::Button(caption.c_str())) {
            const auto index = static_cast<int32_t>(i);
            Later([this, index] {
                if (ioForm_) ioForm_->S10CoinCmd_Click(index);
            });
        }
    }
    ImGui::TextUnformatted("Switch numbers must be set in options");
    Frame("Meters / Triacs");
    bool enabled = form.IOEnableIn.Value() != 0;
    if (ImGui::Checkbox("Enable", &enabled)) {
        const int32_t value = enabled ? 1 : 0;
        Later([this, value] {
            if (ioForm_) ioForm_->IOEnableIn.Set(value);
        });
    }
    // Draws eight lamps from bit 0 on the left, weight 1, to bit 7 on the right, weight 128. The
    // first lamp starts at a fixed 70 pixels so both rows line up whatever the caption's width; an
    // offset of 0 places each later lamp right after the one before.
    auto lampRow = [](const char* caption, const std::array<bool, 8>& lamps) {
        ImGui::TextUnformatted(caption);
        for (size_t b = 0; b < lamps.size(); ++b) {
            ImGui::SameLine(b == 0 ? 70.0f : 0.0f);
            Lamp(lamps[b], 1 << b);
        }
    };
    lampRow("Meters", form.MeterLED);
    lampRow("Triacs", form.TriacLED);
    ImGui::End();
}

// Poll brings the model up to date before anything is drawn from it. The control buttons and tick
// boxes go through Later, while the register boxes write straight into form.Registers and take
// effect on the machine only through the Apply handler.
void MPU4WindowsView::DrawHWDebug() {
    mpu4::MPU4HWDebugModel& form = *hwDebug_;
    form.Poll();
    views::PlaceHardwareWindow();
    if (!ImGui::Begin("MPU4 Hardware Debugger###MPU4HWDebugFrm", &hwDebugShown_)) {
        ImGui::End();
        return;
    }
    Frame("Control");
    // Takes the click handler as a member pointer and copies it into the command, so the handler
    // is called on whichever model is loaded when the command runs, or not at all if there is
    // none.
    auto request = [this](const char* caption, void (mpu4::MPU4HWDebugModel::*click)()) {
        if (ImGui::Button(caption, ImVec2(60, 0)))
            Later([this, click] {
                if (hwDebug_) ((*hwDebug_).*click)();
            });
    };
    request("Pause", &mpu4::MPU4HWDebugModel::CMDStop_Click);
    ImGui::SameLine();
    request("Step", &mpu4::MPU4HWDebugModel::CMDStep_Click);
    ImGui::SameLine();
    request("Go", &mpu4::MPU4HWDebugModel::CMDGo_Click);
    ImGui::SameLine();
    request("Reset", &mpu4::MPU4HWDebugModel::CMDReset_Click);
    // Ticked at start-up, it silences the debugger's breaks: kept in sight
    // at the top, where the window's first place shows it.
    bool disabled = form.DisableDbugChk.Value() != 0;
    if (ImGui::Checkbox("Disable Debug", &disabled)) {
        const int32_t value = disabled ? 1 : 0;
        Later([this, value] {
            if (hwDebug_) hwDebug_->DisableDbugChk.Set(value);
        });
    }

    Frame("MC6809CPU");
    const ImGuiInputTextFlags editable =
        form.RegistersEditable ? ImGuiInputTextFlags_None : ImGuiInputTextFlags_ReadOnly;
    // The boxes hold only what fits their register; Apply checks again.
    auto regBox = [&](const char* label, std::string& box, size_t digits,
                      ImGuiInputTextFlags chars) {
        // A label starting with '#' is used only for the id and draws no caption. This lets the
        // second bank switch box sit beside the first under the single caption "Bank SWs".
        if (label[0] != '#') {
            ImGui::TextUnformatted(label);
            ImGui::SameLine();
        }
        std::string edited;
        const std::string id = std::string("##") + label;
        // `digits` both limits the typed length and sets the width: 2 digits give 40 pixels, 4
        // give 64 and 8 give 112. While the registers are locked the read-only flag is added to
        // the character filter, so the boxes still show their values.
        if (EditText(id.c_str(), box, edited, 12.0f * static_cast<float>(digits) + 16.0f, digits,
                     editable | chars))
            box = edited;
    };
    constexpr ImGuiInputTextFlags hex =
        ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_CharsUppercase;
    // Rows short enough for the window's narrowest first place beside the
    // debugger.
    mpu4::RegisterBoxes& r = form.Registers;
    regBox("A", r.RegA, 2, hex);
    ImGui::SameLine();
    regBox("B", r.RegB, 2, hex);
    ImGui::SameLine();
    regBox("DP", r.RegDP, 2, hex);
    regBox("CC Reg", r.DBugCC, 8, ImGuiInputTextFlags_CharsDecimal);
    ImGui::SameLine();
    ImGui::TextDisabled("EFHINZVC");
    regBox("X", r.RegX, 4, hex);
    ImGui::SameLine();
    regBox("Y", r.RegY, 4, hex);
    ImGui::SameLine();
    regBox("U", r.RegU, 4, hex);
    ImGui::SameLine();
    regBox("S", r.RegS, 4, hex);
    regBox("PC", r.RegPC, 4, hex);
    ImGui::SameLine();
    regBox("Bank SWs", r.BankSw1, 1, ImGuiInputTextFlags_CharsDecimal);
    ImGui::SameLine();
    regBox("#BankSw2", r.BankSw2, 1, ImGuiInputTextFlags_CharsDecimal);
    ImGui::SameLine();
    ShownBox("Bank", form.BankVal);
    ImGui::SameLine();
    ShownBox("MUX", form.MuXVal);
    const auto& colour = form.UnlockColour;
    // The two pushed colours apply to the Unlock box alone. The count given to PopStyleColor below
    // must match the pushes, or the colours leak into whatever is drawn next.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(colour.r, colour.g, colour.b, 255));
    ImGui::PushStyleColor(ImGuiCol_CheckMark, IM_COL32(32, 32, 32, 255));
    bool unlocked = form.RegUnlock.Value() != 0;
    if (ImGui::Checkbox("Unlock", &unlocked)) {
        const int32_t value = unlocked ? 1 : 0;
        Later([this, value] {
            if (hwDebug_) hwDebug_->RegUnlock.Set(value);
        });
    }
    ImGui::PopStyleColor(2);
    if (form.ApplyVisible) {
        ImGui::SameLine();
        if (ImGui::Button("Apply"))
            Later([this] {
                if (hwDebug_) hwDebug_->RegisterApply_Click();
            });
    }
    // The message goes through "%s" so that a percent sign in it is printed and not read as a
    // format.
    if (!form.ApplyError.empty())
        ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", form.ApplyError.c_str());
    ShownBox("Total Cycles", form.TotalCyclesOut);
    ImGui::SameLine();
    ShownBox("Last Ins Cycles", form.InstructionCyclesOut);

    Frame("MC6840PTMs");
    for (size_t t = 0; t < form.PTMs.size(); ++t)
        DrawPTMPane(t == 0 ? "Timer 1" : "Timer 2", form.PTMs[t]);

    Frame("MC6821PIAs");
    // Labels are matched to form.PIAs by position, so their order has to follow that array.
    static constexpr const char* kPiaLabels[] = {
        "PIA1 Loc:088x - Soundboard PIA",    "PIA2 Loc:0A0x - Lamp Drives",
        "PIA3 Loc:0B0x - 7Segs/Optics",      "PIA4 Loc:0C0x - Aux 1/2",
        "PIA5 Loc:0D0x -AY8913 + Reels A/B", "PIA6 Loc:0E0x - Reels C/D + Meters",
        "PIA7 Loc:0F00 - Inputs + Triacs"};
    DrawPIATable("pias", kPiaLabels, form.PIAs);
    Frame("Alpha Debug");
    ShownBox("Brightness", form.BrightLevel);
    ImGui::SameLine();
    ShownBox("Pointer", form.PointerValue);
    ImGui::SameLine();
    ShownBox("Character", form.Character);
    ImGui::SameLine();
    ShownBox("Serial", form.SerialCounter);
    ImGui::SameLine();
    ShownBox("Digit Count", form.DigitCount);
    ShownBox("50Hz Flip", form.Hz50Input);
    ImGui::SameLine();
    ShownBox("Current", form.Hz50Current);
    Frame("NEC Serial");
    ShownBox("Byte", form.NECSByte);
    ImGui::SameLine();
    ShownBox("Reset", form.NECSReset);
    ImGui::SameLine();
    ShownBox("Data", form.NECSData);
    ImGui::SameLine();
    ShownBox("Clock", form.NECSClock);
    ImGui::SameLine();
    // Nothing yet halts the machine on a serial byte, so the box stays off.
    ImGui::BeginDisabled();
    bool haltOnByte = false;
    ImGui::Checkbox("Halt", &haltOnByte);
    ImGui::EndDisabled();
    ImGui::End();
}

// The model is fetched from the kit on every drawing, and `c` is good for this frame only. The
// helper lambdas may read through it while drawing, but a queued command must go back to the kit.
void MPU4WindowsView::DrawConfig() {
    MPU4ConfigModel& c = MPU4KitOf(emu_).Config();
    views::FitNextWindowToContents();
    // Seen through, its boxes and the panel's display read as one muddle.
    ImGui::SetNextWindowBgAlpha(1.0f);
    if (!ImGui::Begin("MPU4 Configuration###MPU4ConfigFrm", &configShown_)) {
        // Forgetting the focus here makes opening out a collapsed window count as a new
        // activation, which reads the settings again.
        configFocused_ = false;
        ImGui::End();
        return;
    }
    // Activating the window re-reads the settings into its controls.
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if (focused && !configFocused_)
        Later([this] {
            if (Kit().ConfigLoaded()) MPU4KitOf(emu_).Config().InitialiseOptionsForm();
        });
    configFocused_ = focused;
    // A control is named by its member (and index); the command finds it
    // again when it runs, as the emulator clear may have dropped the model.
    auto set = [this](auto member, size_t i, auto value) {
        Later([this, member, i, value] {
            if (Kit().ConfigLoaded()) ConfigControl(MPU4KitOf(emu_).Config(), member, i).Set(value);
        });
    };
    auto check = [&](const char* caption, auto member, size_t i = 0) {
        bool ticked = ConfigControl(c, member, i).Value() != 0;
        if (ImGui::Checkbox(caption, &ticked)) set(member, i, int32_t{ticked ? 1 : 0});
    };
    auto text = [&](const char* id, auto member, size_t i = 0, float width = 70.0f) {
        std::string edited;
        if (EditText(id, ConfigControl(c, member, i).Value(), edited, width, 12))
            set(member, i, edited);
    };
    // A change is queued only when the user picks an entry. A stored index the list does not offer
    // is therefore shown as its number and left alone by the drawing.
    auto list = [&](const char* id, const auto& items, auto member, size_t i = 0,
                    float width = 110.0f, const char* none = "Select") {
        const int32_t index = ConfigControl(c, member, i).Value();
        int32_t chosen = 0;
        if (Choice(id, index, items, ListText(items, index, none).c_str(), width, chosen))
            set(member, i, chosen);
    };
    // All the buttons of one group share a single control holding the chosen index, so a click
    // sets the button's own position as the value.
    auto options = [&](const auto& items, auto member) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) ImGui::SameLine();
            const auto index = static_cast<int32_t>(i);
            const std::string caption(items[i]);
            if (ImGui::RadioButton(caption.c_str(), ConfigControl(c, member, 0).Value() == index))
                set(member, 0, index);
        }
    };
    auto label = [](const char* caption) {
        ImGui::SameLine();
        ImGui::TextUnformatted(caption);
        ImGui::SameLine();
    };

    for (size_t bank = 0; bank < 2; ++bank) {
        Frame(bank == 0 ? "ON - DIPs Bank 1" : "ON - DIPs Bank 2");
        for (size_t i = 0; i < 8; ++i) {
            // The sixteen DIPs are stored in one array: the box captioned 3 in bank 2 is 1 * 8 + 2
            // = 10. Captions 1 to 8 occur in both banks, so the id comes from `dip` to keep the
            // boxes distinct.
            const size_t dip = bank * 8 + i;
            if (i > 0) ImGui::SameLine();
            ImGui::PushID(static_cast<int>(dip));
            check(std::to_string(i + 1).c_str(), &MPU4ConfigModel::DIPs, dip);
            ImGui::PopID();
        }
    }

    if (BeginFrameRow("keys", 3)) {
        FrameColumn(0, "% Key");
        list("##percent", mpu4::kPercentKeyItems, &MPU4ConfigModel::PercentKeyCombo);
        FrameColumn(1, "Stake Key");
        list("##stake", mpu4::kStakeKeyItems, &MPU4ConfigModel::StakeKeyCombo);
        FrameColumn(2, "Jackpot Key");
        list("##jackpot", mpu4::kJackpotKeyItems, &MPU4ConfigModel::JPKeyCombo);
        ImGui::EndTable();
    }

    if (BeginFrameRow("mech", 2)) {
        FrameColumn(0, "Mars Mech");
        options(mpu4::kMarsItems, &MPU4ConfigModel::MarsOpt);
        FrameColumn(1, "Coin Delay");
        text("##coindelay", &MPU4ConfigModel::CoinDelayTxt, 0, 90.0f);
        ImGui::EndTable();
    }

    Frame("S10 Mechs");
    for (size_t mech = 0; mech < 3; ++mech) {
        ImGui::PushID(static_cast<int>(mech));
        ImGui::Text("%zu", mech + 1);
        // Each mech has four consecutive entries in S10MechIn, the first two under "In" and the
        // last two under "Out". For example, the second Out box of the third mech is 2 * 4 + 3 =
        // 11. The delay has one entry per mech.
        for (size_t j = 0; j < 4; ++j) {
            if (j % 2 == 0)
                label(j == 0 ? "In" : "Out");
            else
                ImGui::SameLine();
            ImGui::PushID(static_cast<int>(j));
            text("##mech", &MPU4ConfigModel::S10MechIn, mech * 4 + j, 40.0f);
            ImGui::PopID();
        }
        label("Delay");
        text("##delay", &MPU4ConfigModel::S10DelayIn, mech, 80.0f);
        ImGui::PopID();
    }

    if (BeginFrameRow("graphic", 2)) {
        FrameColumn(0, "Prize Mech");
        check("Enable##prize", &MPU4ConfigModel::PrizeEnable);
        FrameColumn(1, "Graphic Options");
        check("Show Sidart", &MPU4ConfigModel::SideArtEnableChk);
        label("Back Bright");
        // The scroll bar and the text mirror each other over 0-255.
        int bright = std::clamp(mpu4::TypedNumber(c.BackBrightTxt.Value()), 0, 255);
        ImGui::SetNextItemWidth(160.0f);
        // The text control is the stored value and the slider only a view of it. The clamp limits
        // where the slider stands, so a typed number above 255 puts it at 255; the text is written
        // from here only when the slider is moved.
        if (ImGui::SliderInt("##backbrightscroll", &bright, 0, 255))
            set(&MPU4ConfigModel::BackBrightTxt, 0, std::to_string(bright));
        ImGui::SameLine();
        text("##backbright", &MPU4ConfigModel::BackBrightTxt, 0, 50.0f);
        ImGui::EndTable();
    }

    if (BeginFrameRow("hoppers", 2)) {
        FrameColumn(0, "Hoppers");
        // Greys out the list by a flag of the model. Each BeginDisabled needs its EndDisabled even
        // when the flag leaves the controls enabled, as the pair is always opened.
        ImGui::BeginDisabled(!c.HopperListEnabled);
        list("##hopper", mpu4::kHopperItems, &MPU4ConfigModel::HopperSelectCombo);
        ImGui::EndDisabled();
        ImGui::SameLine();
        check("Enable##hopper", &MPU4ConfigModel::HopperEnableChk);
        FrameColumn(1, "Auxillary");
        check("Aux1 Inv", &MPU4ConfigModel::AuxLockChk, 0);
        ImGui::SameLine();
        check("Aux2 Inv", &MPU4ConfigModel::AuxLockChk, 1);
        ImGui::EndTable();
    }

    Frame("Bankswitch Options");
    ImGui::BeginDisabled(!c.FlipBoxesEnabled);
    check("Flip", &MPU4ConfigModel::FlipBankChk);
    ImGui::SameLine();
    check("Flip 2", &MPU4ConfigModel::FlipBank2Chk);
    ImGui::EndDisabled();
    ImGui::SameLine();
    check("Alt", &MPU4ConfigModel::AltBankSw);

    Frame("Speed Options");
    ImGui::TextUnformatted("Default FPS:");
    ImGui::SameLine();
    text("##fps", &MPU4ConfigModel::DefaultFPSTxt, 0, 50.0f);
    ImGui::SameLine();
    check("Auto Speed", &MPU4ConfigModel::AutoSpeedChk);

    Frame("Sound Options");
    options(mpu4::kSynthItems, &MPU4ConfigModel::SynthOption);
    ImGui::SameLine();
    ImGui::BeginDisabled(!c.AltDriveEnabled);
    check("NEC Serial", &MPU4ConfigModel::AltDrive);
    ImGui::EndDisabled();

    Frame("Meters");
    for (size_t k = 0; k < c.MeterLists.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        // Starts a new line at every third list, so k = 0, 3 and 6 begin rows. The captions are
        // taken by the same index and must cover every list.
        if (k % 3 != 0) ImGui::SameLine();
        ImGui::TextUnformatted(std::string(mpu4::kMeterListCaptions[k]).c_str());
        ImGui::SameLine();
        list("##meter", mpu4::kOutputItems, &MPU4ConfigModel::MeterLists, k, 110.0f, "Choose");
        ImGui::PopID();
    }
    Frame("Solenoids");
    ImGui::BeginDisabled(!c.SolenoidsFrameEnabled);
    for (size_t k = 0; k < c.SolenoidLists.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        if (k % 3 != 0) ImGui::SameLine();
        ImGui::TextUnformatted(std::string(mpu4::kSolenoidListCaptions[k]).c_str());
        ImGui::SameLine();
        list("##solenoid", mpu4::kOutputItems, &MPU4ConfigModel::SolenoidLists, k, 110.0f,
             "Choose");
        ImGui::PopID();
    }
    ImGui::EndDisabled();

    Frame("Lamping Options");
    ImGui::TextUnformatted("Min Level");
    ImGui::SameLine();
    text("##minlevel", &MPU4ConfigModel::MinLevelTxt, 0, 50.0f);
    label("Glow");
    text("##glow", &MPU4ConfigModel::GlowTimeTxt);
    label("Fade");
    text("##fade", &MPU4ConfigModel::FadeTimeTxt);
    ImGui::SameLine();
    check("MUX Drive", &MPU4ConfigModel::LampMuxUpdateChk);

    if (BeginFrameRow("link", 2)) {
        FrameColumn(0, "Game Link");
        ImGui::BeginDisabled(!c.LinkedGameListEnabled);
        list("##linked", mpu4::kLinkedGameItems, &MPU4ConfigModel::LinkedGameCombo);
        ImGui::EndDisabled();
        ImGui::SameLine();
        check("Enable##link", &MPU4ConfigModel::LinkedGamesEnable);
        FrameColumn(1, "Game Card IRQ");
        check("LK7A/B", &MPU4ConfigModel::GamLink7Check);
        ImGui::EndTable();
    }

    if (BeginFrameRow("extenders", 3)) {
        FrameColumn(0, "Lamp Extender");
        list("##lampext", mpu4::kLampExtenderItems, &MPU4ConfigModel::ExtenderCombo, 0, 90.0f);
        FrameColumn(1, "7Seg Extender");
        list("##segext", mpu4::kSegsExtenderItems, &MPU4ConfigModel::SegsExtCombo, 0, 90.0f);
        FrameColumn(2, "Reels Extender");
        list("##reelext", mpu4::kReelsExtenderItems, &MPU4ConfigModel::ReelsExtCombo, 0, 90.0f);
        ImGui::SameLine();
        ImGui::BeginDisabled(!c.ReelsExt1Enabled);
        // The drive list is entry 1 of the same array whose entry 0 is the extender list before
        // it, so the index tells the two apart.
        list("##reeldrive", mpu4::kReelsDriveItems, &MPU4ConfigModel::ReelsExtCombo, 1, 90.0f);
        ImGui::EndDisabled();
        ImGui::EndTable();
    }
    ImGui::End();
}

// Asking LoadEDC on each drawing lets an open window move to the new board's lists after the board
// has been rebuilt.
void MPU4WindowsView::DrawEDC() {
    mpu4::EDCFormModel& form = LoadEDC();
    Place(ImVec2(280, 200), ImVec2(720, 420));
    if (!ImGui::Begin("Electronic Data Capture###EDCForm", &edcShown_)) {
        ImGui::End();
        return;
    }
    const chips::DataCaptureModel& capture = form.Capture();
    auto listBox = [](const char* id, const chips::CaptureList& list) {
        // Unlike a window, a list box that returns false must not be ended, so this leaves without
        // EndListBox.
        if (!ImGui::BeginListBox(id, ImVec2(-FLT_MIN, 240.0f))) return;
        const auto& lines = list.Lines();
        // The clipper submits only the lines in view, which keeps a long capture cheap to draw.
        // The result of Selectable is ignored, so clicking a line does not change the selection.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(lines.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
                ImGui::Selectable(lines[static_cast<size_t>(i)].c_str(), i == list.Selected());
        }
        // A list whose last line is selected follows new lines.
        if (list.Selected() >= 0 && list.Selected() + 1 == static_cast<int64_t>(lines.size()) &&
            ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f)
            ImGui::SetScrollHereY(1.0f);
        ImGui::EndListBox();
    };
    if (ImGui::BeginTable("edc", 3, ImGuiTableFlags_BordersInnerV)) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        Frame("Raw Data");
        listBox("##raw", capture.LogList);
        bool raw = form.EnableRawChk.Value() != 0;
        // Enable and Clear appear in more than one column of this table, so each carries a hidden
        // suffix; with equal ids ImGui could not tell the controls apart.
        if (ImGui::Checkbox("Enable##raw", &raw)) {
            const int32_t value = raw ? 1 : 0;
            Later([this, value] {
                if (edc_) edc_->EnableRawChk.Set(value);
            });
        }
        ImGui::SameLine();
        if (ImGui::Button("Clear##raw"))
            Later([this] {
                if (edc_) edc_->ClearCmd_Click();
            });

        ImGui::TableSetColumnIndex(1);
        Frame("Message Interpreter");
        listBox("##messages", capture.MessagesList);
        if (ImGui::Button("Clear##messages"))
            Later([this] {
                if (edc_) edc_->Clear2Cmd_Click();
            });

        ImGui::TableSetColumnIndex(2);
        Frame("Return Data");
        listBox("##return", capture.ReturnList);
        bool ret = form.EnableReturnChk.Value() != 0;
        if (ImGui::Checkbox("Enable##return", &ret)) {
            const int32_t value = ret ? 1 : 0;
            Later([this, value] {
                if (edc_) edc_->EnableReturnChk.Set(value);
            });
        }
        ImGui::SameLine();
        if (ImGui::Button("Clear##return"))
            Later([this] {
                if (edc_) edc_->ClearReturnCmd_Click();
            });
        ImGui::TextUnformatted("Ack Byte");
        ImGui::SameLine();
        std::string edited;
        if (EditText("##ackbyte", form.AckByteTxt.Value(), edited, 60.0f))
            Later([this, edited] {
                if (edc_) edc_->AckByteTxt.Set(edited);
            });
        if (form.AckByteError) {
            ImGui::SameLine();
            ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "Too large: the byte is unchanged.");
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

}  // namespace orvex::app::views
