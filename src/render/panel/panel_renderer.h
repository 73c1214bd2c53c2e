#pragma once
// The panel renderer: draws one frame of the machine's front panel from the
// live layout model through the graphics device, and the pieces every frame
// is made of (background, lamps, cabinet lamps, text, chat box, designer
// overlays, selection lines). Component renderers of the displays and reels
// plug in through PanelComponentRenderers.
//
// Every quad goes through the shared QuadVertices (corners top-left,
// top-right, bottom-left, bottom-right, a two-triangle strip) and every pair
// of lines through LineVertices (a two-line list). Render states are not
// saved or restored: each routine sets what it needs and leaves it set, and
// later routines rely on that.
//
// Each routine traps its own failures, logs them under its own name and goes
// on with its next step, so one failing component never stops a frame.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/random.h"
#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "machine/io_records.h"
#include "platform/gfx/device.h"
#include "render/displays/board_views.h"
#include "render/model/edit_state.h"
#include "render/model/font_metrics.h"
#include "render/model/lamp_picture.h"
#include "render/model/layout_model.h"
#include "render/model/view_state.h"
#include "render/panel/chat_overlay.h"
#include "render/panel/component_renderers.h"
#include "render/panel/filter_settings.h"
#include "render/panel/panel_textures.h"

namespace orvex::render {

using platform::gfx::D3DColor;
using platform::gfx::TLVertex;

// The program data a frame is drawn from.
struct PanelModel {
    LayoutModel& Layout;
    ViewState& View;
    EditState& Edit;
    const machine::LampStrobe& Strobe;
    // The displays the running board draws, asked at each frame.
    std::function<PanelDisplays()> Displays;
    core::ErrorList& Errors;
};

// What the running board and the launcher tell the frame.
struct PanelStatus {
    float ShownSpeed = 0.0f;  // MHz
    int32_t FramesPerEmuSecond = 0;
    int32_t OfflineMode = 0;
    int32_t OnlineGameRunning = 0;
    // ORB of PIA record 6, the triac port; nullptr reads as 0.
    const int32_t* TriacPortORB = nullptr;
};

// The designer's lamp label choice.
enum class LampLabelMode : int32_t { Hide = 0, Number = 1, Brightness = 2 };

// Text position modes of RenderText.
namespace TextPosition {
inline constexpr uint8_t WindowPixels = 0;
inline constexpr uint8_t XScaled = 1;
inline constexpr uint8_t YScaled = 2;
inline constexpr uint8_t BothScaled = 3;
inline constexpr uint8_t VirtualScreen = 15;
}  // namespace TextPosition

inline constexpr int32_t kPanelFont = 16;
inline constexpr float kVirtualScreen = 2047.0f;
inline constexpr float kCanvasEdge = 2047.0f;
inline constexpr float kShortcutPictureW = 865.0f;
inline constexpr float kShortcutPictureH = 674.0f;
inline constexpr int32_t kShortcutPicture = 47;  // front-end picture slot
inline constexpr int32_t kMessageTimerMs = 5000;

TLVertex CreateTLVertex(float x, float y, float z, float rhw, D3DColor diffuse, D3DColor specular,
                        float tu, float tv);

// The machine's own keys, from its lamps' shortcuts, as the F1 help lists
// them: "C: coin", "Space: button 3"; one entry per key, in lamp order.
std::vector<std::string> MachineKeys(const LayoutModel& layout);

class PanelRenderer {
  public:
    PanelRenderer(platform::gfx::Device& device, PanelTextures& textures, PanelModel model,
                  core::Random& random);

    // frmMain.Render: one complete frame, cleared, composed and presented.
    void Render();
    // The frame up to the end of its scene, without presenting it: what a
    // screenshot reads back.
    void Compose();

    // The pieces of a frame, public for the front end and the tests.
    void RenderText(std::string_view text, float x, float y, uint8_t positionMode, uint8_t font,
                    D3DColor colour, int32_t alphaBlend, float scaleX, float scaleY,
                    float maxWidth);
    // How far right of its start RenderText's glyphs reach, in the units of
    // its pen (the scale, shrunk to the width as RenderText shrinks it).
    float TextWidth(std::string_view text, float scaleX, float maxWidth) const;
    void RenderSelectionLines();
    void RenderBackground();
    void RenderShortcuts();
    void RenderReel_2D(int32_t reel);
    void RenderLampFromAlphaBack(int32_t lamp);
    void RenderTriacLamp();
    void RenderFlourescentLamp1();
    void RenderFlourescentlamp2();
    void RenderChatWindow();
    void RenderSidArt();
    void RenderPreview();
    void RenderSelectedItemFrame();

    // Settings and live inputs the frame reads.
    WindowSize Resolution{1024.0f, 768.0f};  // the back buffer, ResX x ResY
    FontMetrics Font = InitFontMetrics();
    FilterSettings Filters;
    ChatOverlay Chat;
    PanelStatus Status;
    LampLabelMode LampsShowHide = LampLabelMode::Hide;
    // The current date-time in days, for the chat box's play times.
    std::function<double()> NowDays;
    // Starts the panel window's message timer (interval in ms) after a frame
    // that showed the message.
    std::function<void(int32_t)> StartMessageTimer;

    void SetComponentRenderers(PanelComponentRenderers* renderers);
    // The back buffer's rows from its top that the status lines and a chat
    // box along the top edge take as the next frame draws them; 0 when
    // neither is shown. Windows drawn over the panel keep out of them. A
    // front-end screen (`machineFrame` false) draws only the chat box.
    float TopLinesBottom(bool machineFrame) const;
    // The lamps as a composed frame draws them; the displays drawn from
    // lamps read them here too.
    const LampPicture& ShownLamps() const { return lampPicture_; }

    std::array<TLVertex, 4> QuadVertices{};
    std::array<TLVertex, 4> LineVertices{};

  private:
    float FittedScale(std::string_view text, float scaleX, float maxWidth) const;
    template <class F>
    void Guard(std::string_view procedure, F&& step) {
        try {
            step();
        } catch (...) {
            model_.Errors.LogCurrentException(procedure);
        }
    }

    float ScreenX(float canvasX) const;
    float ScreenY(float canvasY) const;
    void SetQuad(float left, float top, float right, float bottom, D3DColor diffuse, float u0 = 0,
                 float v0 = 0, float u1 = 1, float v1 = 1);
    // Frame lines of a canvas rectangle through LineVertices: the top and
    // bottom edges, then the left and right edges.
    void DrawCanvasFrame(float left, float top, float right, float bottom, D3DColor colour);
    void SetLines(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                  D3DColor colour);
    void DrawQuad();
    void DrawLines();
    void SetFilter(uint32_t filter);
    void SetBlend(uint32_t src, uint32_t dest);
    void SetRS(uint32_t state, uint32_t value);
    void Bind(const TexturePtr& texture);

    void RenderDisplays(bool machineArea);
    PanelDisplays Shown() const;
    void RenderStatusLines();
    float StatusLinesTop() const;
    bool ChatBoxShown() const;
    void RenderFlourescentLamp(FloLampRecord& tube, std::string_view procedure);
    int32_t FlickerLevel(int32_t bright, int32_t flicker);
    int32_t TriacPort() const;

    platform::gfx::Device& device_;
    PanelTextures& textures_;
    PanelModel model_;
    core::Random& random_;
    PanelComponentRenderers defaultRenderers_;
    PanelComponentRenderers* renderers_ = &defaultRenderers_;
    LampPicture lampPicture_;
};

}  // namespace orvex::render
