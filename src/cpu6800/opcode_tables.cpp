/*
 * Hands the compile-time MC6800 table to the family's shared page loader.
 */
#include "cpu6800/opcode_tables.h"

namespace orvex::cpu6800 {

void Init6800Tables(core::OpcodeTables& tables, core::MessageLog& log) {
    LoadOpcodePage(kOpcodes, tables, log);
}

}  // namespace orvex::cpu6800
