#pragma once
// The panel window's keyboard and mouse: routes each event to the chat
// overlay, the front end, the machine's buttons, coins and reels, the key
// shortcuts, or the layout editing, and carries the state none of those own.
//
//   panel_input.cpp      event routing, chat overlay
//   machine_inputs.cpp   lamp buttons, coins, reel turning
//   panel_keys.cpp       chat typing, key capture, the key tables
//   edit_select.cpp      edit-mode presses
//   edit_drag.cpp        edit-mode moves, edge drags and the band
//   edit_components.h    the components edit mode tests, by kind
//   coin_signals.h       what a coin signals on each platform
//   key_codes.h          SDL keys to virtual-key codes, the chat characters

#include <cstdint>
#include <string_view>

#include "core/common/random.h"
#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "input/key_codes.h"
#include "input/panel_host.h"
#include "machine/io_records.h"
#include "render/model/edit_state.h"
#include "render/model/layout_model.h"
#include "render/model/view_state.h"
#include "render/panel/chat_overlay.h"

namespace orvex::input {

// The program-wide data the panel reads and writes, owned elsewhere.
struct PanelContext {
    render::LayoutModel& Layout;
    render::ViewState& View;
    render::EditState& Edit;
    machine::SwitchMatrix& Switches;
    render::ChatOverlay& Chat;
    const core::TechType& CurrentTech;
    const int32_t& CurrentProfile;
    const int32_t& MarsType;  // the MPU4 option
    core::MessageLog& Log;
    core::ErrorList& Errors;
    core::Random& Random;
};

class PanelInput {
  public:
    PanelInput(PanelContext context, PanelHost& host, CoinInput& coins, FrontEndInput& frontEnd);

    // The five events, with virtual-key codes, the modifier mask (1 Shift,
    // 2 Ctrl, 4 Alt), buttons (1 left, 2 right, 4 middle) and window pixels.
    // `repeat` marks the presses a held key repeats.
    void KeyDown(int32_t keyCode, int32_t shift, bool repeat = false);
    void KeyUp(int32_t keyCode, int32_t shift);
    void MouseDown(int32_t button, int32_t shift, float x, float y);
    void MouseMove(int32_t buttons, int32_t shift, float x, float y);
    void MouseUp(int32_t button, int32_t shift, float x, float y);
    // The pointer left the window or went to the menu bar or a tool window:
    // what it hovered over or held pressed on the front end lets go.
    void PointerGone();

    bool SystemPaused() const { return systemPaused_; }
    bool TopStripActive() const { return topStripActive_; }

  private:
    // machine_inputs.cpp
    void PressLampsAt(float x, float y);
    bool PressLampsForKey(int32_t keyCode, bool repeat);
    void PressLamp(int32_t lamp, bool fromKey, bool repeat = false);
    void InsertCoin(int32_t coinType, bool fromKey);
    void ReleaseKeyButtons(int32_t keyCode);
    void ReleaseAllButtons();
    void SetSwitch(int32_t number, int32_t state);
    void GrabReels(float x, float y);
    void TurnReels(int32_t buttons, float x, float y);
    void ReleaseReels();

    // panel_input.cpp
    void ChatMouseDown(int32_t button, float x, float y);
    void ChatMouseUp(int32_t button, float x, float y);

    // panel_keys.cpp
    void ChatTyping(int32_t keyCode, int32_t shift);
    void CaptureShortcut(int32_t keyCode);
    void HandleKey(int32_t keyCode, bool repeat);
    void HandleCtrlKey(int32_t keyCode);
    void MoveSelection(float dx, float dy);
    void AdjustBrightness(int32_t delta);
    void PauseOrRestart();
    void TechReset();

    // edit_select.cpp
    void EditLeftPress(int32_t shift, float x, float y);
    bool GrabGroup(float x, float y);
    bool StartDragOrResize(bool shift, float x, float y);
    bool SelectAt(float x, float y);
    void BandOrClear(int32_t shift, float x, float y);
    void EditRightPress(int32_t shift, float x, float y);

    // edit_drag.cpp
    void EditMove(int32_t buttons, int32_t shift, float x, float y);
    bool MoveGroup(float x, float y);
    void ApplyMove(float x, float y);
    bool ApplyEdge(int32_t edge, float x, float y);
    void PointerFeedback(bool shift, float x, float y);
    void CloseBand(float x, float y);
    bool FinishDragOrResize(float x, float y);

    // Runs one step of the mouse-down handler, logging a failure under the
    // handler's name and going on with the next.
    template <class Step>
    void Guarded(Step&& step);

    PanelContext c_;
    PanelHost& host_;
    CoinInput& coins_;
    FrontEndInput& frontEnd_;
    bool topStripActive_ = false;
    bool systemPaused_ = false;
};

}  // namespace orvex::input
