/*
 * Turns the display settings into a device type, creation flags and present parameters, creates
 * the device and gives it its default states. ChooseDevice and MakePresentParameters only compute
 * from the settings; InitialiseDevice uses both and then runs each device call through Step. Need
 * turns a missing device into an error that Step can show. SetDefaultStates applies the same state
 * table to an existing device without message boxes. The two texture-stage settings are written
 * out in both places, so a change to one belongs in the other too.
 */
#include "render/panel/device_setup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace RS = gfx::RS;

namespace {

constexpr int32_t kObjectNotSet = 91;
constexpr std::string_view kObjectNotSetText = "Object variable or With block variable not set";

// Runs one set-up statement; a failure shows the step's text with the
// error's number and description, and the set-up carries on.
template <class F>
void Step(platform::MessageBoxes& boxes, std::string_view failure, F&& statement) {
    // Filled in by the handlers only, since success returns before the box. An OrvexError brings
    // its own number, other standard exceptions are shown as InvalidCall, and anything else passes
    // through to the caller. A typical text is "Set Shader - Error: 91-Object variable or With
    // block variable not set".
    int32_t number = 0;
    std::string description;
    try {
        statement();
        return;
    } catch (const core::OrvexError& e) {
        number = e.Number();
        description = e.what();
    } catch (const std::exception& e) {
        number = core::ErrorNumber::InvalidCall;
        description = e.what();
    }
    boxes.Show(std::string(failure) + std::to_string(number) + "-" + description,
               platform::MsgBoxButtons::OK, "Orvex");
}

struct StateValue {
    uint32_t state;
    uint32_t value;
};

// The render states of a new device, in the order they are set.
constexpr StateValue kDefaultRenderStates[] = {
    {RS::Lighting, 0},
    {RS::AlphaRef, 255},
    {RS::AlphaFunc, gfx::Cmp::GreaterEqual},
    {RS::AlphaTestEnable, 0},
    {RS::SrcBlend, gfx::Blend::SrcAlpha},
    {RS::DestBlend, gfx::Blend::DestColor},
    {RS::AlphaBlendEnable, 0},
};

// After a failed creation each later step throws here and shows its own box: one for the shader,
// seven for the render states and two for the texture filtering.
gfx::Device& Need(gfx::Device* device) {
    if (device == nullptr) throw core::OrvexError(kObjectNotSet, std::string(kObjectNotSetText));
    return *device;
}

}  // namespace

DeviceChoice ChooseDevice(const DeviceSetupSettings& s) {
    using gfx::CreateFlags::HardwareVertexProcessing;
    using gfx::CreateFlags::MixedVertexProcessing;
    using gfx::CreateFlags::PureDevice;
    using gfx::CreateFlags::SoftwareVertexProcessing;
    const bool hal = s.HALAvailable != 0;
    const gfx::DeviceType type = hal ? gfx::DeviceType::HAL : gfx::DeviceType::REF;
    // An explicit choice from 1 to 4 is taken without checking the capabilities; only the device
    // type still depends on HAL being available.
    switch (s.Processing) {
        // Direct3D accepts the pure flag only together with hardware vertex processing, so both
        // are passed.
        case 1: return {type, PureDevice | HardwareVertexProcessing};
        case 2: return {type, HardwareVertexProcessing};
        case 3: return {type, MixedVertexProcessing};
        case 4: return {type, SoftwareVertexProcessing};
        default: break;
    }
    // The default follows the capabilities; a pure-capable device is still
    // created without the pure flag.
    if (s.PureDeviceCap != 0 && hal) return {gfx::DeviceType::HAL, HardwareVertexProcessing};
    // Reached when the adapter lacks the pure capability or has no HAL, so a reference device can
    // also get hardware processing here.
    const uint32_t vertex =
        s.HWRasterCap != 0 ? HardwareVertexProcessing : SoftwareVertexProcessing;
    return {type, vertex};
}

