/*
 * Draws the launcher as one window filling the display: sign-in, server and graphics choices on
 * the left and, when the launcher is wide enough, a log and a hardware listing on the right. Text
 * boxes work on the view's own character buffers, which are filled from the launcher on the first
 * draw; after that, edits pass from the buffers to the launcher. Simple choices are stored while
 * drawing, but launching, cancelling and saving the log go through context.defer. The launcher's
 * Width and Height decide which optional sections appear.
 */
#include "app/views/launcher_view.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "core/shell/shell.h"

namespace orvex::app::views {
namespace {

// The lowest byte is red and the third is blue, the reverse of the usual RRGGBB order: 0x0000FF
// gives (1, 0, 0), pure red. The top byte is ignored and the result is opaque.
ImVec4 LabelColour(uint32_t bgr) {
    return ImVec4(static_cast<float>(bgr & 0xFF) / 255.0f,
                  static_cast<float>((bgr >> 8) & 0xFF) / 255.0f,
                  static_cast<float>((bgr >> 16) & 0xFF) / 255.0f, 1.0f);
}

// Copies at most 255 characters and never writes the last byte, so the text stays terminated as
// long as that byte is zero, as the boxes' initialisers make it. Shorter text is padded with
// zeros, which clears what stood there before.
void Copy(std::array<char, 256>& box, const std::string& text) {
    std::strncpy(box.data(), text.c_str(), box.size() - 1);
}

void Copy(std::array<char, 32>& box, const std::string& text) {
    std::strncpy(box.data(), text.c_str(), box.size() - 1);
}

// Selects in the list straight away, without deferring. The result is true for a click on the
// entry already selected too, so it means "picked", not "different".
bool Combo(const char* label, shell::ListControl& list) {
    bool changed = false;
    const std::string preview = list.ListIndex < 0 ? std::string("Select") : list.Text();
    if (ImGui::BeginCombo(label, preview.c_str())) {
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (ImGui::Selectable(list.Items[static_cast<size_t>(i)].c_str(),
                                  i == list.ListIndex)) {
                list.Select(i);
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

}  // namespace

void LauncherView::Draw(ViewContext& context) {
    shell::Launcher& launcher = context.shell.Launch;
    // Done once per view: a value the launcher changes by itself later does not reach these
    // buffers.
    if (!synced_) {
        Copy(userName_, launcher.UserNameTxt.Value());
        Copy(password_, launcher.PasswordTxt.Value());
        Copy(resX_, launcher.Gfx.XResTxt);
        Copy(resY_, launcher.Gfx.YResTxt);
        Copy(server_, launcher.ServerTxt);
        Copy(port_, launcher.PortTxt);
        synced_ = true;
    }
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Launcher", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);

    // The log and the hardware listing take the right of a wide launcher;
    // otherwise the choices have the whole window, made wide enough for its
    // caption.
    const float leftWidth = launcher.Width > shell::kLauncherWidth ? Pixels(4545) - 12 : 0.0f;
    ImGui::BeginChild("left", ImVec2(leftWidth, 0), false, ImGuiWindowFlags_NoScrollbar);
    ImGui::PushItemWidth(150);
    // InputText returns true only in a frame where the text changed, so the control's handling
    // runs per edit, not per frame.
    if (ImGui::InputText("User Name", userName_.data(), userName_.size()))
        launcher.UserNameTxt.Set(userName_.data());
    ImGui::SameLine();
    bool saveName = launcher.SaveNameChk != 0;
    if (ImGui::Checkbox("Save##name", &saveName)) launcher.SaveNameChk = saveName ? 1 : 0;
    if (ImGui::InputText("Password", password_.data(), password_.size(),
                         ImGuiInputTextFlags_Password))
        launcher.PasswordTxt.Set(password_.data());
    ImGui::SameLine();
    bool savePass = launcher.SavePassChk != 0;
    if (ImGui::Checkbox("Save##pass", &savePass)) launcher.SavePassChk = savePass ? 1 : 0;
    ImGui::PopItemWidth();
    bool offline = launcher.OfflineSw.Value() != 0;
    // Ticked after a refused sign-in it goes on with the launch, which may
    // show a box: so it runs after the frame, as the buttons do.
    if (ImGui::Checkbox("Offline", &offline))
        context.defer([&launcher, offline] { launcher.OfflineSw.Set(offline ? 1 : 0); });
    // The sign-in line has a row of its own, wrapped inside the launcher.
    ImGui::PushTextWrapPos(0.0f);
    // The label goes through "%s" so that a percent sign in it is not read as a format.
    ImGui::TextColored(LabelColour(launcher.LoginLabelColour), "%s", launcher.LoginLabel.c_str());
    ImGui::PopTextWrapPos();
    // Read once per frame, so that the waiting lines, the meaning of Cancel and the locked server
    // boxes agree with one another.
    const bool signingIn = launcher.State() == shell::Launcher::Phase::SigningIn;
    if (signingIn) {
        const auto& chat = context.shell.Services.online.ChatLines();
        if (!chat.empty()) ImGui::TextWrapped("%s", chat.front().c_str());
        ImGui::Text("Waiting for the server: %d s left", launcher.SignInSecondsLeft());
    }

    // Fixed places, so that scripted runs can find the buttons.
    ImGui::SetCursorPos(ImVec2(8, 104));
    // Runs at once rather than deferred: the height it returns is tested further down, so the
    // graphics options appear or vanish in the same frame.
    if (ImGui::Button(launcher.Gfx.ShowGfxCaption.c_str(), ImVec2(180, 22))) {
        launcher.Height = launcher.Gfx.ShowGfx_Click();
    }
    ImGui::SetCursorPos(ImVec2(8, 140));
    ImGui::BeginDisabled(!launcher.ApplyEnabled());
    if (ImGui::Button("Apply and Launch", ImVec2(140, 24)))
        context.defer([&launcher] { launcher.CMDApplyLaunch_Click(); });
    ImGui::EndDisabled();
    ImGui::SameLine();
    // While signing in, Cancel gives up the sign-in and stays in the
    // launcher; otherwise it ends the program.
    if (ImGui::Button("Cancel", ImVec2(80, 24))) {
        if (signingIn)
            context.defer([&launcher] { launcher.CMDCancelSignIn_Click(); });
        else
            context.defer([&launcher] { launcher.CMDCancel_Click(); });
    }

    // The server the sign-in goes to, below the buttons.
    ImGui::SetCursorPos(ImVec2(8, 170));
    // The address and port cannot be edited while a sign-in is under way.
    ImGui::BeginDisabled(signingIn);
    ImGui::SetNextItemWidth(130);
    if (ImGui::InputText("Server", server_.data(), server_.size()))
        launcher.ServerTxt = server_.data();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(48);
    // CharsDecimal also lets through signs and a decimal point, so the port text is not certain to
    // be a whole number.
    if (ImGui::InputText("Port", port_.data(), port_.size(), ImGuiInputTextFlags_CharsDecimal))
        launcher.PortTxt = port_.data();
    ImGui::EndDisabled();

    if (launcher.Height >= shell::kGfxShownHeight) {
        ImGui::SetCursorPos(ImVec2(8, 204));
        shell::GraphicsOptions& gfx = launcher.Gfx;
        // The lists reach to the labels' room at the right, so the adapter
        // reads in full.
        ImGui::PushItemWidth(std::max(170.0f, ImGui::GetContentRegionAvail().x - 100.0f));
        ImGui::TextUnformatted("Graphics");
        Combo("Adapter", gfx.AdapterCombo);
        Combo("Device", gfx.AccelerationCombo);
        Combo("Processing", gfx.ProcessingCombo);
        Combo("Swap Effect", gfx.SwapeffectCombo);
        Combo("Anti Aliasing", gfx.AntiAliasCombo);
        Combo("Scaling", gfx.ScaleCombo);
        if (ImGui::InputText("Width", resX_.data(), resX_.size())) gfx.XResTxt = resX_.data();
        if (ImGui::InputText("Height", resY_.data(), resY_.size())) gfx.YResTxt = resY_.data();
        bool fullScreen = gfx.FullScreenChk.Value() != 0;
        if (ImGui::Checkbox("Full Screen", &fullScreen)) gfx.FullScreenChk.Set(fullScreen ? 1 : 0);
        ImGui::PopItemWidth();
    }
    ImGui::EndChild();

    if (launcher.Width > shell::kLauncherWidth) {
        ImGui::SameLine();
        ImGui::BeginChild("right", ImVec2(0, 0), true);
        // Two boxes of this height leave 40 pixels for the button and the spacing: with 500
        // available, each gets 230.
        float half = ImGui::GetContentRegionAvail().y / 2 - 20;
        ImGui::BeginChild("startup", ImVec2(0, half), true);
        for (const std::string& line : context.shell.DebugList.Lines())
            ImGui::TextUnformatted(line.c_str());
        ImGui::EndChild();
        ImGui::BeginChild("hardware", ImVec2(0, half), true);
        for (const std::string& line : launcher.Gfx.List1) ImGui::TextUnformatted(line.c_str());
        ImGui::EndChild();
        if (ImGui::Button("Save Log")) context.defer([&launcher] { launcher.SaveLogCmd_Click(); });
        ImGui::EndChild();
    }
    // End must be called whatever Begin returned, and so must EndChild after BeginChild.
    ImGui::End();
}

}  // namespace orvex::app::views
