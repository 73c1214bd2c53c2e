/*
 * Runs the M1 and System 85 windows on top of BoardWindowSet, which receives the window table, the
 * two boards and the defer function. Names are looked up in that table, and SlotOf gives the
 * board's flags and its hardware and switch models; the configuration model comes from the board's
 * kit in the emulator. Show prepares the model and then sets the flag, Draw renders what is both
 * flagged and present, and Unload undoes Show. The constructor leaves a callback in each kit that
 * the destructor has to take out again.
 */
#include "app/m1sys85_views/m1sys85_windows_view.h"

#include <imgui.h>

#include <array>
#include <string>

#include "app/views/form_widgets.h"
#include "app/views/hardware_place.h"
#include "app/views/window_fit.h"
#include "emulator/emulator.h"

namespace orvex::app::views {
namespace {

using m1sys85::Board6809;

// The single list of windows, used by the constructor for the base class and by Draws. The names
// reappear after "###" in the window titles below, where they serve as ImGui identities.
constexpr std::array<BoardWindowName<Board6809>, 6> kWindows = {{
    {"M1HWDebugFrm", Board6809::M1, BoardWindow::HW},
    {"M1IOForm", Board6809::M1, BoardWindow::IO},
    {"M1ConfigFrm", Board6809::M1, BoardWindow::Config},
    {"SYS85HWDebugFrm", Board6809::System85, BoardWindow::HW},
    {"SYS85IOForm", Board6809::System85, BoardWindow::IO},
    {"SYS85ConfigFrm", Board6809::System85, BoardWindow::Config},
}};

}  // namespace

M1WindowsView::M1WindowsView(emulator::Emulator& emu, m1sys85::IOFormHooks hooks,
                             std::function<void(Command)> defer)
    : BoardWindowSet(kWindows, {Board6809::M1, Board6809::System85}, std::move(defer)),
      emu_(emu),
      hooks_(std::move(hooks)) {
    // A switch changed by the window's DIP boxes, the menus or the panel's
    // keys shows on an open switch window.
    for (Board6809 kind : Kinds())
        Kit(kind).SwitchWindowRefresh = [this, kind] {
            // Looked up on every call, since the switch model may not exist yet or may have been
            // dropped by Unload; then nothing happens.
            if (SlotOf(kind).io) SlotOf(kind).io->RefreshSwitches();
        };
}

M1WindowsView::~M1WindowsView() {
    // Both callbacks capture this, so neither may stay in its kit after the view is destroyed.
    for (Board6809 kind : Kinds()) Kit(kind).SwitchWindowRefresh = nullptr;
}

emulator::M1SYS85Kit& M1WindowsView::Kit(Board6809 kind) {
    return M1SYS85KitOf(emu_, kind);
}

// Static, so it can be asked without a view; for that reason it searches kWindows directly instead
// of calling Find, as Show and Unload do.
bool M1WindowsView::Draws(std::string_view window) {
    return FindBoardWindow<Board6809>(kWindows, window) != nullptr;
}

m1sys85::ConfigFormModel& M1WindowsView::Config(Board6809 kind) {
    return Kit(kind).Config();
}

// An unknown name is ignored. An existing hardware or switch model is reused, but Poll, Activate
// or FillConfigForm still runs on each Show.
void M1WindowsView::Show(std::string_view window) {
    const Name* name = Find(window);
    if (!name) return;
    M1BoardWindows& slot = SlotOf(name->kind);
    switch (name->which) {
        case BoardWindow::HW:
            if (!slot.hw) slot.hw = std::make_unique<m1sys85::HWDebugModel>(name->kind, emu_);
            slot.hw->Poll();
            break;
        case BoardWindow::IO:
            if (!slot.io) {
                // The copy keeps one board's coinDelay out of hooks_, from which the other board's
                // form is built later.
                m1sys85::IOFormHooks hooks = hooks_;
                // Copied for the lambda, which lives on in the switch model and reads the delay
                // from the configuration model each time it is called.
                const Board6809 kind = name->kind;
                // The coin pulse is the configuration window's "Coin Delay".
                hooks.coinDelay = [this, kind] { return Config(kind).CoinDelay(); };
                slot.io = std::make_unique<m1sys85::IOFormModel>(kind, emu_, std::move(hooks));
            }
            slot.io->Activate();
            break;
        case BoardWindow::Config: Config(name->kind).FillConfigForm(); break;
    }
    // One statement serves all three windows, because Of gives access to the flag that belongs to
    // the window type. Coming last, it leaves the flag untouched if building the model throws.
    slot.Of(name->which) = true;
}

// Affects one window only: unloading a board's switch window leaves its hardware and configuration
// models alone. A command already deferred for the dropped model finds a null pointer and does
// nothing.
void M1WindowsView::Unload(std::string_view window) {
    const Name* name = Find(window);
    if (!name) return;
    M1BoardWindows& slot = SlotOf(name->kind);
    slot.Of(name->which) = false;
    if (name->which == BoardWindow::HW) slot.hw.reset();
    if (name->which == BoardWindow::IO) slot.io.reset();
    if (name->which == BoardWindow::Config) Kit(name->kind).UnloadConfig();
}

// Checks the models as well as the flags, because DrawHW and DrawIO dereference their pointers
// without a test of their own.
void M1WindowsView::Draw() {
    for (Board6809 kind : Kinds()) {
        M1BoardWindows& slot = SlotOf(kind);
        if (slot.hwShown && slot.hw) DrawHW(kind);
        if (slot.ioShown && slot.io) DrawIO(kind);
        if (slot.configShown && Kit(kind).ConfigLoaded()) DrawConfig(kind);
    }
}

void M1WindowsView::DrawHW(Board6809 kind) {
    M1BoardWindows& slot = SlotOf(kind);
    m1sys85::HWDebugModel& form = *slot.hw;
    // Ahead of Begin, so polling goes on while the window is collapsed and the caption is read
    // afterwards.
    form.Poll();
    const bool m1 = kind == Board6809::M1;
    const std::string title =
        std::string(form.Caption()) + (m1 ? "###M1HWDebugFrm" : "###SYS85HWDebugFrm");
    views::PlaceHardwareWindow();
    // The close button clears hwShown but keeps the model. End is due even when Begin returns
    // false.
    if (!ImGui::Begin(title.c_str(), &slot.hwShown)) {
        ImGui::End();
        return;
    }
    CheckBox("Disable Debug", form.DisableDbugChk);
    Frame("Controls");
    using Model = m1sys85::HWDebugModel;
    // Each caption is paired with the model method its click should reach; note that "Pause" goes
    // to CMDStop_Click.
    RunButtons<Model>(kind, {{"Reset", &Model::CMDReset_Click},
                             {"Go", &Model::CMDGo_Click},
                             {"Step", &Model::CMDStep_Click},
                             {"Pause", &Model::CMDStop_Click}});

    Frame("MC6809CPU");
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
    reg("##cc", form.DBugCC);
    if (m1) {
        // The page box follows a condition of its own, ROMPageEditable, and not the one the
        // registers share. System 85 has no page box and shows two multiplexer values instead of
        // one.
        RegisterBox("Page", form.ROMPage, form.ROMPageEditable());
        ImGui::SameLine();
        ShownBox("MUX", form.MuXVal);
    } else {
        ShownBox("MUX-I", form.InMuxVal);
        ImGui::SameLine();
        ShownBox("MUX-O", form.OutMuXVal);
    }
    UnlockAndApply(kind, form);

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
    M1BoardWindows& slot = SlotOf(kind);
    m1sys85::IOFormModel& form = *slot.io;
    form.Poll();
    const bool m1 = kind == Board6809::M1;
    const std::string title = std::string(form.Caption()) + (m1 ? "###M1IOForm" : "###SYS85IOForm");
    // Has to precede Begin, which needs the returned flags.
    const ImGuiWindowFlags fitted = PlaceFittedToContents(ImVec2(240, 60));
    if (!ImGui::Begin(title.c_str(), &slot.ioShown, fitted)) {
        ImGui::End();
        return;
    }
    Frame("Switches");
    if (ImGui::BeginTable("switches", 4, ImGuiTableFlags_SizingStretchSame)) {
        for (int32_t i = 0; i < m1sys85::kIOSwitches; ++i) {
            const auto k = static_cast<size_t>(i);
            ImGui::TableNextColumn();
            // The row number tells apart text boxes that all carry the label "##name".
            ImGui::PushID(i);
            // Any non-zero value counts as on, but a click stores exactly 1 or 0. Without a click
            // the model is not written.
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
        if (ImGui::Button(caption.c_str()))
            Later([this, kind, i] {
                if (m1sys85::IOFormModel* model = SlotOf(kind).io.get())
                    model->CoinSwitch_Click(static_cast<int32_t>(i));
            });
    }
    // The literal is broken after the pound sign so that the following "2" is not read as another
    // digit of the hex escape.
    ImGui::TextDisabled(
        "Coins 5/6 may be \xC2\xA3"
        "2, 5p, or Token");
    ImGui::Separator();
    CheckBox("Enable", form.IOEnableIn);
    static constexpr const char* kWeights[] = {"1", "2", "4", "8", "16", "32", "64", "128"};
    // Takes any LED array and draws as many as it holds. Column b starts at 100 + 40 * b, so b = 7
    // is at 380, right under the heading "128".
    auto row = [&](const char* label, const auto& leds) {
        ImGui::TextUnformatted(label);
        for (size_t b = 0; b < leds.size(); ++b) {
            ImGui::SameLine(100.0f + 40.0f * static_cast<float>(b));
            Led(leds[b]);
        }
    };
    // Opens a fresh line for the headings, since each SameLine in the loop continues the line of
    // the item before it.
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

void M1WindowsView::DrawConfig(Board6809 kind) {
    M1BoardWindows& slot = SlotOf(kind);
    // The reference is fetched anew for every frame and not kept, as Unload can drop the model
    // between frames.
    m1sys85::ConfigFormModel& form = Config(kind);
    const bool m1 = kind == Board6809::M1;
    const std::string title =
        std::string(form.Caption()) + (m1 ? "###M1ConfigFrm" : "###SYS85ConfigFrm");
    Place(ImVec2(460, 90), ImVec2(540, 600));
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
    // Two lists a row, as on the other boards' windows: more run past the
    // window's right edge.
    for (size_t k = 0; k < form.SolenoidLists.size(); ++k) {
        // Odd entries go to x = 250 on the current line and even ones start a new line: 0 and 1
        // share the first row, 2 and 3 the second.
        if (k % 2) ImGui::SameLine(250.0f);
        const std::string label(boards::kSolenoidListLabels[k]);
        List(label.c_str(), form.SolenoidLists[k], boards::kTriacEntries.data(), 9, "Choose");
    }
    Frame("Meters");
    for (size_t k = 0; k < form.MeterLists.size(); ++k) {
        if (k % 2) ImGui::SameLine(250.0f);
        const std::string label(boards::kMeterListLabels[k]);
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
    // Both lambdas use i directly as an index into DIPs and know nothing of the bank, so the
    // offset has to come in through the first argument: 0 for the first bank, 8 for the second.
    for (size_t bank = 0; bank < 2; ++bank)
        DipBank(
            bank * 8, [&form](size_t i) { return form.DIPs[i].Value() != 0; },
            [&form](size_t i, bool on) { form.DIPs[i].Set(on ? 1 : 0); });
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
    // SliderInt needs an int it can change, so it gets a copy; the model is set only in a frame
    // where the user moves the slider.
    int bright = form.BackBrightScroll.Value();
    ImGui::SetNextItemWidth(200);
    if (ImGui::SliderInt("##backbright", &bright, 0, 255)) form.BackBrightScroll.Set(bright);
    ImGui::SameLine();
    TextBox("Back Bright", form.BackBrightTxt, 50);
    ImGui::End();
}

}  // namespace orvex::app::views
