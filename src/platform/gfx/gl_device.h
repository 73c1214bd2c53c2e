#pragma once
// The device over OpenGL 3.3 core through SDL2. Drawing goes to a back
// buffer of our own (a framebuffer without alpha, multisampled when asked),
// which Present scales onto the window's client area. Without a window the
// device renders offscreen only, for headless runs, screenshots and tests.
//
// What the layouts' artwork relies on:
// - pixel centres lie on integer coordinates: vertices move by half a pixel;
// - stage 0 combines texture and vertex colour by the stage operations (by
//   default colour = texture x diffuse, alpha = texture alpha), and the
//   alpha test runs on 8-bit alpha against the reference;
// - the back buffer has no alpha, so DESTALPHA blends read 1;
// - triangles wound counter-clockwise on screen are culled by default.
// State changes equal to the current value cost nothing; consecutive draws
// under the same states are sent to GL as one draw, in order.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/present_area.h"

using SDL_GLContext = void*;

namespace orvex::platform::gfx {

struct GlResources;

class GlDevice final : public Device {
  public:
    // Creates the device and its GL context on a window made with
    // SDL_WINDOW_OPENGL; full-screen parameters switch the window to that
    // mode. params gets the back buffer size used. Presents with vsync.
    static std::unique_ptr<GlDevice> CreateOnWindow(SDL_Window* window, PresentParameters& params);
    // A device without a visible window; Present waits until GL has drawn
    // the frame.
    static std::unique_ptr<GlDevice> CreateOffscreen(uint32_t width, uint32_t height,
                                                     uint32_t samples = 0);
    ~GlDevice() override;

    Image ReadBackBuffer() override;

    // Runs on each Present after the back buffer reached the window and
    // before the swap, with the window's framebuffer bound (the tool windows
    // draw their overlay here).
    void SetPresentHook(std::function<void()> hook) { presentHook_ = std::move(hook); }
    // Rows of window pixels at the top that the menu bar covers; the back
    // buffer is scaled onto the rest (PanelArea).
    void SetPresentTop(int top) { presentTop_ = top; }
    // Confines drawing and clearing to an area of the back buffer until it
    // is lifted with nothing; the rest keeps its picture. A frame whose only
    // change is a small animation redraws that area alone, which a software
    // renderer does in a fraction of a full frame's time.
    void SetDrawArea(std::optional<PixelRect> area);
    int PresentTop() const { return presentTop_; }
    // Scales the back buffer's last picture onto the window's framebuffer
    // as Present does, without the hook or the swap: a box drawn in frames
    // of its own keeps the panel behind it.
    void DrawPanelOnWindow();
    // Takes back into the back buffer what frames drawn straight on the
    // window left there; called before anything else draws on the window.
    void TakeBackWindowFrames();
    // How far down the window, in window pixels, the overlay drawn by the
    // present hook reaches this frame; asked at every present.
    void SetOverlayBottom(std::function<float()> bottom) { overlayBottom_ = std::move(bottom); }
    // A number that changes whenever the overlay's picture does, asked at
    // every area-only present: while it stands still and the area lies
    // below the overlay's rows, the window keeps the overlay the last
    // present drew and the hook is not run again. Without it the hook runs
    // at every present.
    void SetOverlayDigest(std::function<uint64_t()> digest) { overlayDigest_ = std::move(digest); }
    // The next present shows only this area of the back buffer changed since
    // the one before. Where the renderer keeps the window's own buffer from
    // one present to the next (a software renderer draws into memory of its
    // own), only that area is copied to the window, which spares a software
    // renderer a whole-window copy at every step of a small animation; any
    // other present copies everything.
    void PresentOnly(std::optional<PixelRect> area) { presentOnly_ = area; }
    // A frame drawn without the log that changes only this area of the last
    // frame presented: drawn and shown as a logged frame's changed area
    // (straight onto the window where it can be), until EndAreaFrame after
    // its present.
    void BeginAreaFrame(const PixelRect& area) { DrawOnlyArea(area); }
    void EndAreaFrame() { FrameSent(); }
    // Whether area-only presents copy just the area (see PresentOnly).
    bool KeepsWindowBuffer() const;
    SDL_GLContext Context() const;
    SDL_Window* Window() const;

