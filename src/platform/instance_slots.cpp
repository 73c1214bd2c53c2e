/*
 * Lets copies of a program running side by side find out whether they are alone and claim numbered
 * slots, through lock files in one shared folder. BeginStart leaves the start lock held until
 * EndStart.
 */
#include "platform/instance_slots.h"

#include <string>

namespace orvex::platform {

InstanceSlots::InstanceSlots(std::filesystem::path lockFolder) : folder_(std::move(lockFolder)) {
    std::filesystem::create_directories(folder_);
    startLock_ = std::make_unique<FileLock>(folder_ / "start.lock");
    presenceLock_ = std::make_unique<FileLock>(folder_ / "instances.lock");
}

InstanceSlots::~InstanceSlots() {
    Release();
    EndStart();
}

bool InstanceSlots::BeginStart() {
    startLock_->Lock(FileLock::Mode::Exclusive);
    starting_ = true;
    // Converting the lock is not atomic, but while the start lock is held no
    // other copy tests the presence lock exclusively.
    bool alone = presenceLock_->TryLock(FileLock::Mode::Exclusive);
    // Taken whatever the test found: this shared hold makes a later copy's exclusive try fail.
    presenceLock_->Lock(FileLock::Mode::Shared);
    return alone;
}

void InstanceSlots::EndStart() {
    if (!starting_) return;
    startLock_->Unlock();
    starting_ = false;
}

bool InstanceSlots::TryTake(int32_t n) {
    if (slot_ != 0 || n < 1 || n > kSlotCount) return false;
    auto lock = std::make_unique<FileLock>(folder_ / ("instance" + std::to_string(n) + ".lock"));
    // On failure the local lock is dropped and the members stay as they were, so another number
    // can be tried.
    if (!lock->TryLock(FileLock::Mode::Exclusive)) return false;
    slotLock_ = std::move(lock);
    slot_ = n;
    return true;
}

int32_t InstanceSlots::TakeFirstFree() {
    for (int32_t n = 1; n <= kSlotCount; ++n) {
        if (TryTake(n)) return n;
    }
    // Zero also comes back when this object already holds a slot.
    return 0;
}

void InstanceSlots::Release() {
    slotLock_.reset();
    slot_ = 0;
    presenceLock_->Unlock();
}

}  // namespace orvex::platform
