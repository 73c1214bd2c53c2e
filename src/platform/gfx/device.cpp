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
    OnClear(flags, color);
}

void Device::BeginScene() {
    if (inScene_) ThrowGfx(Result::InvalidCall, "BeginScene inside a scene");
    inScene_ = true;
    OnBeginScene();
}

void Device::EndScene() {
    if (!inScene_) ThrowGfx(Result::InvalidCall, "EndScene outside a scene");
    inScene_ = false;
    OnEndScene();
}

void Device::Present() {
    OnPresent();
}

void Device::SetVertexShader(uint32_t fvf) {
    if (fvf != FVF::TLVertex) ThrowGfx(Result::InvalidCall, "only the TLVertex format is offered");
    fvf_ = fvf;
    OnVertexShader(fvf);
}

void Device::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= RS::Count) ThrowGfx(Result::InvalidCall, "render state out of range");
    bool changed = states_.render[state] != value;
    states_.render[state] = value;
    OnRenderState(state, value, changed);
}

void Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= TSS::Stages || type >= TSS::Count)
        ThrowGfx(Result::InvalidCall, "texture stage state out of range");
    bool changed = states_.stage[stage][type] != value;
    states_.stage[stage][type] = value;
    OnTextureStageState(stage, type, value, changed);
}

void Device::SetTexture(uint32_t stage, TexturePtr texture) {
    if (stage >= TSS::Stages) ThrowGfx(Result::InvalidCall, "texture stage out of range");
    if (texture && texture->Owner() != this)
        ThrowGfx(Result::InvalidCall, "texture belongs to another device");
    bool changed = textures_[stage] != texture;
    textures_[stage] = std::move(texture);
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
    return OnCreateTexture(std::move(image), levels, source);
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
