#pragma once
// The numbers, records and result codes of the graphics interface the panel
// renderer was written against. The values are the documented ones, so layout
// code can keep passing the numbers it always passed (a source blend of 5, a
// magnification filter state of 16, ...). Only what the program uses is here.

#include <cstdint>

namespace orvex::platform::gfx {

// A 32-bit colour in ARGB order: alpha in the top byte, blue in the lowest.
using D3DColor = uint32_t;

constexpr D3DColor MakeARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Result codes; failures are carried by GfxError with one of these as number.
namespace Result {
inline constexpr int32_t Ok = 0;
inline constexpr int32_t OutOfVideoMemory = static_cast<int32_t>(0x8876017Cu);
inline constexpr int32_t NotAvailable = static_cast<int32_t>(0x8876086Au);
inline constexpr int32_t InvalidCall = static_cast<int32_t>(0x8876086Cu);
inline constexpr int32_t InvalidData = static_cast<int32_t>(0x88760B59u);
inline constexpr int32_t OutOfMemory = static_cast<int32_t>(0x8007000Eu);
}  // namespace Result

enum class DeviceType : uint32_t { HAL = 1, REF = 2, SW = 3 };

namespace CreateFlags {
inline constexpr uint32_t SoftwareVertexProcessing = 0x20;
inline constexpr uint32_t HardwareVertexProcessing = 0x40;
inline constexpr uint32_t MixedVertexProcessing = 0x80;
inline constexpr uint32_t PureDevice = 0x10;
}  // namespace CreateFlags

namespace Format {
inline constexpr uint32_t Unknown = 0;
inline constexpr uint32_t A8R8G8B8 = 21;
inline constexpr uint32_t X8R8G8B8 = 22;
}  // namespace Format

namespace SwapEffect {
inline constexpr uint32_t Discard = 1;
inline constexpr uint32_t Flip = 2;
inline constexpr uint32_t Copy = 3;
inline constexpr uint32_t CopyVSync = 4;
}  // namespace SwapEffect

// The one vertex format offered: pre-transformed, lit, one texture pair.
namespace FVF {
inline constexpr uint32_t XYZRHW = 0x004;
inline constexpr uint32_t Diffuse = 0x040;
inline constexpr uint32_t Specular = 0x080;
inline constexpr uint32_t Tex1 = 0x100;
inline constexpr uint32_t TLVertex = XYZRHW | Diffuse | Specular | Tex1;  // 452
}  // namespace FVF

struct TLVertex {
    float x;
    float y;
    float z;
    float rhw;
    D3DColor diffuse;
    D3DColor specular;
    float tu;
    float tv;
};
static_assert(sizeof(TLVertex) == 32, "TLVertex is the 32-byte vertex the renderers stride by");

enum class PrimitiveType : uint32_t { LineList = 2, TriangleStrip = 5 };

namespace ClearFlags {
inline constexpr uint32_t Target = 1;
inline constexpr uint32_t ZBuffer = 2;
inline constexpr uint32_t Stencil = 4;
}  // namespace ClearFlags

// Render state numbers.
namespace RS {
inline constexpr uint32_t ZEnable = 7;
inline constexpr uint32_t FillMode = 8;
inline constexpr uint32_t ShadeMode = 9;
inline constexpr uint32_t ZWriteEnable = 14;
inline constexpr uint32_t AlphaTestEnable = 15;
inline constexpr uint32_t LastPixel = 16;
inline constexpr uint32_t SrcBlend = 19;
inline constexpr uint32_t DestBlend = 20;
inline constexpr uint32_t CullMode = 22;
inline constexpr uint32_t ZFunc = 23;
inline constexpr uint32_t AlphaRef = 24;
inline constexpr uint32_t AlphaFunc = 25;
inline constexpr uint32_t DitherEnable = 26;
inline constexpr uint32_t AlphaBlendEnable = 27;
inline constexpr uint32_t FogEnable = 28;
inline constexpr uint32_t SpecularEnable = 29;
inline constexpr uint32_t EdgeAntialias = 40;
inline constexpr uint32_t StencilEnable = 52;
inline constexpr uint32_t TextureFactor = 60;
inline constexpr uint32_t Clipping = 136;
inline constexpr uint32_t Lighting = 137;
inline constexpr uint32_t ColorVertex = 141;
inline constexpr uint32_t MultisampleAntialias = 161;
inline constexpr uint32_t MultisampleMask = 162;
inline constexpr uint32_t ColorWriteEnable = 168;
inline constexpr uint32_t BlendOp = 171;
inline constexpr uint32_t Count = 256;
}  // namespace RS

// Texture-stage state numbers.
namespace TSS {
inline constexpr uint32_t ColorOp = 1;
inline constexpr uint32_t ColorArg1 = 2;
inline constexpr uint32_t ColorArg2 = 3;
inline constexpr uint32_t AlphaOp = 4;
inline constexpr uint32_t AlphaArg1 = 5;
inline constexpr uint32_t AlphaArg2 = 6;
inline constexpr uint32_t TexCoordIndex = 11;
inline constexpr uint32_t AddressU = 13;
inline constexpr uint32_t AddressV = 14;
inline constexpr uint32_t BorderColor = 15;
inline constexpr uint32_t MagFilter = 16;
inline constexpr uint32_t MinFilter = 17;
inline constexpr uint32_t MipFilter = 18;
inline constexpr uint32_t MipMapLodBias = 19;
inline constexpr uint32_t MaxMipLevel = 20;
inline constexpr uint32_t MaxAnisotropy = 21;
inline constexpr uint32_t AddressW = 25;
inline constexpr uint32_t Count = 32;
inline constexpr uint32_t Stages = 8;
}  // namespace TSS

namespace Blend {
inline constexpr uint32_t Zero = 1;
inline constexpr uint32_t One = 2;
inline constexpr uint32_t SrcColor = 3;
inline constexpr uint32_t InvSrcColor = 4;
inline constexpr uint32_t SrcAlpha = 5;
inline constexpr uint32_t InvSrcAlpha = 6;
inline constexpr uint32_t DestAlpha = 7;
inline constexpr uint32_t InvDestAlpha = 8;
inline constexpr uint32_t DestColor = 9;
inline constexpr uint32_t InvDestColor = 10;
inline constexpr uint32_t SrcAlphaSat = 11;
inline constexpr uint32_t BothSrcAlpha = 12;
inline constexpr uint32_t BothInvSrcAlpha = 13;
}  // namespace Blend

namespace BlendOp {
inline constexpr uint32_t Add = 1;
inline constexpr uint32_t Subtract = 2;
inline constexpr uint32_t RevSubtract = 3;
inline constexpr uint32_t Min = 4;
inline constexpr uint32_t Max = 5;
}  // namespace BlendOp

namespace Cmp {
inline constexpr uint32_t Never = 1;
inline constexpr uint32_t Less = 2;
inline constexpr uint32_t Equal = 3;
inline constexpr uint32_t LessEqual = 4;
inline constexpr uint32_t Greater = 5;
inline constexpr uint32_t NotEqual = 6;
inline constexpr uint32_t GreaterEqual = 7;
inline constexpr uint32_t Always = 8;
}  // namespace Cmp

namespace Cull {
inline constexpr uint32_t None = 1;
inline constexpr uint32_t CW = 2;
inline constexpr uint32_t CCW = 3;
}  // namespace Cull

namespace TexOp {
inline constexpr uint32_t Disable = 1;
inline constexpr uint32_t SelectArg1 = 2;
inline constexpr uint32_t SelectArg2 = 3;
inline constexpr uint32_t Modulate = 4;
inline constexpr uint32_t Modulate2x = 5;
inline constexpr uint32_t Modulate4x = 6;
inline constexpr uint32_t Add = 7;
inline constexpr uint32_t AddSigned = 8;
inline constexpr uint32_t AddSigned2x = 9;
inline constexpr uint32_t Subtract = 10;
}  // namespace TexOp

// Texture-stage arguments; the two flags may be or'ed onto a source.
namespace TA {
inline constexpr uint32_t Diffuse = 0;
inline constexpr uint32_t Current = 1;
inline constexpr uint32_t Texture = 2;
inline constexpr uint32_t TFactor = 3;
inline constexpr uint32_t Specular = 4;
inline constexpr uint32_t SelectMask = 0x0F;
inline constexpr uint32_t Complement = 0x10;
inline constexpr uint32_t AlphaReplicate = 0x20;
}  // namespace TA

namespace TexFilter {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t Point = 1;
inline constexpr uint32_t Linear = 2;
inline constexpr uint32_t Anisotropic = 3;
}  // namespace TexFilter

namespace TexAddress {
inline constexpr uint32_t Wrap = 1;
inline constexpr uint32_t Mirror = 2;
inline constexpr uint32_t Clamp = 3;
inline constexpr uint32_t Border = 4;
inline constexpr uint32_t MirrorOnce = 5;
}  // namespace TexAddress

// Picture loading: the image filter used when a picture is scaled to the
// asked size, and the "take it from the picture" markers.
namespace ImageFilter {
inline constexpr uint32_t None = 1;
inline constexpr uint32_t Point = 2;
inline constexpr uint32_t Linear = 3;
inline constexpr uint32_t Triangle = 4;
inline constexpr uint32_t Box = 5;
inline constexpr uint32_t Default = 0xFFFFFFFFu;
}  // namespace ImageFilter

inline constexpr uint32_t kD3DXDefault = 0xFFFFFFFFu;

namespace Pool {
inline constexpr uint32_t Default = 0;
inline constexpr uint32_t Managed = 1;
inline constexpr uint32_t SystemMem = 2;
}  // namespace Pool

// The presentation parameters of device creation, as filled by the caller.
struct PresentParameters {
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    uint32_t BackBufferFormat = Format::X8R8G8B8;
    uint32_t BackBufferCount = 0;
    uint32_t MultiSampleType = 0;
    uint32_t SwapEffect = SwapEffect::Discard;
    uint32_t Windowed = 1;
    uint32_t EnableAutoDepthStencil = 0;
    uint32_t AutoDepthStencilFormat = 0;
    uint32_t Flags = 0;
    uint32_t FullScreen_RefreshRateInHz = 0;
    uint32_t FullScreen_PresentationInterval = 0;
};

// The capability bits the launcher lists.
namespace Caps {
inline constexpr uint32_t Caps2FullScreenGamma = 0x20000;
inline constexpr uint32_t Caps2CanRenderWindowed = 0x80000;
inline constexpr uint32_t Caps2CanCalibrateGamma = 0x100000;
inline constexpr uint32_t DevHWTransformAndLight = 0x10000;
inline constexpr uint32_t DevHWRasterization = 0x80000;
inline constexpr uint32_t DevPureDevice = 0x100000;
inline constexpr uint32_t TextureSquareOnly = 0x20;
inline constexpr uint32_t TextureCubeMap = 0x800;
inline constexpr uint32_t TextureVolumeMap = 0x2000;
inline constexpr uint32_t RasterAntialiasEdges = 0x1000;
inline constexpr uint32_t RasterZBufferLessHSR = 0x8000;
inline constexpr uint32_t RasterFogRange = 0x10000;
inline constexpr uint32_t RasterAnisotropy = 0x20000;
}  // namespace Caps

struct DeviceCaps {
    DeviceType Type = DeviceType::HAL;
    uint32_t AdapterOrdinal = 0;
    uint32_t Caps2 = 0;
    uint32_t DevCaps = 0;
    uint32_t TextureCaps = 0;
    uint32_t RasterCaps = 0;
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
    uint32_t MaxAnisotropy = 0;
    int32_t MaxActiveLights = 0;
    float MaxPointSize = 0.0f;
    uint32_t MaxPrimitiveCount = 0;
};

// An adapter's identity; the description is a fixed 512-byte field whose
// bytes after the terminating zero are part of it.
struct AdapterIdentifier {
    char Driver[512] = {};
    char Description[512] = {};
};

}  // namespace orvex::platform::gfx
