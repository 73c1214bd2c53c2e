#pragma once
// What a board is handed at construction that every board is handed alike:
// the program-wide records it works on and the services it reaches outside
// itself. A board's Machine and Services records derive from these and add
// only their own (its options, its sound output).

#include <cstdint>

#include "boards/common/board_services.h"
#include "boards/common/run_flags.h"
#include "chips/services.h"
#include "core/common/memory_images.h"
#include "core/common/opcode_tables.h"
#include "core/common/random.h"
#include "core/common/status_log.h"
#include "core/common/tech_type.h"
#include "debugger/state/debugger_state.h"
#include "machine/io_records.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "render/model/layout_model.h"

namespace orvex::boards {

struct BoardRecords {
    const core::TechType& CurrentTech;
    const int32_t& CurrentProfile;
    render::LayoutModel& Layout;
    machine::SwitchMatrix& Switches;
    machine::MeterTable& Meters;
    machine::SolenoidTable& Solenoids;
    machine::MeterPulseTimers& MeterPulses;
    machine::LampStrobe& Strobe;
    machine::RunControl& Run;
    RunFlags& Running;
    core::MessageLog& Log;
    core::ErrorList& Errors;
    core::MemoryImages& Memory;
    debugger::DebuggerSettings& Debug;
    core::OpcodeTables& OpTables;
};

struct BoardServices {
    const platform::Clock& Clock;
    core::Random& Random;
    platform::MessageBoxes& Boxes;
    chips::OnlineMoney& Online;
    chips::SamplePlayback& Samples;
    MoneyStatistics& Statistics;
    FrameSink& Frames;
};

}  // namespace orvex::boards
