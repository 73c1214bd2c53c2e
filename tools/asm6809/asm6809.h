#pragma once
// A small two-pass 6809 assembler for our own test programs: every opcode
// and addressing mode, labels, ORG, EQU, FCB, FDB, FCC, RMB, and expressions
// of numbers, symbols and * joined by + and -, with < and > selecting the low
// and high byte. In a memory operand a leading < forces direct and > extended
// addressing; an indexed offset takes < for 8 bits and > for 16 bits.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvex::tools {

struct AssemblyResult {
    // Bytes from `base` to the highest address written; gaps hold 0xFF.
    uint16_t base = 0;
    std::vector<uint8_t> image;
    std::map<std::string, int32_t> symbols;
    std::vector<std::string> errors;  // "line N: message"
};

AssemblyResult Assemble6809(const std::string& source);

}  // namespace orvex::tools
