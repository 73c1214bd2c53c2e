/*
 * Draws the hardware, switch and configuration windows of the two Scorpion boards. A table turns a
 * window's name into a board kind and a window; Show then prepares the model behind it and raises
 * its shown flag, Draw paints the windows that have both flag and model, and Unload drops both.
 * The hardware and switch models live in a slot for each kind, while the configuration model
 * belongs to the emulator's kit. The view also hangs a refresh callback on each kit for as long as
 * it lives.
 */
#include "app/scorpion_views/scorpion_windows_view.h"

#include <imgui.h>

#include <array>
#include <string>

#include "app/views/form_widgets.h"
#include "app/views/hardware_place.h"
#include "emulator/emulator.h"
#include "emulator/scorpion_kit.h"

namespace orvex::app::views {
namespace {

using scorpion::ScorpKind;

// Show, Unload and Draws all look names up here, and a name that is not in the table is ignored.
// Suffix spells the same names again as ImGui identities, so a renamed or added window needs a
// change in both places.
constexpr std::array<BoardWindowName<ScorpKind>, 6> kWindows = {{
    {"Scorp2HWDebugFrm", ScorpKind::Scorpion2, BoardWindow::HW},
    {"Scorp2IOForm", ScorpKind::Scorpion2, BoardWindow::IO},
    {"Scorp2ConfigFrm", ScorpKind::Scorpion2, BoardWindow::Config},
    {"Scorp1HWDebugFrm", ScorpKind::Scorpion1, BoardWindow::HW},
    {"Scorp1IOForm", ScorpKind::Scorpion1, BoardWindow::IO},
    {"Scorp1ConfigFrm", ScorpKind::Scorpion1, BoardWindow::Config},
}};

// ImGui takes a window's identity from ### onwards, so the caption before it can change without
// the window losing its place. The configuration window leaves the switch and takes the last
// return.
const char* Suffix(ScorpKind kind, BoardWindow which) {
    const bool two = kind == ScorpKind::Scorpion2;
    switch (which) {
        case BoardWindow::HW: return two ? "###Scorp2HWDebugFrm" : "###Scorp1HWDebugFrm";
        case BoardWindow::IO: return two ? "###Scorp2IOForm" : "###Scorp1IOForm";
        case BoardWindow::Config: break;
    }
    return two ? "###Scorp2ConfigFrm" : "###Scorp1ConfigFrm";
}

// A row of shown values under column captions.
void ValueRow(const char* label, const std::string* values, size_t count, float first, float step) {
    ImGui::TextUnformatted(label);
    for (size_t i = 0; i < count; ++i) {
        // The offset is counted from the window's left edge, not from the label, so rows line up
        // whatever their label's length. With first 90 and step 60, six values stand at 90, 150,
        // 210, 270, 330 and 390.
        ImGui::SameLine(first + step * static_cast<float>(i));
        ImGui::TextDisabled("%s", values[i].c_str());
    }
}

}  // namespace

ScorpWindowsView::ScorpWindowsView(emulator::Emulator& emu, scorpion::ScorpIOFormHooks hooks,
                                   std::function<void(Command)> defer)
    : BoardWindowSet(kWindows, {ScorpKind::Scorpion2, ScorpKind::Scorpion1}, std::move(defer)),
      emu_(emu),
      hooks_(std::move(hooks)) {
    for (ScorpKind kind : Kinds())
        // A switch changed by the percent key, the menus or the panel's
        // keys: the switch window is brought up to date, made hidden when
        // it was not open yet.
        Kit(kind).SwitchWindowRefresh = [this, kind] { IO(kind).RefreshSwitches(); };
}

// The callbacks hold a pointer to this view and the kits are not owned by it, so they are taken
// off before the view goes; a later switch change would otherwise call into a destroyed object.
ScorpWindowsView::~ScorpWindowsView() {
    for (ScorpKind kind : Kinds()) Kit(kind).SwitchWindowRefresh = nullptr;
}

emulator::ScorpKit& ScorpWindowsView::Kit(ScorpKind kind) {
    return ScorpKitOf(emu_, kind);
}

// Can be null, unlike Config, which returns a reference. Draw tests it before calling DrawConfig.
scorpion::ScorpConfigFormModel* ScorpWindowsView::ConfigModel(ScorpKind kind) {
    return Kit(kind).LoadedConfig();
}

bool ScorpWindowsView::Draws(std::string_view window) {
    return FindBoardWindow<ScorpKind>(kWindows, window) != nullptr;
}

scorpion::ScorpConfigFormModel& ScorpWindowsView::Config(ScorpKind kind) {
    return Kit(kind).Config();
}

// Builds the switch model on first use and hands out the same one until Unload. Show and the kit's
// refresh callback both come through here, so the model can exist while its window is hidden.
scorpion::ScorpIOFormModel& ScorpWindowsView::IO(ScorpKind kind) {
    ScorpBoardWindows& slot = SlotOf(kind);
    if (!slot.io) {
        // A copy for this model, because hooks_ serves both kinds and the coin delay set below
        // belongs to one of them.
        scorpion::ScorpIOFormHooks hooks = hooks_;
        // Each coin is presented for the configuration window's "Coin
        // Delay", read anew on every press.
        hooks.coinDelay = [this, kind] { return Config(kind).CoinDelay(); };
        slot.io = std::make_unique<scorpion::ScorpIOFormModel>(kind, emu_, std::move(hooks));
        // Brings the new model's switches up to date before a caller sees it.
        slot.io->RefreshSwitches();
    }
    return *slot.io;
}

// Prepares the model before the flag is raised. Showing a window that is already open refreshes it
// and keeps its existing model.
void ScorpWindowsView::Show(std::string_view window) {
    const Name* name = Find(window);
    if (!name) return;
    ScorpBoardWindows& slot = SlotOf(name->kind);
    switch (name->which) {
        case BoardWindow::HW:
            if (!slot.hw) slot.hw = std::make_unique<scorpion::ScorpHWDebugModel>(name->kind, emu_);
            slot.hw->Poll();
            break;
        case BoardWindow::IO: IO(name->kind).RefreshSwitches(); break;
        case BoardWindow::Config: Config(name->kind).InitialiseOptionsForm(); break;
    }
    // Of gives access to the flag of the chosen window, the same flag that Draw tests and that the
    // close box clears.
    slot.Of(name->which) = true;
}

// Lowers the flag and discards the model. The configuration model is the kit's, so the kit is
// asked to unload it.
void ScorpWindowsView::Unload(std::string_view window) {
    const Name* name = Find(window);
    if (!name) return;
    ScorpBoardWindows& slot = SlotOf(name->kind);
    slot.Of(name->which) = false;
    if (name->which == BoardWindow::HW) slot.hw.reset();
    if (name->which == BoardWindow::IO) slot.io.reset();
    if (name->which == BoardWindow::Config) Kit(name->kind).UnloadConfig();
}

// Both tests are needed: a switch model made by the refresh callback has no raised flag, and a
// window closed from its title bar keeps its model until Unload.
void ScorpWindowsView::Draw() {
    for (ScorpKind kind : Kinds()) {
        ScorpBoardWindows& slot = SlotOf(kind);
        if (slot.hwShown && slot.hw) DrawHW(kind);
        if (slot.ioShown && slot.io) DrawIO(kind);
        if (slot.configShown && ConfigModel(kind)) DrawConfig(kind);
    }
}

void ScorpWindowsView::DrawHW(ScorpKind kind) {
    ScorpBoardWindows& slot = SlotOf(kind);
    scorpion::ScorpHWDebugModel& form = *slot.hw;
    // Polled before anything is read, so that the caption and the boxes below show this frame's
    // values.
    form.Poll();
    const bool one = kind == ScorpKind::Scorpion1;
    const std::string title = std::string(form.Caption()) + Suffix(kind, BoardWindow::HW);
    views::PlaceHardwareWindow();
    // Begin returns false for a collapsed or fully clipped window, and ImGui still wants the
    // matching End.
    if (!ImGui::Begin(title.c_str(), &slot.hwShown)) {
        ImGui::End();
        return;
    }
    Frame("Controls");
    using Model = scorpion::ScorpHWDebugModel;
    RunButtons<Model>(kind, {{"Step", &Model::CMDStep_Click},
                             {"Go", &Model::CMDGo_Click},
                             {"Reset", &Model::CMDReset_Click},
                             {"Pause", &Model::CMDStop_Click}});
    ImGui::SameLine(0, 30);
    CheckBox("Disable Debug", form.DisableDbugChk);

    Frame("MC6809CPU");
    // Asked once, so the register boxes of one frame are all editable or all shown only.
    const bool editable = form.RegistersEditable();
    RegisterBox("A", form.RegA, editable);
    ImGui::SameLine();
    RegisterBox("B", form.RegB, editable);
    ImGui::SameLine();
    RegisterBox("DP", form.RegDP, editable);
    ImGui::SameLine();
    ShownBox("Page", form.ROMPage);
    ImGui::SameLine();
    ShownBox("MUX", form.MuXVal);
    // Only Scorpion 1 shows a second multiplexer value; its empty label lets it read as part of
    // "MUX".
    if (one) {
        ImGui::SameLine();
        ShownBox("", form.MuxVal2);
    }
    RegisterBox("X", form.RegX, editable);
    ImGui::SameLine();
    RegisterBox("Y", form.RegY, editable);
    ImGui::SameLine();
    RegisterBox("U", form.RegU, editable);
    ImGui::SameLine();
    RegisterBox("S", form.RegS, editable);
    ImGui::SameLine();
    RegisterBox("PC", form.RegPC, editable);
    ImGui::TextUnformatted("CC Reg  EFHINZVC");
    ImGui::SameLine();
    RegisterBox("##cc", form.DBugCC, editable, 90);
    UnlockAndApply(kind, form);

    Frame("General Info");
    ShownBox("Total Cycles", form.TotalCyclesOut);
    ImGui::SameLine(260);
    ShownBox("Last Ins Cycles", form.InstructionCyclesOut);
    ImGui::TextUnformatted(form.TimerLabel());
    ImGui::SameLine();
    ShownBox("Current", form.Hz50Current);
    ImGui::SameLine(260);
    ShownBox("Val", form.Hz50Input);

    Frame("Scorpion Hardware");
    static const std::string kReelNumbers[6] = {"1", "2", "3", "4", "5", "6"};
    ValueRow("Reels", kReelNumbers, 6, 90, 60);
    ValueRow("Data", form.ReelDataOut.data(), 6, 90, 60);
    ValueRow("Cycles", form.ReelCyclesOut.data(), 6, 90, 60);
    ValueRow("Dir", form.ReelDirOut.data(), 6, 90, 60);
    ValueRow("Speed", form.ReelSpeedOut.data(), 6, 90, 60);
    ValueRow("Inertia", form.ReelInertiaOut.data(), 6, 90, 60);
    ValueRow("Stopped", form.ReelStoppedOut.data(), 6, 90, 60);
    ImGui::Spacing();
    ImGui::TextUnformatted("Alpha");
    // Cells fill from left to right, and TableNextColumn starts a new row after the fourth. The
    // labels are read with the same index, so kAlphaCellLabels needs at least as many entries as
    // AlphaOut.
    if (ImGui::BeginTable("alpha", 4, ImGuiTableFlags_SizingStretchSame)) {
        for (size_t i = 0; i < form.AlphaOut.size(); ++i) {
            ImGui::TableNextColumn();
            ShownBox(scorpion::kAlphaCellLabels[i], form.AlphaOut[i]);
        }
        ImGui::EndTable();
    }

    Frame("Alpha - Display Buffers");
    // One column for the row's label leaves sixteen for characters. EndTable, unlike End, may be
    // called only when BeginTable returned true.
    if (ImGui::BeginTable("buffers", 17, ImGuiTableFlags_SizingFixedFit)) {
        auto row = [&](const char* label, const auto& cells) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(label);
            for (const std::string& cell : cells) {
                ImGui::TableNextColumn();
                ImGui::TextDisabled("%s", cell.c_str());
            }
        };
        row("Display Char", form.DispCharOut);
        row("Flash Char", form.FlashCharOut);
        row("Blank Char", form.BlankCharOut);
        row("Dot Char", form.DotCharOut);
        ImGui::EndTable();
    }
    if (one) {
        Frame("Interrupts - Flag, Line, PrevLine");
        static const char* kRows[3] = {"NMI", "IRQ", "FIRQ"};
        // One row for each interrupt, its flag, line and previous line at 90, 130 and 170.
        for (size_t r = 0; r < 3; ++r) ValueRow(kRows[r], form.InterruptOut[r].data(), 3, 90, 40);
    }
    ImGui::End();
}

