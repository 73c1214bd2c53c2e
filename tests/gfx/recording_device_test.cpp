#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "gfx/picture_files.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/recording_device.h"

namespace orvex::platform::gfx {
namespace {

using Kind = RecordedCall::Kind;

// Turns the outcome of f into a code: the number of a thrown GfxError, or Ok when nothing is
// thrown. Exceptions of other types pass through and fail the test.
int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const GfxError& e) {
        return e.Number();
    }
    return Result::Ok;
}

// Varies the position alone; the other fields are the same for every vertex, since the tests look
// at vertex counts and x.
TLVertex V(float x, float y) {
    return {x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0};
}

// GoogleTest builds a new fixture for each test, so the call log, draws, states and created
// textures never carry over from one test to the next.
class RecordingDeviceTest : public ::testing::Test {
  protected:
    RecordingDevice device{640, 480};
    // The order suits a strip: corners 0-1-2 and 1-2-3 make two triangles covering the 8 x 8
    // square. Read as a line list, the same four corners give its top and bottom edges.
    TLVertex quad[4] = {V(0, 0), V(8, 0), V(0, 8), V(8, 8)};
};

// Renderers that leave these states unset depend on them, so a changed default would alter their
// output without any change in their own calls.
TEST_F(RecordingDeviceTest, NewDeviceHoldsTheDefaultStatesRenderersRelyOn) {
    struct Case {
        uint32_t stage, type, value;
    } stages[] = {
        {0, TSS::ColorOp, TexOp::Modulate},   {0, TSS::ColorArg1, TA::Texture},
        {0, TSS::ColorArg2, TA::Current},     {0, TSS::AlphaOp, TexOp::SelectArg1},
        {0, TSS::AlphaArg1, TA::Texture},     {0, TSS::AddressU, TexAddress::Wrap},
        {0, TSS::AddressV, TexAddress::Wrap}, {0, TSS::MipFilter, TexFilter::None},
        {1, TSS::ColorOp, TexOp::Disable},
    };
    for (const Case& c : stages)
        EXPECT_EQ(device.GetTextureStageState(c.stage, c.type), c.value) << c.type;
    // With counter-clockwise culling as the default, a renderer that doesn't turn culling off must
    // wind its triangles clockwise on screen.
    EXPECT_EQ(device.GetRenderState(RS::CullMode), Cull::CCW);
    EXPECT_EQ(device.GetRenderState(RS::AlphaBlendEnable), 0u);
    EXPECT_EQ(device.GetRenderState(RS::AlphaTestEnable), 0u);
    EXPECT_EQ(device.GetRenderState(RS::MultisampleAntialias), 1u);
}

TEST_F(RecordingDeviceTest, LogsCallsInOrderWithEachDrawsStatesAndVertices) {
    // Creating a texture leaves no entry in the call log: the expected list below starts with the
    // vertex format. The texture shows up in CreatedTextures instead.
    auto texture = device.CreateTextureFromFileInMemoryEx(
        test::PngBytes(Image{1, 1, {0xFFFFFFFF}}), 0, 0, kD3DXDefault, 0, Format::Unknown,
        Pool::Managed, ImageFilter::Point, ImageFilter::Point, 0xFF000000);
    device.SetVertexShader(FVF::TLVertex);
    device.Clear(ClearFlags::Target, 0, 1.0f, 0);
    device.BeginScene();
    device.SetRenderState(RS::SrcBlend, Blend::SrcAlpha);
    device.SetRenderState(RS::SrcBlend, Blend::SrcAlpha);  // redundant: still logged
    device.SetTextureStageState(0, TSS::MagFilter, TexFilter::Linear);
    device.SetTexture(0, texture);
    // Both draws need four vertices by different rules: a strip of 2 triangles takes 2 + 2, a list
    // of 2 lines takes 2 * 2. The device must work out the count from the type, as no vertex count
    // is passed.
    device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(TLVertex));
    device.DrawPrimitiveUP(PrimitiveType::LineList, 2, quad, sizeof(TLVertex));
    device.EndScene();
    device.Present();

    // A draw's entry carries its primitive type, primitive count, the texture bound at that moment
    // and, last, its index in Draws(): 0 for the strip, 1 for the lines.
    std::vector<RecordedCall> expected = {
        {Kind::VertexShader, 0, FVF::TLVertex},
        {Kind::Clear, 0, ClearFlags::Target, 0},
        {Kind::BeginScene},
        {Kind::RenderState, 0, RS::SrcBlend, Blend::SrcAlpha},
        {Kind::RenderState, 0, RS::SrcBlend, Blend::SrcAlpha},
        {Kind::TextureStageState, 0, TSS::MagFilter, TexFilter::Linear},
        {Kind::Texture, 0, 0, 0, texture.get()},
        {Kind::Draw, 0, uint32_t(PrimitiveType::TriangleStrip), 2, texture.get(), 0},
        {Kind::Draw, 0, uint32_t(PrimitiveType::LineList), 2, texture.get(), 1},
        {Kind::EndScene},
        {Kind::Present},
    };
    EXPECT_EQ(device.Calls(), expected);
    // Stops the test here on a wrong count, because the lines below index into the draws.
    ASSERT_EQ(device.Draws().size(), 2u);
    const RecordedDraw& strip = device.Draws()[0];
    EXPECT_EQ(strip.vertices.size(), 4u);
    EXPECT_EQ(strip.vertices[3].x, 8.0f);
    EXPECT_EQ(strip.states.render[RS::SrcBlend], Blend::SrcAlpha);
    EXPECT_EQ(strip.states.stage[0][TSS::MagFilter], TexFilter::Linear);
    EXPECT_EQ(device.Draws()[1].vertices.size(), 4u);
    ASSERT_EQ(device.CreatedTextures().size(), 1u);
    EXPECT_EQ(device.CreatedTextures()[0]->image.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(device.CreatedTextures()[0]->source, "memory");
}

