#include "emulator/emulator.h"

#include <algorithm>

namespace orvex::emulator {

Emulator::Emulator(platform::MessageBoxes& boxes)
    : Errors(Layout.Settings.LayoutName, boxes),
      memory_(std::make_unique<core::MemoryImages>()),
      boxes_(boxes) {
    Log.SetHaltHandlers([this](core::TechType tech) { HaltBoard(tech); },
                        [this] { HaltDotMatrix(); });
    InstallBoardServices({});
}

void Emulator::InstallBoardServices(const BoardServices& services) {
    const mpu4::MPU4Machine machine{CurrentTech, CurrentProfile, Layout, Switches, Meters,
                                    Solenoids,   MeterPulses,    Strobe, Run,      MPU4Options,
                                    MPU4Running, MPU4Sound,      Log,    Errors,   *memory_,
                                    Debug,       OpTables};
    const mpu4::MPU4Services mpu4Services{
        services.clock ? *services.clock : steadyClock_,
        services.random ? *services.random : seededRandom_,
        boxes_,
        services.sound ? *services.sound : recordingSound_,
        services.online ? *services.online : recordingOnline_,
        services.samples ? *services.samples : recordingSamples_,
        services.statistics ? *services.statistics : recordingStatistics_,
        services.frames ? *services.frames : countingFrames_};
    mpu4Config_.reset();
    mpu4_ = std::make_unique<mpu4::MPU4Board>(machine, mpu4Services);
    const mpu3::MPU3Machine mpu3Machine{CurrentTech, CurrentProfile, Layout,      Switches,
                                        Meters,      Solenoids,      MeterPulses, Strobe,
                                        Run,         MPU3Options,    MPU3Running, Log,
                                        Errors,      *memory_,       Debug,       OpTables};
    const mpu3::MPU3Services mpu3Services{
        mpu4Services.Clock,   mpu4Services.Random,
        mpu4Services.Boxes,   mpu4Services.Online,
        mpu4Services.Samples, mpu4Services.Statistics,
        mpu4Services.Frames,  services.tone ? *services.tone : capturedTone_};
    mpu3_ = std::make_unique<mpu3::MPU3Board>(mpu3Machine, mpu3Services);
}

mpu4::MPU4ConfigModel& Emulator::MPU4Config() {
    if (!mpu4Config_) {
        mpu4Config_ = std::make_unique<mpu4::MPU4ConfigModel>(*mpu4_, MPU4Keys);
        mpu4Config_->InitialiseOptionsForm();
    }
    return *mpu4Config_;
}

boards::Board* Emulator::BoardFor(core::TechType tech) {
    if (tech == core::TechType::MPU4) return mpu4_.get();
    if (tech == core::TechType::MPU3) return mpu3_.get();
    return nullptr;
}

void Emulator::SetHaltHooks(std::function<void(core::TechType)> haltBoard,
                            std::function<void()> haltDotMatrix) {
    haltBoardHook_ = std::move(haltBoard);
    haltDotMatrixHook_ = std::move(haltDotMatrix);
}

void Emulator::HaltBoard(core::TechType tech) {
    if (tech == core::TechType::MPU4) MPU4Running.Stop();
    if (tech == core::TechType::MPU3) MPU3Running.Stop();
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
    mpu4Config_.reset();
}

}  // namespace orvex::emulator
