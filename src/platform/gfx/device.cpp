#include "platform/gfx/device.h"

#include <algorithm>
#include <bit>

#include "platform/gfx/gfx_error.h"

namespace orvex::platform::gfx {

StateBlock::StateBlock() {
    render[RS::FillMode] = 3;
    render[RS::ShadeMode] = 2;
    render[RS::ZWriteEnable] = 1;
    render[RS::LastPixel] = 1;
    render[RS::SrcBlend] = Blend::One;
    render[RS::DestBlend] = Blend::Zero;
    render[RS::CullMode] = Cull::CCW;
    render[RS::ZFunc] = Cmp::LessEqual;
    render[RS::AlphaFunc] = Cmp::Always;
    render[RS::TextureFactor] = 0xFFFFFFFFu;
    render[RS::Clipping] = 1;
    render[RS::Lighting] = 1;
    render[RS::ColorVertex] = 1;
    render[RS::MultisampleAntialias] = 1;
    render[RS::MultisampleMask] = 0xFFFFFFFFu;
    render[RS::ColorWriteEnable] = 0xF;
    render[RS::BlendOp] = BlendOp::Add;
    for (uint32_t s = 0; s < TSS::Stages; ++s) {
        auto& st = stage[s];
        st[TSS::ColorOp] = s == 0 ? TexOp::Modulate : TexOp::Disable;
        st[TSS::ColorArg1] = TA::Texture;
        st[TSS::ColorArg2] = TA::Current;
        st[TSS::AlphaOp] = s == 0 ? TexOp::SelectArg1 : TexOp::Disable;
        st[TSS::AlphaArg1] = TA::Texture;
        st[TSS::AlphaArg2] = TA::Current;
        st[TSS::TexCoordIndex] = s;
        st[TSS::AddressU] = TexAddress::Wrap;
        st[TSS::AddressV] = TexAddress::Wrap;
        st[TSS::AddressW] = TexAddress::Wrap;
        st[TSS::MagFilter] = TexFilter::Point;
        st[TSS::MinFilter] = TexFilter::Point;
        st[TSS::MipFilter] = TexFilter::None;
        st[TSS::MaxAnisotropy] = 1;
    }
}

uint32_t FullMipChain(uint32_t width, uint32_t height) {
    return uint32_t(std::bit_width(std::max(width, height | 1u)));
}

void Device::Clear(uint32_t flags, D3DColor color, float z, uint32_t stencil) {
    if (flags & (ClearFlags::ZBuffer | ClearFlags::Stencil))
        ThrowGfx(Result::InvalidCall, "Clear: the device has no depth or stencil buffer");
    if (flags & ~ClearFlags::Target) ThrowGfx(Result::InvalidCall, "Clear: unknown flags");
    if (flags == 0) return;
    if (logging_) return Log({LoggedCall::Kind::Clear, flags, color});
    OnClear(flags, color);
}

void Device::LogFrame(bool mustShow) {
    logging_ = true;
    mustShow_ = mustShow;
    log_.clear();
    logVertices_.clear();
    logStart_ = states_;
    logStartTextures_ = textures_;
    logStartFvf_ = fvf_;
    // The frame's picture follows from the states it starts from and its
    // calls: both go into the digest.
    digest_ = 14695981039346656037ull;
    Fold(&logStart_, sizeof(logStart_));
    for (const TexturePtr& t : logStartTextures_) {
        const uint64_t serial = t ? t->Serial() : 0;
        Fold(&serial, sizeof(serial));
    }
    Fold(&logStartFvf_, sizeof(logStartFvf_));
}

void Device::Fold(const void* bytes, size_t size) {
    // FNV-1a over the bytes.
    const auto* b = static_cast<const uint8_t*>(bytes);
    uint64_t h = digest_;
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    digest_ = h;
}

void Device::Log(LoggedCall call) {
    const auto kind = static_cast<uint8_t>(call.kind);
    const uint32_t args[3] = {call.a, call.b, call.c};
    const uint64_t serial = call.texture ? call.texture->Serial() : 0;
    Fold(&kind, sizeof(kind));
    Fold(args, sizeof(args));
    Fold(&serial, sizeof(serial));
    if (call.kind == LoggedCall::Kind::Draw) {
        const auto type = static_cast<uint32_t>(call.type);
        Fold(&type, sizeof(type));
        Fold(logVertices_.data() + call.first, (logVertices_.size() - call.first) * sizeof(TLVertex));
    }
    log_.push_back(std::move(call));
}

void Device::SendLog() {
    // Back to the frame's start, then every call again, this time to the
    // device itself.
    states_ = logStart_;
    textures_ = logStartTextures_;
    fvf_ = logStartFvf_;
    OnStatesRestored();
    std::vector<LoggedCall> log;
    log.swap(log_);
    for (LoggedCall& call : log) {
        switch (call.kind) {
            case LoggedCall::Kind::Clear: Clear(call.a, call.b, 1.0f, 0); break;
            case LoggedCall::Kind::Begin: BeginScene(); break;
            case LoggedCall::Kind::End: EndScene(); break;
            case LoggedCall::Kind::Shader: SetVertexShader(call.a); break;
            case LoggedCall::Kind::Render: SetRenderState(call.a, call.b); break;
            case LoggedCall::Kind::Stage: SetTextureStageState(call.a, call.b, call.c); break;
            case LoggedCall::Kind::Texture: SetTexture(call.a, std::move(call.texture)); break;
            case LoggedCall::Kind::Draw:
                DrawPrimitiveUP(call.type, call.b, logVertices_.data() + call.first,
                                sizeof(TLVertex));
                break;
        }
    }
    log.clear();
    log_.swap(log);
    logVertices_.clear();
}

void Device::BeginScene() {
    if (inScene_) ThrowGfx(Result::InvalidCall, "BeginScene inside a scene");
    inScene_ = true;
    if (logging_) return Log({LoggedCall::Kind::Begin});
    OnBeginScene();
}

void Device::EndScene() {
    if (!inScene_) ThrowGfx(Result::InvalidCall, "EndScene outside a scene");
    inScene_ = false;
    if (logging_) return Log({LoggedCall::Kind::End});
    OnEndScene();
}

void Device::Present() {
    lastRepeated_ = false;
    if (logging_) {
        logging_ = false;
        if (sentAny_ && digest_ == sentDigest_ && !mustShow_ && !inScene_ && !PresentNeeded()) {
            // What the window shows is what this frame would draw.
            lastRepeated_ = true;
            log_.clear();
            logVertices_.clear();
            return;
        }
        // A frame left inside a scene is not sent: its scene would stay open.
        const bool open = inScene_;
        inScene_ = false;
        SendLog();
        inScene_ = open;
        sentDigest_ = digest_;
        sentAny_ = !open;
    } else {
        // A frame drawn without the log leaves a picture no digest describes.
        sentAny_ = false;
    }
    OnPresent();
}

void Device::SetVertexShader(uint32_t fvf) {
    if (fvf != FVF::TLVertex) ThrowGfx(Result::InvalidCall, "only the TLVertex format is offered");
    fvf_ = fvf;
    if (logging_) return Log({LoggedCall::Kind::Shader, fvf});
    OnVertexShader(fvf);
}

void Device::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= RS::Count) ThrowGfx(Result::InvalidCall, "render state out of range");
    bool changed = states_.render[state] != value;
    states_.render[state] = value;
    if (logging_) return Log({LoggedCall::Kind::Render, state, value});
    OnRenderState(state, value, changed);
}

void Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= TSS::Stages || type >= TSS::Count)
        ThrowGfx(Result::InvalidCall, "texture stage state out of range");
    bool changed = states_.stage[stage][type] != value;
    states_.stage[stage][type] = value;
    if (logging_) return Log({LoggedCall::Kind::Stage, stage, type, value});
    OnTextureStageState(stage, type, value, changed);
}

void Device::SetTexture(uint32_t stage, TexturePtr texture) {
    if (stage >= TSS::Stages) ThrowGfx(Result::InvalidCall, "texture stage out of range");
    if (texture && texture->Owner() != this)
        ThrowGfx(Result::InvalidCall, "texture belongs to another device");
    bool changed = textures_[stage] != texture;
    textures_[stage] = texture;
    if (logging_) return Log({LoggedCall::Kind::Texture, stage, 0, 0, std::move(texture)});
    OnTexture(stage, changed);
}

void Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const TLVertex* vertices,
                             uint32_t stride) {
    if (!inScene_) ThrowGfx(Result::InvalidCall, "DrawPrimitiveUP outside a scene");
    if (fvf_ != FVF::TLVertex) ThrowGfx(Result::InvalidCall, "no vertex format set");
    if (type != PrimitiveType::TriangleStrip && type != PrimitiveType::LineList)
        ThrowGfx(Result::InvalidCall, "primitive type not offered");
    if (vertices == nullptr || stride != sizeof(TLVertex) || primitiveCount == 0 ||
        primitiveCount > kMaxPrimitivesPerCall)
        ThrowGfx(Result::InvalidCall, "DrawPrimitiveUP arguments");
    if (logging_) {
        const size_t first = logVertices_.size();
        const size_t count = type == PrimitiveType::LineList ? size_t(primitiveCount) * 2
                                                             : size_t(primitiveCount) + 2;
        logVertices_.insert(logVertices_.end(), vertices, vertices + count);
        LoggedCall call{LoggedCall::Kind::Draw, 0, primitiveCount};
        call.type = type;
        call.first = first;
        return Log(std::move(call));
    }
    OnDraw(type, primitiveCount, vertices);
}