TEST_F(RecordingDeviceTest, MisuseFailsAsInvalidCall) {
    // A second device is needed so that the texture is valid in itself and wrong just by its
    // owner.
    RecordingDevice other(16, 16);
    auto foreign = other.CreateTextureFromFileInMemoryEx(test::PngBytes(Image{1, 1, {0xFFFFFFFF}}),
                                                         0, 0, 1, 0, Format::Unknown, Pool::Managed,
                                                         ImageFilter::Point, ImageFilter::Point, 0);
    // The inner lambda copies the arguments because it runs later from the case table, when this
    // call's parameters are gone.
    auto draw = [&](PrimitiveType type, uint32_t count, const TLVertex* v, uint32_t stride) {
        return [=, this] { device.DrawPrimitiveUP(type, count, v, stride); };
    };
    struct Case {
        const char* name;
        std::function<void()> call;
    } beforeScene[] = {
        {"draw outside a scene", draw(PrimitiveType::TriangleStrip, 2, quad, 32)},
        {"end without begin", [&] { device.EndScene(); }},
        {"clear depth", [&] { device.Clear(ClearFlags::ZBuffer, 0, 1, 0); }},
        {"other vertex format", [&] { device.SetVertexShader(0x142); }},
        {"render state 256", [&] { device.SetRenderState(256, 0); }},
        {"stage 8", [&] { device.SetTextureStageState(8, TSS::ColorOp, 1); }},
        {"stage state 32", [&] { device.SetTextureStageState(0, 32, 1); }},
        {"texture of another device", [&] { device.SetTexture(0, foreign); }},
    };
    // The cases run in order on one device, so a refused call must leave no trace: none may open a
    // scene or set a vertex format, or the checks that follow would change meaning.
    for (const Case& c : beforeScene) EXPECT_EQ(ErrorOf(c.call), Result::InvalidCall) << c.name;

    device.BeginScene();
    // The scene is now open and the arguments are good, so the missing format is what gets
    // refused. It also shows that the rejected format 0x142 was not kept.
    EXPECT_EQ(ErrorOf(draw(PrimitiveType::TriangleStrip, 2, quad, 32)), Result::InvalidCall)
        << "no vertex format set";
    device.SetVertexShader(FVF::TLVertex);
    // With a scene open and the format set, each row has one thing wrong. The good draw they
    // depart from is a strip of 2 with the quad and a stride of 32.
    Case inScene[] = {
        {"second begin", [&] { device.BeginScene(); }},
        {"stride", draw(PrimitiveType::TriangleStrip, 2, quad, 28)},
        {"no vertices", draw(PrimitiveType::TriangleStrip, 2, nullptr, 32)},
        {"no primitives", draw(PrimitiveType::LineList, 0, quad, 32)},
        {"point list", draw(static_cast<PrimitiveType>(1), 2, quad, 32)},
    };
    for (const Case& c : inScene) EXPECT_EQ(ErrorOf(c.call), Result::InvalidCall) << c.name;
    // Refused draws must not be recorded, or a renderer's test could count a draw that failed.
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(RecordingDeviceTest, TexturesFromFilesTakeTheirSizeAndAFullMipChain) {
    auto path = std::filesystem::path(::testing::TempDir()) / "gfx_lamp.png";
    {
        auto bytes = test::PngBytes(Image{5, 3, std::vector<D3DColor>(15, 0xFF808080)});
        FILE* f = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Width and height of 0 take the file's 5 x 3, and the default level count asks for the full
    // chain: 5 x 3, 2 x 1, 1 x 1, hence the 3 levels expected below.
    auto own = device.CreateTextureFromFileEx(path.string(), 0, 0, kD3DXDefault, 0, Format::Unknown,
                                              Pool::Managed, ImageFilter::Point, ImageFilter::Point,
                                              0xFF000000);
    // An explicit size and level count win over the file's own: 2048 x 2048 with one level from a
    // 5 x 3 picture.
    auto fixed = device.CreateTextureFromFileEx(path.string(), 2048, 2048, 1, 0, Format::Unknown,
                                                Pool::Managed, ImageFilter::None, ImageFilter::None,
                                                0xFF000000);
    // Removing the file first shows that the textures no longer need it, and leaves a missing path
    // for the error check at the end.
    std::filesystem::remove(path);
    EXPECT_EQ(own->Width(), 5u);
    EXPECT_EQ(own->Height(), 3u);
    EXPECT_EQ(own->LevelCount(), 3u);
    EXPECT_EQ(fixed->Width(), 2048u);
    EXPECT_EQ(fixed->LevelCount(), 1u);
    EXPECT_EQ(
        ErrorOf([&] { device.CreateTextureFromFileEx(path.string(), 0, 0, 0, 0, 0, 1, 2, 2, 0); }),
        Result::InvalidData);
}

// The boxes of a texture's fully opaque texels: rows without one part them,
// half-transparent texels are left out, and past four boxes the two whose
// union adds the fewest texels become one.
TEST_F(RecordingDeviceTest, ATextureKnowsTheBoxesOfItsOpaqueTexels) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> bands;  // rows [first, last) opaque at x 2..5
        std::vector<PixelRect> boxes;
    };
    // In the last case, merging rows 6 and 8 gives a 4 x 3 box of 12 texels, 4 more than the two
    // hold. Rows 0 and 3, or 3 and 6, would add 8, and rows 8 and 12 would add 12. Boxes exclude
    // their right and bottom edges, so x 2..5 gives 2 and 6.
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"one band", {{3, 5}}, {{2, 3, 6, 5}}},
        {"two apart", {{0, 2}, {7, 8}}, {{2, 0, 6, 2}, {2, 7, 6, 8}}},
        {"five: the closest two merge",
         {{0, 1}, {3, 4}, {6, 7}, {8, 9}, {12, 13}},
         {{2, 0, 6, 1}, {2, 3, 6, 4}, {2, 6, 6, 9}, {2, 12, 6, 13}}},
    };
    for (const Case& c : cases) {
        // The background has alpha 0x80 rather than 0, so counting half-transparent texels as
        // opaque would turn every case into one box of the whole picture.
        Image picture{10, 16, std::vector<D3DColor>(160, 0x80FFFFFFu)};
        for (const auto& [first, last] : c.bands)
            for (uint32_t y = first; y < last; ++y)
                for (uint32_t x = 2; x < 6; ++x) picture.pixels[y * 10 + x] = 0xFF102030u;
        auto texture = device.CreateTextureFromFileInMemoryEx(test::PngBytes(picture), 0, 0, 1, 0,
                                                              0, Pool::Managed, ImageFilter::None,
                                                              ImageFilter::None, 0);
        const std::vector<PixelRect>& boxes = texture->OpaqueTexels();
        ASSERT_EQ(boxes.size(), c.boxes.size()) << c.what;
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].Left, c.boxes[i].Left) << c.what << " " << i;
            EXPECT_EQ(boxes[i].Top, c.boxes[i].Top) << c.what << " " << i;
            EXPECT_EQ(boxes[i].Right, c.boxes[i].Right) << c.what << " " << i;
            EXPECT_EQ(boxes[i].Bottom, c.boxes[i].Bottom) << c.what << " " << i;
        }
    }
}

