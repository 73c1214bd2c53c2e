#include "emulator/mpu3sys83_kit.h"

#include "emulator/board_parts.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

MPU3Kit::MPU3Kit(Emulator& emu)
    : SixEightKit(emu, kMPU3Facts, RAMTiming::AfterReset, cpu6809::RamBoard::MPU3) {}

void MPU3Kit::Build(const BoardServiceSet& services) {
    UnloadConfig();
    const mpu3::MPU3Machine machine{RecordsFor(emu_, emu_.MPU3Running), emu_.MPU3Options};
    const mpu3::MPU3Services mpu3Services{ServicesFor(services, Frames(services)), services.Tone};
    SetMachine(std::make_unique<mpu3::MPU3Board>(machine, mpu3Services));
}

std::unique_ptr<mpu3sys83::MPU3ConfigModel> MPU3Kit::MakeConfig() {
    return std::make_unique<mpu3sys83::MPU3ConfigModel>(mpu3sys83::MPU3ConfigModel::Targets{
        {emu_.MPU3Options, emu_.Run, emu_.Meters, emu_.Solenoids, &emu_.Layout.Lamps,
         &emu_.Layout.Settings, emu_.CurrentProfile},
        emu_.Switches,
        emu_.MPU4Keys.DecalPercent});
}

machine::OptionTextError MPU3Kit::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.MPU3Options, text);
}

int32_t MPU3Kit::FrameRateSetting() const {
    return emu_.MPU3Options.FPSDefault;
}

bool MPU3Kit::RequestOnlineGameEnd() {
    Board().Loop().EndOnlineGameRequest = 1;
    return true;
}

std::string MPU3Kit::NameAddress(int32_t address, bool writes) const {
    const auto& board = static_cast<const mpu3::MPU3Board&>(Machine());
    return writes ? board.MPU3WriteMemLookup(address) : board.MPU3ReadMemLookup(address);
}

SYS83Kit::SYS83Kit(Emulator& emu)
    : SixEightKit(emu, kSYS83Facts, RAMTiming::AfterReset, cpu6809::RamBoard::SYS83) {}

void SYS83Kit::Build(const BoardServiceSet& services) {
    UnloadConfig();
    const sys83::SYS83Machine machine{RecordsFor(emu_, emu_.SYS83Running), emu_.SYS83Options,
                                      emu_.SYS83DipPorts};
    const sys83::SYS83Services boardServices{ServicesFor(services, Frames(services)),
                                             services.M1Sound};
    SetMachine(std::make_unique<sys83::SYS83Board>(machine, boardServices));
}

std::unique_ptr<mpu3sys83::SYS83ConfigModel> SYS83Kit::MakeConfig() {
    return std::make_unique<mpu3sys83::SYS83ConfigModel>(mpu3sys83::SYS83ConfigModel::Targets{
        emu_.SYS83Options, emu_.SYS83DipPorts, emu_.Run, emu_.Meters, emu_.Solenoids,
        &emu_.Layout.Lamps, emu_.CurrentProfile, &emu_.Layout.Settings});
}

machine::OptionTextError SYS83Kit::SetOption(std::string_view text) {
    return machine::SetOptionText(emu_.SYS83Options, text);
}

int32_t SYS83Kit::FrameRateSetting() const {
    return emu_.SYS83Options.FPSDefault;
}

std::string SYS83Kit::NameAddress(int32_t address, bool writes) const {
    const auto& board = static_cast<const sys83::SYS83Board&>(Machine());
    return writes ? board.SYS83WriteMemLookup(address) : board.SYS83ReadMemLookup(address);
}

}  // namespace orvex::emulator
