// Routing of the panel window's five events, and the chat overlay's clicks.

#include "input/panel_input.h"

#include <exception>

#include "input/panel_geometry.h"

namespace orvex::input {
namespace {

// Logged for a failure in any guarded step, so the entry doesn't tell which step threw.
constexpr std::string_view kMouseDown = "Mouse Down";
// The strip is entered within 2 pixels of the top but left only beyond 31. A pointer at y = 1 and
// then y = 20 is still held back, while one that comes up from below to y = 20 is not.
constexpr float kTopStripEnter = 2.0f;
constexpr float kTopStripRows = 31.0f;
constexpr float kCanvasWidth = 2048.0f;

}  // namespace

PanelInput::PanelInput(PanelContext context, PanelHost& host, CoinInput& coins,
                       FrontEndInput& frontEnd)
    : c_(context), host_(host), coins_(coins), frontEnd_(frontEnd) {}

// The template's body lives in this source file, so its callers must too.
template <class Step>
void PanelInput::Guarded(Step&& step) {
    try {
        step();
    } catch (...) {
        // Must be called inside the handler, where the current exception still exists. Swallowing
        // it lets MouseDown go on to its next step.
        c_.Errors.LogCurrentException(kMouseDown);
    }
}

// A key goes to one taker: chat typing first, then shortcut capture, then the play or Ctrl keys.
// The first two return before the switch window is refreshed.
void PanelInput::KeyDown(int32_t keyCode, int32_t shift, bool repeat) {
    // A key without a virtual-key code would match every lamp that has no
    // shortcut (their code is 0) and press all their buttons.
    if (keyCode == 0) return;
    render::ChatOverlay& chat = c_.Chat;
    // The focus belongs to the overlay only while it is drawn.
    if (chat.ChatHasFocus != 0 && !host_.ChatOverlayShown()) chat.ChatHasFocus = 0;
    if (chat.ChatHasFocus != 0) {
        ChatTyping(keyCode, shift);
        return;
    }
    if (c_.Edit.KeyCaptureLamp != 0) {
        CaptureShortcut(keyCode);
        return;
    }
    // The mask must match exactly. Ctrl with Shift is 3, so it reaches neither handler, and the
    // same holds for any combination with Alt.
    if (shift == 0)
        HandleKey(keyCode, repeat);
    else if (shift == kCtrlMask)
        HandleCtrlKey(keyCode);
    host_.RefreshSwitchWindow();
}

// Neither the modifiers, the chat focus nor key capture is consulted, so a button pressed by a key
// still opens if one of them changed while the key was held.
void PanelInput::KeyUp(int32_t keyCode, int32_t shift) {
    if (keyCode == 0) return;
    ReleaseKeyButtons(keyCode);
    host_.RefreshSwitchWindow();
    if (keyCode == VK::F1) c_.View.ShortcutHelpHeld = 0;
}

void PanelInput::MouseDown(int32_t button, int32_t shift, float x, float y) {
    // Runs before the front-end branch, so a press anywhere takes the chat focus away first,
    // whichever screen is up.
    Guarded([&] { ChatMouseDown(button, x, y); });
    if (!host_.GameRunning() || host_.MiniGameActive()) {
        Guarded([&] { frontEnd_.FrontEndMouseDown(button, shift, x, y); });
        return;
    }
    render::EditState& edit = c_.Edit;
    if (button == kLeftButton && edit.EditMode == 0) {
        // Reels and lamps are guarded apart, so a failure while grabbing a reel still lets the
        // lamps under the pointer be pressed.
        Guarded([&] { GrabReels(x, y); });
        Guarded([&] { PressLampsAt(x, y); });
        // In play mode any modifier starts a band here as well as pressing the lamps; a plain
        // click drops the multiple selection.
        if (shift != 0) {
            edit.RubberBandActive = 1;
            edit.RubberBandStartX = x;
            edit.RubberBandStartY = y;
        } else {
            edit.RubberBandActive = 0;
            edit.MultiSelectActive = 0;
        }
    } else if (button == kLeftButton && edit.EditMode == 1) {
        Guarded([&] { EditLeftPress(shift, x, y); });
    } else if (button == kRightButton && edit.EditMode == 1) {
        Guarded([&] { EditRightPress(shift, x, y); });
    }
}

void PanelInput::PointerGone() {
    if (!host_.GameRunning() || host_.MiniGameActive()) frontEnd_.FrontEndPointerGone();
}

void PanelInput::MouseMove(int32_t buttons, int32_t shift, float x, float y) {
    if (!host_.GameRunning() || host_.MiniGameActive()) {
        frontEnd_.FrontEndMouseMove(buttons, shift, x, y);
        return;
    }
    // Near the top edge the pointer heads for the menu bar; nothing under it
    // should follow until it leaves the strip.
    if (y >= 0.0f && y <= kTopStripEnter) topStripActive_ = true;
    if (y < 0.0f || y > kTopStripRows) topStripActive_ = false;
    if (topStripActive_ && x >= 0.0f && x <= kCanvasWidth) return;
    if (c_.Edit.EditMode == 1)
        EditMove(buttons, shift, x, y);
    else
        TurnReels(buttons, x, y);
}

void PanelInput::MouseUp(int32_t button, int32_t shift, float x, float y) {
    ChatMouseUp(button, x, y);
    if (!host_.GameRunning() || host_.MiniGameActive()) {
        frontEnd_.FrontEndMouseUp(button, shift, x, y);
        return;
    }
    render::EditState& edit = c_.Edit;
    // The band has to be closed while its flag is still set and before the drag is finished below.
    if (edit.RubberBandActive == 1) CloseBand(x, y);
    edit.RubberBandActive = 0;
    ReleaseReels();
    // A true result ends the release here, so the resize flags, pointer shape and lamp switches
    // are left as that call leaves them.
    if (FinishDragOrResize(x, y)) return;
    edit.DragEnable = 0;
    edit.NSResizeEnable = 0;
    edit.EWResizeEnable = 0;
    edit.YNSResizeEnable = 0;
    edit.XEWResizeEnable = 0;
    host_.SetPointer(PointerShape::Default);
    // Opens the switches of all button lamps, not just those under the pointer, since it may have
    // moved off the pressed lamp. Buttons held down by keys are opened too.
    ReleaseAllButtons();
}

namespace {

struct ChatBox {
    float left, top, width, height;

