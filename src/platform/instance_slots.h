#pragma once
// The eight instance slots of running copies, as lock files in the config
// folder. A slot is free exactly when its lock can be taken, so the slot of a
// copy that crashed is free again as soon as the kernel drops its locks.
//
// Besides the slot locks there are two more: every running copy holds the
// presence lock shared for its whole life (a copy that can take it
// exclusively runs alone), and the start lock serialises the start-up checks
// of copies started at the same moment, so two of them never choose the same
// slot or interleave their settings writes.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/file_lock.h"

namespace orvex::platform {

class InstanceSlots {
public:
    static constexpr int32_t kSlotCount = 8;

    // The lock files live in `lockFolder`, created when missing. Throws
    // std::system_error when the folder or a lock file cannot be created.
    explicit InstanceSlots(std::filesystem::path lockFolder);
    ~InstanceSlots();
    InstanceSlots(const InstanceSlots&) = delete;
    InstanceSlots& operator=(const InstanceSlots&) = delete;

    // Waits for the start lock and joins the running copies. Returns true when
    // no other copy runs. Call EndStart once the start-up check is done.
    bool BeginStart();
    void EndStart();

    // Takes slot `n` (1..8) if its lock is free.
    bool TryTake(int32_t n);
    // Takes the lowest free slot; 0 when all eight are held.
    int32_t TakeFirstFree();

    // The slot this copy holds, 0 when none.
    int32_t Slot() const { return slot_; }

    // Gives up the slot and leaves the running copies.
    void Release();

private:
    std::filesystem::path folder_;
    std::unique_ptr<FileLock> startLock_;
    std::unique_ptr<FileLock> presenceLock_;
    std::unique_ptr<FileLock> slotLock_;
    int32_t slot_ = 0;
    bool starting_ = false;
};

}  // namespace orvex::platform