gfx::PresentParameters MakePresentParameters(const DeviceSetupSettings& s) {
    gfx::PresentParameters p;
    // Only a FullScreen of exactly 1 gives 0 and so full screen; 0 becomes 1, and 2 becomes 3,
    // which also counts as windowed.
    p.Windowed = (uint32_t(s.FullScreen) ^ 1u) != 0 ? 1 : 0;
    p.BackBufferFormat = gfx::Format::X8R8G8B8;
    switch (s.SwapEffect) {
        case 2: p.SwapEffect = gfx::SwapEffect::Flip; break;
        case 3: p.SwapEffect = gfx::SwapEffect::Copy; break;
        case 4: p.SwapEffect = gfx::SwapEffect::CopyVSync; break;
        default: p.SwapEffect = gfx::SwapEffect::Discard; break;
    }
    if (p.Windowed == 0) {
        p.BackBufferCount = 1;
        // The negative case is cut to 0 before the unsigned cast, and fractions are rounded, so
        // 1079.6 asks for 1080 rows.
        p.BackBufferHeight = uint32_t(std::max(0.0f, std::nearbyint(s.ResY)));
        p.BackBufferWidth = uint32_t(std::max(0.0f, std::nearbyint(s.ResX)));
    } else {
        p.BackBufferWidth = s.PanelWidth;
        p.BackBufferHeight = s.PanelHeight;
    }
    // The setting 17 stands for the best count found, and negative values count as none. The check
    // for one sample comes afterwards, so it also catches a best count of 1.
    uint32_t samples = s.AA == 17 ? s.BestMultiSample : uint32_t(std::max(s.AA, 0));
    // One sample is no multisample type of the device: it means none.
    p.MultiSampleType = samples == 1 ? 0 : samples;
    return p;
}

void SetDefaultStates(gfx::Device& device, uint8_t anisotropyCap) {
    device.SetVertexShader(gfx::FVF::TLVertex);
    // Alpha testing starts off, but its reference of 255 with GreaterEqual is already in place: a
    // routine that only switches the test on keeps just the fully opaque pixels.
    for (const StateValue& rs : kDefaultRenderStates) device.SetRenderState(rs.state, rs.value);
    device.SetTextureStageState(0, gfx::TSS::MipFilter, gfx::TexFilter::None);
    device.SetTextureStageState(0, gfx::TSS::MaxAnisotropy, anisotropyCap != 0 ? 16 : 0);
}

std::unique_ptr<gfx::Device> InitialiseDevice(gfx::Direct3D& direct3D, SDL_Window* window,
                                              const DeviceSetupSettings& settings,
                                              platform::MessageBoxes& boxes) {
    gfx::PresentParameters params = MakePresentParameters(settings);
    const DeviceChoice choice = ChooseDevice(settings);
    std::unique_ptr<gfx::Device> device;
    // If creation throws, the assignment never happens and the pointer stays null for the steps
    // that follow.
    Step(boxes, "Create Device - Error: ", [&] {
        device = direct3D.CreateDevice(uint32_t(std::max(settings.Adapters, 0)), choice.type,
                                       window, choice.behaviorFlags, params);
    });
    gfx::Device* d = device.get();
    Step(boxes, "Set Shader - Error: ", [&] { Need(d).SetVertexShader(gfx::FVF::TLVertex); });
    // One Step per state, so a state the device refuses costs a box but does not stop the others
    // from being set.
    for (const StateValue& rs : kDefaultRenderStates)
        Step(boxes,
             "Set Render States - Error: ", [&] { Need(d).SetRenderState(rs.state, rs.value); });
    constexpr std::string_view kFilters = "Set Texture Filtering States - Error: ";
    Step(boxes, kFilters,
         [&] { Need(d).SetTextureStageState(0, gfx::TSS::MipFilter, gfx::TexFilter::None); });
    Step(boxes, kFilters, [&] {
        Need(d).SetTextureStageState(0, gfx::TSS::MaxAnisotropy,
                                     settings.AnisotropyCap != 0 ? 16 : 0);
    });
    // A device whose defaults partly failed is still returned; ownership passes to the caller.
    return device;
}

}  // namespace orvex::render
