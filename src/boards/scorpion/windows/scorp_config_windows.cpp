/*
 * Keeps one configuration model per Scorpion board and hooks them into the emulator. The
 * constructor gives each board's set-up a load and an "Auto" callback and answers the emulator's
 * coin delay requests from the loaded model.
 */
#include "boards/scorpion/windows/scorp_config_windows.h"

#include <utility>

#include "emulator/emulator.h"
#include "emulator/scorp_setup.h"

namespace orvex::scorpion {

ScorpConfigWindows::ScorpConfigWindows(emulator::Emulator& emu, emulator::BoardDirectory& boards)
    : emu_(emu) {
    for (const auto& [tech, kind] : {std::pair{core::TechType::Scorpion2, ScorpKind::Scorpion2},
                                     std::pair{core::TechType::Scorpion1, ScorpKind::Scorpion1}}) {
        auto* setup = dynamic_cast<emulator::ScorpSetup*>(boards.Find(tech));
        if (setup == nullptr) continue;
        // The board kind is captured by value because the loop variable is gone when the callbacks
        // run.
        setup->SetConfigWindow([this, k = kind] { Load(k); },
                               [this, k = kind] { Model(k).AutoSpeedChk.Set(1); });
    }
    emu_.AppConfigCoinDelay = [this](core::TechType tech) -> int32_t {
        if (tech != core::TechType::Scorpion2 && tech != core::TechType::Scorpion1) return 0;
        const ScorpConfigFormModel* model =
            Loaded(tech == core::TechType::Scorpion2 ? ScorpKind::Scorpion2 : ScorpKind::Scorpion1);
        // A board whose window has not been loaded yet has a coin delay of 0.
        return model ? model->CoinDelay() : 0;
    };
}

ScorpConfigWindows::~ScorpConfigWindows() {
    // The callback holds this object's address and must not outlast it.
    emu_.AppConfigCoinDelay = nullptr;
}

ScorpConfigFormModel& ScorpConfigWindows::Model(ScorpKind kind) {
    std::unique_ptr<ScorpConfigFormModel>& model = Slot(kind);
    // Built on first use, so ticking "Auto" works even before a load.
    if (!model) model = std::make_unique<ScorpConfigFormModel>(kind, emu_);
    return *model;
}

// A fresh window: every control the settings set runs its handler.
void ScorpConfigWindows::Load(ScorpKind kind) {
    Slot(kind).reset();
    Model(kind).InitialiseOptionsForm();
}

}  // namespace orvex::scorpion
