#include "emulator/mpu4_kit.h"

#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

MPU4Kit::MPU4Kit(Emulator& emu)
    : BoardKit(emu, kMPU4Facts, RAMTiming::AtOnce, cpu6809::RamBoard::MPU4) {}

void MPU4Kit::Build(const BoardServiceSet& services) {
    config_.reset();
    const mpu4::MPU4Machine machine{RecordsFor(emu_, emu_.MPU4Running), emu_.MPU4Options,
                                    emu_.MPU4Sound};
    const mpu4::MPU4Services mpu4Services{ServicesFor(services, Frames(services)), services.Sound};
    SetMachine(std::make_unique<mpu4::MPU4Board>(machine, mpu4Services));
}

mpu4::MPU4ConfigModel& MPU4Kit::Config() {
    if (!config_) {
        config_ = std::make_unique<mpu4::MPU4ConfigModel>(Board(), emu_.MPU4Keys);
        config_->InitialiseOptionsForm();
    }
    return *config_;
}

void MPU4Kit::ReloadConfigWindow() {
    config_.reset();
    Config();
}

int32_t MPU4Kit::FrameRateSetting() const {
    return emu_.MPU4Options.FPSDefault;
}

machine::OptionTextError MPU4Kit::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.MPU4Options, text);
}

bool MPU4Kit::RequestOnlineGameEnd() {
    Board().Loop().EndOnlineGameRequest = 1;
    return true;
}

}  // namespace orvex::emulator
