/*
 * Draws the hardware, switch and configuration windows of the M1 and System 85 boards with ImGui
 * and passes clicks in them to the models behind them. Windows are addressed by name: Parse turns
 * the text into a board and a window type, and Slot gives that board's shown flags and models.
 * Show creates a missing model and sets the flag, Draw works from that state, Hide only clears the
 * flag, and Unload drops the model as well. Button clicks go through Later, while requests pending
 * in a hardware model wait for ServeRunRequests. Configuration models are reached through the
 * emulator, not the slots.
 */
#include "app/m1_views/m1_windows_view.h"

#include <imgui.h>

#include <optional>
#include <string>

#include "app/views/form_widgets.h"
#include "emulator/emulator.h"

namespace orvex::app::views {
namespace {

using m1sys85::Board6809;

enum class Which { HW, IO, Config };

struct WindowName {
    Board6809 kind;
    Which which;
};

// The match is exact, case included. Any other name gives nullopt, on which Show, Hide and Unload
// do nothing and Shown and Draws answer false.
std::optional<WindowName> Parse(std::string_view window) {
    if (window == "M1HWDebugFrm") return WindowName{Board6809::M1, Which::HW};
    if (window == "M1IOForm") return WindowName{Board6809::M1, Which::IO};
    if (window == "M1ConfigFrm") return WindowName{Board6809::M1, Which::Config};
    if (window == "SYS85HWDebugFrm") return WindowName{Board6809::System85, Which::HW};
    if (window == "SYS85IOForm") return WindowName{Board6809::System85, Which::IO};
    if (window == "SYS85ConfigFrm") return WindowName{Board6809::System85, Which::Config};
    return std::nullopt;
}

}  // namespace

M1WindowsView::M1WindowsView(emulator::Emulator& emu, m1sys85::IOFormHooks hooks,
                             std::function<void(Command)> defer)
    : emu_(emu), hooks_(std::move(hooks)), defer_(std::move(defer)) {
    // The callback captures this and looks the slot up on every call, because a switch model
    // exists only between the first Show and an Unload. Outside that span the call does nothing.
    emu_.RefreshM1SwitchWindow = [this] {
        if (Slot(Board6809::M1).io) Slot(Board6809::M1).io->RefreshSwitches();
    };
}

M1WindowsView::~M1WindowsView() {
    // The callback points into this object, so it must not stay behind in the emulator once the
    // view is gone.
    emu_.RefreshM1SwitchWindow = nullptr;
}

bool M1WindowsView::Draws(std::string_view window) {
    return Parse(window).has_value();
}

m1sys85::ConfigFormModel& M1WindowsView::Config(Board6809 kind) {
    return emu_.M1SYS85Config(kind);
}

// Hardware and switch models are built on the first Show and reused after a Hide, so their state
// carries over. Poll, Activate or FillConfigForm runs on every Show, for a reused model too.
void M1WindowsView::Show(std::string_view window) {
    const std::optional<WindowName> name = Parse(window);
    if (!name) return;
    BoardWindows& slot = Slot(name->kind);
    switch (name->which) {
        case Which::HW:
            if (!slot.hw) slot.hw = std::make_unique<m1sys85::HWDebugModel>(name->kind, emu_);
            slot.hw->Poll();
            slot.hwShown = true;
            break;
        case Which::IO: {
            if (!slot.io) {
                // Works on a copy because coinDelay is bound to one board; set in hooks_ itself,
                // it would carry over to the other board's form.
                m1sys85::IOFormHooks hooks = hooks_;
                // The lambda outlives this call, so it captures a copy of the board and not name,
                // which is local to Show. It asks the configuration model whenever it is called
                // instead of fixing the delay here.
                const Board6809 kind = name->kind;
                // The coin pulse is the configuration window's "Coin Delay".
                hooks.coinDelay = [this, kind] { return Config(kind).CoinDelay(); };
                slot.io = std::make_unique<m1sys85::IOFormModel>(kind, emu_, std::move(hooks));
            }
            slot.io->Activate();
            slot.ioShown = true;
            break;
        }
        case Which::Config:
            Config(name->kind).FillConfigForm();
            slot.configShown = true;
            break;
    }
}

// The model survives, so RefreshSwitches and ServeRunRequests still act on a hidden window. The
// close button of a drawn window has the same effect, since ImGui clears the same flag.
void M1WindowsView::Hide(std::string_view window) {
    const std::optional<WindowName> name = Parse(window);
    if (!name) return;
    BoardWindows& slot = Slot(name->kind);
    if (name->which == Which::HW) slot.hwShown = false;
    if (name->which == Which::IO) slot.ioShown = false;
    if (name->which == Which::Config) slot.configShown = false;
}

bool M1WindowsView::Shown(std::string_view window) const {
    const std::optional<WindowName> name = Parse(window);
    if (!name) return false;
    const BoardWindows& slot = Slot(name->kind);
    if (name->which == Which::HW) return slot.hwShown;
    if (name->which == Which::IO) return slot.ioShown;
    // Which has three values, so only Config is left at this point.
    return slot.configShown;
}

bool M1WindowsView::AnyShown() const {
    for (const BoardWindows& slot : boards_)
        if (slot.hwShown || slot.ioShown || slot.configShown) return true;
    return false;
}

void M1WindowsView::Unload(std::string_view window) {
    const std::optional<WindowName> name = Parse(window);
    if (!name) return;
    BoardWindows& slot = Slot(name->kind);
    // The comma keeps both steps under the one if. Written as two statements without braces, the
    // reset would run for every window type.
    if (name->which == Which::HW) slot.hwShown = false, slot.hw.reset();
    if (name->which == Which::IO) slot.ioShown = false, slot.io.reset();
    if (name->which == Which::Config) {
        slot.configShown = false;
        // The slot holds no configuration model to reset, so the emulator is told to drop its own.
        emu_.UnloadM1SYS85Config(name->kind);
    }
}

void M1WindowsView::RefreshSwitches(core::TechType tech) {
    // For a moment every technology other than M1 maps to System85; the next line returns for
    // those that are neither, before kind is used.
    const Board6809 kind = tech == core::TechType::M1 ? Board6809::M1 : Board6809::System85;
    if (tech != core::TechType::M1 && tech != core::TechType::System85) return;
    if (Slot(kind).io) Slot(kind).io->RefreshSwitches();
}

// Shown flags play no part here: a request made just before its window was hidden is still served.
// After Unload there is no model left, and its request is gone with it.
void M1WindowsView::ServeRunRequests() {
    for (BoardWindows& slot : boards_)
        if (slot.hw && slot.hw->RunRequestsPending()) slot.hw->ServeRunRequests();
}

// With a defer function the command may run after the frame's drawing code has returned; without
// one it runs at once, in the middle of drawing. Commands must therefore capture by value and look
// their model up again when they run.
void M1WindowsView::Later(Command command) {
    if (defer_)
        defer_(std::move(command));
    else
        command();
}

// The flag alone is not enough: DrawHW and DrawIO dereference the slot's pointer unchecked, so the
// model is tested here first. For the configuration window the emulator is asked whether its model
// is loaded.
void M1WindowsView::Draw() {
    for (Board6809 kind : {Board6809::M1, Board6809::System85}) {
        BoardWindows& slot = Slot(kind);
        if (slot.hwShown && slot.hw) DrawHW(kind);
        if (slot.ioShown && slot.io) DrawIO(kind);
        if (slot.configShown && emu_.M1SYS85ConfigLoaded(kind)) DrawConfig(kind);
    }
}

void M1WindowsView::DrawHW(Board6809 kind) {
    BoardWindows& slot = Slot(kind);
    m1sys85::HWDebugModel& form = *slot.hw;
    // Comes before Begin, so the model is polled even while the window is collapsed, and before
    // the caption is read.
    form.Poll();
    const bool m1 = kind == Board6809::M1;
    // ImGui takes a window's identity from the part starting at "###" only. The caption can change
    // while the window keeps its place, and the two boards' windows stay separate.
    const std::string title =
        std::string(form.Caption()) + (m1 ? "###M1HWDebugFrm" : "###SYS85HWDebugFrm");
    // FirstUseEver applies the position and size only when ImGui has none remembered for this
    // window, so one the user has moved stays put.
    ImGui::SetNextWindowPos(ImVec2(20, 30), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(560, 330), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed or fully clipped window, yet End has to be called either
    // way. The flag's address gives the window its close button.
    if (!ImGui::Begin(title.c_str(), &slot.hwShown)) {
        ImGui::End();
        return;
    }
    CheckBox("Disable Debug", form.DisableDbugChk);
    Frame("Controls");
    // The inner lambda copies kind and click, since it may run after DrawHW has returned. It must
    // not use form: an Unload in between would leave that reference dangling.
    auto request = [&](const char* caption, void (m1sys85::HWDebugModel::*click)()) {
        if (ImGui::Button(caption, ImVec2(60, 0)))
            Later([this, kind, click] {
                if (m1sys85::HWDebugModel* model = Slot(kind).hw.get()) (model->*click)();
            });
    };
    request("Reset", &m1sys85::HWDebugModel::CMDReset_Click);
    ImGui::SameLine();
    request("Go", &m1sys85::HWDebugModel::CMDGo_Click);
    ImGui::SameLine();
    request("Step", &m1sys85::HWDebugModel::CMDStep_Click);
    ImGui::SameLine();
    request("Pause", &m1sys85::HWDebugModel::CMDStop_Click);

    Frame("MC6809CPU");
    // Read once per frame, so all register boxes agree on whether they can be edited.
    const bool editable = form.RegistersEditable();
    auto reg = [&](const char* label, std::string& text) { RegisterBox(label, text, editable); };
    reg("A", form.RegA);
    ImGui::SameLine();
    reg("B", form.RegB);
    ImGui::SameLine();
    reg("DP", form.RegDP);
    reg("PC", form.RegPC);
    ImGui::SameLine();
    reg("X", form.RegX);
    ImGui::SameLine();
    reg("Y", form.RegY);
    ImGui::SameLine();
    reg("U", form.RegU);
    ImGui::SameLine();
    reg("S", form.RegS);
    ImGui::TextUnformatted("CC Reg  EFHINZVC");
    ImGui::SameLine();
    // "##cc" gives the box an identity without a visible label; the text before it serves as the
    // caption and names the flag letters.
    reg("##cc", form.DBugCC);
    if (m1) {
        ShownBox("Page", form.ROMPage);
        ImGui::SameLine();
        ShownBox("MUX", form.MuXVal);
    } else {
        ShownBox("MUX-I", form.InMuxVal);
        ImGui::SameLine();
        ShownBox("MUX-O", form.OutMuXVal);
    }
    // Green text when the lock value is non-zero, red when it is 0. The pushed colour must be
    // popped right after the checkbox or it would tint everything drawn later.
    const ImVec4 colour = form.RegUnlock.Value() != 0 ? ImVec4(0.75f, 1.0f, 0.75f, 1.0f)
                                                      : ImVec4(1.0f, 0.75f, 0.75f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    CheckBox("Unlock", form.RegUnlock);
    ImGui::PopStyleColor();
    if (form.ApplyShown()) {
        ImGui::SameLine();
        // As with the run buttons, the model is looked up when the command runs, and a click whose
        // model has been dropped is ignored.
        if (ImGui::Button("Apply"))
            Later([this, kind] {
                if (m1sys85::HWDebugModel* model = Slot(kind).hw.get())
                    model->RegisterApply_Click();
            });
    }

    Frame("General Info");
    ShownBox("Total Cycles", form.TotalCyclesOut);
    ImGui::SameLine();
    ShownBox("Last Ins Cycles", form.InstructionCyclesOut);
    ShownBox("50Hz Flip  Current", form.Hz50Current);
    ImGui::SameLine();
    ShownBox("Val", form.Hz50Input);
    ImGui::End();
}

void M1WindowsView::DrawIO(Board6809 kind) {
    BoardWindows& slot = Slot(kind);
    m1sys85::IOFormModel& form = *slot.io;
    form.Poll();
    const bool m1 = kind == Board6809::M1;
    const std::string title = std::string(form.Caption()) + (m1 ? "###M1IOForm" : "###SYS85IOForm");
    ImGui::SetNextWindowPos(ImVec2(240, 60), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(760, 560), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin(title.c_str(), &slot.ioShown)) {
        ImGui::End();
        return;
    }
    Frame("Switches");
    // EndTable may be called only when BeginTable returned true, unlike Begin and End.
    if (ImGui::BeginTable("switches", 4, ImGuiTableFlags_SizingStretchSame)) {
        for (int32_t i = 0; i < m1sys85::kIOSwitches; ++i) {
            const auto k = static_cast<size_t>(i);
            ImGui::TableNextColumn();
            // Every row uses the label "##name", so the row number has to go on the ID stack to
            // keep the text boxes apart.
            ImGui::PushID(i);
            // ImGui edits a bool while the model holds a number: any non-zero value shows as
            // ticked, and 1 or 0 is written back only when the user clicks.
            bool on = form.SwitchIn[k].Value() != 0;
            if (ImGui::Checkbox(form.SwitchCaption[k].c_str(), &on))
                form.SwitchIn[k].Set(on ? 1 : 0);
            ImGui::SameLine();
            TextBox("##name", form.SwitchText[k], 100);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    Frame("Coins");
    for (size_t i = 0; i < m1sys85::kCoinCaptions.size(); ++i) {
        if (i) ImGui::SameLine();
        const std::string caption(m1sys85::kCoinCaptions[i]);
        // The button's position is the coin number sent, counted from 0: the third button passes
        // 2.
        if (ImGui::Button(caption.c_str()))
            Later([this, kind, i] {
                if (m1sys85::IOFormModel* model = Slot(kind).io.get())
                    model->CoinSwitch_Click(static_cast<int32_t>(i));
            });
    }
    // The text is split after the pound sign's UTF-8 bytes because a hex escape takes in every hex
    // digit that follows; joined up, the "2" would become part of the escape.
    ImGui::TextDisabled(
        "Coins 5/6 may be \xC2\xA3"
        "2, 5p, or Token");
    ImGui::Separator();
    CheckBox("Enable", form.IOEnableIn);
    static constexpr const char* kWeights[] = {"1", "2", "4", "8", "16", "32", "64", "128"};
    // Spaces the LEDs from x = 100 in steps of 40, so the fourth one (b = 3) sits at 220. The
    // weight headings use the same formula; change both together or the columns drift apart.
    auto row = [&](const char* label, const auto& leds) {
        ImGui::TextUnformatted(label);
        for (size_t b = 0; b < leds.size(); ++b) {
            ImGui::SameLine(100.0f + 40.0f * static_cast<float>(b));
            Led(leds[b]);
        }
    };
    // SameLine continues the line of the last item, so an item is needed here to open a new line;
    // otherwise the headings would land beside "Enable".
    ImGui::TextUnformatted("");
    for (size_t b = 0; b < 8; ++b) {
        ImGui::SameLine(100.0f + 40.0f * static_cast<float>(b));
        ImGui::TextUnformatted(kWeights[b]);
    }
    row("Meters", form.MeterLED);
    row("Triacs", form.TriacLED);
    if (m1) row("Status LEDs", form.StatusLED);
    ImGui::End();
}

// Unlike the other two windows this one does not poll; its fields are filled by FillConfigForm in
// Show.
void M1WindowsView::DrawConfig(Board6809 kind) {
    BoardWindows& slot = Slot(kind);
    m1sys85::ConfigFormModel& form = Config(kind);
    const bool m1 = kind == Board6809::M1;
    const std::string title =
        std::string(form.Caption()) + (m1 ? "###M1ConfigFrm" : "###SYS85ConfigFrm");
    ImGui::SetNextWindowPos(ImVec2(460, 90), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(540, 600), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin(title.c_str(), &slot.configShown)) {
        ImGui::End();
        return;
    }
    if (m1) {
        Frame("Hoppers");
        CheckBox("Hopper 1", form.Hopper1Chk);
        ImGui::SameLine();
        CheckBox("Hopper 2", form.Hoper2Chk);
    } else {
        Frame("Avoid Descramble");
        CheckBox("Enable", form.AvoidDescramChk);
    }
    Frame("Solenoids");
    for (size_t k = 0; k < form.SolenoidLists.size(); ++k) {
        // Four lists to a row: k = 0 and k = 4 skip SameLine and so begin a new line.
        if (k % 4) ImGui::SameLine();
        const std::string label(m1sys85::kSolenoidListLabels[k]);
        List(label.c_str(), form.SolenoidLists[k], boards::kTriacEntries.data(), 9, "Choose");
    }
    Frame("Meters");
    for (size_t k = 0; k < form.MeterLists.size(); ++k) {
        if (k % 3) ImGui::SameLine();
        const std::string label(m1sys85::kMeterListLabels[k]);
        List(label.c_str(), form.MeterLists[k], boards::kMeterEntries.data(), 9, "Choose");
    }
    if (m1) {
        Frame("% Key");
        List("##percent", form.PercentKeyCombo, boards::kPercentKeyEntries.data(), 16, "Select");
        Frame("Switches");
        TextBox("Main", form.MainSw, 50);
        ImGui::SameLine();
        TextBox("Cash", form.CashSw, 50);
        ImGui::SameLine();
        TextBox("Refill", form.RefillSw, 50);
    }
    Frame("Coin Delay");
    TextBox("##coindelay", form.CoinDelayTxt, 100);
    Frame("ON");
    ImGui::TextUnformatted("   1      2      3      4      5      6      7      8");
    // Eight switches to a row, so i = 8 starts the second one under the same headings. The pushed
    // index separates checkboxes that all share the label "##dip".
    for (size_t i = 0; i < form.DIPs.size(); ++i) {
        if (i % 8) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        bool on = form.DIPs[i].Value() != 0;
        if (ImGui::Checkbox("##dip", &on)) form.DIPs[i].Set(on ? 1 : 0);
        ImGui::PopID();
    }
    Frame("Speed Options");
    TextBox("FPS:", form.DefaultFPSTxt, 60);
    ImGui::SameLine();
    CheckBox("Auto", form.AutoSpeedChk);
    Frame("Lamping Options");
    TextBox("Min Level", form.MinLevelTxt, 60);
    ImGui::SameLine();
    TextBox("Glow", form.GlowTimeTxt, 80);
    ImGui::SameLine();
    TextBox("Fade", form.FadeTimeTxt, 80);
    Frame("Graphic Options");
    CheckBox("Show Sidart", form.SideArtEnableChk);
    // The slider works on a copy, and the model is set only when the user moves it, within 0 to
    // 255.
    int bright = form.BackBrightScroll.Value();
    ImGui::SetNextItemWidth(200);
    if (ImGui::SliderInt("##backbright", &bright, 0, 255)) form.BackBrightScroll.Set(bright);
    ImGui::SameLine();
    TextBox("Back Bright", form.BackBrightTxt, 50);
    ImGui::End();
}

}  // namespace orvex::app::views
