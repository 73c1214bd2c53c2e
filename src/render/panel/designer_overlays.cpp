// Pictures over the whole canvas for the designer (side art, the back
// picture preview) and the selected lamp raised above the others.

#include "render/panel/panel_renderer.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace RS = gfx::RS;

namespace {

constexpr D3DColor kCanvasDiffuse = 0x00FFFFFFu;

}  // namespace

void PanelRenderer::RenderSidArt() {
    constexpr std::string_view kName = "RenderSidArt";
    Guard(kName, [&] {
        SetFilter(uint32_t(Filters.BackgroundFilter));
        SetRS(RS::AlphaBlendEnable, 0);
        SetRS(RS::AlphaTestEnable, 1);
    });
    if (model_.Layout.Settings.LayoutSideArt == 0) return;
    Guard(kName, [&] {
        SetQuad(ScreenX(0), ScreenY(0), ScreenX(kCanvasEdge), ScreenY(kCanvasEdge), kCanvasDiffuse);
        Bind(textures_.Layout.SideArtTexture);
        DrawQuad();
    });
}

void PanelRenderer::RenderPreview() {
    constexpr std::string_view kName = "RenderPreview";
    Guard(kName, [&] {
        SetFilter(uint32_t(Filters.BackgroundFilter));
        SetRS(RS::AlphaBlendEnable, 0);
        SetRS(RS::AlphaTestEnable, 1);
    });
    const EditState& edit = model_.Edit;
    const LayoutTextures& t = textures_.Layout;
    const int32_t image = edit.EditBackImage;
    if (image == 0) return;
    Guard(kName, [&] {
        if (image == 1) {
            Bind(t.SideArtTexture);
        } else if (image == 2) {
            Bind(t.BackOffTexture);
        } else if (image >= 3 && image <= 6) {
            // With the map shown, the layer's lamp map takes its place: white
            // where the layer has lamp art, the rest keyed out.
            const size_t layer = size_t(image - 3);
            Bind(edit.EditShowMap != 0 ? t.MapTextures[layer] : t.BackOnTextures[layer]);
        } else if (image == 7) {
            Bind(t.IntroArtTexture);
        }
    });
    Guard(kName, [&] {
        SetQuad(ScreenX(0), ScreenY(0), ScreenX(kCanvasEdge), ScreenY(kCanvasEdge), kCanvasDiffuse);
        DrawQuad();
    });
}

void PanelRenderer::RenderSelectedItemFrame() {
    int32_t selected = 0;
    for (int32_t lamp = 0; lamp < kLampCount; ++lamp)
        if (model_.Layout.Lamps[size_t(lamp)].LampSelected != 0) selected = lamp;
    Guard("RenderSelectedItemFrame", [&] { RenderLampFromAlphaBack(selected); });
}

}  // namespace orvex::render
