/*
 * Decides what the Castle's addresses mean to the debugger and the register file: what a peek
 * returns, which registers can be read or written, and which name a trace line shows. The register
 * functions and both lookups share kRegisterMap, so a register's name and access rights stay in
 * one place. Peek only reads, while the two WatchesAndTrace methods hand an access to the common
 * watch code with the current PC and cycle total.
 */
#include <array>
#include <string>
#include <string_view>

#include "boards/castle/castle_board.h"
#include "boards/common/access_watches.h"

namespace orvex::castle {

namespace {

// The on-chip register file as the bus sees it: the name both lookups give
// (with its tab where the debugger's columns want one), whether a read
// returns the cell (the write-only registers read 0) and whether a write
// stores (the read-only ones ignore it).
struct RegisterAccess {
    std::string_view name;
    bool readable;
    bool writable;
};

// The index is the address, so the order of entries matters: Port1 DDR is 0x00, Transmit Reg 0x13.
constexpr std::array<RegisterAccess, 0x28> kRegisterMap = {{
    {"Port1 DDR", false, true},     {"Port2 DDR", false, true},     {"Port1\t", true, true},
    {"Port2\t", true, true},        {"Port3 DDR", false, true},     {"Port4 DDR", false, true},
    {"Port3\t", true, true},        {"Port4\t", true, true},        {"TC/SR 1\t", true, true},
    {"FR Count MSB", true, true},   {"FR Count LSB", true, true},   {"OCR 1 MSB", true, true},
    {"OCR 1 LSB", true, true},      {"ICR MSB", true, false},       {"ICR LSB", true, false},
    {"TC/SR 2\t", true, true},      {"Rate/Mode CR", true, true},   {"Tx/Rx CSR 1", true, true},
    {"Receive Reg", true, false},   {"Transmit Reg", false, true},  {"RAM/Port5 CR", true, true},
    {"Port5\t", true, true},        {"Port6 DDR", false, true},     {"Port6\t", true, true},
    {"Port7\t", true, true},        {"OCR 2 MSB", true, true},      {"OCR 2 LSB", true, true},
    {"TC/SR 3\t", true, true},      {"Time Constant", false, true}, {"Timer 2 UP", true, true},
    {"Tx/Rx CSR 2", true, true},    {"TEST REG", true, true},       {"Port5 DDR", false, true},
    {"Port6 CSR", true, true},      {"???", false, false},          {"???", false, false},
    {"??? Reserved", false, false}, {"???", false, false},          {"???", false, false},
    {"???", false, false},
}};
// The table runs to 0x27 but the cells end at 0x21, so the last six entries have a name and no
// storage.
static_assert(cpu6303::kRegisterCells == 0x22);

std::string Lookup(int32_t address, bool write) {
    if (address >= 0 && address < 0x28)
        return std::string(kRegisterMap[static_cast<size_t>(address)].name);
    if (address >= 0x0040 && address < 0x0140) return "iRAM\t";
    if (address >= 0x4000 && address < 0x4800) return "eRAM\t";
    if (address >= 0x8000 && address <= 0xFFFF) return write ? "ROM!!!\t" : "ROM\t";
    // Only a write to a gap is named: 0x0030 gives "Unknown" when written and an empty text when
    // read.
    if (write && address >= 0 && address <= 0xFFFF) return "Unknown\t";
    return {};
}

}  // namespace

uint8_t CastleBoard::ReadRegister(int32_t address) const {
    // The table is indexed before any check, so the caller must keep the address within 0 to 0x27,
    // as Peek does.
    const RegisterAccess& r = kRegisterMap[static_cast<size_t>(address)];
    if (!r.readable || address >= static_cast<int32_t>(cpu6303::kRegisterCells)) return 0;
    return static_cast<uint8_t>(cpu_.regs.Cells[static_cast<size_t>(address)]);
}

void CastleBoard::WriteRegister(int32_t address, int32_t value) {
    // Drops 0x22 and above before the table is used. The value is stored whole; ReadRegister
    // narrows it to a byte.
    if (address >= static_cast<int32_t>(cpu6303::kRegisterCells)) return;
    if (kRegisterMap[static_cast<size_t>(address)].writable)
        cpu_.regs.Cells[static_cast<size_t>(address)] = value;
}

void CastleBoard::ReadWatchesAndTrace(int32_t address, int32_t value) {
    boards::WatchRead(m_.Debug, m_.Log, {cpu_.regs.PC, cpu_.regs.TotalCycles, address, value});
}

void CastleBoard::WriteWatchesAndTrace(int32_t address, int32_t value) {
    boards::WatchWrite(m_.Debug, m_.Log, {cpu_.regs.PC, cpu_.regs.TotalCycles, address, value});
}

uint8_t CastleBoard::Peek(uint16_t address) const {
    // ROMSpace is indexed by the full processor address, with no offset for 0x8000.
    if (address >= 0x8000) return m_.Memory.ROMSpace[address];
    if (InRAM(address)) return m_.Memory.RAMSpace[address];
    if (address < 0x28) return ReadRegister(address);
    return 0;
}

std::string CastleBoard::Castle1ReadMemLookup(int32_t address) {
    return Lookup(address, false);
}

std::string CastleBoard::Castle1WriteMemLookup(int32_t address) {
    return Lookup(address, true);
}

void CastleBoard::RefreshDebugSwitches() {
    // This is a stored copy, so it must be refreshed after a watch or trace switch changes.
    accessChecks_ = m_.Debug.MainDebugState.AnyAccessCheck();
}

}  // namespace orvex::castle