    bool InBox(float x, float y) const {
        return left < x && x < left + width && top < y && y < top + height;
    }
    // 42 x 24 pixels, 3 in from the left and 3 above the bottom edge.
    bool OnSend(float x, float y) const {
        // With left 100, top 200 and height 100, a hit needs x between 103 and 145 and y between
        // 273 and 297, bounds excluded.
        return left + 3 < x && x < left + 45 && top + height - 27 < y && y < top + height - 3;
    }
};

// A width or height of 0 means unset and takes the default, each on its own. Press and release
// both measure through here, so they test the same box.
ChatBox BoxOf(const render::ChatOverlay& chat) {
    const int16_t w = chat.ChatWidth != 0 ? chat.ChatWidth : render::kChatDefaultWidth;
    const int16_t h = chat.ChatHeight != 0 ? chat.ChatHeight : render::kChatDefaultHeight;
    return {chat.ChatX, chat.ChatY, static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace

void PanelInput::ChatMouseDown(int32_t button, float x, float y) {
    render::ChatOverlay& chat = c_.Chat;
    chat.ChatHasFocus = 0;
    chat.ChatSendPressed = 0;
    // A hidden overlay's last rectangle must not catch clicks meant for the
    // panel beneath it.
    if (button != kLeftButton || !host_.ChatOverlayShown()) return;
    const ChatBox box = BoxOf(chat);
    if (box.InBox(x, y)) chat.ChatHasFocus = 1;
    if (box.OnSend(x, y)) chat.ChatSendPressed = 1;
}

// Sends only if the press also began on the button; dragging off before letting go cancels it.
void PanelInput::ChatMouseUp(int32_t button, float x, float y) {
    const render::ChatOverlay& chat = c_.Chat;
    if (button == kLeftButton && chat.ChatSendPressed != 0 && BoxOf(chat).OnSend(x, y))
        host_.SendChatLine();
}

}  // namespace orvex::input
