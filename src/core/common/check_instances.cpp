#include "core/common/check_instances.h"

#include "platform/instance_slots.h"
#include "platform/message_box.h"

namespace orvex::core {
namespace {

std::string SlotKey(int32_t n) {
    return "Inst" + std::to_string(n);
}

// "KnownInstances" raised by one, inside one store lock; returns the new count.
int64_t RaiseKnownInstances(StartUpSettings& settings) {
    int64_t count = 0;
    settings.Store().UpdateSetting("KnownInstances", [&](const std::string& old) {
        count = RoundTo<int32_t>(Val(old)).value_or(0) + int64_t{1};
        return std::optional<std::string>(std::to_string(count));
    });
    return count;
}

// Lowered by one when above 0, else left alone.
void LowerKnownInstances(StartUpSettings& settings) {
    settings.Store().UpdateSetting("KnownInstances", [](const std::string& old) {
        int64_t known = RoundTo<int32_t>(Val(old)).value_or(0);
        return known > 0 ? std::optional<std::string>(std::to_string(known - 1)) : std::nullopt;
    });
}

// Ends the start lock on every way out, exceptions included.
class StartGuard {
public:
    explicit StartGuard(platform::InstanceSlots& slots) : slots_(slots) {}
    ~StartGuard() { slots_.EndStart(); }
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;

private:
    platform::InstanceSlots& slots_;
};

}  // namespace

InstanceCheck CheckInstances(platform::InstanceSlots& slots, StartUpSettings& settings,
                             DebugList& debugList, platform::MessageBoxes& boxes,
                             const std::function<void(int32_t)>& cleanWorkingFolder) {
    bool alone = slots.BeginStart();
    StartGuard guard(slots);
    debugList.Add("Created Mutex");

    // A copy running alone owns the whole table: keys left "255" by copies
    // that crashed are reset here.
    if (alone && slots.TryTake(1)) {
        debugList.Add("Instance = 1");
        settings.WriteInteger("KnownInstances", 1);
        settings.WriteInteger(SlotKey(1), 255);
        for (int32_t n = 2; n <= platform::InstanceSlots::kSlotCount; ++n)
            settings.WriteInteger(SlotKey(n), 0);
        debugList.Add("Settings Saved");
        if (cleanWorkingFolder) cleanWorkingFolder(1);
        return {true, 1};
    }

    debugList.Add("Mutex Released");
    int64_t known = RaiseKnownInstances(settings);
    debugList.Add("Know Instances " + std::to_string(known));

    if (int32_t n = slots.TakeFirstFree(); n != 0) {
        if (cleanWorkingFolder) cleanWorkingFolder(n);
        settings.WriteInteger(SlotKey(n), 255);
        return {true, n};
    }

    debugList.Add("Instance Folder Cleaned and ready");
    boxes.Show(kInstanceOverflowText, platform::MsgBoxButtons::OK, "Orvex");
    debugList.Add("Instance Overflow");
    slots.Release();
    return {false, 0};
}

void FreeInstance(platform::InstanceSlots& slots, StartUpSettings& settings) {
    // The keys are written while the slot is still held, so a copy taking the
    // slot next cannot have its "255" overwritten.
    if (int32_t n = slots.Slot(); n != 0) {
        LowerKnownInstances(settings);
        settings.WriteInteger(SlotKey(n), 0);
    }
    slots.Release();
}

}  // namespace orvex::core