void ScorpWindowsView::DrawIO(ScorpKind kind) {
    ScorpBoardWindows& slot = SlotOf(kind);
    scorpion::ScorpIOFormModel& form = *slot.io;
    form.Poll();
    const bool two = kind == ScorpKind::Scorpion2;
    const std::string title = std::string(form.Caption()) + Suffix(kind, BoardWindow::IO);
    Place(ImVec2(4, 420), ImVec2(1016, 362));
    if (!ImGui::Begin(title.c_str(), &slot.ioShown)) {
        ImGui::End();
        return;
    }
    Frame("Switches");
    // Draws one switch: its box, then its name. k is the switch number and indexes SwitchBox,
    // SwitchText and ToolTip alike.
    auto box = [&](int32_t k, const char* caption, float nameWidth) {
        const auto i = static_cast<size_t>(k);
        // The captions are the same for each switch, so the number pushed here is what tells ImGui
        // their widgets apart.
        ImGui::PushID(k);
        bool on = form.SwitchBox[i].Value() != 0;
        if (ImGui::Checkbox(caption, &on)) form.SwitchBox[i].Set(on ? 1 : 0);
        // IsItemHovered asks about the last widget drawn, so this must stay between the checkbox
        // and the name box.
        if (!form.ToolTip[i].empty() && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", form.ToolTip[i].c_str());
        ImGui::SameLine();
        TextBox("##name", form.SwitchText[i], nameWidth);
        ImGui::PopID();
    };
    if (two) {
        // The extra column holds the "Dat:" captions. The empty cell that opens the heading row
        // keeps the headings over their switches.
        if (ImGui::BeginTable("grid", scorpion::kScorp2GridColumns + 1,
                              ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_BordersInnerV)) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            for (int32_t c = 0; c < scorpion::kScorp2GridColumns; ++c) {
                ImGui::TableNextColumn();
                const std::string head = c == 0 ? "DIRECT" : "ST " + std::to_string(c);
                ImGui::TextUnformatted(head.c_str());
            }
            for (int32_t r = 0; r < scorpion::kScorp2GridRows; ++r) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::Text("Dat: %d", r);
                for (int32_t c = 0; c < scorpion::kScorp2GridColumns; ++c) {
                    ImGui::TableNextColumn();
                    // Numbers run along the rows: row 0 starts at switch 0 and row 1 at switch
                    // kScorp2GridColumns.
                    box(scorpion::kScorp2GridColumns * r + c, "##sw", 44.0f);
                }
            }
            ImGui::EndTable();
        }
    } else if (ImGui::BeginTable("switches", 4,
                                 ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_ScrollY,
                                 ImVec2(0, 200))) {
        // Four columns of sixteen: switches 0-15 down the first.
        for (int32_t row = 0; row < 16; ++row) {
            for (int32_t col = 0; col < 4; ++col) {
                ImGui::TableNextColumn();
                // The table fills by rows while the numbers run down the columns, so row 2, column
                // 1 is switch 16 * 1 + 2 = 18.
                box(16 * col + row, "SW", 100);
            }
        }
        ImGui::EndTable();
    }
    Frame("Coins");
    for (size_t i = 0; i < boards::kCoinCaptions.size(); ++i) {
        if (i) ImGui::SameLine();
        const std::string caption(boards::kCoinCaptions[i]);
        // The press is handed to Later and not carried out in the middle of drawing.
        if (ImGui::Button(caption.c_str(), ImVec2(60, 0)))
            Later([this, kind, i] {
                // The model is looked up again when the command runs, since the window may have
                // been unloaded after the click; the press is then dropped.
                if (scorpion::ScorpIOFormModel* model = SlotOf(kind).io.get())
                    model->CoinSwitch_Click(static_cast<int32_t>(i));
            });
    }
    // The literal is split because a hex escape takes in each hex digit that follows: with the 2
    // directly after it, \xA3 would be read as \xA32.
    ImGui::TextDisabled(
        "Coins 5/6 may be \xC2\xA3"
        "2, 5p, or Token");
    ImGui::Separator();
    CheckBox("Enable", form.IOEnableIn);
    static constexpr const char* kWeights[] = {"1", "2", "4", "8", "16", "32", "64", "128"};
    // The empty text opens a line for the weights to join. They stand at 100, 140 and so on up to
    // 380.
    ImGui::TextUnformatted("");
    for (size_t b = 0; b < 8; ++b) {
        ImGui::SameLine(100.0f + 40.0f * static_cast<float>(b));
        ImGui::TextUnformatted(kWeights[b]);
    }
    // Uses the same offsets as the weights above, so lamp b stands under 2 to the power b; lamp 3,
    // for example, is under "8".
    auto row = [&](const char* label, const std::array<bool, 8>& leds) {
        ImGui::TextUnformatted(label);
        for (size_t b = 0; b < leds.size(); ++b) {
            ImGui::SameLine(100.0f + 40.0f * static_cast<float>(b));
            Led(leds[b]);
        }
    };
    row("Meters", form.MeterLED);
    row("Triacs", form.TriacLED);
    ImGui::End();
}

