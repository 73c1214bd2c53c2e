// The lamp-art pop-up of edit mode: send, copy or delete the piece of lamp
// art under the right click on the previewed Back On layer.

#include <imgui.h>

#include "app/artwork_views/artwork_views.h"
#include "emulator/emulator.h"

namespace orvex::app::artwork_views {

namespace {

// The menu lets the right button choose too: the pop-up is opened by a
// right click, and the user often keeps to that button.
bool Chosen(bool clicked) {
    if (clicked) return true;
    if (!ImGui::IsItemHovered() || !ImGui::IsMouseReleased(ImGuiMouseButton_Right)) return false;
    ImGui::CloseCurrentPopup();
    return true;
}

}  // namespace

void ArtworkViews::DrawLampArtMenu() {
    if (openLampArtMenu_) {
        ImGui::OpenPopup("PopUpFormat");
        openLampArtMenu_ = false;
    }
    if (!ImGui::BeginPopup("PopUpFormat")) return;
    const int32_t layer = emu_.Edit.EditBackImage - 2;
    const int32_t x = savedX_, y = savedY_;
    auto run = [this, layer](std::function<void(const artwork::ArtworkContext&)> tool) {
        defer_([this, layer, tool] {
            // The previewed layer may have changed since the menu opened.
            if (emu_.Edit.EditBackImage - 2 != layer || layer < 1 || layer > 4) return;
            tool(Context());
        });
    };
    for (const char* menu : {"Send Lamp", "Copy Lamp"}) {
        const bool send = menu[0] == 'S';
        if (!ImGui::BeginMenu(menu)) continue;
        for (int32_t n = 1; n <= 4; ++n) {
            const std::string caption = "Back On " + std::to_string(n);
            if (Chosen(ImGui::MenuItem(caption.c_str(), nullptr, false,
                                       tools_.MenuLayerEnabled[size_t(n - 1)])))
                run([this, send, layer, n, x, y](const artwork::ArtworkContext& ctx) {
                    if (send)
                        tools_.PingLamp(ctx, layer, n, x, y, this);
                    else
                        tools_.CopyLamp(ctx, layer, n, x, y, this);
                });
        }
        ImGui::EndMenu();
    }
    if (Chosen(ImGui::MenuItem("Delete Lamp")))
        run([this, layer, x, y](const artwork::ArtworkContext& ctx) {
            tools_.DeleteLamp(ctx, layer, x, y, this);
        });
    ImGui::EndPopup();
}

}  // namespace orvex::app::artwork_views
