#include "emulator/emulator.h"

#include <algorithm>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "boards/scorpion/scorp2_board.h"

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
    bool TurnsInRun() const override { return board_.Undebugged(); }
    int32_t QuietTurns() override { return board_.ParkedTurns(); }
    void RunQuietTurns(int32_t turns) override { board_.RunParkedTurns(turns); }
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
    // Only a board that carries the second processor runs its step.
    dotMatrix_->SetMachineStop([this] {
        BoardKit* kit = KitFor(CurrentTech);
        if (kit != nullptr && kit->Facts().SecondProcessor) kit->Machine().Stop();
    });
    Log.SetHaltHandlers([this](core::TechType tech) { HaltBoard(tech); },
                        [this] { HaltDotMatrix(); });
    for (const BoardEntry& entry : BoardEntries())
        kits_[static_cast<size_t>(entry.Tech)] = entry.MakeKit(*this);
    InstallBoardServices({});
}

Emulator::~Emulator() = default;

void Emulator::InstallBoardServices(const BoardServices& services) {
    const BoardServiceSet set{services.clock ? *services.clock : steadyClock_,
                              services.random ? *services.random : seededRandom_,
                              boxes_,
                              services.online ? *services.online : recordingOnline_,
                              services.samples ? *services.samples : recordingSamples_,
                              services.statistics ? *services.statistics : recordingStatistics_,
                              services.frames ? *services.frames : countingFrames_,
                              services.sound,
                              services.boardSound};
    for (auto& kit : kits_)
        if (kit) kit->Build(set);
}

void Emulator::DropCoin(input::CoinSignal signal) {
    BoardKit* kit = KitFor(CurrentTech);
    if (kit == nullptr) return;
    // Only a loaded window has a box to read: a load always loads it, and
    // a coin never loads one; without one the board's own pulse times the
    // coin. A box without a positive number times it for one cycle, so the
    // coin still drops rather than holding its line for good.
    signal.Delay = signal.SetsDelay && kit->ConfigLoaded() ? std::max(kit->CoinDelay(), 1) : 0;
    kit->Machine().DropCoin(signal);
}

BoardKit* Emulator::KitFor(core::TechType tech) {
    const auto index = static_cast<size_t>(tech);
    return index < kits_.size() ? kits_[index].get() : nullptr;
}

const BoardKit* Emulator::KitFor(core::TechType tech) const {
    const auto index = static_cast<size_t>(tech);
    return index < kits_.size() ? kits_[index].get() : nullptr;
}

boards::Board* Emulator::BoardFor(core::TechType tech) {
    BoardKit* kit = KitFor(tech);
    return kit != nullptr ? &kit->Machine() : nullptr;
}

void Emulator::SetHaltHooks(std::function<void(core::TechType)> haltBoard,
                            std::function<void()> haltDotMatrix) {
    haltBoardHook_ = std::move(haltBoard);
    haltDotMatrixHook_ = std::move(haltDotMatrix);
}

// Platforms without a kit have no loop to stop.
void Emulator::HaltBoard(core::TechType tech) {
    BoardKit* kit = KitFor(tech);
    if (kit == nullptr) return;
    // A halt stops the machine's processor alone: the dot-matrix board runs
    // on when Go restarts the machine.
    const dotmatrix::KeepRunFlags keep(*dotMatrix_);
    kit->Machine().Stop();
    if (haltBoardHook_) haltBoardHook_(tech);
}

// Only a board that carries the second processor runs it.
void Emulator::HaltDotMatrix() {
    const BoardKit* kit = KitFor(CurrentTech);
    if (kit == nullptr || !kit->Facts().SecondProcessor) return;
    dotMatrix_->Stop();
    if (haltDotMatrixHook_) haltDotMatrixHook_();
}

namespace {
constexpr size_t kClearedRAM = 8192;
}  // namespace

void Emulator::ClearLayoutData() {
    Switches.Clear();
    core::MemoryImages& images = *memory_;
    std::fill(images.ROMSpace.begin(), images.ROMSpace.end(), uint8_t{0});
    std::fill(images.ROMSpace16.begin(), images.ROMSpace16.end(), uint16_t{0});
    // The first 8 KB: every board's RAM but the Castle's external RAM at
    // 4000-47FF, which keeps its contents until the program ends.
    std::fill_n(images.RAMSpace.begin(), kClearedRAM, uint8_t{0});
    Strobe.Clear();
    Layout.ClearForNextLayout();
    for (auto& kit : kits_)
        if (kit) kit->ClearLayout();
    dotMatrix_->ClearROM();
    Debug.DropPendingStep();
}

}  // namespace orvex::emulator