void ScorpWindowsView::DrawConfig(ScorpKind kind) {
    ScorpBoardWindows& slot = SlotOf(kind);
    // Dereferenced without a test, which relies on Draw having found the model loaded.
    scorpion::ScorpConfigFormModel& form = *ConfigModel(kind);
    const bool two = kind == ScorpKind::Scorpion2;
    const std::string title = std::string(form.Caption()) + Suffix(kind, BoardWindow::Config);
    Place(ImVec2(530, 24), ImVec2(490, 390));
    if (!ImGui::Begin(title.c_str(), &slot.configShown)) {
        ImGui::End();
        return;
    }
    // The same field, ScrambleChk, stands behind both captions: a tick reads as "Disable" on
    // Scorpion 2 and as "Enable" on Scorpion 1. Only Scorpion 2 offers the choice for the 7
    // segment displays.
    if (two) {
        Frame("7 Segment Displays");
        // 1 marks "Display Port" and 0 marks "Manual". The value is read once, so a click shows on
        // the buttons in the next frame.
        int option = form.Seg7Opt.Value();
        if (ImGui::RadioButton("Display Port", option == 1)) form.Seg7Opt.Set(1);
        ImGui::SameLine();
        if (ImGui::RadioButton("Manual", option == 0)) form.Seg7Opt.Set(0);
        Frame("Scramble");
        CheckBox("Disable", form.ScrambleChk);
    } else {
        Frame("MDM");
        CheckBox("Enable", form.ScrambleChk);
    }
    Frame("Graphic Options");
    TextBox("Back Bright", form.BackBrightTxt, 50);
    ImGui::SameLine();
    int bright = form.BackBrightScroll.Value();
    ImGui::SetNextItemWidth(200);
    // The slider works on a local copy, and the model's Set is called only in a frame where the
    // value changed.
    if (ImGui::SliderInt("##backbright", &bright, 0, 255)) form.BackBrightScroll.Set(bright);
    ImGui::SameLine();
    CheckBox("Show Sidart", form.SideArtEnableChk);
    Frame("Lamping Options");
    TextBox("Fade", form.FadeTimeTxt, 70);
    ImGui::SameLine();
    TextBox("Glow", form.GlowTimeTxt, 70);
    ImGui::SameLine();
    TextBox("Min Level", form.MinLevelTxt, 50);
    Frame("Speed Options");
    CheckBox("Auto", form.AutoSpeedChk);
    ImGui::SameLine();
    ImGui::TextUnformatted("FPS:");
    ImGui::SameLine();
    TextBox("##fps", form.DefaultFPSTxt, 50);
    Frame("ON");
    // Two banks of eight, whose offsets are 0 and 8. The callbacks turn the numbers in DIPs into
    // on and off, and back into 1 and 0.
    for (size_t bank = 0; bank < 2; ++bank)
        DipBank(
            bank * 8, [&form](size_t i) { return form.DIPs[i].Value() != 0; },
            [&form](size_t i, bool on) { form.DIPs[i].Set(on ? 1 : 0); },
            [](size_t i) {
                // A negative result marks a DIP switch that leads nowhere, and the tooltip says
                // so.
                if (scorpion::ScorpDIPSwitch(static_cast<int32_t>(i)) < 0)
                    ImGui::SetTooltip("Not Connected");
            });
    Frame("Coin Delay");
    TextBox("##coindelay", form.CoinDelayTxt, 100);
    Frame("Switches");
    TextBox("Main", form.MainSw, 50);
    ImGui::SameLine();
    TextBox("Cash", form.CashSw, 50);
    ImGui::SameLine();
    TextBox("Refill", form.RefillSw, 50);
    Frame("% Key");
    List("##percent", form.PercentKeyCombo, boards::kPercentKeyEntries.data(),
         static_cast<int32_t>(boards::kPercentKeyEntries.size()), "Select");
    Frame("Meters");
    for (size_t k = 0; k < form.MeterLists.size(); ++k) {
        // Lists stand in pairs: an even k starts a line and an odd k joins it at 240, so lists 0
        // and 1 share the first line. The labels are indexed alike and must be at least as many as
        // the lists.
        if (k % 2) ImGui::SameLine(240);
        const std::string label(boards::kMeterListLabels[k]);
        List(label.c_str(), form.MeterLists[k], boards::kMeterEntries.data(),
             static_cast<int32_t>(boards::kMeterEntries.size()), "Choose", 100);
    }
    Frame("Solenoids");
    // Laid out in pairs like the meters, but each list offers the triac entries.
    for (size_t k = 0; k < form.SolenoidLists.size(); ++k) {
        if (k % 2) ImGui::SameLine(240);
        const std::string label(boards::kSolenoidListLabels[k]);
        List(label.c_str(), form.SolenoidLists[k], boards::kTriacEntries.data(),
             static_cast<int32_t>(boards::kTriacEntries.size()), "Choose", 100);
    }
    ImGui::End();
}

}  // namespace orvex::app::views
