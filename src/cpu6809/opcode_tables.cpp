/*
 * Copies the three constexpr 6809 pages into the program-wide view, each row into the slot of its
 * opcode, then logs the load.
 */
#include "cpu6809/opcode_tables.h"

namespace orvex::cpu6809 {

namespace {

template <size_t N>
void WritePage(core::OpcodeTables& tables, size_t page, const std::array<TableEntry, N>& entries) {
    for (const TableEntry& e : entries) {
        tables.OpCycles[page][e.opcode] = e.cycles;
        tables.OpBytes[page][e.opcode] = e.bytes;
        tables.OpTypes[page][e.opcode] = e.kind;
    }
}

}  // namespace

void InitTables(core::OpcodeTables& tables, core::MessageLog& log) {
    WritePage(tables, 0, detail::kPage0);
    // Index 1 stands for prefix 0x10 and index 2 for 0x11, as in kOpCycles.
    WritePage(tables, 1, detail::kPage10);
    WritePage(tables, 2, detail::kPage11);
    log.OutMSG(core::StatusLine(core::LogLevel::Initialise, "m6809 Cycles,Bytes,OpType Loaded"), 0);
}

}  // namespace orvex::cpu6809
