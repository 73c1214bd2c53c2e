/*
 * Carries settings between a window's controls and the machine: box text becomes bounded numbers,
 * list choices become meter and coin records, and 6809 registers go out as text and come back. A
 * list's handler clears its kind from the current profile's records, then rewrites them from what
 * the lists now hold; the fill goes the other way, from records to lists. The profile is asked for
 * on each use, so a change of profile needs no new handlers.
 */
#include "boards/common/windows/board_form_pieces.h"

#include <algorithm>

#include "core/common/helpers.h"
#include "core/common/vb_numbers.h"

namespace orvex::boards {

int32_t BoxNumber(std::string_view text) {
    const double v = core::RoundHalfEven(core::Val(text));
    // Tested before the cast, since converting a double outside the int32_t range is undefined;
    // the negated form also sends NaN to 0.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return static_cast<int32_t>(v);
}

int32_t ClampedBox(core::Control<std::string>& box, int32_t low, int32_t high, bool highFirst) {
    // Read once, so the result does not depend on what the box's handling does after a rewrite:
    // with bounds 0 to 9, "12" becomes "9" and 9 is returned. std::clamp needs low <= high.
    const int32_t n = BoxNumber(box.Value());
    if (highFirst) {
        if (n > high) box.Set(std::to_string(high));
        if (n < low) box.Set(std::to_string(low));
    } else {
        if (n < low) box.Set(std::to_string(low));
        if (n > high) box.Set(std::to_string(high));
    }
    return std::clamp(n, low, high);
}

OutputKindLists::OutputKindLists(machine::MeterTable& meters, machine::SolenoidTable& solenoids,
                                 std::function<int32_t()> profile)
    : meters_(meters), solenoids_(solenoids), profile_(std::move(profile)) {
    for (auto& list : SolenoidLists) list.Set(kNoEntry);
    for (auto& list : MeterLists) list.Set(kNoEntry);
    for (size_t k = 0; k < MeterLists.size(); ++k) {
        const auto kind = static_cast<int32_t>(k) + 1;
        // The handler keeps `this`, so the object must stay where it was built.
        MeterLists[k].SetHandler([this, k, kind] {
            const int32_t e = MeterLists[k].Value();
            if (e == kNoEntry) return;
            UpdateMeterKinds(kind);
            // Entry 0 stops only here, after the update has taken the kind off its old output.
            if (e <= 0 || e > 8) return;
            // Written again because the update lets the highest kind win a shared output. If lists
            // 0 and 3 both hold entry 2, it leaves kind 4 on output 1; choosing in list 0 then
            // makes it kind 1.
            machine::MeterRecord& rec = meters_.At(e - 1, profile_());
            rec.MeterEnable = 255;
            rec.MeterSelect = kind;
        });
    }
    for (size_t k = 0; k < SolenoidLists.size(); ++k) {
        const auto kind = static_cast<int32_t>(k) + 1;
        SolenoidLists[k].SetHandler([this, k, kind] {
            const int32_t e = SolenoidLists[k].Value();
            if (e == kNoEntry) return;
            UpdateSolenoidKinds(kind);
            if (e <= 0 || e > 8) return;
            machine::CoinRecord& rec = solenoids_.At(e - 1, profile_());
            rec.CoinEnabled = 255;
            rec.CoinSelect = kind;
        });
    }
}

void OutputKindLists::UpdateMeterKinds(int32_t kind) {
    if (kind < 1 || kind > 6) return;
    const int32_t p = profile_();
    for (int32_t m = 0; m < machine::kMeterCount; ++m) {
        machine::MeterRecord& rec = meters_.At(m, p);
        if (rec.MeterSelect == kind) rec.MeterSelect = rec.MeterEnable = 0;
    }
    // Every list is written back, not just this kind's, so an output freed above returns to
    // another list that still names it.
    for (size_t k = 0; k < MeterLists.size(); ++k) {
        const int32_t e = MeterLists[k].Value();
        if (e <= 0 || e > 8) continue;
        machine::MeterRecord& rec = meters_.At(e - 1, p);
        rec.MeterEnable = 255;
        rec.MeterSelect = static_cast<int32_t>(k) + 1;
    }
}

void OutputKindLists::UpdateSolenoidKinds(int32_t kind) {
    if (kind < 1 || kind > 8) return;
    const int32_t p = profile_();
    for (int32_t c = 0; c < machine::kSolenoidCount; ++c) {
        machine::CoinRecord& rec = solenoids_.At(c, p);
        if (rec.CoinSelect == kind) rec.CoinSelect = rec.CoinEnabled = 0;
    }
    for (size_t k = 0; k < SolenoidLists.size(); ++k) {
        const int32_t e = SolenoidLists[k].Value();
        if (e <= 0 || e > 8) continue;
        machine::CoinRecord& rec = solenoids_.At(e - 1, p);
        rec.CoinEnabled = 255;
        rec.CoinSelect = static_cast<int32_t>(k) + 1;
    }
}

void OutputKindLists::FillKinds(int32_t outputs) {
    const int32_t p = profile_();
    // The lists name outputs 0-7 only; an output past them has no entry.
    const int32_t shown = std::min(outputs, 8);
    for (int32_t i = 0; i < shown; ++i) {
        const machine::MeterRecord& meter = meters_.At(i, p);
        // The range test also keeps the list index below within 0 to 5.
        if (meter.MeterEnable != 0 && meter.MeterSelect >= 1 && meter.MeterSelect <= 6)
            MeterLists[static_cast<size_t>(meter.MeterSelect - 1)].Set(i + 1);
        const machine::CoinRecord& coin = solenoids_.At(i, p);
        if (coin.CoinEnabled != 0 && coin.CoinSelect >= 1 && coin.CoinSelect <= 8)
            SolenoidLists[static_cast<size_t>(coin.CoinSelect - 1)].Set(i + 1);
    }
    // A list that already holds an entry keeps it, even when no record named it in this fill.
    for (auto& list : MeterLists)
        if (list.Value() == kNoEntry) list.Set(0);
    for (auto& list : SolenoidLists)
        if (list.Value() == kNoEntry) list.Set(0);
}

void RegisterBoxes6809::ShowProcessor(const ProcessorView6809& v) {
    using core::DoDecHex16;
    using core::DoDecHex8;
    TotalCyclesOut = std::to_string(v.TotalCyclesOut);
    InstructionCyclesOut = std::to_string(v.InstructionCyclesOut);
    RegA = DoDecHex8(v.RegA);
    RegB = DoDecHex8(v.RegB);
    RegDP = DoDecHex8(v.RegDP);
    RegPC = DoDecHex16(v.RegPC);
    RegX = DoDecHex16(v.RegX);
    RegY = DoDecHex16(v.RegY);
    RegU = DoDecHex16(v.RegU);
    RegS = DoDecHex16(v.RegS);
    DBugCC = core::MakeBin8(v.CC);
}

void RegisterBoxes6809::ApplyRegisters(cpu6809::M6809Registers& r) const {
    r.A = core::HexToDec(RegA);
    r.B = core::HexToDec(RegB);
    r.X = core::HexToDec(RegX);
    r.Y = core::HexToDec(RegY);
    r.U = core::HexToDec(RegU);
    r.S = core::HexToDec(RegS);
    r.pc = core::HexToDec(RegPC);
    r.dp = core::HexToDec(RegDP);
    // In CC bit order from bit 7 down, matching the digits ShowProcessor writes. Each flag holds
    // its bit's weight rather than 1: "00000101" gives Z = 4 and C = 1.
    int32_t* flags[] = {&r.E, &r.F, &r.H, &r.I, &r.N, &r.Z, &r.V, &r.C};
    for (size_t i = 0; i < 8; ++i) {
        const char c = i < DBugCC.size() ? DBugCC[i] : '0';
        const int32_t digit = c >= '0' && c <= '9' ? c - '0' : 0;
        *flags[i] = digit * (128 >> i);
    }
}

}  // namespace orvex::boards
