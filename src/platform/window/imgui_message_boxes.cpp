/*
 * Shows a message box by running a frame loop until a button, a key or the closing of the window
 * supplies an answer. The button set is first turned into an ordered list of captions and results,
 * which drives both the drawing and the Enter key. Escape and closing the window share one
 * separate rule for their answer. The caller is blocked meanwhile, and each turn pumps events,
 * draws one complete frame and then waits briefly.
 */
#include "platform/window/imgui_message_boxes.h"

#include <imgui.h>

#include <algorithm>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/window_system.h"

namespace orvex::platform::window {
namespace {

// The order matters: buttons are drawn left to right as listed, and the first one gets the default
// focus and the Enter key. The list is not empty for any value, because what the switch does not
// return falls through to a single OK.
std::vector<std::pair<const char*, MsgBoxResult>> ButtonsOf(MsgBoxButtons buttons) {
    switch (buttons) {
        case MsgBoxButtons::OKCancel:
            return {{"OK", MsgBoxResult::OK}, {"Cancel", MsgBoxResult::Cancel}};
        case MsgBoxButtons::YesNo: return {{"Yes", MsgBoxResult::Yes}, {"No", MsgBoxResult::No}};
        case MsgBoxButtons::YesNoCancel:
            return {{"Yes", MsgBoxResult::Yes},
                    {"No", MsgBoxResult::No},
                    {"Cancel", MsgBoxResult::Cancel}};
        case MsgBoxButtons::RetryCancel:
            return {{"Retry", MsgBoxResult::Retry}, {"Cancel", MsgBoxResult::Cancel}};
        case MsgBoxButtons::OK: break;
    }
    return {{"OK", MsgBoxResult::OK}};
}

// What closing the window answers: the cancelling button, else the last.
MsgBoxResult CloseAnswer(MsgBoxButtons buttons) {
    switch (buttons) {
        case MsgBoxButtons::OKCancel:
        case MsgBoxButtons::YesNoCancel:
        case MsgBoxButtons::RetryCancel: return MsgBoxResult::Cancel;
        // There is no Cancel here, so closing counts as No; the file dialog's question about
        // replacing a file is thereby declined.
        case MsgBoxButtons::YesNo: return MsgBoxResult::No;
        case MsgBoxButtons::OK: break;
    }
    return MsgBoxResult::OK;
}

// Null stands for no mark, and Show then leaves out the SameLine as well, so the text starts at
// the left edge.
const char* IconText(MsgBoxIcon icon) {
    switch (icon) {
        case MsgBoxIcon::Critical: return "(X)";
        case MsgBoxIcon::Exclamation: return "(!)";
        case MsgBoxIcon::Question: return "(?)";
        case MsgBoxIcon::Information: return "(i)";
        case MsgBoxIcon::None: break;
    }
    return nullptr;
}

}  // namespace

MsgBoxResult ImGuiMessageBoxes::Show(std::string_view text, MsgBoxButtons buttons,
                                     std::string_view title, MsgBoxIcon icon) {
    const auto choices = ButtonsOf(buttons);
    // ImGui identifies the popup by its label; the text after ## keeps boxes
    // with one title apart.
    std::string label = std::string(title) + "##orvex-message-box";
    // A string_view need not end in a null character, which c_str() below has to supply.
    std::string body(text);
    std::optional<MsgBoxResult> answer;
    bool first = true;
    const ModalBackdrop backdrop(window_);
    while (!answer) {
        // Left before NewFrame, so no ImGui frame stays open. A termination request also ends up
        // here, and as it stays set, later boxes are answered without being drawn.
        if (!window_.PumpEvents()) {
            answer = CloseAnswer(buttons);
            break;
        }
        window_.NewFrame();
        ImGui::OpenPopup(label.c_str());
        ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
        ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        // A small window (the launcher's) gets a box within it: the text
        // wraps to the room there is, and what is still too tall scrolls.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // A display 400 wide gives 384, and one 1920 wide gives 560. At 200 it gives 184, and the
        // minimum width below drops from 260 to 184 too, so it does not exceed the maximum.
        const float widest = std::clamp(display.x - 16.0f, 120.0f, 560.0f);
        const float tallest = std::clamp(display.y - 16.0f, 80.0f, 600.0f);
        ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(260.0f, widest), 0),
                                            ImVec2(widest, tallest));
        if (ImGui::BeginPopupModal(
                label.c_str(), nullptr,
                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
            if (const char* mark = IconText(icon)) {
                ImGui::TextUnformatted(mark);
                ImGui::SameLine();
            }
            // Wrapping ends 40 short of the widest box, at 520 for a box of 560, which keeps lines
            // inside its edge.
            ImGui::PushTextWrapPos(widest - 40.0f);
            // Drawn unformatted, so a percent sign in the message is plain text.
            ImGui::TextUnformatted(body.c_str());
            ImGui::PopTextWrapPos();
            ImGui::Spacing();
            for (size_t i = 0; i < choices.size(); ++i) {
                if (i > 0) ImGui::SameLine();
                if (ImGui::Button(choices[i].first, ImVec2(80, 0))) answer = choices[i].second;
                if (i == 0) ImGui::SetItemDefaultFocus();
            }
            // Enter takes the first button and Escape cancels, as dialog
            // boxes do; the first frame ignores keys still held from before.
            if (!first && !answer) {
                if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false))
                    answer = choices.front().second;
                else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
                    answer = CloseAnswer(buttons);
            }
            // Has to be called between Begin and End of the popup; otherwise ImGui would still
            // hold it as open after Show returns.
            if (answer) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        first = false;
        // Runs on the answering turn too, because a frame begun with NewFrame must be finished
        // before the caller starts another.
        window_.EndModalFrame();
        // Waits at most 50 ms, so an idle box uses little processor time and a termination request
        // is still noticed soon.
        window_.WaitForEvent(50);
    }
    return *answer;
}

}  // namespace orvex::platform::window
