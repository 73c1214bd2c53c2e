// Feeds arbitrary bytes to the Layout.gam reader: any file must read without
// a crash or a write outside the layout data; a record cut short may end the
// reading with an OrvexError. The first byte picks a forced platform.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/common/status_log.h"
#include "emulator/emulator.h"
#include "layoutfiles/layout_data.h"
#include "layoutfiles/layout_file.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex;
    // One emulator for all runs: building one per input spends the time in
    // the allocator. Only the platform, which gates the option keys, starts
    // afresh.
    static platform::RecordingMessageBoxes boxes;
    static emulator::Emulator emu(boxes);
    static layoutfiles::LayoutFileData layoutData;
    emu.CurrentTech = core::TechType::MPU4;
    const int32_t forcedTech = size > 0 ? data[0] % 12 : 0;
    layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(emu, layoutData, forcedTech);
    try {
        layoutfiles::ReadLayoutText(std::string_view(reinterpret_cast<const char*>(data), size),
                                    targets, emu.Errors);
    } catch (const core::OrvexError&) {
    }
    // Cleared after the read, not before the next: lines kept from an input
    // are allocations it did not free, and each such input was run again
    // for a leak check that scans the whole emulator.
    emu.Errors.Clear();
    boxes.shown.clear();
    return 0;
}
