#pragma once
// Creating the one graphics device on the panel window, and the default
// render and texture-stage states every drawing routine relies on. Each step
// of the set-up reports its own failure in a message box and the set-up goes
// on, so it always runs to its end.

#include <cstdint>
#include <memory>

#include "platform/gfx/device.h"

struct SDL_Window;

namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::render {

// The launcher's display settings and the chosen adapter's capabilities, as
// the set-up reads them.
struct DeviceSetupSettings {
    float ResX = 0.0f;
    float ResY = 0.0f;
    int32_t Adapters = 0;
    int32_t Processing = 0;  // 0 default, 1 pure, 2 hardware, 3 mixed, 4 software
    int32_t SwapEffect = 0;  // 0 default, 1 discard, 2 flip, 3 copy, 4 copy with vsync
    int32_t AA = 0;          // 0 none, 1 one sample, 2-16 samples, 17 the best found
    int32_t FullScreen = 0;
    int32_t HALAvailable = 0;
    int32_t PureDeviceCap = 0;
    int32_t HWRasterCap = 0;
    uint8_t AnisotropyCap = 0;
    uint8_t BestMultiSample = 0;
    // The windowed panel's client size, passed on as the back buffer's; 0
    // lets the device take the window's. The panel shares its window with
    // the menu bar, so the window's own size is not the panel's.
    uint32_t PanelWidth = 0;
    uint32_t PanelHeight = 0;
};

struct DeviceChoice {
    platform::gfx::DeviceType type;
    uint32_t behaviorFlags;
    bool operator==(const DeviceChoice&) const = default;
};

DeviceChoice ChooseDevice(const DeviceSetupSettings& settings);
platform::gfx::PresentParameters MakePresentParameters(const DeviceSetupSettings& settings);

// The vertex format, render states and texture filtering of a new device.
void SetDefaultStates(platform::gfx::Device& device, uint8_t anisotropyCap);

// MainFrm.Initialise's device share: creates the device and sets its
// defaults. Returns null when creation failed (after the boxes).
std::unique_ptr<platform::gfx::Device> InitialiseDevice(platform::gfx::Direct3D& direct3D,
                                                        SDL_Window* window,
                                                        const DeviceSetupSettings& settings,
                                                        platform::MessageBoxes& boxes);

}  // namespace orvex::render
