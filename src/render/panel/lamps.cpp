// The lamps: artwork cut from the lit background layers (type 3), pictures
// of their own (type 2), markers beyond the machine area, and the designer's
// labels and frames.

#include <algorithm>
#include <cmath>

#include "render/panel/panel_renderer.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;
namespace RS = gfx::RS;

namespace {

constexpr std::string_view kName = "RenderLampFromAlphaBack";
// Turns a canvas position into a texture coordinate: 0 maps to 0.0 and 2047 to 1.0.
constexpr float kArtworkScale = 1.0f / 2047.0f;
constexpr float kLabelMax = 32.0f;

// Clamping comes before the cast because converting a negative or too large double to an unsigned
// integer is undefined. 300.0 gives 255 and -3.0 gives 0; in the default rounding mode halves go
// to the even number, so 126.5 gives 126.
uint32_t RoundLevel(double value) {
    return uint32_t(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

// The artwork's extra additive passes for a strobe that stayed on long.
int32_t ExtraLitDraws(int32_t lastLitOnTime) {
    // Tested from the highest limit down, so the first match wins. The limits are exclusive:
    // 110000 falls through to the next test and gives 2, 110001 gives 3.
    if (lastLitOnTime > 170000) return 4;
    if (lastLitOnTime > 110000) return 3;
    if (lastLitOnTime > 80000) return 2;
    return 1;
}

}  // namespace

// Draws one lamp in up to three layers: its picture, its designer label and its designer frame.
// Place and size come from the live layout, lit state and brightness from the lamp picture that
// Compose took for this frame. An index outside the lamp table is ignored.
void PanelRenderer::RenderLampFromAlphaBack(int32_t lamp) {
    if (lamp < 0 || lamp >= kLampCount) return;
    const LampRecord& l = model_.Layout.Lamps[size_t(lamp)];
    const ShownLamp shown = lampPicture_.Shown(size_t(lamp), l);
    const LayoutSettings& settings = model_.Layout.Settings;
    const EditState& edit = model_.Edit;

    // Set ahead of the group test, so a grouped lamp still leaves the lamp filter in force for
    // what is drawn next.
    Guard(kName, [&] { SetFilter(uint32_t(Filters.LampsFilter)); });
    // A grouped lamp ends here, without picture, label or frame.
    if (l.LampInGroup != 0) return;

    const float left = ScreenX(l.LampX);
    const float top = ScreenY(l.LampY);
    const float right = ScreenX(l.LampX + float(l.LampW));
    const float bottom = ScreenY(l.LampY + float(l.LampH));
    // Strictly greater: a lamp starting exactly on the machine's right or bottom edge still counts
    // as inside.
    const bool beyond =
        l.LampX > float(settings.LayoutMachineW) || l.LampY > float(settings.LayoutMachineH);

    if (beyond) {
        // Outside the machine area an unlit lamp draws no marker, but it still goes on to the
        // label and frame steps.
        if (l.LampDrawType != 0 && shown.LampLit != 0) {
            Guard(kName, [&] {
                SetBlend(Blend::SrcColor, Blend::DestColor);
                SetRS(RS::AlphaTestEnable, 1);
                SetRS(RS::AlphaBlendEnable, 0);
            });
            Guard(kName, [&] {
                uint32_t level = RoundLevel(shown.LampBrightness);
                // Equal red and green with no blue make the marker yellow, darker as the
                // brightness falls.
                SetQuad(left, top, right, bottom, gfx::MakeARGB(0, level, level, 0));
                Bind(textures_.Components.AlphaPicture);
                DrawQuad();
            });
        }
    } else if (l.LampDrawType == int32_t(LampDrawType::Invisible)) {
        // Leaves before the label and frame too, so an invisible lamp inside the machine area is
        // not outlined even in the designer.
        return;
    } else if (l.LampDrawType == int32_t(LampDrawType::OldDX)) {
        Guard(kName, [&] {
            uint32_t level = RoundLevel(shown.LampBrightness);
            SetQuad(left, top, right, bottom, gfx::MakeARGB(0, level, level, level));
            // Drawn in both states, swapping the lit picture for the unlit one. Blending is not
            // set here, so the states left by the previous drawing apply.
            Bind(shown.LampLit != 0 ? textures_.Layout.LampTextures[size_t(lamp)]
                                : textures_.Layout.LampOffTextures[size_t(lamp)]);
            DrawQuad();
        });
    } else if (l.LampDrawType == int32_t(LampDrawType::NewDX) && shown.LampLit != 0) {
        // Only a lit lamp is drawn; an unlit one leaves the background already on the target as it
        // is.
        Guard(kName, [&] {
            switch (l.LampBlendable) {
                case 0: SetRS(RS::AlphaBlendEnable, 0); break;
                case 1: SetBlend(Blend::SrcColor, Blend::DestColor); break;
                case 2: SetBlend(Blend::SrcColor, Blend::InvDestColor); break;
                case 3: SetBlend(Blend::SrcAlpha, Blend::DestAlpha); break;
                case 4: SetBlend(Blend::SrcAlpha, Blend::InvDestAlpha); break;
                // A value outside 0 to 4 changes neither the factors nor the switch, so the lamp
                // blends as the last drawing did.
                default: break;
            }
            if (l.LampBlendable >= 1 && l.LampBlendable <= 4) SetRS(RS::AlphaBlendEnable, 1);
        });
        // A step of its own, so a failure while setting the blend does not keep the alpha test
        // from being set.
        Guard(kName, [&] { SetRS(RS::AlphaTestEnable, l.LampTransparent != 0 ? 1 : 0); });
        Guard(kName, [&] {
            // Eight lamps share a strobe column and the columns repeat every 64 lamps: lamp 77
            // gives 77 % 64 = 13, and 13 / 8 = column 1.
            const size_t column = size_t((lamp % 64) / 8);
            // The cut is taken from the lamp's own canvas place, so the lit artwork lines up with
            // the background under it. Scrolling and zoom move the quad, not the cut.
            const float u0 = l.LampX * kArtworkScale;
            const float u1 = l.LampX * kArtworkScale + float(l.LampW) * kArtworkScale;
            const float v0 = l.LampY * kArtworkScale;
            const float v1 = l.LampY * kArtworkScale + float(l.LampH) * kArtworkScale;
            const bool layerValid = l.LampBGSelect >= 0 && l.LampBGSelect < kBackOnLayers;
            const TexturePtr none;
            // Both choices are existing objects, so the reference binds without copying the
            // pointer. A layer number out of range selects the empty texture instead of reading
            // past the array.
            const TexturePtr& artwork =
                layerValid ? textures_.Layout.BackOnTextures[size_t(l.LampBGSelect)] : none;
            Bind(artwork);
            if (model_.Strobe.StrobeLit[column] != 0) {
                // Adding at full strength replaces the blend chosen from LampBlendable above; the
                // lamp's colour and brightness are not used in this branch.
                SetBlend(Blend::One, Blend::One);
                SetRS(RS::AlphaBlendEnable, 1);
                SetQuad(left, top, right, bottom, 0xFFFFFFFFu, u0, v0, u1, v1);
                DrawQuad();
                Bind(artwork);
                // These come on top of the draw above, so a lit strobe column gives two to five
                // passes, each adding more light.
                const int32_t extra = ExtraLitDraws(model_.Strobe.LastLitOnTime);
                for (int32_t i = 0; i < extra; ++i) DrawQuad();
            } else {
                const double bright = shown.LampBrightness;
                // The lamp's colour is scaled by its brightness: red 128 at brightness 200 gives
                // 128 / 255 * 200 = 100.4, rounded to 100.
                uint32_t r = RoundLevel(double(l.LampColR) / 255.0 * bright);
                uint32_t g = RoundLevel(double(l.LampColG) / 255.0 * bright);
                uint32_t b = RoundLevel(double(l.LampColb) / 255.0 * bright);
                SetQuad(left, top, right, bottom, gfx::MakeARGB(0, r, g, b), u0, v0, u1, v1);
                DrawQuad();
            }
        });
    }

    // Turns blending back on for the drawing that follows, since the marker and blend mode 0
    // switch it off.
    Guard(kName, [&] {
        SetBlend(Blend::SrcColor, Blend::DestColor);
        SetRS(RS::AlphaBlendEnable, 1);
    });
    if (edit.EditMode == 0) return;

    if (LampsShowHide != LampLabelMode::Hide) {
        Guard(kName, [&] {
            // A negative level shows picture 0, and a number beyond the last picture shows the
            // last one.
            int32_t picture =
                LampsShowHide == LampLabelMode::Number ? lamp : std::max(l.LampLevel, 0);
            picture = std::min(picture, int32_t(textures_.Components.NumberedPictures.size()) - 1);
            // The label never exceeds 32 canvas units a side, but shrinks with a small lamp: a 100
            // by 20 lamp gets a 32 by 20 label.
            const float w = std::min(float(l.LampW), kLabelMax);
            const float h = std::min(float(l.LampH), kLabelMax);
            const float r = ScreenX(l.LampX + w);
            const float b = ScreenY(l.LampY + h);
            const D3DColor white = 0xFFFFFFFFu;
            // The line buffer serves as a triangle strip here, so QuadVertices keeps the lamp's
            // corners.
            LineVertices = {CreateTLVertex(left, top, 0, 1, white, 0, 0, 0),
                            CreateTLVertex(r, top, 0, 1, white, 0, 1, 0),
                            CreateTLVertex(left, b, 0, 1, white, 0, 0, 1),
                            CreateTLVertex(r, b, 0, 1, white, 0, 1, 1)};
            Bind(textures_.Components.NumberedPictures[size_t(picture)]);
            device_.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, LineVertices.data(),
                                    sizeof(TLVertex));
        });
    }
    if (edit.EditKind != int32_t(EditKind::Lamp)) return;

    // The first match wins: white for selected, then yellow for a button, magenta for a coin, and
    // red for the rest.
    D3DColor colour = l.LampSelected != 0       ? 0xFFFFFFFFu
                      : l.LampButtonEnable != 0 ? 0xFFFFFF00u
                      : l.LampCoinEnable != 0   ? 0xFFFF00FFu
                                                : 0xFFFF0000u;
    // Membership of a multiple selection is tested last, so its blue replaces even the white of a
    // selected lamp.
    if (edit.MultiSelectActive != 0 && edit.MultiSelLampCount != 0) {
        const int32_t count = std::clamp(edit.MultiSelLampCount, 0, kLampCount);
        for (int32_t i = 0; i < count; ++i)
            if (edit.MultiSelLamps[size_t(i)] == lamp) colour = 0xFF0000FFu;
    }
    Guard(kName, [&] {
        SetBlend(Blend::Zero, Blend::Zero);
        // The frame is drawn opaque. Blending stays off afterwards, so the next routine has to set
        // it if it needs it.
        SetRS(RS::AlphaBlendEnable, 0);
        SetRS(RS::AlphaTestEnable, 1);
    });
    Guard(kName, [&] {
        Bind(textures_.Components.AlphaPicture);
        DrawCanvasFrame(l.LampX, l.LampY, l.LampX + float(l.LampW), l.LampY + float(l.LampH),
                        colour);
    });
}

}  // namespace orvex::render