// Card A has a hardware device and supports 2, 4 and 8 samples; Card B has no hardware device,
// leaving the reference device as the one it can offer.
RecordingDirect3D TwoAdapters() {
    RecordingDirect3D d3d;
    RecordingDirect3D::Adapter hal{"Card A", true, {}, {2, 4, 8}};
    hal.caps.DevCaps = Caps::DevPureDevice | Caps::DevHWRasterization;
    d3d.adapters.push_back(hal);
    d3d.adapters.push_back({"Card B", false, {}, {}});
    return d3d;
}

TEST(RecordingDirect3DTest, AnswersTheLaunchersQueries) {
    RecordingDirect3D d3d = TwoAdapters();
    EXPECT_EQ(d3d.GetAdapterCount(), 2u);
    AdapterIdentifier id = d3d.GetAdapterIdentifier(1, 0);
    EXPECT_STREQ(id.Description, "Card B");
    EXPECT_EQ(id.Description[511], '\0');
    EXPECT_EQ(d3d.GetDeviceCaps(0, DeviceType::HAL).DevCaps,
              Caps::DevPureDevice | Caps::DevHWRasterization);
    // The two failures differ: a real adapter without a hardware device is NotAvailable, while an
    // adapter index past the end is InvalidCall.
    EXPECT_EQ(ErrorOf([&] { d3d.GetDeviceCaps(1, DeviceType::HAL); }), Result::NotAvailable);
    EXPECT_EQ(d3d.GetDeviceCaps(1, DeviceType::REF).Type, DeviceType::REF);
    EXPECT_EQ(ErrorOf([&] { d3d.GetAdapterIdentifier(2, 0); }), Result::InvalidCall);
    std::vector<uint32_t> supported;
    // Trying every count from 2 to 16 also proves that those between and above the listed ones,
    // such as 3 and 16, are refused. This query returns its code instead of throwing.
    for (uint32_t n = 2; n <= 16; ++n)
        if (d3d.CheckDeviceMultiSampleType(0, DeviceType::HAL, Format::X8R8G8B8, true, n) ==
            Result::Ok)
            supported.push_back(n);
    EXPECT_EQ(supported, (std::vector<uint32_t>{2, 4, 8}));
}