    // What reached GL, for checking that redundant work is skipped.
    struct Counters {
        uint64_t drawCalls = 0;  // DrawPrimitiveUP calls accepted
        uint64_t glDraws = 0;    // glDrawArrays issued
        uint64_t textureBinds = 0;
        uint64_t programsMade = 0;  // programs made for a single stage state
        uint64_t panelCopies = 0;   // back buffer copied onto the window
        uint64_t windowFrames = 0;  // frames drawn straight onto the window
    };
    const Counters& GetCounters() const { return counters_; }

  protected:
    void OnClear(uint32_t flags, D3DColor color) override;
    void OnEndScene() override;
    void OnPresent() override;
    void OnStatesRestored() override;
    bool PresentNeeded() const override;
    bool DrawOnlyArea(const PixelRect& area) override;
    void FrameSent() override;
    void OnRenderState(uint32_t state, uint32_t value, bool changed) override;
    void OnTextureStageState(uint32_t stage, uint32_t type, uint32_t value, bool changed) override;
    void OnTexture(uint32_t stage, bool changed) override;
    void OnDraw(PrimitiveType type, uint32_t primitiveCount, const TLVertex* vertices) override;
    TexturePtr OnCreateTexture(Image image, uint32_t levels, const std::string& source) override;

  private:
    enum Dirty : uint32_t {
        kBlend = 1,
        kAlphaTest = 2,
        kCombiner = 4,
        kSampler = 8,
        kTexture = 16,
        kRaster = 32,
        kAll = 63,
    };

    GlDevice(const PresentParameters& params, std::unique_ptr<GlResources> gl);
    void Flush();
    void MarkDirty(uint32_t bits);
    void PrepareGl();
    void ApplyStates();
    uint32_t ResolvedFramebuffer();
    PresentArea PanelOnWindow(int& width, int& height) const;
    bool CanDrawOnWindow(const PixelRect& area);
    void SetUpperLeftOrigin(bool upper);
    void CatchUpBackBuffer();

    std::unique_ptr<GlResources> gl_;
    // The window as the last present left it.
    int presentedWidth_ = -1, presentedHeight_ = -1, presentedTop_ = -1;
    int wholeFramesAtSize_ = 0;
    std::vector<TLVertex> batch_;
    bool batchIsLines_ = false;
    uint32_t dirty_ = kAll;
    bool glReady_ = false;
    std::function<void()> presentHook_;
    int presentTop_ = 0;
    std::optional<PixelRect> drawArea_;
    bool areaFrame_ = false;  // drawArea_ is the area of a logged frame
    std::function<float()> overlayBottom_;
    std::optional<PixelRect> presentOnly_;
    // The overlay's reach at the last present; none before the first.
    float presentedOverlayBottom_ = 1e9f;
    std::function<uint64_t()> overlayDigest_;
    // The digest of the overlay the window holds; none when unknown.
    std::optional<uint64_t> presentedOverlayDigest_;
    // A small area frame under a window the panel fills at its own size is
    // drawn straight onto the window's kept buffer: a software renderer then
    // runs one pass a frame instead of one for the back buffer and one for
    // the copy. The back buffer catches up from the window before anything
    // draws into it or reads it.
    bool onWindow_ = false;
    std::optional<PixelRect> windowAhead_;          // back-buffer pixels the window holds newer
    int windowPanelX_ = 0, windowPanelBottom_ = 0;  // the panel's corner, in GL's rows
    bool upperLeftOrigin_ = false;
    Counters counters_;
};

// Before the first window or context of the process: a software renderer
// (Mesa's llvmpipe) draws with two threads unless the user chose otherwise.
void LimitSoftwareRendererThreads();

// The root object over the GL driver: one adapter, offering both device
// types, with capabilities read from the driver on first use.
class GlDirect3D final : public Direct3D {
  public:
    GlDirect3D();
    ~GlDirect3D() override;

    uint32_t GetAdapterCount() override { return 1; }
    AdapterIdentifier GetAdapterIdentifier(uint32_t adapter, uint32_t flags) override;
    DeviceCaps GetDeviceCaps(uint32_t adapter, DeviceType type) override;
    int32_t CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, uint32_t format,
                                       bool windowed, uint32_t samples) override;
    std::unique_ptr<Device> CreateDevice(uint32_t adapter, DeviceType type, SDL_Window* window,
                                         uint32_t behaviorFlags,
                                         PresentParameters& params) override;

  private:
    struct DriverInfo;
    const DriverInfo& Info();
    std::unique_ptr<DriverInfo> info_;
};

}  // namespace orvex::platform::gfx
