#include "app/artwork_views/string_box.h"

#include <imgui.h>

namespace orvex::app::artwork_views {
namespace {

// ImGui edits in place; the string grows whenever the text would overflow it.
int Grow(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

}  // namespace

bool StringBox(const char* label, std::string& text, float width) {
    ImGui::SetNextItemWidth(width);
    return ImGui::InputText(label, text.data(), text.capacity() + 1,
                            ImGuiInputTextFlags_CallbackResize, Grow, &text);
}

}  // namespace orvex::app::artwork_views
