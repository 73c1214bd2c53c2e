/*
 * Draws two ImGui windows for the System 83 board and passes the user's actions on to the form
 * models and the board. Show builds a window's model on first use, reloads it and raises its shown
 * flag; Draw, which needs an open ImGui frame, paints a window when it has both flag and model.
 * Hide lowers the flag and keeps the model, while Unload drops the model too. The windows share
 * one value: a coin button takes its delay from the configuration model when that is loaded.
 */
#include "app/mpu3_views/sys83_windows_view.h"

#include <imgui.h>

#include <array>
#include <cstdio>
#include <string>

#include "emulator/emulator.h"

namespace orvex::app::views {
namespace {

constexpr std::array<const char*, 6> kMeterLabels = {"Cash In",   "Cash Out", "Token In",
                                                     "Token Out", "Refill",   "VTP"};
// The pound literal is split because a hex escape swallows every hex digit behind it, so a 1
// written directly after it would become part of the escape. The order here is the list index
// given to ClickSolenoidList.
constexpr std::array<const char*, 8> kSolenoidLabels = {"2p",      "10p",     "20p",
                                                        "50p",     "\xC2\xA3" "1", "10p Tok",
                                                        "20p Tok", "20p Tok 2"};
constexpr std::array<const char*, 5> kCoinLabels = {"\xC2\xA3" "1", "50p", "20p", "10p", "Token"};
constexpr std::array<const char*, 6> kStatusLabels = {"Reset", "+12v", "-12v",
                                                      "+5v",   "Test", "Demo"};

void Frame(const char* caption) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.6f, 0.8f, 1.0f, 1.0f), "%s", caption);
    ImGui::Separator();
}

// A text box that reports an edit.
bool TextBox(const char* label, std::string& text, float width = 90.0f) {
    // Holds 31 characters and the terminator, and snprintf cuts anything longer. The caller's
    // string stays whole until InputText reports an edit.
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s", text.c_str());
    ImGui::SetNextItemWidth(width);
    if (!ImGui::InputText(label, buffer.data(), buffer.size())) return false;
    text = buffer.data();
    return true;
}

// "Not Used", then "<prefix> 1" to "<prefix> 128".
bool OutputList(const char* label, int32_t& index, const char* prefix) {
    // An index from 1 up names a power of two: index 4 gives 1 << 3, so "Triacs 8". A negative
    // index reads "Choose", which the loop below never offers as an entry.
    const auto name = [prefix](int32_t i) {
        return i <= 0 ? std::string(i < 0 ? "Choose" : "Not Used")
                      : std::string(prefix) + " " + std::to_string(1 << (i - 1));
    };
    bool changed = false;
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::BeginCombo(label, name(index).c_str())) {
        for (int32_t i = 0; i <= 8; ++i)
            if (ImGui::Selectable(name(i).c_str(), i == index)) {
                index = i;
                changed = true;
            }
        ImGui::EndCombo();
    }
    return changed;
}

void Light(const char* label, bool on) {
    ImGui::TextColored(on ? ImVec4(1.0f, 0.25f, 0.2f, 1.0f) : ImVec4(0.3f, 0.1f, 0.1f, 1.0f),
                       "%s", "\xE2\x97\x8F");
    ImGui::SameLine();
    ImGui::TextUnformatted(label);
}

}  // namespace

SYS83WindowsView::SYS83WindowsView(emulator::Emulator& emu, std::function<bool()> challengeActive,
                                   std::function<void(Command)> defer)
    : emu_(emu), challengeActive_(std::move(challengeActive)), defer_(std::move(defer)) {}

