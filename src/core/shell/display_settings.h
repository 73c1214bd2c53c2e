#pragma once
// The launcher's graphics options: the `DisplaySettings` record the device
// is created from, the lists that choose it, the listing of adapters, device
// types and capabilities, and the restore and store of the choices.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/common/control.h"
#include "core/common/settings.h"
#include "core/shell/list_control.h"
#include "core/shell/services.h"

namespace orvex::shell {

struct DisplaySettings {
    float ResX = 0.0f;
    float ResY = 0.0f;
    int32_t Adapter = 0;
    int32_t DeviceChoice = 0;
    int32_t Processing = 0;
    int32_t SwapEffect = 0;
    int32_t AntiAlias = 0;
    int32_t MultiSample = 0;
    int32_t FullScreen = 0;
    int32_t Scaling = 0;
    int32_t HALAvailable = 0;
    int32_t PureDeviceCapable = 0;
    int32_t HardwareRasterization = 0;
    uint8_t MaxAnisotropy = 0;
    uint8_t MaxMultiSample = 0;
    uint16_t TextureLoadFilter = 0;
};

// Twips of the launcher's heights set by "Show Graphics Options".
inline constexpr int32_t kGfxShownHeight = 6885;
inline constexpr int32_t kGfxHiddenHeight = 3175;

class GraphicsOptions {
  public:
    GraphicsOptions(DisplaySettings& record, GraphicsHardware& hardware, core::ErrorList& errors);

    ListControl AdapterCombo;
    ListControl AccelerationCombo;
    ListControl ProcessingCombo;
    ListControl SwapeffectCombo;
    ListControl ScaleCombo;
    ListControl AntiAliasCombo;
    std::string XResTxt;
    std::string YResTxt;
    // Its change runs FullScreenChk_Click through the handler the launcher
    // installs.
    core::Control<int32_t> FullScreenChk;
    std::vector<std::string> List1;  // the hardware capability lines
    std::string ShowGfxCaption = "Show Graphics Options";

    void EnumerateAdapters();
    void EnumerateDevices();
    void EnumerateHardware(platform::gfx::DeviceType type);
    void ReadResolution();

    // Restore at start. Each step runs through `guard`, which handles a
    // step that throws (a position beyond its list, a size beyond the
    // graphics limits) and goes on with the next.
    void Restore(const core::StartUpSettings& settings,
                 const std::function<void(const std::function<void()>&)>& guard);
    // The first half of the store: the two lists read before the sign-in.
    void TakeProcessingAndSwap();
    // The store after the sign-in.
    void Store(core::StartUpSettings& settings);

    // Returns the launcher's new height in twips.
    int32_t ShowGfx_Click();

  private:
    DisplaySettings& record_;
    GraphicsHardware& hardware_;
    core::ErrorList& errors_;
    // The largest back buffer the hardware listing allows; 0 when unknown.
    uint32_t maxWidth_ = 0;
    uint32_t maxHeight_ = 0;
};

}  // namespace orvex::shell
