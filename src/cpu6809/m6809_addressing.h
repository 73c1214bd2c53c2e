#pragma once
// Operand routines: the fetches at pc and the effective address of each
// addressing mode. Included by m6809.h.

#include <array>
#include <cstddef>

#include "core/common/helpers.h"

namespace orvex::cpu6809 {

template <M6809Bus Bus, class Traits>
inline int32_t M6809<Bus, Traits>::Immediate8() {
    const int32_t value = Read8(regs.pc);
    regs.pc = (regs.pc + 1) & 0xFFFF;
    return value;
}

template <M6809Bus Bus, class Traits>
inline int32_t M6809<Bus, Traits>::Immediate16() {
    const int32_t value = Read16(regs.pc);
    regs.pc = (regs.pc + 2) & 0xFFFF;
    return value;
}

template <M6809Bus Bus, class Traits>
inline int32_t M6809<Bus, Traits>::ImmAddr8() {
    const int32_t address = regs.pc;
    regs.pc = (regs.pc + 1) & 0xFFFF;
    return address;
}

template <M6809Bus Bus, class Traits>
inline int32_t M6809<Bus, Traits>::ImmAddr16() {
    const int32_t address = regs.pc;
    regs.pc = (regs.pc + 2) & 0xFFFF;
    return address;
}

template <M6809Bus Bus, class Traits>
inline int32_t M6809<Bus, Traits>::DirectAddress() {
    return (regs.dp << 8) | Immediate8();
}

// Bits 5-6 of the postbyte; a table lookup rather than a chain of tests the
// host cannot predict.
template <M6809Bus Bus, class Traits>
inline int32_t& M6809<Bus, Traits>::IndexRegister(int32_t postbyte) {
    static constexpr std::array<int32_t M6809Registers::*, 4> kIndex = {
        &M6809Registers::X, &M6809Registers::Y, &M6809Registers::U, &M6809Registers::S};
    return regs.*kIndex[static_cast<size_t>((postbyte >> 5) & 3)];
}

// Without the checks the address is formed in the step itself.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
inline int32_t M6809<Bus, Traits>::EA() {
    if constexpr (kChecks && Checks::kPresent) return CheckedEA();
    return IndexedAddress(Immediate8());
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::CheckedEA() {
    const int32_t postbyte = Immediate8();
    if (Checks::PostbyteDue(services_.debug, postbyte)) [[unlikely]] {
        return ReportedEA(postbyte);
    }
    return IndexedAddress(postbyte);
}

// The first use of a postbyte is reported before its address is formed. Out
// of line, so that the common path of EA makes no call and saves no registers.
template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::ReportedEA(int32_t postbyte) {
    ReportPostbyteFirstUse(postbyte);
    return IndexedAddress(postbyte);
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::UndefinedPostbyte(int32_t postbyte) {
    ReportUndefined("Undocumented Address Postbyte:", postbyte, Procedure::Indexing);
    return 0;
}

// The register forms (0-6 and 11): the address from the index register
// and accumulators alone. False for the forms that fetch an offset or an
// address, for the undefined ones, and for any value past 15.
template <M6809Bus Bus, class Traits>
inline bool M6809<Bus, Traits>::RegisterForm(int32_t form, int32_t& r, int32_t& address,
                                             int32_t& extra) {
    switch (form) {
        case 0x0:
            address = r;
            r = (r + 1) & 0xFFFF;
            extra = 2;
            return true;
        case 0x1:
            address = r;
            r = (r + 2) & 0xFFFF;
            extra = 3;
            return true;
        case 0x2:
            r = (r - 1) & 0xFFFF;
            address = r;
            extra = 2;
            return true;
        case 0x3:
            r = (r - 2) & 0xFFFF;
            address = r;
            extra = 3;
            return true;
        case 0x4:
            address = r;
            extra = 0;
            return true;
        case 0x5:
            address = (r + core::UByteToSByte(regs.B)) & 0xFFFF;
            extra = 1;
            return true;
        case 0x6:
            address = (r + core::UByteToSByte(regs.A)) & 0xFFFF;
            extra = 1;
            return true;
        case 0xB:
            address = (r + regs.GetD()) & 0xFFFF;
            extra = 4;
            return true;
        default: return false;
    }
}

// The 5-bit offsets and the direct register forms stay inline; the forms
// that fetch an offset or an indirect address, and the undefined ones, are
// formed out of line, so that the common path saves no registers.
template <M6809Bus Bus, class Traits>
inline int32_t M6809<Bus, Traits>::IndexedAddress(int32_t postbyte) {
    int32_t& r = IndexRegister(postbyte);
    if ((postbyte & 0x80) == 0) {
        regs.ExtraCycles += 1;
        return (r + (postbyte & 0x0F) - (postbyte & 0x10)) & 0xFFFF;
    }
    int32_t address;
    int32_t extra;
    // An indirect form's bit takes it out of the register forms here.
    if (!RegisterForm(postbyte & 0x1F, r, address, extra)) return FetchedIndexedAddress(postbyte);
    regs.ExtraCycles += extra;
    return address;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::FetchedIndexedAddress(int32_t postbyte) {
    int32_t& r = IndexRegister(postbyte);
    int32_t address;
    int32_t extra;
    if (!RegisterForm(postbyte & 0x0F, r, address, extra)) {
        switch (postbyte & 0x0F) {
            case 0x8:
                address = (r + core::UByteToSByte(Immediate8())) & 0xFFFF;
                extra = 1;
                break;
            case 0x9:
                address = (r + Immediate16()) & 0xFFFF;
                extra = 4;
                break;
            case 0xC: {
                const int32_t offset = core::UByteToSByte(Immediate8());
                address = (regs.pc + offset) & 0xFFFF;
                extra = 1;
                break;
            }
            case 0xD: {
                const int32_t offset = Immediate16();
                address = (regs.pc + offset) & 0xFFFF;
                extra = 5;
                break;
            }
            case 0xF:
                address = Immediate16();
                extra = 5;
                break;
            default:  // forms 7, 10 and 14
                return UndefinedPostbyte(postbyte);
        }
    }
    if (postbyte & 0x10) {
        address = Read16(address);
        extra += 3;
    }
    regs.ExtraCycles += extra;
    return address;
}

}  // namespace orvex::cpu6809
