/*
 * Draws the hardware debug, configuration and switch windows of the MPU3 and System 83 boards. A
 * window name is parsed to a Which value; Show loads or refreshes the model behind it and raises a
 * flag, and Draw paints the windows whose flag is up and whose model is loaded. The view owns the
 * debug and switch models, while the configuration models belong to the emulator's board kits.
 * Debug buttons and coin presses go through Later, which queues them when a defer function was
 * given, so what they capture has to stay valid until they run.
 */
#include "app/mpu3sys83_views/mpu3sys83_windows_view.h"

#include <imgui.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/board_views/chip_panes.h"
#include "app/views/form_widgets.h"
#include "app/views/hardware_place.h"
#include "app/views/window_fit.h"
#include "boards/common/windows/board_form_pieces.h"
#include "emulator/emulator.h"
#include "emulator/mpu3sys83_kit.h"

namespace orvex::app::views {
namespace {

using mpu3sys83::Board6800;

constexpr std::array<const char*, 5> kSYS83CoinLabels = {
    "\xC2\xA3"
    "1",
    "50p", "20p", "10p", "Token"};
// Paired by position with MPU3IOModel::kCoinBits, so both must keep the same order and length. The
// literal is split because a hex escape would otherwise take the following 1 as one of its digits.
constexpr std::array<const char*, 6> kMPU3CoinLabels = {
    "\xC2\xA3"
    "1",
    "50p",
    "20p",
    "10p",
    "Coin 5",
    "Coin 6"};
constexpr std::array<const char*, 6> kStatusLabels = {"Reset", "+12v", "-12v",
                                                      "+5v",   "Test", "Demo"};
constexpr std::array<const char*, 4> kMPU3PIALabels = {
    "PIA 1 - Loc:9000 - Switches + Triacs", "PIA 2 - Loc:9800 - 7 Segs + Lamp Drives",
    "PIA 3 - Loc:A000 - Reels + Optos", "PIA 4 - Loc:A800 - Aux Ports 1 + 2"};

// A text box that reports an edit.
bool TextBox(const char* label, std::string& text, float width = 90.0f) {
    return EditText(label, text, text, width, 31);
}

void Light(const char* label, bool on) {
    ImGui::TextColored(on ? ImVec4(1.0f, 0.25f, 0.2f, 1.0f) : ImVec4(0.3f, 0.1f, 0.1f, 1.0f), "%s",
                       "\xE2\x97\x8F");
    // The explicit gap of 2 pixels replaces the style's item spacing, so a label sits closer to
    // its own light than to the next one.
    ImGui::SameLine(0.0f, 2.0f);
    ImGui::TextUnformatted(label);
}

// The window just drawn has become the focused one since the last frame:
// its activation.
bool Activated(bool& wasFocused) {
    // Asks about the window being built, so the call belongs between Begin and End. Each window
    // needs its own wasFocused: with focus read as false, true, true over three frames, the result
    // is true in the second frame alone.
    const bool focused = ImGui::IsWindowFocused();
    const bool activated = focused && !wasFocused;
    wasFocused = focused;
    return activated;
}

// The rows of lights under their weights.
void LightRow(const char* label, int32_t bits) {
    ImGui::TextUnformatted(label);
    for (int32_t b = 0; b < 8; ++b) {
        // Fixed columns line the rows up under each other whatever the width of the label. Bit 3
        // lands at 80 + 48 * 3 = 224 and is captioned "8"; a value of 5 lights "1" and "4".
        ImGui::SameLine(80.0f + 48.0f * static_cast<float>(b));
        Light(std::to_string(1 << b).c_str(), (bits >> b) & 1);
    }
}

// Sixteen DIP boxes in two frames of eight, each frame captioned "ON".
template <size_t N, class Click>
void DipFrames(const std::array<bool, N>& dips, Click click) {
    // The second bank starts at index 8, so the array must hold at least sixteen entries. The
    // getter reads the caller's array by reference, which is fine because it is used within this
    // call.
    for (size_t bank = 0; bank < 2; ++bank) {
        Frame("ON");
        DipBank(
            bank * 8, [&dips](size_t i) { return dips[i]; }, click);
    }
}

// The frames both configuration windows carry.
template <class Form>
void SharedConfigFrames(Form& form) {
    // Works for both configuration models because they offer the same member names; a member
    // renamed in one of them stops the template compiling for that board.
    Frame("Graphic Options");
    // The slider works on a copy, so the model changes through its setter alone. The text box
    // beside it edits the same setting by way of its own setter.
    int bright = form.BackBrightScroll;
    ImGui::SetNextItemWidth(200);
    if (ImGui::SliderInt("##backbright", &bright, 0, 255)) form.SetBackBrightScroll(bright);
    ImGui::SameLine();
    if (TextBox("Back Bright", form.BackBrightText, 50.0f))
        form.SetBackBrightText(form.BackBrightText);
    bool sideArt = form.SideArt;
    if (ImGui::Checkbox("Show Sidart", &sideArt)) form.ClickSideArt(sideArt);
    Frame("Lamping Options");
    // The box writes the edit into the form's text first, and the setter is then called with that
    // same string. The text boxes below follow the same pattern.
    if (TextBox("Fade", form.FadeText, 80.0f)) form.SetFadeText(form.FadeText);
    ImGui::SameLine();
    if (TextBox("Glow", form.GlowText, 80.0f)) form.SetGlowText(form.GlowText);
    ImGui::SameLine();
    if (TextBox("Min Level", form.MinLevelText, 60.0f)) form.SetMinLevelText(form.MinLevelText);
    Frame("Speed Options");
    bool autoSpeed = form.Auto;
    if (ImGui::Checkbox("Auto", &autoSpeed)) form.ClickAuto(autoSpeed);
    ImGui::SameLine();
    if (TextBox("FPS:", form.FPSText, 60.0f)) form.SetFPSText(form.FPSText);
    Frame("Coin Delay");
    // An edit triggers nothing here: the coin buttons ask the configuration model for its
    // CoinDelay() at the moment of the click.
    TextBox("##coindelay", form.CoinDelayText, 100.0f);
    Frame("Meters");
    for (size_t l = 0; l < boards::kMeterListLabels.size(); ++l) {
        // Odd entries join the line of the entry before them, giving two columns. Because the line
        // is continued before an entry and not after it, a list of odd length would still end its
        // row properly.
        if (l % 2 != 0) ImGui::SameLine(250.0f);
        const std::string label(boards::kMeterListLabels[l]);
        int32_t index = 0;
        if (Choice(label.c_str(), form.Lists.Meter[l], boards::kMeterEntries, "Choose", 120.0f,
                   index))
            form.ClickMeterList(l, index);
    }
    Frame("Solenoids");
    for (size_t l = 0; l < boards::kSolenoidListLabels.size(); ++l) {
        if (l % 2 != 0) ImGui::SameLine(250.0f);
        const std::string label(boards::kSolenoidListLabels[l]);
        int32_t index = 0;
        if (Choice(label.c_str(), form.Lists.Solenoid[l], boards::kTriacEntries, "Choose", 120.0f,
                   index))
            form.ClickSolenoidList(l, index);
    }
}

// Switches 0 to count - 1: a box with its "Sw:<n>" caption and a name box.
template <class Form>
void SwitchTable(Form& form, int32_t count) {
    // EndTable may be called only when BeginTable returned true, hence the early return ahead of
    // any cell.
    if (!ImGui::BeginTable("switches", 4, ImGuiTableFlags_SizingStretchSame)) return;
    for (int32_t i = 0; i < count; ++i) {
        ImGui::TableNextColumn();
        // The name boxes share the label "##name", so the pushed index keeps their ImGui IDs
        // distinct.
        ImGui::PushID(i);
        // Box and name are edited as local copies, and the form hears of a change through
        // ClickSwitch or SetSwitchName.
        bool on = form.SwitchOn(i);
        const std::string caption = "Sw:" + std::to_string(i);
        if (ImGui::Checkbox(caption.c_str(), &on)) form.ClickSwitch(i, on);
        ImGui::SameLine();
        std::string name = form.SwitchName(i);
        if (TextBox("##name", name, 100.0f)) form.SetSwitchName(i, name);
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace

// Besides storing its arguments, the constructor puts a callback holding this into the MPU3 kit.
// The view must therefore stay at one address for its whole life, and the emulator must outlive
// it, since the destructor goes back to the kit.
SixEightWindowsView::SixEightWindowsView(emulator::Emulator& emu, Hooks hooks,
                                         std::function<void(Command)> defer)
    : emu_(emu), hooks_(std::move(hooks)), defer_(std::move(defer)) {
    // The System 83's switch window has no refresh of its own: it shows the
    // switches as of its last load or activation.
    MPU3().SwitchWindowRefresh = [this] { RefreshMPU3Switches(); };
}

// Takes back the callback set by the constructor; left in place, it would call into a destroyed
// view.
SixEightWindowsView::~SixEightWindowsView() {
    MPU3().SwitchWindowRefresh = nullptr;
}

emulator::MPU3Kit& SixEightWindowsView::MPU3() {
    return emu_.KitAs<emulator::MPU3Kit>(emulator::kMPU3Facts);
}

emulator::SYS83Kit& SixEightWindowsView::SYS83() {
    return emu_.KitAs<emulator::SYS83Kit>(emulator::kSYS83Facts);
}

// The comparison is exact and case matters: the System 83 debug window is spelled "SYS83" while
// its other two windows use "Sys83". An unknown name gives None, which the callers treat as a
// request to do nothing.
SixEightWindowsView::Which SixEightWindowsView::Parse(std::string_view window) {
    if (window == "MPU3HWDebugFrm") return Which::MPU3HW;
    if (window == "MPU3ConfigFrm") return Which::MPU3Config;
    if (window == "MPU3IOForm") return Which::MPU3IO;
    if (window == "SYS83HWDebugFrm") return Which::SYS83HW;
    if (window == "Sys83ConfigFrm") return Which::SYS83Config;
    if (window == "Sys83IOForm") return Which::SYS83IO;
    return Which::None;
}

bool SixEightWindowsView::Draws(std::string_view window) {
    return Parse(window) != Which::None;
}

// Gives a writable reference to the flag of one window. For None it hands out the spare member
// none_, cleared on each call, so an unknown window reads as not shown and a write to it affects
// no real window.
bool& SixEightWindowsView::ShownFlag(Which which) {
    switch (which) {
        case Which::MPU3HW: return mpu3HWShown_;
        case Which::MPU3Config: return mpu3ConfigShown_;
        case Which::MPU3IO: return mpu3IOShown_;
        case Which::SYS83HW: return sys83HWShown_;
        case Which::SYS83Config: return sys83ConfigShown_;
        case Which::SYS83IO: return sys83IOShown_;
        case Which::None: break;
    }
    none_ = false;
    return none_;
}

// Loads what the window needs and then raises its flag. Debug and switch models are built on the
// first showing and reused later, but their values are read again each time. An unknown name
// returns before any flag is touched.
void SixEightWindowsView::Show(std::string_view window) {
    const Which which = Parse(window);
    switch (which) {
        case Which::MPU3HW:
            if (!mpu3HW_)
                mpu3HW_ =
                    std::make_unique<mpu3sys83::HWDebugModel>(MPU3KitOf(emu_).Board(), emu_.Debug);
            // Polling here gives the model current values before the first draw; DrawHW polls
            // again in each frame.
            mpu3HW_->Poll();
            break;
        case Which::SYS83HW:
            if (!sys83HW_)
                sys83HW_ =
                    std::make_unique<mpu3sys83::HWDebugModel>(SYS83KitOf(emu_).Board(), emu_.Debug);
            sys83HW_->Poll();
            break;
        case Which::MPU3Config: {
            // The kit owns this model, so the view keeps no pointer and fetches it anew where it
            // is needed.
            mpu3sys83::MPU3ConfigModel& form = MPU3KitOf(emu_).Config();
            form.InitialiseOptionsForm();
            // Follows the load so that the live run state has the last word on the box: any
            // nonzero AutoSpeed ticks it.
            form.Auto = emu_.Run.AutoSpeed != 0;
            break;
        }
        case Which::SYS83Config: {
            mpu3sys83::SYS83ConfigModel& form = SYS83KitOf(emu_).Config();
            form.InitialiseOptionsForm();
            form.Auto = emu_.Run.AutoSpeed != 0;
            break;
        }
        case Which::MPU3IO:
            if (!mpu3IO_)
                mpu3IO_ =
                    std::make_unique<mpu3sys83::MPU3IOModel>(emu_.Switches, emu_.CurrentProfile);
            mpu3IO_->InitialiseSwitches();
            break;
        case Which::SYS83IO:
            if (!sys83IO_)
                sys83IO_ =
                    std::make_unique<mpu3sys83::SYS83IOModel>(emu_.Switches, emu_.CurrentProfile);
            sys83IO_->InitialiseSwitches();
            break;
        case Which::None: return;
    }
    ShownFlag(which) = true;
}

// Lowers the flag and nothing else. The model stays loaded, so a coin delay or a pending run
// request held by it is still there while the window is hidden.
void SixEightWindowsView::Hide(std::string_view window) {
    ShownFlag(Parse(window)) = false;
}

bool SixEightWindowsView::Shown(std::string_view window) const {
    // ShownFlag returns a writable reference and so cannot be const. The cast is used for reading,
    // and the one member that can be written on the way is the spare none_.
    return const_cast<SixEightWindowsView*>(this)->ShownFlag(Parse(window));
}

bool SixEightWindowsView::AnyShown() const {
    return mpu3HWShown_ || mpu3ConfigShown_ || mpu3IOShown_ || sys83HWShown_ || sys83ConfigShown_ ||
           sys83IOShown_;
}

// The emulator clear unticks "Enable" before the switch windows go.
void SixEightWindowsView::Unload(std::string_view window) {
    const Which which = Parse(window);
    // Lowered before the model goes, so the window counts as hidden from then on. For an unknown
    // name this writes to the spare flag and the switch does nothing.
    ShownFlag(which) = false;
    switch (which) {
        case Which::MPU3HW: mpu3HW_.reset(); break;
        case Which::SYS83HW: sys83HW_.reset(); break;
        // The configuration models are released through their kits, which own them; the other four
        // windows drop a pointer held here.
        case Which::MPU3Config: MPU3().UnloadConfig(); break;
        case Which::SYS83Config: SYS83().UnloadConfig(); break;
        case Which::MPU3IO: mpu3IO_.reset(); break;
        case Which::SYS83IO: sys83IO_.reset(); break;
        case Which::None: break;
    }
}

void SixEightWindowsView::ServeRunRequests() {
    // Covers loaded models whether or not their window is shown, so a request made just before
    // hiding is still served. Either pointer may be null when its window was never opened or has
    // been unloaded.
    for (mpu3sys83::HWDebugModel* model : {mpu3HW_.get(), sys83HW_.get()})
        if (model && model->RunRequestsPending()) model->ServeRunRequests();
}

// Runs as the kit's SwitchWindowRefresh callback. When no model exists it builds one and does a
// full load, but leaves the shown flag alone, so the window does not pop up; a later Show reuses
// that model.
void SixEightWindowsView::RefreshMPU3Switches() {
    if (mpu3IO_) {
        mpu3IO_->RefreshSwitches();
        return;
    }
    mpu3IO_ = std::make_unique<mpu3sys83::MPU3IOModel>(emu_.Switches, emu_.CurrentProfile);
    mpu3IO_->InitialiseSwitches();
}

// Passes the command to the defer function or, when none was given, runs it at once. Callers must
// allow for both: the effect may have happened by the time this returns, or may still be to come.
void SixEightWindowsView::Later(Command command) {
    if (defer_)
        defer_(std::move(command));
    else
        command();
}

// Decides whether a coin is accepted and plays the matching sound; the caller presses the coin
// switch when the result is true. Each hook is optional, and without coinRejected every coin is
// accepted. The sound comes at the click, not when the queued press reaches the board.
bool SixEightWindowsView::CoinPressed() {
    if (hooks_.coinRejected && hooks_.coinRejected()) {
        if (hooks_.rejectSound) hooks_.rejectSound();
        return false;
    }
    if (hooks_.coinSound) hooks_.coinSound();
    return true;
}

// Flag and model are tested together because they change apart: a close button lowers the flag and
// keeps the model, and RefreshMPU3Switches can create a model for a window that is not shown. The
// tests also guard the dereferences in the functions called.
void SixEightWindowsView::Draw() {
    if (mpu3HWShown_ && mpu3HW_) DrawHW(Board6800::MPU3);
    if (sys83HWShown_ && sys83HW_) DrawHW(Board6800::System83);
    if (mpu3ConfigShown_ && MPU3().ConfigLoaded()) DrawMPU3Config();
    if (sys83ConfigShown_ && SYS83().ConfigLoaded()) DrawSYS83Config();
    if (mpu3IOShown_ && mpu3IO_) DrawMPU3IO();
    if (sys83IOShown_ && sys83IO_) DrawSYS83IO();
}

// Draws the debug window of either board from the same model type. The upper part is common to
// both, with a few captions that differ; the MPU3 then shows its PIAs and ends, while the System
// 83 goes on to its mains, interrupt, ACIA and latch panes.
void SixEightWindowsView::DrawHW(Board6800 kind) {
    const bool mpu3 = kind == Board6800::MPU3;
    mpu3sys83::HWDebugModel& form = mpu3 ? *mpu3HW_ : *sys83HW_;
    // Comes before the title is built and before Begin, so the values are refreshed even while the
    // window is collapsed.
    form.Poll();
    // ImGui takes the window's identity from the part starting at ###, so the caption in front can
    // change without losing position or size.
    const std::string title =
        std::string(form.Caption()) + (mpu3 ? "###MPU3HWDebugFrm" : "###SYS83HWDebugFrm");
    views::PlaceHardwareWindow();
    if (!ImGui::Begin(title.c_str(), mpu3 ? &mpu3HWShown_ : &sys83HWShown_)) {
        ImGui::End();
        return;
    }
    Frame("Controls");
    auto request = [&](const char* caption, void (mpu3sys83::HWDebugModel::*click)()) {
        if (ImGui::Button(caption, ImVec2(60, 0)))
            Later([this, kind, click] {
                if (mpu3sys83::HWDebugModel* model = HWModel(kind)) (model->*click)();
            });
    };
    request("Step", &mpu3sys83::HWDebugModel::CMDStep_Click);
    ImGui::SameLine();
    request("Go", &mpu3sys83::HWDebugModel::CMDGo_Click);
    ImGui::SameLine();
    request("Reset", &mpu3sys83::HWDebugModel::CMDReset_Click);
    ImGui::SameLine();
    request("Stop", &mpu3sys83::HWDebugModel::CMDStop_Click);
    ImGui::SameLine();
    bool disabled = form.DisableDbugChk.Value() != 0;
    if (ImGui::Checkbox(mpu3 ? "Disable Debug" : "    Disable Debug", &disabled))
        form.DisableDbugChk.Set(disabled ? 1 : 0);

    // "Other" holds the processor and the alphanumeric display.
    Frame("Other");
    Frame("MC6800CPU");
    ShownBox("A", form.RegA);
    ImGui::SameLine();
    ShownBox("B", form.RegB);
    ImGui::SameLine();
    ShownBox("X", form.RegX);
    ImGui::SameLine();
    ShownBox("S", form.RegS);
    ImGui::SameLine();
    ShownBox("PC", form.RegPC);
    ImGui::SameLine();
    ShownBox("MUX", form.MuXVal);
    ShownBox("H", form.DBugH);
    ImGui::SameLine();
    ShownBox("I", form.DBugI);
    ImGui::SameLine();
    ShownBox("N", form.DBugN);
    ImGui::SameLine();
    ShownBox("Z", form.DBugZ);
    ImGui::SameLine();
    ShownBox("V", form.DBugV);
    ImGui::SameLine();
    ShownBox("C", form.DBugC);
    ShownBox("Total Cycles", form.TotalCyclesOut);
    ImGui::SameLine();
    ShownBox("Last Ins Cycles", form.InstructionCyclesOut);

    Frame(mpu3 ? "Alpha Debug" : "Alpha Display");
    ShownBox("Digit Count", form.DigitCount);
    ImGui::SameLine();
    ShownBox("Serial to Parallel", form.SerialCounter);
    ImGui::SameLine();
    ShownBox("Character", form.Character);
    ImGui::SameLine();
    ShownBox("Pointer", form.PointerValue);
    ImGui::SameLine();
    ShownBox("Brightness", form.BrightLevel);

    Frame("MC6840PTM");
    DrawPTMPane(mpu3 ? "Timer 1 - Loc 8800" : "Timer 1", form.PTM);

    // The MPU3 window is finished here, so this branch needs its own End before returning.
    if (mpu3) {
        Frame("MC6821PIAs");
        DrawPIATable("pias", kMPU3PIALabels, form.PIAs);
        ImGui::End();
        return;
    }
    Frame("50Hz AC");
    ShownBox("Current", form.Hz50Current);
    ImGui::SameLine();
    ShownBox("Val", form.Hz50Input);
    Frame("Interrupts - Flag, Line");
    ImGui::Text("NMI  %s  %s      IRQ  %s  %s", form.NMIOut[0].c_str(), form.NMIOut[1].c_str(),
                form.IRQOut[0].c_str(), form.IRQOut[1].c_str());
    Frame("MC6850ACIA");
    ShownBox("Rx Data", form.RxDataOut);
    ImGui::SameLine();
    ShownBox("Tx Data", form.TxDataOut);
    ImGui::SameLine();
    ShownBox("Status", form.StatusOut);
    ImGui::SameLine();
    ShownBox("Control", form.ControlOut);
    if (ImGui::BeginTable("latches", 2, ImGuiTableFlags_SizingStretchSame)) {
        ImGui::TableNextColumn();
        Frame("Output Latches");
        for (size_t i = 0; i < mpu3sys83::kSYS83OutputLatchLabels.size(); ++i) {
            const mpu3sys83::LatchLabel& label = mpu3sys83::kSYS83OutputLatchLabels[i];
            // The first label belongs to the data latch and the rest to OutLatch, shifted by one:
            // row 1 shows OutLatch[0]. The label table may therefore have at most one entry more
            // than OutLatch.
            const std::string& value = i == 0 ? form.DataLatch : form.OutLatch[i - 1];
            ImGui::Text("%-13s %s  %s", label.left, value.c_str(), label.right);
        }
        Frame("Input Latches");
        // The loop runs over the form's values, so the label array must be at least as long as
        // InLatch.
        for (size_t i = 0; i < form.InLatch.size(); ++i)
            ImGui::Text("%-13s %s", mpu3sys83::kSYS83InputLatchLabels[i], form.InLatch[i].c_str());
        ImGui::TableNextColumn();
        Frame("Top Glass Lamps");
        for (size_t i = 0; i < form.LampOut.size(); ++i)
            ImGui::Text("Bank %zu  %s", i + 1, form.LampOut[i].c_str());
        Frame("Plug K Chip Select");
        // Three arrays are read in step, and PinKLabel and PlugKLabel must each cover the length
        // of PinKOut.
        for (size_t i = 0; i < form.PinKOut.size(); ++i)
            ImGui::Text("%-7s %s  %s", form.PinKLabel[i].c_str(), form.PinKOut[i].c_str(),
                        form.PlugKLabel[i].c_str());
        ImGui::EndTable();
    }
    ImGui::End();
}

void SixEightWindowsView::DrawMPU3Config() {
    mpu3sys83::MPU3ConfigModel& form = MPU3KitOf(emu_).Config();
    Place(ImVec2(460, 90), ImVec2(540, 660));
    if (!ImGui::Begin("Barcrest MPU3 Configuration###MPU3ConfigFrm", &mpu3ConfigShown_)) {
        ImGui::End();
        return;
    }
    Frame("Meter Sense");
    if (TextBox("M", form.MeterSenseText, 60.0f)) form.SetMeterSenseText(form.MeterSenseText);
    ImGui::SameLine();
    if (TextBox("T", form.TriacSenseText, 60.0f)) form.SetTriacSenseText(form.TriacSenseText);
    ImGui::SameLine();
    ImGui::TextUnformatted("  Masks");
    ImGui::SameLine();
    if (TextBox("##metermask", form.MeterMaskText, 60.0f))
        form.SetMeterMaskText(form.MeterMaskText);
    ImGui::SameLine();
    if (TextBox("##triacmask", form.TriacMaskText, 60.0f))
        form.SetTriacMaskText(form.TriacMaskText);
    Frame("Display Port");
    static constexpr const char* kPorts[] = {"Displays", "Meters", "BWB"};
    for (int32_t i = 0; i < 3; ++i) {
        if (i != 0) ImGui::SameLine();
        // The button number is the DisplayPort value: 0 is "Displays", 1 "Meters" and 2 "BWB".
        // With a value outside that range no button appears selected.
        if (ImGui::RadioButton(kPorts[i], form.DisplayPort == i)) form.ClickDisplayPort(i);
    }
    Frame("% Key");
    // Choice fills this in, and it is read only after Choice has reported a pick, so the starting
    // 0 never reaches the form.
    int32_t key = 0;
    if (Choice("##percent", form.PercentKey, boards::kPercentKeyEntries, "Select", 120.0f, key))
        form.ClickPercentKey(key);
    DipFrames(form.Dips, [&form](size_t i, bool on) { form.ClickDip(i, on); });
    SharedConfigFrames(form);
    ImGui::End();
}

void SixEightWindowsView::DrawSYS83Config() {
    mpu3sys83::SYS83ConfigModel& form = SYS83KitOf(emu_).Config();
    Place(ImVec2(460, 90), ImVec2(540, 560));
    if (!ImGui::Begin("BFM System 83 Configuration###Sys83ConfigFrm", &sys83ConfigShown_)) {
        ImGui::End();
        return;
    }
    // This window consists of the DIP switches and the shared frames; the sense, mask, port and
    // percentage settings appear for the MPU3 alone.
    DipFrames(form.Dips, [&form](size_t i, bool on) { form.ClickDip(i, on); });
    SharedConfigFrames(form);
    ImGui::End();
}

void SixEightWindowsView::DrawMPU3IO() {
    mpu3sys83::MPU3IOModel& form = *mpu3IO_;
    // The placement call comes ahead of Begin because it sets up the next window, and its flags
    // have to be passed on to that Begin.
    const ImGuiWindowFlags fitted = PlaceFittedToContents(ImVec2(240, 60));
    if (!ImGui::Begin("MPU3 IO Viewer###MPU3IOForm", &mpu3IOShown_, fitted)) {
        ImGui::End();
        return;
    }
    // Re-reads the switches when the window gains focus, ahead of the table, so the same frame
    // already shows the new states.
    if (Activated(mpu3IOFocused_)) form.InitialiseSwitches();
    Frame("Switches");
    SwitchTable(form, mpu3sys83::MPU3IOModel::kSwitches);
    Frame("Coins");
    for (size_t c = 0; c < kMPU3CoinLabels.size(); ++c) {
        if (c != 0) ImGui::SameLine();
        // The button is evaluated first so that it is drawn in every frame. During a challenge the
        // click ends here, before CoinPressed, so neither the coin sound nor the reject sound is
        // heard.
        if (ImGui::Button(kMPU3CoinLabels[c]) &&
            !(hooks_.challengeActive && hooks_.challengeActive())) {
            const int32_t bit = mpu3sys83::MPU3IOModel::kCoinBits[c];
            // Read at the click and captured by value, so editing the delay afterwards does not
            // change a press that is still queued.
            const int32_t delay = MPU3KitOf(emu_).Config().CoinDelay();
            if (CoinPressed())
                Later([this, bit, delay] { MPU3KitOf(emu_).Board().PressCoinBit(bit, delay); });
        }
    }
    ImGui::TextDisabled(
        "Coins 5/6 may be \xC2\xA3"
        "2, 5p, or Token");
    ImGui::Separator();
    bool enable = form.IOEnable != 0;
    if (ImGui::Checkbox("Enable", &enable)) form.IOEnable = enable ? 1 : 0;
    const mpu3::MPU3LoopCounters& loop = MPU3KitOf(emu_).Board().Loop();
    // Called after the Enable box, so a tick made in this frame already counts. The rows below
    // show the form's stored light bytes, not the board's counters directly.
    form.RefreshLights(loop.MeterLEDByte, loop.TriacByte);
    LightRow("Meters", form.MeterLEDs);
    LightRow("Triacs", form.TriacLEDs);
    ImGui::End();
}

void SixEightWindowsView::DrawSYS83IO() {
    mpu3sys83::SYS83IOModel& form = *sys83IO_;
    const ImGuiWindowFlags fitted = PlaceFittedToContents(ImVec2(240, 60));
    if (!ImGui::Begin("BFM System83 IO###Sys83IOForm", &sys83IOShown_, fitted)) {
        ImGui::End();
        return;
    }
    if (Activated(sys83IOFocused_)) form.InitialiseSwitches();
    Frame("Switches");
    SwitchTable(form, mpu3sys83::SYS83IOModel::kSwitches);
    Frame("Coins");
    for (size_t c = 0; c < kSYS83CoinLabels.size(); ++c) {
        if (c != 0) ImGui::SameLine();
        if (ImGui::Button(kSYS83CoinLabels[c]) &&
            !(hooks_.challengeActive && hooks_.challengeActive())) {
            // The button's position picks the switch number, so kSYS83CoinLabels and kCoinSwitches
            // must keep the same order.
            const int32_t sw = mpu3sys83::SYS83IOModel::kCoinSwitches[c];
            const int32_t delay = SYS83KitOf(emu_).Config().CoinDelay();
            if (CoinPressed())
                Later([this, sw, delay] { SYS83KitOf(emu_).Board().PressCoinSwitch(sw, delay); });
        }
    }
    Frame("Tube Sensors");
    for (size_t t = 0; t < 3; ++t) {
        if (t != 0) ImGui::SameLine();
        // The state comes from the same switches the table above shows, so a change made there
        // appears here as well. Captions count from 1 while ClickTube takes the index from 0.
        bool on = form.SwitchOn(mpu3sys83::SYS83IOModel::kTubeSwitches[t]);
        const std::string label = "Tube " + std::to_string(t + 1);
        if (ImGui::Checkbox(label.c_str(), &on)) form.ClickTube(t, on);
    }
    ImGui::Spacing();
    bool enable = form.IOEnable != 0;
    if (ImGui::Checkbox("Enable", &enable)) form.IOEnable = enable ? 1 : 0;
    const sys83::SYS83Board& board = SYS83KitOf(emu_).Board();
    // Latch 3 feeds the meter lights and latch 0 the triac lights; swapping the arguments would
    // exchange the two rows.
    form.RefreshLights(board.OutputLatches().ReadLatch(3), board.OutputLatches().ReadLatch(0),
                       board.Latches().StatusLEDs);
    LightRow("Meters", form.MeterLEDs);
    LightRow("Triacs", form.TriacLEDs);
    Frame("Status LED's");
    for (size_t s = 0; s < kStatusLabels.size(); ++s) {
        if (s != 0) ImGui::SameLine();
        // Label s stands for bit s, from "Reset" at bit 0 to "Demo" at bit 5; a value of 6 lights
        // "+12v" and "-12v".
        Light(kStatusLabels[s], (form.StatusLEDs >> s) & 1);
    }
    ImGui::End();
}

}  // namespace orvex::app::views
