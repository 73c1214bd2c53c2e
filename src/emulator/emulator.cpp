#include "emulator/emulator.h"

#include <algorithm>

namespace orvex::emulator {

namespace {

class BoardDotMatrixPort final : public scorpion::DotMatrixPort {
  public:
    explicit BoardDotMatrixPort(dotmatrix::DotMatrixBoard& board) : board_(board) {}
    bool Enabled() const override { return board_.Enabled(); }
    void SendToDotMatrix(int32_t value) override { board_.SendToDotMatrix(value); }
    void ResetDotMatrix() override { board_.ResetDotMatrix(); }
    int32_t Status() const override { return board_.Status(); }
    void RunTurn() override { board_.RunTurn(); }
    void Stop() override { board_.Stop(); }

  private:
    dotmatrix::DotMatrixBoard& board_;
};

}  // namespace

Emulator::Emulator(platform::MessageBoxes& boxes)
    : Errors(Layout.Settings.LayoutName, boxes),
      memory_(std::make_unique<core::MemoryImages>()),
      boxes_(boxes) {
    dotMatrix_ = std::make_unique<dotmatrix::DotMatrixBoard>(Log, Debug, Errors, boxes);
    dotMatrixPort_ = std::make_unique<BoardDotMatrixPort>(*dotMatrix_);
    Log.SetHaltHandlers([this](core::TechType tech) { HaltBoard(tech); },
                        [this] { HaltDotMatrix(); });
    InstallBoardServices({});
}

void Emulator::InstallBoardServices(const BoardServices& services) {
    const BoardServiceSet set{services.clock ? *services.clock : steadyClock_,
                              services.random ? *services.random : seededRandom_,
                              boxes_,
                              services.sound ? *services.sound : recordingSound_,
                              services.online ? *services.online : recordingOnline_,
                              services.samples ? *services.samples : recordingSamples_,
                              services.statistics ? *services.statistics : recordingStatistics_,
                              services.frames ? *services.frames : countingFrames_,
                              services.tone ? *services.tone : capturedTone_,
                              services.scorpSound ? *services.scorpSound : recordingScorpSound_,
                              services.m1Sound ? *services.m1Sound : recordingM1Sound_};
    mpu4Config_.reset();
    mpu3Config_.reset();
    sys83Config_.reset();
    for (auto& board : boards_) board.reset();
    for (const BoardEntry& entry : BoardEntries())
        boards_[static_cast<size_t>(entry.Tech)] = entry.MakeBoard(*this, set);
}

mpu4::MPU4ConfigModel& Emulator::MPU4Config() {
    if (!mpu4Config_) {
        mpu4Config_ = std::make_unique<mpu4::MPU4ConfigModel>(MPU4(), MPU4Keys);
        mpu4Config_->InitialiseOptionsForm();
    }
    return *mpu4Config_;
}

mpu3sys83::MPU3ConfigModel& Emulator::MPU3Config() {
    if (!mpu3Config_) {
        mpu3Config_ = std::make_unique<mpu3sys83::MPU3ConfigModel>(mpu3sys83::MPU3ConfigModel::Targets{
            {MPU3Options, Run, Meters, Solenoids, &Layout.Lamps, &Layout.Settings, CurrentProfile},
            Switches,
            MPU4Keys.DecalPercent});
        mpu3Config_->InitialiseOptionsForm();
    }
    return *mpu3Config_;
}

mpu3sys83::SYS83ConfigModel& Emulator::SYS83Config() {
    if (!sys83Config_) {
        sys83Config_ = std::make_unique<mpu3sys83::SYS83ConfigModel>(
            mpu3sys83::SYS83ConfigModel::Targets{SYS83Options, SYS83DipPorts, Run, Meters,
                                                 Solenoids, &Layout.Lamps, CurrentProfile,
                                                 &Layout.Settings});
        sys83Config_->InitialiseOptionsForm();
    }
    return *sys83Config_;
}

m1sys85::ConfigFormModel& Emulator::M1SYS85Config(m1sys85::Board6809 kind) {
    std::unique_ptr<m1sys85::ConfigFormModel>& model = m1sys85Config_[ConfigSlot(kind)];
    if (!model) {
        const m1sys85::ConfigTargets targets{CurrentProfile, Switches, Meters,
                                             Solenoids,      MPU4Keys, M1Config,
                                             SYS85Config,    Layout,   Run};
        model = std::make_unique<m1sys85::ConfigFormModel>(kind, targets, [this] {
            if (RefreshM1SwitchWindow) RefreshM1SwitchWindow();
        });
        model->FillConfigForm();
    }
    return *model;
}

void Emulator::DropCoin(input::CoinSignal signal) {
    boards::Board* board = BoardFor(CurrentTech);
    if (board == nullptr) return;
    // Only a loaded window has a box to read: a load always loads it, and
    // a coin never loads one. A box without a positive number leaves the
    // board's own pulse, which never holds the line for good.
    int32_t box = 0;
    if (signal.SetsDelay) {
        switch (CurrentTech) {
            case core::TechType::MPU3:
                if (MPU3ConfigLoaded()) box = MPU3Config().CoinDelay();
                break;
            case core::TechType::System83:
                if (SYS83ConfigLoaded()) box = SYS83Config().CoinDelay();
                break;
            case core::TechType::M1:
            case core::TechType::System85: {
                const m1sys85::Board6809 kind = CurrentTech == core::TechType::M1
                                                    ? m1sys85::Board6809::M1
                                                    : m1sys85::Board6809::System85;
                if (M1SYS85ConfigLoaded(kind)) box = M1SYS85Config(kind).CoinDelay();
                break;
            }
            default:
                if (AppConfigCoinDelay) box = AppConfigCoinDelay(CurrentTech);
                break;
        }
    }
    signal.Delay = std::max(box, 0);
    board->DropCoin(signal);
}

boards::Board* Emulator::BoardFor(core::TechType tech) {
    const auto index = static_cast<size_t>(tech);
    return index < boards_.size() ? boards_[index].get() : nullptr;
}

void Emulator::SetHaltHooks(std::function<void(core::TechType)> haltBoard,
                            std::function<void()> haltDotMatrix) {
    haltBoardHook_ = std::move(haltBoard);
    haltDotMatrixHook_ = std::move(haltDotMatrix);
}

void Emulator::HaltBoard(core::TechType tech) {
    // A halt stops the machine's processor alone: the dot-matrix board runs
    // on when Go restarts the machine.
    const dotmatrix::KeepRunFlags keep(*dotMatrix_);
    if (boards::Board* board = BoardFor(tech)) board->Stop();
    if (haltBoardHook_) haltBoardHook_(tech);
}

void Emulator::HaltDotMatrix() {
    dotMatrix_->Stop();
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
    mpu3Config_.reset();
    sys83Config_.reset();
    for (auto& model : m1sys85Config_) model.reset();
    Scorp2Options.UseDisplayPort = 0;
    dotMatrix_->ClearROM();
    Debug.ClearMachineSettings();
}

}  // namespace orvex::emulator
