#pragma once
// Claiming and freeing the instance slot of this copy of the program, with the
// start-up list lines and the settings keys that go with it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/settings.h"

namespace orvex::platform {
class InstanceSlots;
class MessageBoxes;
}  // namespace orvex::platform

namespace orvex::core {

// The launcher's start-up list (`DebugList`); the launcher's view shows it and
// "Save Log" writes it.
class DebugList {
public:
    void Add(std::string_view line) { lines_.emplace_back(line); }
    void Clear() { lines_.clear(); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

inline constexpr std::string_view kInstanceOverflowText =
    "You cannot run more than 8 instances of the emulator at once. If you believe this message "
    "has been Received in error please ensure all copies of Orvex are closed and run "
    "'OrvexCleanUp' in the start menu startup folder.";

struct InstanceCheck {
    // False when all eight slots are taken: the caller ends the program.
    bool running = false;
    // `InstanceNumber`, 1 to 8 while running, else 0.
    int32_t instanceNumber = 0;
};

// Takes the first free slot. `cleanWorkingFolder` empties the working folder
// of the slot taken; it runs only for the slot this copy now holds. Throws
// std::system_error when the lock files or the settings cannot be written.
InstanceCheck CheckInstances(platform::InstanceSlots& slots, StartUpSettings& settings,
                             DebugList& debugList, platform::MessageBoxes& boxes,
                             const std::function<void(int32_t)>& cleanWorkingFolder);

// "Cancel" and shut-down: lowers "KnownInstances" when above 0, writes "0" to
// this copy's "Inst<n>" and then gives up the slot.
void FreeInstance(platform::InstanceSlots& slots, StartUpSettings& settings);

}  // namespace orvex::core
