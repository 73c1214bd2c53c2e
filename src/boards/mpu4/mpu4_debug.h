#pragma once
// The MPU4's debugger data: memory watches and access traces that the memory
// map consults, the instruction trace, the IRQ break boxes, and the values
// the debug refresh copies into the hardware window's model. Everything is
// fixed storage sized when a length is set, so the per-access and
// per-instruction paths never allocate.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::mpu4 {

inline constexpr int32_t kAnyWatchValue = 9999;
inline constexpr int32_t kWatchCount = 5;

struct MemoryWatch {
    int32_t Enabled = 0;
    int32_t Address = 0;
    int32_t EndAddress = 0;
    int32_t IsRange = 0;
    int32_t Bank = kAnyWatchValue;
    int32_t Data = kAnyWatchValue;
    int32_t Not = 0;
};

struct TraceEntry {
    int32_t PC = 0;
    int32_t Value = 0;
    int32_t Address = 0;
    int32_t Cycles = 0;
    int32_t Kind = 0;  // 0 byte access, 1 16-bit read
};

struct InstructionTraceEntry {
    int32_t PC = 0;
    std::string_view Mnemonic;
    int32_t X = 0, Y = 0, U = 0, S = 0, A = 0, B = 0, DP = 0, CC = 0, Cycles = 0;
};

// Entries 0 (newest) to Length() - 1; recording shifts the older ones down.
template <class Entry>
class TraceList {
  public:
    // The debugger's trace length n keeps entries 0 to n.
    void SetTraceLen(int32_t traceLen) {
        entries_.assign(traceLen < 0 ? 1 : static_cast<size_t>(traceLen) + 1, Entry{});
        head_ = 0;
    }
    void Record(const Entry& e) {
        if (entries_.empty()) return;
        head_ = head_ == 0 ? entries_.size() - 1 : head_ - 1;
        entries_[head_] = e;
    }
    int32_t Length() const { return static_cast<int32_t>(entries_.size()); }
    const Entry& At(int32_t i) const {
        return entries_[(head_ + static_cast<size_t>(i)) % entries_.size()];
    }

  private:
    std::vector<Entry> entries_;
    size_t head_ = 0;
};

// The debugger boxes the MPU4 code reads.
struct MPU4DebugState {
    std::array<MemoryWatch, kWatchCount> ReadWatches{};
    std::array<MemoryWatch, kWatchCount> WriteWatches{};
    int32_t RTrace = 0;
    int32_t WTrace = 0;
    TraceList<TraceEntry> ReadTrace;
    TraceList<TraceEntry> WriteTrace;
    int32_t STrace = 0;
    TraceList<InstructionTraceEntry> InstructionTrace;
    int32_t GeneralErrorChk = 0;
    int32_t CoreErrorChk = 0;
    int32_t IRQBreak = 0;
    // "MPU PIA", "Snd PIA", "Timer 1", "Timer 2": IrqSource 1-4.
    std::array<int32_t, 4> IRQBreakSource{};

    MPU4DebugState() {
        ReadTrace.SetTraceLen(0);
        WriteTrace.SetTraceLen(0);
        InstructionTrace.SetTraceLen(0);
    }

    bool AnyAccessCheck() const {
        if (RTrace || WTrace) return true;
        for (const MemoryWatch& w : ReadWatches)
            if (w.Enabled) return true;
        for (const MemoryWatch& w : WriteWatches)
            if (w.Enabled) return true;
        return false;
    }
};

// What the debug refresh writes for the hardware window and the debugger.
struct MPU4HardwareView {
    int32_t TotalCyclesOut = 0;
    int32_t InstructionCyclesOut = 0;
    int32_t RegA = 0, RegB = 0, RegDP = 0, RegPC = 0, RegX = 0, RegY = 0, RegU = 0, RegS = 0;
    int32_t CC = 0;
    int32_t BankSw1 = 0, BankSw2 = 0, BankVal = 0;
    int32_t MuXVal = 0;
    int32_t PointerValue = 0, DigitCount = 0, SerialCounter = 0, Character = 0, BrightLevel = 0;
    int32_t Hz50Current = 0;
    std::string SuperTrace;
    std::string MemRdTrace;
    std::string MemWrTrace;
    int64_t Refreshes = 0;
};

}  // namespace orvex::mpu4