TEST(RecordingDirect3DTest, CreateDeviceChecksItsArgumentsAndSizesWindowedBuffers) {
    RecordingDirect3D d3d = TwoAdapters();
    d3d.windowWidth = 800;
    d3d.windowHeight = 600;
    PresentParameters windowed;
    // A windowed device without a size of its own takes the window's, and CreateDevice writes that
    // size back into the caller's parameters, as the height check below shows.
    auto device = d3d.CreateDevice(0, DeviceType::HAL, nullptr,
                                   CreateFlags::HardwareVertexProcessing, windowed);
    EXPECT_EQ(device->BackBufferWidth(), 800u);
    EXPECT_EQ(windowed.BackBufferHeight, 600u);
    ASSERT_EQ(d3d.creations.size(), 1u);
    EXPECT_EQ(d3d.creations[0].behaviorFlags, CreateFlags::HardwareVertexProcessing);

    PresentParameters fullScreen;
    fullScreen.Windowed = 0;
    fullScreen.BackBufferWidth = 1280;
    fullScreen.BackBufferHeight = 1024;
    EXPECT_EQ(d3d.CreateDevice(0, DeviceType::REF, nullptr, 0x50, fullScreen)->BackBufferWidth(),
              1280u);

    PresentParameters p;
    PresentParameters badSamples;
    badSamples.MultiSampleType = 17;
    PresentParameters noSize;
    noSize.Windowed = 0;
    // Each row breaks one rule. For instance, 0x60 joins the bits 0x20 and 0x40 that other rows
    // pass singly, and adapter 5 is asked for the reference device so that missing hardware can't
    // be the cause.
    struct Case {
        const char* name;
        std::function<void()> call;
        int32_t result;
    } cases[] = {
        {"no processing flag", [&] { d3d.CreateDevice(0, DeviceType::HAL, nullptr, 0, p); },
         Result::InvalidCall},
        {"two processing flags", [&] { d3d.CreateDevice(0, DeviceType::HAL, nullptr, 0x60, p); },
         Result::InvalidCall},
        {"samples 17", [&] { d3d.CreateDevice(0, DeviceType::HAL, nullptr, 0x40, badSamples); },
         Result::InvalidCall},
        {"full screen without size",
         [&] { d3d.CreateDevice(0, DeviceType::HAL, nullptr, 0x40, noSize); }, Result::InvalidCall},
        {"HAL missing", [&] { d3d.CreateDevice(1, DeviceType::HAL, nullptr, 0x20, p); },
         Result::NotAvailable},
        {"no adapter", [&] { d3d.CreateDevice(5, DeviceType::REF, nullptr, 0x20, p); },
         Result::InvalidCall},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.result) << c.name;
    // Still the windowed and the full-screen device from above: a refused creation leaves no
    // record.
    EXPECT_EQ(d3d.creations.size(), 2u);
}

}  // namespace
}  // namespace orvex::platform::gfx
