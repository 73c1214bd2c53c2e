/*
 * Hands this core's compile-time opcode table to the 6800 family's shared page loader.
 */
#include "cpu6303/opcode_tables.h"

namespace orvex::cpu6303 {

void InitCastle16303yTables(core::OpcodeTables& tables, core::MessageLog& log) {
    cpu6800::LoadOpcodePage(kOpcodes, tables, log);
}

}  // namespace orvex::cpu6303
