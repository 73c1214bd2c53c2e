#pragma once
// The program's one SDL window with Dear ImGui over OpenGL 3. Until the
// panel's graphics device exists the window keeps a GL context of its own;
// once a device is attached ImGui draws with the device's context, over the
// panel, from the device's present hook.

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <bitset>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvex::platform::gfx {
class GlDevice;
}

namespace orvex::platform::window {

// No display could be opened; what() reads "cannot open a display: ...".
class NoDisplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class WindowSystem {
  public:
    // Throws NoDisplayError when no display can be opened, std::runtime_error
    // when SDL, the window or GL cannot start.
    WindowSystem(const std::string& title, int width, int height);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    SDL_Window* Window() const { return window_; }

    // Moves ImGui's renderer onto the device's context; the device presents
    // from then on and draws ImGui in its present hook.
    void AttachDevice(gfx::GlDevice& device);
    // Before the device is released: ImGui goes back to a context of ours.
    void DetachDevice();
    bool DeviceAttached() const { return device_ != nullptr; }

    // Polls the pending events, hands each to ImGui and then to `handler`.
    // ImGui reads keys and buttons as held or not once a frame, and a text
    // box takes its characters before its keys: an event that would undo or
    // reorder what this frame already holds (a key let go that went down,
    // a character after a key, a second click, the pointer moving off a
    // press) waits, with all after it, for the next frame. However slow the
    // frames, every key and click is seen, in order, where it happened.
    // Returns false once the window was asked to close, or the program to
    // end (platform/termination.h).
    bool PumpEvents(const std::function<void(const SDL_Event&)>& handler = {});
    // An event waits for the next frame: the caller draws one without
    // waiting for more input.
    bool InputWaiting() const { return held_.has_value(); }

    void NewFrame();
    // Ends the ImGui frame. Without a device: clears the window, draws ImGui
    // and swaps. With a device the caller presents through the device.
    // A digest of what the last frame's windows draw: equal digests draw
    // the same pixels.
    uint64_t DrawDataDigest() const;
    // How far down the window (window pixels) the last frame's windows draw;
    // 0 when they draw nothing.
    float DrawDataBottom() const;
    void EndFrame();
    // Draws the ImGui frame already ended into the bound framebuffer.
    void DrawImGui();
    // Ends the ImGui frame and shows it on the window, device or not: the
    // modal boxes and dialogs draw their own frames this way, over the
    // window as it was when the box opened (BeginModal), else alone.
    void EndModalFrame();
    // A box or dialog opens over the window: what the window shows now
    // (panel, menu bar, tool windows) stays behind it, unchanged, until
    // EndModal. The two come in pairs (ModalBackdrop).
    void BeginModal();
    void EndModal();
    // Whether an open box keeps a picture of the window's last frame.
    bool KeepsBackdrop() const { return !backdropLists_.empty(); }

    // Sleeps until an event comes or `milliseconds` pass (not at all while
    // one waits for the next frame): the modal boxes' loops idle here
    // between frames rather than drawing as fast as they can.
    void WaitForEvent(int milliseconds);

    void SetSize(int width, int height);
    void SetTitle(const std::string& title);

  private:
    void CreateOwnContext();
    void TrackPointer(const SDL_Event& event);
    bool TakeThisFrame(const SDL_Event& event);
    void DestroyOwnContext();
    void DropBackdrop();

    SDL_Window* window_ = nullptr;
    void* ownContext_ = nullptr;
    gfx::GlDevice* device_ = nullptr;
    bool imguiGlReady_ = false;
    // The window's last frame when a box opened: the menu bar and tool
    // windows it drew (the panel stays in the device's back buffer).
    std::vector<ImDrawList*> backdropLists_;
    ImVec2 backdropPos_{};
    ImVec2 backdropSize_{};
    ImVec2 backdropScale_{1.0f, 1.0f};
    int modalDepth_ = 0;
    // The last ImGui frame was drawn for the window as it is now: its size
    // and its renderer.
    bool lastFrameCurrent_ = false;
    // The pointer in window pixels, from the last event that gave it.
    std::array<float, 2> pointer_{};
    bool pointerInside_ = false;
    // What ImGui was handed since the last NewFrame, and the event that
    // waits for the next one (the events after it stay in SDL's queue).
    std::bitset<SDL_NUM_SCANCODES> keysChanged_;
    bool keyChanged_ = false;
    bool textTyped_ = false;
    uint32_t buttonsChanged_ = 0;
    bool pointerMoved_ = false;
    std::optional<SDL_Event> held_;
};

// Keeps the window's picture behind a box for as long as the box is open.
class ModalBackdrop {
  public:
    explicit ModalBackdrop(WindowSystem& window) : window_(window) { window_.BeginModal(); }
    ~ModalBackdrop() { window_.EndModal(); }
    ModalBackdrop(const ModalBackdrop&) = delete;
    ModalBackdrop& operator=(const ModalBackdrop&) = delete;

  private:
    WindowSystem& window_;
};

}  // namespace orvex::platform::window
