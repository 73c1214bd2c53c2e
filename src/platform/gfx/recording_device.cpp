/*
 * Stands in for a graphics device by turning each hook call into a log entry, and for the root
 * object by answering from adapters filled in beforehand. A draw goes into two lists: the full
 * record with vertices and states, and a call entry that holds its index there. Logged texture
 * pointers do not own their textures, so they are usable only while something else keeps those
 * alive. The root object checks its settings before it creates a device, and notes the creations
 * that pass.
 */
#include "platform/gfx/recording_device.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gfx_error.h"

namespace orvex::platform::gfx {

namespace {

PresentParameters Sized(uint32_t width, uint32_t height) {
    PresentParameters p;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    return p;
}

}  // namespace

RecordingDevice::RecordingDevice(const PresentParameters& params) : Device(params) {}

RecordingDevice::RecordingDevice(uint32_t width, uint32_t height) : Device(Sized(width, height)) {}

// Empties both lists together, because a draw entry's index is only good against the list it was
// logged with. The present count, the created textures and the last clear colour carry on.
void RecordingDevice::ClearLog() {
    calls_.clear();
    draws_.clear();
}

Image RecordingDevice::ReadBackBuffer() {
    Image image{BackBufferWidth(), BackBufferHeight(), {}};
    // Alpha is forced on: a clear to 0x00102030 reads back as 0xFF102030.
    image.pixels.assign(size_t(image.width) * image.height, clearColor_ | 0xFF000000u);
    return image;
}

void RecordingDevice::OnClear(uint32_t flags, D3DColor color) {
    clearColor_ = color;
    calls_.push_back({RecordedCall::Kind::Clear, 0, flags, color});
}

void RecordingDevice::OnBeginScene() {
    calls_.push_back({RecordedCall::Kind::BeginScene});
}

void RecordingDevice::OnEndScene() {
    calls_.push_back({RecordedCall::Kind::EndScene});
}

void RecordingDevice::OnPresent() {
    ++presents_;
    calls_.push_back({RecordedCall::Kind::Present});
}

void RecordingDevice::OnVertexShader(uint32_t fvf) {
    calls_.push_back({RecordedCall::Kind::VertexShader, 0, fvf});
}

// The unnamed flag says whether the value changed; it is ignored, so setting a state to the value
// it already has is logged too.
void RecordingDevice::OnRenderState(uint32_t state, uint32_t value, bool) {
    calls_.push_back({RecordedCall::Kind::RenderState, 0, state, value});
}

void RecordingDevice::OnTextureStageState(uint32_t stage, uint32_t type, uint32_t value, bool) {
    calls_.push_back({RecordedCall::Kind::TextureStageState, stage, type, value});
}

void RecordingDevice::OnTexture(uint32_t stage, bool) {
    calls_.push_back({RecordedCall::Kind::Texture, stage, 0, 0, GetTexture(stage).get()});
}

void RecordingDevice::OnDraw(PrimitiveType type, uint32_t primitiveCount,
                             const TLVertex* vertices) {
    // A line list uses two vertices per primitive; every other type is counted as a strip or fan,
    // where the first primitive takes three and each later one adds one. Three lines read 6
    // vertices, two strip triangles read 4.
    uint32_t count = type == PrimitiveType::LineList ? primitiveCount * 2 : primitiveCount + 2;
    RecordedCall call{RecordedCall::Kind::Draw, 0, uint32_t(type), primitiveCount,
                      GetTexture(0).get()};
    // Taken before the push, so the size is the index the new draw is about to get.
    call.draw = draws_.size();
    // The vertices are copied, so the log stays right when the caller reuses its buffer.
    draws_.push_back({type, primitiveCount, std::vector<TLVertex>(vertices, vertices + count),
                      GetTexture(0).get(), States()});
    calls_.push_back(call);
}

TexturePtr RecordingDevice::OnCreateTexture(Image image, uint32_t levels,
                                            const std::string& source) {
    auto texture = std::make_shared<RecordedTexture>(this, std::move(image), levels, source);
    created_.push_back(texture.get());
    return texture;
}

const RecordingDirect3D::Adapter& RecordingDirect3D::At(uint32_t adapter) const {
    if (adapter >= adapters.size()) ThrowGfx(Result::InvalidCall, "no such adapter");
    return adapters[adapter];
}

AdapterIdentifier RecordingDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t) {
    const Adapter& a = At(adapter);
    AdapterIdentifier id;
    // Copies at most one byte less than the array holds, cutting a longer description short and
    // leaving the last byte for the terminator.
    std::memcpy(id.Description, a.description.data(),
                std::min(a.description.size(), sizeof(id.Description) - 1));
    return id;
}

DeviceCaps RecordingDirect3D::GetDeviceCaps(uint32_t adapter, DeviceType type) {
    const Adapter& a = At(adapter);
    if (type == DeviceType::HAL && !a.halAvailable)
        ThrowGfx(Result::NotAvailable, "no hardware device");
    DeviceCaps caps = a.caps;
    caps.Type = type;
    caps.AdapterOrdinal = adapter;
    return caps;
}

// Reports a bad adapter as a result code, where the other queries throw through At.
int32_t RecordingDirect3D::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, uint32_t,
                                                      bool, uint32_t samples) {
    if (adapter >= adapters.size()) return Result::InvalidCall;
    const Adapter& a = adapters[adapter];
    if (type == DeviceType::HAL && !a.halAvailable) return Result::NotAvailable;
    bool found =
        std::find(a.sampleCounts.begin(), a.sampleCounts.end(), samples) != a.sampleCounts.end();
    return found ? Result::Ok : Result::NotAvailable;
}

std::unique_ptr<Device> RecordingDirect3D::CreateDevice(uint32_t adapter, DeviceType type,
                                                        SDL_Window* window, uint32_t behaviorFlags,
                                                        PresentParameters& params) {
    CheckCreateArguments(type, behaviorFlags, params);
    const Adapter& a = At(adapter);
    if (type == DeviceType::HAL && !a.halAvailable)
        ThrowGfx(Result::NotAvailable, "no hardware device");
    if (createResult != Result::Ok) ThrowGfx(createResult, "device creation refused");
    if (params.Windowed) {
        // params is the caller's own object, so the size filled in here is seen by the caller as
        // well. Each side is filled separately: 0 x 600 becomes 1024 x 600 with the default window
        // size.
        if (params.BackBufferWidth == 0) params.BackBufferWidth = windowWidth;
        if (params.BackBufferHeight == 0) params.BackBufferHeight = windowHeight;
    } else if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        ThrowGfx(Result::InvalidCall, "full screen needs a back buffer size");
    }
    // Reached only after every check, so refused attempts leave no entry, and the logged
    // parameters hold the final size.
    creations.push_back({adapter, type, window, behaviorFlags, params});
    return std::make_unique<RecordingDevice>(params);
}

}  // namespace orvex::platform::gfx
