#include "emulator/emulator.h"

#include <algorithm>

namespace orvex::emulator {

Emulator::Emulator(platform::MessageBoxes& boxes)
    : Errors(Layout.Settings.LayoutName, boxes), memory_(std::make_unique<core::MemoryImages>()) {
    Log.SetHaltHandlers([this](core::TechType tech) { HaltBoard(tech); },
                        [this] { HaltDotMatrix(); });
}

void Emulator::SetHaltHooks(std::function<void(core::TechType)> haltBoard,
                            std::function<void()> haltDotMatrix) {
    haltBoardHook_ = std::move(haltBoard);
    haltDotMatrixHook_ = std::move(haltDotMatrix);
}

void Emulator::HaltBoard(core::TechType tech) {
    if (tech == core::TechType::MPU4) MPU4Running.Stop();
    if (haltBoardHook_) haltBoardHook_(tech);
}

void Emulator::HaltDotMatrix() {
    if (haltDotMatrixHook_) haltDotMatrixHook_();
}

void Emulator::ClearLayoutData() {
    Switches.Clear();
    core::MemoryImages& images = *memory_;
    std::fill(images.ROMSpace.begin(), images.ROMSpace.end(), uint8_t{0});
    std::fill(images.ROMSpace16.begin(), images.ROMSpace16.end(), uint16_t{0});
    std::fill(images.RAMSpace.begin(), images.RAMSpace.end(), uint8_t{0});
    Strobe.Clear();
    Layout.ClearForNextLayout();
}

}  // namespace orvex::emulator
