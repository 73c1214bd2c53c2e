#pragma once
// The recording fake: a device that draws nothing and logs every accepted
// call, with each draw's vertices and the states in force for it, so a
// renderer is tested as the sequence of calls it must produce; and a root
// object whose adapters, capabilities and sample counts a test sets up.

#include <string>
#include <vector>

#include "platform/gfx/device.h"

namespace orvex::platform::gfx {

class RecordedTexture final : public Texture {
  public:
    RecordedTexture(const Device* owner, Image image, uint32_t levels, std::string source)
        : Texture(owner, image.width, image.height, levels),
          image(std::move(image)),
          source(std::move(source)) {}

    Image image;
    std::string source;  // the file path, or "memory"
};

struct RecordedCall {
    enum class Kind {
        Clear,
        BeginScene,
        EndScene,
        Present,
        VertexShader,
        RenderState,
        TextureStageState,
        Texture,
        Draw,
    };
    Kind kind;
    uint32_t stage = 0;
    uint32_t state = 0;  // the state number, clear flags, format or primitive type
    uint32_t value = 0;  // the value, clear colour or primitive count
    const Texture* texture = nullptr;
    size_t draw = 0;  // index into Draws() for a draw

    bool operator==(const RecordedCall&) const = default;
};

struct RecordedDraw {
    PrimitiveType type;
    uint32_t primitiveCount;
    std::vector<TLVertex> vertices;
    const Texture* texture;  // stage 0
    StateBlock states;
};

class RecordingDevice final : public Device {
  public:
    explicit RecordingDevice(const PresentParameters& params);
    RecordingDevice(uint32_t width, uint32_t height);

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    const std::vector<RecordedDraw>& Draws() const { return draws_; }
    const std::vector<const RecordedTexture*>& CreatedTextures() const { return created_; }
    void ClearLog();
    uint32_t PresentCount() const { return presents_; }
    // Whether a logged frame that changes only an area sends only the draws
    // that meet it (as a device that keeps its back buffer does).
    bool drawsAreas = false;

    // The back buffer holds the last clear colour, opaque.
    Image ReadBackBuffer() override;

  protected:
    void OnClear(uint32_t flags, D3DColor color) override;
    void OnBeginScene() override;
    void OnEndScene() override;
    void OnPresent() override;
    bool DrawOnlyArea(const PixelRect&) override { return drawsAreas; }
    void OnVertexShader(uint32_t fvf) override;
    void OnRenderState(uint32_t state, uint32_t value, bool changed) override;
    void OnTextureStageState(uint32_t stage, uint32_t type, uint32_t value, bool changed) override;
    void OnTexture(uint32_t stage, bool changed) override;
    void OnDraw(PrimitiveType type, uint32_t primitiveCount, const TLVertex* vertices) override;
    TexturePtr OnCreateTexture(Image image, uint32_t levels, const std::string& source) override;

  private:
    std::vector<RecordedCall> calls_;
    std::vector<RecordedDraw> draws_;
    std::vector<const RecordedTexture*> created_;
    D3DColor clearColor_ = 0;
    uint32_t presents_ = 0;
};

// A root object over configurable adapters; devices it creates record.
class RecordingDirect3D final : public Direct3D {
  public:
    struct Adapter {
        std::string description;
        bool halAvailable = true;
        DeviceCaps caps;
        std::vector<uint32_t> sampleCounts;
    };
    struct Creation {
        uint32_t adapter;
        DeviceType type;
        SDL_Window* window;
        uint32_t behaviorFlags;
        PresentParameters params;
    };

    std::vector<Adapter> adapters;
    std::vector<Creation> creations;
    // The client size a windowed device with a zero-sized back buffer takes.
    uint32_t windowWidth = 1024;
    uint32_t windowHeight = 768;
    // Makes CreateDevice fail with this result when not Ok.
    int32_t createResult = Result::Ok;

    uint32_t GetAdapterCount() override { return uint32_t(adapters.size()); }
    AdapterIdentifier GetAdapterIdentifier(uint32_t adapter, uint32_t flags) override;
    DeviceCaps GetDeviceCaps(uint32_t adapter, DeviceType type) override;
    int32_t CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, uint32_t format,
                                       bool windowed, uint32_t samples) override;
    std::unique_ptr<Device> CreateDevice(uint32_t adapter, DeviceType type, SDL_Window* window,
                                         uint32_t behaviorFlags,
                                         PresentParameters& params) override;

  private:
    const Adapter& At(uint32_t adapter) const;
};

}  // namespace orvex::platform::gfx
