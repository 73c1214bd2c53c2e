#pragma once
// The graphics device the panel, the front end and the designer draw through:
// render and texture-stage states by their numbers, textures made from
// pictures, pre-transformed vertices drawn as triangle strips and line lists,
// Clear, scenes and Present. The public calls check their arguments and keep
// the current states (with the defaults a new device starts from); the
// implementations (GlDevice, RecordingDevice) see each accepted call through
// the protected hooks. A call that fails throws GfxError.
//
// Texture sampling of a stage without a texture reads opaque white, so the
// vertex colour shows alone.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/d3d_types.h"
#include "platform/gfx/image.h"

struct SDL_Window;

namespace orvex::platform::gfx {

class Device;

// A rectangle of back-buffer pixels, top row 0; right and bottom exclusive.
struct PixelRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

class Texture {
  public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t LevelCount() const { return levels_; }
    const Device* Owner() const { return owner_; }
    // Unique among the device's textures for its whole life, so that a new
    // texture is never taken for a freed one that lay at the same address.
    uint64_t Serial() const { return serial_; }
    // Rectangles of texels (right and bottom exclusive) holding every fully
    // opaque texel of level 0, top to bottom: rows without one part them,
    // and at most four are kept (the closest merged); none when no texel is
    // opaque. An alpha-tested draw against 255 leaves every pixel outside
    // them as it was.
    const std::vector<PixelRect>& OpaqueTexels() const { return opaqueTexels_; }

  protected:
    Texture(const Device* owner, uint32_t width, uint32_t height, uint32_t levels)
        : owner_(owner), width_(width), height_(height), levels_(levels) {}

  private:
    friend class Device;
    const Device* owner_;
    uint64_t serial_ = 0;
    std::vector<PixelRect> opaqueTexels_;
    uint32_t width_;
    uint32_t height_;
    uint32_t levels_;
};

using TexturePtr = std::shared_ptr<Texture>;

// Every render and texture-stage state, holding the values of a new device.
struct StateBlock {
    StateBlock();
    std::array<uint32_t, RS::Count> render{};
    std::array<std::array<uint32_t, TSS::Count>, TSS::Stages> stage{};
};

// The most primitives one draw call may carry.
inline constexpr uint32_t kMaxPrimitivesPerCall = 65535;

class Device {
  public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Only the render target exists: clearing depth or stencil fails.
    void Clear(uint32_t flags, D3DColor color, float z, uint32_t stencil);
    void BeginScene();
    void EndScene();
    void Present();

    // Only the TLVertex format (452) is offered.
    void SetVertexShader(uint32_t fvf);
    void SetRenderState(uint32_t state, uint32_t value);
    void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    void SetTexture(uint32_t stage, TexturePtr texture);
    // Draws inside a scene; the stride must be that of TLVertex.
    void DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const TLVertex* vertices,
                         uint32_t stride);

    // Texture creation from a picture file or from a picture held in memory.
    // width/height 0 or kD3DXDefault take the picture's size; mipLevels 0 or
    // kD3DXDefault a full chain; colorKey 0 keys nothing. Textures are kept as
    // 32-bit ARGB whatever format is asked; X8R8G8B8 makes them opaque.
    TexturePtr CreateTextureFromFileEx(const std::string& path, uint32_t width, uint32_t height,
                                       uint32_t mipLevels, uint32_t usage, uint32_t format,
                                       uint32_t pool, uint32_t filter, uint32_t mipFilter,
                                       D3DColor colorKey);
    TexturePtr CreateTextureFromFileInMemoryEx(std::span<const uint8_t> bytes, uint32_t width,
                                               uint32_t height, uint32_t mipLevels, uint32_t usage,
                                               uint32_t format, uint32_t pool, uint32_t filter,
                                               uint32_t mipFilter, D3DColor colorKey);
    // A texture of a picture decoded already (MakeTextureImage), at its own
    // size with a full mip chain: the decoding may then run on another thread
    // than the device's.
    TexturePtr CreateTextureFromImage(Image image, const std::string& source);

    // The back buffer as drawn so far (read it before Present: after a
    // discarding present its content is undefined). Alpha reads 255.
    virtual Image ReadBackBuffer() = 0;

    uint32_t GetRenderState(uint32_t state) const;
    uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
    const TexturePtr& GetTexture(uint32_t stage) const;
    const PresentParameters& Parameters() const { return params_; }
    uint32_t BackBufferWidth() const { return params_.BackBufferWidth; }
    uint32_t BackBufferHeight() const { return params_.BackBufferHeight; }
    bool InScene() const { return inScene_; }

    // Frame logging, for a renderer that draws every frame whether or not
    // anything moved: from LogFrame() to Present() the calls are kept, not
    // sent. Present then sends them and presents, unless they are exactly the
    // calls of the last frame it sent and `mustShow` is false; the window
    // then still shows that picture and the frame costs next to nothing.
    void LogFrame(bool mustShow);
    // True when the last Present found its logged frame a repeat.
    bool LastFrameRepeated() const { return lastRepeated_; }
    // The back-buffer areas the last sent frame drew again, where it
    // differed from the frame before (the rest kept that frame's picture);
    // none when it drew everything.
    const std::vector<PixelRect>& LastFrameAreas() const { return lastAreas_; }

  protected:
    // params carries the back buffer's real size.
    explicit Device(const PresentParameters& params) : params_(params) {}