void SYS83WindowsView::Show(std::string_view window) {
    if (window == kSys83ConfigFrm) {
        if (!config_)
            config_ = std::make_unique<mpu3sys83::SYS83ConfigModel>(
                mpu3sys83::SYS83ConfigModel::Targets{emu_.SYS83Options, emu_.SYS83DipPorts,
                                                     emu_.Run, emu_.Meters, emu_.Solenoids,
                                                     &emu_.Layout.Lamps, emu_.CurrentProfile});
        config_->InitialiseOptionsForm();
        // Set after the load so that the box matches the live run state whatever the load put
        // there; any nonzero AutoSpeed ticks it.
        config_->Auto = emu_.Run.AutoSpeed != 0;
        configShown_ = true;
    } else if (window == kSys83IOForm) {
        if (!io_) io_ = std::make_unique<mpu3sys83::SYS83IOModel>(emu_.Switches, emu_.CurrentProfile);
        io_->InitialiseSwitches();
        ioShown_ = true;
    }
}

void SYS83WindowsView::Hide(std::string_view window) {
    if (window == kSys83ConfigFrm) configShown_ = false;
    if (window == kSys83IOForm) ioShown_ = false;
}

void SYS83WindowsView::Unload(std::string_view window) {
    Hide(window);
    if (window == kSys83ConfigFrm) config_.reset();
    if (window == kSys83IOForm) io_.reset();
}

void SYS83WindowsView::Draw() {
    // A window's close button clears the flag through the pointer given to Begin but leaves the
    // model, so the two are tested separately.
    if (configShown_ && config_) DrawConfig();
    if (ioShown_ && io_) DrawIO();
}

void SYS83WindowsView::DrawConfig() {
    mpu3sys83::SYS83ConfigModel& form = *config_;
    ImGui::SetNextWindowSize(ImVec2(560, 560), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("BFM System 83 Configuration###Sys83ConfigFrm", &configShown_)) {
        // Begin returns false for a collapsed or fully clipped window, and ImGui still requires
        // the matching End.
        ImGui::End();
        return;
    }
    Frame("Lamping Options");
    if (TextBox("Fade", form.FadeText)) form.SetFadeText(form.FadeText);
    ImGui::SameLine();
    if (TextBox("Glow", form.GlowText)) form.SetGlowText(form.GlowText);
    ImGui::SameLine();
    if (TextBox("Min Level", form.MinLevelText)) form.SetMinLevelText(form.MinLevelText);
    Frame("Speed Options");
    bool autoSpeed = form.Auto;
    if (ImGui::Checkbox("Auto", &autoSpeed)) form.ClickAuto(autoSpeed);
    ImGui::SameLine();
    if (TextBox("FPS:", form.FPSText, 60.0f)) form.SetFPSText(form.FPSText);
    Frame("ON");
    for (size_t i = 0; i < form.Dips.size(); ++i) {
        if (i % 8 != 0) ImGui::SameLine();
        bool on = form.Dips[i];
        // Each row counts from 1 to 8, so the part after ## carries the full index to keep the
        // ImGui IDs apart: i = 9 shows "2" and ends in dip9.
        const std::string label = std::to_string(i % 8 + 1) + "##dip" + std::to_string(i);
        if (ImGui::Checkbox(label.c_str(), &on)) form.ClickDip(i, on);
    }
    Frame("Coin Delay");
    // No setter follows an edit: DrawIO parses this text when a coin button is pressed.
    TextBox("##coindelay", form.CoinDelayText);
    Frame("Meters");
    for (size_t l = 0; l < kMeterLabels.size(); ++l) {
        int32_t index = form.Lists.Meter[l];
        if (OutputList(kMeterLabels[l], index, "Meters")) form.ClickMeterList(l, index);
        // Even entries hold the line open for a right-hand partner. Both label arrays have an even
        // length, so the last entry ends its row; an odd length would pull the next caption up
        // beside it.
        if (l % 2 == 0) ImGui::SameLine(280.0f);
    }
    Frame("Solenoids");
    for (size_t l = 0; l < kSolenoidLabels.size(); ++l) {
        int32_t index = form.Lists.Solenoid[l];
        if (OutputList(kSolenoidLabels[l], index, "Triacs")) form.ClickSolenoidList(l, index);
        if (l % 2 == 0) ImGui::SameLine(280.0f);
    }
    ImGui::End();
}

