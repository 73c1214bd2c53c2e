#pragma once
// The parts of a board's construction that every set-up hands over alike:
// the Emulator's records with the board's own run flags, and the services
// every board reaches.

#include "boards/common/board_records.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"

namespace orvex::emulator {

inline boards::BoardRecords RecordsFor(Emulator& emu, boards::RunFlags& running) {
    return {emu.CurrentTech, emu.CurrentProfile, emu.Layout,   emu.Switches, emu.Meters,
            emu.Solenoids,   emu.MeterPulses,    emu.Strobe,   emu.Run,      running,
            emu.Log,         emu.Errors,         emu.Memory(), emu.Debug,    emu.OpTables};
}

// `frames` is the kit's own sink, which passes each reset on to the kit.
inline boards::BoardServices ServicesFor(const BoardServiceSet& services,
                                         boards::FrameSink& frames) {
    return {services.Clock,   services.Random,     services.Boxes, services.Online,
            services.Samples, services.Statistics, frames};
}

}  // namespace orvex::emulator