    virtual void OnClear(uint32_t flags, D3DColor color) = 0;
    virtual void OnBeginScene() {}
    virtual void OnEndScene() {}
    virtual void OnPresent() = 0;
    virtual void OnVertexShader(uint32_t fvf) {}
    // changed is false when the state already held the value.
    virtual void OnRenderState(uint32_t state, uint32_t value, bool changed) = 0;
    virtual void OnTextureStageState(uint32_t stage, uint32_t type, uint32_t value,
                                     bool changed) = 0;
    virtual void OnTexture(uint32_t stage, bool changed) = 0;
    virtual void OnDraw(PrimitiveType type, uint32_t primitiveCount, const TLVertex* vertices) = 0;
    virtual TexturePtr OnCreateTexture(Image image, uint32_t levels, const std::string& source) = 0;

    const StateBlock& States() const { return states_; }
    // The states were set back to a frame's start without the hooks: the
    // device must take every state afresh before its next draw.
    virtual void OnStatesRestored() {}
    // Whether the window needs a present even for a repeated frame (its
    // size changed, say).
    virtual bool PresentNeeded() const { return false; }
    // The next frame sent changes only `area` of the back buffer (and the
    // other areas it is called with before FrameSent), which otherwise holds
    // the last frame sent: a device that can keep its draws to the area and
    // its present to the areas says so. The calls that follow draw in it.
    virtual bool DrawOnlyArea(const PixelRect& area) { return false; }
    virtual void FrameSent() {}

  private:
    // One logged call; `texture` holds a logged texture alive until sent.
    struct LoggedCall {
        enum class Kind : uint8_t { Clear, Begin, End, Shader, Render, Stage, Texture, Draw };
        LoggedCall(Kind k, uint32_t a0 = 0, uint32_t b0 = 0, uint32_t c0 = 0, TexturePtr t = {})
            : kind(k), a(a0), b(b0), c(c0), texture(std::move(t)) {}
        Kind kind;
        uint32_t a = 0, b = 0, c = 0;
        TexturePtr texture;
        PrimitiveType type = PrimitiveType::TriangleStrip;
        size_t first = 0;
        PixelRect box;  // the pixels a clear or draw may touch
    };
    // A call that touches pixels, known by the calls and states that make
    // its pixels: two frames draw the same picture outside the calls one
    // of them lacks.
    struct PixelCall {
        uint64_t key = 0;
        PixelRect box;
        // A draw's vertices, folded into its key only when frames are
        // compared: a repeated frame or one shown whole never needs them.
        size_t first = 0;
        size_t count = 0;
        bool vertexKeyed = true;
    };
    static void KeyVertices(std::vector<PixelCall>& calls, const std::vector<TLVertex>& vertices);
    void Log(LoggedCall call);
    void Rekey(uint64_t slot, uint64_t from, uint64_t to);
    std::vector<PixelRect> ChangedAreas() const;
    // Whether the frame logged draws what the last sent frame drew.
    bool RepeatsSentFrame() const;
    void SendLog(const PixelRect* area);

    TexturePtr CreateTexture(std::span<const uint8_t> bytes, const std::string& source,
                             uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format,
                             uint32_t filter, D3DColor colorKey);

    PresentParameters params_;
    StateBlock states_;
    std::array<TexturePtr, TSS::Stages> textures_{};
    uint32_t fvf_ = 0;
    bool inScene_ = false;

    bool logging_ = false;
    bool mustShow_ = false;
    bool lastRepeated_ = false;
    std::vector<LoggedCall> log_;
    std::vector<TLVertex> logVertices_;
    StateBlock logStart_;
    std::array<TexturePtr, TSS::Stages> logStartTextures_{};
    uint32_t logStartFvf_ = 0;
    // The logged frame's start textures, format and calls (their vertices
    // aside), and the last sent frame's with its start states and vertices.
    std::vector<uint64_t> frameKey_;
    std::vector<uint64_t> sentKey_;
    StateBlock sentStart_;
    std::vector<TLVertex> sentVertices_;
    bool sentAny_ = false;
    uint64_t nextTextureSerial_ = 0;
    // The states in force while logging, folded into one number that any
    // state change alters and its undoing restores.
    uint64_t stateKey_ = 0;
    std::vector<PixelCall> pixelCalls_;
    std::vector<PixelCall> sentPixelCalls_;
    bool startsWithClear_ = false;
    std::vector<PixelRect> lastAreas_;
};

// The root object: adapters, their capabilities, and device creation.
class Direct3D {
  public:
    virtual ~Direct3D() = default;

    virtual uint32_t GetAdapterCount() = 0;
    // Throws GfxError(InvalidCall) for an adapter that does not exist.
    virtual AdapterIdentifier GetAdapterIdentifier(uint32_t adapter, uint32_t flags) = 0;
    // Throws GfxError(NotAvailable) when the adapter offers no such device.
    virtual DeviceCaps GetDeviceCaps(uint32_t adapter, DeviceType type) = 0;
    // Result::Ok when the sample count is supported, else a failure code.
    virtual int32_t CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, uint32_t format,
                                               bool windowed, uint32_t samples) = 0;
    // Creates the device on the window (which must be made for OpenGL). In
    // windowed mode a back buffer size of 0 takes the window's client size;
    // the parameters are updated with the sizes used.
    virtual std::unique_ptr<Device> CreateDevice(uint32_t adapter, DeviceType type,
                                                 SDL_Window* window, uint32_t behaviorFlags,
                                                 PresentParameters& params) = 0;

  protected:
    // Checks what every implementation refuses alike: one vertex-processing
    // choice in the flags, a known device type, and a known multisample type.
    static void CheckCreateArguments(DeviceType type, uint32_t behaviorFlags,
                                     const PresentParameters& params);
};

// The number of levels of a full mipmap chain for a picture of that size.
uint32_t FullMipChain(uint32_t width, uint32_t height);

}  // namespace orvex::platform::gfx