void SYS83WindowsView::DrawIO() {
    mpu3sys83::SYS83IOModel& form = *io_;
    ImGui::SetNextWindowSize(ImVec2(620, 600), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("BFM System83 IO###Sys83IOForm", &ioShown_)) {
        ImGui::End();
        return;
    }
    Frame("Switches");
    if (ImGui::BeginTable("switches", 4)) {
        for (int32_t i = 0; i < mpu3sys83::SYS83IOModel::kSwitches; ++i) {
            ImGui::TableNextColumn();
            // The name boxes all carry the label "##name", so the pushed switch number is what
            // tells them apart.
            ImGui::PushID(i);
            bool on = form.SwitchOn(i);
            const std::string caption = "Sw:" + std::to_string(i);
            if (ImGui::Checkbox(caption.c_str(), &on)) form.ClickSwitch(i, on);
            std::string name = form.SwitchName(i);
            if (TextBox("##name", name, 80.0f)) form.SetSwitchName(i, name);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    Frame("Coins");
    for (size_t c = 0; c < kCoinLabels.size(); ++c) {
        if (c != 0) ImGui::SameLine();
        // The button stands first in the test so that it is drawn in every frame. The challenge
        // callback is asked on a click, and an unset one blocks nothing.
        if (ImGui::Button(kCoinLabels[c]) && !(challengeActive_ && challengeActive_())) {
            const int32_t sw = mpu3sys83::SYS83IOModel::kCoinSwitches[c];
            // A hidden configuration window keeps its model, so its text counts until Unload.
            // Switch and delay are captured by value, so a later edit does not alter a press
            // already queued.
            const int32_t delay = config_ ? mpu3sys83::ValOf(config_->CoinDelayText) : 200000;
            const auto press = [this, sw, delay] { emu_.SYS83().PressCoinSwitch(sw, delay); };
            if (defer_) {
                defer_(press);
            } else {
                press();
            }
        }
    }
    Frame("Tube Sensors");
    for (size_t t = 0; t < 3; ++t) {
        if (t != 0) ImGui::SameLine();
        bool on = form.SwitchOn(mpu3sys83::SYS83IOModel::kTubeSwitches[t]);
        const std::string label = "Tube " + std::to_string(t + 1);
        if (ImGui::Checkbox(label.c_str(), &on)) form.ClickTube(t, on);
    }
    ImGui::Spacing();
    bool enable = form.IOEnable != 0;
    if (ImGui::Checkbox("Enable", &enable)) form.IOEnable = enable ? 1 : 0;
    if (form.IOEnable) {
        const sys83::SYS83Board& board = emu_.SYS83();
        const int32_t meters = board.OutputLatches().ReadLatch(3);
        const int32_t triacs = board.OutputLatches().ReadLatch(0);
        ImGui::TextUnformatted("Meters");
        for (int32_t b = 0; b < 8; ++b) {
            ImGui::SameLine();
            // Light b follows bit b: a meter latch value of 5 lights "1" and "4".
            Light(std::to_string(1 << b).c_str(), (meters >> b) & 1);
        }
        ImGui::TextUnformatted("Triacs");
        for (int32_t b = 0; b < 8; ++b) {
            ImGui::SameLine();
            Light(std::to_string(1 << b).c_str(), (triacs >> b) & 1);
        }
        Frame("Status LED's");
        for (size_t s = 0; s < kStatusLabels.size(); ++s) {
            if (s != 0) ImGui::SameLine();
            // Bit 0 is "Reset" and bit 5 "Demo", so the labels must stay in the bit order of
            // StatusLEDs.
            Light(kStatusLabels[s], (board.Latches().StatusLEDs >> s) & 1);
        }
    }
    ImGui::End();
}

}  // namespace orvex::app::views
