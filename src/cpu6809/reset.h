#pragma once
// The processor resets and the ROM word view that their vector fetch reads.

#include <cstdint>

#include "core/common/memory_images.h"
#include "core/common/status_log.h"
#include "cpu6809/m6809.h"

namespace orvex::cpu6809 {

// The MPU4 ROM banking: the two bank latches, the 64 KB bank now mapped and
// its offset in ROMSpace.
struct MPU4BankState {
    int32_t BS0 = 0;
    int32_t BS1 = 0;
    int32_t Bank = 0;
    int32_t BankBase = 0;
};

// The bank the MPU4 starts from, chosen by the board's bank options.
constexpr MPU4BankState StartBank(int32_t altBank, int32_t flipBank, int32_t romSizeKB) {
    if (altBank != 0) return {0, 3, 0, 0x10000};
    if (flipBank != 0 && romSizeKB == 128) return {1, 3, 1, 0x10000};
    if (flipBank != 0) return {3, 3, 3, 0x30000};
    return {0, 3, 0, 0};
}

// Builds ROMSpace16 from ROMSpace. The word at the last address of each bank
// pairs the byte there with RAM address 0, where a word read at 0xFFFF wraps
// to on these boards, rather than with the next bank's first byte. Only the
// first `banks` banks are built: a board with one 64 KB space leaves the rest.
void Build6809ROMSpace16(core::MemoryImages& images, size_t banks = core::kROMBanks);

// `ResetCPU` of the MPU4: registers, start bank and cycle counters, pc from
// the selected bank's reset vector. CwaiWait is cleared too, so an interrupt
// after a reset that cut a CWAI wait short stacks its frame. The lamp cells
// that the reset also clears belong to the board's reset.
template <M6809Bus Bus, class Traits>
void ResetCPU(M6809<Bus, Traits>& cpu, MPU4BankState& bank, int32_t altBank, int32_t flipBank,
              int32_t romSizeKB, const core::MemoryImages& images, core::MessageLog& log) {
    bank = StartBank(altBank, flipBank, romSizeKB);
    cpu.ResetRegisters(images.ROMSpace16[static_cast<size_t>(bank.BankBase) + Vector::Reset]);
    log.OutMSG(core::StatusLine(core::LogLevel::Initialise, "m6809MPU4 CPU Reset Ok"), 0);
}

}  // namespace orvex::cpu6809
