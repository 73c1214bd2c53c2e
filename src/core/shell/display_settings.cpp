/*
 * Fills the launcher's graphics lists, asks the hardware what it offers and moves the choices
 * between the stored settings, the controls and the shared DisplaySettings record.
 * EnumerateHardware leaves the largest texture size in maxWidth_ and maxHeight_, and Restore
 * refuses stored sizes above them, so the listing has to come first for the limits to count.
 * Restore fills the controls rather than the record; ReadResolution, TakeProcessingAndSwap and
 * Store carry the controls' values into the record. List positions are what gets stored, so the
 * order of the entries is part of the settings format.
 */
#include "core/shell/display_settings.h"

#include "core/common/vb_numbers.h"

namespace orvex::shell {
namespace gfx = platform::gfx;

namespace {

// The capability tests pass a masked word as `condition`: whichever bit is left standing, a
// nonzero result counts as yes.
std::string Line(bool condition, const char* yes, const char* no) {
    return condition ? yes : no;
}

}  // namespace

// Keeps references, so the record, the hardware and the error list must outlive this object. The
// adapter and acceleration lists stay empty here because their entries depend on the hardware.
GraphicsOptions::GraphicsOptions(DisplaySettings& record, GraphicsHardware& hardware,
                                 core::ErrorList& errors)
    : record_(record), hardware_(hardware), errors_(errors) {
    ProcessingCombo.Items = {"Default", "Pure", "Hardware", "Mixed", "Software"};
    SwapeffectCombo.Items = {"Default", "Discard (Fastest)", "Flip (Fast)", "Copy (Slow)",
                             "Copy_VSync (Slowest)"};
    ScaleCombo.Items = {"Disabled", "Scale to Native Res", "Scale to Machine Size"};
    // Positions 1 to 16 equal their sample count: "1 Sample" is at 1, "8 Samples" at 8. "None" is
    // at 0 and "Default" at 17. An entry inserted before the end would break that match.
    AntiAliasCombo.Items = {"None", "1 Sample"};
    for (int n = 2; n <= 16; ++n) AntiAliasCombo.Items.push_back(std::to_string(n) + " Samples");
    AntiAliasCombo.Items.emplace_back("Default");
}

// Appends without clearing, so a second call would list the adapters twice. Starting from an empty
// list, an entry's position is the adapter's number, which the device queries rely on when they
// pass ListIndex on.
void GraphicsOptions::EnumerateAdapters() {
    uint32_t count = hardware_.AdapterCount();
    for (uint32_t adapter = 0; adapter < count; ++adapter) {
        gfx::AdapterIdentifier id = hardware_.AdapterIdentifier(adapter);
        // All 512 bytes, those after the terminating zero included.
        std::string text(id.Description, sizeof(id.Description));
        // Blanks replace the zero bytes so that no reader of the text stops at an embedded
        // terminator; the entry keeps its full length.
        for (char& c : text)
            if (c == '\0') c = ' ';
        AdapterCombo.Items.push_back(std::move(text));
    }
}

// Finds out whether HAL exists by asking for its capabilities and dropping the answer. Only
// NotAvailable counts as missing; another query error still lists HAL.
void GraphicsOptions::EnumerateDevices() {
    bool halMissing = false;
    try {
        hardware_.DeviceCaps(static_cast<uint32_t>(std::max(AdapterCombo.ListIndex, 0)),
                             gfx::DeviceType::HAL);
    } catch (const GraphicsQueryError& e) {
        halMissing = e.result == gfx::Result::NotAvailable;
    }
    // The reference device comes first, so position 0 is valid with or without HAL and position 1
    // means HAL. Where HAL is missing, a stored 1 lies beyond the list.
    AccelerationCombo.Items.emplace_back("Reference Rasterizer (REF)");
    if (halMissing) {
        AccelerationCombo.ListIndex = 0;
        record_.HALAvailable = 0;
        return;
    }
    AccelerationCombo.Items.emplace_back("Hardware Acceleration (HAL)");
    AccelerationCombo.ListIndex = 1;
    record_.HALAvailable = 255;
}

// Rebuilds List1 and the record's capability fields for one device type. A failed DeviceCaps query
// is not caught here: the exception leaves with List1 empty and the size limits as they were.
void GraphicsOptions::EnumerateHardware(gfx::DeviceType type) {
    List1.clear();
    record_.TextureLoadFilter = 2;
    uint32_t adapter = static_cast<uint32_t>(std::max(AdapterCombo.ListIndex, 0));
    gfx::DeviceCaps caps = hardware_.DeviceCaps(adapter, type);
    // Kept for Restore, which checks the stored resolution against them.
    maxWidth_ = caps.MaxTextureWidth;
    maxHeight_ = caps.MaxTextureHeight;

    List1.push_back(caps.MaxActiveLights == -1
                        ? std::string("Maximum Active Lights: Unlimited")
                        : "Maximum Active Lights: " + std::to_string(caps.MaxActiveLights));
    // SingleText gives "64" where std::to_string would give "64.000000".
    List1.push_back("Maximum Point Vertex size: " + core::SingleText(caps.MaxPointSize));
    List1.push_back("Maximum Texture Size: " + std::to_string(caps.MaxTextureWidth) + "x" +
                    std::to_string(caps.MaxTextureHeight));
    List1.push_back("Maximum Primatives in one call: " + std::to_string(caps.MaxPrimitiveCount));
    // The second text means that textures need not be square; it appears when the square-only bit
    // is clear.
    List1.push_back(Line(caps.TextureCaps & gfx::Caps::TextureSquareOnly,
                         "Textures must always be square", "Textures may not be square"));
    List1.push_back(Line(caps.TextureCaps & gfx::Caps::TextureCubeMap,
                         "Device Supports Cube Mapping", "Device Does not Support Cube Mapping"));
    List1.push_back(Line(caps.TextureCaps & gfx::Caps::TextureVolumeMap,
                         "Device Supports Volume Mapping",
                         "Device Does not Support Volume Mapping"));
    bool pure = caps.DevCaps & gfx::Caps::DevPureDevice;
    record_.PureDeviceCapable = pure ? 255 : 0;
    List1.push_back(Line(pure, "Device Supports Pure Device Option",
                         "Device Does not Support Pure Device Option"));
    List1.push_back(Line(caps.DevCaps & gfx::Caps::DevHWTransformAndLight,
                         "Device supports hardware transform and lighting",
                         "Device does not support hardware transform and lighting"));
    bool raster = caps.DevCaps & gfx::Caps::DevHWRasterization;
    if (raster) record_.HardwareRasterization = 255;
    List1.push_back(Line(raster, "Device can use Hardware Rasterization",
                         "Device cannot use Hardware Rasterization"));
    List1.push_back(Line(caps.Caps2 & gfx::Caps::Caps2CanCalibrateGamma,
                         "Device can Calibrate Gamma", "Device cannot Calibrate Gamma"));
    List1.push_back(Line(caps.Caps2 & gfx::Caps::Caps2CanRenderWindowed,
                         "Device can Render in Windowed Mode",
                         "Device cannot Render in Windowed Mode"));
    List1.push_back(Line(caps.Caps2 & gfx::Caps::Caps2FullScreenGamma,
                         "Device can calibrate gamma in fullscreen mode",
                         "Device cannot calibrate gamma in fullscreen mode"));
    List1.push_back(Line(caps.RasterCaps & gfx::Caps::RasterFogRange,
                         "Device supports range based fog calculations",
                         "Device does not support range based fog calculations"));
    bool anisotropy = caps.RasterCaps & gfx::Caps::RasterAnisotropy;
    // The flag alone decides the level: 16 with it, 0 without.
    record_.MaxAnisotropy = anisotropy ? 16 : 0;
    List1.push_back(Line(anisotropy, "Device supports Anisotropic Filtering",
                         "Device does not support Anisotropic Filtering"));
    List1.push_back(Line(caps.RasterCaps & gfx::Caps::RasterAntialiasEdges,
                         "Device supports Edge Anti Aliasing",
                         "Device does not support Edge Anti Aliasing"));
    // The sense is turned round here: a set bit means that the device can do without a depth
    // buffer.
    List1.push_back(Line(caps.RasterCaps & gfx::Caps::RasterZBufferLessHSR,
                         "Device does not require a Z-Buffer/Depth Buffer",
                         "Device requires a Z-Buffer/Depth Buffer"));

    // Starts from 0 so that a previous device's result does not survive. The counts are tried in
    // rising order and each supported one overwrites the last, so the highest wins: with 2, 4 and
    // 8 supported the record ends at 8.
    record_.MaxMultiSample = 0;
    for (uint32_t samples = 2; samples <= 16; ++samples) {
        // The try block sits inside the loop, so a failed query is logged and costs one sample
        // count, not the rest.
        try {
            if (hardware_.CheckMultiSample(adapter, gfx::DeviceType::HAL, gfx::Format::A8R8G8B8,
                                           true, samples) == 0) {
                List1.push_back("Device Supports " + std::to_string(samples) +
                                " Sample Anti Aliasing");
                record_.MaxMultiSample = static_cast<uint8_t>(samples);
            }
        } catch (const GraphicsQueryError& e) {
            errors_.LogError("EnumerateHardware", e.result, "Automation error");
        }
    }
    if (record_.MaxMultiSample == 0) List1.emplace_back("Device does not support Anti Aliasing");
}

// Each side falls back on its own: "abc" by "600" gives 1024 by 600. Val reads only the leading
// number, so "800x" is 800, while empty text, 0 and 0.5 are below 1 and take the default.
void GraphicsOptions::ReadResolution() {
    double x = core::Val(XResTxt);
    double y = core::Val(YResTxt);
    record_.ResX = x >= 1 ? static_cast<float>(x) : 1024.0f;
    record_.ResY = y >= 1 ? static_cast<float>(y) : 768.0f;
}

void GraphicsOptions::Restore(const core::StartUpSettings& settings,
                              const std::function<void(const std::function<void()>&)>& guard) {
    // Returns the stored size as clean text: "1280 px" becomes "1280". With a limit of 4096 a
    // stored 5000 throws before the assignment in the caller, so the text box keeps its former
    // content. A limit of 0 turns the check off.
    auto size = [&](std::string_view key, uint32_t limit) {
        double value = core::Val(settings.ReadText(key));
        // A back buffer larger than the hardware's textures would take memory
        // without bound and fail only at device creation, after the launcher
        // is gone. A size below 1 is shown as stored; the launch makes it the
        // default size.
        if (limit != 0 && value > limit)
            throw core::OrvexError(kInvalidPropertyValue, "Invalid property value");
        return core::DoubleText(value);
    };
    // Both the read and the selection run inside the guard, so an exception from either costs this
    // list its stored choice and leaves the others to be restored.
    auto position = [&](ListControl& list, std::string_view key) {
        guard([&] { list.Select(settings.ReadNumber<int16_t>(key)); });
    };
    guard([&] { XResTxt = size("ResX", maxWidth_); });
    guard([&] { YResTxt = size("ResY", maxHeight_); });
    // Only kept and stored: the device is made as the adapter offers it.
    position(AccelerationCombo, "Device");
    position(ProcessingCombo, "Processing");
    position(SwapeffectCombo, "SwapEffect");
    position(AdapterCombo, "Adapters");
    position(ScaleCombo, "Scaling");
    guard([&] {
        // The range is checked before Set, so a stored 2 never reaches the check box or its change
        // handler.
        int16_t fullScreen = settings.ReadNumber<int16_t>("FullScreen");
        if (fullScreen < 0 || fullScreen > 1)
            throw core::OrvexError(kInvalidPropertyValue, "Invalid property value");
        FullScreenChk.Set(fullScreen);
    });
    position(AntiAliasCombo, "AA");
}

// Touches the record only. Store reads both lists again, so a choice changed in between is the one
// that is saved.
void GraphicsOptions::TakeProcessingAndSwap() {
    record_.Processing = ProcessingCombo.ListIndex;
    record_.SwapEffect = SwapeffectCombo.ListIndex;
}

// Writes each choice to the settings and to the record together, so that the two agree. The sizes
// are saved as typed but recorded as numbers: "1024abc" is stored whole and recorded as 1024. No
// default is put in here, so empty text records 0; ReadResolution is where a size below 1 is
// replaced.
void GraphicsOptions::Store(core::StartUpSettings& settings) {
    settings.WriteText("ResX", XResTxt);
    record_.ResX = static_cast<float>(core::Val(XResTxt));
    settings.WriteText("ResY", YResTxt);
    record_.ResY = static_cast<float>(core::Val(YResTxt));
    settings.WriteInteger("Device", AccelerationCombo.ListIndex);
    record_.DeviceChoice = AccelerationCombo.ListIndex;
    settings.WriteInteger("Processing", ProcessingCombo.ListIndex);
    record_.Processing = ProcessingCombo.ListIndex;
    settings.WriteInteger("SwapEffect", SwapeffectCombo.ListIndex);
    record_.SwapEffect = SwapeffectCombo.ListIndex;
    settings.WriteInteger("Adapters", AdapterCombo.ListIndex);
    record_.Adapter = AdapterCombo.ListIndex;
    settings.WriteInteger("AA", AntiAliasCombo.ListIndex);
    record_.AntiAlias = AntiAliasCombo.ListIndex;
    // The position serves as the sample count too, which works for 1 to 16 because of the order
    // the constructor gives the list.
    record_.MultiSample = AntiAliasCombo.ListIndex;
    settings.WriteInteger("Scaling", ScaleCombo.ListIndex);
    record_.Scaling = ScaleCombo.ListIndex;
    settings.WriteInteger("FullScreen", FullScreenChk.Value());
    record_.FullScreen = FullScreenChk.Value();
}

// The caption is the only record of whether the options are open. Its first four letters decide,
// so a new wording must still begin with "Show" in the closed state, or the toggle stops working.
int32_t GraphicsOptions::ShowGfx_Click() {
    if (ShowGfxCaption.substr(0, 4) == "Show") {
        ShowGfxCaption = "Hide Graphics Options";
        return kGfxShownHeight;
    }
    ShowGfxCaption = "Show Graphics Options";
    return kGfxHiddenHeight;
}

}  // namespace orvex::shell