TexturePtr Device::CreateTextureFromFileEx(const std::string& path, uint32_t width, uint32_t height,
                                           uint32_t mipLevels, uint32_t usage, uint32_t format,
                                           uint32_t pool, uint32_t filter, uint32_t mipFilter,
                                           D3DColor colorKey) {
    std::vector<uint8_t> bytes = ReadPictureFile(path);
    return CreateTexture(bytes, path, width, height, mipLevels, format, filter, colorKey);
}

TexturePtr Device::CreateTextureFromFileInMemoryEx(std::span<const uint8_t> bytes, uint32_t width,
                                                   uint32_t height, uint32_t mipLevels,
                                                   uint32_t usage, uint32_t format, uint32_t pool,
                                                   uint32_t filter, uint32_t mipFilter,
                                                   D3DColor colorKey) {
    return CreateTexture(bytes, "memory", width, height, mipLevels, format, filter, colorKey);
}

TexturePtr Device::CreateTexture(std::span<const uint8_t> bytes, const std::string& source,
                                 uint32_t width, uint32_t height, uint32_t mipLevels,
                                 uint32_t format, uint32_t filter, D3DColor colorKey) {
    Image image = MakeTextureImage(bytes, width, height, filter, colorKey);
    if (format == Format::X8R8G8B8)
        for (D3DColor& p : image.pixels) p |= 0xFF000000u;
    uint32_t full = FullMipChain(image.width, image.height);
    uint32_t levels =
        (mipLevels == 0 || mipLevels == kD3DXDefault) ? full : std::min(mipLevels, full);
    TexturePtr texture = OnCreateTexture(std::move(image), levels, source);
    if (texture) texture->serial_ = ++nextTextureSerial_;
    return texture;
}

uint32_t Device::GetRenderState(uint32_t state) const {
    if (state >= RS::Count) ThrowGfx(Result::InvalidCall, "render state out of range");
    return states_.render[state];
}

uint32_t Device::GetTextureStageState(uint32_t stage, uint32_t type) const {
    if (stage >= TSS::Stages || type >= TSS::Count)
        ThrowGfx(Result::InvalidCall, "texture stage state out of range");
    return states_.stage[stage][type];
}

const TexturePtr& Device::GetTexture(uint32_t stage) const {
    if (stage >= TSS::Stages) ThrowGfx(Result::InvalidCall, "texture stage out of range");
    return textures_[stage];
}

void Direct3D::CheckCreateArguments(DeviceType type, uint32_t behaviorFlags,
                                    const PresentParameters& params) {
    if (type != DeviceType::HAL && type != DeviceType::REF && type != DeviceType::SW)
        ThrowGfx(Result::InvalidCall, "unknown device type");
    uint32_t processing = behaviorFlags & (CreateFlags::SoftwareVertexProcessing |
                                           CreateFlags::HardwareVertexProcessing |
                                           CreateFlags::MixedVertexProcessing);
    if (!std::has_single_bit(processing))
        ThrowGfx(Result::InvalidCall, "exactly one vertex processing choice is needed");
    if (params.MultiSampleType > 16) ThrowGfx(Result::InvalidCall, "unknown multisample type");
    if (params.EnableAutoDepthStencil != 0)
        ThrowGfx(Result::InvalidCall, "depth buffers are not offered");
}

}  // namespace orvex::platform::gfx
